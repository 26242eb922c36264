/*
 * Finds a top-level widget by objectName and brings a window to the front. The lookup returns null
 * for an empty name, or when the application object is not a QApplication, because only then do
 * widgets exist.
 */
#include "platform/ui/app_windows.h"

#include <QApplication>
#include <QWidget>

namespace nv::ui {

QWidget *topLevelWindow(const QString &name)
{
    if (name.isEmpty() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (w->objectName() == name)
            return w;
    return nullptr;
}

void bringForward(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace nv::ui
