// report_bench: the band engine over 10,000 rows of 8 text columns: the preparation (rows/s)
// and the rendering of its pages to PDF (pages/s), beside a bare QPainter loop drawing the same
// texts at the same places to a QPdfWriter. The engine and the bare loop take turns for
// NV_BENCH_ROUNDS rounds (at least 4); min and median. Goals: 2,000 rows/s, 20 pages/s, and
// the engine's rendering within 3 times the bare loop.
//
// Usage: report_bench [pdf-path]   (the engine's PDF is kept there when given)
#include "platform/report/report_engine.h"
#include "platform/report/report_render.h"

#include "bench_band_layout.h"
#include "bench_bare_pdf.h"
#include "bench_rounds.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace nv::report;

namespace {

constexpr int kRows = 10000;
using benchband::buildLayout;
using benchband::kColumns;

MemoryDataSource makeRows()
{
    std::vector<MemoryDataSource::Column> cols;
    for (int c = 0; c < kColumns; ++c)
        cols.push_back({QStringLiteral("K%1").arg(c + 1), nv::db::FieldKind::String});
    MemoryDataSource s(cols);
    for (int r = 0; r < kRows; ++r) {
        QVariantList row;
        for (int c = 0; c < kColumns; ++c)
            row << QStringLiteral("Satır %1 kolon %2").arg(r + 1).arg(c + 1);
        s.appendRow(row);
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString ours = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("ours.pdf");

    Report report;
    buildLayout(report);
    MemoryDataSource rows = makeRows();
    bench::Samples prepareMs, renderMs, bareMs, ratio;
    int pages = 0;
    for (int round = 0; round < bench::rounds(); ++round) {
        ReportEngine engine(report);
        engine.bindSource(QStringLiteral("MasterDataSet"), &rows);
        QElapsedTimer t;
        t.start();
        if (!engine.prepare()) {
            std::fprintf(stderr, "prepare failed: %s\n", qPrintable(engine.errorText()));
            return 1;
        }
        prepareMs.add(t.nsecsElapsed() / 1e6);
        const PreparedReport &prepared = engine.prepared();
        pages = int(prepared.pages.size());
        // The engine's rendering and the bare loop over the same pages, taking turns.
        const auto render = [&] {
            QElapsedTimer r;
            r.start();
            exportPdf(prepared, ours);
            renderMs.add(r.nsecsElapsed() / 1e6);
        };
        const auto bare = [&] { bareMs.add(benchpdf::bareMs(prepared, dir.filePath("bare.pdf"))); };
        bench::inTurn(round, bare, render);
        ratio.add(renderMs.v.back() / bareMs.v.back());
    }

    std::printf("rows %d, text columns %d, pages %d\n", kRows, kColumns, pages);
    bench::print("prepare", prepareMs);
    std::printf("  prepare, median rate %.0f rows/s (goal >= 2000)\n",
                kRows / (prepareMs.median() / 1000));
    bench::print("render to PDF", renderMs);
    std::printf("  render, median rate %.1f pages/s (goal >= 20)\n", pages / (renderMs.median() / 1000));
    bench::print("bare QPainter", bareMs);
    bench::print("render / bare (goal <= 3)", ratio, "x ");
    return 0;
}
