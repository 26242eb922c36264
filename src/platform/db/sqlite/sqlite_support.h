#pragma once
// SQLite specifics of a connection: the Turkish collation, like, upper and lower; WAL; busy
// time-out; the statement handle of a query for its declared column types.
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace nv::db::sqlite {

void prepareConnection(QSqlDatabase &db, int busyTimeoutMs);
// Declared types of the columns of an executed query (empty strings for expressions).
QStringList declaredTypes(const QSqlQuery &query);
// From now on the handle runs only reading statements: SELECT, reading tables, functions and
// recursive CTEs; ATTACH, DETACH, PRAGMA, VACUUM (INTO) and every write are refused.
void allowOnlyReading(QSqlDatabase &db);
// The raw handle, and the stop of the statement running on it (callable from any thread while
// the handle is open).
void *rawHandle(const QSqlDatabase &db);
void interruptRaw(void *handle);

// While it lives, the statement run on the handle is interrupted once it has run longer than
// `seconds` (0: no limit). It bounds running a statement (its first step), not the reading of
// its rows afterwards; one at a time per handle, on the handle's own thread.
class StatementDeadline
{
public:
    StatementDeadline(const QSqlDatabase &db, int seconds);
    ~StatementDeadline();
    StatementDeadline(const StatementDeadline &) = delete;
    StatementDeadline &operator=(const StatementDeadline &) = delete;

private:
    void *m_handle = nullptr;
    QDeadlineTimer m_timer;
};

} // namespace nv::db::sqlite
