#pragma once
// The wait window shown during long steps, and the busy cursor. Neither ever raises: a failure
// on the way is swallowed, so the step it accompanies goes on.
#include "forms/base/form_ml.h"

#include <QString>

#include <functional>

class QLabel;

namespace nv::forms {

// "Lütfen Bekleyiniz...": a picture and the message below it. Component name "FBekle"; at most
// one exists, owned by the application.
class TFBekle : public TFormML
{
    Q_OBJECT
public:
    explicit TFBekle(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Lmsg;
};

// The wait window when there is one.
TFBekle *WaitWindow();

// Shows the window (made when missing) with the translated message, painted at once without
// running the event loop.
void ShowWaitWindow(const QString &message);
// The message as given, when the window is there.
void SetWaitText(const QString &message);
// Frees the window, then HideBusy.
void HideWaitWindow();

// One busy state over the SQL-wait cursor: a second ShowBusyCursor adds nothing. `text` is
// not shown.
void ShowBusyCursor(const QString &text = {});
bool IsBusy();
// Ends the busy state (a running SqlWaitCursor scope keeps its cursor) and closes the loading
// window.
void HideBusy();

// Closes the loading window (TFLoadingForm::CloseWait) for HideBusy; returns the one it
// replaces.
using LoadingWindowCloser = std::function<void()>;
LoadingWindowCloser setLoadingWindowCloser(LoadingWindowCloser closer);

} // namespace nv::forms
