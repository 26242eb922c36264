#pragma once
// The ribbon: a tab header over one tool bar per tab. A tab holds captioned groups; a group
// holds items bound to actions (large and small buttons, drop-down buttons, check and radio
// groups), which follow their actions' enabled, visible and checked states, and edit, combo and
// list items. A tab of a context shows only while the tab and its context are both visible.
//
// Texts for translation: tabs and contexts are text holders of their own; group captions and
// the items' captions are labels and buttons, combo items a combo box, button items their
// actions; a list item's entries are one list slot.
#include "platform/ui/text_holder.h"

#include <QToolButton>
#include <QWidget>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolBar;

namespace nv::ui
{

class Ribbon;
class RibbonTab;

class RibbonContext : public QObject, public TextHolder
{
    Q_OBJECT
public:
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // A new context is hidden.
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    QList<TextSlot> textSlots() override;

private:
    friend class Ribbon;
    RibbonContext(const QString &name, const QString &caption, Ribbon *ribbon);

    Ribbon *m_ribbon;
    QString m_caption;
    bool m_visible = false;
};

// An edit item: a caption and a line edit.
class RibbonEdit : public QWidget
{
    Q_OBJECT
public:
    RibbonEdit(const QString &name, const QString &caption, QWidget *parent = nullptr);
    QString text() const;
    // Sets the text without the changed signal.
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }
    QLabel *label() const { return m_label; }

signals:
    // Every keystroke that changes the text.
    void changed(const QString &text);

private:
    QLabel *m_label;
    QLineEdit *m_edit;
};

// A combo item: a caption (none when empty) and a combo box, with a hint.
class RibbonCombo : public QWidget
{
    Q_OBJECT
public:
    RibbonCombo(const QString &name, const QString &caption, QWidget *parent = nullptr);
    QStringList items() const;
    void setItems(const QStringList &items);
    bool isEditable() const;
    void setEditable(bool editable);
    QString hint() const;
    void setHint(const QString &hint);
    QString text() const;
    // Sets the text (an item's, or free text when editable) without the changed signal.
    void setText(const QString &text);
    QComboBox *comboBox() const { return m_combo; }
    QLabel *label() const { return m_label; }

signals:
    // The user chose an item or entered a text (Return, or leaving the edit) that differs from
    // the last one.
    void changed(const QString &text);

private:
    void userSet(const QString &text);

    QLabel *m_label;
    QComboBox *m_combo;
    QString m_last;
};

// A list item: a button that drops down its entries; the entry at the item index is checked.
// Before the list opens it asks for its data, so that the item index can be set first.
class RibbonList : public QToolButton, public TextHolder
{
    Q_OBJECT
public:
    RibbonList(const QString &name, const QString &caption, QWidget *parent = nullptr);
    QStringList items() const { return m_items; }
    void setItems(const QStringList &items);
    // -1 for none; an index outside the items sets none.
    int itemIndex() const { return m_index; }
    void setItemIndex(int index);
    QMenu *listMenu() const { return m_menu; }
    // Opens the list as a click does.
    void openList();

    QList<TextSlot> textSlots() override;

signals:
    void dataRequested();
    void itemClicked(int index);

private:
    void rebuild();

    QMenu *m_menu;
    QStringList m_items;
    int m_index = -1;
};

class RibbonGroup : public QWidget
{
    Q_OBJECT
public:
    QString caption() const;
    void setCaption(const QString &caption);
    QLabel *captionLabel() const { return m_caption; }
    QToolBar *bar() const { return m_bar; }

    QToolButton *addLargeButton(QAction *action);
    QToolButton *addSmallButton(QAction *action);
    // A button whose arrow drops down `menu`: it runs `action` when clicked, or, without an
    // action, is the menu's own button (its caption the menu's title).
    QToolButton *addDropDownButton(QMenu *menu, QAction *action = nullptr, bool large = true);
    // Checkable buttons, each checked on its own.
    void addCheckGroup(const QList<QAction *> &actions);
    // Checkable buttons of which one is checked.
    QActionGroup *addRadioGroup(const QList<QAction *> &actions);
    RibbonEdit *addEdit(const QString &name, const QString &caption);
    RibbonCombo *addCombo(const QString &name, const QString &caption = QString());
    RibbonList *addList(const QString &name, const QString &caption);

    // The action that places an edit, combo or list item on the bar: its enabled and visible
    // states are the item's.
    QAction *itemAction(QWidget *item) const;

private:
    friend class RibbonTab;
    RibbonGroup(const QString &name, const QString &caption, QWidget *parent);
    QToolButton *addButton(QAction *action, bool large);
    void addItem(QWidget *item);

    QToolBar *m_bar;
    QLabel *m_caption;
};

class RibbonTab : public QObject, public TextHolder
{
    Q_OBJECT
public:
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // Whether the tab shows when its context (if any) does; a new tab is visible.
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    // Shown in the header now: visible, and its context visible.
    bool isShown() const;
    RibbonContext *context() const { return m_context; }
    void setContext(RibbonContext *context);
    QToolBar *bar() const { return m_bar; }

    RibbonGroup *addGroup(const QString &name, const QString &caption);
    QList<RibbonGroup *> groups() const { return m_groups; }
    RibbonGroup *group(const QString &name) const;

    QList<TextSlot> textSlots() override;

private:
    friend class Ribbon;
    RibbonTab(const QString &name, const QString &caption, Ribbon *ribbon);

    Ribbon *m_ribbon;
    QToolBar *m_bar;
    QString m_caption;
    bool m_visible = true;
    RibbonContext *m_context = nullptr;
    QList<RibbonGroup *> m_groups;
};

class Ribbon : public QWidget
{
    Q_OBJECT
public:
    explicit Ribbon(QWidget *parent = nullptr);

    RibbonTab *addTab(const QString &name, const QString &caption);
    QList<RibbonTab *> tabs() const { return m_tabs; }
    RibbonTab *tab(const QString &name) const;
    RibbonContext *addContext(const QString &name, const QString &caption);
    QList<RibbonContext *> contexts() const { return m_contexts; }

    // Null when no tab is shown.
    RibbonTab *activeTab() const;
    // False, changing nothing, for a tab that is not shown.
    bool setActiveTab(RibbonTab *tab);

    bool tabHeadersVisible() const;
    void setTabHeadersVisible(bool visible);
    bool groupsVisible() const;
    void setGroupsVisible(bool visible);

    // The application button at the left of the header, running `action`; null removes it.
    void setApplicationAction(QAction *action);
    QToolButton *applicationButton() const;

    QTabBar *tabBar() const { return m_tabBar; }

signals:
    void tabChanged(nv::ui::RibbonTab *tab);

private:
    friend class RibbonTab;
    friend class RibbonContext;
    friend class RibbonGroup;
    void updateTabs();
    void showPage(int index);

    QToolBar *m_appBar;
    QAction *m_appAction = nullptr;
    QTabBar *m_tabBar;
    QStackedWidget *m_pages;
    QList<RibbonTab *> m_tabs;
    QList<RibbonContext *> m_contexts;
    int m_shownIndex = -1;
    bool m_updating = false;
};

} // namespace nv::ui
