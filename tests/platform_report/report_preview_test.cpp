// The preview control embedded and driven by calls, and the preview window run through the
// modal seam with scripts, offscreen. NV_SCREENS keeps a picture of the window.
#include "forms/base/modal.h"
#include "modal_script.h"
#include "nvtest.h"
#include "platform/report/band_report.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_preview_window.h"
#include "two_page_report.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace reporttest;

namespace {

// Gives the dialog the modal seam hands over as a preview window; EXPECT_TRUE stands in for
// ASSERT_TRUE because gtest's ASSERT macros only work in functions returning void, and the object
// name labels a failed cast.
ReportPreviewWindow *previewOf(QDialog *w)
{
    auto *p = qobject_cast<ReportPreviewWindow *>(w);
    EXPECT_TRUE(p) << w->objectName().toStdString();
    return p;
}

// Looks the action up by its object name; ASSERT_TRUE here returns from this helper only, so a
// missing action fails the test without running the rest of this call.
void trigger(ReportPreviewWindow *w, const char *action)
{
    QAction *a = w->action(QLatin1String(action));
    ASSERT_TRUE(a) << action;
    a->trigger();
}

// SetUp installs nv::forms::ShowModal as the modal runner and TearDown puts the former one back,
// so each test shows real windows through the seam and leaves the runner as it found it.
class ReportPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override { previous = setModalRunner(&nv::forms::ShowModal); }
    void TearDown() override { setModalRunner(previous); }
    // Runs the window over the report with the script.
    int run(const PreviewButtons &buttons, nvtest::ModalScript script,
            std::function<void(Report &)> hook = {})
    {
        // The script is registered under the window's component name before the window is made, so
        // when run() shows it modally the seam hands the dialog to that script; run returns the
        // window's result.
        nvtest::expectModal(QLatin1String(ReportPreviewWindow::ComponentName), std::move(script));
        ReportPreviewWindow w(*r.engine, buttons);
        if (hook)
            w.setDesignHook(std::move(hook));
        return w.run();
    }

    ModalRunner previous;
    // Shared report and engine; the tests below expect it to prepare into two pages with two
    // outline groups.
    TwoPageReport r;
};

TEST_F(ReportPreviewTest, ControlEmbeddedIsDrivenByCalls)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *preview = new ReportPreview(&host);
    layout->addWidget(preview);
    host.resize(800, 600);
    host.show();
    QSignalSpy pages(preview, &ReportPreview::pageChanged);
    // setPrepared itself sends the first pageChanged, with page 1 of 2.
    preview->setPrepared(r.prepared());
    EXPECT_EQ(preview->pageCount(), 2);
    EXPECT_EQ(preview->currentPage(), 1);
    preview->next();
    preview->next(); // stays on the last page, no signal
    preview->prior();
    preview->prior();
    // Three signals: setPrepared gives (1, 2), the first next gives (2, 2), the first prior gives
    // (1, 2); the second next and the second prior change nothing and send nothing.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0], (QVariantList{1, 2}));
    EXPECT_EQ(pages[1], (QVariantList{2, 2}));
    EXPECT_EQ(pages[2], (QVariantList{1, 2}));

    QSignalSpy zooms(preview, &ReportPreview::zoomChanged);
    preview->setZoom(1.5);
    EXPECT_DOUBLE_EQ(preview->zoom(), 1.5);
    // zoomOut steps down by a quarter, 1.5 to 1.25.
    preview->zoomOut();
    EXPECT_DOUBLE_EQ(preview->zoom(), 1.25);
    // A zoom above the limit is clamped to MaxZoom rather than refused.
    preview->setZoom(100);
    EXPECT_DOUBLE_EQ(preview->zoom(), ReportPreview::MaxZoom);
    preview->setZoomMode(ReportPreview::ZoomMode::PageWidth);
    const double width = preview->zoom();
    preview->setZoomMode(ReportPreview::ZoomMode::WholePage);
    const double whole = preview->zoom();
    // A4 is taller than the view is wide: the whole page is smaller than its width.
    EXPECT_LT(whole, width);
    EXPECT_LE(preview->pageView()->height(), 600);
    // Five zoom changes: setZoom, zoomOut, the clamped setZoom, PageWidth and WholePage.
    EXPECT_EQ(zooms.size(), 5);
    // Widening the host must recompute a page mode's zoom; processEvents lets the resize reach the
    // preview.
    host.resize(1000, 600);
    QApplication::processEvents();
    EXPECT_EQ(preview->zoomMode(), ReportPreview::ZoomMode::WholePage);
    EXPECT_DOUBLE_EQ(preview->zoom(), whole); // the height binds
    preview->setZoomMode(ReportPreview::ZoomMode::PageWidth);
    // In PageWidth mode the wider view gives a larger zoom than before the resize.
    EXPECT_GT(preview->zoom(), width);
}

// The window must open in PageWidth mode with its combo showing that mode, and keep the page
// filling the view's width at each of three sizes.
TEST_F(ReportPreviewTest, TheWindowOpensAtTheZoomItsBoxShows)
{
    run(PreviewButtons{}, [](QDialog *d) {
        ReportPreviewWindow *w = previewOf(d);
        ReportPreview *p = w->preview();
        auto *scroll = p->findChild<QScrollArea *>(QStringLiteral("PageScroll"));
        ASSERT_TRUE(scroll);
        // The first size is the dialog's own opening size, before any resize.
        for (const QSize size : {d->size(), QSize(700, 500), QSize(1100, 700)}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
            d->resize(size);
            QApplication::processEvents();
            EXPECT_EQ(w->zoomCombo()->currentText(), QString::fromUtf8("Sayfa Genişliği"));
            EXPECT_EQ(p->zoomMode(), ReportPreview::ZoomMode::PageWidth);
            // The page fills the view's width: no horizontal bar, at most a few pixels spare.
            const int room = scroll->viewport()->width();
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
            EXPECT_LE(p->pageView()->width(), room);
            EXPECT_GE(p->pageView()->width(), room - 3);
        }
        d->done(QDialog::Rejected);
    });
}

TEST_F(ReportPreviewTest, ControlFindsTextsAndOutlineEntries)
{
    ReportPreview preview;
    preview.resize(800, 600);
    preview.setPrepared(r.prepared());
    // Each case: the text to find, whether to search from the start or after the last hit, the
    // expected result, the page it lands on and the text of the item marked.
    const struct {
        const char *text;
        bool fromStart;
        bool found;
        int page;
        const char *item;
    } cases[] = {
        {"kişi 55", false, true, 2, "Kişi 55"},
        {"Kişi 5", true, true, 1, "Kişi 5"},
        {"Kişi 5", false, true, 2, "Kişi 50"}, // the next one after the one found
        {"<SCRIPT>", true, true, 1, "<b>Şükrü</b> & <script>x</script>"},
        {"Yok", false, false, 0, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(preview.find(QString::fromUtf8(c.text), c.fromStart), c.found) << c.text;
        EXPECT_EQ(preview.foundPage(), c.page) << c.text;
        // The current page and the marked item are checked only on a hit.
        if (c.found) {
            EXPECT_EQ(preview.currentPage(), c.page) << c.text;
            EXPECT_EQ(preview.foundItem()->text, QString::fromUtf8(c.item)) << c.text;
        }
    }
    // One top-level outline entry per group; the second group is "Muhasebe".
    ASSERT_EQ(preview.outline()->topLevelItemCount(), 2);
    EXPECT_EQ(preview.outline()->topLevelItem(1)->text(0), QStringLiteral("Muhasebe"));
}

// A report of many more pages than stay unpacked, prepared and shown in a preview.
class ReportPreviewLarge : public ::testing::Test
{
protected:
    // The two-page layout is bound to 3000 rows, so preparing it runs past three times
    // PreparedPage::KeptPages pages; the fixed clock keeps the Date and Time texts the same on
    // every run.
    void SetUp() override
    {
        buildTwoPageReport(report);
        rows = people(3000);
        engine = std::make_unique<ReportEngine>(report);
        engine->bindSource(QStringLiteral("frDB"), rows.get());
        engine->now = fixedNow;
        ASSERT_TRUE(engine->prepare()) << engine->errorText().toStdString();
        ASSERT_GT(engine->prepared().pages.size(), size_t(3 * PreparedPage::KeptPages));
        preview.resize(800, 600);
        preview.setPrepared(engine->prepared());
    }

    Report report;
    // Whatever type people() returns, the owning pointer to the rows.
    decltype(people(0)) rows;
    std::unique_ptr<ReportEngine> engine;
    ReportPreview preview;
};

// A find in a host that reads every page whenever the page changes (as a strip of page
// pictures does): showing the page found takes nothing from under the find, which scrolls to
// the item it found and marks it.
TEST_F(ReportPreviewLarge, AFindWhosePageChangeReadsEveryPageKeepsItsItem)
{
    // A zoom of 3 makes the page far taller than the view, so scrolling to the found item is
    // really needed.
    preview.setZoom(3);
    preview.show();
    int readAll = 0;
    // On every page change the handler reads the items of every page, as a strip of page pictures
    // would; readAll counts the changes.
    QObject::connect(&preview, &ReportPreview::pageChanged, [&] {
        for (const PreparedPage &page : preview.prepared().pages)
            (void)page.items();
        ++readAll;
    });
    auto *scroll = preview.findChild<QScrollArea *>(QStringLiteral("PageScroll"));
    ASSERT_TRUE(scroll);
    for (const char *text : {"Kişi 2999", "Kişi 1500", "Kişi 29", "Kişi 2000"}) {
        SCOPED_TRACE(text);
        const int before = readAll;
        ASSERT_TRUE(preview.find(QString::fromUtf8(text), true));
        // Each find is expected to change the page exactly once, and the item it found must
        // survive that read of every page.
        EXPECT_EQ(readAll, before + 1);
        const auto found = preview.foundItem();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->text, QString::fromUtf8(text));
        // The item's centre is in view (the page stands a few pixels below the view's top).
        const double y = found->rect.center().y() * preview.zoom();
        const int top = scroll->verticalScrollBar()->value();
        EXPECT_GE(y, top - 20);
        EXPECT_LE(y, top + scroll->viewport()->height());
    }
}

// The preview pages back and forth and jumps (each page shown holds what was prepared), finds
// over all pages with the mark still right after every other page was read, and exports every
// row.
TEST_F(ReportPreviewLarge, PagesFindsAndExportsOverManyPages)
{
    // The texts of every page as prepared, kept to compare each shown page against.
    const std::vector<QStringList> prepared = pageTexts(engine->prepared());
    const int pages = int(prepared.size());
    std::vector<int> order;
    // The visiting order: every page forward, then backward, then jumps of 37 pages wrapping
    // round, e.g. with 100 pages 1, 38, 75, 12.
    for (int p = 1; p <= pages; ++p)
        order.push_back(p);
    for (int p = pages; p >= 1; --p)
        order.push_back(p);
    for (int k = 0; k < pages; ++k)
        order.push_back(k * 37 % pages + 1);
    for (int p : order) {
        preview.setPage(p);
        ASSERT_EQ(preview.currentPage(), p);
        (void)preview.grab();
        ASSERT_EQ(preview.prepared().pages[size_t(p - 1)].texts(), prepared[size_t(p - 1)]) << p;
    }

    // The first page from `from` with a text holding `text`, and that text.
    const auto firstHolding = [&](const QString &text, int from) -> std::pair<int, QString> {
        // std::max lets a from of 0 mean page 1; the match ignores case, like the preview's find,
        // and {0, {}} means nothing holds the text.
        for (int p = std::max(1, from); p <= pages; ++p)
            for (const QString &t : prepared[size_t(p - 1)])
                if (t.contains(text, Qt::CaseInsensitive))
                    return {p, t};
        return {0, {}};
    };
    const struct {
        const char *text;
        int from; // the page shown before; 0: from the start
    } finds[] = {{"Kişi 2999", 0}, {"Kişi 1500", 1}, {"Kişi 29", 40}};
    for (const auto &f : finds) {
        const QString text = QString::fromUtf8(f.text);
        // A nonzero from shows that page first and then searches onward from it; only a from of 0
        // searches from the start.
        if (f.from)
            preview.setPage(f.from);
        // The text is upper-cased so that the hit also proves the find ignores case.
        ASSERT_TRUE(preview.find(text.toUpper(), f.from == 0)) << f.text;
        const auto [page, itemText] = firstHolding(text, f.from);
        EXPECT_EQ(preview.foundPage(), page) << f.text;
        EXPECT_EQ(preview.currentPage(), page) << f.text;
        ASSERT_TRUE(preview.foundItem()) << f.text;
        EXPECT_EQ(preview.foundItem()->text, itemText) << f.text;
        // Every page's items are read between the find and the second check, which must still see
        // the same marked item.
        for (int p = 1; p <= pages; ++p)
            (void)preview.prepared().pages[size_t(p - 1)].items();
        ASSERT_TRUE(preview.foundItem()) << f.text;
        EXPECT_EQ(preview.foundItem()->text, itemText) << f.text;
        (void)preview.grab();
    }
    EXPECT_FALSE(preview.find(QStringLiteral("Yok"), true));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rapor.txt"));
    // The text export walks every page, so each of the 3000 rows must appear once, up to the last
    // one.
    preview.exportTo(ExportFormat::Text, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(file.readAll());
    EXPECT_EQ(exported.count(QStringLiteral("Kişi ")), 3000);
    EXPECT_TRUE(exported.contains(QStringLiteral("Kişi 3000")));
}

TEST_F(ReportPreviewTest, WindowNavigatesZoomsAndFinds)
{
    PreviewButtons buttons;
    run(buttons, [](QDialog *d) {
        ReportPreviewWindow *w = previewOf(d);
        ReportPreview *p = w->preview();
        EXPECT_EQ(p->pageCount(), 2);
        // The status shows the page and the count, and on the first page actPrior is disabled.
        EXPECT_EQ(w->statusText()->text(), QStringLiteral("Hazır - 1 / 2"));
        EXPECT_FALSE(w->action(QStringLiteral("actPrior"))->isEnabled());
        trigger(w, "actNext");
        EXPECT_EQ(p->currentPage(), 2);
        EXPECT_EQ(w->statusText()->text(), QStringLiteral("Hazır - 2 / 2"));
        EXPECT_EQ(w->pageEdit()->text(), QStringLiteral("2"));
        trigger(w, "actPrior");
        EXPECT_EQ(p->currentPage(), 1);
        trigger(w, "actLast");
        EXPECT_EQ(p->currentPage(), 2);
        trigger(w, "actFirst");
        EXPECT_EQ(p->currentPage(), 1);
        w->pageEdit()->setText(QStringLiteral("2"));
        // Return in the page box jumps to the page typed.
        QTest::keyClick(w->pageEdit(), Qt::Key_Return);
        EXPECT_EQ(p->currentPage(), 2);

        // Zoom: the combo's texts, then the buttons by a quarter.
        const struct {
            const char *text;
            ReportPreview::ZoomMode mode;
            double zoom; // 0: the page modes' own
            const char *shown;
        } zooms[] = {
            {"50%", ReportPreview::ZoomMode::Percent, 0.5, "50%"},
            {"Tam Sayfa", ReportPreview::ZoomMode::WholePage, 0, "Tam Sayfa"},
            {"Sayfa Genişliği", ReportPreview::ZoomMode::PageWidth, 0, "Sayfa Genişliği"},
            {" 125 %", ReportPreview::ZoomMode::Percent, 1.25, "125%"},
            {"abc", ReportPreview::ZoomMode::Percent, 1.25, "125%"},
        };
        for (const auto &z : zooms) {
            QComboBox *combo = w->zoomCombo();
            combo->setCurrentText(QString::fromUtf8(z.text));
            // setCurrentText does not emit textActivated, which Qt sends only for a user's choice,
            // so it is emitted by hand.
            Q_EMIT combo->textActivated(combo->currentText());
            EXPECT_EQ(p->zoomMode(), z.mode) << z.text;
            if (z.zoom > 0) {
                EXPECT_DOUBLE_EQ(p->zoom(), z.zoom) << z.text;
            }
            EXPECT_EQ(combo->currentText(), QString::fromUtf8(z.shown)) << z.text;
        }
        // Zooming in from 125% by a quarter gives 150%, and two steps out land on 100%.
        trigger(w, "actZoomIn");
        EXPECT_DOUBLE_EQ(p->zoom(), 1.5);
        EXPECT_EQ(w->zoomCombo()->currentText(), QStringLiteral("150%"));
        trigger(w, "actZoomOut");
        trigger(w, "actZoomOut");
        EXPECT_EQ(w->zoomCombo()->currentText(), QStringLiteral("100%"));

        // Find goes to the page holding the text and marks it.
        trigger(w, "actFirst");
        w->findEdit()->setText(QStringLiteral("Kişi 58"));
        trigger(w, "actFind");
        EXPECT_EQ(p->currentPage(), 2);
        EXPECT_EQ(p->foundItem()->text, QStringLiteral("Kişi 58"));
        w->findEdit()->setText(QStringLiteral("Yok"));
        // findText returns false on a miss and puts the text it looked for into the status.
        EXPECT_FALSE(w->findText());
        EXPECT_EQ(w->statusText()->text(), QStringLiteral("Bulunamadı: Yok"));

        trigger(w, "actClose");
    });
    // The only modal run is the preview window itself.
    EXPECT_EQ(nvtest::modalRuns(), QStringList{QLatin1String(ReportPreviewWindow::ComponentName)});
}

TEST_F(ReportPreviewTest, WindowOutlineJumpsToAGroupAndHides)
{
    run({}, [](QDialog *d) {
        ReportPreviewWindow *w = previewOf(d);
        ReportPreview *p = w->preview();
        QTreeWidget *outline = p->outline();
        EXPECT_TRUE(p->outlineVisible());
        ASSERT_EQ(outline->topLevelItemCount(), 2);
        EXPECT_EQ(outline->topLevelItem(0)->text(0), QStringLiteral("Ön Büro"));
        QTreeWidgetItem *second = outline->topLevelItem(1);
        EXPECT_EQ(second->text(0), QStringLiteral("Muhasebe"));
        // Scrolling first makes sure the item's rect is on screen before the click lands at its
        // centre.
        outline->scrollToItem(second);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                          outline->visualItemRect(second).center());
        // Clicking a group's entry shows the page where that group starts.
        EXPECT_EQ(p->currentPage(), 2);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                          outline->visualItemRect(outline->topLevelItem(0)).center());
        EXPECT_EQ(p->currentPage(), 1);
        // actOutline toggles the outline; it was shown, so now it is hidden.
        trigger(w, "actOutline");
        EXPECT_FALSE(p->outlineVisible());
        d->reject();
    });
}

TEST_F(ReportPreviewTest, ButtonsAreSwitchedByTheCallerAndEditCallsTheHook)
{
    // All eight switches off: each of their actions is hidden, the close action stays, and the
    // outline is hidden too.
    PreviewButtons none{false, false, false, false, false, false, false, false};
    run(none, [](QDialog *d) {
        ReportPreviewWindow *w = previewOf(d);
        for (const char *a : {"actPrint", "actExport", "actZoomIn", "actFind", "actOutline",
                              "actPageSetup", "actNext", "actEdit"})
            EXPECT_FALSE(w->action(QLatin1String(a))->isVisible()) << a;
        EXPECT_TRUE(w->action(QStringLiteral("actClose"))->isVisible());
        EXPECT_FALSE(w->preview()->outlineVisible());
        d->reject();
    });
    // A hook without the right: still hidden, and the edit does nothing.
    int calls = 0;
    // The hook stands in for the designer: it counts calls and changes the page header text so
    // that a fresh preparation can be told apart.
    const auto hook = [&](Report &report) {
        ++calls;
        report.findText(QStringLiteral("PageHeader1_T1"))->text = QStringLiteral("Yeni Başlık");
    };
    run({}, [](QDialog *d) {
        ReportPreviewWindow *w = previewOf(d);
        EXPECT_FALSE(w->action(QStringLiteral("actEdit"))->isVisible());
        // With default buttons the edit action stays hidden, and calling edit() directly still
        // runs no hook.
        w->edit();
        d->reject();
    }, hook);
    EXPECT_EQ(calls, 0);
    PreviewButtons allowed;
    // Only the edit switch turned on lets the action show and run the hook.
    allowed.edit = true;
    run(allowed, [](QDialog *d) {
        ReportPreviewWindow *w = previewOf(d);
        EXPECT_TRUE(w->action(QStringLiteral("actEdit"))->isVisible());
        trigger(w, "actEdit");
        // Prepared again after the designer.
        EXPECT_EQ(w->preview()->prepared().pages.front().texts().first(), QStringLiteral("Yeni Başlık"));
        d->reject();
    }, hook);
    EXPECT_EQ(calls, 1);
}

TEST_F(ReportPreviewTest, PageSetupToLandscapePreparesAgain)
{
    run({}, [](QDialog *d) {
        ReportPreviewWindow *w = previewOf(d);
        // The setup dialog's script is registered before the action is triggered, so it answers
        // the nested modal; margin(1) is the top margin, as the check against topMarginMm at the
        // end shows.
        nvtest::expectModal(QLatin1String(ReportPageSetupDialog::ComponentName), [](QDialog *s) {
            auto *setup = qobject_cast<ReportPageSetupDialog *>(s);
            ASSERT_TRUE(setup);
            EXPECT_TRUE(setup->portrait()->isChecked());
            setup->landscape()->click();
            setup->margin(1)->setValue(40);
            s->accept();
        });
        QSignalSpy started(w->preview(), &ReportPreview::workStarted);
        trigger(w, "actPageSetup");
        // Accepting the setup starts exactly one new preparation.
        EXPECT_EQ(started.size(), 1);
        const PreparedReport &p = w->preview()->prepared();
        ASSERT_FALSE(p.pages.empty());
        EXPECT_EQ(p.pages.front().orientation, Orientation::Landscape);
        EXPECT_GT(p.pages.front().paperSizeMm.width(), p.pages.front().paperSizeMm.height());
        // Fewer rows to a landscape page: more pages.
        EXPECT_GT(w->preview()->pageCount(), 2);
        EXPECT_EQ(w->statusText()->text(),
                  QStringLiteral("Hazır - 1 / %1").arg(w->preview()->pageCount()));
        // A cancelled setup changes nothing.
        nvtest::expectModal(QLatin1String(ReportPageSetupDialog::ComponentName), QDialog::Rejected);
        // pageSetup returns false when the dialog is cancelled.
        EXPECT_FALSE(w->pageSetup());
        d->reject();
    });
    // The accepted setup is written back to the report's first page, not only to the prepared
    // pages.
    EXPECT_EQ(r.report.pages().front()->orientation, Orientation::Landscape);
    EXPECT_DOUBLE_EQ(r.report.pages().front()->topMarginMm, 40);
}

TEST_F(ReportPreviewTest, StopCancelsAPreparationAndKeepsThePages)
{
    run({}, [](QDialog *d) {
        ReportPreviewWindow *w = previewOf(d);
        ReportPreview *p = w->preview();
        QStringList texts;
        // Each progress report checks the window's state while preparing: status text, stop button
        // shown, page setup disabled; at row 5 the stop button is clicked.
        QObject::connect(p, &ReportPreview::workProgress, w,
                         [&](ReportPreview::Work work, int rows, int) {
                             texts << w->statusText()->text();
                             EXPECT_EQ(work, ReportPreview::Work::Preparing);
                             EXPECT_TRUE(w->stopButton()->isVisible());
                             EXPECT_FALSE(w->action(QStringLiteral("actPageSetup"))->isEnabled());
                             if (rows == 5)
                                 w->stopButton()->click();
                         });
        // prepareAgain returns false on a stop, and the preview keeps the two pages prepared
        // before it.
        EXPECT_FALSE(w->prepareAgain());
        EXPECT_TRUE(w->preview()->prepared().pages.size() == 2);
        EXPECT_TRUE(texts.contains(QStringLiteral("Hazırlanıyor...")));
        // After the stop, the stop button hides, page setup is enabled again and the status shows
        // the kept pages.
        EXPECT_FALSE(w->stopButton()->isVisible());
        EXPECT_TRUE(w->action(QStringLiteral("actPageSetup"))->isEnabled());
        EXPECT_EQ(w->statusText()->text(), QStringLiteral("Hazır - 1 / 2"));
        d->reject();
    });
    // The stop reaches the engine, which reports the preparation as cancelled.
    EXPECT_TRUE(r.engine->wasCancelled());
}

TEST_F(ReportPreviewTest, WindowExportsThroughTheSaveFilePromptAndPrints)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rapor.csv"));
    run({}, [&](QDialog *d) {
        ReportPreviewWindow *w = previewOf(d);
        // The save prompt is answered with the path, so the CSV export runs and signals
        // workStopped once.
        nvtest::expectInput(nv::prompt::Kind::SaveFile, QStringLiteral("Dışa Aktar"), path);
        QSignalSpy stopped(w->preview(), &ReportPreview::workStopped);
        w->action(QStringLiteral("actExportCsv"))->trigger();
        EXPECT_EQ(stopped.size(), 1);
        // A cancelled save prompt for the PDF export writes nothing.
        nvtest::expectInput(nv::prompt::Kind::SaveFile, QStringLiteral("Dışa Aktar"), {},
                            nv::prompt::Answer::Cancel);
        w->action(QStringLiteral("actExportPdf"))->trigger();
        // A printer CUPS does not list: its error in a box.
        w->fixedPrinter = QStringLiteral("Yok-Yazici");
        // A printer the system does not list must raise an error box that quotes its name.
        nvtest::expectPrompt(nv::prompt::Kind::Error, QStringLiteral("\"Yok-Yazici\""));
        trigger(w, "actPrint");
        d->reject();
    });
    EXPECT_TRUE(QFile::exists(path));
    QStringList filters;
    for (const nvtest::ShownPrompt &p : nvtest::shownPrompts())
        if (p.kind == nv::prompt::Kind::SaveFile)
            filters << p.filter;
    // Each export asked for a file with its own filter, in the order triggered.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("CSV (*.csv)"), QStringLiteral("PDF (*.pdf)")}));
}

TEST_F(ReportPreviewTest, CaptionsAreTextSlots)
{
    ReportPreviewWindow w(*r.engine);
    // Captions are keyed by the actions' and the combo's object names.
    const QList<nv::ui::TextSlot> all = w.textSlots();
    const auto slot = [&](const QString &key) {
        for (const nv::ui::TextSlot &s : all)
            if (s.key == key)
                return s;
        return nv::ui::TextSlot{};
    };
    EXPECT_EQ(slot(QStringLiteral("actPrint")).texts, QStringList{QStringLiteral("Yazdır")});
    EXPECT_EQ(slot(QStringLiteral("actExportXlsx")).texts, QStringList{QStringLiteral("Excel Dosyası")});
    // Setting a slot's text changes the caption shown on its action.
    slot(QStringLiteral("actNext")).set({QStringLiteral("Next Page")});
    EXPECT_EQ(w.action(QStringLiteral("actNext"))->text(), QStringLiteral("Next Page"));
    const nv::ui::TextSlot zoom = slot(QStringLiteral("cbZoom"));
    // The zoom combo's slot holds the two page-mode names only, not the percent entries.
    EXPECT_EQ(zoom.texts, (QStringList{QStringLiteral("Sayfa Genişliği"), QStringLiteral("Tam Sayfa")}));
    zoom.set({QStringLiteral("Page Width"), QStringLiteral("Whole Page")});
    // The translated names still pick the page modes.
    w.zoomCombo()->setCurrentText(QStringLiteral("Whole Page"));
    Q_EMIT w.zoomCombo()->textActivated(QStringLiteral("Whole Page"));
    EXPECT_EQ(w.preview()->zoomMode(), ReportPreview::ZoomMode::WholePage);
    EXPECT_EQ(w.zoomCombo()->currentText(), QStringLiteral("Whole Page"));
}

// The BandReport facade builds the two-page layout over the guest rows and previews it modally;
// when NV_SCREENS names a folder, a whole-page picture with a find marked is saved there.
TEST_F(ReportPreviewTest, FacadePreviewsModallyAndScreenshot)
{
    nv::report::BandReport host;
    buildTwoPageReport(host.report());
    auto rows = guests();
    host.bindSource(QStringLiteral("frDB"), rows.get());
    nvtest::expectModal(QLatin1String(ReportPreviewWindow::ComponentName), [](QDialog *d) {
        ReportPreviewWindow *w = previewOf(d);
        EXPECT_EQ(w->preview()->pageCount(), 2);
        const QString screens = qEnvironmentVariable("NV_SCREENS");
        if (!screens.isEmpty()) {
            d->resize(1100, 900);
            w->zoomCombo()->setCurrentText(QStringLiteral("Tam Sayfa"));
            Q_EMIT w->zoomCombo()->textActivated(QStringLiteral("Tam Sayfa"));
            w->preview()->find(QStringLiteral("Kişi 7"));
            // The wait lets the resize, zoom and find finish painting before the picture is
            // grabbed.
            QTest::qWait(300);
            d->grab().save(screens + QStringLiteral("/band-preview.png"));
        }
        d->accept();
    });
    // preview() returns true after the window was accepted; on failure the engine's error text
    // labels the message.
    EXPECT_TRUE(host.preview()) << host.errorText().toStdString();
}

} // namespace
