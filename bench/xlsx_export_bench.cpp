// xlsx_export_bench: 100,000 rows of 10 fields (texts, numbers, dates) from a SQLite dataset to
// an .xlsx file, through the exporter's row writer and the workbook writer, beside bare
// libxlsxwriter writing the same cells from the same dataset with the same formats.
//
// Prints the seconds of the dataset's open, of our export (rows, summary, fitted widths, save)
// and of the bare library, and the ratio of the two exports. The goal: ours under 5 s and within
// twice the bare library's time.
#include "output/export/excel_export.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>

using nv::db::FieldKind;

namespace {

constexpr int kRows = 100000;

void fill(nv::db::Connection &c)
{
    const auto &d = c.dialect();
    const QString text = d.columnType(FieldKind::WideString, 40);
    const QString number = d.columnType(FieldKind::Float);
    c.execute(QStringLiteral("CREATE TABLE B (KODU %1, ADI %1, SEHIR %1, TUTAR %2, KUR %2, "
                             "ADET %3, BAKIYE %2, GIRIS %4, CIKIS %4, NOTU %1)")
                  .arg(text, number, d.columnType(FieldKind::Integer),
                       d.columnType(FieldKind::DateTime)));
    const QStringList cities = {QStringLiteral("İstanbul"), QStringLiteral("Muğla"),
                                QStringLiteral("Şanlıurfa"), QStringLiteral("Çanakkale")};
    const QDateTime start(QDate(2024, 1, 1), QTime(14, 0));
    c.beginTrans();
    for (int r = 0; r < kRows; ++r)
        c.execute(QStringLiteral("INSERT INTO B VALUES (:K, :A, :S, :T, :R, :N, :B, :G, :C, :O)"),
                  {{"K", QStringLiteral("K%1").arg(r, 6, 10, QChar(u'0'))},
                   {"A", QStringLiteral("Misafir Şükrü %1").arg(r)},
                   {"S", cities[r % cities.size()]},
                   {"T", r * 1.25},
                   {"R", 30.5 + r % 7},
                   {"N", r % 5 + 1},
                   {"B", r * -0.5},
                   {"G", start.addSecs(qint64(r) * 600)},
                   {"C", start.addSecs(qint64(r) * 600 + 86400 * 3)},
                   {"O", r % 3 ? QStringLiteral("=1+1") : QStringLiteral("İĞ not")}});
    c.commitTrans();
}

// The same cells through libxlsxwriter alone: titles, rows by kind, sums, widths.
double bare(nv::db::DataSet &ds, const QString &path)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Norvani");
    lxw_format *title = workbook_add_format(wb);
    format_set_font_name(title, "Arial");
    format_set_bold(title);
    format_set_font_color(title, 0xFFFFFF);
    format_set_pattern(title, LXW_PATTERN_SOLID);
    format_set_bg_color(title, 0x004080);
    lxw_format *data = workbook_add_format(wb);
    format_set_font_name(data, "Arial");
    format_set_font_size(data, 8);
    format_set_pattern(data, LXW_PATTERN_SOLID);
    format_set_bg_color(data, 0xFFFFCC);
    lxw_format *date = workbook_add_format(wb);
    format_set_font_name(date, "Arial");
    format_set_font_size(date, 8);
    format_set_pattern(date, LXW_PATTERN_SOLID);
    format_set_bg_color(date, 0xFFFFCC);
    format_set_num_format(date, "dd.mm.yyyy hh:mm:ss");
    const int n = ds.fieldCount();
    std::vector<int> widths(size_t(n), 0);
    std::vector<double> sums(size_t(n), 0);
    for (int c = 0; c < n; ++c)
        worksheet_write_string(ws, 4, lxw_col_t(c), ds.fields(c)->fieldName().toUtf8().constData(),
                               title);
    int row = 5;
    ds.first();
    for (; !ds.eof(); ds.next(), ++row) {
        for (int c = 0; c < n; ++c) {
            const nv::db::Field *f = ds.fields(c);
            const QVariant v = f->value();
            if (nv::db::isDateKind(f->dataType())) {
                const QDateTime dt = v.toDateTime();
                lxw_datetime x = {dt.date().year(), dt.date().month(), dt.date().day(),
                                  dt.time().hour(), dt.time().minute(), double(dt.time().second())};
                worksheet_write_datetime(ws, lxw_row_t(row), lxw_col_t(c), &x, date);
            } else if (nv::db::isTextKind(f->dataType())) {
                const QString s = v.toString();
                widths[size_t(c)] = std::max(widths[size_t(c)], int(s.size()));
                worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(c), s.toUtf8().constData(),
                                       data);
            } else {
                sums[size_t(c)] += v.toDouble();
                worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(c), v.toDouble(), data);
            }
        }
    }
    for (int c = 0; c < n; ++c) {
        if (!nv::db::isTextKind(ds.fields(c)->dataType()) && !nv::db::isDateKind(ds.fields(c)->dataType()))
            worksheet_write_formula_num(
                ws, lxw_row_t(row), lxw_col_t(c),
                QStringLiteral("=SUM(%16:%1%2)").arg(nv::xlsx::columnLetters(c)).arg(row)
                    .toUtf8()
                    .constData(),
                data, sums[size_t(c)]);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[size_t(c)] + 1.0, nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "bare libxlsxwriter failed\n");
    return t.elapsed() / 1000.0;
}

double ours(nv::db::DataSet &ds, const QString &path)
{
    QElapsedTimer t;
    t.start();
    nv::xlsx::Workbook book;
    nv::xlsx::Worksheet &sheet = book.addWorksheet(QStringLiteral("Norvani"));
    QList<nv::db::Field *> fields;
    for (int i = 0; i < ds.fieldCount(); ++i)
        fields << ds.fields(i);
    const auto written =
        nv::output::WriteExcelRows(book, sheet, ds, fields, nv::output::ExcelRprSettings(), true);
    nv::output::WriteExcelHeading(sheet, written.fields, QStringLiteral("Misafirler"));
    book.save(path);
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    nv::db::Connection c;
    c.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1;Persist Security Info=False")
                              .arg(dir.filePath(QStringLiteral("bench.db"))));
    c.open();
    std::printf("filling %d rows of 10 fields...\n", kRows);
    fill(c);

    nv::db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(QStringLiteral("SELECT * FROM B"));
    QElapsedTimer t;
    t.start();
    ds.open();
    const double open = t.elapsed() / 1000.0;

    const QString oursPath = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString barePath = dir.filePath(QStringLiteral("bare.xlsx"));
    // Each twice, the better time of the two.
    double o = 1e9, b = 1e9;
    for (int i = 0; i < 2; ++i) {
        o = std::min(o, ours(ds, oursPath));
        b = std::min(b, bare(ds, barePath));
    }
    std::printf("dataset open (%d rows):        %6.2f s\n", ds.recordCount(), open);
    std::printf("our export (rows + save):      %6.2f s  (%lld bytes)\n", o,
                QFileInfo(oursPath).size());
    std::printf("bare libxlsxwriter, same cells: %6.2f s  (%lld bytes)\n", b,
                QFileInfo(barePath).size());
    std::printf("ratio ours / bare:             %6.2f  (goal: under 5 s, ratio under 2)\n", o / b);
    return o < 5.0 && o / b < 2.0 ? 0 : 1;
}
