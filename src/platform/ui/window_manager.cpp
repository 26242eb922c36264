/*
 * Talks to the X11 window manager over the xcb connection Qt already holds; without Qt's xcb
 * support every function compiles to an empty stub. Atoms are interned once per connection and
 * cached, and each property reply is freed through a unique_ptr. One Watch object, made on first
 * need and parented to the application, watches native property-change events. A change of
 * _NET_CLIENT_LIST_STACKING, or of the focus window, schedules one deferred pass that raises kept
 * windows again. A new _NET_FRAME_EXTENTS value on one of the program's top-level windows reaches
 * the frame watcher through a queued call.
 */
#include "platform/ui/window_manager.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace nv::ui {

#if QT_CONFIG(xcb)

namespace {

// xcb hands out replies allocated with malloc that the caller must free, so this pointer releases
// them with std::free when it leaves scope.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> owned(Reply *reply)
{
    // A null reply gives an empty pointer, so callers only need to test it.
    return ReplyPtr<Reply>(reply, &std::free);
}

// The connection of the xcb platform; null on any other.
xcb_connection_t *connection()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // A program running only a QCoreApplication, or on Wayland or offscreen, gets null here even
    // when Qt was built with xcb.
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Count is not an atom: it sizes the cache below, so it stays last and the enum keeps the order of
// the names array.
enum class Atom { FrameExtents, ClientListStacking, Count };

xcb_atom_t atom(xcb_connection_t *c, Atom which)
{
    static const char *const names[] = {"_NET_FRAME_EXTENTS", "_NET_CLIENT_LIST_STACKING"};
    static xcb_connection_t *known = nullptr;
    static xcb_atom_t atoms[int(Atom::Count)] = {};
    // The cache is keyed by the connection, so a different connection interns both atoms again. A
    // failed intern caches XCB_ATOM_NONE, which callers treat as the property being unavailable.
    if (c != known) {
        for (int i = 0; i < int(Atom::Count); ++i) {
            const auto cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(names[i])), names[i]);
            const auto reply = owned(xcb_intern_atom_reply(c, cookie, nullptr));
            atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        known = c;
    }
    return atoms[int(which)];
}

// The native window of a window that has one (winId() would make one).
xcb_window_t nativeOf(const QWindow *window)
{
    // A window without a platform handle yields XCB_WINDOW_NONE instead of getting a native window
    // made for it.
    if (!window || !window->handle())
        return XCB_WINDOW_NONE;
    return xcb_window_t(window->winId());
}

// The windows the window manager manages, from the bottom of the stack up.
std::vector<xcb_window_t> stackingOrder(xcb_connection_t *c, xcb_window_t anyWindow)
{
    // The stacking list is a property of the root window, which is found through the geometry of
    // any window on the screen.
    const auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, anyWindow), nullptr));
    const xcb_atom_t list = atom(c, Atom::ClientListStacking);
    if (!geometry || list == XCB_ATOM_NONE)
        return {};
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, geometry->root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32)
        return {};
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    // The value length counts bytes, so dividing by 4 gives the number of 32-bit window ids.
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

// Watches the window manager's reports: the frames of the program's windows, and the stacking
// order for the windows kept above their owners.
class Watch : public QObject, public QAbstractNativeEventFilter
{
public:
    static Watch *instance()
    {
        static QPointer<Watch> watch;
        // Made lazily, and only on xcb. If the application deletes it, the QPointer turns null and
        // the next call makes a new one. A focus change also schedules a check, because a newly
        // active owner may already cover its kept windows.
        if (!watch && connection()) {
            watch = new Watch(QCoreApplication::instance());
            QCoreApplication::instance()->installNativeEventFilter(watch);
            connect(qGuiApp, &QGuiApplication::focusWindowChanged, watch, &Watch::scheduleCheck);
        }
        return watch;
    }

    std::function<void(QWindow *)> frameChanged;
    // Windows registered by keepAboveOwner. An entry turns null when its window is destroyed and
    // is pruned at the next check.
    std::vector<QPointer<QWindow>> kept;

    void scheduleCheck()
    {
        // Any number of triggers in one turn of the event loop collapse into a single pass.
        // Nothing is scheduled while no window is kept.
        if (m_checkPending || kept.empty())
            return;
        m_checkPending = true;
        QTimer::singleShot(0, this, [this] {
            m_checkPending = false;
            raiseKeptWindows();
        });
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The high bit of response_type marks events sent by another client, so it is masked off
        // to catch those property notifications too.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        xcb_connection_t *c = connection();
        if (!c)
            return false;
        if (property->atom == atom(c, Atom::ClientListStacking)) {
            scheduleCheck();
        } else if (property->atom == atom(c, Atom::FrameExtents) && frameChanged
                   && property->state == XCB_PROPERTY_NEW_VALUE) {
            const auto windows = QGuiApplication::topLevelWindows();
            const auto it = std::find_if(windows.begin(), windows.end(), [&](QWindow *w) {
                return nativeOf(w) == property->window;
            });
            // Handled after the event's own delivery, outside the native dispatch.
            if (it != windows.end())
                QMetaObject::invokeMethod(
                    this,
                    [this, window = QPointer<QWindow>(*it)] {
                        if (window && frameChanged)
                            frameChanged(window);
                    },
                    Qt::QueuedConnection);
        }
        // Every event is still passed on to Qt; the filter only observes.
        return false;
    }

private:
    using QObject::QObject;

    // A kept window that its active owner has come above is raised again, the lowest first.
    void raiseKeptWindows()
    {
        // Pruning first means each pointer used below is non-null.
        std::erase_if(kept, [](const QPointer<QWindow> &w) { return !w; });
        xcb_connection_t *c = connection();
        QWindow *focus = QGuiApplication::focusWindow();
        if (!c || !focus)
            return;
        std::vector<xcb_window_t> order;
        std::vector<std::pair<qsizetype, QWindow *>> below;
        for (const QPointer<QWindow> &w : kept) {
            // Only visible windows whose transient parent is the focus window count. The stacking
            // list is fetched once, on the first such window.
            if (!w->isVisible() || w->transientParent() != focus)
                continue;
            if (order.empty())
                order = stackingOrder(c, nativeOf(w));
            const auto at = std::find(order.begin(), order.end(), nativeOf(w));
            const auto owner = std::find(order.begin(), order.end(), nativeOf(focus));
            if (at != order.end() && owner != order.end() && at < owner)
                below.emplace_back(at - order.begin(), w.data());
        }
        // Sorting by stack position raises the lowest first, so the kept windows keep their
        // relative order. For example, windows at positions 2 and 5 below an owner at 7 are raised
        // as 2 then 5, which leaves 5 above 2 as before.
        std::sort(below.begin(), below.end());
        for (const auto &[at, w] : below)
            w->raise();
    }

    bool m_checkPending = false;
};

} // namespace

void setTransientHint(QWindow *window, QWindow *owner)
{
    xcb_connection_t *c = connection();
    const xcb_window_t w = nativeOf(window);
    if (!c || w == XCB_WINDOW_NONE)
        return;
    // A null owner deletes the property. An owner without a native window, or the window itself
    // given as owner, leaves the property unchanged.
    if (!owner) {
        xcb_delete_property(c, w, XCB_ATOM_WM_TRANSIENT_FOR);
    } else {
        const xcb_window_t o = nativeOf(owner);
        if (o == XCB_WINDOW_NONE || o == w)
            return;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &o);
    }
    // Flushed at once so the window manager sees the hint now instead of at Qt's next flush.
    xcb_flush(c);
}

void keepAboveOwner(QWindow *window)
{
    // Off xcb there is no Watch, so the call registers nothing. A window already kept is not added
    // twice.
    Watch *watch = window ? Watch::instance() : nullptr;
    if (!watch)
        return;
    for (const QPointer<QWindow> &w : watch->kept)
        if (w == window)
            return;
    watch->kept.emplace_back(window);
}

std::optional<QMargins> frameExtents(const QWindow *window)
{
    xcb_connection_t *c = connection();
    const xcb_window_t w = nativeOf(window);
    const xcb_atom_t extents = c ? atom(c, Atom::FrameExtents) : xcb_atom_t(XCB_ATOM_NONE);
    if (w == XCB_WINDOW_NONE || extents == XCB_ATOM_NONE)
        return std::nullopt;
    // Four 32-bit values are requested, and only a reply of exactly 16 bytes is used.
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom, in the screen's pixels.
    const auto *v = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // _NET_FRAME_EXTENTS is ordered left, right, top, bottom, while QMargins takes left, top,
    // right, bottom, hence v[0], v[2], v[1], v[3]. Device pixels are divided by the window's
    // ratio: 6 pixels at ratio 1.5 give 4.
    const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    const auto side = [ratio](quint32 pixels) { return int(std::lround(pixels / ratio)); };
    return QMargins(side(v[0]), side(v[2]), side(v[1]), side(v[3]));
}

void setFrameWatcher(std::function<void(QWindow *window)> changed)
{
    // Off xcb there is no Watch, so the watcher is dropped and never runs.
    if (Watch *watch = Watch::instance())
        watch->frameChanged = std::move(changed);
}

#else

// Without xcb support compiled in, nothing is written and no frame is ever reported.
void setTransientHint(QWindow *, QWindow *) {}
void keepAboveOwner(QWindow *) {}
std::optional<QMargins> frameExtents(const QWindow *)
{
    return std::nullopt;
}
void setFrameWatcher(std::function<void(QWindow *)>) {}

#endif

} // namespace nv::ui
