// grid_xlsx_bench: a table view of 100,000 rows of 10 columns (texts, whole numbers, amounts,
// dates) from a SQLite file to an .xlsx workbook through the grid's export walk, beside bare
// libxlsxwriter (constant-memory mode) writing the same cells from the same dataset with the
// same formats. The two take turns for NV_BENCH_ROUNDS rounds (at least 4); min and median.
// Goals: at least 40,000 rows a second, and at least half the bare library's rate.
#include "bench_rounds.h"
#include "bench_sqlite.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "platform/grid/xlsx/grid_xlsx_export.h"
#include "platform/xlsx/xlsx_writer.h"

#include <xlsxwriter.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace nv;

namespace
{
constexpr int kRows = 100000;
// Must equal the table's column count (ID plus nine), because bareWorkbook writes fields 0 to
// kColumns − 1.
constexpr int kColumns = 10;

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Fills SATIS inside a single transaction; without BEGIN/COMMIT each of the 100,000 inserts would
// be committed on its own.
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
    // Example row i = 5: KOD "K-0005", ADET 5, TUTAR 1.25, KDV 0.625, TARIH 09:50 on the first
    // day. Rows where i is a multiple of 3 get a null QString for NOTLAR.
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

// The bare library: the same cells, typed as the export types them, the captions bold.
void bareWorkbook(const db::DataSet &ds, const QString &path)
{
    lxw_workbook_options options{};
    // In constant-memory mode, libxlsxwriter writes each row to disk as it goes, so rows must be
    // written in increasing order; the loops below keep that order.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sayfa1");
    lxw_format *captions = workbook_add_format(wb);
    format_set_bold(captions);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy hh:mm");
    // The captions take worksheet row 0, so data record r goes to row r + 1.
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), ds.fields(c)->fieldName().toUtf8().constData(),
                               captions);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const QVariant v = ds.fieldValue(r, c);
            // Null values, such as the empty NOTLAR cells, are left as blank cells rather than
            // written.
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::QString:
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c),
                                       v.toString().toUtf8().constData(), nullptr);
                break;
            case QMetaType::QDateTime: {
                const QDateTime d = v.toDateTime();
                // Year, month, day, hour and minute are passed as integers and the seconds as a
                // double, as lxw_datetime expects.
                lxw_datetime x{d.date().year(), d.date().month(), d.date().day(),
                               d.time().hour(), d.time().minute(), double(d.time().second())};
                worksheet_write_datetime(ws, lxw_row_t(r + 1), lxw_col_t(c), &x, date);
                break;
            }
            default:
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
            }
        }
    // The workbook is only written out at close, so a failure appears here and is reported but
    // does not stop the run.
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "bare libxlsxwriter failed\n");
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
    // Only the dataset open is timed here, and it is printed apart from the export rounds.
    ds.open();
    const double opened = seconds(t);
    grid::DataSource source;
    source.setDataSet(&ds);
    grid::TableView view;
    // The export reads its cells through this controller and its data source; the view is never
    // shown.
    view.controller()->setDataSource(&source);

    bench::Samples ours, bare;
    bench::alternate(
        bench::rounds(),
        [&] {
            t.restart();
            bareWorkbook(ds, dir.filePath("bare.xlsx"));
            // Samples are kept in milliseconds.
            bare.add(seconds(t) * 1000);
        },
        [&] {
            t.restart();
            grid::exportWorkbook(*view.controller(), dir.filePath("grid.xlsx"));
            ours.add(seconds(t) * 1000);
        });

    // Rates come from the median times: a median of 2,000 ms gives 100,000 × 1000 / 2000 = 50,000
    // rows a second.
    const double ourRate = kRows * 1000.0 / ours.median(), bareRate = kRows * 1000.0 / bare.median();
    std::printf("grid_xlsx_bench: %d rows of %d columns (dataset opened in %.2f s)\n", kRows,
                kColumns, opened);
    bench::print("grid export walk to xlsx", ours);
    bench::print("bare libxlsxwriter, same cells", bare);
    std::printf("  median rates: ours %.0f rows/s (goal 40000), bare %.0f rows/s; ours at %.0f%% "
                "(goal 50%%)\n",
                ourRate, bareRate, 100.0 * ourRate / bareRate);
    // Both goals must hold: at least 40,000 rows a second, and no less than half the bare
    // library's median rate.
    return ourRate >= 40000 && ourRate >= bareRate / 2 ? 0 : 1;
}
