// grid_pdf_bench: a table view of 1,000 rows (a SQLite file) grouped by city with a footer sum
// and a group-footer count, every group expanded, printed to a PDF file by the grid print link;
// beside it bare QPainter on a PDF QPrinter drawing the same texts in the same rows a page.
// Goal: 20 pages a second or more.
#include "bench_sqlite.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/grid/views/table_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

using namespace nv;

namespace
{
constexpr int kRows = 1000;
const char *const kCities[] = {"Ankara", "İzmir", "Istanbul", "Çorum", "Bursa",
                               "Adana", "Şanlıurfa", "Konya", "Ordu", "Van"};

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The same texts drawn bare: a caption row and `perPage` rows of cells a page.
int barePdf(const db::DataSet &ds, const QString &path, int pages)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter p(&printer);
    QFont font = p.font();
    font.setPointSizeF(9);
    p.setFont(font);
    // Converts typographic points to printer device units, so a row is 14.4 pt high and a column
    // 75 pt wide at any resolution; at 1200 dpi, for example, k is about 16.7 and a row about 240
    // device units.
    const double k = printer.resolution() / 72.0, rowH = 14.4 * k, colW = 75 * k;
    const int columns = ds.fieldCount();
    // Rounds up so that `pages` pages hold every row: with 1,000 rows and 30 pages, perPage is 34,
    // and 30 × 34 = 1,020 covers them all.
    const int perPage = (kRows + pages - 1) / pages;
    int row = 0;
    // `row` carries over from page to page, so each record is drawn exactly once across the whole
    // document.
    for (int page = 0; page < pages; ++page) {
        // The painter opened the first page itself; only the later pages need newPage().
        if (page > 0)
            printer.newPage();
        double y = 0;
        // The caption row sits at y = 0 on every page, the way the grid repeats its header.
        for (int c = 0; c < columns; ++c)
            p.drawText(QRectF(c * colW, y, colW, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                       ds.fields(c)->fieldName());
        // Stops at perPage or at the last record, whichever comes first, so the last page may be
        // short: with perPage 34, page 30 holds only rows 986 to 999.
        for (int r = 0; r < perPage && row < kRows; ++r, ++row) {
            y += rowH;
            for (int c = 0; c < columns; ++c)
                p.drawText(QRectF(c * colW, y, colW, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                           ds.fields(c)->displayTextOf(ds.fieldValue(row, c)));
        }
    }
    p.end();
    // Returns the page count it was given, not a count of pages actually drawn.
    return pages;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    db::Connection conn;
    benchdb::openFile(conn, dir);
    const db::Dialect &d = conn.dialect();
    conn.execute("CREATE TABLE SATIS (ID INTEGER PRIMARY KEY, SEHIR " +
                 d.columnType(db::FieldKind::WideString, 30) + ", AD " +
                 d.columnType(db::FieldKind::WideString, 30) + ", TARIH " +
                 d.columnType(db::FieldKind::DateTime) + ", TUTAR " +
                 d.columnType(db::FieldKind::BCD) + ", ADET INTEGER)");
    conn.execute("BEGIN");
    for (int i = 0; i < kRows; ++i)
        conn.execute("INSERT INTO SATIS VALUES (:I, :S, :A, :T, :U, :N)",
                     {{"I", i + 1},
                      {"S", QString::fromUtf8(kCities[(i * 7) % 10])},
                      {"A", QString::fromUtf8("Müşteri %1").arg(i)},
                      {"T", QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(qint64(i) * 3600)},
                      {"U", double(i % 1000) / 4.0},
                      {"N", i % 17}});
    conn.execute("COMMIT");
    db::DataSet ds;
    ds.setConnection(&conn);
    ds.setCommandText("SELECT * FROM SATIS ORDER BY ID");
    ds.open();
    grid::DataSource source;
    source.setDataSet(&ds);
    grid::TableView view;
    grid::GridController *c = view.controller();
    c->setDataSource(&source);
    // Grouping by city, together with the footer and group-footer rows below, adds non-data rows
    // to the printout beyond the 1,000 records.
    c->setGrouping({c->columnByFieldName("SEHIR")});
    c->summary()->setItems(grid::SummaryPosition::Footer,
                           {{"TUTAR", grid::SummaryKind::Sum, "#,##0.00"}});
    c->summary()->setItems(grid::SummaryPosition::GroupFooter,
                           {{"AD", grid::SummaryKind::Count, ""}});
    c->setFooterVisible(true);
    c->setGroupFootersVisible(true);
    // Without expanding, collapsed groups would print only their group rows and the page count
    // would drop.
    c->expandAll();

    grid::GridPrintLink link(c);
    link.settings.title = QStringLiteral("Satışlar");
    // A page-number pattern for the right footer, so each page also pays for that text.
    link.settings.footer.right = QStringLiteral("[Page # of Pages #]");
    // Each runs three times, in turn; the best time of each counts.
    QElapsedTimer t;
    double ours = 1e9, bare = 1e9;
    int pages = 0;
    // The two sides alternate within each run, so caches warmed by one run help both equally.
    for (int run = 0; run < 3; ++run) {
        t.restart();
        // The page count from the grid's export is handed to barePdf, so both files have the same
        // number of pages.
        pages = link.exportPdf(dir.filePath("grid.pdf"));
        ours = std::min(ours, seconds(t));
        t.restart();
        barePdf(ds, dir.filePath("bare.pdf"), pages);
        bare = std::min(bare, seconds(t));
    }

    std::printf("grid_pdf_bench: %d rows grouped by city with sums, every group expanded\n", kRows);
    std::printf("  grid print link to PDF (best of 3): %d pages in %.2f s, %.1f pages/s (goal 20 pages/s)\n",
                pages, ours, pages / ours);
    std::printf("  bare QPainter to PDF, same texts and pages (best of 3): %.2f s, %.1f pages/s\n", bare,
                pages / bare);
    // Passes only when the grid's best run reaches 20 pages a second; the bare time is printed but
    // not checked.
    return pages / ours >= 20 ? 0 : 1;
}
