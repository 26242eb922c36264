#pragma once
// A radio group: a framed group of radio buttons, one item each, with an item index (-1 when no
// item is checked).
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace nv::ui {

class RadioGroup : public QGroupBox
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

signals:
    // The user checked an item.
    void itemClicked(int index);

private:
    QButtonGroup *m_group;
    QList<QRadioButton *> m_buttons;
};

} // namespace nv::ui
