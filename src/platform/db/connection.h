#pragma once
// A database connection with the events the framework hooks, reopened on the next statement
// after a close. Providers: "SQLite" (Data Source = the file) and "PostgreSQL" (Data Source =
// host[\instance][,port], Initial Catalog = the schema).
#include "platform/db/db_error.h"
#include "platform/db/dialect.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;
struct pg_result;

namespace nv::db {

class RowSource;
namespace postgres {
class Session;
}
namespace sqlite {
class SchemaVersion;
}

using Params = QVariantMap; // bound values by name, without the leading ':'

// Whether a transaction raises the transaction events: one a caller begins does; one the layer
// opens for its own work (a row's write, a settings write) does not.
enum class TransactionEvents { Raise, Quiet };

class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString &text);
    QString connectionString() const { return m_connectionString; }
    Backend backend() const;
    const Dialect &dialect() const { return Dialect::of(backend()); }

    // Seconds; 0 means no limit.
    int commandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    // Milliseconds a statement may wait for a lock, as a session setting (PostgreSQL; 0: no
    // limit of its own), applied before the next statement when it changed.
    int lockTimeout() const { return m_lockTimeout; }
    void setLockTimeout(int ms) { m_lockTimeout = ms; }
    int connectionTimeout() const { return m_connectionTimeout; }
    void setConnectionTimeout(int seconds) { m_connectionTimeout = seconds; }
    // The default database of the connection (the schema or the file's base name).
    QString defaultDatabase() const;

    // Connects (running the connect events). A call while an open is under way (from inside
    // its before-connect event) returns at once: the outer open connects.
    void open();
    // Runs `step` once the outermost open has connected, after its events: at once when no open
    // is under way. A failed open drops it.
    void afterOpen(std::function<void()> step);
    bool opening() const { return m_opening; }
    void close();
    bool isOpen() const;
    bool connected() const { return isOpen(); }

    // Runs a statement that returns no rows; returns the rows affected.
    int execute(const QString &sql, const Params &params = {});
    // Prepares and runs a query (opening the connection when needed). Not on a PostgreSQL
    // report twin, whose statements never pass through Qt's driver (openRows).
    QSqlQuery runQuery(const QString &sql, const Params &params, bool forwardOnly);
    // PostgreSQL: the search path the connection sets ("schema", public).
    QString searchPath() const;
    // PostgreSQL: ends every session-level advisory lock, which no rollback ends (after a
    // statement that carried a user's text). Failures are swallowed.
    void releaseSessionLocks();
    // PostgreSQL, outside a transaction: the open session as its connect left it. Every
    // setting back to the session's default, its prepared statements, cursors, temporary
    // tables, listens and advisory locks gone (DISCARD ALL), then the connect's own settings
    // again. Nothing on SQLite or when closed.
    void resetSession();
    // Runs a query and gives its columns and rows; the datasets read through it. At most
    // `maxRows` rows are read when it is above 0 (on the PostgreSQL twin the rest is cancelled).
    std::unique_ptr<RowSource> openRows(const QString &sql, const Params &params,
                                        bool forwardOnly, int maxRows = 0);

    // --- the report twin -----------------------------------------------------------------------
    // The connection user-written report SQL runs on: the same database, opened so that nothing
    // sent on it can write. SQLite: the file and the setup file read-only, an authorizer that
    // lets only reading through. PostgreSQL: each statement alone through the extended protocol
    // inside BEGIN READ ONLY, as the report login when one is set. Made once, on first call; it
    // follows this connection's string, opens on first use and closes with it. None of this
    // connection's open steps or events run on it.
    Connection *reportTwin();
    bool isReportTwin() const { return m_reportTwin; }
    // The twin's login: a role that may only read (never a superuser, the database's or the
    // schema's owner, nor the connection's own role). Empty: a PostgreSQL twin refuses to open.
    void setReportLogin(const QString &login, const QString &password);
    QString reportLogin() const { return m_reportLogin; }
    // PostgreSQL: refuses report SQL, naming the setting, when `role` may do more than read
    // this connection's company (what the twin asks of its login at each connect, asked here
    // as this connection's role, before anything is granted to it).
    void checkReportRole(const QString &role);

    // What a connection of another thread needs to open like this one (the background fetch).
    struct Settings {
        QString connectionString;
        bool reportTwin = false;
        QString login;
        QString password;
        int commandTimeout = 30;
        int connectionTimeout = 15;
    };
    Settings settings() const;
    void applySettings(const Settings &s);

    // Whether the database holds the object; names match without case (ASCII rules).
    bool tableExists(const QString &table);
    bool viewExists(const QString &view);
    bool columnExists(const QString &table, const QString &column);
    // The tables of the database (on PostgreSQL of the connection's schema), in one query.
    QStringList tableNames();
    // The table's column names, in one query.
    QStringList columnNames(const QString &table);

    // A transaction whose connection was lost (or closed) has failed: every statement of it and
    // its commit raise a connection-lost error, nothing of it is committed, until it is rolled
    // back. The statement after that reconnects.
    void beginTrans(TransactionEvents events = TransactionEvents::Raise);
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return m_transactionDepth > 0; }
    bool transactionLost() const { return m_transactionLost; }
    // Runs `step` once the work so far is committed: at once outside a transaction, else after
    // the outermost commit. A rollback drops it.
    void afterCommit(std::function<void()> step);

    QSqlDatabase &qsql() { return m_db; }

    // Turns a failed statement into a DbError with its kind, looking at the connection's state.
    [[noreturn]] void raise(const class QSqlError &err, const QString &sql);
    // The same for a failed query, with the table and constraint the server named.
    [[noreturn]] void raise(const QSqlQuery &q, const QString &sql);

    // Events, run inside the call that raises them.
    std::function<void(Connection &)> onBeforeConnect;
    std::function<void(Connection &)> onAfterConnect;
    std::function<void(Connection &, const QString &sql)> onWillExecute;
    std::function<void(Connection &, const QString &sql)> onExecuteComplete;
    std::function<void(Connection &)> onBeginTransComplete;
    std::function<void(Connection &)> onCommitTransComplete;
    std::function<void(Connection &, const QString &error)> onRollbackTransComplete;

    // A step run after every connect, before onAfterConnect (named: a later step of the same
    // name replaces it).
    void addOpenStep(const QString &name, std::function<void(Connection &)> step);

    // After a failed connect the next try waits this long, then uses a short connect time-out.
    static void setConnectBackoff(int ms, int shortTimeoutSeconds);

private:
    void connectNow();
    [[noreturn]] void raise(const QSqlError &err, const QString &sql, const QString &table,
                            const QString &constraint);
    void applyStatementTimeout();
    // PostgreSQL: what every session of the connection is set to after its connect.
    void applySessionSettings();
    // PostgreSQL: one statement through the extended protocol, prepared once per session.
    QSqlQuery runPostgres(const QString &sql, const Params &params, bool forwardOnly);
    // PostgreSQL: a command of our own (BEGIN, SET ...), unprepared; raises on failure.
    void postgresCommand(const QString &sql);
    [[noreturn]] void raisePostgres(const pg_result *r, const QString &sql);
    [[noreturn]] void raiseLostTransaction();
    void endTransaction(bool committed, const QString &error);
    bool anyNameMatches(const QString &sql, const Params &params, const QString &name);
    // The first column of every row of a catalogue query, as text.
    QStringList namesOf(const QString &sql, const Params &params);
    void bindAll(QSqlQuery &q, const Params &params);
    // `keep`: SQLite keeps the statement prepared for the next run of the same text.
    QSqlQuery runStatement(const QString &sql, const Params &params, bool forwardOnly, bool keep);
    void prepareTwinSqlite(const QString &file);
    void checkTwinRole();
    Params reportRoleParams(const QString &role) const;
    [[noreturn]] static void refuseReportRole(const QString &role);
    // PostgreSQL: the rows read by libpq (the first `maxRows` when > 0, the rest cancelled
    // unread), for the report twin and for the first rows of the connection's own statements.
    std::unique_ptr<RowSource> streamRows(const QString &sql, const Params &params, int maxRows);

    QString m_connectionString;
    QString m_name;
    QList<QPair<QString, std::function<void(Connection &)>>> m_openSteps;
    QSqlDatabase m_db;
    std::unique_ptr<postgres::Session> m_statements; // of the open session (PostgreSQL)
    struct Kept {
        QSqlQuery query;
        QStringList names; // of the parameters bound
        bool forwardOnly = false;
    };
    static constexpr int kMaxKept = 100;
    QHash<QString, Kept> m_kept; // SQLite: prepared statements by text
    qint64 m_schemaSeen = -1;    // SQLite: the schema they were prepared on
    std::unique_ptr<sqlite::SchemaVersion> m_schemaVersion;
    int m_commandTimeout = 30;
    int m_connectionTimeout = 15;
    int m_appliedTimeout = -1;
    int m_lockTimeout = 0;
    int m_appliedLockTimeout = 0; // a new session has the server's default, no limit
    int m_transactionDepth = 0;
    bool m_transactionLost = false;
    bool m_transactionQuiet = false; // the outermost transaction raises no events
    QString m_lostMessage;
    std::vector<std::function<void()>> m_afterCommit;
    bool m_opening = false;
    std::vector<std::function<void()>> m_afterOpen;
    QDateTime m_failedAt;
    QString m_failedMessage;
    bool m_reportTwin = false;
    QPointer<Connection> m_twinOf;
    QPointer<Connection> m_twin;
    QString m_reportLogin;
    QString m_reportPassword;
};

// One step's work as a unit: a transaction of its own, or a savepoint inside the transaction
// already open. Undone unless committed; the destructor never throws.
class TransactionScope
{
public:
    explicit TransactionScope(Connection &c,
                              TransactionEvents events = TransactionEvents::Quiet);
    ~TransactionScope();
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;

    bool nested() const { return !m_savepoint.isEmpty(); }
    void commit();
    // Undoes the work; a failure to undo it is swallowed (a lost connection undid it already).
    void rollback();

private:
    Connection &m_c;
    QString m_savepoint;
    bool m_done = false;
};

// Texts that a user typed or a file brought and that should only read run inside one: on
// PostgreSQL a read-only transaction (or savepoint) that is always undone, with the program's
// search path and standard_conforming_strings set for it, so neither a write nor a setting the
// text changed outlives it, and the session locks it took are ended after it; on SQLite nothing
// (its driver runs one statement only, and one SELECT writes nothing).
class ReadOnlyScope
{
public:
    explicit ReadOnlyScope(Connection *c);
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope &) = delete;
    ReadOnlyScope &operator=(const ReadOnlyScope &) = delete;

private:
    Connection *m_c = nullptr;
    std::unique_ptr<TransactionScope> m_scope;
};

// What the report twins take: installed once at start-up by the layer above (one query,
// `SELECT` or `WITH ... SELECT`); none installed: no text.
using ReportQueryCheck = bool (*)(const QString &sql, Backend backend);
void setReportQueryCheck(ReportQueryCheck check);
// Throws, before anything is sent, when the check refuses `sql`.
void refuseUnlessReportQuery(const QString &sql, Backend backend);

// Where the server's notices and warnings go (a "NOTICE:  ..." text): set once by the layer
// above; none set: nowhere (never to standard error).
using ServerNoticeHandler = void (*)(const QString &text);
void setServerNoticeHandler(ServerNoticeHandler handler);

// The value bound for a date or time: SQLite gets the layer's own text form.
QVariant bindValue(Backend backend, const QVariant &value);
// Each of the values as bindValue binds it.
Params bindValues(Backend backend, const Params &params);

} // namespace nv::db
