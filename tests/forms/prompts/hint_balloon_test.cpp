// The hint balloon: its place over the main window, its content, and the timer that hides it.
#include "prompts/look_and_feel_fixture.h"

#include <QLabel>
#include <QTimer>

using namespace nv::forms;

namespace {

void tick(QTimer *timer)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
}

TEST(HintBalloonTest, MinusOnePlacesItFromTheRightAndBottomAndTheTimerHidesIt)
{
    lftest::LayerScope scope;
    QTimer *timer = HintTimer();
    EXPECT_EQ(timer->interval(), 2000);
    EXPECT_FALSE(timer->isActive());

    QMainWindow main;
    main.setObjectName("FMain");
    main.resize(800, 600);
    main.show();
    ShowHintBalloon(-1, -1, "Bilgi", 200, 3, int(HintIcon::Information), "Yeni mesajınız var");
    HintBalloon *b = CurrentHintBalloon();
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->pos(), main.mapToGlobal(QPoint(580, 500)));
    EXPECT_EQ(b->Title->text(), "Bilgi");
    EXPECT_EQ(b->Text->text(), QString::fromUtf8("Yeni mesajınız var"));
    EXPECT_TRUE(b->Icon->isVisible());
    EXPECT_EQ(timer->interval(), 3000);
    EXPECT_TRUE(timer->isActive());

    tick(timer);
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(timer->isActive());

    // Given places, a long text wrapped at the maximum width, no icon; the timer restarts.
    const QString text = QString("uzun bir ileti ").repeated(20);
    ShowHintBalloon(10, 20, "", 150, 1, int(HintIcon::None), text);
    EXPECT_EQ(CurrentHintBalloon(), b);
    EXPECT_EQ(b->pos(), main.mapToGlobal(QPoint(10, 20)));
    EXPECT_LE(b->Text->width(), 150);
    EXPECT_GT(b->Text->height(), b->Text->fontMetrics().height() * 2);
    EXPECT_FALSE(b->Title->isVisible());
    EXPECT_FALSE(b->Icon->isVisible());
    EXPECT_EQ(timer->interval(), 1000);
    tick(timer);
    EXPECT_FALSE(b->isVisible());
}

} // namespace
