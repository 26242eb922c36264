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

} // namespace nv::ui
