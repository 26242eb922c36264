/*
 * Helpers that build tool bars, tool bar buttons, static labels and sub menus, giving each created
 * item the caller's object name so that it can be found by name later.
 */
#include "forms/base/bars.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace nv::forms {

QToolBar *MakeToolBar(QWidget *parent, const QString &name, const QString &caption)
{
    auto *bar = new QToolBar(caption, parent);
    bar->setObjectName(name);
    return bar;
}

QToolButton *AddBarButton(QToolBar *bar, QAction *action, const QString &itemName)
{
    bar->addAction(action);
    // widgetForAction may give null or a widget that is not a tool button; the name is then left
    // unset and null is returned.
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
    if (button)
        button->setObjectName(itemName);
    return button;
}

QLabel *AddBarStatic(QToolBar *bar, const QString &itemName, const QString &caption)
{
    auto *label = new QLabel(caption, bar);
    label->setObjectName(itemName);
    bar->addWidget(label);
    return label;
}

namespace {
QMenu *named(QMenu *menu, const QString &itemName)
{
    menu->setObjectName(itemName);
    // Both the menu and its menu action carry the name, so the item is found by name among widgets
    // and among a bar's actions alike.
    menu->menuAction()->setObjectName(itemName);
    return menu;
}
} // namespace

QMenu *AddSubMenu(QMenuBar *bar, const QString &itemName, const QString &caption)
{
    return named(bar->addMenu(caption), itemName);
}

QMenu *AddSubMenu(QMenu *menu, const QString &itemName, const QString &caption)
{
    return named(menu->addMenu(caption), itemName);
}

} // namespace nv::forms
