#include "platform/ui/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace nv::ui {

namespace {

const char kFitted[] = "nvScreenFitted";

// The margins the window manager adds; before the first mapping a title bar's height is assumed.
QMargins frameOf(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    if (frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(),
                frame.right() - inner.right(), frame.bottom() - inner.bottom()};
    const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    return {0, title, 0, 0};
}

class ScreenFit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || w->property(kFitted).toBool())
            return false;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen
            || type == Qt::Desktop)
            return false;
        w->setProperty(kFitted, true);
        if (QScreen *screen = w->screen())
            fitToArea(w, screen->availableGeometry(), frameOf(w));
        return false;
    }
};

} // namespace

void fitToArea(QWidget *window, const QRect &area, const QMargins &frame)
{
    if (!window || area.isEmpty() || window->isMaximized() || window->isFullScreen())
        return;
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    // A layout whose minimum is taller than the screen gives way: its contents are squeezed
    // rather than the window's bottom left out of reach.
    const QSize minimum = window->minimumSize();
    if (minimum.width() > room.width() || minimum.height() > room.height())
        window->setMinimumSize(minimum.boundedTo(room));
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    // Only a window placed by the program is moved; the window manager places the others.
    if (!window->testAttribute(Qt::WA_Moved))
        return;
    // A window's position is its frame's.
    QRect outer(window->pos(), size.grownBy(frame));
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    if (outer.topLeft() != window->pos())
        window->move(outer.topLeft());
}

void installScreenFit()
{
    static QPointer<ScreenFit> filter;
    if (filter || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    filter = new ScreenFit(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace nv::ui
