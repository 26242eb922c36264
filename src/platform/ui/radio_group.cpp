#include "platform/ui/radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace nv::ui {

RadioGroup::RadioGroup(const QString &name, const QString &caption, const QStringList &items,
                       QWidget *parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    setObjectName(name);
    auto *column = new QVBoxLayout(this);
    for (const QString &text : items) {
        auto *b = new QRadioButton(text, this);
        m_group->addButton(b, int(m_buttons.size()));
        m_buttons.append(b);
        column->addWidget(b);
    }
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

} // namespace nv::ui
