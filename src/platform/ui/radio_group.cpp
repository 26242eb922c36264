/*
 * A group box that keeps one QRadioButton per item text, each added to an exclusive QButtonGroup
 * with its list position as id, so the group's checked id is the item index. setItems reuses, adds
 * or deletes buttons to match the new list and then has placeButtons lay them all out again,
 * column by column. The items are offered as one whole-list text slot whose setter goes back
 * through setItems.
 */
#include "platform/ui/radio_group.h"

#include <QButtonGroup>
#include <QPointer>
#include <QRadioButton>
#include <QGridLayout>

namespace nv::ui {

RadioGroup::RadioGroup(const QString &name, const QString &caption, const QStringList &items,
                       QWidget *parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    setObjectName(name);
    // The grid becomes the box's layout; placeButtons casts layout() straight back to QGridLayout,
    // so no other layout may replace it.
    new QGridLayout(this);
    setItems(items);
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < count()) {
        m_buttons[index]->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: let go of it for a moment.
    m_group->setExclusive(false);
    for (QRadioButton *b : m_buttons)
        b->setChecked(false);
    m_group->setExclusive(true);
}

QStringList RadioGroup::items() const
{
    QStringList out;
    for (const QRadioButton *b : m_buttons)
        out << b->text();
    return out;
}

void RadioGroup::setItems(const QStringList &items)
{
    // Read before any button is deleted: if the checked button is among those removed, every
    // button is unchecked at the end.
    const int checked = itemIndex();
    while (m_buttons.size() > items.size()) {
        QRadioButton *b = m_buttons.takeLast();
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (i < m_buttons.size()) {
            m_buttons[i]->setText(items[i]);
            continue;
        }
        auto *b = new QRadioButton(items[i], this);
        m_group->addButton(b, i);
        m_buttons.append(b);
    }
    placeButtons();
    if (checked >= m_buttons.size())
        setItemIndex(-1);
}

void RadioGroup::setColumns(int columns)
{
    m_columns = std::max(1, columns);
    placeButtons();
}

void RadioGroup::placeButtons()
{
    auto *grid = static_cast<QGridLayout *>(layout());
    // Rows are rounded up. For example, 5 buttons in 2 columns give 3 rows, so buttons 0 to 2 fill
    // column 0 and buttons 3 and 4 fill column 1.
    const int rows = std::max<int>(1, (int(m_buttons.size()) + m_columns - 1) / m_columns);
    for (int i = 0; i < m_buttons.size(); ++i) {
        grid->removeWidget(m_buttons[i]);
        grid->addWidget(m_buttons[i], i % rows, i / rows);
    }
}

QList<TextSlot> RadioGroup::textSlots()
{
    // The slot may be written after the group is destroyed; the QPointer is then null and the
    // write does nothing.
    QPointer<RadioGroup> self(this);
    return {TextSlot{TextSlotKind::ItemsWhole, QStringLiteral("items"), items(),
                     [self](const QStringList &texts) {
                         if (self)
                             self->setItems(texts);
                     }}};
}

} // namespace nv::ui
