// The tab bar of open windows on the main window: placement, captions, close buttons, clicks,
// hints, the state without a highlighted tab, and the windows freed with the main window.
#include "prompts/look_and_feel_fixture.h"
#include "nvtest.h"
#include "opening/opener_windows.h"

#include "core/data/values.h"
#include "forms/base/form_handlers.h"
#include "forms/opening/form_opener.h"
#include "forms/opening/form_tabs.h"

#include <QCloseEvent>
#include <QTest>
#include <QToolBar>

using namespace nv::forms;
using nv::core::gv;
using openerwin::TFBasit;

namespace {

// Fixture for the tab bar tests. SetUp clears the global values, turns on MDI mode, then makes and
// shows the main window before creating the opener classes. TearDown frees them in the reverse
// order and clears the values again, so no tab bar or setting carries over into the next test.
class FormTabs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nv::core::resetValues();
        gv().MdiMode = true;
        main = lftest::mainWindow();
        main->show();
        // The geometry checks later on need a window that is really on screen, so the test stops
        // here if it never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        classes = std::make_unique<openerwin::OpenerClasses>();
    }
    void TearDown() override
    {
        classes.reset();
        main.reset();
        nv::core::resetValues();
    }

    // OpenForm fills the guarded pointer. If the window is already deleted when this returns, the
    // QPointer is null and so is the result.
    QWidget *open(const QString &className)
    {
        QPointer<QWidget> instance;
        OpenForm(className, &instance, 0, QString(), false);
        return instance;
    }
    // Reads the bar through the library accessor. After the main window is freed this gives null.
    TFormTabBar *bar() const { return nv::forms::FormTabs(); }

    std::unique_ptr<QMainWindow> main;
    std::unique_ptr<openerwin::OpenerClasses> classes;
};

// A main window that refuses to close.
class StubbornMain : public QMainWindow
{
protected:
    // Ignoring the event keeps the window open, so the test can check that nothing is freed when
    // closing is refused.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// EnsureFormTabBar makes the bar only once and stores it in gv().FormTabBar. Freeing the main
// window clears that pointer, and later calls then return null instead of building a new bar.
TEST_F(FormTabs, BarSitsAtTheBottomOfTheMainWindowAboveItsStatusBar)
{
    TFormTabBar *made = EnsureFormTabBar();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(EnsureFormTabBar(), made);
    EXPECT_EQ(made->objectName(), "PCForms");
    EXPECT_EQ(gv().FormTabBar, made);
    EXPECT_EQ(made->height(), 25);
    EXPECT_TRUE(made->tabsClosable());
    auto *holder = qobject_cast<QToolBar *>(made->parentWidget());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(main->toolBarArea(holder), Qt::BottomToolBarArea);
    // Lets the layout run so the bar has its final geometry before it is mapped into main window
    // coordinates.
    QApplication::processEvents();
    const int barBottom = made->mapTo(main.get(), QPoint(0, made->height())).y();
    EXPECT_LE(barBottom, lftest::statusBar(main.get())->geometry().top());
    EXPECT_GT(barBottom, main->centralWidget() ? main->centralWidget()->geometry().bottom() : 0);

    main.reset();
    EXPECT_EQ(gv().FormTabBar, nullptr);
    EXPECT_EQ(nv::forms::FormTabs(), nullptr);
    EXPECT_EQ(EnsureFormTabBar(), nullptr);
}

// Twenty characters are kept counting from the first dash. Example: "Cari Hesap - …" has its dash
// at index 11, so the tab keeps 31 characters. "Oda-Durum-…" has its dash at index 3, so it keeps
// 23. Captions without a dash, or with a short remainder, stay whole.
TEST_F(FormTabs, CaptionsKeepTwentyCharactersFromTheFirstDash)
{
    struct Case
    {
        const char *caption;
        const char *tab;
    };
    const Case cases[] = {
        {"Cari Hesap - 0123456789ABCDEFGHIJ", "Cari Hesap - 0123456789ABCDEFGH"},
        {"Oda-Durum-Listesi-ve-Daha-Fazlasi", "Oda-Durum-Listesi-ve-Da"},
        {"Kasa - Banka", "Kasa - Banka"},
        {"Müşteri Listesi", "Müşteri Listesi"},
    };
    std::vector<std::unique_ptr<QWidget>> windows;
    for (const Case &c : cases) {
        windows.push_back(std::make_unique<QWidget>());
        AddFormTab(QString::fromUtf8(c.caption), windows.back().get());
        // Each new tab goes in at index 0 and becomes selected.
        EXPECT_EQ(bar()->tabText(0), QString::fromUtf8(c.tab));
        EXPECT_EQ(bar()->tabWindow(0), windows.back().get());
        EXPECT_EQ(bar()->selectedTab(), 0);
    }
    // One tab per window; a new caption goes through the same rule.
    AddFormTab(QStringLiteral("Başka"), windows.front().get());
    // Adding again for a window that already has a tab keeps the count at four.
    EXPECT_EQ(bar()->count(), 4);
    // The first window's tab is now at index 3, because every later tab was inserted before it.
    SetFormTabCaption(QStringLiteral("Yeni - Başlık"), windows.front().get());
    EXPECT_EQ(bar()->tabText(3), "Yeni - Başlık");
}

TEST_F(FormTabs, CloseButtonClosesTheWindowAndItsClosingTakesTheTab)
{
    QPointer<QWidget> first = open(QStringLiteral("TFSira1"));
    QPointer<QWidget> window = open(QStringLiteral("TFBasit"));
    ASSERT_EQ(bar()->count(), 2);
    ASSERT_EQ(bar()->tabWindow(0), window.data());
    QWidget *button = bar()->tabButton(0, QTabBar::RightSide);
    // Qt styles put the close button on either side of the tab, so both sides are tried.
    if (!button)
        button = bar()->tabButton(0, QTabBar::LeftSide);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // The window's closing is recorded and its tab is removed at once. The widget itself goes only
    // when deferred deletes are run.
    EXPECT_EQ(TFBasit::destroyed, QStringList{"FBASIT"});
    ASSERT_EQ(bar()->count(), 1);
    EXPECT_EQ(bar()->tabWindow(0), first.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(FormTabs, ClickShowsTheTabsWindowAndDropsATabWhoseWindowIsGone)
{
    QPointer<QWidget> window = open(QStringLiteral("TFBasit"));
    window->showMinimized();
    auto *gone = new QWidget;
    AddFormTab(QStringLiteral("Gitti"), gone);
    delete gone;
    ASSERT_EQ(bar()->count(), 2);

    // The deleted window's tab is at index 0. Clicking it removes that tab instead of showing
    // anything.
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(0).center());
    ASSERT_EQ(bar()->count(), 1);
    EXPECT_EQ(bar()->tabWindow(0), window.data());
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(0).center());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());

    QString hint;
    bool canShow = false;
    PCFormsGetTabHint(0, hint, canShow);
    EXPECT_TRUE(canShow);
    EXPECT_EQ(hint, "Basit Pencere");
    // Reset first, so a call that leaves canShow untouched still fails this check.
    canShow = false;
    PCFormsGetTabHint(5, hint, canShow);
    EXPECT_FALSE(canShow);
}

TEST_F(FormTabs, AfterADeactivationNoTabIsHighlighted)
{
    open(QStringLiteral("TFSira1"));
    QWidget *second = open(QStringLiteral("TFSira2"));
    ASSERT_EQ(bar()->count(), 2);
    EXPECT_TRUE(bar()->isTabHighlighted(0));

    // Clearing sets the selection to -1 and takes the highlight off every tab. PCFFormShow then
    // has no window to show.
    ClearFormTabSelection();
    EXPECT_EQ(bar()->selectedTab(), -1);
    EXPECT_FALSE(bar()->isTabHighlighted(0));
    EXPECT_FALSE(bar()->isTabHighlighted(1));
    second->hide();
    PCFFormShow(); // no selected tab: nothing
    EXPECT_FALSE(second->isVisible());

    // A click on the tab that was current highlights it again and shows its window.
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(0).center());
    EXPECT_EQ(bar()->selectedTab(), 0);
    EXPECT_TRUE(bar()->isTabHighlighted(0));
    EXPECT_TRUE(second->isVisible());
    ClearFormTabSelection();
    SelectFormTab(second);
    EXPECT_TRUE(bar()->isTabHighlighted(0));
}

TEST_F(FormTabs, ClosingTheMainWindowFreesTheOpenedWindowsLastMadeFirst)
{
    // Opened in the order 1, 2, 3; closing the main window must destroy them as 3, 2, 1.
    for (const char *name : {"TFSira1", "TFSira2", "TFSira3"})
        open(QString::fromLatin1(name));
    ASSERT_EQ(OpenedWindows().size(), 3);
    main->close();
    EXPECT_EQ(TFBasit::destroyed, (QStringList{"FSIRA3", "FSIRA2", "FSIRA1"}));
    EXPECT_TRUE(OpenedWindows().isEmpty());
}

TEST_F(FormTabs, AMainWindowThatRefusesToCloseKeepsTheWindows)
{
    // The fixture's main window is freed first. The stubborn one then holds the bar made when
    // TFSira1 opens.
    main.reset();
    auto stubborn = std::make_unique<StubbornMain>();
    stubborn->setObjectName(QStringLiteral("FMain"));
    stubborn->show();
    open(QStringLiteral("TFSira1"));
    ASSERT_NE(nv::forms::FormTabs(), nullptr);
    stubborn->close();
    // Runs any work queued by the refused close before the windows are checked.
    QApplication::processEvents();
    stubborn->hide();
    EXPECT_TRUE(TFBasit::destroyed.isEmpty());
    EXPECT_EQ(OpenedWindows().size(), 1);
}

TEST_F(FormTabs, NavigationItemBringsItsWindowForward)
{
    QWidget *window = open(QStringLiteral("TFBasit"));
    window->showMinimized();
    QObject item;
    item.setObjectName(QStringLiteral("nav_YOK"));
    // No open window matches this name, so the minimized window stays as it is.
    ShowNavForm(&item);
    EXPECT_TRUE(window->isMinimized());
    item.setObjectName(QStringLiteral("nav_FBASIT"));
    ShowNavForm(&item);
    EXPECT_FALSE(window->isMinimized());
    // Only called here; its outcome is not checked.
    StdMenuReport(&item);
}

} // namespace
