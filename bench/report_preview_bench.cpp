// report_preview_bench: a report of 100,000 rows without key fields run in the preview window
// (offscreen), beside the bare background fetch of the same statement on the report twin into
// its item model (as the report data access benchmark reads it).
// SQLite always; PostgreSQL when NV_TEST_PG_HOST/PORT/DB/USER name a server. Goals: the first
// rows shown within 300 ms, every row in within 1.5 times the bare fetch's time. Each round runs
// the bare fetch and the preview one after the other; the median and the best of the rounds are
// printed, so the ratio can be read on a busy machine.
#include "bench_backends.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/grid_controller.h"
#include "platform/grid/table_view.h"
#include "reporting/report_designer.h"
#include "reporting/report_preview.h"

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
const char *const kSql = "SELECT ID, KODU, ADI, SEHIR, TUTAR, ADET, TARIH, NOTU FROM SATIR";

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void fill(db::Connection &conn)
{
    const db::Dialect &d = conn.dialect();
    conn.execute("CREATE TABLE SATIR (ID " + d.columnType(db::FieldKind::Integer) + ", KODU "
                 + d.columnType(db::FieldKind::WideString, 20) + ", ADI "
                 + d.columnType(db::FieldKind::WideString, 60) + ", SEHIR "
                 + d.columnType(db::FieldKind::WideString, 30) + ", TUTAR "
                 + d.columnType(db::FieldKind::Float) + ", ADET "
                 + d.columnType(db::FieldKind::Integer) + ", TARIH "
                 + d.columnType(db::FieldKind::DateTime) + ", NOTU "
                 + d.columnType(db::FieldKind::WideString, 100) + ")");
    conn.execute("INSERT INTO SATIR WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                 "FROM c WHERE n < " + QString::number(kRows) + ") SELECT n, 'K' || n, "
                 "'Müşteri adı ' || n, 'İzmir', n * 1.5, n % 100, " + d.dateLiteral(QDate(2024, 3, 4))
                 + ", 'Açıklama satırı' FROM c");
}

[[gnu::noinline]] double bareFetch(db::Connection &conn)
{
    db::DataSet ds;
    db::DataSetModel model(&ds);
    ds.setConnection(conn.reportTwin());
    ds.setBackgroundFetch(true);
    ds.setCommandText(QString::fromLatin1(kSql) + " ");
    conn.reportTwin()->open();
    bool done = false;
    QObject::connect(&ds, &db::DataSet::fetchComplete, [&] { done = true; });
    QElapsedTimer t;
    t.start();
    ds.open();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return ms(t);
}

struct Preview {
    double first = 0;
    int firstRows = 0;
    double all = 0;
    int rows = 0;
};

[[gnu::noinline]] Preview previewRun(db::Connection &conn)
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
        bare.push_back(bareFetch(conn));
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
        fill(conn);
        run(name, conn);
    });
    return 0;
}
