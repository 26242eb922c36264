// poll_bench: the database work of one poll of the exchange link against RES with a long
// history (10,000 / 100,000 / 1,000,000 past reservations) beside 500 in-house guests, on
// SQLite and, when NV_TEST_PG_* name a server, on PostgreSQL.
//
// For every statement it prints the time through the dataset layer and the ratio to the same
// statement run bare through the library the layer calls (the sqlite3 C API, libpq), prepared
// once as the layer keeps its own, every value of its rows read (the minimum and the median of
// runs taking turns), in a quiet hotel (nothing to send) and a busy one. The history is loaded
// without the command time-out (the loading is no part of what is measured).
// "one poll" is what the link runs: the probe, then only the searches the probe says may find
// something (in a quiet hotel: the probe alone). The check-out and room-move searches are also
// timed in their plain join form, to show why they start from SANTRALCIN, and the probe without
// the link's in-house index (a hotel whose RES could not get it). The quiet poll is timed again
// in fresh processes that only open the database (NV_BENCH_ROUNDS of them, at least 4).
#include "bench_bare_db.h"
#include "bench_rounds.h"
#include "pbx/hotel_link_sql.h"
#include "pbx/hotel_tables.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using nv::db::Backend;
using nv::db::Connection;

namespace {

constexpr int kInHouse = 500;
constexpr int kRooms = 600;

// The probe's column that decides whether the poll runs a statement; empty: always (the probe),
// "busy": in the busy hotel only (the lookups of a found row), "-": never (the plain join forms,
// shown for comparison).
struct Search
{
    const char *name;
    QString sql;
    const char *runWhen;
    QVariantMap params = {};
};

QList<Search> searches(const QDate &today)
{
    return {
        {"probe", nv::pbx::linksql::pollProbe(true), "", nv::pbx::linksql::pollProbeParams(today)},
        {"check-in", nv::pbx::linksql::checkInSearch(), "GELEN"},
        {"check-out", nv::pbx::linksql::checkOutSearch(), "GIDEN"},
        {"room move", nv::pbx::linksql::roomMoveSearch(), "GIDEN"},
        {"wake-up", nv::pbx::linksql::wakeUpSearch(), "UYANDIRMA",
         nv::pbx::linksql::wakeUpSearchParams(today)},
        {"unsettled commands", nv::pbx::linksql::unsettledCommands(), "KOMUT"},
        {"extension", nv::pbx::linksql::extensionLookup(), "busy",
         nv::pbx::linksql::extensionLookupParams(QStringLiteral("150"))},
        {"guest name", nv::pbx::linksql::guestNameQuery(), "busy",
         nv::pbx::linksql::guestNameQueryParams(5000250)},
        {"check-out, plain join",
         QStringLiteral("SELECT SC.ODANO, RES.KNO FROM RES, SANTRALCIN SC WHERE RES.ODA > 0 "
                        "AND (RES.DURUM <> 'I' OR (RES.DURUM = 'I' AND "
                        "COALESCE(RES.SANTRAL, 1) = 0)) AND RES.KNO = SC.KNO AND SC.ODANO IN "
                        "(SELECT YERI FROM ICHAT) LIMIT 1"),
         "-"},
        {"probe, no in-house index", nv::pbx::linksql::pollProbe(false), "-",
         nv::pbx::linksql::pollProbeParams(today)},
        {"room move, plain join",
         QStringLiteral("SELECT RES.ODANO AS YENIODANO, RES.KNO, SANTRALCIN.ODANO FROM RES, "
                        "SANTRALCIN WHERE RES.KNO = SANTRALCIN.KNO AND RES.ODANO <> "
                        "SANTRALCIN.ODANO LIMIT 1"),
         "-"},
    };
}

// The fastest and the median of a run of timings, in milliseconds.
struct Timing
{
    double min = 0;
    double median = 0;
};

Timing summary(std::vector<double> ms)
{
    const bench::Samples s{std::move(ms)};
    return {s.min(), s.median()};
}

struct PairTiming
{
    Timing layer;
    Timing bare;
};

// Times every run of `layer` and `bare` on its own, the two taking turns (and turns at going
// first), for about half a second and at least 5 runs each: a load that comes and goes falls on
// both alike, and the minimum and median can be read on a busy machine.
PairTiming timePair(const std::function<void()> &layer, const std::function<void()> &bare)
{
    layer(); // warm up
    bare();
    std::vector<double> layerMs;
    std::vector<double> bareMs;
    QElapsedTimer box;
    box.start();
    QElapsedTimer t;
    while (layerMs.size() < 5 || (box.elapsed() < 500 && layerMs.size() < 2000)) {
        const bool layerFirst = layerMs.size() % 2 == 0;
        for (const bool runLayer : {layerFirst, !layerFirst}) {
            t.start();
            (runLayer ? layer : bare)();
            (runLayer ? layerMs : bareMs).push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    return {summary(std::move(layerMs)), summary(std::move(bareMs))};
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

void exec(Connection &c, const QString &sql)
{
    c.execute(sql);
}

void load(Connection &c, int history)
{
    const bool pg = c.dialect().isPostgres();
    // A million rows take longer than a statement of the link may: the time-out is lifted on
    // this connection while it loads.
    struct NoTimeout {
        Connection &c;
        int was = c.commandTimeout();
        NoTimeout(Connection &conn) : c(conn) { c.setCommandTimeout(0); }
        ~NoTimeout() { c.setCommandTimeout(was); }
    } noTimeout{c};
    nv::pbx::CreateHotelTables(c);
    c.beginTrans();
    const QString series = pg ? QStringLiteral("SELECT i FROM generate_series(1, %1) AS n(i)")
                              : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                               "SELECT i + 1 FROM n WHERE i < %1) "
                                               "SELECT i FROM n");
    const QString text = QStringLiteral("CAST(%1 AS TEXT)");
    const auto from = [&](int n) { return QStringLiteral("(") + series.arg(n) + ") AS s"; };
    exec(c, QStringLiteral("INSERT INTO ICHAT (YERI, KODU) SELECT %1, '2' || %1 FROM %2")
                .arg(text.arg("99 + i"), from(kRooms)));
    // The history: past stays, long gone from the exchange.
    exec(c, QStringLiteral("INSERT INTO RES (KNO, ODA, ODANO, DURUM, SANTRAL, MADI1, CITARIHI, "
                           "COUTTARIHI, MUYRUK1, CCTYPE) SELECT i, 1, %1, 'C', 1, "
                           "'Eski Misafir', '2020-01-01 14:00:00', '2020-01-03 12:00:00', "
                           "'TC', NULL FROM %2")
                .arg(text.arg(QStringLiteral("100 + i % %1").arg(kRooms)), from(history)));
    // In house, every guest already at the exchange; the newest reservation numbers.
    exec(c, QStringLiteral("INSERT INTO RES (KNO, ODA, ODANO, DURUM, SANTRAL, MADI1, CITARIHI, "
                           "COUTTARIHI, MUYRUK1, CCTYPE) SELECT 5000000 + i, 1, %1, 'I', 1, "
                           "'Misafir', "
                           "'2026-12-14 14:00:00', '2026-12-20 12:00:00', 'TC', NULL FROM %2")
                .arg(text.arg("99 + i"), from(kInHouse)));
    exec(c, QStringLiteral("INSERT INTO REZKISI (KNO, SIRA, SOYAD, AD, KTIPI) "
                           "SELECT 5000000 + i, 1, "
                           "'Soyad', 'Ad', 'BY' FROM %1")
                .arg(from(kInHouse)));
    exec(c, QStringLiteral("INSERT INTO SANTRALCIN (KNO, ODANO, MADI) SELECT KNO, ODANO, MADI1 "
                           "FROM RES WHERE DURUM = 'I'"));
    // Wake-up calls: a tenth of the history's length, all sent; today's are sent too.
    const QString day = pg ? QStringLiteral("DATE '2020-01-01' + (i % 2000)")
                           : QStringLiteral("date('2020-01-01', '+' || (i % 2000) || ' days') "
                                            "|| ' 00:00:00'");
    exec(c, QStringLiteral("INSERT INTO WAKEUP (WUPID, ODANO, TARIH, SAAT, STATU) SELECT i, %1, "
                           "%2, '1899-12-30 07:00:00', 0 FROM %3")
                .arg(text.arg(QStringLiteral("100 + i % %1").arg(kRooms)), day,
                     from(std::max(1, history / 10))));
    c.commitTrans();
    // A server keeps its statistics up to date by itself; a SQLite file is analysed only
    // when someone asks, so it is left as a hotel would have it.
    if (pg)
        exec(c, QStringLiteral("VACUUM ANALYZE"));
}

void explain(Connection &c, const QString &sql)
{
    QSqlQuery q(c.qsql());
    const QString prefix = c.dialect().isPostgres() ? QStringLiteral("EXPLAIN ANALYZE ")
                                                     : QStringLiteral("EXPLAIN QUERY PLAN ");
    if (!q.exec(prefix + sql))
        return;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString();
        std::printf("      | %s\n", qPrintable(cols.join(u' ')));
    }
}

// Something of every kind to send: arrivals, departures, moves, today's calls.
void makeBusy(Connection &c, const QDate &today)
{
    exec(c, QStringLiteral("INSERT INTO RES (KNO, ODA, ODANO, DURUM, SANTRAL, MADI1) "
                           "VALUES (5000501, 1, '600', 'I', 1, 'Yeni'), "
                           "(5000502, 1, '601', 'I', 1, "
                           "'Yeni')"));
    exec(c, QStringLiteral("UPDATE RES SET DURUM = 'C' WHERE KNO IN (5000001, 5000002, 5000003)"));
    exec(c, QStringLiteral("UPDATE RES SET ODANO = '650' WHERE KNO IN (5000004, 5000005)"));
    exec(c, QStringLiteral("INSERT INTO WAKEUP (WUPID, ODANO, TARIH, SAAT, STATU) VALUES "
                           "(9000001, '110', %1, '1899-12-30 06:30:00', 1)")
                .arg(c.dialect().dateLiteral(today)));
}

// The quiet poll (the probe alone) in processes of their own that only open the database: no
// warm heap or page cache of the loading. NV_BENCH_ROUNDS processes (at least 4), each line
// printed, then the minimum and the median of their medians.
void quietPollInFreshProcess(const QString &connectionString)
{
    std::fflush(stdout);
    bench::Samples layer;
    bench::Samples bare;
    for (int r = 0; r < bench::rounds(); ++r) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--fresh-poll"), connectionString});
        p.waitForFinished(-1);
        const QByteArray out = p.readAllStandardOutput();
        std::fputs(out.constData(), stdout);
        // "... median <layer> ms  bare min ... median <bare> ms ..."
        const QList<QByteArray> words = out.simplified().split(' ');
        QList<double> medians;
        for (qsizetype i = 0; i + 1 < words.size(); ++i)
            if (words[i] == "median")
                medians << words[i + 1].toDouble();
        if (medians.size() >= 2) {
            layer.add(medians[0]);
            bare.add(medians[1]);
        }
    }
    std::printf("  quiet one poll, %zu fresh processes: median of medians %9.3f ms (min %9.3f)"
                "  bare %9.3f ms (min %9.3f)  ratio %5.2f\n",
                layer.v.size(), layer.median(), layer.min(), bare.median(), bare.min(),
                ratio(layer.median(), bare.median()));
}

int freshPoll(const QString &connectionString)
{
    Connection c;
    c.setConnectionString(connectionString);
    c.open();
    const QDate today = QDate::currentDate();
    nv::db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(nv::pbx::linksql::pollProbe(true));
    ds.params() = nv::pbx::linksql::pollProbeParams(today);
    bare::Statement bareProbe(c, nv::pbx::linksql::pollProbe(true),
                              nv::pbx::linksql::pollProbeParams(today));
    const PairTiming t = timePair(
        [&] {
            ds.close();
            ds.open();
        },
        [&] { bareProbe.run(); });
    std::printf("  quiet one poll, fresh process  min %9.3f median %9.3f ms  bare min %9.3f "
                "median %9.3f ms  ratio min %5.2f median %5.2f\n",
                t.layer.min, t.layer.median, t.bare.min, t.bare.median,
                ratio(t.layer.min, t.bare.min), ratio(t.layer.median, t.bare.median));
    return 0;
}

void runSize(const char *backendName, Connection &c, int history)
{
    const QDate today = QDate::currentDate();
    QElapsedTimer loadTime;
    loadTime.start();
    load(c, history);
    std::printf("%s, %d past reservations (loaded in %.1f s)\n", backendName, history,
                loadTime.elapsed() / 1000.0);
    for (const char *state : {"quiet", "busy"}) {
        if (QByteArray(state) == "busy") {
            quietPollInFreshProcess(c.connectionString());
            makeBusy(c, today);
        }
        double poll = 0;
        QSet<QString> probed; // the probe's columns above 0
        for (const Search &s : searches(today)) {
            nv::db::DataSet ds;
            ds.setConnection(&c);
            ds.setCommandText(s.sql);
            ds.params() = s.params;
            bool found = false;
            bare::Statement bareSearch(c, s.sql, s.params);
            const PairTiming t = timePair(
                [&] {
                    ds.close();
                    ds.open();
                    found = !ds.eof();
                    if (found)
                        (void)ds.fields(0)->asString();
                },
                [&] { bareSearch.run(); });
            const QByteArray when(s.runWhen);
            if (when.isEmpty()) {
                for (int i = 0; i < ds.fieldCount(); ++i)
                    if (ds.fields(i)->asInteger() > 0)
                        probed << ds.fields(i)->fieldName().toUpper();
            }
            if (when.isEmpty() || probed.contains(QString::fromLatin1(when))
                || (when == "busy" && QByteArray(state) == "busy"))
                poll += t.layer.median;
            if (qEnvironmentVariableIsSet("NV_BENCH_EXPLAIN"))
                explain(c, s.sql);
            std::printf("  %-5s %-22s min %9.3f median %9.3f ms  bare min %9.3f median %9.3f ms"
                        "  ratio min %5.2f median %5.2f  %s\n",
                        state, s.name, t.layer.min, t.layer.median, t.bare.min, t.bare.median,
                        ratio(t.layer.min, t.bare.min), ratio(t.layer.median, t.bare.median),
                        found ? "row" : "none");
        }
        std::printf("  %-5s %-22s median %9.3f ms\n", state, "one poll", poll);
    }
    std::fflush(stdout);
}

QString pgAdminName()
{
    return QStringLiteral("poll_bench_admin");
}

bool pgAvailable()
{
    if (qEnvironmentVariableIntValue("NV_TEST_PG_PORT") <= 0)
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), pgAdminName());
    const QString host = qEnvironmentVariable("NV_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    db.setHostName(host);
    db.setPort(qEnvironmentVariableIntValue("NV_TEST_PG_PORT"));
    db.setDatabaseName(qEnvironmentVariable("NV_TEST_PG_DB", QStringLiteral("santral_test")));
    db.setUserName(qEnvironmentVariable("NV_TEST_PG_USER", QStringLiteral("postgres")));
    db.setConnectOptions(QStringLiteral("connect_timeout=3"));
    return db.open();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--fresh-poll")
        return freshPoll(QString::fromLocal8Bit(argv[2]));
    QList<int> sizes = {10000, 100000, 1000000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes << QString::fromLocal8Bit(argv[i]).toInt();
    }

    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("NV_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("SQLite files kept in %s\n", qPrintable(dir.path()));
    }
    for (int n : sizes) {
        Connection c;
        c.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1;Attach Setup=False")
                                  .arg(dir.filePath(QStringLiteral("bench_%1.db").arg(n))));
        runSize("SQLite", c, n);
    }

    if (!pgAvailable()) {
        std::printf("PostgreSQL: skipped (NV_TEST_PG_* do not name a server)\n");
        return 0;
    }
    QSqlDatabase admin = QSqlDatabase::database(pgAdminName());
    for (int n : sizes) {
        const QString schema = QStringLiteral("poll_bench_%1_%2").arg(app.applicationPid()).arg(n);
        QSqlQuery(admin).exec(QStringLiteral("CREATE SCHEMA ") + schema);
        {
            Connection c;
            c.setConnectionString(
                QStringLiteral("Provider=PostgreSQL;User ID=%1;Initial Catalog=%2;"
                               "Data Source=%3\\%4,%5")
                    .arg(qEnvironmentVariable("NV_TEST_PG_USER", QStringLiteral("postgres")),
                         schema,
                         qEnvironmentVariable("NV_TEST_PG_HOST", QStringLiteral("127.0.0.1")),
                         qEnvironmentVariable("NV_TEST_PG_DB", QStringLiteral("santral_test")))
                    .arg(qEnvironmentVariableIntValue("NV_TEST_PG_PORT")));
            try {
                runSize("PostgreSQL", c, n);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "PostgreSQL: %s\n", e.what());
            }
        }
        if (!qEnvironmentVariableIsSet("NV_BENCH_KEEP")) {
            QSqlQuery(admin).exec(QStringLiteral("SET client_min_messages = warning"));
            QSqlQuery(admin).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
        }
    }
    return 0;
}
