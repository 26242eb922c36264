// What the list windows will use, on the test window: the action list and its update pass, bars,
// the page control, indexed status panels.
#include "nvtest.h"
#include "base/test_windows.h"

#include "platform/error.h"

#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace nv::forms;
using testwin::TFTest;

namespace {

// Fixture: each test builds a fresh TFTest owned by the unique_ptr. Its AKaydet action counts
// every update call in updates and every execute call in saves. The update handler enables the
// action only while Edit1 holds text.
class WindowParts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.reset(MakeForm<TFTest>());
        form->closeAction = CloseAction::Hide;
        kaydet = form->StdActList->find(QStringLiteral("AKaydet"));
        kaydet->OnUpdate = [this](TAction &a) {
            ++updates;
            a.setEnabled(!form->Edit1->text().isEmpty());
        };
        kaydet->OnExecute = [this] { ++saves; };
    }

    // Declared before form, so by member order the guard is constructed before the window exists
    // and destroyed after it is freed.
    testwin::FormsStateGuard state;
    std::unique_ptr<TFTest> form;
    TAction *kaydet = nullptr;
    int updates = 0;
    int saves = 0;
};

TEST_F(WindowParts, ActionExecutesOnlyWhenItsUpdateEnablesIt)
{
    // Edit1 starts empty, so an explicit pass disables AKaydet. The trigger that follows then runs
    // nothing and saves stays 0.
    form->StdActList->UpdateActions();
    EXPECT_FALSE(kaydet->isEnabled());
    kaydet->trigger();
    EXPECT_EQ(saves, 0);
    form->Edit1->setText(QStringLiteral("Ali"));
    // Execute runs the update first, so typing "Ali" is enough: no separate UpdateActions call is
    // needed before the save runs.
    EXPECT_TRUE(kaydet->Execute()); // runs the update handler first
    EXPECT_EQ(saves, 1);
    kaydet->trigger();
    EXPECT_EQ(saves, 2);
    form->Edit1->clear();
    // After clear, the update run by Execute disables the action again, so Execute returns false
    // and OnExecute is not called (saves stays 2).
    EXPECT_FALSE(kaydet->Execute());
    EXPECT_EQ(saves, 2);
}

TEST_F(WindowParts, ThrowingExecuteGoesToTheGuard)
{
    form->Edit1->setText(QStringLiteral("Ali"));
    // An nv::Error thrown from OnExecute is expected to come out as one Error prompt carrying its
    // text, with Execute returning false.
    kaydet->OnExecute = [] { throw nv::Error(QStringLiteral("Kaydedilemedi")); };
    nvtest::expectPrompt(nv::prompt::Kind::Error, QStringLiteral("Kaydedilemedi"));
    EXPECT_FALSE(kaydet->Execute());
    // abortAction also fails the execute, but it shows no prompt, so only the one Error prompt
    // from the throw is counted.
    kaydet->OnExecute = [] { nv::abortAction(); };
    EXPECT_FALSE(kaydet->Execute()); // silent
    EXPECT_EQ(nvtest::shownPrompts().size(), 1u);
}

// Runs an event loop that may block (processEvents never does) until the condition holds.
bool loopUntil(const std::function<bool()> &condition, int ms)
{
    // The condition is checked every 10 ms and ends the loop early once it holds. A single shot
    // after ms always ends it. The final check is the result, so a condition that never holds
    // returns false after about ms.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

TEST_F(WindowParts, UpdatePassRunsWhenTheLoopIsIdleWhileTheWindowIsVisible)
{
    form->StdActList->UpdateActions();
    const int before = updates;
    form->Edit1->setText(QStringLiteral("Ali"));
    // With the form hidden, 100 ms of a running loop leaves the action disabled and the update
    // handler not called even once.
    EXPECT_FALSE(loopUntil([&] { return kaydet->isEnabled(); }, 100));
    EXPECT_EQ(updates, before); // hidden: no idle pass
    form->show();
    // Only after show does the idle pass run the handler and enable the action; 5000 ms is just an
    // upper bound on the wait.
    EXPECT_TRUE(loopUntil([&] { return kaydet->isEnabled(); }, 5000));
}

TEST_F(WindowParts, BarsShowTheActionsByItemName)
{
    auto *button = form->findChild<QToolButton *>(QStringLiteral("btnKaydet"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->defaultAction(), kaydet);
    form->Edit1->setText(QStringLiteral("Ali"));
    // A pass is run before the click because the button follows the action and would be disabled
    // while the action still is.
    form->StdActList->UpdateActions();
    form->show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(saves, 1);
    // The list holds three actions, yet no btnGizli button exists, so not every action in the list
    // gets a bar button.
    EXPECT_EQ(form->StdActList->actions().size(), 3);
    EXPECT_FALSE(form->findChild<QToolButton *>(QStringLiteral("btnGizli")));
}

TEST_F(WindowParts, PagesAreFoundByNameAndFreedAtOnce)
{
    TPageControl *pc = form->PC;
    form->show();
    EXPECT_FALSE(pc->tabBar()->isVisible());
    EXPECT_EQ(pc->activePageName(), "TSG");
    EXPECT_TRUE(pc->setActivePage(QStringLiteral("TSD")));
    // TSD is at index 2 here. After TSR is freed, TSD is found at index 1, so TSR sat before it.
    EXPECT_EQ(pc->currentIndex(), 2);
    EXPECT_EQ(pc->pageCaption(QStringLiteral("TSR")), "Kayıt");
    QPointer<QWidget> tsr = pc->page(QStringLiteral("TSR"));
    ASSERT_TRUE(tsr);
    pc->freePage(QStringLiteral("TSR"));
    // The QPointer is already null right after freePage, so the page widget is deleted at once,
    // not later from the event loop.
    EXPECT_TRUE(tsr.isNull());
    EXPECT_EQ(pc->page(QStringLiteral("TSR")), nullptr);
    EXPECT_EQ(pc->pageIndex(QStringLiteral("TSD")), 1);
    EXPECT_EQ(pc->activePageName(), "TSD");
    // A freed name can no longer be activated, and the active page stays TSD.
    EXPECT_FALSE(pc->setActivePage(QStringLiteral("TSR")));
}

TEST_F(WindowParts, StatusPanelsAreIndexedAndSurviveMessages)
{
    nv::ui::StatusBar *sb = form->SBar;
    form->show();
    ASSERT_EQ(sb->panelCount(), 2);
    EXPECT_EQ(sb->panelText(0), "Kayıt");
    // Panels are indexed from 0. With two panels only 0 and 1 are accepted, while 2 and -1 are
    // refused.
    EXPECT_TRUE(sb->setPanelText(1, QStringLiteral("12 / 40")));
    EXPECT_EQ(sb->panel(1)->text(), "12 / 40");
    EXPECT_FALSE(sb->setPanelText(2, QStringLiteral("yok")));
    EXPECT_EQ(sb->panel(-1), nullptr);
    // A temporary message must not hide the panels or change their left-to-right order.
    sb->showMessage(QStringLiteral("Bekleyiniz"));
    EXPECT_TRUE(sb->panel(0)->isVisible());
    EXPECT_TRUE(sb->panel(1)->isVisible());
    EXPECT_LT(sb->panel(0)->x(), sb->panel(1)->x());
}

} // namespace
