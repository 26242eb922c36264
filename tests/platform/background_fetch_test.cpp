#include "db_fixture.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/db/fetch_workers.h"
#include "platform/db/row_source.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimeZone>
#include <QTreeView>

#include <set>

using namespace nv::db;
using TB = nvtest::Backend;

namespace {

int threadCount()
{
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

class BackgroundFetchTest : public BackendDbTest
{
protected:
    void createTables(const Dialect &d) override
    {
        conn.execute("CREATE TABLE B (N " + d.columnType(FieldKind::Integer) + ", AD "
                     + d.columnType(FieldKind::WideString, 20) + ")");
        conn.execute("INSERT INTO B (N, AD) WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                     "SELECT n + 1 FROM c WHERE n < 1000) SELECT n, 'satır' FROM c");
        db->giveReportRole(conn);
    }
    // Runs the event loop until `done` or the time is up (a loaded machine gets room).
    static bool waitFor(const std::function<bool()> &done, int ms = 30000)
    {
        QDeadlineTimer t(ms);
        while (!done() && !t.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    void openBackground(DataSet &ds, const QString &sql, int chunk, Connection *c = nullptr)
    {
        ds.setConnection(c ? c : conn.reportTwin());
        ds.setBackgroundFetch(true);
        ds.setFetchChunkSize(chunk);
        ds.setCommandText(sql);
        ds.open();
    }
};

} // namespace

TEST_P(BackgroundFetchTest, RowsArriveInChunksWhileViewAndCursorWork)
{
    DataSet ds;
    DataSetModel model(&ds);
    QTreeView view;
    view.setModel(&model);
    std::vector<int> counts;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] {
        counts.push_back(model.rowCount());
    });
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    std::vector<std::pair<int, int>> progress;
    QObject::connect(&ds, &DataSet::fetchProgress,
                     [&](int n, int max) { progress.push_back({n, max}); });
    QSignalSpy complete(&ds, &DataSet::fetchComplete);

    openBackground(ds, "SELECT N, AD FROM B ORDER BY N", 100);
    resets = 0;
    ASSERT_TRUE(ds.isActive());
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_TRUE(ds.fetching());
    // The cursor and a bound view move before the rest is there.
    ds.moveTo(50);
    EXPECT_EQ(ds.fieldByName("N")->asInteger(), 51);
    view.setCurrentIndex(model.index(80, 0));
    EXPECT_EQ(model.data(model.index(80, 0)).toString(), "81");

    ASSERT_TRUE(waitFor([&] { return complete.count() > 0; }));
    EXPECT_EQ(ds.recordCount(), 1000);
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(resets, 0);
    ASSERT_GE(counts.size(), 2u);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(counts.back(), 1000);
    ASSERT_GE(progress.size(), 2u);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].first, progress[i - 1].first);
    EXPECT_EQ(progress.back().first, 1000);
    EXPECT_EQ(ds.recNo(), 50);
    ds.last();
    EXPECT_EQ(ds.fieldByName("N")->asInteger(), 1000);
    // Completion comes once.
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count(), 1);
    EXPECT_FALSE(ds.fetching());
}

// The views hear of fetched rows in few inserts, each right after the rows told before and
// holding what the dataset holds; a row inserted and removed meanwhile and the end of the fetch
// tell the rows held back first.
TEST_P(BackgroundFetchTest, FetchedRowsReachTheViewsInFewInsertsInOrder)
{
    for (const bool editMeanwhile : {false, true}) {
        SCOPED_TRACE(editMeanwhile);
        DataSet ds;
        DataSetModel model(&ds);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        QTreeView view;
        view.setModel(&model);
        std::vector<std::pair<int, int>> inserts;
        bool consistent = true;
        bool editing = false;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex &, int first, int last) {
                             if (editing && first == 3 && last == 3)
                                 return;
                             inserts.push_back({first, last});
                             consistent = consistent && model.rowCount() == last + 1
                                          && last < ds.recordCount();
                         });
        openBackground(ds, "SELECT N, AD FROM B ORDER BY N", 10);
        ASSERT_EQ(model.rowCount(), 10);
        // The worker fills its queue meanwhile, so the next chunks come together.
        QThread::msleep(200);
        QCoreApplication::processEvents();
        if (editMeanwhile) {
            ASSERT_TRUE(ds.fetching());
            editing = true;
            ds.moveTo(3);
            ds.insert();
            EXPECT_EQ(model.rowCount(), ds.recordCount());
            EXPECT_TRUE(model.data(model.index(3, 0)).toString().isEmpty());
            ds.cancel();
            editing = false;
            EXPECT_EQ(model.rowCount(), ds.recordCount());
        }
        QSignalSpy complete(&ds, &DataSet::fetchComplete);
        ASSERT_TRUE(waitFor([&] { return complete.count() > 0; }));
        EXPECT_TRUE(consistent);
        EXPECT_EQ(ds.recordCount(), 1000);
        ASSERT_EQ(model.rowCount(), 1000);
        for (int row : {0, 9, 10, 500, 999})
            EXPECT_EQ(model.data(model.index(row, 0)).toInt(), row + 1);
        ASSERT_FALSE(inserts.empty());
        for (size_t i = 1; i < inserts.size(); ++i)
            EXPECT_EQ(inserts[i].first, inserts[i - 1].second + 1);
        EXPECT_EQ(inserts.back().second, 999);
        // 99 chunks after the first.
        EXPECT_LT(inserts.size(), 99u);
    }
}

TEST_P(BackgroundFetchTest, WaitForFetchedGivesEveryRow)
{
    DataSet ds;
    openBackground(ds, "SELECT N FROM B", 64);
    ds.waitForFetched();
    EXPECT_EQ(ds.recordCount(), 1000);
    EXPECT_FALSE(ds.fetching());
}

namespace {

// Each value of every row with what tells two values apart: its type, null or not, a double
// bit for bit, a date's instant, zone and text.
std::vector<std::string> describeRows(DataSet &ds)
{
    std::vector<std::string> out;
    for (ds.first(); !ds.eof(); ds.next()) {
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const QVariant v = ds.fields(i)->value();
            QString d = ds.fields(i)->fieldName() + u' ' + QString::fromLatin1(v.typeName())
                        + (v.isNull() ? QStringLiteral(" null") : QString());
            if (v.typeId() == QMetaType::QDateTime) {
                const QDateTime t = v.toDateTime();
                d += QStringLiteral(" %1 timeSpec %2 zone %3 offset %4 ms %5")
                         .arg(t.toString(Qt::ISODateWithMs))
                         .arg(int(t.timeSpec()))
                         .arg(QString::fromLatin1(t.timeZone().id()))
                         .arg(t.isValid() ? t.offsetFromUtc() : 0)
                         .arg(t.isValid() ? t.toMSecsSinceEpoch() : 0);
            } else if (v.typeId() == QMetaType::Double) {
                const double x = v.toDouble();
                d += u' ' + QByteArray(reinterpret_cast<const char *>(&x), sizeof x).toHex();
            } else {
                d += u' ' + v.toString();
            }
            out.push_back(d.toStdString());
        }
    }
    return out;
}

} // namespace

// Every value a background fetch gives is the one a plain open of the statement reads, with the
// fields made from the columns and with persistent fields (one of them reading a date as text).
TEST_P(BackgroundFetchTest, FetchedValuesAreThoseOfAPlainOpen)
{
    QString sql;
    if (GetParam() == TB::PostgreSQL) {
        conn.execute("CREATE TABLE V (N integer, D timestamp, DA date, DZ timestamptz, TM time, "
                     "T text, F float8, NU numeric, I8 bigint, I2 smallint, BO boolean)");
        conn.execute(
            "INSERT INTO V VALUES "
            "(1, '2024-03-04 08:01:02', '2024-03-04', '2024-03-04 08:01:02+03', '08:30:00', "
            "'Şehir', 1.5, 123.4500, 9223372036854775807, -32768, true), "
            "(2, '2024-03-04 08:01:02', '2024-02-29', '2024-07-01 12:00:00.5+00', '23:59:59.999', "
            "'', '-0', 'NaN', -9223372036854775808, 32767, false), "
            "(3, '2024-03-04 08:01:02.345', 'infinity', NULL, NULL, NULL, 'NaN', 1e20, 0, 0, "
            "NULL), "
            "(4, '2024-03-04 08:01:02.123456', '0044-03-15 BC', NULL, '00:00:00', 'a', "
            "'Infinity', -0.5, NULL, NULL, true), "
            "(5, 'infinity', '0001-01-01', NULL, NULL, 'b', '-Infinity', 0.1, 7, 7, true), "
            "(6, '-infinity', NULL, NULL, NULL, 'c', 1e300, NULL, 7, 7, true), "
            "(7, '0044-03-15 12:00:00 BC', '9999-12-31', NULL, NULL, 'd', 5e-324, 7, 7, 7, true), "
            "(8, '2024-03-31 03:30:00', '2024-03-31', NULL, NULL, 'e', 0.1, 7, 7, 7, true), "
            "(9, NULL, NULL, NULL, NULL, 'f', NULL, 7, 7, 7, true), "
            "(10, '0001-01-01 00:00:00', '2024-03-04', NULL, NULL, 'g', 2.5e-7, 7, 7, 7, true)");
        sql = "SELECT N, D, DA, DZ, TM, T, F, NU, I8, I2, BO FROM V ORDER BY N";
    } else {
        const Dialect &d = conn.dialect();
        conn.execute("CREATE TABLE V (N " + d.columnType(FieldKind::Integer) + ", D "
                     + d.columnType(FieldKind::DateTime) + ", TM " + d.columnType(FieldKind::Time)
                     + ", T " + d.columnType(FieldKind::WideString, 30) + ", F "
                     + d.columnType(FieldKind::Float) + ", B " + d.columnType(FieldKind::Boolean)
                     + ")");
        // The stored form, repeated; other forms of a date; a date that does not exist; a
        // number where a date is declared.
        conn.execute("INSERT INTO V VALUES "
                     "(1, '2024-03-04 08:01:02', '1899-12-30 08:30:00', 'Şehir', 1.5, 1), "
                     "(2, '2024-03-04 08:01:02', '1899-12-30 23:59:59', '', -0.0, 0), "
                     "(3, '2024-03-04', NULL, NULL, 1e300, NULL), "
                     "(4, '2024-03-04 08:01:02.345', '08:30:00', 'a', 0.1, '1'), "
                     "(5, '2024-02-30 10:00:00', '1899-12-30 24:00:00', 'b', 2.5e-7, 'true'), "
                     "(6, ' 2024-03-04 08:01:02', '1899-12-30 08:30:00', 'c', NULL, 1), "
                     "(7, 45000, 0.5, 'd', 7, 1), "
                     "(8, '2024-3-4 08:01:02', '', 'e', '1,5', 1), "
                     "(9, NULL, NULL, 'f', '2.5', 1), "
                     "(10, '2024-03-31 03:30:00', x'41', 'g', 7, 1)");
        sql = "SELECT N, D, TM, T, F, B FROM V ORDER BY N";
    }
    const auto read = [&](bool background, bool persistentFields) {
        DataSet ds;
        ds.setConnection(conn.reportTwin());
        ds.setBackgroundFetch(background);
        ds.setFetchChunkSize(3);
        if (persistentFields) {
            for (const char *name : {"N", "D", "T", "F"})
                ds.addFieldDef({name});
            // A time column read as text.
            ds.addFieldDef({"TM", FieldKind::WideString});
        }
        ds.setCommandText(sql);
        ds.open();
        ds.waitForFetched();
        EXPECT_EQ(ds.fetchError(), QString());
        return describeRows(ds);
    };
    for (bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "persistent fields" : "fields from the columns");
        const std::vector<std::string> plain = read(false, persistent);
        ASSERT_FALSE(plain.empty());
        const std::vector<std::string> fetched = read(true, persistent);
        ASSERT_EQ(fetched.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(fetched[i], plain[i]);
    }
}

TEST_P(BackgroundFetchTest, AtMostNRecords)
{
    struct Case {
        bool background;
        int max;
        int rows;
    };
    for (const Case c : {Case{true, 1, 1}, Case{false, 1, 1}, Case{false, 50, 50},
                         Case{true, 250, 250}, Case{false, 0, 1000}}) {
        SCOPED_TRACE(testing::Message() << c.background << " " << c.max);
        DataSet ds;
        ds.setConnection(conn.reportTwin());
        ds.setBackgroundFetch(c.background);
        ds.setFetchChunkSize(100);
        ds.setMaxRecords(c.max);
        ds.setCommandText("SELECT N FROM B ORDER BY N");
        const int before = threadCount();
        ds.open();
        // A limit within the first chunk starts no worker (an idle one may end meanwhile).
        if (c.max > 0 && c.max <= 100) {
            EXPECT_FALSE(ds.fetching());
            EXPECT_LE(threadCount(), before);
        }
        ds.waitForFetched();
        EXPECT_EQ(ds.recordCount(), c.rows);
    }
    // The forward-only walk stops at the limit too.
    DataSet fw;
    fw.setConnection(&conn);
    fw.setForwardOnly(true);
    fw.setMaxRecords(3);
    fw.setCommandText("SELECT N FROM B ORDER BY N");
    fw.open();
    int n = 0;
    for (; !fw.eof(); fw.next())
        ++n;
    EXPECT_EQ(n, 3);
}

TEST_P(BackgroundFetchTest, CloseDuringFetchCancelsAndReopenShowsOnlyItsRows)
{
    const QString endless = GetParam() == TB::PostgreSQL
                                ? QString("SELECT generate_series(1, 100000000000) AS N")
                                : QString("SELECT a.N FROM B a, B b, B c, B d");
    const int before = threadCount();
    DataSet ds;
    DataSetModel model(&ds);
    openBackground(ds, endless, 100);
    ASSERT_TRUE(ds.fetching());
    // Let some chunks queue up unread.
    waitFor([] { return false; }, 100);
    QElapsedTimer t;
    t.start();
    ds.close();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_FALSE(ds.fetching());
    // Its worker stays, idle, for the next fetch.
    EXPECT_EQ(fetchWorkers::busyCount(), 0);
    EXPECT_LE(threadCount(), before + 1);
    QSignalSpy appended(&ds, &DataSet::rowsAppended);
    waitFor([] { return false; }, 100);
    EXPECT_EQ(appended.count(), 0);
    EXPECT_EQ(model.rowCount(), 0);

    ds.setCommandText("SELECT N FROM B WHERE N <= 250");
    ds.open();
    ds.waitForFetched();
    waitFor([] { return false; }, 100);
    EXPECT_EQ(ds.recordCount(), 250);
    EXPECT_EQ(model.rowCount(), 250);
    EXPECT_TRUE(ds.fetchError().isEmpty()) << ds.fetchError().toStdString();
}

TEST_P(BackgroundFetchTest, DatasetFreedDuringFetchLeavesNoFetchRunning)
{
    const int before = threadCount();
    {
        auto ds = std::make_unique<DataSet>();
        openBackground(*ds, "SELECT a.N FROM B a, B b", 100);
        EXPECT_TRUE(ds->fetching());
    }
    EXPECT_EQ(fetchWorkers::busyCount(), 0);
    EXPECT_LE(threadCount(), before + 1);
    waitFor([] { return false; }, 100);
}

// Fetched rows keep no copy until edited: the old value, a cancel, and cached changes taken back
// still give the values read.
TEST_P(BackgroundFetchTest, FetchedRowsKeepWhatTheyWereReadWithFromTheirFirstEdit)
{
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        DataSet ds;
        ds.setConnection(&conn);
        ds.setBackgroundFetch(true);
        ds.setFetchChunkSize(100);
        ds.setCachedUpdates(cached);
        ds.setCommandText("SELECT N, AD FROM B ORDER BY N");
        ds.open();
        ds.waitForFetched();
        ASSERT_EQ(ds.recordCount(), 1000);
        ds.moveTo(500);
        Field *ad = ds.fieldByName("AD");
        EXPECT_EQ(ad->oldValue().toString(), QString::fromUtf8("satır"));
        ds.edit();
        ad->setAsString("yeni");
        EXPECT_EQ(ad->oldValue().toString(), QString::fromUtf8("satır"));
        ds.cancel();
        EXPECT_EQ(ad->asString(), QString::fromUtf8("satır"));
        if (!cached)
            continue;
        ds.edit();
        ad->setAsString("yeni");
        ds.post();
        ds.moveTo(700);
        ds.deleteRecord();
        EXPECT_EQ(ds.recordCount(), 999);
        ds.cancelUpdates();
        ASSERT_EQ(ds.recordCount(), 1000);
        ds.moveTo(500);
        EXPECT_EQ(ad->asString(), QString::fromUtf8("satır"));
        ds.moveTo(700);
        EXPECT_EQ(ds.fieldByName("N")->asInteger(), 701);
        EXPECT_EQ(ad->asString(), QString::fromUtf8("satır"));
    }
}

TEST_P(BackgroundFetchTest, FailingStatementRaisesFromOpen)
{
    DataSet ds;
    ds.setConnection(conn.reportTwin());
    ds.setBackgroundFetch(true);
    ds.setCommandText("SELECT NOPE FROM B");
    EXPECT_THROW(ds.open(), nv::Error);
    EXPECT_FALSE(ds.isActive());
    EXPECT_FALSE(ds.fetching());
    // A write is refused on the worker's clone of the twin as well.
    ds.setCommandText("DELETE FROM B");
    EXPECT_THROW(ds.open(), nv::Error);
    DataSet count;
    count.setConnection(&conn);
    count.setCommandText("SELECT COUNT(*) AS C FROM B");
    count.open();
    EXPECT_EQ(count.fields(0)->asInteger(), 1000);
}

namespace {

class FetchAtScaleTest : public BackgroundFetchTest
{
protected:
    static constexpr int kBig = 30000;
    void createTables(const Dialect &d) override
    {
        conn.execute("CREATE TABLE BIG (N " + d.columnType(FieldKind::Integer) + ", AD "
                     + d.columnType(FieldKind::WideString, 20) + ")");
        conn.execute("INSERT INTO BIG (N, AD) WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                     "SELECT n + 1 FROM c WHERE n < "
                     + QString::number(kBig) + ") SELECT n, 'satır' FROM c");
        db->giveReportRole(conn);
    }
    // Takes the fetched rows slowly: nothing for a while, then a drain now and then.
    static bool consumeSlowly(DataSet &ds, QSignalSpy &complete)
    {
        QThread::msleep(1300);
        QDeadlineTimer t(60000);
        while (complete.count() == 0 && !t.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        QCoreApplication::processEvents();
        return complete.count() > 0 && !ds.fetching();
    }
    bool isPg() const { return GetParam() == TB::PostgreSQL; }
};

} // namespace

// The command time-out bounds running the statement: rows taken long after it are all there,
// and the deadline ends with its statement. The same on the twin and on the connection itself.
TEST_P(FetchAtScaleTest, TimeOutBoundsRunningTheStatementNotReadingItsRows)
{
    for (Connection *c : {conn.reportTwin(), &conn}) {
        SCOPED_TRACE(c == &conn ? "connection" : "twin");
        DataSet ds;
        ds.setCommandTimeout(1);
        QSignalSpy complete(&ds, &DataSet::fetchComplete);
        openBackground(ds, "SELECT N, AD FROM BIG ORDER BY N", 500, c);
        ASSERT_TRUE(ds.fetching());
        ASSERT_TRUE(consumeSlowly(ds, complete));
        EXPECT_TRUE(ds.fetchError().isEmpty()) << ds.fetchError().toStdString();
        ASSERT_EQ(ds.recordCount(), kBig);
        ds.last();
        EXPECT_EQ(ds.fieldByName("N")->asInteger(), kBig);
    }

    // The same on a connection's own forward-only read, and a later statement on it that
    // passes no statement path of ours still runs.
    conn.setCommandTimeout(1);
    auto rows = conn.openRows("SELECT N FROM BIG ORDER BY N", {}, true);
    ASSERT_TRUE(rows->next());
    QThread::msleep(1300);
    int n = 1;
    while (rows->next())
        ++n;
    EXPECT_EQ(n, kBig);
    rows.reset();
    QThread::msleep(1100);
    QSqlQuery later(conn.qsql());
    ASSERT_TRUE(later.exec("SELECT COUNT(*) FROM BIG a, BIG b WHERE b.N <= 10"))
        << later.lastError().text().toStdString();
    ASSERT_TRUE(later.next());
    EXPECT_EQ(later.value(0).toInt(), kBig * 10);

    // A statement that runs longer than the time-out is still stopped.
    const QString endless = isPg() ? QString("SELECT pg_sleep(30) AS N")
                                   : QString("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                                             "SELECT n + 1 FROM c) SELECT COUNT(*) AS N FROM c");
    struct Case {
        Connection *c;
        bool background;
    };
    for (const Case k : {Case{conn.reportTwin(), true}, Case{&conn, true}, Case{&conn, false}}) {
        SCOPED_TRACE(testing::Message() << (k.c == &conn ? "connection " : "twin ")
                                        << k.background);
        DataSet slow;
        slow.setConnection(k.c);
        slow.setBackgroundFetch(k.background);
        slow.setCommandTimeout(1);
        slow.setCommandText(endless);
        QElapsedTimer t;
        t.start();
        try {
            slow.open();
            ADD_FAILURE() << "opened";
        } catch (const nv::Error &e) {
            if (isPg())
                EXPECT_NE(std::string(e.what()).find("statement timeout"), std::string::npos)
                    << e.what();
        }
        EXPECT_LT(t.elapsed(), 20000);
    }
    if (!isPg())
        return;
    // One of the cursor's reads that runs past the time-out ends the fetch with that error.
    for (Connection *c : {conn.reportTwin(), &conn}) {
        SCOPED_TRACE(c == &conn ? "connection" : "twin");
        DataSet ds;
        ds.setCommandTimeout(1);
        QSignalSpy complete(&ds, &DataSet::fetchComplete);
        openBackground(ds,
                       "SELECT N, CASE WHEN N = 2000 THEN length(pg_sleep(3)::text) END AS S "
                       "FROM BIG",
                       100, c);
        ASSERT_TRUE(waitFor([&] { return complete.count() > 0; }));
        EXPECT_GE(ds.recordCount(), 100);
        EXPECT_LT(ds.recordCount(), 2000);
        const std::string error = ds.fetchError().toStdString();
        EXPECT_NE(error.find("statement timeout"), std::string::npos) << error;
    }
}

// A read that fails after some rows ends with its error, said with the rows it gave.
TEST_P(FetchAtScaleTest, ReadingThatFailsEndsWithItsError)
{
    const QString failing =
        isPg() ? QString("SELECT N, 1 / (N - 2500) AS A FROM BIG")
               : QString("SELECT N, abs(CASE WHEN N = 2500 THEN -9223372036854775807 - 1 "
                         "ELSE N END) AS A FROM BIG");
    const std::string reason = isPg() ? "division by zero" : "integer overflow";
    DataSet ds;
    QSignalSpy complete(&ds, &DataSet::fetchComplete);
    openBackground(ds, failing, 100);
    ASSERT_TRUE(ds.isActive());
    ASSERT_TRUE(waitFor([&] { return complete.count() > 0; }));
    EXPECT_LT(ds.recordCount(), 2500);
    EXPECT_GE(ds.recordCount(), 100);
    const std::string error = ds.fetchError().toStdString();
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    const std::string rows = QString::number(ds.recordCount()).toStdString() + " satır";
    EXPECT_NE(error.find(rows), std::string::npos) << error;
    // Read in one go, the open fails.
    for (const bool forward : {false, true}) {
        SCOPED_TRACE(forward);
        DataSet once;
        once.setConnection(conn.reportTwin());
        once.setForwardOnly(forward);
        once.setCommandText(failing);
        try {
            once.open();
            while (!once.eof())
                once.next();
            ADD_FAILURE() << "no error after " << once.recNo() << " rows";
        } catch (const nv::Error &e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    // The connection goes on.
    DataSet count;
    count.setConnection(conn.reportTwin());
    count.setCommandText("SELECT COUNT(*) AS C FROM BIG");
    count.open();
    EXPECT_EQ(count.fields(0)->asInteger(), kBig);
}

namespace {

// The fetch workers' sessions between fetches.
class KeptFetchSessionTest : public BackgroundFetchTest
{
protected:
    bool isPg() const { return GetParam() == TB::PostgreSQL; }
    // The rows of a background fetch on `c` (each with the server session it was read on, on
    // PostgreSQL), read to the end; the session, or 0.
    int fetchAll(DataSet &ds, Connection *c, const QString &more = {})
    {
        ds.close();
        ds.setConnection(c);
        ds.setBackgroundFetch(true);
        ds.setFetchChunkSize(100);
        ds.setCommandText((isPg() ? "SELECT pg_backend_pid() AS P, N" : "SELECT 0 AS P, N") + more
                          + " FROM B ORDER BY N");
        ds.open();
        ds.waitForFetched();
        return ds.isActive() && ds.recordCount() > 0 ? ds.fieldByName("P")->asInteger() : 0;
    }
    // The first value of a one-row query about a server session.
    QVariant aboutSession(const QString &sql, int pid)
    {
        DataSet q;
        q.setConnection(&conn);
        q.setCommandText(sql);
        q.setParam("PID", pid);
        q.open();
        return q.fields(0)->value();
    }
    bool sessionAlive(int pid)
    {
        return aboutSession("SELECT COUNT(*) AS C FROM pg_stat_activity WHERE pid = :PID", pid)
                   .toInt()
               > 0;
    }
    void endSession(int pid)
    {
        ASSERT_TRUE(aboutSession("SELECT pg_terminate_backend(:PID, 10000) AS T", pid).toBool())
            << "the session did not end";
    }
    QString endless() const
    {
        return isPg() ? QString("SELECT generate_series(1, 100000000000) AS N")
                      : QString("SELECT a.N FROM B a, B b, B c, B d");
    }
};

struct IdleTime {
    std::chrono::milliseconds saved = fetchWorkers::idleTime();
    explicit IdleTime(std::chrono::milliseconds t) { fetchWorkers::setIdleTime(t); }
    ~IdleTime() { fetchWorkers::setIdleTime(saved); }
};

} // namespace

// The next fetch of the same settings runs on the session the last one left, on the twin and
// on the connection itself; one whose session the server ended meanwhile opens another and
// still gives every row. SQLite keeps no connection: a file replaced meanwhile is read anew.
TEST_P(KeptFetchSessionTest, NextFetchRunsOnTheKeptSessionOrANewOneWhenItDropped)
{
    for (Connection *c : {conn.reportTwin(), &conn}) {
        SCOPED_TRACE(c == &conn ? "connection" : "twin");
        DataSet ds;
        const int kept = fetchWorkers::keptCount();
        const int first = fetchAll(ds, c);
        EXPECT_EQ(ds.recordCount(), 1000);
        if (!isPg()) {
            EXPECT_LE(fetchWorkers::keptCount(), kept);
            continue;
        }
        ASSERT_GT(first, 0);
        ds.last();
        EXPECT_EQ(ds.fieldByName("P")->asInteger(), first);
        EXPECT_EQ(fetchAll(ds, c), first);
        EXPECT_EQ(ds.recordCount(), 1000);
        EXPECT_GE(fetchWorkers::keptCount(), 1);

        endSession(first);
        const int next = fetchAll(ds, c);
        EXPECT_TRUE(ds.fetchError().isEmpty()) << ds.fetchError().toStdString();
        EXPECT_EQ(ds.recordCount(), 1000);
        EXPECT_NE(next, first);
        EXPECT_GT(next, 0);
        EXPECT_EQ(fetchAll(ds, c), next);
    }
    if (isPg()) {
        // Other settings, another session: the twin signs in as the report role.
        DataSet twin, own;
        EXPECT_NE(fetchAll(twin, conn.reportTwin(), ", current_user AS U"),
                  fetchAll(own, &conn, ", current_user AS U"));
        EXPECT_NE(twin.fieldByName("U")->asString(), own.fieldByName("U")->asString());
    }
}

// A fetch cancelled halfway or failed while reading leaves nothing of itself to the next on
// the same session: its transaction is rolled back, its time-out was its own.
TEST_P(KeptFetchSessionTest, FetchAfterACancelledOrFailedOneRunsClean)
{
    const QString failing =
        isPg() ? QString("SELECT N, 1 / (N - 500) AS A FROM B")
               : QString("SELECT N, abs(CASE WHEN N = 500 THEN -9223372036854775807 - 1 "
                         "ELSE N END) AS A FROM B");
    for (Connection *c : {conn.reportTwin(), &conn}) {
        for (const bool cancelled : {true, false}) {
            SCOPED_TRACE(testing::Message() << (c == &conn ? "connection " : "twin ")
                                            << (cancelled ? "cancelled" : "failed"));
            DataSet ds;
            const int before = fetchAll(ds, c);
            ds.close();
            ds.setCommandTimeout(1);
            ds.setCommandText(cancelled ? endless() : failing);
            ds.open();
            if (cancelled) {
                ASSERT_TRUE(ds.fetching());
                waitFor([] { return false; }, 100);
                ds.close();
            } else {
                ds.waitForFetched();
                EXPECT_FALSE(ds.fetchError().isEmpty());
                EXPECT_LT(ds.recordCount(), 500);
            }
            ds.setCommandTimeout(0);
            const int after =
                fetchAll(ds, c, isPg() ? ", current_setting('statement_timeout') AS T" : "");
            EXPECT_TRUE(ds.fetchError().isEmpty()) << ds.fetchError().toStdString();
            EXPECT_EQ(ds.recordCount(), 1000);
            if (!isPg())
                continue;
            EXPECT_EQ(after, before);
            EXPECT_EQ(ds.fieldByName("T")->asString(), "0");
        }
    }
}

// A fetch started while another on the same settings is still reading gets a session of its
// own and its rows at once; the first, taken later, still gives every one of its rows.
TEST_P(KeptFetchSessionTest, TwoDatasetsFetchingAtOnceBothGetEveryRow)
{
    for (Connection *c : {conn.reportTwin(), &conn}) {
        SCOPED_TRACE(c == &conn ? "connection" : "twin");
        DataSet busy;
        busy.setConnection(c);
        busy.setBackgroundFetch(true);
        busy.setFetchChunkSize(100);
        busy.setCommandText(QString(isPg() ? "SELECT pg_backend_pid() AS P, a.N" : "SELECT a.N")
                            + " FROM B a, B b WHERE b.N <= 30");
        QSignalSpy complete(&busy, &DataSet::fetchComplete);
        busy.open();
        ASSERT_TRUE(busy.fetching());
        // Its worker fills its queue and waits for the GUI thread to take the rows.
        QThread::msleep(300);
        DataSet other;
        const int session = fetchAll(other, c);
        EXPECT_EQ(other.recordCount(), 1000);
        EXPECT_TRUE(busy.fetching());
        if (isPg())
            EXPECT_NE(session, busy.fieldByName("P")->asInteger());
        ASSERT_TRUE(waitFor([&] { return complete.count() > 0; }));
        EXPECT_EQ(busy.recordCount(), 30000);
        EXPECT_TRUE(busy.fetchError().isEmpty()) << busy.fetchError().toStdString();
        EXPECT_EQ(fetchWorkers::busyCount(), 0);
    }
}

// A kept session is closed once it has been idle for the idle time.
TEST_P(KeptFetchSessionTest, KeptSessionClosesWhenIdleForItsTime)
{
    if (!isPg())
        GTEST_SKIP() << "SQLite keeps no connection";
    DataSet ds;
    const int session = fetchAll(ds, conn.reportTwin());
    ASSERT_GT(session, 0);
    EXPECT_TRUE(sessionAlive(session));
    IdleTime shortIdle(std::chrono::milliseconds(300));
    ASSERT_TRUE(waitFor([&] { return !sessionAlive(session); }));
    EXPECT_EQ(fetchWorkers::keptCount(), 0);
    // The next fetch opens a new one.
    const int next = fetchAll(ds, conn.reportTwin());
    EXPECT_EQ(ds.recordCount(), 1000);
    EXPECT_NE(next, session);
}

// At the program's end the workers stop: a fetch still reading ends with that said, the kept
// sessions close, and nothing waits on the GUI thread's queue.
TEST_P(KeptFetchSessionTest, StoppingTheWorkersEndsTheirFetchesAndClosesTheirSessions)
{
    DataSet done;
    const int kept = fetchAll(done, conn.reportTwin());
    DataSet running;
    running.setConnection(conn.reportTwin());
    running.setBackgroundFetch(true);
    running.setFetchChunkSize(100);
    running.setCommandText(endless());
    QSignalSpy complete(&running, &DataSet::fetchComplete);
    running.open();
    ASSERT_TRUE(running.fetching());
    // Its queue fills up, unread.
    QThread::msleep(300);
    fetchWorkers::stopAll();
    EXPECT_EQ(fetchWorkers::busyCount(), 0);
    EXPECT_EQ(fetchWorkers::keptCount(), 0);
    ASSERT_TRUE(waitFor([&] { return complete.count() > 0; }));
    EXPECT_FALSE(running.fetching());
    EXPECT_NE(running.fetchError().toStdString().find("kapan"), std::string::npos)
        << running.fetchError().toStdString();
    if (isPg())
        EXPECT_TRUE(waitFor([&] { return !sessionAlive(kept); }));
    // Fetches after it get workers and sessions anew.
    const int next = fetchAll(done, conn.reportTwin());
    EXPECT_EQ(done.recordCount(), 1000);
    if (isPg())
        EXPECT_NE(next, kept);
}

// Each connection string gets sessions of its own; of the idle ones only the four used last stay.
TEST_P(KeptFetchSessionTest, OnlyTheFourIdleSessionsUsedLastStay)
{
    if (!isPg())
        GTEST_SKIP() << "SQLite keeps no connection";
    std::vector<int> sessions;
    for (int i = 0; i < 6; ++i) {
        Connection other;
        other.setConnectionString(db->connectionString() + ";Workstation ID=W" + QString::number(i));
        DataSet ds;
        sessions.push_back(fetchAll(ds, &other));
        EXPECT_EQ(ds.recordCount(), 1000);
    }
    EXPECT_EQ(std::set<int>(sessions.begin(), sessions.end()).size(), sessions.size());
    EXPECT_LE(fetchWorkers::keptCount(), 4);
    for (int i : {0, 1})
        EXPECT_TRUE(waitFor([&] { return !sessionAlive(sessions[size_t(i)]); })) << i;
    for (int i : {2, 3, 4, 5})
        EXPECT_TRUE(sessionAlive(sessions[size_t(i)])) << i;
}

// Whatever a fetch set in its session (the search path, how strings read, a setting of its
// own) is gone when the kept session serves the next fetch: on the twin, and on the connection
// itself with a user's text or without; the rows of the fetch that set it still arrive.
TEST_P(KeptFetchSessionTest, KeptSessionReadsAsNewAfterAFetchThatChangedIt)
{
    if (!isPg())
        GTEST_SKIP() << "SQLite keeps no connection";
    const QString state = ", current_setting('search_path') || '|' || "
                          "current_setting('standard_conforming_strings') || '|' || "
                          "COALESCE(current_setting('nv.kalan', true), '') AS S";
    const QString changes = ", set_config('search_path', 'pg_catalog', false) AS A, "
                            "set_config('standard_conforming_strings', 'off', false) AS B, "
                            "set_config('nv.kalan', 'x', false) AS C";
    struct Case {
        Connection *c;
        bool userText;
        const char *what;
    };
    for (const Case &k : {Case{conn.reportTwin(), false, "twin"},
                          Case{&conn, true, "connection, a user's text"},
                          Case{&conn, false, "connection"}}) {
        SCOPED_TRACE(k.what);
        DataSet ds;
        const int session = fetchAll(ds, k.c, state);
        ASSERT_GT(session, 0);
        const QString fresh = ds.fieldByName("S")->asString();
        EXPECT_EQ(fresh, db->name().toLower() + ", public|on|");
        DataSet changing;
        changing.setCarriesUserText(k.userText);
        EXPECT_EQ(fetchAll(changing, k.c, changes), session);
        EXPECT_TRUE(changing.fetchError().isEmpty()) << changing.fetchError().toStdString();
        EXPECT_EQ(changing.recordCount(), 1000);
        EXPECT_EQ(fetchAll(ds, k.c, state), session);
        EXPECT_EQ(ds.recordCount(), 1000);
        EXPECT_EQ(ds.fieldByName("S")->asString(), fresh);
    }
}

// A fetch on the connection itself runs what the connection may run (the twin's reads only),
// unless it carries a user's text.
TEST_P(KeptFetchSessionTest, FetchOnTheConnectionItselfIsNotReadOnly)
{
    if (!isPg())
        GTEST_SKIP() << "a SQLite select writes nothing";
    conn.execute("CREATE SEQUENCE SIRA");
    db->giveReportRole(conn);
    DataSet ds;
    ds.setConnection(&conn);
    ds.setBackgroundFetch(true);
    ds.setFetchChunkSize(100);
    ds.setCommandText("SELECT N, nextval('sira') AS S FROM B ORDER BY N");
    ds.open();
    ds.waitForFetched();
    EXPECT_TRUE(ds.fetchError().isEmpty()) << ds.fetchError().toStdString();
    EXPECT_EQ(ds.recordCount(), 1000);
    ds.close();
    ds.setCarriesUserText(true);
    EXPECT_THROW(ds.open(), nv::Error);
    ds.setCarriesUserText(false);
    ds.setConnection(conn.reportTwin());
    EXPECT_THROW(ds.open(), nv::Error);
}

INSTANTIATE_TEST_SUITE_P(Backends, KeptFetchSessionTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

INSTANTIATE_TEST_SUITE_P(Backends, FetchAtScaleTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

INSTANTIATE_TEST_SUITE_P(Backends, BackgroundFetchTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
