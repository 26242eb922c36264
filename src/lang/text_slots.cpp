/*
 * Builds one object's list of text slots: a Qt adapter chosen by the first matching widget or
 * action type, then any slots a TextHolder exposes, keyed with a "holder:" prefix so they cannot
 * clash with adapter keys. Every setter captures a QPointer and does nothing once its object is
 * gone. isOtherWindow and walkInto decide which objects the walk in form_translate passes by or
 * enters.
 */
#include "lang/text_slots.h"

#include "lang/form_translate.h"
#include "platform/ui/data_aware.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/ribbon.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace nv::lang
{

namespace
{

using ui::TextSlot;
using ui::TextSlotKind;

// A caption slot whose setter runs only while the object lives.
template <typename T, typename Set>
WalkSlot caption(T *object, const QString &key, const QString &text, Set set)
{
    QPointer<T> p(object);
    return {TextSlot{TextSlotKind::Caption,
                     key,
                     {text},
                     [p, set](const QStringList &t) {
                         if (p && !t.isEmpty())
                             set(p.data(), t.first());
                     }},
            object};
}

QStringList comboItems(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// A bound combo box changes its display only: each item keeps its value (the text it had,
// unless it has data of its own) and the number of items stays.
WalkSlot comboSlot(QComboBox *combo)
{
    QPointer<QComboBox> p(combo);
    // A data-aware combo gets ItemsByItem and is display-only; any other gets ItemsWhole, whose
    // translation may change its item count.
    const bool bound = ui::isDataAware(combo);
    TextSlot slot{bound ? TextSlotKind::ItemsByItem : TextSlotKind::ItemsWhole,
                  QStringLiteral("items"), comboItems(combo), [p, bound](const QStringList &texts) {
                      if (!p)
                          return;
                      const int current = p->currentIndex();
                      // Bound: writes at most as many items as exist. Unbound: writes every text,
                      // adding items past the end, then the loop below drops leftovers, so four
                      // items and three texts leave three.
                      const int n = bound ? std::min<int>(p->count(), texts.size()) : texts.size();
                      for (int i = 0; i < n; ++i) {
                          if (i >= p->count()) {
                              p->addItem(texts[i]);
                              continue;
                          }
                          // Before a bound item is first renamed, its untranslated text is stored
                          // as item data unless it has data already, so its value stays the
                          // original text.
                          if (bound && !p->itemData(i).isValid())
                              p->setItemData(i, p->itemText(i));
                          p->setItemText(i, texts[i]);
                      }
                      while (!bound && p->count() > n)
                          p->removeItem(p->count() - 1);
                      // The selection is put back by index when that index still exists after
                      // removals.
                      if (current >= 0 && current < p->count())
                          p->setCurrentIndex(current);
                  }};
    return {slot, combo, bound};
}

// A tab bar of its own (not a tab widget's): the tabs follow the translation, the selected tab
// stays.
WalkSlot tabBarSlot(QTabBar *bar)
{
    QStringList tabs;
    for (int i = 0; i < bar->count(); ++i)
        tabs << bar->tabText(i);
    QPointer<QTabBar> p(bar);
    TextSlot slot{TextSlotKind::ItemsWhole, QStringLiteral("tabs"), tabs,
                  [p](const QStringList &texts) {
                      if (!p)
                          return;
                      const int current = p->currentIndex();
                      // Same scheme as an unbound combo: rename, append past the end, then trim
                      // extra tabs.
                      for (int i = 0; i < texts.size(); ++i) {
                          if (i < p->count())
                              p->setTabText(i, texts[i]);
                          else
                              p->addTab(texts[i]);
                      }
                      while (p->count() > texts.size())
                          p->removeTab(p->count() - 1);
                      if (current >= 0 && current < p->count())
                          p->setCurrentIndex(current);
                  }};
    return {slot, bar, ui::isDataAware(bar)};
}

void addQtSlots(QObject *object, QList<WalkSlot> &out)
{
    const QString text = QStringLiteral("text");
    // The first matching type wins, so an object gets at most one adapter slot from this chain.
    if (auto *label = qobject_cast<QLabel *>(object)) {
        out << caption(label, text, label->text(),
                       [](QLabel *l, const QString &t) { l->setText(t); });
    } else if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        // A tool button that shows an action is translated through the action.
        auto *tool = qobject_cast<QToolButton *>(button);
        // A tool button with no default action gets its own caption slot.
        if (!tool || !tool->defaultAction())
            out << caption(button, text, button->text(),
                           [](QAbstractButton *b, const QString &t) { b->setText(t); });
    } else if (auto *group = qobject_cast<QGroupBox *>(object)) {
        out << caption(group, QStringLiteral("title"), group->title(),
                       [](QGroupBox *g, const QString &t) { g->setTitle(t); });
    } else if (auto *tabs = qobject_cast<QTabWidget *>(object)) {
        // Each page remembers its own tab text, so that pages may move.
        QPointer<QTabWidget> p(tabs);
        // Each caption is stored on its page widget, and the setter looks the page's index up at
        // write time, so a moved page still gets its own text.
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget *page = tabs->widget(i);
            out << caption(page, QStringLiteral("tabText"), tabs->tabText(i),
                           [p](QWidget *w, const QString &t) {
                               if (p && p->indexOf(w) >= 0)
                                   p->setTabText(p->indexOf(w), t);
                           });
        }
    } else if (auto *bar = qobject_cast<QTabBar *>(object)) {
        // A tab widget's pages and a ribbon's tabs hold their own captions.
        if (!qobject_cast<QTabWidget *>(bar->parent()) &&
            !qobject_cast<ui::Ribbon *>(bar->parent()))
            out << tabBarSlot(bar);
    } else if (auto *combo = qobject_cast<QComboBox *>(object)) {
        out << comboSlot(combo);
    } else if (auto *menu = qobject_cast<QMenu *>(object)) {
        out << caption(menu, QStringLiteral("title"), menu->title(),
                       [](QMenu *m, const QString &t) { m->setTitle(t); });
    } else if (auto *action = qobject_cast<QAction *>(object)) {
        // A menu's own action shows the menu's title, which the menu translates.
        if (shownOnBar(action) && !action->isSeparator() && !action->menu())
            out << caption(action, text, action->text(),
                           [](QAction *a, const QString &t) { a->setText(t); });
    }
}

} // namespace

bool shownOnBar(const QObject *object)
{
    const auto *action = qobject_cast<const QAction *>(object);
    if (!action)
        return false;
    // associatedObjects lists the widgets the action has been added to.
    for (const QObject *o : action->associatedObjects())
        if (qobject_cast<const QMenu *>(o) || qobject_cast<const QMenuBar *>(o) ||
            qobject_cast<const QToolBar *>(o))
            return true;
    return false;
}

QList<WalkSlot> textSlotsOf(QObject *object)
{
    QList<WalkSlot> out;
    addQtSlots(object, out);
    if (auto *holder = dynamic_cast<ui::TextHolder *>(object)) {
        // Holder slots take display-only from the object's data-awareness, like adapter slots.
        const bool displayOnly = ui::isDataAware(object);
        for (TextSlot &s : holder->textSlots()) {
            s.key = QStringLiteral("holder:") + s.key;
            out << WalkSlot{std::move(s), object, displayOnly};
        }
    }
    return out;
}

bool isOtherWindow(const QObject *object)
{
    const auto *w = qobject_cast<const QWidget *>(object);
    // A QMenu is a top-level widget in Qt but counts as part of its window, as a frame does.
    return w && w->isWindow() && !qobject_cast<const QMenu *>(w) && !isFrame(w);
}

bool walkInto(const QObject *object)
{
    // A frame is walked into even when it is a window of its own.
    if (isFrame(object))
        return true;
    const auto *w = qobject_cast<const QWidget *>(object);
    // Non-widget children such as actions are walked into.
    if (!w)
        return true;
    // Combos, radio groups, ribbon lists, spin boxes, line edits and calendars are leaves: their
    // own inner widgets are not walked and so are not translated one by one.
    return !isOtherWindow(w) &&
           // A radio group's buttons and a ribbon list's entries are its items, translated as
           // one list.
           !(qobject_cast<const QComboBox *>(w) || qobject_cast<const ui::RadioGroup *>(w) ||
             qobject_cast<const ui::RibbonList *>(w) ||
             qobject_cast<const QAbstractSpinBox *>(w) ||
             qobject_cast<const QLineEdit *>(w) || qobject_cast<const QCalendarWidget *>(w));
}

} // namespace nv::lang
