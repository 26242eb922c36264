// link_lookup_bench: the exchange link's look-ups of a row found (the room's extension, the
// guest's name, another guest staying in the room) for many different guests (200, or the
// number given), on SQLite and, when NV_TEST_PG_* name a server, on PostgreSQL.
//
// A round looks every guest up once with each look-up: through the dataset layer as the poll
// does, beside the library the layer calls (Qt's SQLite driver; libpq) with each statement
// prepared once and bound for every guest. The two take turns; min and median of a round, per
// guest. On PostgreSQL the layer's server session is measured before and after its first
// round: its memory (pg_backend_memory_contexts) and the statements it holds prepared.
#include "bench_backends.h"
#include "bench_rounds.h"
#include "pbx/hotel_link_sql.h"
#include "pbx/hotel_tables.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/postgres/pg_statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using nv::db::Connection;
namespace linksql = nv::pbx::linksql;

namespace {

constexpr qint64 kFirstReservation = 7000000;

QString roomOf(int guest)
{
    return QString::number(1000 + guest);
}

qint64 reservationOf(int guest)
{
    return kFirstReservation + guest;
}

// One look-up: its text and the values of one guest.
struct LookUp
{
    const char *name;
    QString sql;
    std::function<QVariantMap(int guest)> params;
};

QList<LookUp> lookUps()
{
    return {
        {"extension", linksql::extensionLookup(),
         [](int g) { return linksql::extensionLookupParams(roomOf(g)); }},
        {"guest name", linksql::guestNameQuery(),
         [](int g) { return linksql::guestNameQueryParams(reservationOf(g)); }},
        {"staying guest", linksql::stayingGuestLookup(),
         [](int g) { return linksql::stayingGuestLookupParams(roomOf(g), reservationOf(g)); }},
    };
}

// Every guest in house in a room of its own with an extension, checked in at the exchange.
void load(Connection &c, int guests)
{
    nv::pbx::CreateHotelTables(c);
    c.beginTrans();
    for (int g = 0; g < guests; ++g) {
        const nv::db::Params v{{QStringLiteral("KNO"), reservationOf(g)},
                               {QStringLiteral("ODANO"), roomOf(g)},
                               {QStringLiteral("KODU"), QStringLiteral("2") + roomOf(g)}};
        c.execute(QStringLiteral("INSERT INTO ICHAT (YERI, KODU) VALUES (:ODANO, :KODU)"), v);
        c.execute(QStringLiteral("INSERT INTO RES (KNO, ODA, ODANO, DURUM, SANTRAL, MADI1) "
                                 "VALUES (:KNO, 1, :ODANO, 'I', 1, 'Misafir')"),
                  v);
        c.execute(QStringLiteral("INSERT INTO REZKISI (KNO, SIRA, SOYAD, AD, KTIPI) "
                                 "VALUES (:KNO, 1, 'Soyad', 'Ad', 'BY')"),
                  v);
        c.execute(QStringLiteral("INSERT INTO SANTRALCIN (KNO, ODANO, MADI) "
                                 "VALUES (:KNO, :ODANO, 'Misafir')"),
                  v);
    }
    c.commitTrans();
    if (c.dialect().isPostgres())
        c.execute(QStringLiteral("ANALYZE"));
}

// A round of the layer: each guest looked up as the poll's runners do it, on one dataset.
void layerRound(Connection &c, const LookUp &l, int guests)
{
    nv::db::DataSet ds;
    ds.setConnection(&c);
    ds.setForwardOnly(true);
    for (int g = 0; g < guests; ++g) {
        ds.close();
        ds.setCommandText(l.sql);
        ds.params() = l.params(g);
        ds.open();
        if (!ds.eof())
            (void)ds.fields(0)->asString();
    }
}

// The bare library, the statement prepared once: Qt's SQLite driver.
class BareSqlite
{
public:
    BareSqlite(Connection &c, const LookUp &l) : m_query(c.qsql())
    {
        m_query.setForwardOnly(true);
        m_query.prepare(l.sql);
    }
    void round(const LookUp &l, int guests)
    {
        for (int g = 0; g < guests; ++g) {
            const QVariantMap p = l.params(g);
            for (auto it = p.cbegin(); it != p.cend(); ++it)
                m_query.bindValue(u':' + it.key(), it.value());
            if (!m_query.exec())
                std::fprintf(stderr, "bare: %s\n", qPrintable(l.sql));
            if (m_query.next())
                (void)m_query.value(0).toString();
        }
    }

private:
    QSqlQuery m_query;
};

// The bare library, the statement prepared once: libpq, the values as text (the numbers as
// int8, as the layer declares them).
class BarePostgres
{
public:
    BarePostgres(Connection &c, const LookUp &l, int n)
        : m_conn(nv::db::postgres::connectionOf(c.qsql())),
          m_name(QByteArray("bare_lookup_") + QByteArray::number(n))
    {
        const QByteArray text = nv::db::postgres::positionalText(l.sql, &m_names).toUtf8();
        const QVariantMap sample = l.params(0);
        std::vector<Oid> types;
        for (const QString &name : std::as_const(m_names))
            types.push_back(sample.value(name).typeId() == QMetaType::LongLong ? 20 : 0);
        PQclear(PQprepare(m_conn, m_name.constData(), text.constData(), int(types.size()),
                          types.data()));
    }
    void round(const LookUp &l, int guests)
    {
        for (int g = 0; g < guests; ++g) {
            const QVariantMap p = l.params(g);
            std::vector<QByteArray> values;
            std::vector<const char *> pointers;
            for (const QString &name : std::as_const(m_names))
                values.push_back(p.value(name).toString().toUtf8());
            for (const QByteArray &v : values)
                pointers.push_back(v.constData());
            PGresult *r = PQexecPrepared(m_conn, m_name.constData(), int(pointers.size()),
                                         pointers.data(), nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK)
                std::fprintf(stderr, "bare: %s", PQresultErrorMessage(r));
            else if (PQntuples(r) > 0)
                (void)QString::fromUtf8(PQgetvalue(r, 0, 0));
            PQclear(r);
        }
    }

private:
    PGconn *m_conn;
    QByteArray m_name;
    QStringList m_names;
};

QString firstValue(Connection &c, const QString &sql)
{
    QSqlQuery q = c.runQuery(sql, {}, true);
    return q.next() ? q.value(0).toString() : QString();
}

// The layer's server session: its memory in kB and the statements it holds prepared.
void printSession(Connection &c, const char *when)
{
    const QString bytes =
        firstValue(c, QStringLiteral("SELECT SUM(total_bytes) FROM pg_backend_memory_contexts"));
    const double kb = bytes.toDouble() / 1024.0;
    const QString prepared =
        firstValue(c, QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements"));
    std::printf("  server session %-28s %9.0f kB, %s statements prepared\n", when, kb,
                qPrintable(prepared));
}

void run(const char *backend, Connection &c, int guests)
{
    load(c, guests);
    std::printf("%s, %d guests\n", backend, guests);
    const bool pg = c.dialect().isPostgres();
    const QList<LookUp> all = lookUps();
    if (pg)
        printSession(c, "before the look-ups");
    for (const LookUp &l : all)
        layerRound(c, l, guests);
    if (pg)
        printSession(c, "after one round");

    const int rounds = std::max(10, bench::rounds());
    for (int n = 0; n < all.size(); ++n) {
        const LookUp &l = all.at(n);
        std::unique_ptr<BareSqlite> bareSqlite;
        std::unique_ptr<BarePostgres> barePg;
        if (pg)
            barePg = std::make_unique<BarePostgres>(c, l, n);
        else
            bareSqlite = std::make_unique<BareSqlite>(c, l);
        bench::Samples layer;
        bench::Samples bare;
        QElapsedTimer t;
        const auto perGuest = [&t, guests] { return double(t.nsecsElapsed()) / 1e3 / guests; };
        bench::alternate(
            rounds,
            [&] {
                t.start();
                if (pg)
                    barePg->round(l, guests);
                else
                    bareSqlite->round(l, guests);
                bare.add(perGuest());
            },
            [&] {
                t.start();
                layerRound(c, l, guests);
                layer.add(perGuest());
            });
        std::printf("  %-14s min %8.1f median %8.1f us a guest  bare min %8.1f median %8.1f us"
                    "  ratio min %5.2f median %5.2f\n",
                    l.name, layer.min(), layer.median(), bare.min(), bare.median(),
                    bare.min() > 0 ? layer.min() / bare.min() : 0.0,
                    bare.median() > 0 ? layer.median() / bare.median() : 0.0);
    }
    if (pg)
        printSession(c, "after every round");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int guests = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;
    benchdb::onEachBackend([guests](const char *name, Connection &c) { run(name, c, guests); },
                           QStringLiteral("link_lookup_bench.db"));
    return 0;
}
