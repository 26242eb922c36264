#pragma once
// The statements of one server session, each sent alone through libpq's extended protocol
// (which the server refuses for a text of two commands) and prepared once per session and
// text: a statement run again is only bound and executed, in one round trip, with no PREPARE,
// EXECUTE or DEALLOCATE text of its own.
#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;
class QSqlDriver;

namespace nv::db::postgres {

struct ResultFree {
    void operator()(pg_result *r) const;
};
using Result = std::unique_ptr<pg_result, ResultFree>;

class Session
{
public:
    // The most statements kept prepared; the one used longest ago goes first.
    static constexpr int kMaxPrepared = 200;

    // Runs `sql` with its :NAME parameters bound from `params`, prepared on first use. The
    // result is the server's, failed or not (null when nothing came back).
    Result run(pg_conn *conn, const QString &sql, const QVariantMap &params);
    // Runs a command of our own (BEGIN, SET ...) unprepared, still one command alone.
    Result runOnce(pg_conn *conn, const QString &sql);
    // The session ended: nothing is prepared on the next one.
    void clear();
    // A schema change on this session: plans made before may no longer fit.
    void forgetAll(pg_conn *conn);
    int preparedCount() const { return m_planCount; }

private:
    struct Plan {
        QByteArray name;
        std::vector<unsigned> types; // of the parameters, as declared to the server
        quint64 used = 0;
    };
    struct Text {
        QByteArray positional;     // with $1, $2 ...
        QStringList names;         // the parameters in the order of their numbers
        std::vector<Plan> plans;   // one per set of parameter types
    };
    // The entry of `sql`, made on first use.
    Text &textOf(const QString &sql);
    void evictOne(pg_conn *conn);
    void forget(pg_conn *conn, const QString &sql, const QByteArray &name);

    QHash<QString, Text> m_texts;
    int m_planCount = 0;
    quint64 m_uses = 0;
    quint64 m_counter = 0;
};

// Whether a failed result is the server's refusal to run a plan whose row type changed under
// it (a column added by another session): the statement may be prepared again.
bool planOutdated(const pg_result *r);

// A query over a result read whole: what Qt's driver would hand back, for the callers of
// Connection::runQuery.
QSqlQuery queryOver(const QSqlDriver *driver, Result result, const QString &sql,
                    bool forwardOnly);

} // namespace nv::db::postgres
