/*
 * Shows one shared tool-tip balloon over the main window and hides it again with one shared timer.
 * ShowHintBalloon places the balloon, refills it through setContent and restarts the timer. The
 * timer's timeout runs HintTimerTimer, which hides the balloon and stops the timer. Both objects
 * sit in one static HintState behind guarded pointers, so a balloon deleted with its parent reads
 * back as null and is made anew on the next show. The rounded outline is used both for painting
 * and as the window mask.
 */
#include "forms/prompts/hint_balloon.h"

#include "forms/base/form_registry.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace nv::forms {

namespace {

struct HintState
{
    // The balloon is a child of the main window and can die with it; QPointer then turns null
    // instead of dangling.
    QPointer<HintBalloon> balloon;
    QPointer<QTimer> timer;
};

HintState &state()
{
    static HintState s;
    return s;
}

QPainterPath outline(const QRectF &r)
{
    QPainterPath path;
    // The paint path and the mask come from this one path, so the drawn border and the clipped
    // shape agree.
    path.addRoundedRect(r, HintBalloon::Radius, HintBalloon::Radius);
    return path;
}

// HintIcon::None, or any value outside the enum, gives a null icon, which setContent hides.
QIcon iconOf(HintIcon icon, const QStyle *style)
{
    switch (icon) {
    case HintIcon::Application:
        return QApplication::windowIcon();
    case HintIcon::Information:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case HintIcon::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case HintIcon::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case HintIcon::Question:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case HintIcon::None:
        break;
    }
    return {};
}

} // namespace

HintBalloon::HintBalloon(QWidget *parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("cxHint"));
    // The window is shown without activation, so keyboard focus stays in the window the user is
    // working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);

    Icon = new QLabel(this);
    Icon->setObjectName(QStringLiteral("Icon"));
    Title = new QLabel(this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setTextFormat(Qt::PlainText);
    Title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    Text = new QLabel(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setTextFormat(Qt::PlainText);
    Text->setWordWrap(true);

    auto *grid = new QGridLayout(this);
    // The side margins come to 13 pixels (Radius / 2 + 6), which keeps the labels clear of the
    // rounded corners.
    grid->setContentsMargins(Radius / 2 + 6, 8, Radius / 2 + 6, 10);
    grid->setHorizontalSpacing(6);
    grid->addWidget(Icon, 0, 0, Qt::AlignTop);
    grid->addWidget(Title, 0, 1);
    grid->addWidget(Text, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // With a fixed-size constraint the widget always takes the layout's size hint, so the
    // adjustSize in setContent shrinks or grows it to the new content.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void HintBalloon::setContent(const QString &title, const QString &text, int maxWidth,
                             HintIcon icon)
{
    Title->setText(title);
    Title->setVisible(!title.isEmpty());
    const QIcon i = iconOf(icon, style());
    Icon->setPixmap(i.isNull() ? QPixmap() : i.pixmap(16, 16));
    Icon->setVisible(!i.isNull());
    Text->setText(text);
    // A maxWidth of zero or less sets no limit.
    Text->setMaximumWidth(maxWidth > 0 ? maxWidth : QWIDGETSIZE_MAX);
    // A short text keeps its own width; a long one wraps at the maximum.
    const int natural = Text->fontMetrics().horizontalAdvance(text);
    // For example, a 150-pixel text with a maximum of 200 gets a minimum of 150 and keeps one
    // line, while a 500-pixel text gets 200 and wraps. With no maximum, the minimum is the full
    // width, so the text never wraps.
    Text->setMinimumWidth(maxWidth > 0 ? std::min(natural, maxWidth) : natural);
    adjustSize();
}

void HintBalloon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(palette().brush(QPalette::ToolTipBase));
    // The half-pixel inset keeps the 1-pixel antialiased border inside the widget instead of half
    // cut off at its edge.
    p.drawPath(outline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

void HintBalloon::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask depends on the size, so it is rebuilt on each resize; it clips the corners outside
    // the rounded outline.
    setMask(QRegion(outline(rect()).toFillPolygon().toPolygon()));
}

HintBalloon *CurrentHintBalloon()
{
    return state().balloon;
}

QTimer *HintTimer()
{
    HintState &s = state();
    if (!s.timer) {
        // The timer is made on first need and parented to the application, so it lives for the
        // whole run, apart from any window.
        s.timer = new QTimer(QCoreApplication::instance());
        s.timer->setObjectName(QStringLiteral("HintTimer"));
        s.timer->setInterval(2000);
        QObject::connect(s.timer, &QTimer::timeout, s.timer, [] { guarded(HintTimerTimer); });
    }
    return s.timer;
}

void ShowHintBalloon(int x, int y, const QString &title, int maxWidth, int seconds, int icon,
                     const QString &text)
{
    // Without a widget application no balloon can be made, so the call does nothing.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QWidget *main = FindForm(QStringLiteral("FMain"));
    // 1
    QRect area = main ? main->rect() : QRect();
    if (!main)
        if (QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    // For example, a 1000×700 main window places the balloon's top-left at (780, 600).
    if (x == -1)
        x = area.width() - 220;
    if (y == -1)
        y = area.height() - 100;
    // 2
    HintState &s = state();
    // A balloon made for another main window, or for none, is dropped and made again with the
    // current parent.
    if (s.balloon && s.balloon->parentWidget() != main)
        delete s.balloon;
    if (!s.balloon)
        s.balloon = new HintBalloon(main);
    s.balloon->setContent(title, text, maxWidth, HintIcon(icon));
    // A tool-tip window is top-level, so a point in main-window coordinates is mapped to global
    // ones; without a main window the point is offset from the screen area's top-left.
    s.balloon->move(main ? main->mapToGlobal(QPoint(x, y)) : area.topLeft() + QPoint(x, y));
    s.balloon->show();
    // 3
    QTimer *timer = HintTimer();
    // Zero seconds gives a zero interval, which fires as soon as the event loop runs, so the
    // balloon is hidden almost at once.
    timer->setInterval(seconds * 1000);
    timer->stop();
    // The countdown starts over from now, so a new balloon gets its full time even while an
    // earlier one's countdown was running.
    timer->start();
}

void HintTimerTimer()
{
    HintState &s = state();
    // Either object may not exist yet or may have been destroyed, so each is checked alone.
    if (s.balloon)
        s.balloon->hide();
    if (s.timer)
        s.timer->stop();
}

} // namespace nv::forms
