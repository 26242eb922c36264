#pragma once
// Input through the window system, as a person gives it: Qt applies modality, shortcut
// overrides and focus to it (QTest's widget overloads skip all three).
#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;
class QWindow;

namespace nvtest {

// Presses `key` on `window` (the focus window when null). The key goes up while whatever the
// press opens is up (a modal window of the modal seam, a box of the prompt seam), as a person's
// finger leaves the key while the dialog is open; with nothing opened, after the press.
void pressKey(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
// Clicks `widget` at `pos` (its centre when null) through its window.
void clickWidget(QWidget *widget, QPoint pos = {});
// Types `text` into the focus widget of `window` through the window system.
void typeText(QWindow *window, const QString &text);

} // namespace nvtest
