// The reporting tool's data module on a definition: the layout built into frx and shown, built
// for design (stored, designed, saved), the value event, and the definition's own report object.
#include "report_tool_fixture.h"

#include "modal_script.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/report/band_report.h"
#include "platform/report/report_designer.h"
#include "platform/report/report_file.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_preview_window.h"
#include "reporting/definitions/report_designer.h"
#include "reporting/definitions/report_tool_dm.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

using namespace nv::report;
using nv::grid::SummaryKind;
using nv::grid::SummaryPosition;
using nv::reporting::TfReportToolDM;
using nv::reporting::TNorReportDesigner;

namespace nvtest {
namespace {

// The component names handed to expectModal, so its callback runs when the preview or the designer
// dialog opens modally.
const QString PreviewWindow = QLatin1String(ReportPreviewWindow::ComponentName);
const QString DesignerWindow = QLatin1String(ReportDesigner::ComponentName);

// Runs pdftotext with -layout and "-" as the output, so the page text comes back on standard
// output, decoded as UTF-8. A failed start or a run longer than 60 seconds records a test failure
// and returns an empty string, so every later contains check in the caller also fails.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "pdftotext did not finish";
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ReportToolDM : public ReportToolTest
{
protected:
    // Builds twelve rows and a definition with a caption and SQL sorted by SEHIR then ID. Its
    // prepared query feeds the grid controller through source. The grid gets three columns, TUTAR
    // shown as currency with ",0.00", grouping on SEHIR, and TUTAR sums in the footer and in each
    // group footer. The data module dm then takes the view, 96 pixels per inch and the fixture's
    // printer settings.
    void SetUp() override
    {
        ReportToolTest::SetUp();
        // When the base fixture skipped the back end, nothing here is built, and TearDown only
        // resets an empty pointer.
        if (IsSkipped())
            return;
        // Twelve rows; the preview test later expects "Listelenen 12" from them.
        fill(12);
        definition = std::make_unique<TNorReportDesigner>();
        definition->setCnn(&conn);
        definition->setReportCaption("Satış Listesi");
        definition->SetReportSql("SELECT * FROM SATIS ORDER BY SEHIR, ID");
        definition->PrepareAdoQuery();
        source.setDataSet(definition->AdoQuery());
        c->setDataSource(&source);
        columns({{"AD", 100}, {"TUTAR", 100}, {"SEHIR", 100}});
        nv::grid::EditorProperties currency;
        currency.className = "TcxCurrencyEditProperties";
        currency.displayFormat = ",0.00";
        c->columnByFieldName("TUTAR")->setProperties(currency);
        c->setGrouping({c->columnByFieldName("SEHIR")});
        c->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", SummaryKind::Sum, ""}});
        c->summary()->setItems(SummaryPosition::GroupFooter, {{"TUTAR", SummaryKind::Sum, ""}});
        dm.DBG = view;
        dm.PixelsPerInch = 96;
        dm.CompPrinter.CompPrinterLink1.settings = settings;
    }
    void TearDown() override
    {
        // The definition is given &conn in SetUp, a member of the base fixture, so it is freed
        // before the base tears down.
        definition.reset();
        ReportToolTest::TearDown();
    }

    // The stored layout, read back.
    std::unique_ptr<Report> stored() const
    {
        // Each call parses the current FastReportDesign bytes into a fresh Report, so a test can
        // call it again after a save to see the new stream.
        auto r = std::make_unique<Report>();
        reportFromXml(*r, definition->FastReportDesign(), "FRDESIGN");
        return r;
    }

    // The test's own data module, apart from the process-wide one that fReportToolDM() returns.
    TfReportToolDM dm;
    std::unique_ptr<TNorReportDesigner> definition;
};

TEST_P(ReportToolDM, ValueEventAnswersItsTwoNamesWithoutCase)
{
    const struct {
        const char *name;
        bool known;
    } cases[] = {{"ReportFilterText", true}, {"REPORTFILTERTEXT", true},
                 {"FirmaUnvanı", true},      {"FIRMAUNVANI", true},
                 {"firmaunvanı", true},      {"FİRMAUNVANI", true},
                 {"Firma", false},
                 {"USER", false}};
    for (const auto &k : cases) {
        const QVariant v = dm.frxGetValue(QString::fromUtf8(k.name));
        EXPECT_EQ(v.isValid(), k.known) << k.name;
        if (k.known) {
            EXPECT_EQ(v.toString(), QString()) << k.name;
        }
    }
}

TEST_P(ReportToolDM, TheRunHasOneDataModuleUntilItIsReset)
{
    // Repeated calls return the same object until resetReportToolDM; a fresh one is landscape, has
    // a left margin of 8000 and has no title.
    TfReportToolDM *first = nv::reporting::fReportToolDM();
    EXPECT_EQ(nv::reporting::fReportToolDM(), first);
    EXPECT_EQ(first->objectName(), "fReportToolDM");
    EXPECT_EQ(first->CompPrinter.CompPrinterLink1.settings.orientation, QPageLayout::Landscape);
    EXPECT_EQ(first->CompPrinter.CompPrinterLink1.settings.marginLeft, 8000);
    EXPECT_TRUE(first->CompPrinter.CompPrinterLink1.settings.title.isEmpty());
    nv::reporting::resetReportToolDM();
    // A new one after the reset.
    EXPECT_NE(nv::reporting::fReportToolDM()->objectName(), QString());
    // A second reset, so later tests do not inherit the instance made on the line above.
    nv::reporting::resetReportToolDM();
}

TEST_P(ReportToolDM, TheLaserLayoutPrintsTheRowsToPdf)
{
    // The text check needs the poppler tool; without it the test is skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    // The twelve rows are replaced by 500 so the list spans several pages. The query is prepared
    // again and rebound so that the source reads the new rows.
    conn.execute("DELETE FROM SATIS");
    fill(500);
    definition->PrepareAdoQuery();
    source.setDataSet(definition->AdoQuery());
    // Cleared first so the checks below can show that a build with design=false neither marks the
    // definition designed nor writes its stream.
    definition->SetDesigned(false);
    dm.ACreateFRDesingExecute(definition.get(), nv::reporting::frLaser, false);
    EXPECT_EQ(dm.FFRReportType, nv::reporting::frLaser);
    EXPECT_EQ(dm.FDesigner, definition.get());
    EXPECT_FALSE(definition->isDesigned());
    EXPECT_TRUE(definition->FastReportDesign().isEmpty());
    // The link kept its texts' defaults.
    EXPECT_EQ(dm.CompPrinter.CompPrinterLink1.settings.footer.right,
              "Sayfa : [Page#]/[TotalPages#]");

    const QString pdf = home.file("liste.pdf");
    // On failure, the engine's own error text is printed next to the assertion.
    ASSERT_TRUE(dm.frx.exportTo("PDF", pdf, dm.frxPDFExport1)) << dm.frx.errorText().toStdString();
    // The whole sum is 1.25 * 125250 = 156562.5, expected as "156.562,50" with dot grouping and
    // comma decimals.
    const QString text = pdfText(pdf);
    // Sums of 1.25 * n over each city's hundred rows; the whole: 1.25 * 500 * 501 / 2.
    for (const char *expected : {"Satış Listesi", "AD", "TUTAR", "SEHIR : Ankara",
                                 "SEHIR : İzmir", "SEHIR : Sivas", "Satış 1", "Satış 500",
                                 "Listelenen 500", "156.562,50", "31.062,50", "31.312,50", "31.562,50",
                                 "Sayfa : 1/"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

TEST_P(ReportToolDM, BuiltForDesignTheLayoutIsStoredAndItsSaveReplacesIt)
{
    dm.CompPrinter.CompPrinterLink1.settings.header.left = "Sol başlık";
    bool ran = false;
    // The callback runs while the designer is modal inside the build below, so its checks see the
    // state between storing and closing.
    expectModal(DesignerWindow, [&](QDialog *w) {
        auto *designer = qobject_cast<ReportDesigner *>(w);
        ASSERT_NE(designer, nullptr);
        ran = true;
        // Under a real display (xvfb-run, NV_SCREENS=folder) the window is kept as a picture.
        if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty())
            w->grab().save(screens + "/rfrx-designer.png");
        // Stored before the designer opened.
        EXPECT_TRUE(definition->isDesigned());
        const auto before = stored();
        ASSERT_NE(before->findText("Memo1"), nullptr);
        EXPECT_EQ(before->findBand("MasterData1")->dataSource, "MasterDataSet");
        EXPECT_EQ(definition->FastReportDesign(), reportToXml(dm.frx.report()));

        // A change saved: the stream takes the designer's layout.
        definition->SetDesigned(false);
        designer->report().setText("Memo1", "Değişti");
        EXPECT_TRUE(designer->save(false));
        EXPECT_TRUE(definition->isDesigned());
        EXPECT_EQ(stored()->findText("Memo1")->text, "Değişti");

        // Save-as asks for a file; cancelled, the stream stays.
        const QByteArray kept = definition->FastReportDesign();
        // Answers, with Cancel, the file prompt that save(true) raises.
        expectInput(nv::prompt::Kind::SaveFile, "", "", nv::prompt::Answer::Cancel);
        designer->report().setText("Memo1", "Yine");
        EXPECT_FALSE(designer->save(true));
        EXPECT_EQ(definition->FastReportDesign(), kept);
        w->done(QDialog::Accepted);
    });
    // With design=true the build stores the layout before the designer opens, as the callback
    // checks.
    definition->SetDesigned(false);
    dm.ACreateFRDesingExecute(definition.get(), nv::reporting::frDotMatrix, true);
    EXPECT_TRUE(ran);
    EXPECT_EQ(dm.FFRReportType, nv::reporting::frDotMatrix);
    const auto layout = stored();
    // The dot-matrix build marks the stored page, and the text saved inside the designer is still
    // in the stream after the dialog closes.
    EXPECT_TRUE(layout->pages().at(0)->dotMatrix);
    EXPECT_EQ(layout->findText("Memo1")->text, "Değişti");
}

TEST_P(ReportToolDM, WithoutADefinitionTheDesignerSavesToAFile)
{
    // With no definition set, the hook returns false and the designer saves on its own, asking for
    // a file through the queued SaveFile answer.
    dm.SetReportDesign(nullptr);
    const QString path = home.file("Tasarim.fr3");
    expectInput(nv::prompt::Kind::SaveFile, "", path);
    Report r;
    r.addPage();
    // The hook leaves the save to the designer.
    EXPECT_FALSE(dm.frxDesigner1SaveReport(r, false));
    ReportEngine engine(r);
    // The designer gets the data module's designer options, so its save goes through the same hook
    // checked above.
    nv::report::DesignerOptions options = dm.frxDesigner1;
    ReportDesigner designer(engine, options);
    EXPECT_TRUE(designer.save(false));
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_P(ReportToolDM, TheTemplateIsReadWhenItCanBeAndOtherwisePassedOver)
{
    Report sablon;
    sablon.addPage("Sablon");
    // A template file in the home folder is read into frx2 during the build.
    saveReport(sablon, home.file("sablon.fr3"));
    dm.ACreateFRDesingExecute(definition.get(), nv::reporting::frLaser, false);
    ASSERT_EQ(dm.frx2.report().pages().size(), 1u);
    EXPECT_EQ(dm.frx2.report().pages()[0]->name, "Sablon");
    // A file the engine cannot read leaves frx2 empty and the layout built.
    home.writeFile("sablon.fr3", "<TfrxReport/>");
    dm.ACreateFRDesingExecute(definition.get(), nv::reporting::frLaser, false);
    EXPECT_TRUE(dm.frx2.report().pages().empty());
    EXPECT_NE(dm.frx.report().findBand("MasterData1"), nullptr);
    EXPECT_TRUE(dm.frx.prepare()) << dm.frx.errorText().toStdString();
}

TEST_P(ReportToolDM, TheLogoOfTheProgramFolderIsFoundWithoutCase)
{
    QDir(home.path()).mkpath("Logo");
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The file name is upper case, yet the build still finds it and puts it into Picture1 at the
    // image's pixel size, 30 by 20, at the origin.
    ASSERT_TRUE(image.save(home.file("Logo/LOGO.jpg"), "JPEG"));
    dm.ACreateFRDesingExecute(definition.get(), nv::reporting::frLaser, false);
    const ReportObject *picture = dm.frx.report().findObject("Picture1");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->geometry, QRectF(0, 0, 30, 20));
}

TEST_P(ReportToolDM, TheDefinitionPreviewsAStoredLayoutOfTenBytesAtLeast)
{
    // 9 bytes: nothing is shown.
    definition->FastReportDesign() = "123456789";
    // Under ten bytes, previewing does nothing: no dialog and no prompt.
    definition->PreviewAsFastReport();
    EXPECT_TRUE(modalRuns().isEmpty());
    // 10 bytes the engine cannot read: its error in the plain box, nothing runs.
    definition->FastReportDesign() = "0123456789";
    // The engine's error is expected in an information prompt, and still no dialog runs.
    expectPrompt(nv::prompt::Kind::Information, "no readable layout");
    definition->PreviewAsFastReport();
    EXPECT_TRUE(modalRuns().isEmpty());
    // The definition's report object exists even after the failed read.
    ASSERT_TRUE(definition->frxR);

    // A layout built for the definition shows its rows.
    dm.ACreateFRDesingExecute(definition.get(), nv::reporting::frLaser, false);
    definition->FastReportDesign() = reportToXml(dm.frx.report());
    QStringList shown;
    expectModal(PreviewWindow, [&](QDialog *w) {
        auto *p = static_cast<ReportPreviewWindow *>(w);
        if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty()) {
            w->resize(1000, 900);
            w->grab().save(screens + "/rfrx-preview.png");
        }
        for (const PreparedPage &page : p->preview()->prepared().pages)
            shown << page.texts();
        w->done(QDialog::Accepted);
    });
    definition->PreviewAsFastReport();
    EXPECT_TRUE(shown.contains("Listelenen 12")) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains("Satış 7"));
}

TEST_P(ReportToolDM, LoadFRDesignLeavesMasterDataSetTheOnlySource)
{
    Report other;
    other.addPage();
    // The layout names three sources, and r already has two stray bindings. After the load,
    // MasterDataSet alone is left in both the engine and the report, bound to the definition's
    // adapter over its query.
    other.dataSourceNames = {"frDB", "MasterDataSet", "frDB2"};
    definition->FastReportDesign() = reportToXml(other);
    BandReport r;
    MemoryDataSource stray;
    r.bindSource("frDB", &stray);
    r.bindSource("frDB3", &stray);
    ASSERT_TRUE(definition->LoadFRDesign(r));
    EXPECT_EQ(r.engine().sourceNames(), QStringList{"MasterDataSet"});
    EXPECT_EQ(r.report().dataSourceNames, QStringList{"MasterDataSet"});
    EXPECT_EQ(r.engine().source("MasterDataSet"), definition->FRDataSet());
    EXPECT_EQ(definition->FRDataSet()->dataSet(), definition->AdoQuery());
    // The same adapter on every read; released with the lookup queries, made again after.
    EXPECT_EQ(definition->FRDataSet(), definition->FRDataSet());
    // Releasing the datasets drops the adapter, and the next FRDataSet call builds another.
    definition->FreeAllDatasets();
    EXPECT_NE(definition->FRDataSet(), nullptr);

    // A layout the engine refuses: shown, and nothing of it kept.
    definition->FastReportDesign() = "<TfrxReport Version=\"6\"><Page/></TfrxReport>";
    // A refused layout is reported in a prompt whose text contains "TfrxReport", and r is left
    // with no pages and no bound sources.
    expectPrompt(nv::prompt::Kind::Information, "TfrxReport");
    EXPECT_FALSE(definition->LoadFRDesign(r));
    EXPECT_TRUE(r.report().pages().empty());
    EXPECT_TRUE(r.engine().sourceNames().isEmpty());
}

TEST_P(ReportToolDM, FreeingTheDefinitionLeavesItsPreviewWhole)
{
    dm.ACreateFRDesingExecute(definition.get(), nv::reporting::frLaser, false);
    definition->FastReportDesign() = reportToXml(dm.frx.report());
    // In the preview window: the definition goes while it shows.
    int pages = 0;
    expectModal(PreviewWindow, [&](QDialog *w) {
        auto *p = static_cast<ReportPreviewWindow *>(w);
        // The definition is freed while its preview is open. The dialog still reports its pages
        // and can prepare again over the lost query.
        definition.reset();
        pages = p->preview()->pageCount();
        // Prepared again over a query that is gone: no rows, no crash.
        EXPECT_TRUE(p->prepareAgain());
        w->done(QDialog::Accepted);
    });
    definition->PreviewAsFastReport();
    // Null here only because the callback reset the pointer.
    EXPECT_EQ(definition, nullptr);
    EXPECT_GE(pages, 1);

    // In an embedded preview control.
    definition = std::make_unique<TNorReportDesigner>();
    definition->setCnn(&conn);
    definition->SetReportSql("SELECT * FROM SATIS ORDER BY SEHIR, ID");
    definition->PrepareAdoQuery();
    definition->FastReportDesign() = reportToXml(dm.frx.report());
    ReportPreview control;
    // The preview goes to this embedded control, so no new modal run is added and the count stays
    // at the single earlier one.
    definition->SetFrxPreviewObject(&control);
    definition->PreviewAsFastReport();
    EXPECT_TRUE(modalRuns().size() == 1);
    ASSERT_GE(control.pageCount(), 1);
    const QStringList before = control.prepared().pages[0].texts();
    EXPECT_TRUE(before.contains("Satış 1"));
    definition.reset();
    // Freeing the definition leaves the control's prepared pages as they were.
    EXPECT_EQ(control.prepared().pages[0].texts(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportToolDM, ::testing::ValuesIn(AllBackends),
                         BackendParamName());

} // namespace
} // namespace nvtest
