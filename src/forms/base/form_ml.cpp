// The base window's lifecycle: create step, show, the close steps and actions, freeing, modal
// results, default and cancel buttons.
#include "forms/base/form_ml.h"

#include "forms/base/key_preview.h"
#include "platform/ui/guard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

namespace nv::forms {

// Each modifier and mouse button maps to its own flag: Ctrl and Alt held with the left button give
// ssCtrl | ssAlt | ssLeft (0x04 | 0x02 | 0x08 = 0x0E). Other modifiers, such as Meta, add no flag.
TShiftState shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

TFormML::TFormML(QWidget *parent) : QDialog(parent)
{
    // Every constructor calls the installer, but it makes a filter only when none exists, so only
    // the first window installs one.
    installKeyPreview();
}

TFormML::~TFormML() = default;

void TFormML::runCreateStep()
{
    // The flag is set before FormCreate runs, so a create step that throws still counts as run,
    // and a second call does not repeat it.
    if (m_created)
        return;
    m_created = true;
    FormCreate();
    // The caption read right after the create step is the designed one, taken before FormShow
    // translates it or replaces it with the menu caption.
    m_designedCaption = windowTitle();
    m_designedCaptionTaken = true;
}

QString TFormML::designedCaption() const
{
    return m_designedCaptionTaken ? m_designedCaption : windowTitle();
}

bool TFormML::beginDestroy()
{
    // Release and FreeForm can both reach one window; this flag lets FormDestroy run at most once.
    if (m_destroying)
        return false;
    m_destroying = true;
    // A destroy step that fails is contained by the guard, and the caller still deletes the
    // window.
    guarded([this] { FormDestroy(); });
    return true;
}

void TFormML::Release()
{
    // The deletion waits until the current event ends, so a window can free itself from one of its
    // own handlers.
    if (beginDestroy())
        deleteLater();
}

void FreeForm(QWidget *window)
{
    if (!window)
        return;
    // A window that is not a framework window is deleted with no step.
    if (auto *form = qobject_cast<TFormML *>(window)) {
        // A window already being destroyed is left alone, for example one that Release has queued
        // for deleteLater, so it is never deleted twice.
        if (!form->beginDestroy())
            return;
    }
    delete window;
}

void TFormML::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show from the window system, such as restoring a minimized window, does not run FormShow
    // again.
    if (event->spontaneous())
        return;
    // A window constructed without the create step takes its designed caption here, at its first
    // show.
    if (!m_designedCaptionTaken) {
        m_designedCaption = windowTitle();
        m_designedCaptionTaken = true;
    }
    // Qt makes every push button of a dialog an auto-default one, and the first of them the
    // default when none is: Enter would press a button the window never made its default.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    guarded([this] { FormShow(); });
}

int TFormML::exec()
{
    return ShowModal(this);
}

void TFormML::done(int result)
{
    // Inside the close steps, or while the window is hidden, the call goes straight to QDialog.
    // This stops a step that calls done or close from entering the steps again.
    if (m_closing || !isVisible()) {
        QDialog::done(result);
        return;
    }
    CloseAction action = CloseAction::Hide;
    bool canClose = true;
    m_closing = true;
    const bool ran = guarded([&] {
        FormCloseQuery(canClose);
        if (canClose)
            FormClose(action);
    });
    m_closing = false;
    // A failed step, a refused query or CloseAction::None keeps the window open and sets no
    // result.
    if (!ran || !canClose || action == CloseAction::None)
        return;
    // Minimize applies only to a window that is not modal; a modal window with Minimize falls
    // through and ends with the result.
    if (action == CloseAction::Minimize && !isRunningModal()) {
        showMinimized();
        return;
    }
    QDialog::done(result);
    // Free frees a window that is not modal once it has ended; a modal window is left to whoever
    // ran it.
    if (action == CloseAction::Free && !isRunningModal())
        Release();
}

void TFormML::reject()
{
    done(mrCancel);
}

void TFormML::closeEvent(QCloseEvent *event)
{
    if (!isVisible()) {
        event->accept();
        return;
    }
    // The QPointer lets the check after done see whether the window still exists before reading
    // its visibility.
    QPointer<TFormML> self(this);
    done(mrCancel);
    // A window that is still visible refused to close (a refused query, CloseAction::None, a
    // failed step or a minimize). Ignoring the event stops Qt from hiding it.
    if (self && isVisible())
        event->ignore();
    else
        event->accept();
}

void TFormML::setDefaultButton(QPushButton *button)
{
    // Clearing the flag on every other push button leaves at most one default button; a null
    // button clears all of them.
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b != button)
            b->setDefault(false);
    if (button) {
        button->setAutoDefault(false);
        button->setDefault(true);
    }
}

void TFormML::setCancelButton(QPushButton *button)
{
    m_cancelButton = button;
}

void TFormML::keyPressEvent(QKeyEvent *event)
{
    // The cancel button is a QPointer, so a deleted button reads as null. Otherwise Esc falls to
    // QDialog, which calls reject and so done(mrCancel).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_cancelButton
        && m_cancelButton->isVisible() && m_cancelButton->isEnabled()) {
        m_cancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace nv::forms
