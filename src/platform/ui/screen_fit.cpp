#include "platform/ui/screen_fit.h"

#include "platform/ui/window_manager.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace nv::ui {

namespace {

// Set from the show until the window is on the screen, where it is fitted once more.
const char kFitOnScreen[] = "nvScreenFitOnScreen";

// The frame the window manager put around the last window that it has reported.
std::optional<QMargins> &lastReportedFrame()
{
    static std::optional<QMargins> frame;
    return frame;
}

// Mapped by the window system (the widget learns it only after the window's expose event).
bool onScreen(const QWidget *w)
{
    return w->windowHandle() && w->windowHandle()->isExposed();
}

// The margins the window manager adds: as it reports them; before that (the window is not
// mapped yet) those of the program's last window, or a title bar's height.
QMargins frameOf(const QWidget *w)
{
    if (const auto reported = frameExtents(w->windowHandle())) {
        lastReportedFrame() = reported;
        return *reported;
    }
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    if (frame != inner || onScreen(w))
        return {inner.left() - frame.left(), inner.top() - frame.top(),
                frame.right() - inner.right(), frame.bottom() - inner.bottom()};
    if (lastReportedFrame())
        return *lastReportedFrame();
    const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    return {0, title, 0, 0};
}

bool fittable(const QWidget *w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
           && type != Qt::Desktop;
}

void fit(QWidget *w)
{
    if (QScreen *screen = w->screen())
        fitToArea(w, screen->availableGeometry(), frameOf(w));
}

QWidget *widgetOf(const QWindow *window)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

// Fits a window when it is shown, with the frame it is likely to get, and again once it is on the
// screen and the window manager has framed and placed it (by then the window's show step has set
// its own size too), and whenever the window manager changes its frame.
class ScreenFit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (fittable(w)) {
                fit(w);
                w->setProperty(kFitOnScreen, true);
            }
        } else if (event->type() == QEvent::Expose && watched->isWindowType()) {
            auto *window = static_cast<QWindow *>(watched);
            if (window->isExposed())
                if (QWidget *w = widgetOf(window); w && w->property(kFitOnScreen).toBool()) {
                    w->setProperty(kFitOnScreen, false);
                    fit(w);
                }
        }
        return false;
    }
};

} // namespace

void fitToArea(QWidget *window, const QRect &area, const QMargins &frame)
{
    if (!window || area.isEmpty() || window->isMaximized() || window->isFullScreen()
        || window->isMinimized())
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
    // Before the window is on the screen only a window placed by the program is moved (the
    // window manager places the others); its position is then its frame's. On the screen the
    // window is where the window manager put it.
    const bool placed = onScreen(window);
    if (!placed && !window->testAttribute(Qt::WA_Moved))
        return;
    const QPoint at = placed ? window->geometry().topLeft() - QPoint(frame.left(), frame.top())
                             : window->pos();
    QRect outer(at, size.grownBy(frame));
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    if (outer.topLeft() == at)
        return;
    // Qt places a window's frame by the frame it knows, read again first.
    if (placed)
        window->windowHandle()->frameMargins();
    window->move(outer.topLeft());
}

void installScreenFit()
{
    static QPointer<ScreenFit> filter;
    if (filter || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    filter = new ScreenFit(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    setFrameWatcher([](QWindow *window) {
        QWidget *w = widgetOf(window);
        if (w && w->isVisible() && onScreen(w) && fittable(w)
            && !w->property(kFitOnScreen).toBool())
            fit(w);
    });
}

} // namespace nv::ui
