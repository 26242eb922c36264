/*
 * Creates and checks the setup database (KESRASETUP) and the company databases: on PostgreSQL each
 * is a schema reached through one server connection, on SQLite each is a file beside the company
 * file. SetupDBOlustur and EnsureSetupDatabase build the setup tables under the shared schema
 * lock, then LangTablolariHazirla adds the language tables, the dictionary index and the language
 * codes. DMDatabaseYarat checks the name, creates the company tables, the setup tables and the
 * SIRKETLER row, then resets connections and writes the start database to Database.ini. Concurrent
 * programs queue on rows of public.nv_schema_locks, locked inside a transaction; a thread-local
 * list marks connections already holding a schema scope. Two flags keep setup and company creation
 * from re-entering themselves.
 */
#include "core/data/setup_database.h"

#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "platform/app_folder.h"
#include "platform/db/connection.h"
#include "platform/db/connection_string.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"
#include "platform/ui/prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace nv::core
{

namespace
{

// True exactly when the catalogue lists public.nv_schema_locks: next() succeeds only if the query
// returned a row.
bool lockTableThere(db::Connection &c)
{
    // Read from the catalogue, not with to_regclass: after a wait, the session's cache of names
    // can still miss a table another program made meanwhile.
    return c.runQuery(QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = 'public' AND "
                                     "tablename = 'nv_schema_locks'"),
                      {}, true)
        .next();
}

// Locks the row of `schema` (an expression of the statement), made when missing.
void lockSchemaRow(db::Connection &c, const QString &schema, const db::Params &params = {})
{
    // On other back ends this does nothing, so callers can lock without checking the back end
    // first.
    if (c.backend() != db::Backend::PostgreSQL)
        return;
    // Outside a transaction the lock would end with its own statement.
    if (!c.inTransaction())
        throw Error(QStringLiteral("LockSchemaWork: no transaction is open"));
    // Makes sure the lock table exists before the insert below refers to it.
    WithSchemaLocks(c);
    // The upsert inserts the row or touches the existing one; either way it holds a row lock until
    // the transaction ends, so a second program locking the same schema waits here. `schema` is
    // spliced in as SQL text, so callers pass an expression or a placeholder bound in `params`,
    // never a raw name.
    c.execute(QStringLiteral("INSERT INTO public.nv_schema_locks (SCHEMA_NAME) VALUES (%1) "
                             "ON CONFLICT (SCHEMA_NAME) DO UPDATE SET SCHEMA_NAME = "
                             "excluded.SCHEMA_NAME")
                  .arg(schema),
              params);
}

} // namespace

// Returns the same connection, opened; on PostgreSQL it also makes sure the lock table exists.
// Other back ends return at once.
db::Connection &WithSchemaLocks(db::Connection &c)
{
    // The connect event may be what sets the back end.
    c.open();
    // Checking first means the usual path costs one catalogue read and no DDL.
    if (c.backend() != db::Backend::PostgreSQL || lockTableThere(c))
        return c;
    try {
        // CREATE and REVOKE commit together, so other sessions never see the table before its
        // rights are revoked.
        db::TransactionScope scope(c);
        c.execute(QStringLiteral("CREATE TABLE public.nv_schema_locks (SCHEMA_NAME text "
                                 "PRIMARY KEY)"));
        // Only the program's role, its owner, may lock its rows.
        c.execute(QStringLiteral("REVOKE ALL ON public.nv_schema_locks FROM PUBLIC"));
        scope.commit();
    } catch (const Abort &) {
        // Abort passes through untouched here, as everywhere in this file, so a user's cancel is
        // never logged or swallowed as an ordinary error.
        throw;
    } catch (const std::exception &e) {
        // When another program created the table first, CREATE fails. MadeMeanwhile decides
        // whether that is the cause; if so, the table exists and the call succeeds.
        if (!MadeMeanwhile(e))
            throw;
    }
    return c;
}

namespace
{
// The connections with an open schema scope, once per scope (upkeep runs on one thread; a
// worker's connection is its own).
thread_local QList<const db::Connection *> t_lockedScopes;
} // namespace

// The base initializer runs WithSchemaLocks before the base transaction begins, so the table's own
// creation transaction has finished first. If this thread already holds a scope on `c`, it opens
// the base scope directly and takes no second lock row.
SchemaWorkScope::SchemaWorkScope(db::Connection &c)
    : db::TransactionScope(held(c) ? c : WithSchemaLocks(c))
{
    // The check runs before this scope is appended, so a nested scope on the same connection
    // relies on the row lock the outer scope took.
    if (!held(c))
        LockSchemaWork(c);
    m_held = &c;
    // One entry per scope, so a connection can appear more than once while scopes are nested.
    t_lockedScopes.append(m_held);
}

SchemaWorkScope::~SchemaWorkScope()
{
    // release() is a no-op after commit or rollback, because those already cleared m_held.
    release();
}

void SchemaWorkScope::commit()
{
    // The entry is removed before the base commit, so the list no longer names this scope even if
    // the commit throws.
    release();
    db::TransactionScope::commit();
}

void SchemaWorkScope::rollback()
{
    // Same order as commit: the entry goes first, then the transaction.
    release();
    db::TransactionScope::rollback();
}

bool SchemaWorkScope::held(const db::Connection &c)
{
    // The list is per thread, so a connection used on another thread does not count as held here.
    return t_lockedScopes.contains(&c);
}

void SchemaWorkScope::release()
{
    // lastIndexOf removes this scope's latest entry. Clearing m_held afterwards stops a later
    // destructor from removing an entry that belongs to an outer scope.
    if (m_held)
        t_lockedScopes.removeAt(t_lockedScopes.lastIndexOf(m_held));
    m_held = nullptr;
}

void LockSchemaWork(db::Connection &c)
{
    // current_schema() is NULL when the search path names no existing schema; COALESCE turns that
    // into '' so the primary key still gets a value.
    lockSchemaRow(c, QStringLiteral("COALESCE(current_schema(), '')"));
}

void LockSharedSchemaWork(db::Connection &c)
{
    // The row key is the folded setup name, bound as :S. Every program changing the shared setup
    // database queues on this one row, whatever schema it is in.
    lockSchemaRow(c, QStringLiteral(":S"),
                  {{QStringLiteral("S"), FoldedDatabaseName(QStringLiteral("KESRASETUP"))}});
}

// Lists the pg_catalog functions the current role may execute: the backend terminate/cancel pair
// and the advisory lock family. The regex is a prefix match, so it catches
// pg_try_advisory_xact_lock_shared but not pg_advisory_unlock. DISTINCT folds overloads, and ORDER
// BY 1 sorts the names.
QStringList SessionFunctionsLeftOpen(db::Connection &c)
{
    if (c.backend() != db::Backend::PostgreSQL)
        return {};
    QSqlQuery q = c.runQuery(
        QStringLiteral("SELECT DISTINCT p.proname FROM pg_proc p WHERE p.pronamespace = "
                       "'pg_catalog'::regnamespace AND (p.proname IN ('pg_terminate_backend', "
                       "'pg_cancel_backend') OR p.proname ~ '^pg_(try_)?advisory_(xact_)?lock') "
                       "AND has_function_privilege(p.oid, 'EXECUTE') ORDER BY 1"),
        {}, true);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void LogSessionFunctionsLeftOpen(db::Connection &c)
{
    if (!FSDM || FSDM->ServerRightsChecked || c.backend() != db::Backend::PostgreSQL)
        return;
    // The flag is set before the query, so the check runs once per data module even if it fails.
    FSDM->ServerRightsChecked = true;
    QStringList open;
    try {
        open = SessionFunctionsLeftOpen(c);
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // A failed query is only written to the upkeep log; `open` stays empty, so no error log
        // entry follows.
        UpkeepLog(QStringLiteral("pg_proc: ") + exceptionText(e));
    }
    if (!open.isEmpty())
        SaveErrorLog(QStringLiteral("Sunucu kurulumu eksik: programın rolü şu işlevleri hâlâ "
                                    "çalıştırabiliyor: %1. Bir koşul ya da rapor SQL'i bunlarla "
                                    "başka oturumları sonlandırabilir ya da kilit tutabilir; "
                                    "README'deki sunucu kurulumu bunları PUBLIC'ten geri alır.")
                         .arg(open.join(QStringLiteral(", "))));
}

namespace
{

const QString kSetup = QStringLiteral("KESRASETUP");
const QString kMissingTables = QStringLiteral("Tablo bulunamadı önce genel bakımı çalıştırınız.");
const QString kCannotCreate = QStringLiteral("Can not create KESRASETUP Database. ");

// Re-entry flags: set by a Guard for the duration of the setup or company creation.
bool g_creatingSetup = false;
bool g_creatingCompany = false;

// Sets the flag on construction and clears it on any exit, exceptions included. It clears rather
// than restores, so it is only used where the flag was false.
struct Guard {
    bool &flag;
    explicit Guard(bool &f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
};


bool postgres()
{
    // Every branch below picks schemas when this is true and SQLite files when it is false.
    return gv().SqlServerMode;
}

// --- PostgreSQL: the server connection (no schema of its own) --------------------------------

db::Connection &serverConnection()
{
    // Connection parameters are read again on every call, so changes to the settings are picked
    // up.
    ReadConnectionParams();
    const auto &v = gv();
    db::Connection &c = *DataModule().ADOdb;
    // Borrows the data module's ADOdb connection: whatever it had open is closed before the string
    // changes.
    c.close();
    // The empty database argument makes it connect to the server without choosing a company
    // schema.
    c.setConnectionString(ServerConnectionString(v.DbLoginName, v.DbPassword, QString(),
                                                 v.DbServerName));
    return c;
}

QStringList schemaNames(db::Connection &c)
{
    QStringList out;
    // Every schema on the server, system schemas included.
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT nspname FROM pg_namespace"), {}, true);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool hasSchema(db::Connection &c, const QString &name)
{
    for (const QString &n : schemaNames(c))
        if (db::sameName(n, name))
            return true;
    return false;
}

// Unknown when the server cannot be queried, with the text in *error if given; otherwise Yes or
// No.
Existence schemaExistence(const QString &name, QString *error)
{
    try {
        return hasSchema(serverConnection(), name) ? Existence::Yes : Existence::No;
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        if (error)
            *error = exceptionText(e);
        return Existence::Unknown;
    }
}

void usePath(db::Connection &c, const QString &schema)
{
    // SET LOCAL lasts only until the current transaction ends, so callers must have begun one.
    // public stays on the path so the tables there, such as nv_schema_locks, remain reachable. The
    // name is folded before quoting so it matches what CREATE SCHEMA made.
    c.execute(QStringLiteral("SET LOCAL search_path TO %1, public")
                  .arg(c.dialect().quoteIdent(FoldedDatabaseName(schema))));
}

// --- SQLite: files beside the company file ---------------------------------------------------

QFileInfo companyFileInfo()
{
    QString file;
    // Prefers the Data Source of the main connection. Otherwise DbName is used, resolved against
    // the program folder when relative.
    if (FSDM && FSDM->DB)
        file =
            db::ConnectionString(FSDM->DB->connectionString()).value(QStringLiteral("Data Source"));
    if (file.isEmpty()) {
        ReadConnectionParams();
        const QString name = gv().DbName;
        file = QFileInfo(name).isAbsolute() ? name : programPath(name);
    }
    return QFileInfo(file);
}

QString siblingFile(const QString &baseName)
{
    // Example: company file /data/otel.db gives /data/KESRASETUP.db. With no suffix, no dot is
    // added.
    const QFileInfo fi = companyFileInfo();
    const QString suffix = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    return fi.absolutePath() + u'/' + baseName + suffix;
}

QString setupFile()
{
    return siblingFile(kSetup);
}

QString sqliteString(const QString &file)
{
    return SqliteConnectionString(file, false, true);
}

void removeDatabaseFile(const QString &file)
{
    // The SQLite side files (-wal, -shm, -journal) go too, so a failed creation leaves none
    // behind.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QString::fromLatin1(suffix));
}

// DBSetup reconnects now, forgetting an earlier failed connect; its connection string is set
// again by its connect event even when the connect fails.
void resetSetupConnection()
{
    db::Connection &s = *DataModule().DBSetup;
    s.close();
    // An empty string makes the connect event set it again, instead of reusing a string from an
    // earlier failed connect.
    s.setConnectionString(QString());
    try {
        s.open();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // A failed connect is only logged; LangTablolariHazirla, which follows, reports missing
        // tables.
        UpkeepLog(kSetup + QStringLiteral(": ") + exceptionText(e));
    }
}

void rollbackQuietly(db::Connection &c)
{
    try {
        // Rollback errors are swallowed, so the caller rethrows the original exception rather than
        // this one.
        c.rollbackTrans();
    } catch (const std::exception &) {
    }
}

// The setup tables into the transaction of `c`, whose search path (PostgreSQL) or file (SQLite)
// is the setup database.
void setupTables(db::Connection &c)
{
    // StopOnError: the first failing table throws, and the caller's transaction is rolled back.
    RunTableCatalog(c, SetupTableCatalog().tables, UpkeepMode::StopOnError);
}

QList<const TableCatalog *> moduleCatalogs()
{
    // 1024 gets the accounting catalog, 4096 the spa catalog, and 8 or less the front office,
    // sales and POS catalogs; any other value gets only the standard tables.
    const int m = gv().ActiveModule;
    if (m == 1024)
        return {&AccountingTableCatalog()};
    if (m == 4096)
        return {&SpaTableCatalog()};
    if (m <= 8)
        return {&FrontOfficeTableCatalog(), &SalesTableCatalog(), &PosTableCatalog()};
    return {};
}

void companyTables(db::Connection &c)
{
    RunTableCatalog(c, StdTableCatalog().tables, UpkeepMode::StopOnError);
    for (const TableCatalog *catalog : moduleCatalogs())
        RunTableCatalog(c, catalog->tables, UpkeepMode::StopOnError);
}

void registerCompany(db::Connection &c, const QString &name, std::optional<int> version,
                     std::optional<int> module)
{
    // An absent version or module is bound as a typed integer NULL, not as an empty string.
    const QVariant none(QMetaType::fromType<int>());
    c.execute(QStringLiteral("INSERT INTO SIRKETLER (SIRKETADI, SIRKETCS, ZEBVERSION, MODUL) "
                             "VALUES (:N, :CS, :V, :M)"),
              {{QStringLiteral("N"), name},
               {QStringLiteral("CS"), CompanyConnectionDescription(name)},
               {QStringLiteral("V"), version ? QVariant(*version) : none},
               {QStringLiteral("M"), module ? QVariant(*module) : none}});
}

std::optional<int> optionalNumber(const QString &text)
{
    // Examples: "" or " null " give nullopt, "12" gives 12, "1a" throws.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("Sayı bekleniyordu: ") + t);
    return n;
}

QString relativeToProgram(const QString &file)
{
    const QString home = programFolder();
    // A path under the program folder loses that prefix; any other path is kept whole. Either way
    // '/' becomes '\' for the INI file.
    QString rel = file.startsWith(home) ? file.mid(home.size()) : file;
    rel.replace(u'/', u'\\');
    return rel;
}

} // namespace

// --- names -----------------------------------------------------------------------------------

bool IsValidDatabaseName(const QString &name, QString *reason)
{
    // Anchored at the very end: "$" would let a final line break through.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]{1,63}")));
    // Compared in ASCII lower case: "Public" and "PG_X" are refused, "Otel_1" passes, and "otel-1"
    // already fails the pattern.
    static const QSet<QString> reserved = {
        QStringLiteral("kesrasetup"),
        QStringLiteral("autolog"),
        QStringLiteral("postgres"),
        QStringLiteral("public"),
        QStringLiteral("master"),
        QStringLiteral("model"),
        QStringLiteral("msdb"),
        QStringLiteral("tempdb"),
        QStringLiteral("template0"),
        QStringLiteral("template1"),
        QStringLiteral("information_schema"),
        QStringLiteral("main"),
        QStringLiteral("temp"),
    };
    QString why;
    if (!plain.match(name).hasMatch())
        why = QStringLiteral("Veritabanı adı yalnız harf, rakam ve _ içerebilir (en çok 63): ") +
              name.left(80);
    else if (reserved.contains(db::asciiLower(name)) ||
             db::asciiLower(name).startsWith(QLatin1String("pg_")))
        why = QStringLiteral("Bu ad kullanılamaz: ") + name;
    if (reason)
        *reason = why;
    // Valid exactly when no reason was set.
    return why.isEmpty();
}

QString FoldedDatabaseName(const QString &name)
{
    // Only ASCII letters are lowered, so "Otel" and "OTEL" fold to the same schema or file name.
    return db::asciiLower(name);
}

// --- existence -------------------------------------------------------------------------------

Existence SetupDatabaseExistence(QString *error)
{
    if (postgres())
        return schemaExistence(kSetup, error);
    const QString file = setupFile();
    // With no file, the answer is No without opening anything.
    if (!QFileInfo(file).isFile())
        return Existence::No;
    // The company connection attaches the file, which makes it: an empty file holds nothing.
    try {
        db::Connection c;
        c.setConnectionString(sqliteString(file));
        // A file with no tables counts as missing.
        return db::SchemaReader::create(c)->tables().isEmpty() ? Existence::No : Existence::Yes;
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        if (error)
            *error = exceptionText(e);
        return Existence::Unknown;
    }
}

Existence CompanyDatabaseExistence(const QString &name, QString *error)
{
    if (postgres())
        return schemaExistence(name, error);
    const QFileInfo target(siblingFile(name));
    const QDir dir(target.absolutePath());
    if (!dir.exists())
        return Existence::No;
    // Directories are listed too, so a folder with the company's file name also counts as
    // existing.
    const QStringList files = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &f : files)
        if (db::sameName(f, target.fileName()))
            return Existence::Yes;
    return Existence::No;
}

// --- setup database --------------------------------------------------------------------------

bool SetupDBOlustur()
{
    // A nested call during creation returns false without doing anything.
    if (g_creatingSetup)
        return false;
    Guard guard(g_creatingSetup);
    DBSQLFolder();
    QString step;
    try {
        if (postgres()) {
            step = QStringLiteral("server");
            db::Connection &server = WithSchemaLocks(serverConnection());
            server.beginTrans();
            try {
                // The shared lock is taken before the existence check, so only one of two programs
                // starting together creates the schema.
                LockSharedSchemaWork(server);
                // Made meanwhile by a program that had the lock first, it is only completed.
                if (!hasSchema(server, kSetup))
                    server.execute(QStringLiteral("CREATE SCHEMA ") +
                                   server.dialect().quoteIdent(FoldedDatabaseName(kSetup)));
                usePath(server, kSetup);
                setupTables(server);
                server.commitTrans();
            } catch (...) {
                rollbackQuietly(server);
                throw;
            }
        } else {
            const QString file = setupFile();
            // Remembered so that a failure removes the file only if this call created it.
            const bool existed = QFileInfo(file).isFile();
            db::Connection c;
            c.setConnectionString(sqliteString(file));
            try {
                c.beginTrans();
                setupTables(c);
                c.commitTrans();
            } catch (...) {
                rollbackQuietly(c);
                c.close();
                if (!existed)
                    removeDatabaseFile(file);
                throw;
            }
        }
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // Logged and shown; the caller gets false rather than an exception.
        UpkeepLog(kCannotCreate + exceptionText(e));
        ShowMsg(kCannotCreate + exceptionText(e));
        return false;
    }
    resetSetupConnection();
    // The result is whether the language tables check passed on the fresh DBSetup connection.
    return LangTablolariHazirla(SetupCheckReport::Log);
}

bool EnsureSetupDatabase()
{
    // During creation it reports success, so code reached from inside creation does not start
    // another.
    if (g_creatingSetup || g_creatingCompany)
        return true;
    QString error;
    switch (SetupDatabaseExistence(&error)) {
    case Existence::Yes:
        return true;
    // An unreachable server gives false without attempting creation.
    case Existence::Unknown:
        UpkeepLog(kSetup + QStringLiteral(": ") + error);
        return false;
    case Existence::No:
        break;
    }
    return SetupDBOlustur();
}

bool LangTablolariHazirla(SetupCheckReport report)
{
    db::Connection &s = *DataModule().DBSetup;
    QStringList tables;
    QString failure;
    try {
        // A failed read leaves `tables` empty and is handled below like a missing LANGCODE.
        tables = db::SchemaReader::create(s)->tables();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        failure = exceptionText(e);
    }
    auto has = [&tables](const QString &name) {
        for (const QString &t : tables)
            if (db::sameName(t, name))
                return true;
        return false;
    };
    if (!failure.isEmpty() || !has(QStringLiteral("LANGCODE"))) {
        UpkeepLog(kSetup + QStringLiteral(": ") + kMissingTables +
                  (failure.isEmpty() ? QString() : QStringLiteral(" (") + failure + u')'));
        // Box mode aborts with a message box; Log mode shows the status line and returns false.
        if (report == SetupCheckReport::Box)
            ShowErrorAndAbort(kMissingTables);
        ShowStatus(kMissingTables);
        return false;
    }
    for (const TableDef &t : LangSentenceTables()) {
        try {
            // Each language sentence table is created when missing; a failure is logged and the
            // loop goes on.
            if (!has(t.name))
                CreateTableIfMissing(t, &s);
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            UpkeepLog(t.name + QStringLiteral(": ") + exceptionText(e));
        }
    }
    QStringList missing;
    for (const TableDef &t : SetupTableCatalog().tables)
        if (!has(t.name))
            missing << t.name;
    // Missing setup tables are only logged here, not created.
    if (!missing.isEmpty())
        UpkeepLog(kSetup + QStringLiteral(": eksik tablolar: ") +
                  missing.join(QStringLiteral(", ")));

    // The dictionary's unique index; inserts of a text already there are skipped with
    // ON CONFLICT DO NOTHING. Nulls count as equal, case does not count.
    try {
        const auto indexMissing = [&s] {
            return !db::SchemaReader::create(s)->hasIndex(QStringLiteral("LANGDICT_IDX"));
        };
        if (has(QStringLiteral("LANGDICT")) && indexMissing()) {
            // Programs starting together make it in turn; the second finds it made.
            SharedSchemaScope scope(s);
            // Checked again under the lock: the program that waited finds the index already made
            // and skips it.
            if (indexMissing()) {
                const QString collate = s.dialect().textCollation();
                // PostgreSQL's NULLS NOT DISTINCT and SQLite's COALESCE with '' and -1 both make
                // two rows with NULL APPNAME and the same TYPE and TR conflict.
                s.execute(s.dialect().isPostgres()
                              ? QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS LANGDICT_IDX ON "
                                               "LANGDICT (APPNAME, TYPE, TR) NULLS NOT DISTINCT")
                              : QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS LANGDICT_IDX ON "
                                               "LANGDICT (COALESCE(APPNAME, '')%1, "
                                               "COALESCE(TYPE, -1), COALESCE(TR, '')%1)")
                                    .arg(collate));
            }
            scope.commit();
        }
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        UpkeepLog(QStringLiteral("LANGDICT_IDX: ") + exceptionText(e));
    }
    try {
        // Seeds the ten codes only while LANGCODE is empty; ON CONFLICT DO NOTHING covers a
        // program seeding at the same time.
        s.execute(QStringLiteral(
            "INSERT INTO LANGCODE (LANGCODE, LANGNAME) SELECT column1, column2 FROM (VALUES "
            "('TR', 'TURKCE'), ('EN', 'ENGLISH'), ('DE', 'DEUTSCH'), ('NL', 'DUTCH'), "
            "('FR', 'FRENCH'), ('RU', 'RUSSIAN'), ('IT', 'ITALIAN'), ('AR', 'ARABIC'), "
            "('TH', 'THAI'), ('FA', 'PERSIAN')) AS v WHERE NOT EXISTS (SELECT 1 FROM LANGCODE) "
            "ON CONFLICT DO NOTHING"));
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        UpkeepLog(QStringLiteral("LANGCODE: ") + exceptionText(e));
    }
    return true;
}

// --- company databases -----------------------------------------------------------------------

QString CompanyConnectionDescription(const QString &companyName)
{
    const QString folded = FoldedDatabaseName(companyName);
    if (postgres()) {
        const auto &v = gv();
        // No password goes into the description stored in SIRKETLER.
        return ServerConnectionString(v.DbLoginName, QString(), folded, v.DbServerName);
    }
    db::ConnectionString cs;
    cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
    cs.set(QStringLiteral("Data Source"), siblingFile(folded));
    cs.set(QStringLiteral("Persist Security Info"), QStringLiteral("False"));
    return cs.toString();
}

bool DMDatabaseYarat(const QString &companyName, std::optional<int> version,
                     std::optional<int> module)
{
    if (g_creatingCompany)
        return false;
    Guard guard(g_creatingCompany);
    auto &v = gv();
    TFSDM &m = DataModule();

    QString name = companyName.trimmed();
    if (name.isEmpty()) {
        // A required text: the program asks it in the framework's AskText window.
        prompt::Request ask;
        ask.kind = prompt::Kind::TextInput;
        ask.text = QStringLiteral("Şirket Adını Giriniz ");
        ask.required = true;
        // A cancelled prompt yields an empty name, and the function returns false.
        name = prompt::askInput(ask).value_or(QString()).trimmed();
    }
    if (name.isEmpty())
        return false;
    QString why;
    if (!IsValidDatabaseName(name, &why))
        ShowErrorAndAbort(why);
    ReadConnectionParams();

    QString error;
    switch (CompanyDatabaseExistence(name, &error)) {
    case Existence::Yes:
        ShowErrorAndAbort(QStringLiteral("Bu veritabanı zaten mevcut!"));
    case Existence::Unknown:
        ShowErrorAndAbort(QStringLiteral("Veritabanı sunucusuna ulaşılamadı: ") + error);
    case Existence::No:
        break;
    }
    // A missing setup database is fine, since it is created below; only an unreachable one aborts.
    const Existence setup = SetupDatabaseExistence(&error);
    if (setup == Existence::Unknown)
        ShowErrorAndAbort(kCannotCreate + error);

    const QString folded = FoldedDatabaseName(name);
    // One wait window over the company's tables and the setup's, closed before the question.
    std::optional<WaitWindowScope> wait(std::in_place);
    if (postgres()) {
        // Schema, tables, setup and the company row in one transaction: a failure leaves nothing.
        db::Connection &server = WithSchemaLocks(serverConnection());
        server.beginTrans();
        try {
            // No IF NOT EXISTS: a schema made by another program since the check makes this fail,
            // and everything rolls back.
            server.execute(QStringLiteral("CREATE SCHEMA ") + server.dialect().quoteIdent(folded));
            usePath(server, folded);
            companyTables(server);
            // The shared lock is taken inside the same transaction, after the company tables and
            // before the setup schema is touched.
            LockSharedSchemaWork(server);
            if (!hasSchema(server, kSetup))
                server.execute(QStringLiteral("CREATE SCHEMA ") +
                               server.dialect().quoteIdent(FoldedDatabaseName(kSetup)));
            usePath(server, kSetup);
            setupTables(server);
            registerCompany(server, name, version, module);
            server.commitTrans();
        } catch (...) {
            rollbackQuietly(server);
            server.close();
            throw;
        }
        server.close();
    } else {
        // Two transactions on SQLite: company file, then setup file. A failure in either removes
        // the company file, and removes the setup file only if it is new.
        const QString file = siblingFile(folded);
        const QString setupPath = setupFile();
        const bool setupExisted = QFileInfo(setupPath).isFile();
        try {
            {
                db::Connection c;
                c.setConnectionString(sqliteString(file));
                c.beginTrans();
                try {
                    companyTables(c);
                    c.commitTrans();
                } catch (...) {
                    rollbackQuietly(c);
                    throw;
                }
            }
            db::Connection s;
            s.setConnectionString(sqliteString(setupPath));
            s.beginTrans();
            try {
                setupTables(s);
                registerCompany(s, name, version, module);
                s.commitTrans();
            } catch (...) {
                rollbackQuietly(s);
                throw;
            }
        } catch (...) {
            removeDatabaseFile(file);
            if (!setupExisted)
                removeDatabaseFile(setupPath);
            throw;
        }
    }

    // The new database is marked for general upkeep.
    m.DatabaseGenelBakimYapilmali = true;
    v.ConnectionOverride.clear();
    resetSetupConnection();
    LangTablolariHazirla(SetupCheckReport::Log);
    // Closes the wait window before the question below.
    wait.reset();

    // The new company becomes the database opened at start.
    const QString dbName = v.DbName;
    // When no start database is set, the new one is written without asking. PostgreSQL stores the
    // folded schema name; SQLite stores the file relative to the program folder, under the
    // module's section.
    if (postgres()) {
        if (dbName.isEmpty() ||
            Confirm(QStringLiteral("Bu veritabanının açılışta otomatik olarak gelmesini ister "
                                   "misiniz.?")))
            WriteDatabaseIni(QStringLiteral("SQL Server Params"), QStringLiteral("Database Name"),
                             folded);
    } else if (dbName.isEmpty() ||
               Confirm(QStringLiteral("Bu veritabanının açılışta otomatik olarak gelmesini "
                                      "ister misiniz.?"))) {
        WriteDatabaseIni(v.ModuleSection, QStringLiteral("Veri Tabanı Dosyası"),
                         relativeToProgram(siblingFile(folded)));
    }
    // Closed so that the next open uses the new settings.
    m.DB->close();
    // The status line names the new company, by the name the main connection opens it with
    // (the file as Database.ini holds it on SQLite); what it reads comes from there. Inside the
    // main connection's first open (the first start's choice) it cannot open yet: the choice
    // shows the status once the connection is open.
    if (hooks().showSessionStatus && !m.DB->opening()) {
        // Set only for the status call and cleared below on both paths.
        v.AltDatabaseName = postgres() ? name : relativeToProgram(siblingFile(folded));
        hooks().showSessionStatus();
        m.DB->close();
    }
    v.AltDatabaseName.clear();
    return true;
}

bool DMDatabaseYarat(const QString &companyName, const QString &version, const QString &module)
{
    // Turns text arguments into numbers; NULL or empty text means no value, and anything else that
    // is not a number throws.
    return DMDatabaseYarat(companyName, optionalNumber(version), optionalNumber(module));
}

// Has no body; calling it has no effect.
void AccessDBYarat() {}

QStringList ListCompanies()
{
    QStringList out;
    // Company names from DBSetup, in SIRKETID order.
    QSqlQuery q = DataModule().DBSetup->runQuery(
        QStringLiteral("SELECT SIRKETADI FROM SIRKETLER ORDER BY SIRKETID"), {}, true);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace nv::core
