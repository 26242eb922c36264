// report_preview_bench: a report of 100,000 rows without key fields run in the preview window
// (offscreen), beside the bare background fetch of the same statement on the report twin into
// its item model (as the report data access benchmark reads it).
// SQLite always; PostgreSQL when NV_TEST_PG_HOST/PORT/DB/USER name a server. Goals: the first
// rows shown within 300 ms, every row in within 1.5 times the bare fetch's time. Each round runs
// the bare fetch and the preview one after the other; the median and the best of the rounds are
// printed, so the ratio can be read on a busy machine.
#include "bench_backends.h"
#include "bench_sales_rows.h"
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
constexpr int kRounds = 5;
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void run(const char *name, db::Connection &conn)
{
    std::vector<double> bare, first, all, ratio;
    int firstRows = 0, rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        bare.push_back(benchdb::timeBackgroundFetch(conn, QString::fromLatin1(kSql) + " ").allMs);
        const Preview p = previewRun(conn);
        first.push_back(p.first);
        all.push_back(p.all);
        ratio.push_back(p.all / bare.back());
        std::printf("  round %d: bare %.0f preview %.0f first %.0f\n", round, bare.back(), p.all, p.first);
        firstRows = p.firstRows;
        rows = p.rows;
    }
    std::printf("%s, %d rows, median of %d rounds: bare background fetch %.0f ms; preview first "
                "rows %.0f ms (%d rows shown), all rows %.0f ms (%d rows) = %.2f x bare (best "
                "round %.2f x)\n",
                name, kRows, kRounds, median(bare), median(first), firstRows, median(all), rows,
                median(ratio), *std::min_element(ratio.begin(), ratio.end()));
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
    });
    return 0;
}
