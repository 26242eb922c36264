#pragma once
// Export of a dataset to an Excel workbook (.xlsx in the export folder) with the heading
// block, the ledger and trial-balance formatting of the grid export, and the semicolon-separated
// text file that a per-computer setting chooses instead.
#include "output/values/excel_settings.h"
#include "platform/db/dataset.h"
#include "platform/xlsx/xlsx_writer.h"

#include <QList>
#include <functional>
#include <QString>

namespace nv::output {

// Column letters of a 1-based column number: ≤ 0 "A", 1 to 26 "A" to "Z", two letters up to
// 702 ("ZZ"), and "ZZ" from 703 on.
QString ExcelColumnName(int index);
QString ExcelColumnName2(int index);

// The grid export's sheet name: the title without , \ / * [ ] ? ( ) : " ' and cut to 30
// characters; "Norvani" when nothing is left.
QString ExcelSheetName(const QString &title);
// A Turkish Excel date code ("gg.aa.yyyy") in the invariant form a workbook stores
// ("dd.mm.yyyy"): "g" becomes "d" and "a" becomes "m".
QString ExcelDateFormat(const QString &turkishCode);

// What ExcelRpr writes: the column titles of `fields` on the title row and the dataset's rows
// (from its first; the position is kept) from the data row, with the styles of `settings`
// (the back colours white unless `backColours`), the summary row, fitted widths.
struct ExcelRowsWritten
{
    int fields = 0;
    int rows = 0;
};
ExcelRowsWritten WriteExcelRows(xlsx::Workbook &book, xlsx::Worksheet &sheet, db::DataSet &dataSet,
                   const QList<db::Field *> &fields, const ExcelRprSettings &settings,
                   bool backColours);
// A book of one sheet saved at `path`: the heading block and the rows WriteExcelRows writes.
// The rows go to the file as they are read (with a forward-only dataset only one row is held at
// a time), unless `reformat` is given: it formats the sheet once every row is in (the ledger and
// trial-balance steps), and the sheet is kept whole until then.
using ExcelReformat = std::function<void(xlsx::Worksheet &, int rows)>;
ExcelRowsWritten SaveExcelRows(const QString &path, const QString &sheetName, db::DataSet &dataSet,
                               const QList<db::Field *> &fields, const ExcelRprSettings &settings,
                               bool backColours, const QString &title,
                               const ExcelReformat &reformat = {});
// The heading block over rows 1 to 3, the last column being that of `fieldCount`.
void WriteExcelHeading(xlsx::Worksheet &sheet, int fieldCount, const QString &title);
// The grid export's ledger step (`rows` data rows from row 6) and trial-balance step (the
// totals from `q5`).
void FormatLedger(xlsx::Worksheet &sheet, int rows);
void FormatTrialBalance(xlsx::Worksheet &sheet, int rows, db::DataSet &q5);

// Every field of the dataset, on sheet "Norvani"; the file is the export folder +
// "Norvani.xlsx", opened when Excel/"Exceli Açmadan Kaydet" is "0". Closes FSDM->q at the end.
// Returns the file written.
QString ExportDatasetToExcel(db::DataSet *dataSet, const QString &title);
// The visible fields, on a sheet named after the title (ExcelSheetName), with the ledger step
// while a window "FMuavin" lives and the trial-balance step while FSDM->q5 is open; or, with
// Excel/"CSV formatinda kaydet" set, a CSV file of the visible fields. Returns the file written.
QString ExportGridToExcel(db::DataSet *dataSet, const QString &title);

// The CSV file's name: the name of `fileName` (not its folder) in upper case, with every ".XLS"
// and then every ".RPR" removed, + ".csv".
QString CsvFileName(const QString &fileName);
// Writes every field of the rows from the dataset's current one to its end, which it is left
// at, in the ANSI code page: a line of the names and one line per row, each value as
// "value"; with its double quotes doubled. Opens the file when
// Excel/"CSV formatini Open Office ile ac" is "1". Returns the file written.
QString ExportDatasetToCsv(const QString &fileName, db::DataSet *dataSet);
// The same with only `fields`.
QString ExportDatasetToCsv(const QString &fileName, db::DataSet *dataSet,
                           const QList<db::Field *> &fields);

// Installs ExportGridToExcel as the list windows' Excel export.
void InstallExcelExport();

} // namespace nv::output
