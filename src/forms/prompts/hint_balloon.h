#pragma once
// The hint balloon over the main window: a rounded box with a title and a text, hidden again by
// the data module's hint timer.
#include <QWidget>

class QLabel;
class QTimer;

namespace nv::forms {

// The balloon's icon, as the callers number it.
enum class HintIcon {
    None = 0,
    Application = 1,
    Information = 2,
    Warning = 3,
    Error = 4,
    Question = 5,
};

class HintBalloon : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Radius = 15;

    explicit HintBalloon(QWidget *parent = nullptr);
    void setContent(const QString &title, const QString &text, int maxWidth, HintIcon icon);

    QLabel *Icon;
    QLabel *Title;
    QLabel *Text;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// Shows the balloon at (x, y) of the main window (-1: its width − 220, its height − 100) with
// at most `maxWidth` pixels of text, and restarts the hint timer for `seconds`.
void ShowHintBalloon(int x, int y, const QString &title, int maxWidth, int seconds, int icon,
                     const QString &text);
// The hint timer's tick: hides the balloon and stops the timer.
void HintTimerTimer();

// The balloon (null before the first one) and the data module's hint timer (2000 ms, stopped
// until a balloon is shown).
HintBalloon *CurrentHintBalloon();
QTimer *HintTimer();

} // namespace nv::forms
