/*
 * Wraps one named QSqlDatabase connection to SQLite or PostgreSQL, chosen by the Provider of its
 * connection string. Opening goes through open(), then connectNow(), then the registered open
 * steps; a failure starts a back-off that repeats the stored error. Statements go through
 * runStatement(): PostgreSQL goes to libpq through a prepared-statement session, while SQLite goes
 * through QSqlQuery with a cache of kept statements that a schema change clears. Transactions nest
 * by depth and savepoints, and a lost session marks the open transaction failed until it is
 * committed or rolled back. A report twin is a child connection with its own read-only login and
 * extra checks on what it may run.
 */
#include "platform/db/connection.h"

#include "platform/db/connection_string.h"
#include "platform/db/postgres/pg_session.h"
#include "platform/db/postgres/pg_statement.h"
#include "platform/db/postgres/postgres_support.h"
#include "platform/db/row_source.h"
#include "platform/db/sqlite/sqlite_schema.h"
#include "platform/db/sqlite/sqlite_support.h"
#include "platform/deployment.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <libpq-fe.h>

#include <fcntl.h>
#include <unistd.h>

namespace nv::db {

namespace {
// Process-wide counter that gives each Connection a distinct QSqlDatabase connection name.
// g_savepoints does the same for the savepoint names of nested TransactionScope objects.
QAtomicInt g_counter;
QAtomicInt g_savepoints;
// What every further statement of a transaction whose connection went is told.
const QString kLostTransaction = QStringLiteral("; açık işlem kaydedilmedi, geri alınmalı");
// Raised by connectNow() when a report twin on PostgreSQL has no login of its own.
const QString kNoReportRole = QStringLiteral(
    "Rapor SQL'i çalıştırılmadı: rapor bağlantısının okuma rolü yok. Deployment.ini "
    "[Report Connection] Login yalnızca okuyabilen bir rapor rolü olmalıdır");
// Atomic so it can be set and read from any thread without a lock. While it is null,
// refuseUnlessReportQuery() refuses every text.
std::atomic<ReportQueryCheck> g_reportQueryCheck{nullptr};
// Shared by every connection and set by setConnectBackoff(). Within g_backoffMs of a failed
// connect, open() throws the stored failure again without reaching the server. g_shortTimeout, in
// seconds, caps the connect timeout of the retries that follow.
int g_backoffMs = 3000;
int g_shortTimeout = 3;

// A database file that is not there yet is made empty, readable by its owner only; SQLite gives
// its -wal and -shm files the mode of the database file.
void createOwnerOnly(const QString &file)
{
    // O_EXCL leaves an existing file untouched, because the call just fails. Any failure is
    // ignored here and is left for the real open to report. The mode 0600 is still reduced by the
    // umask.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          0600);
    if (fd >= 0)
        ::close(fd);
}

// Maps a Qt error to the program's error kinds. PostgreSQL goes by its state; SQLite goes by its
// numeric code or by the text of its message, either one being enough.
ErrorKind kindOf(Backend backend, const QSqlError &err)
{
    const QString code = err.nativeErrorCode();
    const QString text = err.text();
    if (backend == Backend::PostgreSQL)
        return postgres::errorKindOfState(code); // a dead connection is told by its state (raise)
    const int n = code.toInt();
    // The low byte is the primary code, so an extended code lands in the same branch as its base
    // code. For example 2067 & 0xff gives 19.
    const int primary = n & 0xff;
    if (n == 2067 || n == 1555 || text.contains(QLatin1String("UNIQUE constraint failed")))
        return ErrorKind::UniqueKey;
    if (n == 1299 || text.contains(QLatin1String("NOT NULL constraint failed")))
        return ErrorKind::NotNull;
    if (n == 787 || text.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return ErrorKind::ForeignKey;
    if (primary == 9 || text.contains(QLatin1String("interrupted")))
        return ErrorKind::Timeout;
    // Qt reports failed statements of SQLite as connection errors: only the codes tell.
    if (primary == 14 || primary == 26)
        return ErrorKind::ConnectionLost;
    return ErrorKind::Other;
}

// A non-empty instance part of the Data Source names the database, lower-cased. Otherwise the
// deployment's PostgreSQL Database value is used, and "santral" when that is empty too.
QString pgDatabaseFor(const QString &instance)
{
    if (!instance.isEmpty())
        return instance.toLower();
    const QString d = deploymentValue(QStringLiteral("PostgreSQL"), QStringLiteral("Database"));
    return d.isEmpty() ? QStringLiteral("santral") : d;
}

// A file name as a URI of SQLite's own (read-only where asked): a plain path attached from a
// read-only handle would open read-write, and characters such as '?' or '#' stay the file's.
QString sqliteUri(const QString &path, bool readOnly)
{
    // Percent-encodes the absolute path but keeps '/', so "/d/a b?.db" becomes
    // "file:/d/a%20b%3F.db". The "?mode=ro" is added after the encoding, so it stays a real URI
    // parameter.
    const QString uri = QStringLiteral("file:") +
                        QString::fromLatin1(QUrl::toPercentEncoding(
                            QFileInfo(path).absoluteFilePath(), QByteArrayLiteral("/")));
    return readOnly ? uri + QStringLiteral("?mode=ro") : uri;
}

// Empty, ".", "(local)" and this machine's host name count as local. "localhost" and the loopback
// addresses are left to the callers: sameServerDatabase() adds them itself.
bool isLocalHostName(const QString &host)
{
    return host.isEmpty() || host == QLatin1String(".")
           || host.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0
           || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0;
}
} // namespace

bool sameServerDatabase(const QString &dataSource, const QString &otherDataSource)
{
    const auto a = ConnectionString::parseServer(dataSource);
    const auto b = ConnectionString::parseServer(otherDataSource);
    auto host = [](const QString &h) {
        return isLocalHostName(h) || h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                       || h == QLatin1String("127.0.0.1") || h == QLatin1String("::1")
                   ? QStringLiteral("127.0.0.1")
                   : h.toLower();
    };
    constexpr int defaultPort = 5432;
    // A port of zero or less means the PostgreSQL default of 5432.
    auto port = [](int p) { return p > 0 ? p : defaultPort; };
    return host(a.host) == host(b.host) && port(a.port) == port(b.port)
           && pgDatabaseFor(a.instance) == pgDatabaseFor(b.instance);
}

// Same keys as `params`, with each value converted by bindValue() for the backend.
Params bindValues(Backend backend, const Params &params)
{
    Params bound;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        bound.insert(it.key(), bindValue(backend, it.value()));
    return bound;
}

// A QTime is checked before the backend, so both backends receive it as a QDateTime on 1899-12-30.
// PostgreSQL then gets that QDateTime; SQLite gets it as the dialect's date text.
QVariant bindValue(Backend backend, const QVariant &value)
{
    const int t = value.typeId();
    if (t == QMetaType::QTime)
        return bindValue(backend, QDateTime(QDate(1899, 12, 30), value.toTime()));
    if (backend == Backend::PostgreSQL)
        return value;
    // A null value stays null on SQLite instead of becoming date text or 0.
    if (value.isNull())
        return value;
    if (t == QMetaType::QDateTime)
        return Dialect::sqliteDateText(value.toDateTime());
    if (t == QMetaType::QDate)
        return Dialect::sqliteDateText(QDateTime(value.toDate(), QTime(0, 0)));
    if (t == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return value;
}

// The names run "nvconn0", "nvconn1", and so on. The statement session exists from the start, even
// for SQLite.
Connection::Connection(QObject *parent)
    : QObject(parent), m_name(QStringLiteral("nvconn%1").arg(g_counter.fetchAndAddRelaxed(1))),
      m_statements(std::make_unique<postgres::Session>())
{
}

// Qt removes a named connection cleanly only when no QSqlDatabase copy of it is still alive, so
// m_db is emptied first.
Connection::~Connection()
{
    close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

// Changes the globals, and so affects every connection, not just this one.
void Connection::setConnectBackoff(int ms, int shortTimeoutSeconds)
{
    g_backoffMs = ms;
    g_shortTimeout = shortTimeoutSeconds;
}

// An unchanged text keeps an open connection. A new text closes it and clears the last failure, so
// the next open tries at once instead of waiting out the back-off.
void Connection::setConnectionString(const QString &text)
{
    if (text == m_connectionString)
        return;
    close();
    m_connectionString = text;
    m_failedAt = QDateTime();
}

// A Provider starting with "SQLite", in any case, selects SQLite. Anything else, including no
// Provider at all, selects PostgreSQL.
Backend Connection::backend() const
{
    const QString p = ConnectionString(m_connectionString).value(QStringLiteral("Provider"));
    return p.startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive) ? Backend::SQLite
                                                                       : Backend::PostgreSQL;
}

// For SQLite, completeBaseName() drops only the last suffix: "data.v2.db" gives "data.v2".
QString Connection::defaultDatabase() const
{
    const ConnectionString cs(m_connectionString);
    if (backend() == Backend::PostgreSQL)
        return cs.value(QStringLiteral("Initial Catalog"));
    return QFileInfo(cs.value(QStringLiteral("Data Source"))).completeBaseName();
}

bool Connection::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

// Runs connectNow() once and then the steps queued with afterOpen(). A failed or lost transaction
// throws before anything is tried.
void Connection::open()
{
    // While m_opening is set, an open() reached from inside the open, such as from
    // onBeforeConnect, returns at once instead of recursing.
    if (isOpen() || m_opening)
        return;
    if (m_transactionLost)
        raiseLostTransaction();
    try {
        // The local Reset object clears m_opening on a normal return and on a throw alike.
        m_opening = true;
        struct Reset
        {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{m_opening};
        connectNow();
    } catch (...) {
        // A failed open drops the queued steps, so they never run against a connection that did
        // not open.
        m_afterOpen.clear();
        throw;
    }
    // Steps asked for inside the open run once it is done (and may open further windows).
    std::vector<std::function<void()>> steps;
    // The list is swapped out before it runs. m_opening is already false by then, so a step that
    // calls afterOpen() runs at once instead of growing the list being looped over.
    steps.swap(m_afterOpen);
    for (const auto &step : steps)
        step();
}

// Defers `step` until the open in progress is done. With no open in progress, it runs immediately.
void Connection::afterOpen(std::function<void()> step)
{
    if (m_opening)
        m_afterOpen.push_back(std::move(step));
    else
        step();
}

void Connection::connectNow()
{
    // A twin copies its parent's connection string and timeouts on every connect, so it follows
    // changes made to the parent after it was created.
    if (m_twinOf) {
        m_connectionString = m_twinOf->m_connectionString;
        m_commandTimeout = m_twinOf->m_commandTimeout;
        m_connectionTimeout = m_twinOf->m_connectionTimeout;
    }
    if (onBeforeConnect)
        onBeforeConnect(*this);
    // onBeforeConnect may itself have opened the connection; then nothing more is done.
    if (isOpen())
        return;
    if (m_connectionString.isEmpty())
        throw DbError(ErrorKind::ConnectFailed, QStringLiteral("Bağlantı bilgisi tanımlı değil"));
    // Example: a connect failed at time t. Any open before t plus g_backoffMs throws the same
    // message without touching the server.
    if (m_failedAt.isValid() && m_failedAt.msecsTo(QDateTime::currentDateTime()) < g_backoffMs)
        throw DbError(ErrorKind::ConnectFailed, m_failedMessage);
    // Signed in as the program's own role, a report could read every company of the server and
    // end other sessions of that role.
    if (m_reportTwin && backend() == Backend::PostgreSQL && m_reportLogin.isEmpty())
        throw DbError(ErrorKind::Other, kNoReportRole);

    const ConnectionString cs(m_connectionString);
    const Backend be = backend();
    if (be == Backend::SQLite) {
        // A file is made where its folder is; a folder that is not there is no new database.
        const QFileInfo file(cs.value(QStringLiteral("Data Source")));
        // Only the folder is checked: a missing file in an existing folder becomes a new database.
        if (!QFileInfo(file.absolutePath()).isDir())
            throw DbError(ErrorKind::ConnectFailed,
                          QStringLiteral("Veritabanı dosyasının klasörü yok: ") +
                              QDir::toNativeSeparators(file.absoluteFilePath()));
    }
    // A leftover registration under this name is removed first, so addDatabase() registers it
    // afresh.
    if (QSqlDatabase::contains(m_name)) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    m_db = QSqlDatabase::addDatabase(be == Backend::SQLite ? QStringLiteral("QSQLITE")
                                                           : QStringLiteral("QPSQL"),
                                     m_name);
    // After a failure the retry waits at most the short timeout. For example, a configured 30
    // seconds with a short timeout of 3 gives 3.
    const int timeout = m_failedAt.isValid() ? std::min(g_shortTimeout, m_connectionTimeout)
                                             : m_connectionTimeout;
    if (be == Backend::SQLite) {
        const QString file = cs.value(QStringLiteral("Data Source"));
        // The twin never creates files. Its open of a missing database fails instead.
        if (!m_reportTwin)
            createOwnerOnly(file);
        if (m_reportTwin) {
            m_db.setDatabaseName(sqliteUri(file, true));
            // The busy timeout is given in milliseconds, so the seconds are multiplied by 1000.
            m_db.setConnectOptions(
                QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI")
                    .arg(timeout * 1000));
        } else {
            m_db.setDatabaseName(file);
            m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout * 1000));
        }
    } else {
        const auto server = ConnectionString::parseServer(cs.value(QStringLiteral("Data Source")));
        m_db.setHostName(isLocalHostName(server.host) ? QStringLiteral("127.0.0.1") : server.host);
        if (server.port > 0)
            m_db.setPort(server.port);
        m_db.setDatabaseName(pgDatabaseFor(server.instance));
        // The twin signs in with its own login when it has one; otherwise it uses the User ID and
        // Password of the connection string.
        const bool ownLogin = m_reportTwin && !m_reportLogin.isEmpty();
        m_db.setUserName(ownLogin ? m_reportLogin : cs.value(QStringLiteral("User ID")));
        m_db.setPassword(ownLogin ? m_reportPassword : cs.value(QStringLiteral("Password")));
        // libpq waits without limit on a connect_timeout of 0, so at least 1 second is sent.
        m_db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(std::max(1, timeout)));
    }
    // -1 never equals a command timeout, so applyStatementTimeout() sets it before the first
    // statement. A lock timeout of 0 matches PostgreSQL's default and sends nothing.
    m_appliedTimeout = -1;
    m_appliedLockTimeout = 0;
    m_statements->clear(); // a new session has nothing prepared
    // On failure the registration is removed, and the time and message are stored for the
    // back-off.
    if (!m_db.open()) {
        const QSqlError err = m_db.lastError();
        m_failedAt = QDateTime::currentDateTime();
        m_failedMessage = QStringLiteral("Bağlantı kurulamadı: ") + err.text();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(ErrorKind::ConnectFailed, m_failedMessage, err.nativeErrorCode());
    }
    // A successful open clears the back-off.
    m_failedAt = QDateTime();
    if (be == Backend::PostgreSQL)
        postgres::routeNotices(m_db);
    try {
        if (be == Backend::SQLite) {
            sqlite::prepareConnection(m_db, std::max(1, timeout) * 1000);
            const QString file = cs.value(QStringLiteral("Data Source"));
            const QString attach = cs.value(QStringLiteral("Attach Setup"));
            // Any Attach Setup value except "False", in any case, attaches the setup database,
            // including when the key is missing.
            if (attach.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0) {
                const QFileInfo fi(file);
                // compare() returns non-zero when the names differ. The main file is therefore not
                // attached to itself when it is the setup file.
                if (fi.completeBaseName().compare(QLatin1String("KESRASETUP"), Qt::CaseInsensitive)) {
                    const QString suffix = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
                    // The setup file sits beside the main file with the same suffix: "/d/otel.db"
                    // gives "/d/KESRASETUP.db", and "/d/otel" gives "/d/KESRASETUP".
                    const QString setup = fi.absolutePath() + QStringLiteral("/KESRASETUP") + suffix;
                    if (!m_reportTwin)
                        createOwnerOnly(setup);
                    QSqlQuery q(m_db);
                    q.prepare(QStringLiteral("ATTACH DATABASE ? AS KESRASETUP"));
                    // The path goes in as a bound value, so its characters need no quoting in the
                    // SQL.
                    q.addBindValue(m_reportTwin ? sqliteUri(setup, true) : setup);
                    if (!q.exec())
                        raise(q.lastError(), q.lastQuery());
                    QSqlQuery(m_db).exec(QStringLiteral("PRAGMA KESRASETUP.journal_mode=WAL"));
                }
            }
            // Last, after our own statements: from here on only reading passes.
            if (m_reportTwin)
                sqlite::allowOnlyReading(m_db);
        } else {
            // Checked through runPostgres() itself, because runStatement() refuses every statement
            // on a PostgreSQL twin.
            const QString schema = cs.value(QStringLiteral("Initial Catalog")).toLower();
            // A schema is never made unasked: a missing one is a failed connect.
            if (!schema.isEmpty()
                && !runPostgres(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = :N"),
                                {{QStringLiteral("N"), schema}}, true)
                        .next())
                throw DbError(ErrorKind::ConnectFailed,
                              QStringLiteral("Veritabanı bulunamadı: ") + schema);
            // Session settings come before the twin's role check, and that check uses the twin's
            // own session.
            applySessionSettings();
            if (m_reportTwin)
                checkTwinRole();
        }
    } catch (...) {
        // The handle is closed but stays registered, and m_failedAt is not set. The next open
        // therefore tries again without a back-off.
        m_db.close();
        throw;
    }
    // A twin runs neither the registered open steps nor onAfterConnect.
    if (m_reportTwin)
        return;
    // Open steps run in the order they were first added. A step replaced by addOpenStep() keeps
    // its place.
    for (const auto &step : std::as_const(m_openSteps))
        step.second(*this);
    if (onAfterConnect)
        onAfterConnect(*this);
}

void setReportQueryCheck(ReportQueryCheck check)
{
    g_reportQueryCheck = check;
}

void refuseUnlessReportQuery(const QString &sql, Backend backend)
{
    // The check is read once, so a concurrent setReportQueryCheck() cannot change it between the
    // test and the call.
    const ReportQueryCheck check = g_reportQueryCheck;
    // Without the check nothing tells a query from a text that writes: nothing runs.
    if (!check)
        throw DbError(ErrorKind::Other,
                      QStringLiteral("Rapor SQL'i çalıştırılmadı: rapor bağlantısının sorgu "
                                     "denetimi kurulmadı"));
    if (check(sql, backend))
        return;
    // The text as its writer wrote it: the comment lines a caller puts before it for the
    // trace are not shown.
    QString shown = sql.trimmed();
    // Leading "--" lines are removed only while a newline follows them. A text that is a single
    // comment line stays whole. At most 200 characters are shown.
    while (shown.startsWith(QLatin1String("--")) && shown.contains(u'\n'))
        shown = shown.mid(shown.indexOf(u'\n') + 1).trimmed();
    throw DbError(ErrorKind::Other,
                  QStringLiteral("Rapor bağlantısı yalnızca tek bir sorgu (SELECT) çalıştırır; "
                                 "çalıştırılmadı: ") +
                      shown.left(200));
}

// The lower-cased Initial Catalog, quoted by the dialect and followed by public. Without a
// catalog, public alone.
QString Connection::searchPath() const
{
    const QString schema =
        ConnectionString(m_connectionString).value(QStringLiteral("Initial Catalog")).toLower();
    return schema.isEmpty() ? QStringLiteral("public")
                            : dialect().quoteIdent(schema) + QStringLiteral(", public");
}

void Connection::applySessionSettings()
{
    postgresCommand(QStringLiteral("SET search_path TO ") + searchPath());
    // The quoting helper doubles quotes only: that holds while a backslash in a string is a
    // plain character, whatever the role or database says.
    postgresCommand(QStringLiteral("SET standard_conforming_strings = on"));
}

// Returns a pooled PostgreSQL session to a fresh state; it does nothing for SQLite or a closed
// connection.
void Connection::resetSession()
{
    if (backend() != Backend::PostgreSQL || !isOpen())
        return;
    // DISCARD ALL also drops the server's prepared statements and resets search_path. The local
    // statement cache is therefore cleared, and the settings are applied again below.
    postgresCommand(QStringLiteral("DISCARD ALL"));
    m_statements->clear();
    // The time-outs are the server's defaults again: set before the next statement.
    m_appliedTimeout = -1;
    m_appliedLockTimeout = 0;
    applySessionSettings();
}

// Ends every advisory lock of the session. It is skipped after a lost transaction, where any
// statement would only throw.
void Connection::releaseSessionLocks()
{
    if (backend() != Backend::PostgreSQL || !isOpen() || m_transactionLost)
        return;
    try {
        // Any failure here is swallowed, so callers can use this while unwinding.
        runQuery(QStringLiteral("SELECT pg_advisory_unlock_all()"), {}, true);
    } catch (const std::exception &) {
    }
}

namespace {

// Whether the role may do more than read its company, itself or as a role it may become: a
// superuser or CREATEROLE, the owner of the database or of the schema, the connection's own
// role (whose sessions it could end) or one of the roles that reach the server's files or
// signal other sessions; or a right on another schema of the database (another company's):
// USAGE on it, SELECT on a table or view of it, default privileges there or everywhere. The
// system schemas, USAGE on public (citext) and on the setup schema, and the setup schema's
// report tables are no other schema's. A table of another schema grants through its own ACL or
// its owner (a grant of columns alone reads nothing without USAGE on the schema); those of
// public and the setup schema are asked column by column. No row when there is no such role.
const QString kReportRoleTooStrong = QStringLiteral(
    "WITH r AS (SELECT oid FROM pg_roles WHERE rolname = :ROLE),"
    " b AS (SELECT p.oid, p.rolname, p.rolsuper, p.rolcreaterole FROM r, pg_roles p"
    "   WHERE pg_has_role(r.oid, p.oid, 'MEMBER')),"
    " own AS (SELECT oid FROM pg_namespace WHERE nspname = :SCHEMA"
    "   OR nspname = 'information_schema' OR left(nspname, 3) = 'pg_'),"
    " shared AS (SELECT oid, nspname FROM pg_namespace WHERE nspname IN ('public', 'kesrasetup'))"
    " SELECT EXISTS (SELECT 1 FROM b WHERE b.rolsuper OR b.rolcreaterole OR b.rolname = :MAIN"
    "   OR b.rolname IN ('pg_read_server_files', 'pg_write_server_files',"
    "     'pg_execute_server_program', 'pg_signal_backend')"
    "   OR b.oid = (SELECT datdba FROM pg_database WHERE datname = current_database())"
    "   OR b.oid IN (SELECT nspowner FROM pg_namespace WHERE nspname = :SCHEMA))"
    " OR EXISTS (SELECT 1 FROM b, pg_namespace n WHERE n.oid NOT IN (SELECT oid FROM own)"
    "   AND n.oid NOT IN (SELECT oid FROM shared) AND has_schema_privilege(b.oid, n.oid, 'USAGE'))"
    " OR EXISTS (SELECT 1 FROM b, pg_class c WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f')"
    "   AND c.relnamespace NOT IN (SELECT oid FROM own)"
    "   AND (c.relacl IS NOT NULL OR c.relowner = b.oid"
    "     OR c.relnamespace IN (SELECT oid FROM shared))"
    "   AND NOT (left(c.relname, 3) = 'rt_'"
    "     AND c.relnamespace IN (SELECT oid FROM shared WHERE nspname = 'kesrasetup'))"
    "   AND has_any_column_privilege(b.oid, c.oid, 'SELECT'))"
    " OR EXISTS (SELECT 1 FROM b, pg_default_acl a, aclexplode(a.defaclacl) x"
    "   WHERE x.grantee = b.oid"
    "   AND a.defaclnamespace NOT IN (SELECT oid FROM pg_namespace WHERE nspname = :SCHEMA))"
    " FROM r");

} // namespace

// ROLE is the role under test, SCHEMA the lower-cased Initial Catalog, and MAIN the program's own
// login from User ID.
Params Connection::reportRoleParams(const QString &role) const
{
    const ConnectionString cs(m_connectionString);
    return {{QStringLiteral("ROLE"), role},
            {QStringLiteral("SCHEMA"), cs.value(QStringLiteral("Initial Catalog")).toLower()},
            {QStringLiteral("MAIN"), cs.value(QStringLiteral("User ID"))}};
}

void Connection::refuseReportRole(const QString &role)
{
    throw DbError(ErrorKind::Other,
                  QStringLiteral("Rapor SQL'i çalıştırılmadı: rapor bağlantısının rolü (%1) "
                                 "yalnızca okuyabilen bir rol değil (süper kullanıcı, sahip, "
                                 "programın rolü ya da başka bir şirketin şemasını da okuyan bir "
                                 "rol). Deployment.ini [Report Connection] Login bir rapor rolü "
                                 "olmalıdır")
                      .arg(role));
}

void Connection::checkReportRole(const QString &role)
{
    QSqlQuery q = runQuery(kReportRoleTooStrong, reportRoleParams(role), true);
    // No row means no such role, and that is refused just like a role that is too strong.
    if (!q.next() || q.value(0).toBool())
        refuseReportRole(role);
}

// The twin asks the same of the role it signed in as, on its own session.
void Connection::checkTwinRole()
{
    // Starts as true, so a statement that streams no row refuses the login.
    bool tooStrong = true;
    postgres::StatementOptions o;
    // Runs through streamStatement() on the twin's own handle, because runStatement() refuses the
    // twin on PostgreSQL.
    o.readOnly = false;
    postgres::streamStatement(
        postgres::connectionOf(m_db), kReportRoleTooStrong, reportRoleParams(m_reportLogin), o,
        [](std::vector<ResultColumn>) {},
        [&](std::vector<QVariant> &&row) {
            tooStrong = row.empty() || row[0].toBool();
            return true;
        });
    if (tooStrong)
        refuseReportRole(m_reportLogin);
}

// Called on a twin, it returns the twin itself. Otherwise it returns the parent's single twin,
// created on first use.
Connection *Connection::reportTwin()
{
    if (m_reportTwin)
        return this;
    // The twin is a QObject child, so it is deleted with its parent.
    if (!m_twin) {
        m_twin = new Connection(this);
        m_twin->m_reportTwin = true;
        m_twin->m_twinOf = this;
        m_twin->setObjectName(objectName() + QStringLiteral("_Report"));
    }
    // A changed string closes the twin; it takes the new one on its next open.
    if (m_twin->m_connectionString != m_connectionString) {
        m_twin->close();
        m_twin->m_connectionString = m_connectionString;
    }
    return m_twin;
}

// The login is used only when this object is a report twin. An unchanged pair keeps the connection
// open; a new pair closes it so the next open signs in with it.
void Connection::setReportLogin(const QString &login, const QString &password)
{
    if (login == m_reportLogin && password == m_reportPassword)
        return;
    close();
    m_reportLogin = login;
    m_reportPassword = password;
}

Connection::Settings Connection::settings() const
{
    Settings s;
    // A twin reports its parent's connection string.
    s.connectionString = m_twinOf ? m_twinOf->m_connectionString : m_connectionString;
    s.reportTwin = m_reportTwin;
    s.login = m_reportLogin;
    s.password = m_reportPassword;
    s.commandTimeout = m_commandTimeout;
    s.connectionTimeout = m_connectionTimeout;
    return s;
}

// Copies the settings after closing. m_twinOf is not set here, so a connection given twin settings
// keeps its own string at connect time.
void Connection::applySettings(const Settings &s)
{
    close();
    m_connectionString = s.connectionString;
    m_reportTwin = s.reportTwin;
    m_reportLogin = s.login;
    m_reportPassword = s.password;
    m_commandTimeout = s.commandTimeout;
    m_connectionTimeout = s.connectionTimeout;
}

// A step with a name already present replaces the old step in place. A new name is appended at the
// end.
void Connection::addOpenStep(const QString &name, std::function<void(Connection &)> step)
{
    for (auto &s : m_openSteps) {
        if (s.first == name) {
            s.second = std::move(step);
            return;
        }
    }
    m_openSteps.append({name, std::move(step)});
}

// Closing the parent closes its twin first.
void Connection::close()
{
    if (m_twin)
        m_twin->close();
    // Kept statements and the schema reader belong to the closed handle. m_schemaSeen at -1 makes
    // the next statement read the schema version again.
    m_kept.clear();
    m_schemaVersion.reset();
    m_schemaSeen = -1;
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();
    m_statements->clear();
    // The server drops an open transaction with the session: it has failed.
    if (m_transactionDepth > 0 && !m_transactionLost) {
        // From here on every statement, and the commit, throws until the transaction is ended by
        // commitTrans() or rollbackTrans().
        m_transactionLost = true;
        m_lostMessage = QStringLiteral("Bağlantı kapandı") + kLostTransaction;
    }
}

// Raises the message stored when the session went; close() and raise() store it.
void Connection::raiseLostTransaction()
{
    throw DbError(ErrorKind::ConnectionLost, m_lostMessage);
}

// For PostgreSQL, the table and constraint named by the failed query are carried into the error.
void Connection::raise(const QSqlQuery &q, const QString &sql)
{
    QString table;
    QString constraint;
    if (backend() == Backend::PostgreSQL)
        postgres::errorObjects(q, &table, &constraint);
    raise(q.lastError(), sql, table, constraint);
}

void Connection::raise(const QSqlError &err, const QString &sql)
{
    raise(err, sql, {}, {});
}

// Builds a DbError from a Qt error and throws it; this function never returns.
void Connection::raise(const QSqlError &err, const QString &sql, const QString &table,
                       const QString &constraint)
{
    const Backend be = backend();
    ErrorKind kind = kindOf(be, err);
    // An error the codes do not recognise still counts as a lost connection when libpq says the
    // connection is bad.
    if (kind == ErrorKind::Other && be == Backend::PostgreSQL && postgres::connectionBad(m_db))
        kind = ErrorKind::ConnectionLost;
    // The server's own text is preferred. Qt's combined text is used only when the server gave
    // none.
    QString text = err.databaseText().isEmpty() ? err.text() : err.databaseText();
    // SQLite's own text for a refused text of several statements is "not an error".
    if (be == Backend::SQLite && text == QLatin1String("not an error"))
        text = err.driverText().contains(QLatin1String("multiple statements"))
                   ? QStringLiteral("SQL metni birden çok komut içeriyor; bir seferde tek komut "
                                    "çalıştırılabilir.")
                   : err.driverText();
    // Messages that already start with the program's connection wording get no second prefix.
    if (kind == ErrorKind::ConnectionLost) {
        if (!text.contains(QLatin1String("Bağlantı ")))
            text = QStringLiteral("Bağlantı koptu: ") + text;
        // The failure text is stored here, before close(). close() then finds the transaction
        // already lost and keeps this text instead of its own.
        if (m_transactionDepth > 0 && !m_transactionLost) {
            m_transactionLost = true;
            m_lostMessage = text.trimmed() + kLostTransaction;
        }
        close();
    }
    DbError e(kind, text.trimmed(), err.nativeErrorCode());
    e.setObjects(table, constraint);
    throw e;
}

// Sends the lock and statement timeouts to PostgreSQL only when they differ from what the session
// already has. For SQLite it only records the timeout.
void Connection::applyStatementTimeout()
{
    // lock_timeout without a unit is read as milliseconds.
    if (m_appliedLockTimeout != m_lockTimeout && backend() == Backend::PostgreSQL) {
        postgresCommand(QStringLiteral("SET lock_timeout = %1").arg(m_lockTimeout));
        m_appliedLockTimeout = m_lockTimeout;
    }
    if (m_appliedTimeout == m_commandTimeout)
        return;
    // Seconds become milliseconds in 64 bits: 30 gives 30000.
    if (backend() == Backend::PostgreSQL)
        postgresCommand(QStringLiteral("SET statement_timeout = %1")
                            .arg(qint64(m_commandTimeout) * 1000));
    m_appliedTimeout = m_commandTimeout;
}

void Connection::raisePostgres(const pg_result *r, const QString &sql)
{
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    // A missing state gives an empty code, and then nothing is appended to the text.
    const QString code = QString::fromLatin1(state ? state : "");
    // The texts Qt's driver gives, so that messages read as before.
    QString text = QString::fromUtf8(r ? PQresultErrorMessage(r)
                                       : PQerrorMessage(postgres::connectionOf(m_db)));
    // The state is appended in parentheses.
    if (!code.isEmpty())
        text += QStringLiteral("(%1)").arg(code);
    QString table;
    QString constraint;
    if (r) {
        if (const char *t = PQresultErrorField(r, PG_DIAG_TABLE_NAME))
            table = QString::fromUtf8(t);
        if (const char *c = PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME))
            constraint = QString::fromUtf8(c);
    }
    raise(QSqlError(QStringLiteral("QPSQL: Unable to run the statement"), text,
                    QSqlError::StatementError, code),
          sql, table, constraint);
}

// Runs one PostgreSQL statement through the statement session and wraps its result as a QSqlQuery.
QSqlQuery Connection::runPostgres(const QString &sql, const Params &params, bool forwardOnly)
{
    PGconn *conn = postgres::connectionOf(m_db);
    // A dead or missing connection raises with libpq's connection message, because there is no
    // result to read one from.
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        raisePostgres(nullptr, sql);
    const Params bound = bindValues(Backend::PostgreSQL, params);
    postgres::Result r = m_statements->run(conn, sql, bound);
    // A plan whose row type another session changed is made again, once, where nothing of a
    // transaction of ours was lost with it.
    if (r && postgres::planOutdated(r.get()) && m_transactionDepth == 0)
        r = m_statements->run(conn, sql, bound);
    // A missing result counts as a fatal error.
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        raisePostgres(r.get(), sql);
    // A schema change of our own: a plan of SELECT * made before it would now fail inside a
    // transaction, where it cannot be made again.
    const QString verb = QStringView(sql).trimmed().left(6).toString().toUpper();
    // Only the first six characters are compared, after trimming and upper-casing. "alter table",
    // "drop table" and "drop view" all match, while "DROP INDEX" does not.
    if (verb == QLatin1String("ALTER ") || verb == QLatin1String("DROP T")
        || verb == QLatin1String("DROP V"))
        m_statements->forgetAll(conn);
    // queryOver wraps the libpq result as a QSqlQuery of Qt's driver.
    return postgres::queryOver(m_db.driver(), std::move(r), sql, forwardOnly);
}

// Like runPostgres() but without parameters or a result. It uses runOnce() of the session, and it
// does not forget plans after a schema change.
void Connection::postgresCommand(const QString &sql)
{
    PGconn *conn = postgres::connectionOf(m_db);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        raisePostgres(nullptr, sql);
    const postgres::Result r = m_statements->runOnce(conn, sql);
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        raisePostgres(r.get(), sql);
}

// Keys are given without the colon; it is added here, so "N" binds ":N".
void Connection::bindAll(QSqlQuery &q, const Params &params)
{
    const Backend be = backend();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(u':' + it.key(), bindValue(be, it.value()));
}

QSqlQuery Connection::runQuery(const QString &sql, const Params &params, bool forwardOnly)
{
    return runStatement(sql, params, forwardOnly, false);
}

// Runs one statement on either backend. For SQLite, `keep` asks for the prepared statement to be
// cached and reused on the next run of the same text.
QSqlQuery Connection::runStatement(const QString &sql, const Params &params, bool forwardOnly,
                                   bool keep)
{
    // On PostgreSQL a twin runs only through streamRows().
    if (m_reportTwin && backend() == Backend::PostgreSQL)
        throw DbError(ErrorKind::Other,
                      QStringLiteral("Rapor bağlantısında sorgular yalnızca okunur çalışır"));
    // The order is: lost check, open, timeouts, onWillExecute, then a second lost check, because
    // the hook may run statements or close the connection.
    if (m_transactionLost)
        raiseLostTransaction();
    open();
    // Inside the connection's own open (its before-connect step) nothing can run on it yet.
    if (!isOpen())
        throw DbError(ErrorKind::ConnectFailed, QStringLiteral("Bağlantı henüz açılmadı"));
    if (backend() == Backend::PostgreSQL)
        applyStatementTimeout();
    if (onWillExecute)
        onWillExecute(*this, sql);
    if (m_transactionLost)
        raiseLostTransaction();
    // PostgreSQL skips the SQLite statement cache and the schema-version check below.
    if (backend() == Backend::PostgreSQL) {
        QSqlQuery q = runPostgres(sql, params, forwardOnly);
        if (onExecuteComplete)
            onExecuteComplete(*this, sql);
        return q;
    }
    // SQLite's exec takes the first step, which runs the statement; the rows read later are
    // not bounded.
    const sqlite::StatementDeadline deadline(m_db, m_commandTimeout);
    QSqlQuery q;
    bool ok;
    // The kept entry is looked up only when `keep` is asked.
    auto kept = keep ? m_kept.find(sql) : m_kept.end();
    // Qt's driver reads a statement that SQLite prepared anew for a changed table with the
    // columns it had before: a change of the schema (here or by another connection) is read
    // before the statement is prepared, and drops the kept statements.
    if (!m_schemaVersion)
        m_schemaVersion = std::make_unique<sqlite::SchemaVersion>(m_db);
    // A negative version means it could not be read. It then counts as changed on every run, and
    // nothing is kept (see below).
    const qint64 schema = m_schemaVersion->read();
    if (schema < 0 || schema != m_schemaSeen) {
        // The schema is reloaded only when both versions are known and differ. The first read
        // after an open just records the version.
        if (schema >= 0 && m_schemaSeen >= 0)
            sqlite::reloadSchema(m_db);
        m_schemaSeen = schema;
        m_kept.clear();
        kept = m_kept.end();
    }
    // A statement kept from an earlier run is bound and run again, unless its rows are still
    // being read.
    if (kept != m_kept.end() && !kept->query.isActive() && kept->forwardOnly == forwardOnly
        && kept->names == params.keys()) {
        // The cached query is rebound and run again. Reuse also needs the same forwardOnly and the
        // same parameter names.
        q = kept->query;
        bindAll(q, params);
        ok = q.exec();
        // A kept statement that fails is dropped, so the next run prepares it anew. The error
        // itself is raised below.
        if (!ok)
            m_kept.erase(kept);
    } else if (keep) {
        // Also reached when a kept entry exists but cannot be reused. That entry is not replaced,
        // because the insert below needs `kept` to be end().
        q = QSqlQuery(m_db);
        q.setForwardOnly(forwardOnly);
        ok = q.prepare(sql);
        if (ok) {
            bindAll(q, params);
            ok = q.exec();
        }
        // Kept only when the schema version was readable and did not change during the run. A
        // statement that changes the schema itself is therefore not kept.
        if (ok && kept == m_kept.end() && schema >= 0 && schema == m_schemaVersion->read()) {
            // When full, the whole cache is dropped, not just the oldest entry.
            if (m_kept.size() >= kMaxKept)
                m_kept.clear();
            m_kept.insert(sql, {q, params.keys(), forwardOnly});
        }
    } else {
        q = QSqlQuery(m_db);
        q.setForwardOnly(forwardOnly);
        // Without parameters the text runs directly through exec(). With parameters it is prepared
        // and bound.
        if (params.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            if (ok) {
                bindAll(q, params);
                ok = q.exec();
            }
        }
    }
    // The failed query goes to raise(), which adds PostgreSQL's table and constraint to the error.
    if (!ok)
        raise(q, sql);
    if (onExecuteComplete)
        onExecuteComplete(*this, sql);
    return q;
}

// Opens rows for a dataset. On PostgreSQL, a twin or a row limit uses streamRows(), which reads
// the rows into memory. Everything else runs through runStatement() with the statement kept.
std::unique_ptr<RowSource> Connection::openRows(const QString &sql, const Params &params,
                                                bool forwardOnly, int maxRows)
{
    if (backend() == Backend::PostgreSQL && (m_reportTwin || maxRows > 0))
        return streamRows(sql, params, maxRows);
    // Only SQLite reaches this with a twin. There, the text must pass the report-query check
    // before it runs.
    if (m_reportTwin)
        refuseUnlessReportQuery(sql, backend());
    // The datasets' statements are kept prepared: the row source ends each one's run when its
    // rows are read or it goes.
    return queryRowSource(runStatement(sql, params, forwardOnly || maxRows > 0, true), backend(),
                          [this, sql](const QSqlQuery &q, const QSqlError &e) {
                              // Errors met while rows are read later go through raise(), like
                              // errors of the statement itself.
                              QString table;
                              QString constraint;
                              if (backend() == Backend::PostgreSQL)
                                  postgres::errorObjects(q, &table, &constraint);
                              raise(e, sql, table, constraint);
                          });
}

// Runs one PostgreSQL statement through libpq and returns all its rows, at most `maxRows` when
// positive.
std::unique_ptr<RowSource> Connection::streamRows(const QString &sql, const Params &params,
                                                  int maxRows)
{
    const Params bound = bindValues(Backend::PostgreSQL, params);
    std::vector<ResultColumn> columns;
    std::vector<std::vector<QVariant>> rows;
    // runQuery's steps, with the rows read by libpq. The twin's read-only statement is safe to
    // send again: one that met a dropped session reconnects and runs once more.
    for (int attempt = 0;; ++attempt) {
        // Each attempt repeats runStatement()'s checks, open and hooks.
        if (m_transactionLost)
            raiseLostTransaction();
        open();
        if (!isOpen())
            throw DbError(ErrorKind::ConnectFailed, QStringLiteral("Bağlantı henüz açılmadı"));
        applyStatementTimeout();
        if (onWillExecute)
            onWillExecute(*this, sql);
        if (m_transactionLost)
            raiseLostTransaction();
        // Emptied on each attempt, so a retry does not add to the rows of a failed one.
        columns.clear();
        rows.clear();
        postgres::StatementOptions o;
        o.readOnly = m_reportTwin;
        o.maxRows = maxRows;
        // Cancelling the unread rest is asked only outside a transaction.
        o.cancelRest = m_transactionDepth == 0;
        try {
            postgres::streamStatement(
                postgres::connectionOf(m_db), sql, bound, o,
                [&](std::vector<ResultColumn> c) { columns = std::move(c); },
                [&](std::vector<QVariant> &&r) {
                    rows.push_back(std::move(r));
                    return true;
                });
            break;
        } catch (const DbError &e) {
            // Only a lost connection is handled here; every other error goes to the caller.
            if (e.kind() != ErrorKind::ConnectionLost)
                throw;
            // The lost transaction is marked before close(), so close() keeps this message.
            if (m_transactionDepth > 0 && !m_transactionLost) {
                m_transactionLost = true;
                m_lostMessage = e.message() + kLostTransaction;
            }
            close();
            // Only a twin retries, and only once: the second loss, on attempt 1, is thrown.
            if (!m_reportTwin || attempt > 0)
                throw;
        }
    }
    if (onExecuteComplete)
        onExecuteComplete(*this, sql);
    // The rows are already in memory; the source only hands them out.
    return bufferedRowSource(std::move(columns), std::move(rows));
}

// Runs a statement and returns how many rows it changed, as Qt's numRowsAffected() reports it.
int Connection::execute(const QString &sql, const Params &params)
{
    // A PostgreSQL twin runs through streamRows(), discards any rows and returns 0.
    if (m_reportTwin && backend() == Backend::PostgreSQL) {
        streamRows(sql, params, 0);
        return 0;
    }
    QSqlQuery q = runQuery(sql, params, true);
    return q.numRowsAffected();
}

// True when the first column of any row equals `name`, ignoring case. The rows are read until one
// matches.
bool Connection::anyNameMatches(const QString &sql, const Params &params, const QString &name)
{
    QSqlQuery q = runQuery(sql, params, true);
    while (q.next())
        if (q.value(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Relies on dialect().tableNamesSql() returning the names in its first column.
bool Connection::tableExists(const QString &table)
{
    return anyNameMatches(dialect().tableNamesSql(), {}, table);
}

// The first column of every row, in the order the query returns them.
QStringList Connection::namesOf(const QString &sql, const Params &params)
{
    QSqlQuery q = runQuery(sql, params, true);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList Connection::tableNames()
{
    return namesOf(dialect().tableNamesSql(), {});
}

bool Connection::viewExists(const QString &view)
{
    return anyNameMatches(dialect().viewNamesSql(), {}, view);
}

// The case of the column name is ignored here as well.
bool Connection::columnExists(const QString &table, const QString &column)
{
    return columnNames(table).contains(column, Qt::CaseInsensitive);
}

QStringList Connection::columnNames(const QString &table)
{
    // PostgreSQL keeps unquoted names in lower case; SQLite takes any case in the pragma.
    const QString t = backend() == Backend::PostgreSQL ? table.toLower() : table;
    // The table name is passed as the TABLE parameter of the dialect's column query.
    return namesOf(dialect().columnNamesSql(), {{QStringLiteral("TABLE"), t}});
}

// Transactions nest by depth. Only the outermost call sends BEGIN, and if BEGIN fails the depth is
// not raised.
void Connection::beginTrans(TransactionEvents events)
{
    if (m_transactionLost)
        raiseLostTransaction();
    open();
    if (m_transactionDepth == 0) {
        if (backend() == Backend::PostgreSQL)
            postgresCommand(QStringLiteral("BEGIN"));
        else if (!m_db.transaction())
            raise(m_db.lastError(), QStringLiteral("BEGIN"));
        // Whether the whole transaction is quiet is decided by the outermost call alone.
        m_transactionQuiet = events == TransactionEvents::Quiet;
    }
    ++m_transactionDepth;
    // Each Raise call fires onBeginTransComplete, the nested ones too, unless the outermost call
    // was quiet.
    if (events == TransactionEvents::Raise && !m_transactionQuiet && onBeginTransComplete)
        onBeginTransComplete(*this);
}

// Only the commit that brings the depth back to 0 commits; inner commits just count down. A commit
// with no transaction does nothing.
void Connection::commitTrans()
{
    if (m_transactionDepth == 0)
        return;
    // A lost transaction throws on every commit. It is ended, and reported as rolled back, at the
    // outermost one.
    if (m_transactionLost) {
        const QString message = m_lostMessage;
        if (--m_transactionDepth == 0)
            endTransaction(false, message);
        throw DbError(ErrorKind::ConnectionLost, message);
    }
    if (--m_transactionDepth > 0)
        return;
    // If COMMIT fails on PostgreSQL, ROLLBACK is tried while the connection is still open. The
    // transaction then ends as rolled back and the error is thrown again.
    if (backend() == Backend::PostgreSQL) {
        try {
            postgresCommand(QStringLiteral("COMMIT"));
        } catch (const DbError &e) {
            if (isOpen()) {
                try {
                    postgresCommand(QStringLiteral("ROLLBACK"));
                } catch (const DbError &) {
                }
            }
            endTransaction(false, QString::fromUtf8(e.what()));
            throw;
        }
    } else if (!m_db.commit()) {
        // On SQLite the error is read before the rollback, which would overwrite it.
        const QSqlError err = m_db.lastError();
        m_db.rollback();
        endTransaction(false, err.text());
        raise(err, QStringLiteral("COMMIT"));
    }
    // Reached only after a successful commit.
    endTransaction(true, QString());
}

// Rolls back the whole transaction at any depth, because endTransaction() sets the depth to 0.
// Errors are not thrown; they go to onRollbackTransComplete.
void Connection::rollbackTrans()
{
    if (m_transactionDepth == 0)
        return;
    QString error;
    // No ROLLBACK is sent for a lost transaction; the stored message is reported instead.
    if (m_transactionLost) {
        error = m_lostMessage; // the server dropped it with the session
    } else if (backend() == Backend::PostgreSQL) {
        try {
            postgresCommand(QStringLiteral("ROLLBACK"));
        } catch (const DbError &e) {
            error = QString::fromUtf8(e.what());
        }
    } else if (!m_db.rollback()) {
        error = m_db.lastError().text();
    }
    endTransaction(false, error);
}

// Clears all transaction state before any callback runs, so the callbacks see no transaction.
void Connection::endTransaction(bool committed, const QString &error)
{
    const bool quiet = m_transactionQuiet;
    m_transactionDepth = 0;
    m_transactionLost = false;
    m_transactionQuiet = false;
    m_lostMessage.clear();
    // The after-commit steps are taken out in every case. A rollback drops them without running
    // them.
    std::vector<std::function<void()>> steps;
    steps.swap(m_afterCommit);
    if (!committed) {
        if (!quiet && onRollbackTransComplete)
            onRollbackTransComplete(*this, error);
        return;
    }
    // The steps run after a commit even when the transaction is quiet; being quiet only silences
    // the notifications.
    for (const auto &step : steps)
        step();
    if (!quiet && onCommitTransComplete)
        onCommitTransComplete(*this);
}

// Runs `step` now when no transaction is open. Otherwise it waits for the outermost commit and is
// dropped on a rollback.
void Connection::afterCommit(std::function<void()> step)
{
    if (m_transactionDepth == 0)
        step();
    else
        m_afterCommit.push_back(std::move(step));
}

// Inside a transaction it sets a savepoint named "nv_sp_N"; otherwise it begins a transaction with
// `events`.
TransactionScope::TransactionScope(Connection &c, TransactionEvents events) : m_c(c)
{
    if (c.inTransaction()) {
        const QString name = QStringLiteral("nv_sp_%1").arg(g_savepoints.fetchAndAddRelaxed(1));
        c.execute(QStringLiteral("SAVEPOINT ") + name);
        m_savepoint = name;
    } else {
        c.beginTrans(events);
    }
}

// Rolls back unless commit() succeeded before.
TransactionScope::~TransactionScope()
{
    rollback();
}

void TransactionScope::commit()
{
    if (m_done)
        return;
    // A nested scope releases its savepoint; an outer scope commits the transaction.
    if (nested())
        m_c.execute(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    else
        m_c.commitTrans();
    // Set only after success, so a commit that throws still leaves the destructor to roll back.
    m_done = true;
}

void TransactionScope::rollback()
{
    if (m_done)
        return;
    // Set before the attempt, so a rollback that fails is not tried again. Its errors are
    // swallowed.
    m_done = true;
    try {
        if (nested()) {
            m_c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
            m_c.execute(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        } else {
            m_c.rollbackTrans();
        }
    } catch (const std::exception &) {
    }
}

// Does nothing for a null connection, SQLite or a twin.
ReadOnlyScope::ReadOnlyScope(Connection *c)
{
    if (!c || c->backend() != Backend::PostgreSQL || c->isReportTwin())
        return;
    // Begins a transaction, or a savepoint when one is already open. The set_config calls with
    // true hold only until that transaction ends.
    m_scope = std::make_unique<TransactionScope>(*c);
    m_c = c;
    // What the program relies on, for this transaction (the rollback ends it with the rest).
    c->execute(QStringLiteral("SELECT set_config('transaction_read_only', 'on', true),"
                              " set_config('search_path', :PATH, true),"
                              " set_config('standard_conforming_strings', 'on', true)"),
               {{QStringLiteral("PATH"), c->searchPath()}});
}

// Never commits: the scope always ends with a rollback.
ReadOnlyScope::~ReadOnlyScope()
{
    if (!m_scope)
        return;
    m_scope->rollback();
    // Advisory locks of the session outlive a rollback, so they are released here explicitly.
    m_c->releaseSessionLocks();
}

} // namespace nv::db
