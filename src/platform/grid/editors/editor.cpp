/*
 * Small key and focus tests that the Editor template uses to decide when its enter and exit hooks
 * run and which keys change a value.
 */
#include "platform/grid/editors/editor.h"

#include <QApplication>
#include <QKeySequence>

namespace nv::grid::detail
{

bool movesFocus(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
           reason != Qt::NoFocusReason;
}

bool popupOpen()
{
    return QApplication::activePopupWidget() != nullptr;
}

bool stepsValue(const QKeyEvent *e)
{
    // Alt with an arrow opens a drop-down instead of stepping the value, so it never counts.
    if (e->modifiers() & Qt::AltModifier)
        return false;
    return e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
           e->key() == Qt::Key_PageDown;
}

bool changesText(const QKeyEvent *e)
{
    const QString text = e->text();
    // Printable text counts unless Ctrl is held, so Ctrl shortcuts fall through to the checks
    // below.
    if (!text.isEmpty() && text[0].isPrint() && !(e->modifiers() & Qt::ControlModifier))
        return true;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    for (auto k : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
                   QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
                   QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine})
        if (e->matches(k))
            return true;
    return false;
}

} // namespace nv::grid::detail
