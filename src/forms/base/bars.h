#pragma once
// Bars of a window: tool bars and menus whose items show actions. An item is named by its
// bar item name: a tool bar button is the widget of its action; a static caption item
// (a bar's text, such as "mnuFormCaption") is a label.
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace nv::forms {

QToolBar *MakeToolBar(QWidget *parent, const QString &name, const QString &caption = {});
// Shows the action on the bar; the button gets the item's name.
QToolButton *AddBarButton(QToolBar *bar, QAction *action, const QString &itemName);
QLabel *AddBarStatic(QToolBar *bar, const QString &itemName, const QString &caption);
// A sub menu item of a menu bar or a menu.
QMenu *AddSubMenu(QMenuBar *bar, const QString &itemName, const QString &caption);
QMenu *AddSubMenu(QMenu *menu, const QString &itemName, const QString &caption);

} // namespace nv::forms
