/*
 * Lays out tool buttons inside the right edge of a one-line edit and reports clicks by index. Each
 * addButton appends a button and reruns placeButtons. placeButtons walks the buttons from last to
 * first, stacks the visible ones leftward from the frame, and reserves their total width as the
 * text's right margin. Changing a caption or visibility, and every resize, reruns the layout.
 * textSlots hands out all captions as one translation slot whose setter writes them back in order.
 */
#include "platform/grid/editors/button_edit.h"

#include <QStyle>
#include <QToolButton>

namespace nv::grid
{

ButtonEdit::ButtonEdit(QWidget *parent) : Editor(parent)
{
    // Only textEdited runs the change hook, so a setText from code counts as no user change.
    connect(this, &QLineEdit::textEdited, this, [this] { runChangeHook(); });
}

int ButtonEdit::addButton(const QString &caption)
{
    auto *b = new QToolButton(this);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::ArrowCursor);
    b->setText(caption);
    const int index = int(m_buttons.size());
    // The index is the list size before the append, so the first button reports 0, the second 1.
    connect(b, &QToolButton::clicked, this, [this, index] { Q_EMIT buttonClicked(index); });
    m_buttons << b;
    placeButtons();
    return index;
}

QString ButtonEdit::buttonCaption(int index) const
{
    const QToolButton *b = m_buttons.value(index);
    return b ? b->text() : QString();
}

void ButtonEdit::setButtonCaption(int index, const QString &caption)
{
    if (QToolButton *b = m_buttons.value(index)) {
        b->setText(caption);
        placeButtons();
    }
}

void ButtonEdit::setButtonVisible(int index, bool visible)
{
    if (QToolButton *b = m_buttons.value(index)) {
        b->setVisible(visible);
        placeButtons();
    }
}

QList<ui::TextSlot> ButtonEdit::textSlots()
{
    ui::TextSlot slot;
    slot.kind = ui::TextSlotKind::EditorButtons;
    slot.key = QStringLiteral("buttons");
    for (int i = 0; i < buttonCount(); ++i)
        slot.texts << buttonCaption(i);
    // The setter may run after the edit is gone; the QPointer makes it return then. Captions
    // beyond buttonCount are dropped.
    QPointer<ButtonEdit> self(this);
    slot.set = [self](const QStringList &captions) {
        if (!self)
            return;
        for (int i = 0; i < captions.size() && i < self->buttonCount(); ++i)
            self->setButtonCaption(i, captions[i]);
    };
    return {slot};
}

void ButtonEdit::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    placeButtons();
}

void ButtonEdit::placeButtons()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int h = height() - 2 * frame;
    int right = width() - frame;
    for (int i = int(m_buttons.size()) - 1; i >= 0; --i) {
        QToolButton *b = m_buttons[i];
        if (!b->isVisibleTo(this))
            continue;
        // A button is at least as wide as it is high. With a height of 24 and a frame of 2, h is
        // 20, so a button whose hint is 14 wide gets 20.
        const int w = std::max(h, b->sizeHint().width());
        right -= w;
        b->setGeometry(right, frame, w, h);
    }
    // The right margin equals the width the visible buttons take, so the text never runs under
    // them.
    setTextMargins(0, 0, width() - frame - right, 0);
}

} // namespace nv::grid
