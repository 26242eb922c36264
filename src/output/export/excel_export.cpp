// The dataset and grid exports to Excel and the CSV export: settings, files, the busy state
// and the desktop's opener around what the exporter writes.
#include "output/export/excel_export.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/ado/std_ado_window.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/form_registry.h"
#include "forms/prompts/wait_window.h"
#include "output/values/output_state.h"
#include "platform/error.h"
#include "platform/text/codec.h"
#include "platform/text/csv_text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

namespace nv::output {

namespace {

// Settings section holding the export switches read below. The ledger step reads its
// quantity-column switch from a section with this same name.
const QString ExcelSection = QStringLiteral("Excel");

// The busy cursor for the export; the default cursor and the loading window closed at its end,
// however it ends.
class BusyScope
{
public:
    BusyScope() { forms::ShowBusyCursor(); }
    // Runs on a normal return and while an exception unwinds, so a failed write still restores the
    // cursor and closes the loading window.
    ~BusyScope() { forms::HideBusy(); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

// Turns a null dataset into an Error before the busy cursor is shown or anything is written.
// Callers keep the reference and never test for null again.
db::DataSet &required(db::DataSet *ds)
{
    if (!ds)
        throw Error(QStringLiteral("Aktarılacak veri kümesi yok"));
    return *ds;
}

// Every field in index order, hidden ones included. It gives the full dataset export its columns
// and the two-argument CSV overload its fields.
QList<db::Field *> allFields(const db::DataSet &ds)
{
    QList<db::Field *> fields;
    for (int i = 0; i < ds.fieldCount(); ++i)
        fields << ds.fields(i);
    return fields;
}

// Only the fields whose visible flag is set, in index order. These are the grid export's columns,
// so hidden grid columns stay out of both the workbook and the CSV.
QList<db::Field *> visibleFields(const db::DataSet &ds)
{
    QList<db::Field *> fields;
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (ds.fields(i)->visible)
            fields << ds.fields(i);
    return fields;
}

// Hands the written file to the desktop's opener, with the file's own folder as the working
// folder.
void openWritten(const QString &path)
{
    forms::OpenDocument(path, QFileInfo(path).absolutePath());
}

// Builds one cell. The text goes through fmt::csvFormulaGuard first, and that result is what gets
// quoted. Every value ends with ";", the last one on a line included. For text the guard leaves
// unchanged, a"b becomes "a""b";.
QString csvValue(const QString &text)
{
    QString s = fmt::csvFormulaGuard(text);
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + QStringLiteral("\";");
}

} // namespace

QString ExcelSheetName(const QString &title)
{
    static const QString dropped = QStringLiteral(",\\/*[]?():\"'");
    // Characters are dropped before the 30-character cut, so the cut counts only kept characters.
    // The trim runs after the cut, so a blank the cut leaves at the end is removed too.
    QString name;
    for (const QChar c : title)
        if (!dropped.contains(c))
            name += c;
    // It names the file too: no blank before its extension.
    name = name.left(30).trimmed();
    // Nothing left is no name a sheet can have.
    return name.isEmpty() ? QStringLiteral("Norvani") : name;
}

QString ExportDatasetToExcel(db::DataSet *dataSet, const QString &title)
{
    db::DataSet &ds = required(dataSet);
    BusyScope busy;
    // Declared after BusyScope, so it is destroyed first. FSDM->q is closed before the busy cursor
    // is hidden, whether the export returns or throws. An exception from close is swallowed
    // because this runs in a destructor.
    struct CloseQ
    {
        ~CloseQ()
        {
            try {
                if (core::FSDM && core::FSDM->q)
                    core::FSDM->q->close();
            } catch (...) {
            }
        }
    } closeQ;
    // A missing key reads as "0", which means the file is opened. Any other stored value keeps it
    // closed. This export uses ReadConfig, while the grid export uses the per-computer
    // ReadPcConfig.
    const bool visible = core::ReadConfig(ExcelSection, QStringLiteral("Exceli Açmadan Kaydet"),
                                          QStringLiteral("0"))
                         == QLatin1String("0");
    // One fixed name serves as both the sheet name and the file name, so every dataset export
    // writes to the same path in the export folder.
    const QString sheetName = QStringLiteral("Norvani");
    const QString path = core::ExportFolder() + sheetName + QStringLiteral(".xlsx");
    // No reformat is passed, so SaveExcelRows streams the rows whenever the row settings allow it.
    SaveExcelRows(path, sheetName, ds, allFields(ds), outputState().ExcelRpr,
                  core::gv().ExcelBackgroundColours, title);
    if (visible)
        openWritten(path);
    return path;
}

QString ExportGridToExcel(db::DataSet *dataSet, const QString &title)
{
    db::DataSet &ds = required(dataSet);
    BusyScope busy;
    const QString sheetName = ExcelSheetName(title);
    const QList<db::Field *> fields = visibleFields(ds);
    // The CSV switch is checked first. When it is "1", the xlsx settings below are never read, and
    // the sheet name becomes the file name. CsvFileName turns a title "Cari Liste" into "CARI
    // LISTE.csv".
    if (core::ReadPcConfig(ExcelSection, QStringLiteral("CSV formatinda kaydet"),
                           QStringLiteral("0"))
        == QLatin1String("1"))
        return ExportDatasetToCsv(core::ExportFolder() + sheetName, &ds, fields);

    const bool visible = core::ReadPcConfig(ExcelSection, QStringLiteral("Exceli acmadan kaydet"),
                                            QStringLiteral("0"))
                         == QLatin1String("0");
    // Ledger formatting is chosen by whether a form named FMuavin exists at this moment, not by
    // anything in the dataset.
    const bool ledger = forms::FindForm(QStringLiteral("FMuavin")) != nullptr;
    // The trial-balance step reads its totals from q5's fields, so q5 is only used while it is
    // open.
    db::DataSet *totals =
        core::FSDM && core::FSDM->q5 && core::FSDM->q5->isActive() ? core::FSDM->q5 : nullptr;
    // Left empty when neither step applies, which lets SaveExcelRows stream rows to the file. A
    // non-empty reformat makes it keep the whole sheet until every row is in.
    ExcelReformat reformat;
    if (ledger || totals)
        reformat = [&](xlsx::Worksheet &sheet, int rows) {
            if (ledger)
                FormatLedger(sheet, rows);
            if (totals)
                FormatTrialBalance(sheet, rows, *totals);
        };
    const QString path = core::ExportFolder() + sheetName + QStringLiteral(".xlsx");
    SaveExcelRows(path, sheetName, ds, fields, outputState().ExcelRpr,
                  core::gv().ExcelBackgroundColours, title, reformat);
    if (visible)
        openWritten(path);
    return path;
}

QString CsvFileName(const QString &fileName)
{
    // cut is one past the last slash of either kind, or 0 when there is none, so the folder part
    // is kept exactly as given. For "C:\Out\rapor.xls.rpr", the name "RAPOR.XLS.RPR" becomes
    // "RAPOR.RPR", then "RAPOR", and the result is "C:\Out\RAPOR.csv".
    const qsizetype cut = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\')) + 1;
    QString name = fileName.mid(cut).toUpper();
    name.remove(QStringLiteral(".XLS"));
    name.remove(QStringLiteral(".RPR"));
    return fileName.left(cut) + name + QStringLiteral(".csv");
}

QString ExportDatasetToCsv(const QString &fileName, db::DataSet *dataSet)
{
    return ExportDatasetToCsv(fileName, dataSet, allFields(required(dataSet)));
}

QString ExportDatasetToCsv(const QString &fileName, db::DataSet *dataSet,
                           const QList<db::Field *> &fields)
{
    db::DataSet &ds = required(dataSet);
    // Rows are read from the current position, so a closed dataset is refused before any file name
    // is built.
    if (!ds.isActive())
        throw Error(QStringLiteral("CSV'ye aktarılacak veri kümesi açık değil"));
    const QString path = CsvFileName(fileName);
    // The whole file is built in memory first, so nothing is written while rows are still being
    // read.
    QString text;
    for (const db::Field *f : fields)
        text += csvValue(f->fieldName());
    text += QStringLiteral("\r\n");
    // Controls stay off during the walk. They are turned back on on both exits, and the rethrow
    // keeps the original reading error.
    ds.disableControls();
    try {
        // Starts at the current row, not the first, and leaves the dataset at eof.
        for (; !ds.eof(); ds.next()) {
            for (const db::Field *f : fields)
                text += csvValue(f->asString());
            text += QStringLiteral("\r\n");
        }
    } catch (...) {
        ds.enableControls();
        throw;
    }
    ds.enableControls();

    // QSaveFile writes to a temporary file and replaces path only on commit. A failed write leaves
    // any earlier file at that path in place, and the Error carries its errorString.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(codec::toAnsi(text)) < 0 || !file.commit())
        throw Error(QStringLiteral("CSV dosyası yazılamadı: %1 (%2)")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));

    // The default "0" means the CSV is not opened. Only a stored "1" opens it, after a pause from
    // WaitBeforeOpening.
    if (core::ReadPcConfig(ExcelSection, QStringLiteral("CSV formatini Open Office ile ac"),
                           QStringLiteral("0"))
        == QLatin1String("1")) {
        WaitBeforeOpening(1000);
        openWritten(path);
    }
    return path;
}

void InstallExcelExport()
{
    // The hook drops the path ExportGridToExcel returns. List windows only get its side effects
    // and any exception it throws.
    forms::stdAdoOutputHooks().exportExcel = [](db::DataSet *ds, const QString &title) {
        ExportGridToExcel(ds, title);
    };
}

} // namespace nv::output
