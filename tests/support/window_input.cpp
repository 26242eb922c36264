/*
 * Sends input through QTest's window overloads, so Qt applies modality, shortcut overrides and
 * focus as it does for a person. In pressKey, the release is sent from inside the prompt handler
 * or from a zero-delay timer queued in the modal loop, so the key stays down while whatever it
 * opened is up. When nothing opens, the release comes after the press. runInModalWindow registers
 * its script with expectModal before showing an FSimple form modally.
 */
#include "window_input.h"

#include "forms/base/modal.h"
#include "forms/base/form_registry.h"
#include "forms/prompts/simple_form.h"
#include "modal_script.h"
#include "platform/ui/prompt.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace nvtest {

void pressKey(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!window)
        window = QGuiApplication::focusWindow();
    if (!window)
        return;
    // Only the first of the prompt handler, the modal timer and the final call sends the release.
    bool released = false;
    const auto release = [&] {
        if (std::exchange(released, true))
            return;
        QWindow *to = QGuiApplication::focusWindow();
        // Goes to the window focused now, such as an open dialog, or else to the pressed window.
        QTest::keyRelease(to ? to : window, key, modifiers);
    };
    nv::prompt::ScopedHandler prompts(
        [previous = nv::prompt::handler(), &release](const nv::prompt::Request &r) {
            release();
            return previous ? previous(r) : nv::prompt::Answer::Cancel;
        });
    // Owns the timer, so a release timer still queued when pressKey returns is dropped with it.
    QObject context;
    // Clearing the hook returns the current one; the wrapper chains to it, and the hook is
    // restored after the press.
    nv::forms::ModalRunHook previousHook = nv::forms::setModalRunHook({});
    nv::forms::setModalRunHook([&](QDialog *dialog) {
        // First in the modal loop, before the window's script.
        QTimer::singleShot(0, &context, release);
        if (previousHook)
            previousHook(dialog);
    });
    QTest::keyPress(window, key, modifiers);
    nv::forms::setModalRunHook(std::move(previousHook));
    release();
}

void clickWidget(QWidget *widget, QPoint pos)
{
    if (!widget)
        return;
    QWidget *top = widget->window();
    // A null pos means the centre; the point is mapped into the top window because the click goes
    // to that window's QWindow.
    const QPoint at = widget->mapTo(top, pos.isNull() ? widget->rect().center() : pos);
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
}

QToolButton *toolButtonOf(QWidget *window, QAction *action)
{
    if (!window || !action)
        return nullptr;
    for (QToolButton *b : window->findChildren<QToolButton *>())
        if (b->isVisible() && b->defaultAction() == action)
            return b;
    return nullptr;
}

void runInModalWindow(const std::function<void(QDialog *dialog)> &script)
{
    expectModal(QStringLiteral("FSimple"), script);
    auto *dialog = nv::forms::MakeForm<nv::forms::TFSimple>();
    dialog->setObjectName(QStringLiteral("FSimple"));
    nv::forms::ShowModalAndFree(dialog);
}

void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text) {
        // ASCII goes through keyClick; other characters are sent as Key_unknown with the character
        // as the event text.
        if (c.unicode() < 0x80)
            QTest::keyClick(window, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace nvtest
