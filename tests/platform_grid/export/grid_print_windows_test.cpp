// The print link's windows through the modal seam, over a real grouped view: the page setup
// window changes the settings (and refuses margins that leave no room), the preview shows as
// many pages as the PDF has and runs the link's page setup, and printing goes through the
// printer prompt to a queue of the private CUPS daemon.
#include "cups_server.h"
#include "modal_script.h"
#include "print_test_tools.h"

#include "platform/error.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/grid/export/grid_print_windows.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

using namespace nv::grid;

namespace
{

// Under a real display (xvfb-run, NV_SCREENS=folder) the windows are kept as pictures.
void keepPicture(QWidget *w, const QString &name)
{
    // Pictures are taken only when NV_SCREENS names a folder; without it the function does
    // nothing.
    if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty()) {
        // Waits so that the window has painted before it is grabbed.
        QTest::qWait(200);
        w->grab().save(screens + "/gridprint-" + name + ".png");
    }
}

class GridPrintWindowsTest : public gridtest::LongSalesViewTest
{
protected:
    void SetUp() override
    {
        // 150 rows give enough pages that both landscape and portrait need more than one.
        setUpRows(150);
        // The base SetUp may skip the test, for example for a backend that is not there; then no
        // link is made.
        if (IsSkipped())
            return;
        link = std::make_unique<GridPrintLink>(c);
        link->settings.title = QString::fromUtf8("Satış Listesi");
        // The right footer holds the "Page N of M" macro, which the CUPS test reads back from the
        // printed page.
        link->settings.footer.right = "[Page # of Pages #]";
    }
    int pdfPagesNow()
    {
        // Each call overwrites the same file, so the count always comes from the link's settings
        // at the time of the call.
        const QString pdf = home.path() + "/now.pdf";
        link->exportPdf(pdf);
        return gridtest::pdfPages(pdf);
    }

    std::unique_ptr<GridPrintLink> link;
};

TEST_P(GridPrintWindowsTest, PageSetupChangesOrientationMarginsAndTextsAndCancelKeepsThem)
{
    // The script is registered before pageSetup() opens the window; it runs when the window is
    // shown and must close it.
    nvtest::expectModal(PageSetupWindow::ComponentName, [](QDialog *d) {
        auto *w = static_cast<PageSetupWindow *>(d);
        EXPECT_TRUE(w->landscape()->isChecked());
        // The margin fields are in millimetres: the default 8000 thousandths shows as 8.0.
        EXPECT_DOUBLE_EQ(w->margin(0)->value(), 8.0);
        EXPECT_EQ(w->footerText(2)->toPlainText(), "[Page # of Pages #]");
        // The paper size fields can be edited only for a custom paper.
        EXPECT_FALSE(w->paperWidth()->isEnabled());
        keepPicture(w, "page-setup");
        w->portrait()->setChecked(true);
        // 20.5 mm comes back below as 20500 thousandths of a millimetre.
        w->margin(0)->setValue(20.5);
        w->margin(3)->setValue(12.7);
        w->headerText(0)->setPlainText(QString::fromUtf8("[Tarih Yazdırma]\n[Saat Yazdırma]"));
        // The paper box holds the QPageSize id of each paper as its item data.
        w->paper()->setCurrentIndex(w->paper()->findData(int(QPageSize::A5)));
        QTest::mouseClick(w->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
    });
    ASSERT_TRUE(link->pageSetup());
    const PrintSettings &s = link->settings;
    EXPECT_EQ(s.orientation, QPageLayout::Portrait);
    EXPECT_EQ(s.marginLeft, 20500);
    EXPECT_EQ(s.marginBottom, 12700);
    // The top margin, not touched in the window, keeps its default.
    EXPECT_EQ(s.marginTop, 8000);
    EXPECT_EQ(s.paper, QPageSize::A5);
    EXPECT_EQ(s.header.left, QString::fromUtf8("[Tarih Yazdırma]\n[Saat Yazdırma]"));
    // The title cannot be edited in this window, so it must come through unchanged.
    EXPECT_EQ(s.title, QString::fromUtf8("Satış Listesi"));

    // Margins wider than the paper are refused with an error and the window stays; Cancel then
    // keeps the settings.
    const PrintSettings before = link->settings;
    nvtest::expectModal(PageSetupWindow::ComponentName, [](QDialog *d) {
        auto *w = static_cast<PageSetupWindow *>(d);
        // After the first step the paper is upright A5, 148 mm wide; 100 mm on each of these two
        // margins leaves no room to print.
        w->margin(0)->setValue(100);
        w->margin(2)->setValue(100);
        // An error prompt whose text holds the name of the margins is expected when OK is pressed.
        nvtest::expectPrompt(nv::prompt::Kind::Error, QString::fromUtf8("Kenar boşlukları"));
        QTest::mouseClick(w->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        // The window stays open after the refused OK, so Cancel can still be clicked.
        EXPECT_TRUE(w->isVisible());
        QTest::mouseClick(w->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
    });
    // Cancel makes pageSetup() return false and leaves every setting as it was before.
    EXPECT_FALSE(link->pageSetup());
    EXPECT_TRUE(link->settings == before);
}

TEST_P(GridPrintWindowsTest, PageSetupTakesACustomPaper)
{
    nvtest::expectModal(PageSetupWindow::ComponentName, [](QDialog *d) {
        auto *w = static_cast<PageSetupWindow *>(d);
        w->paper()->setCurrentIndex(w->paper()->findData(int(QPageSize::Custom)));
        EXPECT_TRUE(w->paperWidth()->isEnabled());
        // The width box starts at the width of the paper chosen before, A4's 210 mm.
        EXPECT_DOUBLE_EQ(w->paperWidth()->value(), 210); // from the paper before
        w->paperWidth()->setValue(150);
        w->paperHeight()->setValue(100);
        QTest::mouseClick(w->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
    });
    ASSERT_TRUE(link->pageSetup());
    EXPECT_EQ(link->settings.paper, QPageSize::Custom);
    // 150 mm in the window is stored as 150000 thousandths of a millimetre.
    EXPECT_EQ(link->settings.paperWidth, 150000);
    EXPECT_EQ(link->settings.paperHeight, 100000);
    EXPECT_EQ(link->settings.paperCode(), nv::grid::paperCodeCustom);
}

TEST_P(GridPrintWindowsTest, PreviewShowsThePdfsPagesAndItsPageSetupIsTheLinks)
{
    // The page count before any change, in landscape, which the preview must match.
    const int landscapePages = pdfPagesNow();
    ASSERT_GE(landscapePages, 2);
    int shown = 0, afterSetup = 0;
    nvtest::expectModal(PrintPreviewWindow::ComponentName, [&](QDialog *d) {
        auto *w = static_cast<PrintPreviewWindow *>(d);
        // Lets the preview lay out its pages before they are counted.
        QTest::qWait(0);
        shown = w->pageCount();
        keepPicture(w, "preview");
        ASSERT_TRUE(w->pageSetupAction());
        ASSERT_TRUE(w->printAction());
        // The preview's page setup button runs the link's window.
        nvtest::expectModal(PageSetupWindow::ComponentName, [](QDialog *setup) {
            static_cast<PageSetupWindow *>(setup)->portrait()->setChecked(true);
            setup->accept();
        });
        w->pageSetupAction()->trigger();
        // Counted again after page setup, so a preview that does not render again with the new
        // settings keeps the landscape count and fails the check below.
        afterSetup = w->pageCount();
        w->reject();
    });
    link->preview();
    // The page setup window must have been opened from inside the preview and after it.
    EXPECT_EQ(nvtest::modalRuns(),
              (QStringList{PrintPreviewWindow::ComponentName, PageSetupWindow::ComponentName}));
    EXPECT_EQ(shown, landscapePages);
    EXPECT_EQ(link->settings.orientation, QPageLayout::Portrait);
    const int portraitPages = pdfPagesNow();
    // Upright pages are taller, so the same rows need fewer of them.
    EXPECT_GT(landscapePages, portraitPages); // an upright page holds more rows
    EXPECT_EQ(afterSetup, portraitPages);
}

// "Print to File" in the print dialog writes the PDF file chosen, with no printer at all.
TEST_P(GridPrintWindowsTest, ThePreviewsPrintToFileWritesThePdfWithoutAPrinter)
{
    const int pages = pdfPagesNow();
    ASSERT_GE(pages, 1);
    nv::prompt::PrinterChoice choice;
    // With an output file set and no printer named, printing goes to that file.
    choice.outputFile = home.path() + "/liste.pdf";
    nvtest::expectModal(PrintPreviewWindow::ComponentName, [&](QDialog *d) {
        auto *w = static_cast<PrintPreviewWindow *>(d);
        // The printer prompt's answer is queued before the print action asks for it.
        nvtest::expectPrinter(choice);
        w->printAction()->trigger();
    });
    EXPECT_EQ(link->preview(), QDialog::Accepted);
    ASSERT_TRUE(QFile::exists(choice.outputFile));
    EXPECT_EQ(gridtest::pdfPages(choice.outputFile), pages);
    EXPECT_TRUE(gridtest::pageText(choice.outputFile, 1).contains(QString::fromUtf8("Satış Listesi")));
}

class GridPrintToCupsTest : public GridPrintWindowsTest
{
protected:
    void SetUp() override
    {
        // Skips the test when the private CUPS daemon cannot be used.
        NV_REQUIRE_CUPS();
        // pdfinfo reads the jobs and the page counts back; without poppler's tools the test is
        // skipped.
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
            GTEST_SKIP() << "poppler-utils not installed";
        GridPrintWindowsTest::SetUp();
        // The base SetUp may have skipped, and then there is no server to use.
        if (IsSkipped())
            return;
        server = nvtest::CupsServer::instance();
        // Jobs left by earlier tests are dropped, so job() sees only this test's job.
        server->clearJobs();
    }
    // The one job the listener got, as a PDF file.
    QString job()
    {
        // Waits up to 60 seconds for one job; on a time-out the empty path makes the caller's
        // ASSERT fail.
        if (!server->waitForJobs(1, 60000))
            return {};
        const QByteArray bytes = server->jobs().first();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        const QString pdf = home.path() + "/job.pdf";
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The QFile is closed when it goes out of scope here, so the bytes are on disk before the
        // caller reads the path.
        return pdf;
    }

    nvtest::CupsServer *server = nullptr;
};

TEST_P(GridPrintToCupsTest, ThePreviewsPrintButtonAsksThePrinterAndPrintsTheRange)
{
    const int pages = pdfPagesNow();
    ASSERT_GE(pages, 2);
    nv::prompt::PrinterChoice choice;
    choice.printerName = nvtest::CupsServer::queues().last();
    // Only page 2 of the document is asked for.
    choice.fromPage = 2;
    choice.toPage = 2;
    nvtest::expectModal(PrintPreviewWindow::ComponentName, [&](QDialog *d) {
        auto *w = static_cast<PrintPreviewWindow *>(d);
        nvtest::expectPrinter(choice);
        w->printAction()->trigger();
        // Printed, the preview has closed itself.
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(link->preview(), QDialog::Accepted);
    const QString pdf = job();
    ASSERT_FALSE(pdf.isEmpty());
    // The job holds just the page of the range.
    EXPECT_EQ(gridtest::pdfPages(pdf), 1);
    const QString text = gridtest::runTool("pdftotext", {"-layout", pdf, "-"});
    // The footer still counts the whole document's pages, so a one-page job reads "Page 2 of" the
    // full count.
    EXPECT_TRUE(text.contains(QString("Page 2 of %1").arg(pages))) << text.toStdString();
    // The title belongs only to page 1, so it is not on page 2.
    EXPECT_FALSE(text.contains(QString::fromUtf8("Satış Listesi")));
    // The captions are repeated on page 2 as on every page.
    EXPECT_TRUE(text.contains(QRegularExpression(R"(AD\s+TARIH\s+TUTAR\s+ADET)")));
}

TEST_P(GridPrintToCupsTest, PrintWithTheDialogGoesToTheChosenQueueAndACancelPrintsNothing)
{
    const int pages = pdfPagesNow();
    nv::prompt::PrinterChoice choice;
    choice.printerName = nvtest::CupsServer::queues().first();
    nvtest::expectPrinter(choice);
    // Without a range in the choice the whole document goes to the chosen queue.
    ASSERT_TRUE(link->printWithDialog());
    const QString pdf = job();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(gridtest::pdfPages(pdf), pages);
    EXPECT_TRUE(gridtest::pageText(pdf, 1).contains(QString::fromUtf8("Satış Listesi")));

    // The first job is dropped so that the check at the end sees only jobs sent after this point.
    server->clearJobs();
    nvtest::expectPrinter(choice, nv::prompt::Answer::Cancel);
    // Cancelling the printer prompt makes printWithDialog() return false.
    EXPECT_FALSE(link->printWithDialog());
    // A printer CUPS does not list is an error naming it, and so is a range past the last
    // page; no job goes.
    try {
        link->printTo("Kat2-Yazici");
        ADD_FAILURE() << "printed to a printer that is not installed";
    } catch (const nv::Error &e) {
        EXPECT_TRUE(e.message().contains("Kat2-Yazici"));
    }
    // Asking for a page after the last page throws instead of sending a job.
    EXPECT_THROW(link->printTo(choice.printerName, 1, pages + 1, pages + 1), nv::Error);
    // One second with no job shows that neither the cancel nor the two errors sent anything.
    EXPECT_FALSE(server->waitForJobs(1, 1000));
}

INSTANTIATE_TEST_SUITE_P(Backends, GridPrintWindowsTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
INSTANTIATE_TEST_SUITE_P(Backends, GridPrintToCupsTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
