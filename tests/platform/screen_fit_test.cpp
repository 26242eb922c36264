// Windows fit the screen's available area when first shown (offscreen: the platform's screen).
#include "platform/ui/screen_fit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

TEST(ScreenFit, AWindowTallerOrWiderThanTheAreaIsCutAndMovedInside)
{
    const QRect area(0, 0, 1280, 800);
    const QMargins frame(1, 20, 1, 1);
    const struct {
        QPoint pos;
        QSize size;
        bool placed; // moved by the program
        QRect expected; // position and size
    } cases[] = {
        {{0, 0}, {900, 818}, false, {{0, 0}, QSize(900, 779)}},     // the address book
        {{40, 20}, {1200, 850}, true, {{40, 0}, QSize(1200, 779)}},  // the report designer
        {{300, 500}, {640, 420}, true, {{300, 359}, QSize(640, 420)}},
        {{-50, 10}, {1400, 300}, true, {{0, 10}, QSize(1278, 300)}},
        {{100, 100}, {640, 420}, true, {{100, 100}, QSize(640, 420)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        QWidget w;
        w.resize(c.size);
        if (c.placed)
            w.move(c.pos);
        nv::ui::fitToArea(&w, area, frame);
        EXPECT_EQ(w.size(), c.expected.size());
        if (c.placed) {
            EXPECT_EQ(w.pos(), c.expected.topLeft());
        }
    }
}

TEST(ScreenFit, ALayoutTallerThanTheAreaGivesWay)
{
    // The address book: its pages' layout asks for 829 px.
    const QRect area(0, 0, 1280, 800);
    const QMargins frame(1, 20, 1, 1);
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *page = new QWidget;
    page->setMinimumSize(460, 829);
    layout->addWidget(page);
    w.resize(900, 829);
    w.move(188, 0);
    layout->activate(); // as showing the window does before its show event
    nv::ui::fitToArea(&w, area, frame);
    EXPECT_EQ(w.size(), QSize(900, 779));
    EXPECT_LE(w.minimumSize().height(), 779);
    // The layout, worked out again, keeps the window inside.
    layout->invalidate();
    layout->activate();
    EXPECT_LE(w.minimumSize().height(), 779);
    EXPECT_EQ(w.size(), QSize(900, 779));
}

TEST(ScreenFit, EveryWindowIsFittedWhenFirstShown)
{
    nv::ui::installScreenFit();
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    QDialog dialog;
    dialog.resize(area.width() + 200, area.height() + 100);
    dialog.move(area.topLeft() + QPoint(30, 30));
    dialog.show();
    EXPECT_LE(dialog.frameGeometry().height(), area.height());
    EXPECT_LE(dialog.frameGeometry().width(), area.width());
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << dialog.frameGeometry().x() << ","
                                                       << dialog.frameGeometry().y();
    // A window that fits is left as it is.
    QWidget small;
    small.resize(200, 100);
    small.move(area.topLeft() + QPoint(10, 40));
    small.show();
    EXPECT_EQ(small.size(), QSize(200, 100));
    EXPECT_EQ(small.pos(), area.topLeft() + QPoint(10, 40));
}

// A window whose show step sizes it (a list window takes its stored size there) is fitted again
// once it is on the screen.
TEST(ScreenFit, AWindowSizedByItsShowStepIsFittedOnceOnTheScreen)
{
    nv::ui::installScreenFit();
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    class SizedOnShow : public QWidget
    {
    public:
        QSize stored;

    protected:
        void showEvent(QShowEvent *) override { resize(stored); }
    };
    SizedOnShow w;
    w.stored = QSize(area.width() - 100, area.height() + 24);
    w.resize(400, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_LE(w.frameGeometry().height(), area.height());
    EXPECT_TRUE(area.contains(w.frameGeometry()))
        << w.frameGeometry().y() << " to " << w.frameGeometry().bottom();
    EXPECT_EQ(w.width(), area.width() - 100);
}

} // namespace
