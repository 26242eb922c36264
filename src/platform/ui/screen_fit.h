#pragma once
// Every top-level window, when first shown, fits the available area of its screen: no taller or
// wider than it, and not partly off it.
#include <QRect>

class QWidget;

namespace nv::ui {

// Installs the application-wide rule (once; nothing without widgets).
void installScreenFit();
// Fits `window` into `area`: its frame (the window manager's title and borders, `frame` being the
// margins they add) is cut to the area's size and moved inside it. Maximised and full-screen
// windows stay as they are.
void fitToArea(QWidget *window, const QRect &area, const QMargins &frame);

} // namespace nv::ui
