/*
 * Sets up and tears down the layout-report tests and adds helpers for them. SetUp clears the
 * output state, registers the output windows, installs the layout-report host and swaps in a modal
 * runner. TearDown puts the old runner back, frees the host form and clears the state again. The
 * helpers write a layout into the FR3 folder, answer the preview or designer when it opens,
 * collect the page texts, seed table R, and read a PDF's text through pdftotext.
 */
#include "fast_report_fixture.h"

#include "modal_script.h"

#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/modal.h"
#include "output/layout/fast_report_host.h"
#include "output/layout/fast_report_runners.h"
#include "output/values/output_state.h"
#include "output/output_windows.h"
#include "platform/report/report_file.h"
#include "platform/report/report_preview_window.h"

#include <QProcess>
#include <QTest>

using namespace nv::report;

namespace outtest
{

void FastReportTest::SetUp()
{
    ReportTest::SetUp();
    // A skip or fatal failure in the base setup means nothing here should be installed, and
    // TearDown then has nothing to undo.
    if (IsSkipped() || HasFatalFailure())
        return;
    nv::output::resetOutputState();
    nv::output::RegisterOutputWindows();
    nv::output::InstallFastReport();
    // The runner it replaces is kept so that TearDown can put it back.
    previousRunner = setModalRunner(&nv::forms::ShowModal);
    nv::core::gv().UserLevel = 0;
    nv::core::gv().CompanyTitle = QStringLiteral("Deniz Otel A.Ş.");
    // No refresh from the maker's server in these tests.
    setSetting("ftp", "Raporlari Otomatik ftp sitesinden guncelle", "0");
}

void FastReportTest::TearDown()
{
    // Restored only when SetUp got this far and kept a runner.
    if (previousRunner)
        setModalRunner(previousRunner);
    // A host form left by the test is freed before the state that points to it is reset.
    if (auto *host = nv::output::outputState().FFastReport3.data())
        nv::forms::FreeForm(host);
    nv::output::resetOutputState();
    ReportTest::TearDown();
}

void FastReportTest::writeLayout(const QString &name, const QStringList &masterFields,
                                 const std::function<void(Report &)> &extra)
{
    Report r;
    Page *page = r.addPage();
    Band *title = page->addBand(BandKind::ReportTitle, "ReportTitle1");
    title->height = 60;
    title->addText("Unvan1", {0, 0, 400, 18});
    title->addText("Kosullar", {0, 20, 600, 18});
    title->addText("Baslik", {0, 40, 600, 18});
    Band *master = page->addBand(BandKind::MasterData, "MasterData1");
    master->top = 100;
    master->dataSource = "frDB";
    double left = 0;
    // Each field's text is 150 wide and the texts sit 160 apart, so fields {"AD", "TUTAR"} give
    // MAD at 0 and MTUTAR at 160, bound to [frDB."AD"] and [frDB."TUTAR"].
    for (const QString &f : masterFields) {
        master->addText("M" + f, {left, 0, 150, 18}, "[frDB.\"" + f + "\"]");
        left += 160;
    }
    r.dataSourceNames = {"frDB"};
    if (extra)
        extra(r);
    saveReport(r, nv::core::FR3Folder() + name);
}

void FastReportTest::expectPreview(QStringList *texts, const QString &screen)
{
    nvtest::expectModal(QLatin1String(ReportPreviewWindow::ComponentName), [texts, screen](QDialog *w) {
        // A picture is saved only when NV_SCREENS names a folder and the caller gave a file name;
        // the resize and the 200 ms wait come before the window is grabbed.
        if (const QString screens = qEnvironmentVariable("NV_SCREENS");
            !screens.isEmpty() && !screen.isEmpty()) {
            w->resize(1100, 900);
            QTest::qWait(200);
            w->grab().save(screens + "/" + screen);
        }
        auto *host = nv::output::outputState().FFastReport3.data();
        // Texts are collected from every prepared page of the host's report, if there is a host
        // and a list to fill.
        if (host && texts)
            for (const PreparedPage &p : host->fr.prepared().pages)
                *texts << p.texts();
        // Closing with 1 ends the modal, so the code that opened the preview goes on.
        w->done(1);
    });
}

void FastReportTest::expectDesigner()
{
    nvtest::expectModal(QLatin1String(ReportDesigner::ComponentName), 1);
}

nv::db::DataSet *FastReportTest::threeRows()
{
    // Two rows fall in group A and one in group B.
    addRows({{1, "A", "Ali", 10.5}, {2, "A", "Berk", 20}, {3, "B", "Cem", 30.25}});
    return query("SELECT ID, GRUP, AD, TUTAR FROM R ORDER BY ID");
}

void FastReportTest::storeDesignPassword(const QString &password)
{
    // The hash of the password is stored, not the password itself.
    setSetting("Sistem", QString::fromUtf8("FR Rapor Tasarım"),
               nv::core::HashPassword(password));
}

QString runProgram(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    // Waits at most 60 seconds; whatever output was read by then is returned.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const nvtest::TempHome &home, const QByteArray &pdf, const QString &file)
{
    home.writeFile(file, pdf);
    // The "-" argument makes pdftotext write the text to standard output, where runProgram reads
    // it.
    return runProgram("pdftotext", {home.file(file), "-"});
}

} // namespace outtest
