#pragma once
// The tab bar of open windows, "PCForms": made on first need on the main window "FMain", in
// its bottom tool-bar area above the status bar, 25 pixels high. A tab per window that the
// opener shows without a modal run, newest first; each tab holds a guarded pointer to its
// window, shows the window's caption as its hint and has a close button that asks the window
// to close (the window's closing removes the tab). Closing the main window frees the windows
// the opener made, last made first.
#include <QTabBar>

namespace nv::forms {

class TFormTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit TFormTabBar(QWidget *parent = nullptr);

    // Null when the tab's window is gone (or there is no such tab).
    QWidget *tabWindow(int index) const;
    // The tab that holds the window, -1 when none.
    int tabOf(const QWidget *window) const;
    void setTabWindow(int index, QWidget *window);

    // The highlighted tab; -1 when none is (QTabBar keeps a current tab whenever it has one).
    int selectedTab() const;
    void selectTab(int index);
    // No tab highlighted until one is selected or clicked.
    void clearSelection();
    bool isTabHighlighted(int index) const;

protected:
    void initStyleOption(QStyleOptionTab *option, int tabIndex) const override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_noneHighlighted = false;
    bool m_mainWindowClosing = false;
};

// The bar on the main window, made when missing (and kept in FormTabBar); null when there is
// no main window "FMain" of the main-window kind.
TFormTabBar *EnsureFormTabBar();
// The bar when it was made; null otherwise.
TFormTabBar *FormTabs();

// A tab at position 0 for a window that has none, selected.
void AddFormTab(const QString &caption, QWidget *window);
// A caption with "-": the text before the first "-" and at most 20 characters from it on.
void SetFormTabCaption(const QString &caption, QWidget *window);
void SelectFormTab(QWidget *window);
// List windows' deactivation: no tab highlighted.
void ClearFormTabSelection();

// The bar's events: a click on a tab (shows its window; a tab whose window is gone goes), a
// tab's close button (asks its window to close), and a tab's hint (its window's caption).
void PCFFormShow();
void PCFormsCanCloseEx(int index);
void PCFormsGetTabHint(int index, QString &hint, bool &canShow);

// Fills the base window's hook that removes a closing window's tab.
void InstallFormTabs();

} // namespace nv::forms
