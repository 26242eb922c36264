/*
 * Runs SQL on a libpq connection through prepared statements kept per session, and hands the
 * results to Qt's SQL classes. Session caches each SQL text rewritten to positional parameters,
 * with one prepared plan per list of parameter types. Past kMaxPrepared it evicts the least
 * recently used plan, and it drops any plan the server reports as outdated. ReadResult wraps a
 * finished libpq result as a QSqlResult, which queryOver hands to a QSqlQuery; values are turned
 * from the server's text form.
 */
#include "platform/db/postgres/pg_session.h"

#include "platform/db/local_dates.h"
#include "platform/db/postgres/pg_statement.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>

#include <algorithm>
#include <limits>

namespace nv::db::postgres {

// This is the deleter of Result, so a result is cleared when its owner goes.
void ResultFree::operator()(pg_result *r) const
{
    PQclear(r);
}

namespace {

// The type a parameter is declared with: none (the server infers it from the text, as it
// would for a quoted literal, which keeps citext comparisons) for text and NULL.
Oid typeOf(int kind)
{
    // Integer kinds of 32 bits or less share one type, 64-bit kinds another, and both floating
    // kinds a third. QString and every kind not listed give 0.
    switch (kind) {
    case QMetaType::Bool:
        return 16;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return 23;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return 20;
    case QMetaType::Double:
    case QMetaType::Float:
        return 701;
    case QMetaType::QDateTime:
        return 1114;
    case QMetaType::QDate:
        return 1082;
    case QMetaType::QByteArray:
        return 17;
    default:
        return 0;
    }
}

QMetaType metaTypeOf(Oid type)
{
    // Any server type not listed reads as a QString. The type that typeOf gives a QDate reads back
    // as a QDateTime, like the two other types listed with it.
    switch (type) {
    case 16:
        return QMetaType::fromType<bool>();
    case 20:
        return QMetaType::fromType<qlonglong>();
    case 21:
    case 23:
    case 26:
        return QMetaType::fromType<int>();
    case 700:
    case 701:
    case 1700:
        return QMetaType::fromType<double>();
    case 1082:
    case 1114:
    case 1184:
        return QMetaType::fromType<QDateTime>();
    case 1083:
        return QMetaType::fromType<QTime>();
    case 17:
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}

class ReadResult final : public QSqlResult
{
public:
    ReadResult(const QSqlDriver *driver, Result result, const QString &sql, bool forwardOnly)
        : QSqlResult(driver), m_result(std::move(result))
    {
        setQuery(sql);
        setForwardOnly(forwardOnly);
        pg_result *r = m_result.get();
        // Only a result with rows counts as a select. A command result has zero rows and no size.
        const bool rows = PQresultStatus(r) == PGRES_TUPLES_OK;
        setSelect(rows);
        setActive(true);
        m_rows = rows ? PQntuples(r) : 0;
        // m_types gets one type per column, indexed like cols and like the record's fields.
        const std::vector<ResultColumn> cols = columnsOfResult(r, &m_types);
        for (size_t k = 0; k < cols.size(); ++k) {
            QSqlField f(cols[k].name, metaTypeOf(m_types[k]));
            f.setSqlType(int(m_types[k]));
            if (cols[k].size > 0)
                f.setLength(cols[k].size);
            m_record.append(f);
        }
        const char *affected = PQcmdTuples(r);
        // PQcmdTuples gives an empty string when the command reports no count. That becomes -1 for
        // a result with rows and 0 otherwise.
        m_affected = affected && *affected ? QByteArray(affected).toInt() : (rows ? -1 : 0);
    }

protected:
    QVariant data(int i) override
    {
        // An out-of-range row or column gives an invalid QVariant. A null gives a QVariant typed
        // as its column, so a null still tells its type.
        if (at() < 0 || at() >= m_rows || i < 0 || size_t(i) >= m_types.size())
            return {};
        pg_result *r = m_result.get();
        if (PQgetisnull(r, at(), i))
            return QVariant(metaTypeOf(m_types[size_t(i)]));
        // m_dates lives as long as the result, so its caches serve every row of it.
        return valueOfText(m_types[size_t(i)], PQgetvalue(r, at(), i), PQgetlength(r, at(), i),
                           m_dates);
    }
    bool isNull(int i) override
    {
        return at() < 0 || at() >= m_rows || PQgetisnull(m_result.get(), at(), i);
    }
    // A result wraps one finished execution and cannot run SQL again.
    bool reset(const QString &) override { return false; }
    // Any row can be reached, forward-only or not, since libpq holds the whole result. fetchLast
    // on a result with no rows asks for row -1 and fails.
    bool fetch(int i) override
    {
        if (i < 0 || i >= m_rows)
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows - 1); }
    int size() override { return isSelect() ? m_rows : -1; }
    int numRowsAffected() override { return m_affected; }
    QSqlRecord record() const override { return m_record; }

private:
    Result m_result;
    LocalDates m_dates;
    std::vector<unsigned> m_types;
    QSqlRecord m_record;
    int m_rows = 0;
    int m_affected = 0;
};

} // namespace

Session::Text &Session::textOf(const QString &sql)
{
    auto entry = m_texts.find(sql);
    if (entry == m_texts.end()) {
        Text t;
        t.positional = positionalText(sql, &t.names).toUtf8();
        entry = m_texts.insert(sql, std::move(t));
    }
    return *entry;
}

Result Session::run(pg_conn *conn, const QString &sql, const QVariantMap &params)
{
    Text *text = &textOf(sql);
    const BoundParams bound(text->names, params);
    // There is one declared type per bound parameter, so the same text run first with an int and
    // later with a string gets two plans.
    std::vector<Oid> types;
    types.reserve(bound.kinds.size());
    for (const int kind : bound.kinds)
        types.push_back(typeOf(kind));
    const int n = int(types.size());

    auto plan = std::find_if(text->plans.begin(), text->plans.end(),
                             [&](const Plan &p) { return p.types == types; });
    if (plan == text->plans.end()) {
        if (m_planCount >= kMaxPrepared) {
            evictOne(conn);
            // The plan evicted may have been this text's last (its entry went with it), and
            // an entry erased from the table moves others.
            text = &textOf(sql);
        }
        Plan p;
        // The counter only grows, so a name is never reused within the session, even after its
        // plan was deallocated.
        p.name = "nv_s" + QByteArray::number(++m_counter);
        p.types = types;
        Result prepared(PQprepare(conn, p.name.constData(), text->positional.constData(), n,
                                  types.data()));
        // A failed prepare is returned as it is and nothing is stored, so the next call prepares
        // again.
        if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            return prepared;
        text->plans.push_back(std::move(p));
        ++m_planCount;
        plan = text->plans.end() - 1;
    }
    // Each use is stamped with a growing counter, which evictOne compares to find the least
    // recently used plan.
    plan->used = ++m_uses;
    // The final 0 asks libpq for every result column in text form.
    Result r(PQexecPrepared(conn, plan->name.constData(), n, bound.pointers.data(),
                            bound.lengths.data(), bound.formats.data(), 0));
    if (r && planOutdated(r.get())) {
        // Prepared again on the next call.
        forget(conn, sql, plan->name);
    }
    return r;
}

Result Session::runOnce(pg_conn *conn, const QString &sql)
{
    // With no parameters and no name, the text runs as an unnamed statement and leaves nothing in
    // the plan tables.
    const QByteArray text = sql.toUtf8();
    return Result(PQexecParams(conn, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0));
}

// Drops the tables without telling the server. forgetAll sends DEALLOCATE ALL first when any plan
// is counted.
void Session::clear()
{
    m_texts.clear();
    m_planCount = 0;
}

void Session::forgetAll(pg_conn *conn)
{
    if (m_planCount > 0)
        runOnce(conn, QStringLiteral("DEALLOCATE ALL"));
    clear();
}

void Session::forget(pg_conn *conn, const QString &sql, const QByteArray &name)
{
    // The server is told first, even when the text has no entry here.
    runOnce(conn, QStringLiteral("DEALLOCATE ") + QString::fromLatin1(name));
    auto entry = m_texts.find(sql);
    if (entry == m_texts.end())
        return;
    auto &plans = entry->plans;
    const auto gone = std::remove_if(plans.begin(), plans.end(),
                                     [&](const Plan &p) { return p.name == name; });
    // Counts the plans removed by name before erasing them, which keeps m_planCount equal to the
    // number of plans held across all texts.
    m_planCount -= int(plans.end() - gone);
    plans.erase(gone, plans.end());
    if (plans.empty())
        m_texts.erase(entry);
}

void Session::evictOne(pg_conn *conn)
{
    QString oldestText;
    QByteArray oldest;
    quint64 used = std::numeric_limits<quint64>::max();
    // Scans every plan in full, and on a tie keeps the first one met.
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        for (const Plan &p : it->plans)
            if (p.used < used) {
                used = p.used;
                oldest = p.name;
                oldestText = it.key();
            }
    // Nothing is evicted when no plan is held.
    if (!oldest.isEmpty())
        forget(conn, oldestText, oldest);
}

bool planOutdated(const pg_result *r)
{
    const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    // Both the state code and the message must match, so other errors with the same state are not
    // taken for an outdated plan.
    return state && qstrcmp(state, "0A000") == 0
           && QByteArray(PQresultErrorMessage(r)).contains("cached plan must not change");
}

QSqlQuery queryOver(const QSqlDriver *driver, Result result, const QString &sql,
                    bool forwardOnly)
{
    // The QSqlQuery owns the new result and deletes it along with itself.
    return QSqlQuery(new ReadResult(driver, std::move(result), sql, forwardOnly));
}

} // namespace nv::db::postgres
