// The report preview's other pages: the band engine's preview (stored and generated layouts,
// zoom, pages, progress and cancel, exports), the spreadsheet page (refilter, save), the output
// types that close the window, and "Filtrele".
#include "report_preview_fixture.h"

#include "platform/report/band_report.h"
#include "platform/report/report_file.h"
#include "platform/report/report_preview.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/status_bar.h"
#include "reporting/filter_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>

using namespace nvtest;
using nv::report::ReportPreview;

namespace
{

// Adds a reader for the band engine's prepared pages to the preview fixture.
class ReportPreviewPagesTest : public ReportPreviewTest
{
protected:
    // Every text of the pages shown.
    static QStringList preparedTexts(TFReportingToolPreview *w)
    {
        // Texts are gathered page by page, in item order.
        QStringList out;
        for (const auto &page : w->frxPreview1->prepared().pages)
            for (const auto &item : page.items)
                out << item.text;
        return out;
    }
};

} // namespace

TEST_P(ReportPreviewPagesTest, GeneratedLayoutsForLaserAndDotMatrix)
{
    // Types 3 and 4 make a generated layout; the tool data module's FFRReportType becomes 0 for 3
    // and 1 for 4.
    for (int type : {3, 4}) {
        SCOPED_TRACE(type);
        // Each pass stores and loads its own definition, so type 4 does not run on the designer
        // type 3 used.
        auto org = stored();
        TNorReportDesigner *d = org.get();
        TFReportingToolPreview *w = run(d, true, type);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->PC->currentIndex(), TFReportingToolPreview::PageFastReport);
        // Pages existing is not enough; the preparation must also have ended (FBusy off) before
        // the texts are read.
        ASSERT_TRUE(waitFor([w] { return w->frxPreview1->pageCount() > 0 && !w->FBusy; }, 20000));
        EXPECT_EQ(nv::reporting::fReportToolDM()->FFRReportType, type == 3 ? 0 : 1);
        EXPECT_TRUE(w->action(type == 3 ? "actDinamikLazer" : "actDinamikNokta")->isChecked());
        const QStringList texts = preparedTexts(w);
        // FalseX1 is the ADI of row 3, so finding it shows data rows reached the layout; on
        // failure every text is printed.
        EXPECT_TRUE(texts.contains("FalseX1")) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.join('|').contains(QString::fromUtf8("Satış Listesi")));
        // Panel 0 shows the current page over the page count, e.g. "Hazır - 1 / 2" for two pages.
        EXPECT_EQ(w->SBar->panelText(0), QString::asprintf("Hazır - 1 / %d", w->frxPreview1->pageCount()));
        // No stored layout: "Özel Tasarım" cannot run.
        EXPECT_FALSE(w->action("actOzelTasarim")->isEnabled());
    }
}

TEST_P(ReportPreviewPagesTest, StoredLayoutZoomAndPages)
{
    // A layout made by the laser type, stored with the definition.
    auto first = stored();
    TNorReportDesigner *d = first.get();
    // Runs the laser type once only to obtain its layout, which is then serialized to XML from the
    // tool data module's report.
    TFReportingToolPreview *gen = run(d, true, 3);
    ASSERT_TRUE(gen);
    ASSERT_TRUE(waitFor([gen] { return gen->frxPreview1->pageCount() > 0; }, 20000));
    const QByteArray layout = nv::report::reportToXml(nv::reporting::fReportToolDM()->frx.report());
    auto org = stored();
    org->FastReportDesign() = layout;
    d = org.get();
    // Type 2 with a stored layout checks actOzelTasarim and prepares from that layout.
    TFReportingToolPreview *w = run(d, true, 2);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->action("actOzelTasarim")->isChecked());
    ASSERT_TRUE(waitFor([w] { return w->frxPreview1->pageCount() > 0 && !w->FBusy; }, 20000));
    EXPECT_TRUE(w->action("actOzelTasarim")->isEnabled());
    EXPECT_TRUE(preparedTexts(w).contains("FalseX1"));

    // The combo accepts a named mode as well as a percentage; "130 %" becomes zoom 1.3 and is
    // shown back as "130%".
    w->ZoomComboChanged(QString::fromUtf8("Sayfa Genişliği"));
    EXPECT_EQ(w->frxPreview1->zoomMode(), ReportPreview::ZoomMode::PageWidth);
    w->ZoomComboChanged("130 %");
    EXPECT_NEAR(w->frxPreview1->zoom(), 1.3, 1e-9);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->cmbZoom->text(), "130%");
    // actBuyut adds 25 points (130 to 155) and actKucult takes them off again (155 to 130).
    w->action("actBuyut")->trigger();
    EXPECT_EQ(w->cmbZoom->text(), "155%");
    w->action("actKucult")->trigger();
    EXPECT_EQ(w->cmbZoom->text(), "130%");

    // After the jump to the last page, the page combo and the status panel both show the page
    // count.
    w->action("actSonSayfa")->trigger();
    const int count = w->frxPreview1->pageCount();
    EXPECT_EQ(w->cmbPage->text(), QString::number(count));
    EXPECT_EQ(w->SBar->panelText(0), QString::asprintf("Hazır - %d / %d", count, count));

    // Ten bytes are no layout.
    w->Designer->FastReportDesign() = QByteArray(10, 'x');
    // Changing the type prepares the report again, and the unreadable stored layout leaves
    // actOzelTasarim disabled.
    w->action("actDinamikLazer")->trigger();
    ASSERT_TRUE(waitFor([w] { return !w->FBusy; }));
    EXPECT_FALSE(w->action("actOzelTasarim")->isEnabled());
}

TEST_P(ReportPreviewPagesTest, StopDuringPreparationAndTheStatusTexts)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d);
    ASSERT_TRUE(w);
    QStringList texts;
    bool stopped = false;
    // Runs on each progress signal during preparation: it records the status text, checks the busy
    // state and, the first time only, tries to close the window and then presses actDurdur.
    QObject::connect(w->frxPreview1, &ReportPreview::workProgress, w, [&] {
        texts << w->SBar->panelText(0);
        EXPECT_TRUE(w->FBusy);
        EXPECT_TRUE(w->SBar->isPanelVisible(1));
        EXPECT_TRUE(w->action("actDurdur")->isEnabled());
        if (!stopped) {
            stopped = true;
            // Closing is refused while the job runs.
            EXPECT_FALSE(w->close());
            w->action("actDurdur")->trigger();
        }
    });
    // Switching to the report tab starts the band engine preparation, since this run used type 0.
    w->Ribbon->setActiveTab(w->rTabRapor);
    ASSERT_TRUE(waitFor([w] { return !w->FBusy; }));
    EXPECT_TRUE(stopped);
    ASSERT_FALSE(texts.isEmpty());
    // The first text is the preparing one; even after a stop the status ends with the "Hazır - "
    // page text and the progress panel hidden.
    EXPECT_EQ(texts.first(), QString::fromUtf8("Hazırlanıyor..."));
    EXPECT_TRUE(w->SBar->panelText(0).startsWith(QString::fromUtf8("Hazır - ")));
    EXPECT_FALSE(w->SBar->isPanelVisible(1));
    EXPECT_FALSE(w->action("actDurdur")->isEnabled());
}

TEST_P(ReportPreviewPagesTest, PreviewPdfAndMail)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d, true, 3);
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([w] { return w->frxPreview1->pageCount() > 0 && !w->FBusy; }, 20000));
    const QString pdf = home->file("fr.pdf");
    // Answers the save prompt titled PDF with the given path, so Pdf writes there without a
    // dialog.
    expectInput(nv::prompt::Kind::SaveFile, "PDF", pdf);
    w->Pdf();
    EXPECT_TRUE(pdfText(pdf).contains("FalseX1"));

    // MailGonder starts xdg-email with a PDF among its arguments; startedPrograms records the
    // programs started instead of running them.
    w->MailGonder();
    bool handed = false;
    for (const auto &p : startedPrograms())
        if (p.program.contains("xdg-email") && p.arguments.join(' ').contains(".pdf"))
            handed = true;
    EXPECT_TRUE(handed);
}

TEST_P(ReportPreviewPagesTest, SpreadsheetFollowsFiltreleAndSaves)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d);
    ASSERT_TRUE(w);
    w->Ribbon->setActiveTab(w->rTabExcel);
    EXPECT_EQ(w->PC->currentIndex(), TFReportingToolPreview::PageSheet);
    auto *model = static_cast<QStandardItemModel *>(w->dxSpreadSheet1->model());
    // The rows and the footer.
    EXPECT_EQ(model->rowCount(), 5);
    const QString sheet = w->SheetFileName();
    EXPECT_TRUE(QFileInfo::exists(sheet));
    // The sheet file must not lie directly in the temp folder under its own name.
    EXPECT_FALSE(sheet.startsWith(QDir::tempPath() + "/" + QFileInfo(sheet).fileName()));

    // The scripted filter dialog adds KODU > 2, leaving rows 3 and 4 plus the footer, so three
    // rows.
    expectModal("FReportingToolFilter", [](QDialog *dlg) {
        auto *f = static_cast<nv::reporting::TFReportingToolFilter *>(dlg);
        f->frmFilter1->txtEkKosul->setText("KODU > 2");
        f->btnTamam->click();
    });
    w->action("actFrFiltrele")->trigger();
    waitFetched(w);
    EXPECT_EQ(model->rowCount(), 3);

    // A .xls answer is saved as .xlsx, while an unknown extension such as .bin is kept.
    expectInput(nv::prompt::Kind::SaveFile, "Kaydet", home->file("x.xls"));
    w->SaveSheet();
    EXPECT_TRUE(QFileInfo::exists(home->file("x.xlsx")));
    expectInput(nv::prompt::Kind::SaveFile, "Kaydet", home->file("x.bin"));
    w->SaveSheet();
    EXPECT_TRUE(QFileInfo::exists(home->file("x.bin")));
}

TEST_P(ReportPreviewPagesTest, PreviewTypeAndWorkbookTypeClose)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    // Type 1 runs the grid print preview as a modal and returns no window; the modal is cancelled
    // and must run exactly once.
    expectModal("GridPrintPreview", nv::forms::mrCancel);
    EXPECT_EQ(TFReportingToolPreview::ShowReport(d, nullptr, true, 1), nullptr);
    // Deferred deletes are flushed so the window ShowReport dropped is really gone before the
    // checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(modalRuns(), QStringList{"GridPrintPreview"});

    // Type 5 asks where to save the workbook, writes it as t5.xlsx and leaves no preview window
    // open.
    expectInput(nv::prompt::Kind::SaveFile, "Excel", home->file("t5.xls"));
    EXPECT_EQ(TFReportingToolPreview::ShowReport(d, nullptr, true, 5), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFileInfo::exists(home->file("t5.xlsx")));
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFReportingToolPreview *>(top));
}

TEST_P(ReportPreviewPagesTest, DesignRunsTheDesignerThenTheReportAgainOnACopy)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    QPointer<TFReportingToolPreview> w = run(d);
    ASSERT_TRUE(w);
    QStringList designed;
    // The hook records the caption and database it is given, then renames the report so the new
    // window can be told apart.
    nv::reporting::reportingHooks().DesignReport = [&](TNorReportDesigner *dsg, const QString &db) {
        designed << dsg->ReportCaption() + "|" + db;
        dsg->setReportCaption("Yeni Başlık");
    };
    // actTasarla calls the hook, deletes the first window and opens a new preview on a copy of the
    // definition.
    w->action("actTasarla")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(designed, QStringList{QString::fromUtf8("Satış Listesi|KESRASETUP")});
    EXPECT_FALSE(w);
    TFReportingToolPreview *again = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFReportingToolPreview *>(top); p && !p->isBeingDestroyed())
            again = p;
    ASSERT_TRUE(again);
    // Kept so TearDown releases the new window as well.
    windows.push_back(again);
    EXPECT_EQ(again->windowTitle(), QString::fromUtf8("Yeni Başlık"));
}

// Under a real display (xvfb-run, NV_SCREENS=folder) each page is kept as a picture.
TEST_P(ReportPreviewPagesTest, EachTabShowsItsPage)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d, true, 3);
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([w] { return w->frxPreview1->pageCount() > 0 && !w->FBusy; }, 20000));
    const QString screens = qEnvironmentVariable("NV_SCREENS");
    const std::pair<nv::ui::RibbonTab *, const char *> tabs[] = {
        {w->rTabListe, "grid"}, {w->rTabRapor, "fast-report"}, {w->rTabExcel, "sheet"}};
    // Each ribbon tab selects the page at its own tab index, and status panel 3 shows only on
    // rTabListe.
    for (const auto &[tab, name] : tabs) {
        ASSERT_TRUE(w->Ribbon->setActiveTab(tab));
        EXPECT_EQ(w->PC->currentIndex(), w->Ribbon->tabs().indexOf(tab));
        EXPECT_EQ(w->SBar->isPanelVisible(3), tab == w->rTabListe);
        QCoreApplication::processEvents();
        // Pictures are saved only on SQLite, so the two backends do not write the same file names.
        if (!screens.isEmpty() && !postgres())
            w->grab().save(screens + "/rprev-" + name + ".png");
    }
}

// Each test runs once on SQLite and once on PostgreSQL; backends that are unavailable are skipped
// by the fixture's SetUp.
INSTANTIATE_TEST_SUITE_P(Backends, ReportPreviewPagesTest,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendParamName());
