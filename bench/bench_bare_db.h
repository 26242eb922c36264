#pragma once
// The bare side of the database benchmarks: the libraries the layer itself calls, the sqlite3
// C API and libpq, on the connection's own handle. A statement is prepared once and run again
// (as the layer keeps its own); every value of every row is read into a plain value and kept.
#include "platform/db/connection.h"
#include "platform/db/postgres/pg_statement.h"
#include "platform/db/sqlite/sqlite_support.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace bare
{

using Value = std::variant<std::monostate, long long, double, std::string>;
using Row = std::vector<Value>;
using Rows = std::vector<Row>;

inline void readSqliteRow(sqlite3_stmt *st, Row &row)
{
    const int n = sqlite3_column_count(st);
    row.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            row[size_t(i)] = static_cast<long long>(sqlite3_column_int64(st, i));
            break;
        case SQLITE_FLOAT:
            row[size_t(i)] = sqlite3_column_double(st, i);
            break;
        case SQLITE_NULL:
            row[size_t(i)] = std::monostate();
            break;
        default: {
            const auto *p = static_cast<const char *>(sqlite3_column_blob(st, i));
            row[size_t(i)] = std::string(p ? p : "", size_t(sqlite3_column_bytes(st, i)));
        }
        }
    }
}

// A value in libpq's text form, by its column's type oid.
inline Value pgValue(const PGresult *r, int at, int column, Oid type)
{
    if (PQgetisnull(r, at, column))
        return std::monostate();
    const char *p = PQgetvalue(r, at, column);
    switch (type) {
    case 20:
    case 21:
    case 23:
    case 26:
        return std::strtoll(p, nullptr, 10);
    case 700:
    case 701:
    case 1700:
        return std::strtod(p, nullptr);
    default:
        return std::string(p, size_t(PQgetlength(r, at, column)));
    }
}

inline void readPgRows(const PGresult *r, Rows &rows)
{
    const int n = PQnfields(r);
    std::vector<Oid> types(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        types[size_t(k)] = PQftype(r, k);
    for (int i = 0, count = PQntuples(r); i < count; ++i) {
        Row row(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            row[size_t(k)] = pgValue(r, i, k, types[size_t(k)]);
        rows.push_back(std::move(row));
    }
}

[[noreturn]] inline void fail(const char *what, const char *message)
{
    std::fprintf(stderr, "bare %s: %s\n", what, message);
    throw std::runtime_error(message);
}

// One statement with :NAME parameters, prepared once on the connection's own handle (a SQLite
// statement, or a named statement of the PostgreSQL session) and then bound and run again.
class Statement
{
public:
    Statement(nv::db::Connection &c, const QString &sql, const QVariantMap &params)
    {
        c.open();
        const QVariantMap bound = nv::db::bindValues(c.backend(), params);
        if (c.dialect().isPostgres()) {
            m_pg = nv::db::postgres::connectionOf(c.qsql());
            QStringList names;
            const QByteArray text = nv::db::postgres::positionalText(sql, &names).toUtf8();
            m_pgParams = std::make_unique<nv::db::postgres::BoundParams>(names, bound);
            static int made = 0;
            m_name = "bench_bare_" + QByteArray::number(++made);
            PGresult *r = PQprepare(m_pg, m_name.constData(), text.constData(),
                                    int(names.size()), nullptr);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (!ok)
                fail("prepare", PQerrorMessage(m_pg));
            return;
        }
        auto *db = static_cast<sqlite3 *>(nv::db::sqlite::rawHandle(c.qsql()));
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(db, text.constData(), int(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &m_lite, nullptr)
            != SQLITE_OK)
            fail("prepare", sqlite3_errmsg(db));
        for (auto it = bound.cbegin(); it != bound.cend(); ++it)
            m_liteParams.push_back({sqlite3_bind_parameter_index(
                                        m_lite, (u':' + it.key()).toUtf8().constData()),
                                    it.value()});
    }
    ~Statement()
    {
        if (m_lite)
            sqlite3_finalize(m_lite);
        if (m_pg && PQstatus(m_pg) == CONNECTION_OK)
            PQclear(PQexec(m_pg, ("DEALLOCATE " + m_name).constData()));
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Runs it once; its rows.
    const Rows &run()
    {
        m_rows.clear();
        if (m_pg) {
            const auto &p = *m_pgParams;
            PGresult *r = PQexecPrepared(m_pg, m_name.constData(), int(p.pointers.size()),
                                         p.pointers.data(), p.lengths.data(), p.formats.data(),
                                         0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK) {
                PQclear(r);
                fail("run", PQerrorMessage(m_pg));
            }
            readPgRows(r, m_rows);
            PQclear(r);
            return m_rows;
        }
        sqlite3_reset(m_lite);
        for (const auto &[index, value] : m_liteParams)
            bindSqlite(index, value);
        int rc;
        while ((rc = sqlite3_step(m_lite)) == SQLITE_ROW) {
            m_rows.emplace_back();
            readSqliteRow(m_lite, m_rows.back());
        }
        if (rc != SQLITE_DONE)
            fail("run", sqlite3_errmsg(sqlite3_db_handle(m_lite)));
        sqlite3_reset(m_lite);
        return m_rows;
    }

    // The rows of the last run, taken over.
    Rows takeRows() { return std::move(m_rows); }

private:
    void bindSqlite(int index, const QVariant &v)
    {
        if (index <= 0)
            return;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(m_lite, index, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(m_lite, index, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                sqlite3_bind_null(m_lite, index);
            } else {
                const QByteArray u = v.toString().toUtf8();
                sqlite3_bind_text(m_lite, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
        }
    }

    sqlite3_stmt *m_lite = nullptr;
    std::vector<std::pair<int, QVariant>> m_liteParams;
    PGconn *m_pg = nullptr;
    QByteArray m_name;
    std::unique_ptr<nv::db::postgres::BoundParams> m_pgParams;
    Rows m_rows;
};

// Every row of `sql` through the sqlite3 C API on the connection's handle: prepared, stepped to
// the end, each value read and kept. The rows are handed over as they were read, not copied.
inline Rows readAllSqlite(nv::db::Connection &c, const QString &sql)
{
    Statement s(c, sql, {});
    s.run();
    return s.takeRows();
}

// Every row of `sql` run once through libpq's extended protocol, unprepared.
inline Rows readAllPg(nv::db::Connection &c, const QString &sql)
{
    c.open();
    PGconn *pg = nv::db::postgres::connectionOf(c.qsql());
    PGresult *r = PQexecParams(pg, sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr,
                               nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        PQclear(r);
        fail("run", PQerrorMessage(pg));
    }
    Rows rows;
    readPgRows(r, rows);
    PQclear(r);
    return rows;
}

// Every row of `sql` through a libpq cursor, as the layer's background fetch reads: a
// read-only transaction, DECLARE, then FETCH FORWARD `fetchRows` at a time to the end.
inline Rows readAllPgCursor(nv::db::Connection &c, const QString &sql, int fetchRows)
{
    c.open();
    PGconn *pg = nv::db::postgres::connectionOf(c.qsql());
    const auto exec = [pg](const QByteArray &text) {
        return PQexecParams(pg, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    };
    const auto command = [&](const QByteArray &text) {
        PGresult *r = exec(text);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            fail("cursor", PQerrorMessage(pg));
    };
    command("BEGIN READ ONLY");
    command("DECLARE bench_bare NO SCROLL CURSOR FOR " + sql.toUtf8());
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(fetchRows) + " FROM bench_bare";
    Rows rows;
    for (;;) {
        PGresult *r = exec(fetch);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            PQclear(r);
            fail("fetch", PQerrorMessage(pg));
        }
        const int got = PQntuples(r);
        readPgRows(r, rows);
        PQclear(r);
        if (got < fetchRows)
            break;
    }
    command("ROLLBACK");
    return rows;
}

// Every row of `sql` read bare on the connection's back end.
inline Rows readAll(nv::db::Connection &c, const QString &sql, int fetchRows)
{
    return c.dialect().isPostgres() ? readAllPgCursor(c, sql, fetchRows) : readAllSqlite(c, sql);
}

} // namespace bare
