// xlsx_export_bench: NV_BENCH_ROWS rows (100,000 unless told) of 10 fields (texts, numbers,
// dates) from a SQLite file to an .xlsx file: our forward-only dataset and exporter (heading,
// rows, summary, fitted widths; the rows streamed to the file as they are read), beside the
// bare libraries (a forward-only QSqlQuery and libxlsxwriter in its constant-memory mode
// writing the same cells with the same formats). Each run is a child process of its own, so
// its peak RSS is its own; the two take turns for NV_BENCH_ROUNDS rounds (at least 4); min and
// median of the time and of the peak RSS. Goals: ours within twice the bare time; at 1,000,000
// rows a peak RSS of at most 500 MB.
#include "output/export/excel_export.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include "bench_child.h"
#include "bench_sqlite.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>

using nv::db::FieldKind;

namespace
{

int rowCount()
{
    const int n = qEnvironmentVariableIntValue("NV_BENCH_ROWS");
    return n > 0 ? n : 100000;
}

void fill(nv::db::Connection &c, int rows)
{
    const auto &d = c.dialect();
    const QString text = d.columnType(FieldKind::WideString, 40);
    const QString number = d.columnType(FieldKind::Float);
    c.execute(QStringLiteral("CREATE TABLE B (KODU %1, ADI %1, SEHIR %1, TUTAR %2, KUR %2, "
                             "ADET %3, BAKIYE %2, GIRIS %4, CIKIS %4, NOTU %1)")
                  .arg(text, number, d.columnType(FieldKind::Integer),
                       d.columnType(FieldKind::DateTime)));
    c.execute(QStringLiteral("INSERT INTO B WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT "
                             "n + 1 FROM c WHERE n < ") +
              QString::number(rows - 1) +
              QStringLiteral(
                  ") SELECT printf('K%06d', n), 'Misafir Şükrü ' || n, "
                  "CASE n % 4 WHEN 0 THEN 'İstanbul' WHEN 1 THEN 'Muğla' WHEN 2 THEN 'Şanlıurfa' "
                  "ELSE 'Çanakkale' END, n * 1.25, 30.5 + n % 7, n % 5 + 1, n * -0.5, "
                  "datetime('2024-01-01 14:00:00', '+' || (n * 600) || ' seconds'), "
                  "datetime('2024-01-01 14:00:00', '+' || (n * 600 + 259200) || ' seconds'), "
                  "CASE WHEN n % 3 THEN '=1+1' ELSE 'İĞ not' END FROM c"));
}

// The same cells through the bare libraries: a forward-only QSqlQuery and libxlsxwriter in its
// constant-memory mode (titles, rows by kind, sums, widths).
double bare(const QString &dbPath, const QString &path)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = benchdb::bareForwardQuery(dbPath, QStringLiteral("SELECT * FROM B"));
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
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
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    // Kinds as the columns are declared: texts 0-2 and 9, dates 7-8, numbers the rest.
    const auto isDate = [](int c) { return c == 7 || c == 8; };
    const auto isText = [](int c) { return c <= 2 || c == 9; };
    std::vector<int> widths(size_t(n), 0);
    std::vector<double> sums(size_t(n), 0);
    for (int c = 0; c < n; ++c)
        worksheet_write_string(ws, 4, lxw_col_t(c), rec.fieldName(c).toUtf8().constData(), title);
    int row = 5;
    for (; q.next(); ++row) {
        for (int c = 0; c < n; ++c) {
            const QVariant v = q.value(c);
            if (isDate(c)) {
                const QByteArray d = v.toString().toLatin1();
                lxw_datetime x{};
                std::sscanf(d.constData(), "%d-%d-%d %d:%d:%lf", &x.year, &x.month, &x.day,
                            &x.hour, &x.min, &x.sec);
                worksheet_write_datetime(ws, lxw_row_t(row), lxw_col_t(c), &x, date);
            } else if (isText(c)) {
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
        if (!isText(c) && !isDate(c))
            worksheet_write_formula_num(ws, lxw_row_t(row), lxw_col_t(c),
                                        QStringLiteral("=SUM(%16:%1%2)")
                                            .arg(nv::xlsx::columnLetters(c))
                                            .arg(row)
                                            .toUtf8()
                                            .constData(),
                                        data, sums[size_t(c)]);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[size_t(c)] + 1.0, nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "bare libxlsxwriter failed\n");
    q.finish();
    return t.elapsed() / 1000.0;
}

double ours(const QString &dbPath, const QString &path)
{
    QElapsedTimer t;
    t.start();
    nv::db::Connection c;
    c.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1").arg(dbPath));
    nv::db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(QStringLiteral("SELECT * FROM B"));
    // An export reads its rows once, in order.
    ds.setForwardOnly(true);
    ds.open();
    QList<nv::db::Field *> fields;
    for (int i = 0; i < ds.fieldCount(); ++i)
        fields << ds.fields(i);
    nv::output::SaveExcelRows(path, QStringLiteral("Norvani"), ds, fields,
                              nv::output::ExcelRprSettings(), true, QStringLiteral("Misafirler"));
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = rowCount();
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("bench.db"));
    {
        nv::db::Connection c;
        c.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1").arg(dbPath));
        c.open();
        std::printf("filling %d rows of 10 fields...\n", rows);
        fill(c, rows);
    }
    const QString oursPath = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString barePath = dir.filePath(QStringLiteral("bare.xlsx"));
    bench::ChildSamples oursS, bareS;
    bench::alternateInChildren([&] { return bare(dbPath, barePath); },
                               [&] { return ours(dbPath, oursPath); }, bareS, oursS);
    std::printf("%d rows of 10 fields to xlsx (ours %lld bytes, bare %lld bytes):\n", rows,
                QFileInfo(oursPath).size(), QFileInfo(barePath).size());
    bench::printChildren("bare QSqlQuery + libxlsxwriter (constant memory)",
                         "our dataset + export + save", "our peak RSS (goal <= 500 MB at 1M rows)",
                         bareS, oursS, " (goal under 2)");
    return 0;
}
