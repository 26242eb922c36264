#pragma once
// The application's windows by component name, as the windows find "FMain", "FBekle" and the like.
#include <QString>

class QWidget;

namespace nv::ui {

// The top-level window whose objectName is `name`; null when there is none (or no widgets).
QWidget *topLevelWindow(const QString &name);
// Brings a window forward: a minimized one is restored, another shown, then raised and
// activated.
void bringForward(QWidget *window);

} // namespace nv::ui
