#pragma once
// Every top-level window fits the available area of its screen (the work area) with its frame,
// title bar included: no taller or wider than it, and not partly off it. It is fitted when shown,
// with the frame it is likely to get, again once it is on the screen with the frame the window
// manager reports (the window's show step may have sized it meanwhile), and whenever the window
// manager changes that frame.
#include <QRect>

class QWidget;

namespace nv::ui {

// Installs the application-wide rule (once; nothing without widgets).
void installScreenFit();
// Fits `window` into `area`: its frame (the window manager's title and borders, `frame` being the
// margins they add) is cut to the area's size and moved inside it; before the window is on the
// screen only a window the program placed is moved. Maximised, minimised and full-screen windows
// stay as they are.
void fitToArea(QWidget *window, const QRect &area, const QMargins &frame);

} // namespace nv::ui
