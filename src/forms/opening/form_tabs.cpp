/*
 * Keeps one tab bar at the bottom of the main window, with one tab for each framework window shown
 * non-modally; each tab stores a QPointer to its window in its tab data. EnsureFormTabBar finds or
 * creates the bar and records it both in a static pointer and in the global FormTabBar. The other
 * functions locate a window's tab through tabOf. Clicking a tab brings its window forward, the
 * close button asks the window to close, and the base window's removal hook drops the tab once the
 * window closes. The bar also watches the main window's events, so that all opened windows are
 * freed when the main window really closes.
 */
#include "forms/opening/form_tabs.h"

#include "forms/base/form_globals.h"
#include "forms/base/form_ml.h"
#include "forms/base/modal.h"
#include "forms/opening/form_opener.h"

#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "platform/error.h"
#include "platform/ui/app_windows.h"
#include "platform/ui/guard.h"

#include <QHelpEvent>
#include <QMainWindow>
#include <QPointer>
#include <QStyleOptionTab>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

namespace nv::forms {

namespace {

// The same name is used to find the bar and, with "Bar" appended, to name the toolbar that holds
// it.
const QString kBarName = QStringLiteral("PCForms");

QPointer<TFormTabBar> &theBar()
{
    static QPointer<TFormTabBar> bar;
    return bar;
}

bool isLive(const QWidget *window)
{
    if (!window)
        return false;
    const auto *form = qobject_cast<const TFormML *>(window);
    // A widget that is not a TFormML counts as live whenever it is non-null.
    return !form || !form->isBeingDestroyed();
}

// The base window's hook: the closing window's tab goes, then a tab of its caption that holds
// no other live window.
void removeFormTab(QWidget *window)
{
    TFormTabBar *bar = FormTabs();
    if (!bar || !window)
        return;
    try {
        if (const int i = bar->tabOf(window); i >= 0)
            bar->removeTab(i);
        const QString caption = window->windowTitle();
        // The loop runs backwards so that removing a tab does not shift tabs not yet visited; held
        // is null for a tab whose window was already destroyed.
        for (int i = bar->count() - 1; i >= 0; --i) {
            QWidget *held = bar->tabWindow(i);
            if (bar->tabText(i) == caption && (!held || held == window))
                bar->removeTab(i);
        }
    } catch (const std::exception &e) {
        core::SqlTrace(exceptionText(e));
    }
}

} // namespace

TFormTabBar::TFormTabBar(QWidget *parent) : QTabBar(parent)
{
    setObjectName(kBarName);
    setFixedHeight(25);
    setTabsClosable(true);
    setDrawBase(false);
    setExpanding(false);
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        guarded([&] {
            // A click outside every tab arrives with index -1.
            if (index < 0)
                return;
            selectTab(index);
            PCFFormShow();
        });
    });
    // The close button only asks the window to close; its tab goes later, through the removal
    // hook, and stays if the close is refused.
    connect(this, &QTabBar::tabCloseRequested, this,
            [](int index) { guarded([&] { PCFormsCanCloseEx(index); }); });
}

QWidget *TFormTabBar::tabWindow(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    // A destroyed window reads as null through the QPointer.
    return tabData(index).value<QPointer<QWidget>>().data();
}

int TFormTabBar::tabOf(const QWidget *window) const
{
    if (!window)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (tabWindow(i) == window)
            return i;
    return -1;
}

void TFormTabBar::setTabWindow(int index, QWidget *window)
{
    setTabData(index, QVariant::fromValue(QPointer<QWidget>(window)));
}

int TFormTabBar::selectedTab() const
{
    // While clearSelection is in force the result is -1, even though currentIndex still names a
    // tab.
    return m_noneHighlighted ? -1 : currentIndex();
}

void TFormTabBar::selectTab(int index)
{
    if (index < 0 || index >= count())
        return;
    m_noneHighlighted = false;
    setCurrentIndex(index);
    update();
}

void TFormTabBar::clearSelection()
{
    m_noneHighlighted = true;
    update();
}

bool TFormTabBar::isTabHighlighted(int index) const
{
    if (index < 0 || index >= count())
        return false;
    QStyleOptionTab option;
    initStyleOption(&option, index);
    // The state is read from the adjusted style option, so it reflects the clearSelection
    // override.
    return option.state.testFlag(QStyle::State_Selected);
}

void TFormTabBar::initStyleOption(QStyleOptionTab *option, int tabIndex) const
{
    QTabBar::initStyleOption(option, tabIndex);
    if (!m_noneHighlighted)
        return;
    // With both the selected state and the neighbour position cleared, every tab is drawn
    // unselected.
    option->state &= ~QStyle::State_Selected;
    option->selectedPosition = QStyleOptionTab::NotAdjacent;
}

bool TFormTabBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QString hint;
        bool canShow = false;
        // Away from any tab, tabAt gives -1, so no window is found, canShow stays false and the
        // tooltip is hidden; the event counts as handled either way.
        guarded([&] { PCFormsGetTabHint(tabAt(help->pos()), hint, canShow); });
        if (canShow)
            QToolTip::showText(help->globalPos(), hint, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QTabBar::event(event);
}

bool TFormTabBar::eventFilter(QObject *watched, QEvent *event)
{
    // A close of the main window that it accepts hides it at once, inside the close: only then
    // are the windows freed. A refused close leaves the mark until the next turn of the loop.
    if (watched == window()) {
        if (event->type() == QEvent::Close) {
            // The zero-delay timer clears the mark on the next turn of the event loop.
            m_mainWindowClosing = true;
            QTimer::singleShot(0, this, [this] { m_mainWindowClosing = false; });
        } else if (event->type() == QEvent::Hide && m_mainWindowClosing) {
            m_mainWindowClosing = false;
            FreeOpenedWindows();
        }
    }
    return QTabBar::eventFilter(watched, event);
}

TFormTabBar *FormTabs()
{
    return theBar().data();
}

TFormTabBar *EnsureFormTabBar()
{
    // Without a main window, the existing bar is returned, or null if there is none.
    auto *main = qobject_cast<QMainWindow *>(ui::topLevelWindow(QStringLiteral("FMain")));
    if (!main)
        return FormTabs();
    // A bar already on the main window is adopted, so a second one is never added.
    if (auto *bar = main->findChild<TFormTabBar *>(kBarName)) {
        theBar() = bar;
        core::gv().FormTabBar = bar;
        return bar;
    }
    auto *holder = new QToolBar(main);
    holder->setObjectName(kBarName + QStringLiteral("Bar"));
    holder->setMovable(false);
    holder->setFloatable(false);
    holder->setContentsMargins(0, 0, 0, 0);
    // Hiding the toggle action keeps the toolbar out of the main window's toolbar menu.
    holder->toggleViewAction()->setVisible(false);
    auto *bar = new TFormTabBar(holder);
    holder->addWidget(bar);
    main->addToolBar(Qt::BottomToolBarArea, holder);
    // The bar filters the main window's events to catch the close and hide sequence.
    main->installEventFilter(bar);
    // theBar clears itself as a QPointer, but the global pointer must be cleared here.
    QObject::connect(bar, &QObject::destroyed, [] { core::gv().FormTabBar = nullptr; });
    theBar() = bar;
    core::gv().FormTabBar = bar;
    return bar;
}

void AddFormTab(const QString &caption, QWidget *window)
{
    TFormTabBar *bar = EnsureFormTabBar();
    // A window already tabbed gets no second tab.
    if (!bar || !window || bar->tabOf(window) >= 0)
        return;
    // New tabs go in at the front and become the selected tab.
    bar->insertTab(0, QString());
    bar->setTabWindow(0, window);
    SetFormTabCaption(caption, window);
    bar->selectTab(0);
}

void SetFormTabCaption(const QString &caption, QWidget *window)
{
    TFormTabBar *bar = EnsureFormTabBar();
    const int i = bar ? bar->tabOf(window) : -1;
    if (i < 0)
        return;
    const qsizetype dash = caption.indexOf(u'-');
    // Everything before the first dash is kept, plus at most 20 characters starting at the dash:
    // "Stok-0123456789012345678901" becomes "Stok-0123456789012345678".
    bar->setTabText(i, dash < 0 ? caption : caption.left(dash) + caption.mid(dash, 20));
}

void SelectFormTab(QWidget *window)
{
    if (TFormTabBar *bar = FormTabs())
        bar->selectTab(bar->tabOf(window));
}

void ClearFormTabSelection()
{
    if (TFormTabBar *bar = FormTabs())
        bar->clearSelection();
}

void PCFFormShow()
{
    TFormTabBar *bar = FormTabs();
    const int i = bar ? bar->selectedTab() : -1;
    if (i < 0)
        return;
    QWidget *window = bar->tabWindow(i);
    // A tab whose window is dead or being destroyed is removed instead of shown.
    if (!isLive(window)) {
        bar->removeTab(i);
        return;
    }
    ShowNonModal(window, WindowShow::Forward);
}

void PCFormsCanCloseEx(int index)
{
    TFormTabBar *bar = FormTabs();
    QWidget *window = bar ? bar->tabWindow(index) : nullptr;
    if (!window)
        return;
    try {
        // The window may refuse the close, in which case its tab remains.
        window->close();
    } catch (const std::exception &e) {
        core::SqlTrace(exceptionText(e));
    }
}

void PCFormsGetTabHint(int index, QString &hint, bool &canShow)
{
    TFormTabBar *bar = FormTabs();
    QWidget *window = bar && bar->count() > 0 ? bar->tabWindow(index) : nullptr;
    if (!window)
        return;
    canShow = true;
    hint = window->windowTitle();
}

void InstallFormTabs()
{
    // Closing framework windows call this hook, which removes their tabs.
    formHooks().removeFormTab = removeFormTab;
}

} // namespace nv::forms
