#pragma once
// TFLoadingForm, the loading window: borderless, stay-on-top, an animated picture and one line
// of text. Its class operations count nested users: ShowWait shows it (or changes its text),
// CloseWait counts one user off and closes it at zero. IdleApp starts a timer that counts one
// user off at each tick (every 2 s unless injected), so a window of n users closes after n ticks
// unless a ShowWait stops the timer. A double click counts one user off too. HideBusy closes it
// through the closer the program installs (wait_window.h). All on the GUI thread.
//
// ShowWait paints its text at once while the caller keeps working: it runs the pending events
// except the user's input, which waits for the caller's end, so no click can start a second
// action while the first one runs.
#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QMovie;
class QTimer;

namespace nv::forms {

class TFLoadingForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFLoadingForm(QWidget *parent = nullptr);
    ~TFLoadingForm() override;

    // Shows the window with the translation of `s` (made when missing, its count then 0), or
    // changes its text; stops a pending idle close; with AInc one more user.
    static void ShowWait(const QString &s, bool AInc);
    // One user off; at zero the window closes and is freed. Nothing without a window.
    static void CloseWait();
    // Starts the idle close timer of a shown window.
    static void IdleApp();
    static bool isShowing();
    // Makes the shown window topmost or not, without moving, sizing or activating it.
    static void SetOnTop(bool AValue);

    // The idle close timer's interval (2000 ms); tests inject their own.
    static void setIdleInterval(int ms);
    static int idleInterval();
    // The window and its count of users while one is there (null and 0 otherwise).
    static TFLoadingForm *current();
    static int users();

    // Starts the animation.
    void FormCreate();
    void Timer1Timer();
    void cxGroupBox1DblClick();

    QFrame *cxGroupBox1;
    QLabel *lblMessage;
    QLabel *Image1;
    QTimer *Timer1;
    QMovie *animation;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TLoadingFormTh;
    // Runs one of the window's own handlers, guarded; the window is freed after its event.
    void handle(const std::function<void()> &handler);
    bool m_handling = false;
};

// The holder of the one loading window: a plain object on the GUI thread, kept in one
// module-level reference that is null while there is no loading window.
class TLoadingFormTh
{
public:
    TLoadingFormTh() = default;
    // Closes and frees the window.
    ~TLoadingFormTh();
    TLoadingFormTh(const TLoadingFormTh &) = delete;
    TLoadingFormTh &operator=(const TLoadingFormTh &) = delete;

    void setCaption(const QString &caption);
    // Makes the window (no owner) with the text and shows it, not modally.
    void show();
    void SetOnTop(bool AValue);

    int FSay = 0;
    QPointer<TFLoadingForm> FLoadingForm;
    QString FCaption;
};

} // namespace nv::forms
