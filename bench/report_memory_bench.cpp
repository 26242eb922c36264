// report_memory_bench: a band report of NV_BENCH_ROWS rows (100,000 unless told) of 8 text
// columns from a SQLite file, prepared by the band engine over our dataset (title, a header
// reprinted on each page, striped rows, "Sayfa : n/N" in the page footer) and written to PDF;
// beside the bare libraries drawing the same texts at the same places (a forward-only
// QSqlQuery, QPainter on a QPdfWriter, page by page). Each run is a child process of its own,
// so its peak RSS is its own; the two take turns for NV_BENCH_ROUNDS rounds (at least 4); min
// and median of the time and of the peak RSS. Goal: a peak RSS of at most 200 MB at 100,000
// rows.
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_format.h"
#include "platform/report/report_render.h"
#include "platform/report/report_source.h"

#include "bench_band_layout.h"
#include "bench_child.h"
#include "bench_sqlite.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace nv::report;
using benchband::kColumns;

namespace
{

int rowCount()
{
    const int n = qEnvironmentVariableIntValue("NV_BENCH_ROWS");
    return n > 0 ? n : 100000;
}

QString connectionString(const QString &dbPath)
{
    return QStringLiteral("Provider=SQLite;Data Source=%1").arg(dbPath);
}

void fill(const QString &dbPath, int rows)
{
    nv::db::Connection c;
    c.setConnectionString(connectionString(dbPath));
    c.open();
    QString create = QStringLiteral("CREATE TABLE T (N INTEGER");
    QString select = QStringLiteral("n");
    for (int k = 1; k <= kColumns; ++k) {
        create += QStringLiteral(", K%1 TEXT").arg(k);
        select += QStringLiteral(", 'Satır ' || (n + 1) || ' kolon %1'").arg(k);
    }
    c.execute(create + u')');
    c.execute(QStringLiteral("INSERT INTO T WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT "
                             "n + 1 FROM c WHERE n < %1) SELECT %2 FROM c")
                  .arg(rows - 1)
                  .arg(select));
}

const QString Select = QStringLiteral("SELECT K1, K2, K3, K4, K5, K6, K7, K8 FROM T ORDER BY N");

double ours(const QString &dbPath, const QString &pdf)
{
    QElapsedTimer t;
    t.start();
    nv::db::Connection c;
    c.setConnectionString(connectionString(dbPath));
    nv::db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(Select);
    ds.open();
    Report report;
    benchband::buildLayout(report);
    DataSetSource source(&ds);
    ReportEngine engine(report);
    engine.bindSource(QStringLiteral("MasterDataSet"), &source);
    if (!engine.prepare()) {
        std::fprintf(stderr, "prepare failed: %s\n", qPrintable(engine.errorText()));
        return 0;
    }
    exportPdf(engine.prepared(), pdf);
    return t.elapsed() / 1000.0;
}

// The same texts at the places the layout gives them, page by page, as the rows are read.
double bare(const QString &dbPath, const QString &pdf, int rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = benchdb::bareForwardQuery(dbPath, Select);

    Report report;
    benchband::buildLayout(report);
    const Page &page = *report.pages().at(0);
    const double left = page.leftMarginMm * PixelsPerMm;
    const double top = page.topMarginMm * PixelsPerMm;
    const double height = page.contentSize().height();
    constexpr double band = 20, titleHeight = 40, cell = 130;
    // Rows a page holds under the header and above the footer.
    const int firstRows = int((height - band - titleHeight - band) / band);
    const int rowsPerPage = int((height - band - band) / band);
    const int pages =
        rows <= firstRows ? 1 : 1 + (rows - firstRows + rowsPerPage - 1) / rowsPerPage;

    QPdfWriter writer(pdf);
    writer.setResolution(600);
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    const double scale = writer.resolution() / PixelsPerInch;
    const auto font = [&](double size, bool bold) {
        TextFont tf;
        tf.size = size;
        tf.style = bold ? Bold : 0;
        QFont f = toQFont(tf);
        f.setPointSizeF(f.pointSizeF() * PixelsPerInch / writer.resolution());
        return f;
    };
    const QFont titleFont = font(16, false), headerFont = font(8, true), dataFont = font(8, false),
                footerFont = font(10, false);
    const int dataFlags = alignmentFlags(HAlign::Left, VAlign::Center, false);
    const int headerFlags = alignmentFlags(HAlign::Left, VAlign::Top, true);
    p.scale(scale, scale);
    int line = 0;
    for (int n = 1; n <= pages; ++n) {
        if (n > 1)
            writer.newPage();
        double y = top;
        if (n == 1) {
            p.setFont(titleFont);
            p.drawText(QRectF(left, y, 1000, 32), headerFlags, QStringLiteral("Misafir Listesi"));
            y += titleHeight;
        }
        p.setFont(headerFont);
        for (int c = 0; c < kColumns; ++c)
            p.drawText(QRectF(left + c * cell, y, 128, band), headerFlags,
                       QStringLiteral("Kolon %1").arg(c + 1));
        y += band;
        p.setFont(dataFont);
        for (int r = 0; r < (n == 1 ? firstRows : rowsPerPage) && q.next(); ++r, y += band) {
            ++line;
            for (int c = 0; c < kColumns; ++c) {
                const QRectF g(left + c * cell, y, 128, band);
                if (c == 0 && line % 2 == 0)
                    p.fillRect(g, QColor(235, 235, 235));
                p.drawText(g, dataFlags, q.value(c).toString());
            }
        }
        p.setFont(footerFont);
        p.drawText(QRectF(left + 800, top + height - band, 200, band),
                   alignmentFlags(HAlign::Right, VAlign::Top, true),
                   QStringLiteral("Sayfa : %1/%2").arg(n).arg(pages));
    }
    p.end();
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rows = rowCount();
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("bench.db"));
    std::printf("filling %d rows of %d text fields...\n", rows, kColumns);
    fill(dbPath, rows);
    const QString oursPdf = dir.filePath(QStringLiteral("ours.pdf"));
    const QString barePdf = dir.filePath(QStringLiteral("bare.pdf"));
    bench::ChildSamples oursS, bareS;
    bench::alternateInChildren([&] { return bare(dbPath, barePdf, rows); },
                               [&] { return ours(dbPath, oursPdf); }, bareS, oursS);
    std::printf("band report of %d rows to PDF (ours %lld bytes, bare %lld bytes):\n", rows,
                QFileInfo(oursPdf).size(), QFileInfo(barePdf).size());
    bench::printChildren("bare QSqlQuery + QPainter on QPdfWriter",
                         "our dataset + band engine + PDF",
                         "our peak RSS (goal <= 200 MB at 100k rows)", bareS, oursS);
    return 0;
}
