#pragma once
// A radio group: a framed group of radio buttons, one item each, with an item index (-1 when no
// item is checked). Its items are one text slot, translated as one joined list and replaced
// whole (the number of items follows the translation).
#include "platform/ui/text_holder.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace nv::ui {

class RadioGroup : public QGroupBox, public TextHolder
{
    Q_OBJECT
public:
    RadioGroup(const QString &name, const QString &caption, const QStringList &items,
               QWidget *parent = nullptr);

    int count() const { return int(m_buttons.size()); }
    QRadioButton *button(int index) const { return m_buttons.value(index); }
    // -1 when no item is checked.
    int itemIndex() const;
    // An index outside the items checks none.
    void setItemIndex(int index);
    QStringList items() const;
    // Buttons are added or removed to fit; the checked item stays while it is there.
    void setItems(const QStringList &items);
    // The items in this many columns, filled column by column (1 by default).
    void setColumns(int columns);
    int columns() const { return m_columns; }

    QList<TextSlot> textSlots() override;

signals:
    // The user checked an item.
    void itemClicked(int index);

private:
    QButtonGroup *m_group;
    QList<QRadioButton *> m_buttons;
    int m_columns = 1;

    void placeButtons();
};

} // namespace nv::ui
