#pragma once
// What the X11 window manager is told of a top-level window and what it reports of it: the
// transient hint and the frame it puts around the window. Off X11 (offscreen, Wayland) nothing
// is written and nothing is reported.
#include <QMargins>

#include <functional>
#include <optional>

class QWindow;

namespace nv::ui {

// Writes WM_TRANSIENT_FOR of `window` as `owner` (removes it when `owner` is null), so that the
// window manager keeps the window above its owner. Qt writes it only for dialog-type windows,
// and removes it again each time it shows another window, so this comes after the show. Nothing
// while either has no native window.
void setTransientHint(QWindow *window, QWindow *owner);
// Keeps `window` above its transient parent while the parent is the active window. The hint
// alone does not: a window manager may stack a chain of modal windows above their other
// transients whenever one of them is clicked (openbox does), and then `window` is raised again.
// Kept while the window lives.
void keepAboveOwner(QWindow *window);
// The frame the window manager has put around `window` (_NET_FRAME_EXTENTS); none before it has
// said.
std::optional<QMargins> frameExtents(const QWindow *window);
// `changed` runs from the event loop with each window of the program whose frame the window
// manager has set or changed (replaces the watcher before it; empty: none).
void setFrameWatcher(std::function<void(QWindow *window)> changed);

} // namespace nv::ui
