/*
 * Runs layout reports for the rest of the program. Each entry point takes a host through
 * HostScope, binds the given datasets to named report sources, loads a template from the FR3
 * folder, fills the standard objects, then previews, prints, mails or exports. A RunEnd declared
 * before the host clears the report texts and re-enables the dataset's controls on return or when
 * an exception leaves the function. A missing template is either saved from the built-in layout
 * and opened in the designer, or reported as an error. InstallFastReport connects these runners to
 * the hooks other windows call.
 */
#include "output/layout/fast_report_runners.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/ado/std_ado_window.h"
#include "forms/base/form_registry.h"
#include "forms/opening/form_opener.h"
#include "forms/opening/user_rights.h"
#include "forms/prompts/loading_form.h"
#include "forms/prompts/password_prompts.h"
#include "output/layout/fast_report_host.h"
#include "output/layout/fr_sor.h"
#include "output/values/output_state.h"
#include "output/layout/report_files.h"
#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/report/report_file.h"
#include "platform/ui/prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace nv::output {

namespace {

// The question window's answers.
enum SorResult { SorScreen = 11, SorCancel = 12, SorDesign = 13, SorPrint = 14, SorMail = 15 };

// The host of one run: the live one, or one made here and freed at the end. A host the run did
// not make (the report chooser's) stays alive.
class HostScope
{
public:
    // The live host is reused unless it is being destroyed; otherwise one is made and marked, so
    // only that one is freed at the end. The QPointer turns to null if the host is freed
    // elsewhere, and then the destructor skips it.
    HostScope()
    {
        TFFastReport3 *live = outputState().FFastReport3;
        if (live && !live->isBeingDestroyed()) {
            m_host = live;
        } else {
            m_host = TFFastReport3::PrepareForm(0);
            m_made = true;
        }
    }
    ~HostScope()
    {
        if (m_made && m_host)
            forms::FreeForm(m_host);
    }
    HostScope(const HostScope &) = delete;
    HostScope &operator=(const HostScope &) = delete;
    TFFastReport3 *operator->() const { return m_host; }
    TFFastReport3 *get() const { return m_host; }

private:
    QPointer<TFFastReport3> m_host;
    bool m_made = false;
};

// The end of every run: the report texts cleared, the dataset's controls enabled again.
struct RunEnd {
    // Only RunFR3Report passes a dataset here; the other runners leave it null, so they only clear
    // the texts.
    db::DataSet *dataSet = nullptr;
    ~RunEnd()
    {
        if (dataSet && dataSet->controlsDisabled())
            dataSet->enableControls();
        core::gv().ReportConditionsText.clear();
        core::gv().ReportTitleText.clear();
    }
};

// Shared preparation: the language copy, the refresh from the maker's server, the list right.
void prepareRun(const QString &fileName)
{
    // The localized copy and the server refresh come before the right check. With the setting "1"
    // and no list right for the user group, the error is shown with the file name filled into %s,
    // and abortAction is then called.
    CopyLocalizedFile(fileName, QStringLiteral("FR3"));
    UpdateReportFromFtp(fileName, core::gv().Fr3FolderName, QStringLiteral("1.0"));
    if (core::ReadConfig(QStringLiteral("Raporlar"),
                         QStringLiteral("Menudeki Raporlar Liste Yetkisi Ile Sinirli"),
                         QStringLiteral("0"))
            == QLatin1String("1")
        && !forms::HasListRight(core::FSDM ? core::FSDM->UserG : QString(), fileName)) {
        prompt::Request r;
        r.kind = prompt::Kind::Error;
        r.text = QStringLiteral("%s raporunu almaya yetkili degilsiniz.");
        r.args = {fileName};
        r.formatted = true;
        prompt::show(r);
        abortAction();
    }
}

QString templatePath(const QString &fileName)
{
    return resolveNoCase(core::FR3Folder(), fileName);
}

// A layout variable's value as text: a quoted text loses its quotes.
QString variableText(const QString &value)
{
    // "'abc'" gives abc and "'it''s'" gives it's; a text without surrounding quotes comes back
    // only trimmed.
    const QString v = value.trimmed();
    if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\''))
        return v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return v;
}

// The branches table, opened when closed.
db::DataSet *branches()
{
    // Null when there is no FSDM or no branches table, so frDB6 is then bound to nothing.
    if (!core::FSDM || !core::FSDM->tSube)
        return nullptr;
    if (!core::FSDM->tSube->isActive())
        core::FSDM->tSube->open();
    return core::FSDM->tSube;
}

// Every way into the designer asks the design password; a refusal ends the run.
void requireDesignRight()
{
    if (!forms::CheckKeyPassword(QStringLiteral("FR Rapor Tasarım")))
        core::ShowError(QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
}

void openDesigner(TFFastReport3 *host, const QString &path)
{
    // Every stacked override cursor and the wait window are cleared first, so the designer does
    // not open under a busy cursor. The designer's result is not used.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    forms::TFLoadingForm::CloseWait();
    host->frxDesigner1.fileName = path;
    host->designReport();
}

// A failed preparation or output shows the engine's error.
void check(bool ok, TFFastReport3 *host)
{
    if (!ok) {
        const QString error = host->errorText();
        if (error.isEmpty())
            abortAction(); // a cancelled prompt
        // Any other failure is shown with the engine's message.
        core::ShowError(error);
    }
}

void loadOrFail(TFFastReport3 *host, const QString &path)
{
    check(host->loadReport(path), host);
}

int askSor()
{
    QPointer<QWidget> instance;
    // Opened modally with rights; the result is compared with the SorResult values.
    return forms::ShowFormModalWithRights(QStringLiteral("TFRSor"), &instance);
}

// The base layout saved as the missing template and loaded.
void createTemplate(TFFastReport3 *host, const QString &path)
{
    // A save error is shown, but the load is still tried, so a missing file ends in loadOrFail's
    // error.
    try {
        TFFastReport3::SaveBuiltInLayout(path);
    } catch (const Error &e) {
        core::ShowError(e.message());
    }
    loadOrFail(host, path);
}

} // namespace

// MFIELD and DFIELD are read once and shared. SQLD binds qFRD to frDB2, and SQLD2 binds QFRD2 to
// frDB3, each only when its variable exists. A missing MFIELD or DFIELD only shows a message, and
// the binding is still tried. Abort is rethrown to end the run; any other Error is shown, and the
// next detail is still tried.
void BindDetailQueries(TFFastReport3 *host)
{
    report::Report &r = host->fr.report();
    const QString mfield = variableText(r.variable(QStringLiteral("MFIELD")));
    const QString dfield = variableText(r.variable(QStringLiteral("DFIELD")));
    const struct {
        const char *variable;
        core::TDDSet *query;
        const char *source;
    } details[] = {{"SQLD", host->qFRD, "frDB2"}, {"SQLD2", host->QFRD2, "frDB3"}};
    for (const auto &d : details) {
        const QString name = QLatin1String(d.variable);
        if (!r.hasVariable(name))
            continue;
        if (!r.hasVariable(QStringLiteral("MFIELD")))
            core::ShowMsg(QStringLiteral("Detay SQL İçin Master Field Tanımlayınız : MFIELD ?"));
        if (!r.hasVariable(QStringLiteral("DFIELD")))
            core::ShowMsg(QStringLiteral("Detay SQL İçin Detay Field Tanımlayınız  : DFIELD ?"));
        try {
            host->bindDetailQuery(QLatin1String(d.source), d.query,
                                  variableText(r.variable(name)), mfield, dfield);
        } catch (const Abort &) {
            throw;
        } catch (const Error &e) {
            core::ShowError(e.message());
        }
    }
}

// frDB is bound before the load; frDB6 gets the branches only after the fill. With the filter
// window open or a user level below 6, the report previews with no question asked. Otherwise
// Cancel stops, Design opens the designer, and every other answer previews.
void RunFR3Report(const QString &fileName, db::DataSet *dataSet)
{
    RunEnd end{dataSet};
    prepareRun(fileName);
    HostScope host;
    host->bindDataSet(QStringLiteral("frDB"), dataSet);
    const QString path = templatePath(fileName);
    if (QFileInfo(path).isFile()) {
        loadOrFail(host.get(), path);
        BindDetailQueries(host.get());
        host->FillStandardObjects(fileName, StandardFill::RunnerWithLogo);
        host->bindDataSet(QStringLiteral("frDB6"), branches());
        if (forms::FindForm(QStringLiteral("FFilitre")) || core::gv().UserLevel < 6) {
            check(host->previewReport(), host.get());
            return;
        }
        const int answer = askSor();
        if (answer == SorCancel)
            return;
        if (answer == SorDesign) {
            requireDesignRight();
            openDesigner(host.get(), path);
            return;
        }
        check(host->previewReport(), host.get());
        return;
    }
    // A missing template needs confirmation and the design right; the built-in layout is then
    // saved there and opened in the designer.
    if (!core::Confirm(QStringLiteral("FR3 dizaynı bulunmadı; şimdi siz oluşturmak ister misiniz ? ")))
        return;
    requireDesignRight();
    createTemplate(host.get(), path);
    core::ShowMsg(QStringLiteral("Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."));
    openDesigner(host.get(), path);
}

// ds1 to ds5 are bound, in order, to the first five source names, and null ones are skipped. frDB6
// gets ds6 or the branches. A missing template goes straight to the designer with no confirmation.
// The question is asked only when not printing and the level is above 5. Mail wins over print, and
// a failed fill is ignored.
void RunFR3ReportMulti(const QString &fileName, db::DataSet *ds1, db::DataSet *ds2,
                       db::DataSet *ds3, db::DataSet *ds4, db::DataSet *ds5, db::DataSet *ds6,
                       bool print, bool mail)
{
    RunEnd end;
    prepareRun(fileName);
    HostScope host;
    db::DataSet *given[] = {ds1, ds2, ds3, ds4, ds5};
    for (int i = 0; i < 5; ++i)
        if (given[i])
            host->bindDataSet(TFFastReport3::SourceNames()[i], given[i]);
    host->bindDataSet(QStringLiteral("frDB6"), ds6 ? ds6 : branches());
    const QString path = templatePath(fileName);
    if (!QFileInfo(path).isFile()) {
        requireDesignRight();
        createTemplate(host.get(), path);
        openDesigner(host.get(), path);
        return;
    }
    loadOrFail(host.get(), path);
    if (!print && core::gv().UserLevel > 5) {
        switch (askSor()) {
        case SorCancel:
            return;
        case SorDesign:
            requireDesignRight();
            openDesigner(host.get(), path);
            return;
        case SorPrint:
            print = true;
            break;
        case SorMail:
            mail = true;
            break;
        default:
            break;
        }
    }
    BindDetailQueries(host.get());
    try {
        host->FillStandardObjects(fileName, StandardFill::Runner);
    } catch (const Error &) {
        // A template whose objects cannot be filled still runs.
    }
    check(host->prepareReport(), host.get());
    if (mail)
        check(host->mailReport(), host.get());
    else if (print)
        check(host->printReport(QString()), host.get());
    else
        check(host->previewReport(), host.get());
}

// Both names must be plain file names. The template comes from FR3 under the program folder, and
// errors are thrown rather than shown. The output goes to the export folder under fileName: HTML
// only for exactly "HTML", PDF for any other type.
void FRExport(const QString &frName, const QString &fileName, const QString &exportType,
              db::DataSet *tFR, db::DataSet *tFR2, db::DataSet *tFR3)
{
    RunEnd end;
    if (!isPlainFileName(frName) || !isPlainFileName(fileName))
        throw Error(QStringLiteral("Gecersiz dosya adi : ") + frName + QStringLiteral(" / ")
                    + fileName);
    const QString exportFolder = core::ExportFolder();
    HostScope host;
    host->bindDataSet(QStringLiteral("frDB"), tFR);
    host->bindDataSet(QStringLiteral("frDB2"), tFR2);
    host->bindDataSet(QStringLiteral("frDB3"), tFR3);
    host->bindDataSet(QStringLiteral("frDB6"), branches());
    const QString path = programPath(QStringLiteral("FR3\\") + frName);
    if (!QFileInfo(path).isFile())
        throw Error(path + QStringLiteral(" dizayn dosyası bulunamadı"));
    if (!host->loadReport(path))
        throw Error(host->errorText());
    try {
        host->FillStandardObjects(frName, StandardFill::Export);
    } catch (const Error &) {
    }
    const bool html = exportType == QLatin1String("HTML");
    if (!host->exportReport(html ? QStringLiteral("HTML") : QStringLiteral("PDF"),
                            exportFolder + fileName))
        throw Error(host->errorText());
}

// The text template is converted and prepared, then previewed. A copy is saved as the template's
// base name plus .FR3 in the FR3 folder (e.g. STOK.TSR gives STOK.FR3), but only when no file of
// that name exists, matched without case. A failed save only shows a message.
void ShowTextFormLayout(const QString &templateName, db::DataSet *header)
{
    RunEnd end;
    HostScope host;
    host->bindDataSet(QStringLiteral("frDB"), header);
    host->TSRFile = templateName;
    host->Duzenle();
    check(host->prepareReport(), host.get());
    const QString copy =
        core::FR3Folder() + QFileInfo(templateName).completeBaseName() + QStringLiteral(".FR3");
    if (!QFileInfo::exists(resolveNoCase(core::FR3Folder(), QFileInfo(copy).fileName()))) {
        try {
            report::saveReport(host->fr.report(), copy);
        } catch (const Error &) {
            core::ShowMsg(copy + QStringLiteral(" Tasarımı Kaydedilemedi"));
        }
    }
    check(host->previewReport(), host.get());
}

void InstallFastReport()
{
    // The first hook passes three datasets on; RunFR3ReportMulti's other parameters take their
    // defaults. The second sends text forms to ShowTextFormLayout and every other kind to
    // RunFR3Report.
    forms::stdAdoHooks().runFr3 = [](const QString &file, db::DataSet *master,
                                     db::DataSet *recordDetail, db::DataSet *detail) {
        RunFR3ReportMulti(file, master, recordDetail, detail);
    };
    outputState().layoutReport = [](const LayoutReportCall &call) {
        if (call.kind == LayoutReportCall::Kind::TextForm)
            ShowTextFormLayout(call.name, call.dataSet);
        else
            RunFR3Report(call.name, call.dataSet);
    };
}

} // namespace nv::output
