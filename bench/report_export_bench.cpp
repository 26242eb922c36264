// report_export_bench: a prepared report of 200 pages (8 text columns a row) exported to PDF
// (pages/s) and to xlsx (cells/s) through the exports, each beside the bare work: the part 1
// renderer alone writing the PDF, and the workbook writer alone writing the same cells.
// Goals: PDF >= 20 pages/s, xlsx >= 20,000 cells/s.
//
// Usage: report_export_bench [folder]   (the files are kept there when given)
#include "platform/report/report_engine.h"
#include "platform/report/report_export.h"
#include "platform/report/report_render.h"
#include "platform/xlsx/xlsx_writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace nv::report;

namespace {

constexpr int kPages = 200;
constexpr int kColumns = 8;

void buildLayout(Report &report)
{
    Page *page = report.addPage();
    Band *header = page->addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"));
    header->height = 24;
    Band *data = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"));
    data->dataSource = QStringLiteral("frDB");
    data->height = 20;
    for (int c = 0; c < kColumns; ++c) {
        const QRectF cell(c * 88, 0, 86, 20);
        header->addText(QStringLiteral("H%1").arg(c), cell, QStringLiteral("Kolon %1").arg(c + 1))
            ->font.style = Bold;
        TextObject *t = data->addText(QStringLiteral("D%1").arg(c), cell,
                                      QStringLiteral("[frDB.\"K%1\"]").arg(c + 1));
        t->font.size = 8;
        t->wordWrap = false;
    }
    Band *footer = page->addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"));
    footer->height = 20;
    footer->addText(QStringLiteral("Sayfa"), QRectF(500, 0, 200, 20), QStringLiteral("Sayfa [Page#]"));
}

MemoryDataSource makeRows(int count)
{
    std::vector<MemoryDataSource::Column> cols;
    for (int c = 0; c < kColumns; ++c)
        cols.push_back({QStringLiteral("K%1").arg(c + 1), nv::db::FieldKind::String});
    MemoryDataSource s(cols);
    for (int r = 0; r < count; ++r) {
        QVariantList row;
        for (int c = 0; c < kColumns; ++c)
            row << QStringLiteral("Satır %1/%2").arg(r + 1).arg(c + 1);
        s.appendRow(row);
    }
    return s;
}

// Wall time, and the process's processor time beside it (a loaded machine stretches the
// first, not the second).
struct Clock {
    QElapsedTimer wall;
    std::clock_t cpu = 0;
    void restart()
    {
        wall.restart();
        cpu = std::clock();
    }
};
struct Took {
    double wallMs;
    double cpuMs;
};
Took since(const Clock &c)
{
    return {c.wall.nsecsElapsed() / 1e6, double(std::clock() - c.cpu) * 1000 / CLOCKS_PER_SEC};
}

void line(const char *what, Took t, double count, const char *unit, const char *goal)
{
    std::printf("%-18s %9.1f ms %9.1f %s (cpu %9.1f ms %9.1f %s)  %s\n", what, t.wallMs,
                count / (t.wallMs / 1000), unit, t.cpuMs, count / (t.cpuMs / 1000), unit, goal);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir tmp;
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path());

    Report report;
    buildLayout(report);
    // Rows to fill the pages: the content height over the row height, less the page bands.
    const int perPage = int((report.pages().front()->contentSize().height() - 44) / 20);
    MemoryDataSource rows = makeRows(perPage * kPages);
    ReportEngine engine(report);
    engine.bindSource(QStringLiteral("frDB"), &rows);
    if (!engine.prepare()) {
        std::fprintf(stderr, "prepare failed: %s\n", qPrintable(engine.errorText()));
        return 1;
    }
    const PreparedReport &prepared = engine.prepared();
    const int pages = int(prepared.pages.size());
    qint64 cells = 0;
    for (const PreparedPage &p : prepared.pages)
        for (const auto &row : textRows(p))
            cells += qint64(row.size());

    Clock t;
    t.restart();
    exportReport(prepared, ExportFormat::Pdf, dir.filePath("export.pdf"));
    const Took pdf = since(t);
    t.restart();
    exportPdf(prepared, dir.filePath("renderer.pdf"));
    const Took renderer = since(t);

    t.restart();
    exportReport(prepared, ExportFormat::Xlsx, dir.filePath("export.xlsx"));
    const Took xlsx = since(t);
    // The bare writer: the same texts in the same rows and columns, written and saved.
    t.restart();
    {
        nv::xlsx::Workbook book;
        nv::xlsx::Worksheet &sheet = book.addWorksheet(QStringLiteral("Rapor"));
        int r = 0;
        for (const PreparedPage &p : prepared.pages)
            for (const auto &row : textRows(p)) {
                int c = 0;
                for (const PreparedItem *it : row)
                    sheet.writeText(r, c++, it->text);
                ++r;
            }
        book.save(dir.filePath("bare.xlsx"));
    }
    const Took bareXlsx = since(t);

    std::printf("pages %d, rows %d, cells %lld\n", pages, rows.recordCount(), cells);
    line("PDF export", pdf, pages, "pages/s", "(goal >= 20 pages/s)");
    line("renderer alone", renderer, pages, "pages/s", "");
    line("xlsx export", xlsx, double(cells), "cells/s", "(goal >= 20000 cells/s)");
    line("xlsx writer alone", bareXlsx, double(cells), "cells/s", "");
    return 0;
}
