// The report chooser TFRaporSec and the runners' question window TFRSor over the real host.
#include "cups_server.h"
#include "fast_report_fixture.h"
#include "modal_script.h"
#include "smtp_stub.h"

#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/protected_settings.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/form_ml.h"
#include "output/layout/fast_report_host.h"
#include "output/layout/fr_rapor_sec.h"
#include "output/layout/fr_sor.h"
#include "forms/opening/form_opener.h"
#include "output/values/output_state.h"
#include "platform/app_folder.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "platform/report/report_file.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace nv::output;
using namespace nv::report;
using nv::core::FSDM;
using nv::core::gv;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nvtest::SmtpStub;

namespace
{

// The template folder, written with a backslash and relative to the program folder. The refresh
// and upload expectations use this same form.
const QString kFolder = QStringLiteral("RPRTSR\\FLISTE");

class ReportChooser : public outtest::FastReportTest
{
protected:
    void SetUp() override
    {
        FastReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Level 9 shows the full design panel. The level-4 test compares against this size.
        gv().UserLevel = 9;
        // One host for the whole test. Several tests check that the chooser leaves it in
        // outputState and never frees it.
        host = TFFastReport3::PrepareForm(0);
        folder = nv::ensureProgramFolder(kFolder);
        // Two layouts, so the tests have a first file that is selected by default and a second to
        // switch to.
        for (const char *name : {"A.FR3", "B.FR3"})
            writeRowLayout(QLatin1String(name));
    }
    void TearDown() override
    {
        if (chooser)
            nv::forms::FreeForm(chooser);
        delete view;
        delete source;
        FastReportTest::TearDown();
    }
    // A layout showing the current row's AD and its EMAIL in the title band.
    void writeRowLayout(const QString &name)
    {
        // Writes into the chooser folder and overwrites a file of the same name. The tests use
        // this to restore a deleted A.FR3 and to add D.FR3 during a refresh.
        Report r;
        r.addPage()->addBand(BandKind::ReportTitle, "ReportTitle1")
            ->addText("Ad", {0, 0, 300, 18}, "[frDB.\"AD\"]");
        saveReport(r, folder + name);
    }
    TFRaporSec *makeChooser(bool shown = true)
    {
        // The chooser is created by class name through the form registry and then given the host,
        // folder and printers through its link.
        chooser = static_cast<TFRaporSec *>(nv::forms::CreateForm("TFRaporSec"));
        nv::forms::ReportChooserLink *link = nv::forms::AsReportChooser(chooser);
        link->setHost(host);
        link->setFolder(kFolder);
        // Without CUPS queues, two made-up names are used, so the printer box still has the two
        // entries the pinning test switches between.
        link->setPrinterNames(nvtest::CupsServer::queues().isEmpty()
                                  ? QStringList{"P1", "P2"}
                                  : nvtest::CupsServer::queues());
        if (shown)
            chooser->show();
        return chooser;
    }
    QStringList files() const
    {
        QStringList out;
        for (int i = 0; i < chooser->RFLB->count(); ++i)
            out << chooser->RFLB->item(i)->text();
        return out;
    }
    // Asserts a single exact match before making it current. The chooser follows the current item,
    // as the printer box shows when the file changes.
    void select(const QString &file)
    {
        const auto items = chooser->RFLB->findItems(file, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        chooser->RFLB->setCurrentItem(items[0]);
    }
    // A list grid over R's three rows, all selected; bound to the host's frDB.
    void listGrid(bool selectAll = true)
    {
        FSDM->DB->execute("ALTER TABLE R ADD EMAIL " +
                          FSDM->DB->dialect().columnType(nv::db::FieldKind::WideString, 60));
        nv::db::DataSet *ds = threeRows();
        FSDM->DB->execute("UPDATE R SET EMAIL = 'g' || CAST(ID AS VARCHAR(5)) || '@otel.test'");
        ds->close();
        // Reopens the set with a statement that includes EMAIL, since the set was opened before
        // the column existed.
        ds->setCommandText("SELECT ID, AD, EMAIL FROM R ORDER BY ID");
        ds->open();
        source = new nv::grid::DataSource(ds);
        view = new nv::grid::TableView;
        view->controller()->setDataSource(source);
        view->controller()->setMultiSelect(true);
        if (selectAll)
            view->controller()->selectAll();
        // The set is bound as frDB. The chooser gets the grid with no record view, so it prints or
        // mails once per selected row.
        host->bindSource("frDB", ds);
        chooser->setGridViews(view, nullptr);
    }

    TFFastReport3 *host = nullptr;
    TFRaporSec *chooser = nullptr;
    nv::grid::DataSource *source = nullptr;
    nv::grid::TableView *view = nullptr;
    QString folder;
};

TEST_P(ReportChooser, CopyDeleteAndRenameKeepEveryFileInItsPlace)
{
    makeChooser();
    // Listed sorted, with the first file selected.
    EXPECT_EQ(files(), (QStringList{"A.FR3", "B.FR3"}));
    EXPECT_EQ(chooser->selectedFile(), "A.FR3");
    chooser->BtnKopyala->click();
    select("A.FR3");
    // A is selected again so that the second copy is also of A. The copies are numbered Kopya 1
    // and Kopya 2 in A's name.
    chooser->BtnKopyala->click();
    EXPECT_EQ(files(), (QStringList{"A.FR3", "A.FR3 Kopya 1", "A.FR3 Kopya 2", "B.FR3"}));

    // Each delete moves A.FR3 into SIL with a numbered Sil-n suffix, so the second delete does not
    // overwrite the first. A is then rewritten and the list refreshed.
    for (int i = 0; i < 2; ++i) {
        select("A.FR3");
        nvtest::expectPrompt(Kind::Question, "A.FR3 Silinecektir; Emin misiniz?", Answer::Yes);
        chooser->BtnRaporSil->click();
        EXPECT_FALSE(QFileInfo::exists(folder + "A.FR3"));
        writeRowLayout("A.FR3");
        chooser->RefreshFiles();
    }
    EXPECT_EQ(QDir(folder + "SIL").entryList(QDir::Files),
              (QStringList{"A.FR3 Sil-1", "A.FR3 Sil-2"}));
    // "No" moves nothing.
    select("A.FR3");
    // Answering No leaves the file in place.
    nvtest::expectPrompt(Kind::Question, "Silinecektir", Answer::No);
    chooser->BtnRaporSil->click();
    EXPECT_TRUE(QFileInfo::exists(folder + "A.FR3"));

    const QStringList before = files();
    // A parent path, a subfolder, an existing name, ".." and an empty name are each refused. The
    // list stays the same and nothing appears above the folder.
    for (const char *bad : {"../x.FR3", "a/b.FR3", "B.FR3", "..", ""}) {
        SCOPED_TRACE(bad);
        select("A.FR3");
        nvtest::expectInput(Kind::TextInput, QString::fromUtf8("Yeni adı"), QString::fromUtf8(bad));
        chooser->BtnAdDegistir->click();
        EXPECT_EQ(files(), before);
        EXPECT_FALSE(QFileInfo::exists(nv::programPath(kFolder) + "/../x.FR3"));
    }
    select("A.FR3");
    // A valid new name renames A to C and keeps C selected.
    nvtest::expectInput(Kind::TextInput, QString::fromUtf8("Yeni adı"), "C.FR3");
    chooser->BtnAdDegistir->click();
    EXPECT_TRUE(files().contains("C.FR3"));
    EXPECT_FALSE(files().contains("A.FR3"));
    EXPECT_EQ(chooser->selectedFile(), "C.FR3");
}

TEST_P(ReportChooser, BelowLevelFiveOnlyTheRunButtonsAndThePrinterRow)
{
    makeChooser();
    const int full = chooser->height();
    const int panel = chooser->TasPanel->height();
    nv::forms::FreeForm(chooser);
    gv().UserLevel = 4;
    makeChooser();
    // Below level 5 the design panel is hidden and the window is shorter by exactly its height.
    EXPECT_TRUE(chooser->TasPanel->isHidden());
    EXPECT_EQ(chooser->height(), full - panel);
    for (QWidget *w : std::initializer_list<QWidget *>{chooser->BtnEkran, chooser->BtnYazici,
                                                       chooser->BtnMail, chooser->CBPrinter,
                                                       chooser->BtnYaziciSabitle})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    // Only the run buttons and the printer row stay visible, and BtnPost is hidden.
    EXPECT_FALSE(chooser->BtnPost->isVisible());
    EXPECT_EQ(chooser->windowTitle(), QString::fromUtf8("Rapor Seç"));
    EXPECT_EQ(chooser->BtnGuncelle->toolTip(),
              kFolder + QString::fromUtf8(" Dizinindeki dosyalar gunceller."));
    // Saves a screenshot at full level only when NV_SCREENS names a folder. The 200 ms wait lets
    // the window paint first.
    if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty()) {
        nv::forms::FreeForm(chooser);
        gv().UserLevel = 9;
        makeChooser();
        QTest::qWait(200);
        chooser->grab().save(screens + "/frhost-raporsec.png");
    }
}

TEST_P(ReportChooser, StoredPrintersPerComputerAndPerTemplate)
{
    makeChooser();
    const QString computer = nv::core::ComputerName();
    // Per computer.
    chooser->CBPrinter->setCurrentIndex(1);
    // Pinning stores the chosen printer's name for this computer under the key "<computer> Std
    // Yazıcı".
    const QString second = chooser->CBPrinter->currentText();
    chooser->BtnYaziciSabitle->click();
    EXPECT_EQ(nv::core::ReadPcConfig("StdPrinter", computer + QString::fromUtf8(" Std Yazıcı"), ""),
              second);
    // Per template: A gets the first printer; B shows none; A shows its own again.
    setSetting(QString::fromUtf8("Rapor Seç"), QString::fromUtf8("Form Adı bazinda Yazici Sabitlensin"),
               "1");
    // With the per-template setting on, the key also names the folder and the file. B has no
    // stored printer, so the box shows no selection (-1).
    select("A.FR3");
    chooser->CBPrinter->setCurrentIndex(0);
    const QString first = chooser->CBPrinter->currentText();
    chooser->BtnYaziciSabitle->click();
    EXPECT_EQ(nv::core::ReadPcConfig("StdPrinter",
                                     computer + " " + kFolder + QString::fromUtf8(" A.FR3 Std Yazıcı"),
                                     ""),
              first);
    select("B.FR3");
    EXPECT_EQ(chooser->CBPrinter->currentIndex(), -1);
    select("A.FR3");
    EXPECT_EQ(chooser->CBPrinter->currentText(), first);
    // A new window shows the stored printer of its first file.
    nv::forms::FreeForm(chooser);
    // A new chooser selects A first and shows A's pinned printer.
    makeChooser();
    EXPECT_EQ(chooser->CBPrinter->currentText(), first);
}

TEST_P(ReportChooser, ThreeSelectedRowsPrintThreeJobsEachOfItsRow)
{
    // Needs the CUPS server for the jobs and pdftotext to read their PDFs.
    NV_REQUIRE_CUPS();
    FR_REQUIRE_PDFTOTEXT();
    nvtest::CupsServer *server = nvtest::CupsServer::instance();
    server->clearJobs();
    makeChooser();
    listGrid();
    chooser->CBPrinter->setCurrentIndex(0);
    chooser->BtnYazici->click();
    // Three selected rows give three jobs. Each job's text is one row's name, in row order.
    ASSERT_TRUE(server->waitForJobs(3, 60000));
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << outtest::pdfText(*home, server->jobs()[i]).trimmed();
    EXPECT_EQ(names, (QStringList{"Ali", "Berk", "Cem"}));
    // An empty printer asks the printer prompt (once per row; cancelled here).
    chooser->CBPrinter->setCurrentIndex(-1);
    // With no printer chosen, the printer prompt is asked. Cancelling it prints nothing, and the
    // host is still the one handed in.
    view->controller()->clearSelection();
    nvtest::expectPrinter({}, Answer::Cancel);
    chooser->BtnYazici->click();
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // The chooser never frees the host it was handed.
    EXPECT_EQ(outputState().FFastReport3, host);
}

TEST_P(ReportChooser, MailThroughTheMailProgramOrSmtpPerRow)
{
    makeChooser();
    listGrid();
    // The mail program: one hand-off per row with its PDF.
    chooser->BtnMail->click();
    // The mail program is started once per row. The second start ends with the second row's
    // address.
    ASSERT_EQ(nvtest::startedPrograms().size(), 3u);
    EXPECT_EQ(nvtest::startedPrograms()[1].arguments.last(), "g2@otel.test");

    // SMTP: a PDF by the pattern in Export, one message per row, to the row's address.
    SmtpStub stub;
    // Points the mail settings at the local SMTP stub with no SSL or TLS. The setting "0" turns
    // the mail program off, so mail goes over SMTP.
    home->writeFile("Deployment.ini", "[Mail]\r\nCA File=" + stub.caFile().toUtf8() + "\r\n");
    const QString mail = "MailServer";
    nv::core::WriteConfig(mail, "Mail Server Host", "127.0.0.1");
    nv::core::WriteConfig(mail, "Mail Server Port", QString::number(stub.port()));
    nv::core::WriteConfig(mail, "Mail Server UserName", "");
    nv::core::WriteConfig(mail, QString::fromUtf8("Standart GÖnderen Email Adresi"),
                          "resepsiyon@otel.test");
    nv::core::WriteConfig(mail, "Mail Server SSL Aktif", "0");
    nv::core::WriteConfig(mail, "TLS Kullan", "0");
    setSetting("Fast Report Mail", "Standart Bir Mail Programi Kullaniliyor", "0");
    outputState().mailConnectTimeoutMs = 20000;
    outputState().mailTotalTimeoutMs = 60000;
    chooser->BtnMail->click();
    const auto mails = stub.mails();
    // One message per row, to that row's address only, each carrying a PDF attachment.
    ASSERT_EQ(mails.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mails[size_t(i)].recipients, QList<QByteArray>{"<g" + QByteArray::number(i + 1) + "@otel.test>"});
        EXPECT_TRUE(mails[size_t(i)].data.contains(".pdf")) << "the PDF attached";
        EXPECT_TRUE(mails[size_t(i)].data.contains("JVBERi0")) << "the PDF's bytes (base64)";
    }
    // Each PDF is written to the export folder, named after the template followed by three
    // two-digit groups.
    const QStringList pdfs = QDir(nv::core::ExportFolder()).entryList({"A.FR3_*.pdf"}, QDir::Files);
    ASSERT_FALSE(pdfs.isEmpty());
    EXPECT_TRUE(QRegularExpression("^A\\.FR3_\\d\\d_\\d\\d_\\d\\d\\.pdf$").match(pdfs[0]).hasMatch())
        << pdfs[0].toStdString();
}

TEST_P(ReportChooser, ScreenDesignNewAndRefresh)
{
    makeChooser();
    listGrid(false);
    view->controller()->setRowSelected(source->dataSet()->rowIdAt(0), true);
    view->controller()->setRowSelected(source->dataSet()->rowIdAt(2), true);
    // Outside grid mode the preview runs once, on the focused row.
    QStringList texts;
    // Rows 0 and 2 are selected. Outside grid mode there is still only one preview, of the focused
    // row, and the current report name becomes the file's full path.
    expectPreview(&texts);
    chooser->BtnEkran->click();
    EXPECT_EQ(texts.size(), 1);
    EXPECT_EQ(outputState().currentReportName, folder + "A.FR3");
    // In grid mode once per selected row, that row current.
    view->controller()->setGridMode(true);
    // In grid mode each selected row previews in turn, giving Ali and Cem.
    texts.clear();
    expectPreview(&texts);
    expectPreview(&texts);
    chooser->BtnEkran->click();
    EXPECT_EQ(texts, (QStringList{"Ali", "Cem"}));
    // A layout that cannot be prepared: the engine's text.
    Report broken;
    // A layout that uses a field the set lacks fails to prepare. The error prompt carries the
    // engine's text, which names the field.
    broken.addPage()->addBand(BandKind::ReportTitle, "ReportTitle1")
        ->addText("X", {0, 0, 100, 18}, "[frDB.\"YOKALAN\"]");
    saveReport(broken, folder + "B.FR3");
    select("B.FR3");
    view->controller()->setGridMode(false);
    nvtest::expectPrompt(Kind::Error, "YOKALAN");
    chooser->BtnEkran->click();
    // Design and a new report open the designer; neither asks a password.
    select("A.FR3");
    // Design opens the selected layout in the designer. A new report opens it cleared, set to save
    // into the chooser folder.
    expectDesigner();
    chooser->BtnTasarla->click();
    nvtest::expectModal(QLatin1String(ReportDesigner::ComponentName), [](QDialog *d) {
        auto *designer = static_cast<ReportDesigner *>(d);
        EXPECT_EQ(designer->report().findObject("Ad"), nullptr) << "the layout was cleared";
        EXPECT_EQ(designer->options().saveFolder, nv::programPath(kFolder) + "/");
        d->done(1);
    });
    chooser->BtnYeniRapor->click();
    // The refresh brings the folder from the server into itself.
    QStringList downloads;
    // A stub download that writes D.FR3, standing in for the server copy. The refresh must
    // download the folder into itself and then list the new file.
    outputState().transfer.FtpdenDizinIndir = [&](const QString &remote, const QString &local) {
        downloads << remote + "|" + local;
        writeRowLayout("D.FR3");
        return true;
    };
    chooser->BtnGuncelle->click();
    EXPECT_EQ(downloads, QStringList{kFolder + "|" + kFolder});
    EXPECT_TRUE(files().contains("D.FR3"));
    EXPECT_EQ(outputState().FFastReport3, host);
}

TEST_P(ReportChooser, UploadNeedsTheDeploymentCode)
{
    makeChooser();
    QStringList uploads;
    outputState().transfer.FtpyeDosyaYukle = [&](const QString &files, const QString &folder) {
        uploads << files + "|" + folder;
        return true;
    };
    // No code configured: nothing asked, nothing sent.
    chooser->BtnUpload->click();
    // With no upload code configured, neither a prompt nor an upload happens.
    EXPECT_TRUE(uploads.isEmpty());
    home->writeFile("Deployment.ini", "[Security]\r\nReport Upload Code=4711\r\n");
    nvtest::expectInput(Kind::Password, QString::fromUtf8("ftp upload şifresi"), "4712");
    chooser->BtnUpload->click();
    // The code must match exactly: 4712 and " 4711" with its leading space are both refused. Only
    // 4711 uploads the selected file.
    nvtest::expectInput(Kind::Password, QString::fromUtf8("ftp upload şifresi"), " 4711");
    chooser->BtnUpload->click();
    EXPECT_TRUE(uploads.isEmpty());
    nvtest::expectInput(Kind::Password, QString::fromUtf8("ftp upload şifresi"), "4711");
    chooser->BtnUpload->click();
    EXPECT_EQ(uploads, QStringList{kFolder + "\\A.FR3|" + kFolder});
}

TEST_P(ReportChooser, QuestionWindowResultsRefreshAndUpload)
{
    // Each button of the question window closes it with its own modal result, from 11 to 15.
    const struct {
        const char *button;
        int result;
    } buttons[] = {{"BtnEkran", 11}, {"BtnVazgec", 12}, {"BtnDizayn", 13},
                   {"BtnYazdir", 14}, {"BtnMail", 15}};
    outputState().currentReportName = "FOLYO.FR3";
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.button);
        nvtest::expectModal("FRSOR", [&](QDialog *w) {
            // The design button's tooltip shows the current report name, and the screen button is
            // the default.
            EXPECT_EQ(w->findChild<QPushButton *>("BtnDizayn")->toolTip(), "FOLYO.FR3");
            EXPECT_TRUE(w->findChild<QPushButton *>("BtnEkran")->isDefault());
            QTest::mouseClick(w->findChild<QPushButton *>(QLatin1String(b.button)), Qt::LeftButton);
        });
        QPointer<QWidget> instance;
        EXPECT_EQ(nv::forms::ShowFormModalWithRights("TFRSor", &instance), b.result);
    }
    QStringList downloads;
    outputState().transfer.FtpdenDosyaIndir = [&](const QString &files, const QString &folder) {
        downloads << files + "|" + folder;
        return true;
    };
    auto *sor = static_cast<TFRSor *>(nv::forms::CreateForm("TFRSor"));
    setSetting("Sistem", QString::fromUtf8("Sistem Şifresi"), nv::core::HashPassword("sis"));
    nvtest::expectInput(Kind::Password, "", "yanlis");
    nvtest::expectPrompt(Kind::Information, QString::fromUtf8("Yetkiniz Yok"));
    // The FTP download asks for the system password first. A wrong entry gives the no-rights
    // notice and downloads nothing.
    sor->BtnFtp->click();
    EXPECT_TRUE(downloads.isEmpty());
    nvtest::expectInput(Kind::Password, "", "sis");
    sor->BtnFtp->click();
    // The right password downloads the current report from FR3 into the local FR3 folder.
    EXPECT_EQ(downloads, QStringList{"FR3\\FOLYO.FR3|FR3\\"});
    QStringList uploads;
    outputState().transfer.FtpyeDosyaYukle = [&](const QString &files, const QString &folder) {
        uploads << files + "|" + folder;
        return true;
    };
    home->writeFile("Deployment.ini", "[Security]\r\nReport Upload Code=4711\r\n");
    // Upload is checked against the deployment code just as in the chooser: a wrong code sends
    // nothing.
    nvtest::expectInput(Kind::Password, QString::fromUtf8("ftp upload şifresi"), "1234");
    sor->BtnUpload->click();
    EXPECT_TRUE(uploads.isEmpty());
    nvtest::expectInput(Kind::Password, QString::fromUtf8("ftp upload şifresi"), "4711");
    sor->BtnUpload->click();
    EXPECT_EQ(uploads, QStringList{"FR3\\FOLYO.FR3|FR3\\"});
    nv::forms::FreeForm(sor);
}

// Each test runs once per backend in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, ReportChooser, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
