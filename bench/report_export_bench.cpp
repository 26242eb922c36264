// report_export_bench: a prepared report of 200 pages (8 text columns a row) exported to PDF
// (pages/s) and to xlsx (cells/s) through the exports, each beside the bare library: QPainter
// on a QPdfWriter drawing the same texts at their places, and libxlsxwriter (constant-memory
// mode) writing the same texts in the same rows and columns. Each export and its bare library
// take turns for NV_BENCH_ROUNDS rounds (at least 4); min and median.
// Goals: PDF >= 20 pages/s, xlsx >= 20,000 cells/s.
//
// Usage: report_export_bench [folder]   (the files are kept there when given)
#include "platform/report/report_engine.h"
#include "platform/report/report_export.h"

#include "bench_bare_pdf.h"
#include "bench_rounds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>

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

double msOf(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// The bare library: the same texts in the same rows and columns, written and saved.
void bareXlsx(const PreparedReport &prepared, const QString &path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Rapor");
    lxw_row_t r = 0;
    for (const PreparedPage &p : prepared.pages) {
        const PageItems items = p.items();
        for (const auto &row : textRows(p, items)) {
            lxw_col_t c = 0;
            for (const PreparedItem *it : row)
                worksheet_write_string(ws, r, c++, it->text.toUtf8().constData(), nullptr);
            ++r;
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "bare libxlsxwriter failed\n");
}

void line(const char *what, const bench::Samples &ms, double count, const char *unit,
          const char *goal)
{
    bench::print(what, ms);
    std::printf("  %-44s median %9.1f %s %s\n", "", count / (ms.median() / 1000), unit, goal);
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
    for (const PreparedPage &p : prepared.pages) {
        const PageItems items = p.items();
        for (const auto &row : textRows(p, items))
            cells += qint64(row.size());
    }

    bench::Samples pdf, barePdf, xlsx, bareXlsxMs;
    bench::alternate(
        bench::rounds(),
        [&] { barePdf.add(benchpdf::bareMs(prepared, dir.filePath("bare.pdf"))); },
        [&] { pdf.add(msOf([&] { exportReport(prepared, ExportFormat::Pdf, dir.filePath("export.pdf")); })); });
    bench::alternate(
        bench::rounds(),
        [&] { bareXlsxMs.add(msOf([&] { bareXlsx(prepared, dir.filePath("bare.xlsx")); })); },
        [&] { xlsx.add(msOf([&] { exportReport(prepared, ExportFormat::Xlsx, dir.filePath("export.xlsx")); })); });

    std::printf("pages %d, rows %d, cells %lld\n", pages, rows.recordCount(), cells);
    line("PDF export", pdf, pages, "pages/s", "(goal >= 20 pages/s)");
    line("bare QPainter", barePdf, pages, "pages/s", "");
    line("xlsx export", xlsx, double(cells), "cells/s", "(goal >= 20000 cells/s)");
    line("bare libxlsxwriter", bareXlsxMs, double(cells), "cells/s", "");
    return 0;
}
