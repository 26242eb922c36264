/*
 * Chooses where a text report goes and sends it there. ReportOutput adjusts the session's list
 * output type for .RPF templates, may open the template for design or handle .RPR templates early,
 * and fills the run's lines. DispatchTarget then maps the template kind, the output type and, for
 * folio templates, the per-computer folio setting onto a ReportTarget that sendTo carries out. The
 * targets are a modal preview, a DOS printer, an Excel or XML export of the detail rows, a UTF-8
 * text file, or the layout host kept in outputState. InstallReportOutput hooks ReportOutput and
 * the default record template into the second window.
 */
#include "output/text/report_output.h"

#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/text/text_templates.h"
#include "core/data/utilities.h"
#include "core/data/values.h"
#include "forms/ado/std_ado_window.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/modal.h"
#include "forms/base/modal_form.h"
#include "forms/prompts/password_prompts.h"
#include "output/text/default_templates.h"
#include "output/print/dos_print.h"
#include "output/print/dos_printer_window.h"
#include "output/export/excel_export.h"
#include "output/values/output_state.h"
#include "output/values/output_values.h"
#include "output/print/printer_codes.h"
#include "output/text/text_report_window.h"
#include "platform/db/xml_rowset.h"
#include "platform/error.h"
#include "platform/print/prn_combo_box.h"
#include "platform/ui/prompt.h"

#include <QFile>
#include <QFileInfo>

namespace nv::output {

namespace {

// Takes the upper-cased name and matches by substring, so a path ending in one of these names
// counts too.
bool isFolioTemplate(const QString &upper)
{
    return upper.contains(QLatin1String("TCIN.RPF")) ||
           upper.contains(QLatin1String("FFATURA.RPF")) ||
           upper.contains(QLatin1String("OZFAT.RPF"));
}

int folioNumber(const QString &text)
{
    bool ok = false;
    // A setting that is not a whole number gives 0, which DispatchTarget sends to the screen.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The template opened in the editor for design.
void OpenTemplateForDesign(const QString &name)
{
    // Only plain template names are opened; any other name throws before the editor starts.
    if (!core::IsPlainTemplateName(name))
        throw Error(QStringLiteral("Gecersiz sablon adi : ") + name);
    forms::OpenInNotepad(core::TemplatePath(name));
}

void callLayoutHost(const LayoutReportCall &call)
{
    const auto &host = outputState().layoutReport;
    // Without an installed layout host the call only shows a message, and nothing is thrown.
    if (!host) {
        core::ShowMsg(QStringLiteral("Tasarım raporu kullanılamıyor : ") + call.name);
        return;
    }
    host(call);
}

// The dataset an export writes; a run without one ends with a clear error.
db::DataSet *exportedRows(const TextReportRun &run)
{
    // Excel and XML export only the detail dataset; the header dataset is never written.
    if (!run.detail)
        throw Error(QStringLiteral("Aktarılacak veri yok : ") + run.templateName);
    return run.detail;
}

void sendTo(const TextReportRun &run, ReportTarget target)
{
    switch (target) {
    case ReportTarget::None:
        return;
    case ReportTarget::Screen:
        ShowTextReport(run);
        return;
    case ReportTarget::DosPrinter:
        PrintTextReportDos(run);
        return;
    case ReportTarget::Excel:
        ExportGridToExcel(exportedRows(run), run.templateName);
        return;
    case ReportTarget::TextFile:
        SaveTextReportToFile(run);
        return;
    case ReportTarget::TextForm:
        ShowTextFormReport(run);
        return;
    case ReportTarget::Layout:
        RunListLayoutReport(run);
        return;
    case ReportTarget::Xml:
        SaveReportAsXml(run);
        return;
    }
}

} // namespace

ReportTarget DispatchTarget(const QString &name, int listOutputType, int folioOutput)
{
    using T = ReportTarget;
    const QString upper = name.toUpper();
    if (isFolioTemplate(upper)) {
        // Folio templates follow only the folio setting and ignore the list output type: 0 and 2
        // go to the screen, 1 to DOS, 3 to Excel, 4 to a file, and any other value goes nowhere.
        switch (folioOutput) {
        case 0:
        case 2:
            return T::Screen;
        case 1:
            return T::DosPrinter;
        case 3:
            return T::Excel;
        case 4:
            return T::TextFile;
        default:
            return T::None;
        }
    }
    const bool rpf = upper.contains(QLatin1String(".RPF"));
    // A name holding both ".RPF" and ".LST" counts as .RPF only.
    const bool lst = !rpf && upper.contains(QLatin1String(".LST"));
    switch (listOutputType) {
    case 0:
        return T::Screen;
    case 1:
        return rpf ? T::Screen : T::TextForm;
    case 2:
        return T::Excel;
    case 3:
        return T::TextFile;
    case 5:
        // Type 5 sends .LST to the layout host and other non-.RPF names to XML; .RPF goes nowhere.
        return rpf ? T::None : lst ? T::Layout : T::Xml;
    case 9:
        // Type 9 prints to DOS except for .LST, which goes nowhere. Type 4 reaches the default and
        // goes nowhere unless ReportOutput already opened the template for design.
        return lst ? T::None : T::DosPrinter;
    default:
        return T::None;
    }
}

bool ReportOutput(const QString &templateName, db::DataSet *header, db::DataSet *detail,
                  const QString &preferredPrinter)
{
    core::DataModuleValues &v = core::gv();
    const QString upper = templateName.toUpper();
    const bool rpf = upper.contains(QLatin1String(".RPF"));
    const bool lst = upper.contains(QLatin1String(".LST"));
    // Both changes stay for the rest of the session.
    if (v.ListOutputType != 9 && rpf)
        v.ListOutputType = 0;
    // In module 8, with the Yazici setting at "1" (its default), .RPF output switches to DOS
    // printing for the session.
    if (rpf && v.ActiveModule == 8 &&
        core::ReadConfig(QStringLiteral("Yazici"),
                         QStringLiteral("Siparis ve Adisyon Direk Dos Ciktisi Ver"),
                         QStringLiteral("1"))
            == QLatin1String("1"))
        v.ListOutputType = 9;

    TextReportRun run;
    run.templateName = templateName;
    run.header = header;
    run.detail = detail;
    run.preferredPrinter = preferredPrinter;

    // A template that reaches here at type 4 and passes the design password opens in the editor;
    // nothing is output and false is returned.
    if ((rpf || lst) && v.ListOutputType == 4 &&
        forms::CheckKeyPassword(QStringLiteral("Liste Çıktı Tasarımı"))) {
        OpenTemplateForDesign(templateName);
        return false;
    }
    // At types 2 and 1, .RPR templates skip FillTextReport: type 2 exports the detail rows to
    // Excel, type 1 goes to the layout host as a text form, and other types continue below.
    if (upper.contains(QLatin1String(".RPR"))) {
        if (v.ListOutputType == 2) {
            ExportGridToExcel(exportedRows(run), templateName);
            return true;
        }
        if (v.ListOutputType == 1) {
            ShowTextFormReport(run);
            return true;
        }
    }

    // The lines are filled before dispatch, also for targets such as Excel, XML or Layout that use
    // only the datasets.
    FillTextReport(run);
    // The folio setting is read only for folio templates; for others the 0 is unused.
    const int folio =
        isFolioTemplate(upper)
            ? folioNumber(core::ReadPcConfig(
                  QStringLiteral("Printer"),
                  QStringLiteral("Folyo ve Fatura Çıktısı (0:Ekran 1:DOS 2:Windows 3:Excel 4 "
                                 ":Dosya)"),
                  QStringLiteral("0")))
            : 0;
    sendTo(run, DispatchTarget(templateName, v.ListOutputType, folio));
    // True also when the target is None or a window was cancelled; only an exception escapes.
    return true;
}

void ShowTextReport(const TextReportRun &run)
{
    forms::ModalForm<TFCikti> window;
    window->setWindowTitle(run.templateName);
    window->SetReportLines(run.lines);
    window.run();
}

int ChoosePrinterEntry(const QStringList &entries, const QString &preferred)
{
    // An empty preferred name never matches, so the printer window is shown.
    if (preferred.isEmpty())
        return -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].compare(preferred, Qt::CaseInsensitive) == 0)
            return i;
    // An exact match, ignoring case, wins. Otherwise the last entry containing the name wins:
    // entries "EPSON A" and "EPSON B" with "epson" give index 1.
    for (int i = int(entries.size()) - 1; i >= 0; --i)
        if (entries[i].contains(preferred, Qt::CaseInsensitive))
            return i;
    return -1;
}

void PrintTextReportDos(const TextReportRun &run)
{
    forms::ModalForm<TFDosCikti> window;
    outputState().FDosCikti = window.get();
    QStringList entries;
    for (int i = 0; i < window->PCB->count(); ++i)
        entries << window->PCB->itemText(i);
    const int chosen = ChoosePrinterEntry(entries, run.preferredPrinter);
    // A matched printer is selected and printing goes on without showing the window; otherwise the
    // window must end with OK.
    if (chosen >= 0)
        window->PCB->setCurrentIndex(chosen);
    else if (window.run() != forms::mrOk)
        return;
    QStringList lines = run.lines;
    // The long bill print is used only for ADISYON.RPF in module 8 with the Adisyon setting at
    // "1"; that setting's default is "0".
    const bool bill =
        core::gv().ActiveModule == 8 &&
        run.templateName.compare(QLatin1String("ADISYON.RPF"), Qt::CaseInsensitive) == 0 &&
        core::ReadConfig(QStringLiteral("Adisyon"),
                         QStringLiteral("Epson TMU Printerda Uzun Adisyon Bas"),
                         QStringLiteral("0"))
            == QLatin1String("1");
    if (bill)
        PrintAdisyon(lines, ov().ColumnTitle1, ov().ColumnTitle2);
    else
        PrintDosFile(lines, ov().ColumnTitle1, ov().ColumnTitle2);
}

void SaveReportText(const QString &file, const QStringList &lines)
{
    QFile f(file);
    // The file starts with a UTF-8 byte-order mark. Carriers turn back into their code characters,
    // and the lines are joined with CRLF, the last line ending with one too.
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += PrinterCodesAsText(lines).join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    // A failed open or a short write throws with the file's error text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Dosya yazılamadı: ") + file + QStringLiteral(" : ") +
                    f.errorString());
}

void SaveTextReportToFile(const TextReportRun &run)
{
    const std::optional<QString> chosen = prompt::askSaveFile(
        QString(), core::QtFileFilter(QStringLiteral("Text|*.txt")),
        core::AppFolder(QStringLiteral("Text")));
    // A cancelled dialog or an empty name writes nothing.
    if (!chosen || chosen->isEmpty())
        return;
    QString file = *chosen;
    // A name without a suffix, such as "rapor", becomes "rapor.Txt"; "rapor.csv" is kept as it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".Txt");
    SaveReportText(file, run.lines);
}

void SaveReportAsXml(const TextReportRun &run)
{
    // The file name is always the same in the export folder, so each export replaces the last one.
    db::saveDataSetXml(*exportedRows(run), core::ExportFolder() + QStringLiteral("XMLDosya.XML"));
}

void ShowTextFormReport(const TextReportRun &run)
{
    // A text form passes the header dataset; the layout report passes the detail dataset.
    callLayoutHost({LayoutReportCall::Kind::TextForm, run.templateName, run.header});
}

void RunListLayoutReport(const TextReportRun &run)
{
    // The whole name is upper-cased before ".LST" becomes ".FR3": "list.lst" gives "LIST.FR3".
    const QString name =
        run.templateName.toUpper().replace(QLatin1String(".LST"), QLatin1String(".FR3"));
    callLayoutHost({LayoutReportCall::Kind::Layout, name, run.detail});
}

void ExcelRprGetFieldCount(int fieldCount)
{
    core::ShowMsg(QString::number(fieldCount));
}

void InstallReportOutput()
{
    // Prints from the second window pass no preferred printer, so a DOS print always shows the
    // printer window. ReportOutput's result is dropped here.
    forms::stdAdoHooks().printText = [](const QString &name, db::DataSet *header,
                                        db::DataSet *detail) {
        ReportOutput(name, header, detail, QString());
    };
    // The record print of the second window makes its record form with the default generator.
    forms::stdAdoOutputHooks().recordTemplate = GenerateRpfTemplate;
    outputState().ExcelRpr.onGetFieldCount = ExcelRprGetFieldCount;
}

} // namespace nv::output
