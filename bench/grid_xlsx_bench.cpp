// grid_xlsx_bench: a table view of 100,000 rows of 10 columns (texts, whole numbers, amounts,
// dates) from a SQLite file to an .xlsx workbook through the grid's export walk, beside the
// bare workbook writer (nv_xlsx) writing the same cells from the same dataset with the same
// formats. Goals: at least 40,000 rows a second, and at least half the bare writer's rate.
#include "bench_sqlite.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "platform/grid/xlsx/grid_xlsx_export.h"
#include "platform/xlsx/xlsx_writer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace nv;

namespace
{
constexpr int kRows = 100000;
constexpr int kColumns = 10;

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

void fill(db::Connection &conn)
{
    const db::Dialect &d = conn.dialect();
    const QString text = d.columnType(db::FieldKind::WideString, 40);
    conn.execute("CREATE TABLE SATIS (ID INTEGER PRIMARY KEY, AD " + text + ", SEHIR " + text +
                 ", KOD " + text + ", ADET INTEGER, STOK INTEGER, TUTAR " +
                 d.columnType(db::FieldKind::BCD) + ", KDV " + d.columnType(db::FieldKind::BCD) +
                 ", TARIH " + d.columnType(db::FieldKind::DateTime) + ", NOTLAR " + text + ")");
    conn.execute("BEGIN");
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
    for (int i = 0; i < kRows; ++i)
        conn.execute("INSERT INTO SATIS VALUES (:I, :A, :S, :K, :N, :M, :T, :V, :D, :X)",
                     {{"I", i + 1},
                      {"A", QString::fromUtf8("Müşteri %1").arg(i)},
                      {"S", QString::fromUtf8("Şehir %1").arg(i % 81)},
                      {"K", QString("K-%1").arg(i % 997, 4, 10, QChar('0'))},
                      {"N", i % 50},
                      {"M", i % 1234},
                      {"T", double(i % 10000) / 4.0},
                      {"V", double(i % 100) / 8.0},
                      {"D", start.addSecs(qint64(i) * 600)},
                      {"X", i % 3 ? QString("not %1").arg(i) : QString()}});
    conn.execute("COMMIT");
}

// The bare writer: the same cells, typed as the export types them, the captions bold.
void bareWorkbook(const db::DataSet &ds, const QString &path)
{
    xlsx::Workbook book;
    xlsx::Worksheet &sheet = book.addWorksheet(QStringLiteral("Sayfa1"));
    xlsx::Format bold;
    bold.bold = true;
    const int captions = book.format(bold);
    xlsx::Format day;
    day.numberFormat = QStringLiteral("dd.mm.yyyy hh:mm");
    const int date = book.format(day);
    for (int c = 0; c < kColumns; ++c)
        sheet.writeText(0, c, ds.fields(c)->fieldName(), captions);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const QVariant v = ds.fieldValue(r, c);
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::QString:
                sheet.writeText(r + 1, c, v.toString());
                break;
            case QMetaType::QDateTime:
                sheet.writeDateTime(r + 1, c, v.toDateTime(), date);
                break;
            default:
                sheet.writeNumber(r + 1, c, v.toDouble());
            }
        }
    book.save(path);
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    db::Connection conn;
    benchdb::openFile(conn, dir);
    fill(conn);
    db::DataSet ds;
    ds.setConnection(&conn);
    ds.setCommandText("SELECT * FROM SATIS ORDER BY ID");
    QElapsedTimer t;
    t.start();
    ds.open();
    const double opened = seconds(t);
    grid::DataSource source;
    source.setDataSet(&ds);
    grid::TableView view;
    view.controller()->setDataSource(&source);

    // Each runs three times, in turn; the best time of each counts (the first run of either
    // pays for the memory the process takes).
    double ours = 1e9, bare = 1e9;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        grid::exportWorkbook(*view.controller(), dir.filePath("grid.xlsx"));
        ours = std::min(ours, seconds(t));
        t.restart();
        bareWorkbook(ds, dir.filePath("bare.xlsx"));
        bare = std::min(bare, seconds(t));
    }

    const double ourRate = kRows / ours, bareRate = kRows / bare;
    std::printf("grid_xlsx_bench: %d rows of %d columns (dataset opened in %.2f s)\n", kRows,
                kColumns, opened);
    std::printf("  grid export walk to xlsx (best of 3): %.2f s, %.0f rows/s (goal 40000 rows/s)\n", ours,
                ourRate);
    std::printf("  bare nv_xlsx writer, same cells (best of 3): %.2f s, %.0f rows/s\n", bare, bareRate);
    std::printf("  ours at %.0f%% of the bare rate (goal 50%%)\n", 100.0 * ourRate / bareRate);
    return ourRate >= 40000 && ourRate >= bareRate / 2 ? 0 : 1;
}
