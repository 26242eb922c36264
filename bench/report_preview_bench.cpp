// report_preview_bench: a report of 100,000 rows without key fields run in the preview window
// (offscreen), beside the bare background fetch of the same statement on the report twin into
// its item model (as the report data access benchmark reads it).
// SQLite always; PostgreSQL when NV_TEST_PG_HOST/PORT/DB/USER name a server. Goals: the first
// rows shown within 300 ms, every row in within 1.5 times the background fetch's time. Beside
// them the bare library the layer reads through, every value read and kept: the sqlite3 C API,
// or a libpq cursor fetched as the layer fetches; the rows' columns change from row to row. The
// preview and the two
// others take turns (the order swapped every round) for NV_BENCH_ROUNDS rounds (at least 4);
// min and median.
#include "bench_backends.h"
#include "bench_bare_db.h"
#include "bench_rounds.h"
#include "bench_sales_rows.h"
#include "core/data/report_connection.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "reporting/definitions/report_designer.h"
#include "reporting/windows/report_preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace nv;

namespace
{
constexpr int kRows = 100000;
const char *const kSql = benchdb::salesRowsSql;
using benchdb::ms;

struct Preview {
    double first = 0;
    int firstRows = 0;
    double all = 0;
    int rows = 0;
};

Preview previewRun(db::Connection &conn)
{
    auto *d = new reporting::TNorReportDesigner;
    d->setCnn(&conn);
    d->setReportCaption("Bench");
    d->SetReportSql(QString::fromLatin1(kSql));
    QElapsedTimer t;
    t.start();
    reporting::TNorReportDesigner *ref = d;
    reporting::TFReportingToolPreview *w = reporting::TFReportingToolPreview::ShowReport(ref, nullptr, false, 0);
    // The window painted once with the rows it holds.
    w->FGridView->viewport()->repaint();
    const double first = ms(t);
    const int firstRows = w->FGridView->controller()->rowCount();
    bool done = !w->QAdo->fetching();
    QObject::connect(w->QAdo, &db::DataSet::fetchComplete, [&] { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const Preview p{first, firstRows, ms(t), w->QAdo->recordCount()};
    w->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return p;
}

void run(const char *name, db::Connection &conn)
{
    bench::Samples sql, fetch, first, all, ratio, bareRatio;
    int firstRows = 0, rows = 0;
    const int chunk = db::DataSet().fetchChunkSize();
    const auto bare = [&] {
        QElapsedTimer t;
        t.start();
        {
            const bare::Rows read = bare::readAll(conn, QString::fromLatin1(kSql), chunk);
            sql.add(ms(t));
        }
        fetch.add(benchdb::timeBackgroundFetch(conn, QString::fromLatin1(kSql) + " ").allMs);
    };
    const auto layer = [&] {
        const Preview p = previewRun(conn);
        first.add(p.first);
        all.add(p.all);
        firstRows = p.firstRows;
        rows = p.rows;
    };
    bench::alternate(bench::rounds(), bare, [&] {
        layer();
        ratio.add(all.v.back() / fetch.v.back());
        bareRatio.add(all.v.back() / sql.v.back());
    });
    std::printf("%s, %d rows (%d shown first, %d in the end):\n", name, kRows, firstRows, rows);
    bench::print(conn.dialect().isPostgres() ? "bare libpq cursor, every value kept"
                                             : "bare sqlite3 C API, every value kept",
                 sql);
    bench::print("background fetch", fetch);
    bench::print("preview, first rows shown (goal <= 300)", first);
    bench::print("preview, all rows", all);
    bench::print("preview / fetch (goal <= 1.5)", ratio, "x ");
    bench::print("preview / bare library", bareRatio, "x ");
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
    });
    return 0;
}
