#pragma once
// One statement sent alone through libpq's extended protocol (which the server refuses for a
// text of two commands), its rows handed on one by one as they arrive (single-row mode).
#include "platform/db/row_source.h"

#include <QSqlDatabase>
#include <QVariantMap>
#include <functional>
#include <mutex>

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace nv::db {
class LocalDates;
}

namespace nv::db::postgres {

// The libpq connection under a QPSQL database; null when there is none.
pg_conn *connectionOf(const QSqlDatabase &db);

// A cancel request for the statement running on a connection, callable from any thread.
class CancelHandle
{
public:
    void arm(pg_conn *conn);
    void disarm();
    // Asks the server to cancel; true when a statement was running.
    bool cancel();
    ~CancelHandle() { disarm(); }

private:
    std::mutex m_lock;
    pg_cancel *m_cancel = nullptr;
};

struct StatementOptions {
    bool readOnly = true; // inside BEGIN READ ONLY ... ROLLBACK, session locks ended after
    bool reportQuery = true; // with readOnly: only a text the report-query check takes
    int maxRows = 0;      // 0: every row; else the rest is cancelled, not read
    bool cancelRest = true; // false: the rest is read and dropped (a cancel would end the
                            // caller's transaction)
    CancelHandle *cancel = nullptr;
    // > 0 reads through a cursor in a transaction of its own (read-only with readOnly, else
    // committed once every row was read), this many rows a statement, so the time-out bounds
    // each of them and not the time the rows wait for their reader.
    int cursorRows = 0;
    int timeoutSeconds = 0; // with cursorRows, each statement's time-out (0: none)
    // Dates and timestamps come as WallTime values (local_dates.h), for the reader of the rows
    // to make.
    bool datesUnmade = false;
};

// Runs `sql` (with :NAME parameters bound from `params`) and hands its columns once, then each
// row; `onRow` returns false to stop. Throws DbError (its kind from the SQLSTATE and the
// connection's state) on failure.
void streamStatement(pg_conn *conn, const QString &sql, const QVariantMap &params,
                     const StatementOptions &options,
                     const std::function<void(std::vector<ResultColumn>)> &onColumns,
                     const std::function<bool(std::vector<QVariant> &&)> &onRow);

// A value of a result in libpq's text format, by the column's type oid.
QVariant valueOfText(unsigned type, const char *text, int length, LocalDates &dates);
// The columns of a result; their type oids go to `types`.
std::vector<ResultColumn> columnsOfResult(const pg_result *r, std::vector<unsigned> *types);

// The values of :NAME parameters in the order of `names`, as libpq takes them: text, or binary
// for byte arrays; a null pointer for NULL.
struct BoundParams {
    BoundParams(const QStringList &names, const QVariantMap &params);
    std::vector<QByteArray> values;
    std::vector<const char *> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<int> kinds; // the QMetaType of each value; UnknownType for NULL
};

// The text with :NAME parameters as $1, $2 ... (literals, quoted names, dollar quotes and
// comments untouched), and the names in the order of their numbers.
QString positionalText(const QString &sql, QStringList *names);

} // namespace nv::db::postgres
