#pragma once
// Input through the window system, as a person gives it: Qt applies modality, shortcut
// overrides and focus to it (QTest's widget overloads skip all three).
#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>

class QAction;
class QDialog;
class QToolButton;
class QWidget;
class QWindow;

namespace nvtest {

// Presses `key` on `window` (the focus window when null). The key goes up while whatever the
// press opens is up (a modal window of the modal seam, a box of the prompt seam), as a person's
// finger leaves the key while the dialog is open; with nothing opened, after the press.
void pressKey(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
// Clicks `widget` at `pos` (its centre when null) through its window.
void clickWidget(QWidget *widget, QPoint pos = {});
// The visible tool button of `action` in `window`, to be clicked as a person does; null if none.
QToolButton *toolButtonOf(QWidget *window, QAction *action);
// Runs a plain framework dialog ("FSimple") modally with `script` inside its modal loop, as a
// modal window of the program runs while the user works in others; the script ends it.
void runInModalWindow(const std::function<void(QDialog *dialog)> &script);
// Types `text` into the focus widget of `window` through the window system.
void typeText(QWindow *window, const QString &text);

} // namespace nvtest
