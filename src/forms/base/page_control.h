#pragma once
// The page control: a QTabWidget whose tab bar is hidden (windows switch pages in code), pages
// named ("TSG", "TSR", "TSD") and found by name. A freed page is deleted at once.
#include <QTabWidget>

namespace nv::forms {

class TPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr, const QString &name = QStringLiteral("PC"));

    QWidget *addPage(const QString &name, const QString &caption);
    // Null when there is no such page (any more).
    QWidget *page(const QString &name) const;
    int pageIndex(const QString &name) const;
    // Removes the page and deletes it with its controls.
    void freePage(const QString &name);
    QWidget *activePage() const { return currentWidget(); }
    QString activePageName() const;
    // False when there is no such page.
    bool setActivePage(const QString &name);
    QString pageCaption(const QString &name) const;
    void setPageCaption(const QString &name, const QString &caption);
    void setTabsVisible(bool on);
};

} // namespace nv::forms
