#pragma once
// A one-line edit with buttons inside its right edge, each with a caption; a click tells the
// button's index. The captions are offered to translation as one slot.
#include "platform/grid/editors/editor.h"
#include "platform/ui/text_holder.h"

#include <QLineEdit>
#include <QList>

class QToolButton;

namespace nv::grid
{

class ButtonEdit : public Editor<QLineEdit>, public ui::TextHolder
{
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget *parent = nullptr);

    // Adds a button at the right end; returns its index.
    int addButton(const QString &caption = {});
    int buttonCount() const { return int(m_buttons.size()); }
    QToolButton *button(int index) const { return m_buttons.value(index); }
    QString buttonCaption(int index) const;
    void setButtonCaption(int index, const QString &caption);
    void setButtonVisible(int index, bool visible);

    QList<ui::TextSlot> textSlots() override;

Q_SIGNALS:
    void buttonClicked(int index);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeButtons();

    QList<QToolButton *> m_buttons;
};

} // namespace nv::grid
