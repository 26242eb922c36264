#pragma once
// The setup database KESRASETUP (a schema on PostgreSQL, a file beside the company file on
// SQLite): its creation, the language rows and dictionary index checked at start, and the
// creation of a new company database with its framework tables.
#include "platform/db/connection.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace nv::core
{

// Upkeep that programs starting together may do at once takes turns under a lock of what it
// changes: the schema of one company, or the setup schema (and what every company of the
// server database shares: the report roles and their grants). A lock is a row of
// public.nv_schema_locks locked in the transaction (ended with it): only the program's role
// may update that table, and a read-only transaction cannot lock a row, so report SQL and a
// condition can neither take nor hold one. Programs of different companies never wait for
// one another's company upkeep. Nothing on SQLite (a company is a file there, with its busy
// time-out).

// Inside a transaction: the lock of the schema `c` works in (its current schema: the company's
// on the main connection, the setup schema on DBSetup).
void LockSchemaWork(db::Connection &c);
// Inside a transaction: the lock of the setup schema, whatever schema `c` works in.
void LockSharedSchemaWork(db::Connection &c);
// Makes the lock table when it is missing, in a transaction of its own when `c` has none open
// (programs that make it at once then wait only for that). Returns `c`.
db::Connection &WithSchemaLocks(db::Connection &c);

// A transaction of its own (or a savepoint inside the caller's) that starts by taking the lock
// of the schema `c` works in; rolled back unless committed. Inside an open scope of the same
// connection it is a savepoint under the lock that scope holds.
class SchemaWorkScope : public db::TransactionScope
{
public:
    explicit SchemaWorkScope(db::Connection &c);
    ~SchemaWorkScope();
    void commit();
    void rollback();
    // Whether a scope of `c` is open and not ended: its transaction holds the lock.
    static bool held(const db::Connection &c);

private:
    void release();
    const db::Connection *m_held = nullptr;
};

// The same with the lock of the setup schema.
class SharedSchemaScope : public db::TransactionScope
{
public:
    explicit SharedSchemaScope(db::Connection &c) : db::TransactionScope(WithSchemaLocks(c))
    {
        LockSharedSchemaWork(c);
    }
};

// The server's functions by which report SQL or a condition could end or cancel another
// session or hold a lock, as far as the role signed in on `c` may still run them (none once the
// README's server set-up revoked them from PUBLIC; all for a superuser). Empty on SQLite.
QStringList SessionFunctionsLeftOpen(db::Connection &c);
// Writes to the error log, once a data module, which of them the main connection's role may
// still run (PostgreSQL).
void LogSessionFunctionsLeftOpen(db::Connection &c);

// Whether a database exists; Unknown when it could not be found out (which never leads to a
// creation).
enum class Existence { Yes, No, Unknown };

// The one check of a name that becomes a schema, a file or part of a connection string:
// [A-Za-z0-9_], 1 to 63 characters, not a reserved name. `reason` gets the message.
bool IsValidDatabaseName(const QString &name, QString *reason = nullptr);
// The stored form of a checked name: ASCII lower case.
QString FoldedDatabaseName(const QString &name);

Existence SetupDatabaseExistence(QString *error = nullptr);
Existence CompanyDatabaseExistence(const QString &name, QString *error = nullptr);

// Creates the setup database and its tables, then prepares the language rows. A failed step
// stops the sequence with one message ("Can not create KESRASETUP Database. " + message) and
// leaves nothing half made. Never re-entered; returns whether the database is ready.
bool SetupDBOlustur();
// Creates the setup database when it certainly does not exist (the setup catalog's create
// step); "cannot tell" is logged and creates nothing. Returns whether the database is there.
bool EnsureSetupDatabase();

enum class SetupCheckReport { Box, Log };
// Checks the setup tables and prepares the dictionary index and the language rows. A missing
// LANGCODE gives "Tablo bulunamadı önce genel bakımı çalıştırınız.": in the error box, which
// ends the action (Box), or in the upkeep log and the status line (Log, the start-up, which goes
// on). Returns whether the tables are there.
bool LangTablolariHazirla(SetupCheckReport report = SetupCheckReport::Box);

// Creates a new company database with its framework tables (and the setup database when it is
// missing), registers it in SIRKETLER (without a password) and offers it as the start database.
// An empty name is asked for with a text prompt ("Şirket Adını Giriniz "). A failure half-way
// leaves nothing behind and is raised.
bool DMDatabaseYarat(const QString &companyName, std::optional<int> version,
                     std::optional<int> module);
// The same with version and module as texts: "NULL" or empty for none.
bool DMDatabaseYarat(const QString &companyName, const QString &version, const QString &module);
// A company database in an Access file is not made by the system.
void AccessDBYarat();

// The companies of SIRKETLER, in the order they were made.
QStringList ListCompanies();
// The connection description stored for a company: the main connection's, pointed at the
// company's database, without a password.
QString CompanyConnectionDescription(const QString &companyName);

} // namespace nv::core
