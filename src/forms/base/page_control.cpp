/*
 * Finds and changes TPageControl pages by name. Every name lookup goes through pageIndex, a linear
 * scan of the pages' object names. The methods that take a name turn its -1 into their do-nothing
 * result: null, empty text, false or no change.
 */
#include "forms/base/page_control.h"

#include <QTabBar>

namespace nv::forms {

TPageControl::TPageControl(QWidget *parent, const QString &name) : QTabWidget(parent)
{
    setObjectName(name);
    // Tabs start hidden, so pages are switched only in code, through setActivePage or
    // setCurrentIndex.
    setTabsVisible(false);
}

QWidget *TPageControl::addPage(const QString &name, const QString &caption)
{
    auto *p = new QWidget(this);
    p->setObjectName(name);
    // No check for a name already in use; with repeated names pageIndex finds only the first such
    // page.
    addTab(p, caption);
    return p;
}

int TPageControl::pageIndex(const QString &name) const
{
    // The first page whose object name matches wins; -1 means none does.
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == name)
            return i;
    return -1;
}

QWidget *TPageControl::page(const QString &name) const
{
    const int i = pageIndex(name);
    return i < 0 ? nullptr : widget(i);
}

void TPageControl::freePage(const QString &name)
{
    const int i = pageIndex(name);
    if (i < 0)
        return;
    QWidget *p = widget(i);
    // removeTab only takes the page out of the tab widget, so the page is deleted here with its
    // child controls, and later lookups of the name give -1.
    removeTab(i);
    delete p;
}

QString TPageControl::activePageName() const
{
    return currentWidget() ? currentWidget()->objectName() : QString();
}

bool TPageControl::setActivePage(const QString &name)
{
    const int i = pageIndex(name);
    if (i < 0)
        return false;
    setCurrentIndex(i);
    return true;
}

QString TPageControl::pageCaption(const QString &name) const
{
    const int i = pageIndex(name);
    return i < 0 ? QString() : tabText(i);
}

void TPageControl::setPageCaption(const QString &name, const QString &caption)
{
    const int i = pageIndex(name);
    if (i >= 0)
        setTabText(i, caption);
}

void TPageControl::setTabsVisible(bool on)
{
    tabBar()->setVisible(on);
}

} // namespace nv::forms
