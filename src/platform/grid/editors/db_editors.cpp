/*
 * Binds a line edit, a plain text edit, a check box and a combo box to a field through DataEditor.
 * Each sends its widget's user-change signal to contentChanged and starts read-only until the
 * link's state hook lifts it. showField displays the field and writeField stores it. Click, popup
 * and wheel entry points ask beginChange first, so a dataset that cannot take a change keeps the
 * shown value.
 */
#include "platform/grid/editors/db_editors.h"

#include <QWheelEvent>

namespace nv::grid
{

// --- DBEdit ----------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget *parent) : DataEditor(QStringLiteral("DBEdit"), parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { contentChanged(); });
    setReadOnly(true);
}

void DBEdit::showField(db::Field *f)
{
    const QString mask = f ? f->editMask : QString();
    // The mask is read again only when the field's mask text changes or the widget's mask is out
    // of step with m_mask (one empty, the other not).
    if (mask != m_maskText || inputMask().isEmpty() != m_mask.isEmpty()) {
        m_maskText = mask;
        m_mask = readEditMask(mask);
        applyEditMask(this, m_mask);
    }
    if (!f) {
        clear();
        return;
    }
    // A text field's size limits the length only without a mask, so a size-10 text field allows 10
    // characters; otherwise the limit is QLineEdit's default of 32767.
    setMaxLength(db::isTextKind(f->dataType()) && f->size() > 0 && m_mask.isEmpty() ? f->size()
                                                                                    : 32767);
    // Shows the edit text when a mask is set, or while focused and able to change; otherwise the
    // display text.
    const bool editingText = !m_mask.isEmpty() || (hasFocus() && link().canChange());
    setText(editingText ? f->editText() : f->displayText());
}

void DBEdit::entering()
{
    // An unmodified edit shows the field again on entry, so it switches from display text to edit
    // text.
    if (!link().isModified())
        link().reset();
}

void DBEdit::writeField(db::Field *f)
{
    f->setEditText(maskedValue(this, m_mask));
}

// --- DBMemo ----------------------------------------------------------------------------------

DBMemo::DBMemo(QWidget *parent) : DataEditor(QStringLiteral("DBMemo"), parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { contentChanged(); });
    setReadOnly(true);
}

void DBMemo::showField(db::Field *f)
{
    setPlainText(f ? f->asString() : QString());
}

void DBMemo::writeField(db::Field *f)
{
    f->setAsString(toPlainText());
}

bool DBMemo::changesContent(QKeyEvent *e) const
{
    return detail::changesText(e) || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// --- DBCheckBox ------------------------------------------------------------------------------

DBCheckBox::DBCheckBox(const QString &caption, QWidget *parent)
    : DataEditor(QStringLiteral("DBCheckBox"), parent)
{
    setText(caption);
}

void DBCheckBox::showField(db::Field *f)
{
    bool on = false;
    if (f && !f->isNull()) {
        // coerce may throw when the checked value does not fit the field's type; the box then
        // shows unchecked.
        try {
            on = db::sameValue(f->dataType(), f->value(),
                               db::Field::coerce(f->dataType(), m_checked));
        } catch (const Error &) {
            on = false;
        }
    }
    setChecked(on);
}

void DBCheckBox::writeField(db::Field *f)
{
    f->setValue(isChecked() ? m_checked : m_unchecked);
}

void DBCheckBox::nextCheckState()
{
    // Asks first, so a click the dataset refuses leaves the check state unchanged.
    if (!beginChange())
        return;
    QCheckBox::nextCheckState();
    contentChanged();
}

// --- DBComboBox ------------------------------------------------------------------------------

DBComboBox::DBComboBox(QWidget *parent) : DataEditor(QStringLiteral("DBComboBox"), parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this] { contentChanged(); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { contentChanged(); });
    setReadOnlyLook(true);
}

void DBComboBox::setItems(const QStringList &values)
{
    // Signals are blocked so refilling sends no user change; reset then shows the field against
    // the new items.
    QSignalBlocker block(this);
    clear();
    for (const QString &v : values)
        addItem(v, v);
    link().reset();
}

QStringList DBComboBox::items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemData(i).toString();
    return out;
}

void DBComboBox::showField(db::Field *f)
{
    const QString text = f ? f->asString() : QString();
    // Matches by item data, not display text, so translated captions still find the value. With no
    // match, no item is chosen and the raw text is shown.
    const int at = findData(text);
    setCurrentIndex(at);
    if (at < 0)
        setEditText(text);
}

QString DBComboBox::currentValue() const
{
    const int at = currentIndex();
    // The item's data is used only while the shown text still equals that item's text; otherwise
    // the typed text is stored.
    if (at >= 0 && currentText() == itemText(at))
        return itemData(at).toString();
    return currentText();
}

void DBComboBox::writeField(db::Field *f)
{
    f->setAsString(currentValue());
}

void DBComboBox::setReadOnlyLook(bool readOnly)
{
    if (lineEdit())
        lineEdit()->setReadOnly(readOnly);
}

bool DBComboBox::changesContent(QKeyEvent *e) const
{
    return detail::stepsValue(e) || detail::changesText(e);
}

void DBComboBox::showPopup()
{
    if (beginChange())
        QComboBox::showPopup();
}

void DBComboBox::wheelEvent(QWheelEvent *e)
{
    // A refused wheel turn is ignored so the event can go on to the parent.
    if (beginChange())
        QComboBox::wheelEvent(e);
    else
        e->ignore();
}

} // namespace nv::grid
