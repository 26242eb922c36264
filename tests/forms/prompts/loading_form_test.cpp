// The loading window: nested users, the idle close through an injected interval, double click,
// stay-on-top, its animation, and HideBusy.
#include "nvtest.h"

#include "core/data/values.h"
#include "forms/prompts/loading_form.h"
#include "forms/prompts/wait_window.h"

#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace nv::forms;

namespace {

class LoadingForm : public ::testing::Test
{
protected:
    // Every test starts from reset global values and an idle interval of one hour. The hour means
    // the only ticks are those the test makes itself, unless it injects a short interval.
    void SetUp() override
    {
        nv::core::resetValues();
        // Far beyond any test: ticks come only from the test, unless it injects a short one.
        TFLoadingForm::setIdleInterval(3600 * 1000);
    }
    void TearDown() override
    {
        // Closes as many times as needed to drop every counted user. The interval is then put back
        // to 2000 ms, and deferred deletes are flushed so that a freed window does not outlive the
        // test.
        while (TFLoadingForm::isShowing())
            TFLoadingForm::CloseWait();
        TFLoadingForm::setIdleInterval(2000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// A counting ShowWait reuses the one window, replaces its message and adds a user. Each CloseWait
// takes one user off, and only the last one closes the window.
TEST_F(LoadingForm, NestedUsersKeepItUntilTheLastCloses)
{
    TFLoadingForm::ShowWait(QStringLiteral("Yükleniyor"), true);
    QPointer<TFLoadingForm> w = TFLoadingForm::current();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lblMessage->text(), QStringLiteral("Yükleniyor"));
    TFLoadingForm::ShowWait(QStringLiteral("Aktarılıyor"), true);
    EXPECT_EQ(TFLoadingForm::current(), w.data()) << "one window";
    EXPECT_EQ(w->lblMessage->text(), QStringLiteral("Aktarılıyor"));
    EXPECT_EQ(TFLoadingForm::users(), 2);
    TFLoadingForm::CloseWait();
    EXPECT_TRUE(TFLoadingForm::isShowing());
    EXPECT_TRUE(w && w->isVisible());
    TFLoadingForm::CloseWait();
    EXPECT_FALSE(TFLoadingForm::isShowing());
    // The QPointer turns null once the window has been destroyed.
    EXPECT_FALSE(w) << "freed";
}

// A ShowWait that does not count adds no user, so the next close ends the window. A close when no
// window exists does nothing.
TEST_F(LoadingForm, WithoutCountingTheNextCloseEndsIt)
{
    TFLoadingForm::ShowWait(QStringLiteral("Bir"), false);
    EXPECT_EQ(TFLoadingForm::users(), 0);
    TFLoadingForm::CloseWait();
    EXPECT_FALSE(TFLoadingForm::isShowing());
    // And with no window at all a close does nothing.
    EXPECT_NO_THROW(TFLoadingForm::CloseWait());
    EXPECT_FALSE(TFLoadingForm::isShowing());
    EXPECT_EQ(TFLoadingForm::current(), nullptr);
}

TEST_F(LoadingForm, IdleCloseCountsOneUserOffAtEachTick)
{
    TFLoadingForm::ShowWait(QStringLiteral("a"), true);
    TFLoadingForm::ShowWait(QStringLiteral("b"), true);
    TFLoadingForm *w = TFLoadingForm::current();
    // The idle timer stays off until IdleApp starts it. Calling Timer1Timer directly stands in for
    // one tick.
    EXPECT_FALSE(w->Timer1->isActive()) << "off until the application is idle";
    TFLoadingForm::IdleApp();
    ASSERT_TRUE(w->Timer1->isActive());
    w->Timer1Timer();
    EXPECT_EQ(TFLoadingForm::users(), 1);
    // A ShowWait in between stops the close.
    TFLoadingForm::ShowWait(QStringLiteral("c"), false);
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(TFLoadingForm::users(), 1);
    TFLoadingForm::IdleApp();
    w->Timer1Timer();
    EXPECT_FALSE(TFLoadingForm::isShowing());
}

TEST_F(LoadingForm, TheInjectedTimerClosesItAfterAsManyTicksAsUsers)
{
    // A 5 ms interval lets the real timer tick. waitFor polls the condition for up to 10 seconds,
    // and each tick removes one user.
    TFLoadingForm::setIdleInterval(5);
    TFLoadingForm::ShowWait(QStringLiteral("a"), true);
    TFLoadingForm::ShowWait(QStringLiteral("b"), true);
    QPointer<TFLoadingForm> w = TFLoadingForm::current();
    EXPECT_EQ(w->Timer1->interval(), 5);
    TFLoadingForm::IdleApp();
    EXPECT_TRUE(nvtest::waitFor([] { return TFLoadingForm::users() == 1; }, 10000));
    EXPECT_TRUE(nvtest::waitFor([] { return !TFLoadingForm::isShowing(); }, 10000));
    EXPECT_TRUE(nvtest::waitFor([&] { return w.isNull(); }, 10000)) << "freed after its tick";
}

// A double click on either the message label or the picture takes one user off. The second double
// click removes the last user; the window is freed only after deferred deletes are processed.
TEST_F(LoadingForm, ADoubleClickCountsOneUserOff)
{
    TFLoadingForm::ShowWait(QStringLiteral("a"), true);
    TFLoadingForm::ShowWait(QStringLiteral("b"), true);
    QPointer<TFLoadingForm> w = TFLoadingForm::current();
    QTest::mouseDClick(w->lblMessage, Qt::LeftButton);
    EXPECT_EQ(TFLoadingForm::users(), 1);
    QTest::mouseDClick(w->Image1, Qt::LeftButton);
    EXPECT_FALSE(TFLoadingForm::isShowing());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

// SetOnTop changes only the stay-on-top flag. The frameless 324 × 53 window must stay visible and
// keep its position after the change.
TEST_F(LoadingForm, OnTopCanBeSwitchedWithoutMovingIt)
{
    TFLoadingForm::ShowWait(QStringLiteral("a"), true);
    TFLoadingForm *w = TFLoadingForm::current();
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w->size(), QSize(324, 53));
    const QPoint at = w->pos();
    TFLoadingForm::SetOnTop(false);
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pos(), at);
    TFLoadingForm::SetOnTop(true);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The picture label shows a running QMovie that has more than one frame.
TEST_F(LoadingForm, ThePictureIsOurAnimation)
{
    TFLoadingForm::ShowWait(QStringLiteral("a"), true);
    const QMovie *m = TFLoadingForm::current()->animation;
    EXPECT_TRUE(m->isValid());
    EXPECT_GT(m->frameCount(), 1);
    EXPECT_EQ(m->state(), QMovie::Running);
    EXPECT_EQ(TFLoadingForm::current()->Image1->movie(), m);
}

TEST_F(LoadingForm, HideBusyCountsOneUserOffThroughTheProgramsCloser)
{
    // HideBusy closes through whichever closer is installed. CloseWait is installed here, so each
    // HideBusy takes one user off. The previous closer is put back at the end.
    const LoadingWindowCloser previous = setLoadingWindowCloser(&TFLoadingForm::CloseWait);
    TFLoadingForm::ShowWait(QStringLiteral("a"), true);
    TFLoadingForm::ShowWait(QStringLiteral("b"), true);
    HideBusy();
    EXPECT_EQ(TFLoadingForm::users(), 1);
    HideBusy();
    EXPECT_FALSE(TFLoadingForm::isShowing());
    setLoadingWindowCloser(previous);
}

} // namespace
