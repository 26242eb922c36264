// report_data_bench: the data access under the reporting tool.
// 1. 200,000 rows of 8 columns read by a dataset fetching in the background
// on the report twin (open until the first chunk, then until fetch-complete with the event loop
// running), beside a bare QSqlQuery loop reading every value of the same statement. SQLite
// always; PostgreSQL when NV_TEST_PG_HOST/PORT/DB/USER name a server. Goals: at least 70% of
// the bare loop's rows per second, the first chunk within 200 ms.
// 2. PostgreSQL only: a server-mode source over 1,000,000 rows opened on the report twin with a
// page of 50, then its last row read; beside it a bare QSqlQuery running the same count and
// last page. Goal: open and last page within 1 s. The same again shown in a table view
// (offscreen), its focus moved to the last row.
#include "bench_backends.h"
#include "bench_sales_rows.h"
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
#include <QSqlQuery>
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
    // The bare loop, on the main connection.
    QElapsedTimer t;
    t.start();
    qint64 bare = 0;
    {
        QSqlQuery q(conn.qsql());
        q.exec(QString::fromLatin1(kSql));
        while (q.next())
            for (int i = 0; i < 8; ++i)
                bare += q.value(i).isValid() ? 1 : 0;
    }
    const double bareMs = ms(t);

    const benchdb::FetchTimes fetch = benchdb::timeBackgroundFetch(conn, QString::fromLatin1(kSql));
    const double bareRate = kRows / (bareMs / 1000.0);
    const double rate = fetch.rows / (fetch.allMs / 1000.0);
    std::printf("%s: bare QSqlQuery loop %.0f ms (%.0f rows/s, %lld values); background fetch "
                "%.0f ms (%.0f rows/s, %d rows, model %d) = %.0f%% of bare; first chunk %.1f ms\n",
                name, bareMs, bareRate, static_cast<long long>(bare), fetch.allMs, rate,
                fetch.rows, fetch.modelRows, 100.0 * rate / bareRate, fetch.firstMs);
}

void runServerMode(db::Connection &conn)
{
    conn.execute("CREATE TABLE S (ID integer PRIMARY KEY, AD citext, TUTAR float8)");
    conn.execute("INSERT INTO S SELECT n, 'Ad ' || n, n * 0.5 FROM generate_series(1, 1000000) n");
    conn.execute("ANALYZE S");
    const QString sql = "SELECT ID, AD, TUTAR FROM S";

    QElapsedTimer t;
    t.start();
    {
        QSqlQuery q(conn.qsql());
        q.exec("SELECT COUNT(*) FROM (" + sql + ") T");
        q.next();
        q.exec("SELECT * FROM (" + sql + ") T ORDER BY ID LIMIT 50 OFFSET 999950");
        while (q.next()) {
        }
    }
    const double bare = double(t.nsecsElapsed()) / 1e6;

    db::ServerModeDataSet ds;
    db::DataSetModel model(&ds);
    ds.setConnection(conn.reportTwin());
    ds.setCommandText(sql);
    ds.setKeyFieldName("ID");
    ds.setPageSize(50);
    conn.reportTwin()->open();
    t.restart();
    ds.open();
    const double opened = double(t.nsecsElapsed()) / 1e6;
    const QVariant last = model.index(model.rowCount() - 1, 0).data(Qt::EditRole);
    const double all = double(t.nsecsElapsed()) / 1e6;
    std::printf("PostgreSQL server mode, 1,000,000 rows: open %.0f ms, last page %.0f ms "
                "(last ID %lld, %d rows); bare QSqlQuery count + last page %.0f ms\n",
                opened, all, static_cast<long long>(last.toLongLong()), model.rowCount(),
                bare);

    // In a table view: the grid's own work on top.
    ds.close();
    grid::DataSource source;
    source.setDataSet(&ds);
    grid::TableView view;
    view.resize(800, 600);
    view.controller()->setDataSource(&source);
    grid::showServerMode(view.controller(), &ds);
    view.show();
    QCoreApplication::processEvents();
    t.restart();
    ds.open();
    QCoreApplication::processEvents();
    const double shown = double(t.nsecsElapsed()) / 1e6;
    view.controller()->setFocusedRow(view.controller()->rowCount() - 1);
    QCoreApplication::processEvents();
    const double shownLast = double(t.nsecsElapsed()) / 1e6;
    std::printf("PostgreSQL server mode in a table view: open %.0f ms, last row focused %.0f ms "
                "(%d rows, %d pages read)\n",
                shown, shownLast, view.controller()->rowCount(), ds.pagesRead());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
