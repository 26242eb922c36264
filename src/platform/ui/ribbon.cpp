/*
 * Builds the ribbon: a header row (an optional application bar and a QTabBar) above a
 * QStackedWidget holding one fixed tool bar per tab, at the same index as the tab's header entry.
 * Tabs and contexts report caption and visibility changes to Ribbon::updateTabs, which rewrites
 * every header entry and picks the tab to show; showPage switches the page and emits tabChanged.
 * Groups are widgets on a tab's bar with their own inner bar, which holds buttons for actions and
 * the edit, combo and list items. Tabs, contexts and list items offer their texts as slots whose
 * setters hold a QPointer to the holder.
 */
#include "platform/ui/ribbon.h"

#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace nv::ui
{

namespace
{

// A caption slot of a holder that may be gone when the walk writes.
template <typename T> TextSlot ribbonCaptionSlot(T *holder, const QString &text)
{
    // The QPointer turns null when the holder is destroyed, so a late write does nothing; an empty
    // list leaves the caption unchanged.
    QPointer<T> self(holder);
    return TextSlot{
        TextSlotKind::Caption, QStringLiteral("caption"), {text}, [self](const QStringList &t) {
            if (self && !t.isEmpty())
                self->setCaption(t.first());
        }};
}

QToolBar *fixedBar(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    // Bars cannot be dragged or torn off, so pages and groups stay where the ribbon put them.
    bar->setMovable(false);
    bar->setFloatable(false);
    return bar;
}

} // namespace

// --- context

RibbonContext::RibbonContext(const QString &name, const QString &caption, Ribbon *ribbon)
    : QObject(ribbon), m_ribbon(ribbon), m_caption(caption)
{
    setObjectName(name);
}

void RibbonContext::setCaption(const QString &caption)
{
    m_caption = caption;
    // The header reads captions only in updateTabs; a context's caption becomes the tooltip of
    // each of its tabs.
    m_ribbon->updateTabs();
}

void RibbonContext::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    // Hiding a context hides its tabs, and if the active tab was one of them, another shown tab
    // becomes active.
    m_ribbon->updateTabs();
}

QList<TextSlot> RibbonContext::textSlots()
{
    return {ribbonCaptionSlot(this, m_caption)};
}

// --- edit item

RibbonEdit::RibbonEdit(const QString &name, const QString &caption, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(caption, this)), m_edit(new QLineEdit(this))
{
    setObjectName(name);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    m_label->setBuddy(m_edit);
    m_edit->setMinimumWidth(140);
    // textEdited fires only for the user's typing, so setText does not emit changed.
    connect(m_edit, &QLineEdit::textEdited, this, &RibbonEdit::changed);
}

QString RibbonEdit::text() const
{
    return m_edit->text();
}

void RibbonEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

// --- combo item

RibbonCombo::RibbonCombo(const QString &name, const QString &caption, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(caption, this)), m_combo(new QComboBox(this))
{
    setObjectName(name);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_combo);
    // An empty caption hides the label, leaving only the combo box.
    m_label->setVisible(!caption.isEmpty());
    m_label->setBuddy(m_combo);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMinimumContentsLength(6);
    connect(m_combo, &QComboBox::activated, this,
            [this](int index) { userSet(m_combo->itemText(index)); });
}

QStringList RibbonCombo::items() const
{
    QStringList out;
    for (int i = 0; i < m_combo->count(); ++i)
        out << m_combo->itemText(i);
    return out;
}

void RibbonCombo::setItems(const QStringList &items)
{
    // The current text is re-selected by text after the refill; in a non-editable combo a text
    // that is no longer an item leaves no item selected.
    const QString text = m_combo->currentText();
    m_combo->clear();
    m_combo->addItems(items);
    setText(text);
}

bool RibbonCombo::isEditable() const
{
    return m_combo->isEditable();
}

void RibbonCombo::setEditable(bool editable)
{
    if (editable == m_combo->isEditable())
        return;
    const QString text = m_combo->currentText();
    m_combo->setEditable(editable);
    // The line edit exists only while the combo is editable, so editingFinished can be connected
    // only after setEditable(true).
    if (QLineEdit *edit = m_combo->lineEdit())
        connect(edit, &QLineEdit::editingFinished, this,
                [this] { userSet(m_combo->currentText()); });
    setText(text);
}

QString RibbonCombo::hint() const
{
    return m_combo->toolTip();
}

void RibbonCombo::setHint(const QString &hint)
{
    m_combo->setToolTip(hint);
}

QString RibbonCombo::text() const
{
    return m_combo->currentText();
}

void RibbonCombo::setText(const QString &text)
{
    // An exact match selects that item. A missing text in a non-editable combo gives index -1,
    // which clears the selection; an editable combo also shows the text as typed.
    const int index = m_combo->findText(text, Qt::MatchExactly);
    if (index >= 0 || !m_combo->isEditable())
        m_combo->setCurrentIndex(index);
    if (m_combo->isEditable())
        m_combo->setEditText(text);
    // Recording the set text means the user picking that same text next emits nothing.
    m_last = m_combo->currentText();
}

void RibbonCombo::userSet(const QString &text)
{
    // Example: with m_last "Arial", choosing "Arial" again returns here, while choosing "Courier"
    // updates m_last and emits.
    if (text == m_last)
        return;
    m_last = text;
    emit changed(text);
}

// --- list item

RibbonList::RibbonList(const QString &name, const QString &caption, QWidget *parent)
    : QToolButton(parent), m_menu(new QMenu(this))
{
    setObjectName(name);
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setArrowType(Qt::DownArrow);
    connect(this, &QToolButton::clicked, this, &RibbonList::openList);
}

void RibbonList::setItems(const QStringList &items)
{
    m_items = items;
    // An index past the new list's end is reset to -1; an index still in range is kept even though
    // its text may have changed.
    if (m_index >= m_items.size())
        m_index = -1;
    rebuild();
}

void RibbonList::setItemIndex(int index)
{
    // Only the action at m_index is checked; with -1 every entry is unchecked.
    m_index = index >= 0 && index < m_items.size() ? index : -1;
    const QList<QAction *> actions = m_menu->actions();
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(i == m_index);
}

void RibbonList::openList()
{
    // The handler sets the item index before the entries show.
    emit dataRequested();
    // Re-applies m_index after the handler, so the entries' checks match it whatever the handler
    // did.
    setItemIndex(m_index);
    // The menu drops down from the button's bottom-left corner.
    m_menu->popup(mapToGlobal(rect().bottomLeft()));
}

void RibbonList::rebuild()
{
    m_menu->clear();
    // QActionGroup is exclusive by default, so triggering one entry unchecks the others.
    auto *group = new QActionGroup(m_menu);
    for (int i = 0; i < m_items.size(); ++i) {
        QAction *a = m_menu->addAction(m_items[i]);
        a->setCheckable(true);
        a->setChecked(i == m_index);
        group->addAction(a);
        // i is captured by value; m_index is set before the signal so handlers already read the
        // new index.
        connect(a, &QAction::triggered, this, [this, i] {
            m_index = i;
            emit itemClicked(i);
        });
    }
}

QList<TextSlot> RibbonList::textSlots()
{
    QPointer<RibbonList> self(this);
    return {TextSlot{TextSlotKind::ItemsWhole, QStringLiteral("items"), m_items,
                     [self](const QStringList &texts) {
                         if (self)
                             self->setItems(texts);
                     }}};
}

// --- group

RibbonGroup::RibbonGroup(const QString &name, const QString &caption, QWidget *parent)
    : QWidget(parent), m_bar(fixedBar(this)), m_caption(new QLabel(caption, this))
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the bar the spare height and keeps the caption at the bottom.
    layout->addWidget(m_bar, 1);
    layout->addWidget(m_caption);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_caption->setEnabled(false); // drawn greyed, as a group's caption is
}

QString RibbonGroup::caption() const
{
    return m_caption->text();
}

void RibbonGroup::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

QToolButton *RibbonGroup::addButton(QAction *action, bool large)
{
    m_bar->addAction(action);
    // widgetForAction gives the widget QToolBar made for the action; the cast yields null if it is
    // not a tool button, and styling is then skipped.
    auto *button = qobject_cast<QToolButton *>(m_bar->widgetForAction(action));
    if (button) {
        button->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon
                                         : Qt::ToolButtonTextBesideIcon);
        if (large)
            button->setIconSize(QSize(32, 32));
    }
    m_bar->updateGeometry(); // the group's layout keeps the bar's former size otherwise
    return button;
}

QToolButton *RibbonGroup::addLargeButton(QAction *action)
{
    return addButton(action, true);
}

QToolButton *RibbonGroup::addSmallButton(QAction *action)
{
    return addButton(action, false);
}

QToolButton *RibbonGroup::addDropDownButton(QMenu *menu, QAction *action, bool large)
{
    // A menu without a parent is handed to the group so it is deleted with it; passing windowFlags
    // keeps it a popup, as setParent alone would reset its flags.
    if (!menu->parent())
        menu->setParent(this, menu->windowFlags());
    // Without an action the menu's own action drives the button, whose caption is then the menu's
    // title and InstantPopup opens the menu on any click; with an action, MenuButtonPopup runs it
    // from the main part and opens the menu from the arrow.
    QToolButton *button = addButton(action ? action : menu->menuAction(), large);
    if (button && action) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    } else if (button) {
        button->setPopupMode(QToolButton::InstantPopup);
    }
    m_bar->updateGeometry();
    return button;
}

void RibbonGroup::addCheckGroup(const QList<QAction *> &actions)
{
    for (QAction *a : actions) {
        a->setCheckable(true);
        addButton(a, false);
    }
}

QActionGroup *RibbonGroup::addRadioGroup(const QList<QAction *> &actions)
{
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (QAction *a : actions) {
        a->setCheckable(true);
        group->addAction(a);
        addButton(a, false);
    }
    return group;
}

void RibbonGroup::addItem(QWidget *item)
{
    // addWidget wraps the item in a QWidgetAction, which itemAction later finds by its default
    // widget.
    m_bar->addWidget(item);
    m_bar->updateGeometry();
}

RibbonEdit *RibbonGroup::addEdit(const QString &name, const QString &caption)
{
    auto *item = new RibbonEdit(name, caption);
    addItem(item);
    return item;
}

RibbonCombo *RibbonGroup::addCombo(const QString &name, const QString &caption)
{
    auto *item = new RibbonCombo(name, caption);
    addItem(item);
    return item;
}

RibbonList *RibbonGroup::addList(const QString &name, const QString &caption)
{
    auto *item = new RibbonList(name, caption);
    addItem(item);
    return item;
}

QAction *RibbonGroup::itemAction(QWidget *item) const
{
    for (QAction *a : m_bar->actions())
        if (auto *wa = qobject_cast<QWidgetAction *>(a); wa && wa->defaultWidget() == item)
            return a;
    return nullptr;
}

// --- tab

RibbonTab::RibbonTab(const QString &name, const QString &caption, Ribbon *ribbon)
    : QObject(ribbon), m_ribbon(ribbon), m_bar(fixedBar(ribbon->m_pages)), m_caption(caption)
{
    // The tab's bar lives in the ribbon's page stack and is named after the tab, with "Bar"
    // appended.
    setObjectName(name);
    m_bar->setObjectName(name + QStringLiteral("Bar"));
}

void RibbonTab::setCaption(const QString &caption)
{
    m_caption = caption;
    m_ribbon->updateTabs();
}

void RibbonTab::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    m_ribbon->updateTabs();
}

bool RibbonTab::isShown() const
{
    // A tab without a context depends only on its own flag.
    return m_visible && (!m_context || m_context->isVisible());
}

void RibbonTab::setContext(RibbonContext *context)
{
    m_context = context;
    m_ribbon->updateTabs();
}

RibbonGroup *RibbonTab::addGroup(const QString &name, const QString &caption)
{
    // A separator goes between groups, never before the first one.
    if (!m_groups.isEmpty())
        m_bar->addSeparator();
    auto *group = new RibbonGroup(name, caption, m_bar);
    m_bar->addWidget(group);
    m_groups << group;
    return group;
}

RibbonGroup *RibbonTab::group(const QString &name) const
{
    for (RibbonGroup *g : m_groups)
        if (g->objectName() == name)
            return g;
    return nullptr;
}

QList<TextSlot> RibbonTab::textSlots()
{
    return {ribbonCaptionSlot(this, m_caption)};
}

// --- ribbon

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent), m_appBar(fixedBar(this)), m_tabBar(new QTabBar(this)),
      m_pages(new QStackedWidget(this))
{
    m_appBar->setObjectName(QStringLiteral("ApplicationBar"));
    m_appBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_appBar->hide();
    m_tabBar->setObjectName(QStringLiteral("TabHeader"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    header->addWidget(m_appBar);
    header->addWidget(m_tabBar);
    header->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(m_pages);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_updating)
            showPage(index);
    });
}

RibbonTab *Ribbon::addTab(const QString &name, const QString &caption)
{
    auto *tab = new RibbonTab(name, caption, this);
    m_tabs << tab;
    m_pages->addWidget(tab->bar());
    // m_updating mutes currentChanged, since adding the first tab makes it current and would call
    // showPage before updateTabs has set visibility.
    m_updating = true;
    m_tabBar->addTab(caption);
    m_updating = false;
    updateTabs();
    return tab;
}

RibbonTab *Ribbon::tab(const QString &name) const
{
    for (RibbonTab *t : m_tabs)
        if (t->objectName() == name)
            return t;
    return nullptr;
}

RibbonContext *Ribbon::addContext(const QString &name, const QString &caption)
{
    auto *context = new RibbonContext(name, caption, this);
    m_contexts << context;
    return context;
}

RibbonTab *Ribbon::activeTab() const
{
    // value() yields null for an index past the list's end.
    return m_shownIndex >= 0 ? m_tabs.value(m_shownIndex) : nullptr;
}

bool Ribbon::setActiveTab(RibbonTab *tab)
{
    const int index = int(m_tabs.indexOf(tab));
    // A tab that is not in this ribbon, or not shown, is refused before anything changes.
    if (index < 0 || !tab->isShown())
        return false;
    m_tabBar->setCurrentIndex(index);
    // setCurrentIndex emits nothing when the index is already current, so showPage is called
    // directly.
    showPage(index);
    return true;
}

bool Ribbon::tabHeadersVisible() const
{
    return !m_tabBar->isHidden();
}

void Ribbon::setTabHeadersVisible(bool visible)
{
    m_tabBar->setVisible(visible);
}

bool Ribbon::groupsVisible() const
{
    return !m_pages->isHidden();
}

void Ribbon::setGroupsVisible(bool visible)
{
    m_pages->setVisible(visible);
}

void Ribbon::setApplicationAction(QAction *action)
{
    // The former action's button is removed first, so the bar holds at most one button.
    if (m_appAction)
        m_appBar->removeAction(m_appAction);
    m_appAction = action;
    if (action)
        m_appBar->addAction(action);
    m_appBar->setVisible(action != nullptr);
}

QToolButton *Ribbon::applicationButton() const
{
    return m_appAction ? qobject_cast<QToolButton *>(m_appBar->widgetForAction(m_appAction))
                       : nullptr;
}

// Puts the header in step with the tabs and contexts: hidden tabs leave the header, and when
// the active tab goes, the first shown tab takes its place.
void Ribbon::updateTabs()
{
    // Taken before any flags are applied, as activeTab reads the last shown index.
    RibbonTab *active = activeTab();
    m_updating = true;
    for (int i = 0; i < m_tabs.size(); ++i) {
        RibbonTab *t = m_tabs[i];
        // Header indices match m_tabs because addTab appends to both in the same order.
        m_tabBar->setTabText(i, t->caption());
        m_tabBar->setTabToolTip(i, t->context() ? t->context()->caption() : QString());
        m_tabBar->setTabVisible(i, t->isShown());
    }
    // The active tab stays if it is still shown; otherwise the first shown tab is taken. For
    // example, with tab 1 active and its context hidden, tab 0 is chosen if shown, else tab 2.
    int current = active && active->isShown() ? int(m_tabs.indexOf(active)) : -1;
    for (int i = 0; i < m_tabs.size() && current < 0; ++i)
        if (m_tabs[i]->isShown())
            current = i;
    if (current >= 0)
        m_tabBar->setCurrentIndex(current);
    // Cleared before showPage, which must run once for the chosen tab; with no tab shown, current
    // is -1 and tabChanged reports null.
    m_updating = false;
    showPage(current);
}

void Ribbon::showPage(int index)
{
    // An index of a hidden tab becomes -1; the stack then keeps its last page, and the ribbon
    // reports no active tab.
    if (index >= 0 && !m_tabs.value(index)->isShown())
        index = -1;
    if (index >= 0)
        m_pages->setCurrentIndex(index);
    // tabChanged is emitted only when the shown index really changes.
    if (index == m_shownIndex)
        return;
    m_shownIndex = index;
    emit tabChanged(activeTab());
}

} // namespace nv::ui
