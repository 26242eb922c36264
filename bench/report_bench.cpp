// report_bench: the band engine over 10,000 rows of 8 text columns: the preparation (rows/s)
// and the rendering of its pages to PDF (pages/s), each beside a bare QPainter loop drawing the
// same texts at the same places to a QPdfWriter. Goals: 2,000 rows/s, 20 pages/s, and the
// engine within 3 times the bare loop.
//
// Usage: report_bench [pdf-path]   (the engine's PDF is kept there when given)
#include "platform/report/report_engine.h"
#include "platform/report/report_format.h"
#include "platform/report/report_render.h"

#include "bench_band_layout.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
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

// The bare loop: the same texts at the same places, one font per text, no engine.
double bareMs(const PreparedReport &prepared, const QString &path)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(path);
    writer.setResolution(600);
    applyPageLayout(writer, prepared.pages.front());
    QPainter p(&writer);
    const double scale = writer.resolution() / PixelsPerInch;
    for (size_t i = 0; i < prepared.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        p.save();
        p.scale(scale, scale);
        for (const PreparedItem &it : prepared.pages[i].items()) {
            if (it.kind != PreparedItem::Text)
                continue;
            QFont f = toQFont(it.font);
            f.setPointSizeF(f.pointSizeF() * PixelsPerInch / writer.resolution());
            p.setFont(f);
            p.drawText(it.rect, alignmentFlags(it.hAlign, it.vAlign, it.wordWrap), it.text);
        }
        p.restore();
    }
    p.end();
    return t.nsecsElapsed() / 1e6;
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
    ReportEngine engine(report);
    engine.bindSource(QStringLiteral("MasterDataSet"), &rows);

    QElapsedTimer t;
    t.start();
    if (!engine.prepare()) {
        std::fprintf(stderr, "prepare failed: %s\n", qPrintable(engine.errorText()));
        return 1;
    }
    const double prepareMs = t.nsecsElapsed() / 1e6;
    const PreparedReport &prepared = engine.prepared();
    const int pages = int(prepared.pages.size());

    t.restart();
    exportPdf(prepared, ours);
    const double renderMs = t.nsecsElapsed() / 1e6;
    const double bare = bareMs(prepared, dir.filePath("bare.pdf"));

    std::printf("rows %d, text columns %d, pages %d\n", kRows, kColumns, pages);
    std::printf("prepare          %9.1f ms  %9.0f rows/s   (goal >= 2000 rows/s)\n", prepareMs,
                kRows / (prepareMs / 1000));
    std::printf("render to PDF    %9.1f ms  %9.1f pages/s  (goal >= 20 pages/s)\n", renderMs,
                pages / (renderMs / 1000));
    std::printf("bare QPainter    %9.1f ms  %9.1f pages/s\n", bare, pages / (bare / 1000));
    std::printf("render / bare    %9.2f            (goal <= 3)\n", renderMs / bare);
    std::printf("prepare+render / bare %4.2f\n", (prepareMs + renderMs) / bare);
    return 0;
}
