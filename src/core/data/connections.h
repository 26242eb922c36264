#pragma once
// The main connection's parameters, connection strings, and the small services around
// connections.
#include "core/data/norvani_db.h"

#include <QStringList>

namespace nv::core {

void ReadConnectionParams();
// A server connection's string: "Persist Security Info" True with a password, False without
// (no password part then). `database` may be empty (the server itself).
QString ServerConnectionString(const QString &login, const QString &password,
                               const QString &database, const QString &server);
QString SqlConnectionString(const QString &databaseName = {});
// A database file's string, the file name written as one value whatever it holds: "Persist
// Security Info" False when `persistKey`, "Attach Setup" False unless `attachSetup`.
QString SqliteConnectionString(const QString &file, bool attachSetup, bool persistKey);
// In file mode a name that is empty, or the key's default where the DB folder holds companies
// but no such file, gives no string (the connection keeps the one it had).
bool SetDatabaseConnection(db::Connection &connection, const QString &name);
// The SQLite company files of `folder` (files that begin with SQLite's header), the setup and
// AUTOLOG files left out, sorted without case.
QStringList CompanyFilesIn(const QString &folder);
// The main connection's string from the override or the parameters. Without parameters the
// database choice opens, by itself once a run; later opens fail with their error.
void PrepareMainConnection(db::Connection &connection);
// Whether the override or the connection parameters give the main connection a string.
bool MainConnectionConfigured();
// Opens the database choice because the user asked for it; true when the main connection is
// open afterwards.
bool ChooseDatabase();
// Forgets that the choice was offered (with the module values).
void ResetDatabaseChoice();
bool DatabaseExists(const QString &databaseName);
QStringList ListSqlInstances(QStringList *list = nullptr);
QString DefaultSqlServerName();
QString ComputerName();
bool GetHostNameAndIP(QString &hostName, QString &address, QString &errorText);
QString DatabaseNameOf(const db::Connection &connection);
QString CurrentServerName();
QString EditConnectionString();
// The connection string prompt starting from `start` (shown without its password); the typed
// text, or `start` when cancelled.
QString EditConnectionString(const QString &start);
void SetAuditUserCode();

// The numeric password form: three digits per character, in reverse order. A character whose
// code does not fit (below the offset, or three digits above it) is refused, and a stored form
// that is not whole groups of three digits is an error: neither gives a wrong password.
QString EncodeNumericPassword(const QString &text);
QString DecodeNumericPassword(const QString &digits);

// Installs the connection events of FSDM's connections.
void InstallConnectionEvents();

} // namespace nv::core
