// The layout-report runners: the question window, detail queries, missing templates, rights,
// printing, mailing, the export to files and the record print of the second list window.
#include "cups_server.h"
#include "fast_report_fixture.h"
#include "modal_script.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/ado/std_ado_window.h"
#include "output/layout/fast_report_host.h"
#include "output/layout/fast_report_runners.h"
#include "output/layout/fr_sor.h"
#include "output/values/output_state.h"
#include "output/text/report_output.h"
#include "platform/report/report_file.h"

#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace nv::output;
using namespace nv::report;
using nv::core::FSDM;
using nv::core::gv;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace
{

// The error shown when a design password is refused. It always follows an information prompt.
const QString kRefused = QString::fromUtf8("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı.");

// Fixture for the runner tests. Each runner frees the host it made, which hostGone() checks
// through the output state.
class FastReportRunner : public outtest::FastReportTest
{
protected:
    // The question window answers by clicking its button.
    static void answerSor(const char *button)
    {
        // The next FRSOR dialog is answered by clicking the named child button. An ASSERT failure
        // here returns only from the lambda.
        nvtest::expectModal("FRSOR", [button](QDialog *w) {
            auto *b = w->findChild<QPushButton *>(QLatin1String(button));
            ASSERT_NE(b, nullptr);
            QTest::mouseClick(b, Qt::LeftButton);
        });
    }
    bool hostGone() const { return !outputState().FFastReport3; }
};

// With no user level set, the report previews at once with no question window, so the preview is
// the only modal that runs.
TEST_P(FastReportRunner, LevelZeroPreviewsAtOnceWithTheStandardObjects)
{
    writeLayout("LISTE.FR3", {"AD"});
    gv().ReportConditionsText = "Grup = A";
    gv().ReportTitleText = "Misafirler";
    QStringList texts;
    expectPreview(&texts);
    nv::db::DataSet *ds = threeRows();
    ds->disableControls();
    RunFR3Report("LISTE.FR3", ds);
    // The three standard texts come first, then one text per row.
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("Deniz Otel A.Ş."), "Grup = A", "Misafirler",
                                  "Ali", "Berk", "Cem"}));
    EXPECT_TRUE(hostGone());
    // The runner re-enables the data set's controls and clears the title and conditions texts. It
    // keeps the report name.
    EXPECT_FALSE(ds->controlsDisabled());
    EXPECT_TRUE(gv().ReportConditionsText.isEmpty());
    EXPECT_TRUE(gv().ReportTitleText.isEmpty());
    EXPECT_EQ(outputState().currentReportName, "LISTE.FR3");
    EXPECT_EQ(nvtest::modalRuns(), QStringList{"ReportPreviewWindow"});
    // The branches table was opened for frDB6.
    EXPECT_TRUE(FSDM->tSube->isActive());
}

TEST_P(FastReportRunner, LevelSixAsksTheQuestionWindow)
{
    writeLayout("LISTE.FR3", {"AD"});
    gv().UserLevel = 6;
    // The design password is stored so the design button can be granted or refused by it.
    storeDesignPassword("tasarim");
    nv::db::DataSet *ds = threeRows();
    const struct {
        const char *button;
        const char *password; // null: none asked
        bool granted;
        const char *window;   // what runs after the question, null: nothing
    } cases[] = {
        {"BtnEkran", nullptr, false, "ReportPreviewWindow"},
        {"BtnVazgec", nullptr, false, nullptr},
        {"BtnDizayn", "tasarim", true, "ReportDesigner"},
        {"BtnDizayn", "yanlis", false, nullptr},
        {"BtnYazdir", nullptr, false, "ReportPreviewWindow"},
        {"BtnMail", nullptr, false, "ReportPreviewWindow"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.password ? c.password : ""));
        answerSor(c.button);
        if (c.password) {
            nvtest::expectInput(Kind::Password, "", QString::fromUtf8(c.password));
            if (!c.granted) {
                nvtest::expectPrompt(Kind::Information, QString::fromUtf8("Yetkiniz Yok"));
                nvtest::expectPrompt(Kind::Error, kRefused);
            }
        }
        if (c.window && QString(c.window) == "ReportDesigner")
            expectDesigner();
        else if (c.window)
            expectPreview(nullptr);
        try {
            RunFR3Report("LISTE.FR3", ds);
        } catch (const nv::Abort &) {
            EXPECT_FALSE(c.granted);
        }
        nvtest::verifyScriptsDone();
        EXPECT_TRUE(hostGone());
    }
}

TEST_P(FastReportRunner, DetailQueryFollowsTheMasterRows)
{
    addRows({{1, "A", "Ali", 10}, {2, "A", "Berk", 20}, {3, "B", "Cem", 30}});
    const auto &d = FSDM->DB->dialect();
    FSDM->DB->execute(QStringLiteral("CREATE TABLE D (RID %1, NOTE %2)")
                          .arg(d.columnType(nv::db::FieldKind::Integer),
                               d.columnType(nv::db::FieldKind::WideString, 20)));
    // RID 1 has two notes, 2 and 3 have one each, and 9 has no master row, so it never shows.
    for (const auto &[rid, note] : std::vector<std::pair<int, QString>>{
             {1, "a1"}, {1, "a2"}, {2, "b1"}, {3, "c1"}, {9, "x"}})
        FSDM->DB->execute("INSERT INTO D VALUES (:R, :N)", {{"R", rid}, {"N", note}});
    auto detailLayout = [](const QString &sql, bool withMaster) {
        return [sql, withMaster](Report &r) {
            // The detail band reads frDB2 and is linked to MasterData1. SQLD, MFIELD and DFIELD
            // tell the runner which query to run and which fields join it to the master.
            Band *detail = r.pages()[0]->addBand(BandKind::DetailData, "DetailData1");
            detail->top = 200;
            detail->dataSource = "frDB2";
            detail->link = "MasterData1";
            detail->addText("DN", {20, 0, 100, 18}, "[frDB2.\"NOTE\"]");
            r.setVariable("SQLD", sql);
            if (withMaster)
                r.setVariable("MFIELD", "ID");
            r.setVariable("DFIELD", "RID");
        };
    };
    writeLayout("DETAY.FR3", {"AD"}, detailLayout("SELECT RID, NOTE FROM D ORDER BY NOTE", true));
    // The shared query stands elsewhere: the details follow the report's own master.
    nv::core::RunSql("SELECT ID FROM R WHERE ID = 3");
    QStringList texts;
    expectPreview(&texts);
    RunFR3Report("DETAY.FR3", query("SELECT ID, AD FROM R ORDER BY ID"));
    // The first three texts are the standard ones. Each master row is followed by its notes,
    // sorted by NOTE.
    EXPECT_EQ(texts.mid(3), (QStringList{"Ali", "a1", "a2", "Berk", "b1", "Cem", "c1"}));

    // Without MFIELD: the message, and the report still previews.
    writeLayout("DETAY2.FR3", {"AD"}, detailLayout("SELECT RID, NOTE FROM D", false));
    // Without MFIELD the information prompt appears, and the report still previews without
    // details.
    nvtest::expectPrompt(Kind::Information, "MFIELD ?");
    expectPreview(nullptr);
    RunFR3Report("DETAY2.FR3", query("SELECT ID, AD FROM R ORDER BY ID"));

    // A statement that is no query runs nothing.
    writeLayout("DETAY3.FR3", {"AD"}, detailLayout("DELETE FROM D", true));
    nvtest::expectPrompt(Kind::Error, "bir sorgu degil");
    EXPECT_THROW(RunFR3Report("DETAY3.FR3", query("SELECT ID, AD FROM R")), nv::Abort);
    // D still holds its five rows, so the DELETE never ran.
    EXPECT_EQ(nvtest::firstColumn(*FSDM->DB, "SELECT COUNT(*) FROM D"), QStringList{"5"});
    EXPECT_TRUE(hostGone());
}

TEST_P(FastReportRunner, AMissingTemplateIsMadeFromTheBaseLayoutAndDesigned)
{
    const QString path = nv::core::FR3Folder() + "YENI.FR3";
    // No: nothing made.
    nvtest::expectPrompt(Kind::Question, QString::fromUtf8("FR3 dizaynı bulunmadı"), Answer::No);
    // Answering No creates no file and raises no abort.
    RunFR3Report("YENI.FR3", threeRows());
    EXPECT_FALSE(QFileInfo::exists(path));
    // Yes with the password refused: nothing made.
    storeDesignPassword("tasarim");
    nvtest::expectPrompt(Kind::Question, QString::fromUtf8("şimdi siz oluşturmak ister misiniz ? "),
                         Answer::Yes);
    nvtest::expectInput(Kind::Password, "", "yanlis");
    nvtest::expectPrompt(Kind::Information, QString::fromUtf8("Yetkiniz Yok"));
    nvtest::expectPrompt(Kind::Error, kRefused);
    // A refused password aborts without making the file.
    EXPECT_THROW(RunFR3Report("YENI.FR3", threeRows()), nv::Abort);
    EXPECT_FALSE(QFileInfo::exists(path));
    // Granted: saved, the note, the designer.
    nvtest::expectPrompt(Kind::Question, QString::fromUtf8("FR3 dizaynı bulunmadı"), Answer::Yes);
    nvtest::expectInput(Kind::Password, "", "tasarim");
    nvtest::expectPrompt(Kind::Information, QString::fromUtf8("Dizayn Dosyası Yaratıldı"));
    expectDesigner();
    // When the password is granted, the template is written from the base layout, the note is
    // shown and the designer opens.
    RunFR3Report("YENI.FR3", threeRows());
    ASSERT_TRUE(QFileInfo::exists(path));
    Report saved;
    loadReport(saved, path);
    EXPECT_NE(saved.findBand("MasterData1"), nullptr);
    // The multi runner asks the password too, and asks no question.
    QFile::remove(path);
    nvtest::expectInput(Kind::Password, "", "tasarim");
    expectDesigner();
    RunFR3ReportMulti("YENI.FR3", threeRows());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(hostGone());
}

TEST_P(FastReportRunner, ListRightFailedPreparationAndTheEngineError)
{
    writeLayout("LISTE.FR3", {"AD"});
    setSetting("Raporlar", "Menudeki Raporlar Liste Yetkisi Ile Sinirli", "1");
    gv().RightsCheckOn = true;
    FSDM->UserG = "RESEPSIYON";
    // The user's group holds a false list right for this report, and with the setting and the
    // rights check on, both runners refuse before any modal opens.
    FSDM->DB->execute("INSERT INTO USERD (KODU, FORM, LISTE) VALUES ('RESEPSIYON', 'LISTE.FR3', "
                      + nv::core::LiteralDialect().falseLiteral() + ")");
    nvtest::expectPrompt(Kind::Error, "LISTE.FR3 raporunu almaya yetkili degilsiniz.");
    EXPECT_THROW(RunFR3Report("LISTE.FR3", threeRows()), nv::Abort);
    EXPECT_EQ(nvtest::modalRuns(), QStringList());
    nvtest::expectPrompt(Kind::Error, "LISTE.FR3 raporunu almaya yetkili degilsiniz.");
    EXPECT_THROW(RunFR3ReportMulti("LISTE.FR3", threeRows()), nv::Abort);
    setSetting("Raporlar", "Menudeki Raporlar Liste Yetkisi Ile Sinirli", "0");
    // A layout naming a field the data lacks: the engine's text in the error box.
    writeLayout("BOZUK.FR3", {"YOKALAN"});
    nvtest::expectPrompt(Kind::Error, "YOKALAN");
    EXPECT_THROW(RunFR3ReportMulti("BOZUK.FR3", threeRows()), nv::Abort);
    nvtest::expectPrompt(Kind::Error, "YOKALAN");
    EXPECT_THROW(RunFR3Report("BOZUK.FR3", threeRows()), nv::Abort);
    EXPECT_TRUE(hostGone());
}

TEST_P(FastReportRunner, MultiRunnerLeavesAHostItDidNotMakeAlive)
{
    writeLayout("LISTE.FR3", {"AD"});
    // A host made before the run must outlive the multi runner and stay the one in the output
    // state.
    TFFastReport3 *chooserHost = TFFastReport3::PrepareForm(0);
    QPointer<TFFastReport3> alive(chooserHost);
    expectPreview(nullptr);
    RunFR3ReportMulti("LISTE.FR3", threeRows());
    ASSERT_TRUE(alive);
    EXPECT_FALSE(alive->isBeingDestroyed());
    EXPECT_EQ(outputState().FFastReport3, chooserHost);
    // Both windows the runners make are in the program's registry.
    EXPECT_TRUE(nv::forms::IsFormClassRegistered("TFFastReport3"));
    EXPECT_TRUE(nv::forms::IsFormClassRegistered("TFRSor"));
    EXPECT_TRUE(nv::forms::IsFormClassRegistered("TFRaporSec"));
}

TEST_P(FastReportRunner, TheRecordPrintHookPreviewsItsLayout)
{
    writeLayout("KAYIT.FR3", {"AD", "TUTAR"});
    // The list window's record-print hook is set, and it previews the named layout over the given
    // rows.
    ASSERT_TRUE(nv::forms::stdAdoHooks().runFr3);
    QStringList texts;
    expectPreview(&texts);
    nv::forms::stdAdoHooks().runFr3("KAYIT.FR3", threeRows(), nullptr, nullptr);
    EXPECT_TRUE(texts.contains("Berk"));
    // The dispatcher's list route goes to the same runner.
    expectPreview(&texts);
    outputState().layoutReport({LayoutReportCall::Kind::Layout, "KAYIT.FR3", threeRows()});
}

TEST_P(FastReportRunner, TextFormReportIsPreviewedAndItsLayoutKept)
{
    // The text form marks TUTAR with "~2", so the footer carries its sum in two decimals.
    nv::output::SaveTextTemplate("OTEL.LST", {"ODA LİSTESİ", "", " NO    AD               TUTAR",
                                              "---", "{[ID ] [AD            ] [~2TUTAR  ]}"});
    gv().ReportConditionsText = "Grup: A, B";
    FSDM->User = "ADMIN";
    QStringList texts;
    expectPreview(&texts, "frhost-preview.png");
    outputState().layoutReport({LayoutReportCall::Kind::TextForm, "OTEL.LST", threeRows()});
    EXPECT_TRUE(texts.contains("Cem")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("ODA LİSTESİ")));
    EXPECT_TRUE(texts.contains("60,75")) << "the footer's sum";
    EXPECT_TRUE(texts.contains("TUTAR")) << "the column titles";
    EXPECT_TRUE(texts.contains("Yetkili:ADMIN"));
    // The converted layout is kept under the form's name with an FR3 extension.
    EXPECT_TRUE(QFileInfo::exists(nv::core::FR3Folder() + "OTEL.FR3"));
    EXPECT_TRUE(hostGone());
}

TEST_P(FastReportRunner, FRExportWritesPdfOrHtml)
{
    FR_REQUIRE_PDFTOTEXT();
    Report r;
    // Unvan1 and Kosullar are written with no text. The export fills them with the standard texts,
    // which the PDF is then searched for.
    Band *b = r.addPage()->addBand(BandKind::ReportTitle, "ReportTitle1");
    b->addText("Unvan1", {0, 0, 400, 18});
    b->addText("Kosullar", {0, 20, 400, 18});
    Band *m = r.pages()[0]->addBand(BandKind::MasterData, "MasterData1");
    m->top = 60;
    m->dataSource = "frDB";
    m->addText("AD", {0, 0, 200, 18}, "[frDB.\"AD\"]");
    QDir().mkpath(home->file("FR3"));
    saveReport(r, home->file("FR3/FOLYO.FR3"));
    // An unknown type still produces the PDF that the same checks read.
    for (const char *type : {"PDF", "XYZ"}) {
        SCOPED_TRACE(type);
        gv().ReportConditionsText = "Oda 101";
        FRExport("FOLYO.FR3", "folyo.pdf", type, threeRows());
        const QString text = outtest::runProgram("pdftotext", {nv::core::ExportFolder() + "folyo.pdf", "-"});
        EXPECT_TRUE(text.contains(QString::fromUtf8("Deniz Otel A.Ş."))) << text.toStdString();
        EXPECT_TRUE(text.contains("Oda 101"));
        EXPECT_TRUE(text.contains("Berk"));
        // The PDF is removed after each pass, so the next type must write it again.
        QFile::remove(nv::core::ExportFolder() + "folyo.pdf");
    }
    FRExport("FOLYO.FR3", "folyo.html", "HTML", threeRows());
    const QString html = QString::fromUtf8(home->readFile("EXPORT/folyo.html"));
    EXPECT_TRUE(html.contains("Cem"));
    // A missing template throws, and so does a name climbing out of the folder with "..".
    EXPECT_THROW(FRExport("YOK.FR3", "yok.pdf", "PDF", threeRows()), nv::Error);
    EXPECT_THROW(FRExport("../FOLYO.FR3", "x.pdf", "PDF", threeRows()), nv::Error);
    EXPECT_TRUE(hostGone());
}

// --- printing and mailing ---------------------------------------------------------------------

TEST_P(FastReportRunner, MultiRunnerPrintsAndMailsByTheAnswer)
{
    // The test needs CUPS and pdftotext. Jobs are cleared, so the first job is this print.
    NV_REQUIRE_CUPS();
    FR_REQUIRE_PDFTOTEXT();
    nvtest::CupsServer *server = nvtest::CupsServer::instance();
    server->clearJobs();
    writeLayout("FOLYO.FR3", {"AD"});
    // Level 6 brings up the question window, and its answer picks print or mail.
    gv().UserLevel = 6;
    answerSor("BtnYazdir");
    nv::prompt::PrinterChoice choice;
    choice.printerName = nvtest::CupsServer::queues().first();
    nvtest::expectPrinter(choice);
    RunFR3ReportMulti("FOLYO.FR3", threeRows());
    ASSERT_TRUE(server->waitForJobs(1, 60000));
    EXPECT_TRUE(outtest::pdfText(*home, server->jobs().first()).contains("Berk"));

    answerSor("BtnMail");
    RunFR3ReportMulti("FOLYO.FR3", threeRows());
    // Mailing starts exactly one program with the PDF attached, and the print before it started
    // none.
    ASSERT_EQ(nvtest::startedPrograms().size(), 1u);
    const QStringList args = nvtest::startedPrograms()[0].arguments;
    const QString pdf = args[args.indexOf("--attach") + 1];
    EXPECT_TRUE(outtest::runProgram("pdftotext", {pdf, "-"}).contains("Cem"));
    EXPECT_EQ(args[args.indexOf("--subject") + 1], QString::fromUtf8("Norvani FOLYO.FR3 Çıktısı"));
    // Asked to print, no question.
    server->clearJobs();
    nvtest::expectPrinter(choice);
    // With the last argument true the runner prints straight away. Only the printer is asked for,
    // and no question window opens.
    RunFR3ReportMulti("FOLYO.FR3", threeRows(), nullptr, nullptr, nullptr, nullptr, nullptr, true);
    EXPECT_TRUE(server->waitForJobs(1, 60000));
}

INSTANTIATE_TEST_SUITE_P(Backends, FastReportRunner, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
