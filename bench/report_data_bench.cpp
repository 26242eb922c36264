// report_data_bench: the data access under the reporting tool.
// 1. 200,000 rows of 8 columns read by a dataset fetching in the background
// on the report twin (open until the first chunk, then until fetch-complete with the event loop
// running), beside the bare library the layer reads through, every value of the same statement
// read and kept: the sqlite3 C API, or a libpq cursor fetched as the layer fetches (DECLARE, then
// FETCH of the dataset's chunk at a time). The rows' columns change from row to row. SQLite
// always; PostgreSQL when NV_TEST_PG_HOST/PORT/DB/USER name a server. The two take turns for
// NV_BENCH_ROUNDS rounds (at least 4); min and median. Goals: at least 70% of the bare loop's
// rows per second, the first chunk within 200 ms.
// 2. PostgreSQL only: a server-mode source over 1,000,000 rows opened on the report twin with a
// page of 50, then its last row read; beside it bare libpq running the same count and last
// page. Goal: open and last page within 1 s. The same again shown in a table view
// (offscreen), its focus moved to the last row.
#include "bench_backends.h"
#include "bench_bare_db.h"
#include "bench_rounds.h"
#include "bench_sales_rows.h"
#include "core/data/report_connection.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/db/server_mode_dataset.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/server_mode_view.h"
#include "platform/grid/views/table_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace nv;

namespace
{
constexpr int kRows = 200000;
const char *const kSql = benchdb::salesRowsSql;
using benchdb::ms;

void run(const char *name, db::Connection &conn)
{
    bench::Samples bareMs, fetchMs, firstMs, share;
    double lastBare = 0;
    qint64 values = 0;
    int rows = 0;
    // The bare read on the main connection's handle.
    const int chunk = db::DataSet().fetchChunkSize();
    const auto bare = [&] {
        QElapsedTimer t;
        t.start();
        const bare::Rows read = bare::readAll(conn, QString::fromLatin1(kSql), chunk);
        lastBare = ms(t);
        bareMs.add(lastBare);
        values = qint64(read.size()) * (read.empty() ? 0 : qint64(read.front().size()));
    };
    const auto layer = [&] {
        const benchdb::FetchTimes f = benchdb::timeBackgroundFetch(conn, QString::fromLatin1(kSql));
        fetchMs.add(f.allMs);
        firstMs.add(f.firstMs);
        rows = f.rows;
    };
    // Each round's share is the fetch's rate against the bare loop of the same round.
    const int n = bench::rounds();
    bench::alternate(n, bare, [&] {
        layer();
        // the share of this pair: the fetch's rate against the bare loop's
        share.add(100.0 * lastBare / fetchMs.v.back());
    });
    std::printf("%s, %d rows of 8 columns (%lld values read bare, %d rows fetched):\n", name,
                kRows, static_cast<long long>(values), rows);
    bench::print(conn.dialect().isPostgres() ? "bare libpq cursor, every value kept"
                                             : "bare sqlite3 C API, every value kept",
                 bareMs);
    bench::print("background fetch, all rows", fetchMs);
    bench::print("background fetch, first chunk (goal <= 200)", firstMs);
    bench::print("fetch rate / bare rate (goal >= 70)", share, "% ");
}

void runServerMode(db::Connection &conn)
{
    conn.execute("CREATE TABLE S (ID integer PRIMARY KEY, AD citext, TUTAR float8)");
    conn.execute("INSERT INTO S SELECT n, 'Ad ' || n, n * 0.5 FROM generate_series(1, 1000000) n");
    conn.execute("ANALYZE S");
    const QString sql = "SELECT ID, AD, TUTAR FROM S";
    conn.reportTwin()->open();

    bench::Samples bareMs, openMs, lastMs, viewOpenMs, viewLastMs;
    long long lastId = 0;
    int viewRows = 0;
    int pages = 0;
    const auto bare = [&] {
        QElapsedTimer t;
        t.start();
        bare::readAllPg(conn, "SELECT COUNT(*) FROM (" + sql + ") T");
        bare::readAllPg(conn, "SELECT * FROM (" + sql + ") T ORDER BY ID LIMIT 50 OFFSET 999950");
        bareMs.add(ms(t));
    };
    const auto layer = [&] {
        {
            db::ServerModeDataSet ds;
            db::DataSetModel model(&ds);
            ds.setConnection(conn.reportTwin());
            ds.setCommandText(sql);
            ds.setKeyFieldName("ID");
            ds.setPageSize(50);
            QElapsedTimer t;
            t.start();
            ds.open();
            openMs.add(ms(t));
            lastId = model.index(model.rowCount() - 1, 0).data(Qt::EditRole).toLongLong();
            lastMs.add(ms(t));
        }
        // In a table view: the grid's own work on top.
        db::ServerModeDataSet ds;
        ds.setConnection(conn.reportTwin());
        ds.setCommandText(sql);
        ds.setKeyFieldName("ID");
        ds.setPageSize(50);
        grid::DataSource source;
        source.setDataSet(&ds);
        grid::TableView view;
        view.resize(800, 600);
        view.controller()->setDataSource(&source);
        grid::showServerMode(view.controller(), &ds);
        view.show();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        ds.open();
        QCoreApplication::processEvents();
        viewOpenMs.add(ms(t));
        view.controller()->setFocusedRow(view.controller()->rowCount() - 1);
        QCoreApplication::processEvents();
        viewLastMs.add(ms(t));
        viewRows = view.controller()->rowCount();
        pages = ds.pagesRead();
    };
    bench::alternate(bench::rounds(), bare, layer);
    std::printf("PostgreSQL server mode, 1,000,000 rows, page of 50 (last ID %lld; view %d rows, "
                "%d pages read):\n",
                lastId, viewRows, pages);
    bench::print("bare libpq count + last page", bareMs);
    bench::print("server-mode source open", openMs);
    bench::print("server-mode source open + last row", lastMs);
    bench::print("table view open", viewOpenMs);
    bench::print("table view open + last row (goal < 1000)", viewLastMs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    nv::core::InstallReportQueryCheck();
    benchdb::onEachBackend([](const char *name, db::Connection &conn) {
        benchdb::fillSalesRows(conn, kRows);
        run(name, conn);
        if (conn.dialect().isPostgres()) {
            conn.execute("DROP TABLE SATIR");
            runServerMode(conn);
        }
    });
    return 0;
}
