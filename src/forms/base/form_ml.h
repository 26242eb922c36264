#pragma once
// TFormML, the base window of the framework.
//
// Two-step construction: the constructor builds the window resource only (widgets with their
// component names and captions; no virtual call, no data, no setting). The create step
// (`FormCreate`, virtual) runs afterwards, through the factory (`MakeForm`, `CreateForm` of the
// registry), so it sees the derived class; a create step that throws deletes the half-made
// window and the error reaches the caller. Harvesting texts constructs without the create step.
//
// Steps run inside the handler guard:
// - show: a show that is not spontaneous runs `FormShow` (buttons lose `autoDefault` first, so
//   only the designated default button answers Enter);
// - close (title bar, `close()`, Esc, `reject()`, `done(r)`): `FormCloseQuery`, then `FormClose`
//   with the close action (default Hide). None keeps the window; Free frees a non-modal window
//   (`Release`); a modal window is freed by whoever ran it;
// - freeing (`FreeForm`, `Release`): `FormDestroy`, then the deletion. Destructors run no step.
//
// Modal results are the platform's numbers (modal.h): `done(r)` ends the window with r; Esc,
// `reject()` and the title-bar close give mrCancel (2). Esc presses the cancel button when one
// is set. A derived window overrides the steps and calls the base step where it
// extends it.
//
// What windows are made of: actions (actions.h), bars (bars.h), the page control
// (page_control.h), status bars with indexed panels (platform/ui/status_bar.h).
#include "forms/base/modal.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>

namespace nv::core {
class TDDSet;
}

namespace nv::forms {

// The platform's close actions.
enum class CloseAction { None = 0, Hide = 1, Free = 2, Minimize = 3 };

// The shift state of key and mouse handlers.
enum ShiftFlag {
    ssShift = 0x01, ssAlt = 0x02, ssCtrl = 0x04, ssLeft = 0x08, ssRight = 0x10, ssMiddle = 0x20,
};
Q_DECLARE_FLAGS(TShiftState, ShiftFlag)
// The shift state of the keyboard modifiers and the mouse buttons held now.
TShiftState shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

using TStdFormOnShow = std::function<void(QWidget *form)>;
using TStdFormOnDestroy = std::function<void(QWidget *form)>;

class TFormML : public QDialog
{
    Q_OBJECT
public:
    explicit TFormML(QWidget *parent = nullptr);
    ~TFormML() override;

    // --- lifecycle ---------------------------------------------------------------------------
    // Runs the create step once; an exception leaves the window as it is (the factory deletes
    // it). The rights key is taken from the caption afterwards.
    void runCreateStep();
    bool createStepDone() const { return m_created; }
    // Frees the window later (after the current event): the destroy step runs at once.
    void Release();
    bool isBeingDestroyed() const { return m_destroying; }
    // True while the window runs in the modal seam.
    bool isRunningModal() const { return m_modalRuns > 0; }

    // Runs the window modally through the modal seam.
    int exec() override;
    // Ends the window with a modal result through the close steps.
    void done(int result) override;
    void reject() override;
    int modalResult() const { return result(); }

    // The button Enter presses (the only default one) and the one Esc presses.
    void setDefaultButton(QPushButton *button);
    void setCancelButton(QPushButton *button);
    QPushButton *cancelButton() const { return m_cancelButton; }

    // Key preview: the window gets each key before the control that has the focus (on by
    // default). A handler that sets the key to 0 consumes it: the control and the shortcuts
    // never see it.
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }
    // Hands a key to the window's preview handlers; true when it was consumed.
    bool previewKey(bool press, int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat);

    // The caption as designed, before translation or page captions: the rights key.
    QString designedCaption() const;

    // --- the window's steps ------------------------------------------------------------------
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormCloseQuery(bool &canClose);
    virtual void FormClose(CloseAction &action);
    virtual void FormDestroy();
    virtual void FormKeyDown(int &key, TShiftState shift);
    virtual void FormKeyUp(int &key, TShiftState shift);
    // Edits the translation of the sender's caption (a control, a layout item or group).
    virtual void EtiketOku(QObject *sender);
    void Label20DblClick(QObject *sender);

    const TStdFormOnShow &StdFormOnShow() const { return FStdFormOnShow; }
    void setStdFormOnShow(TStdFormOnShow fn) { FStdFormOnShow = std::move(fn); }
    const TStdFormOnDestroy &StdFormOnDestroy() const { return FStdFormOnDestroy; }
    void setStdFormOnDestroy(TStdFormOnDestroy fn) { FStdFormOnDestroy = std::move(fn); }

    // --- the window's public fields ----------------------------------------------------------
    // The record dataset that data-bound solar pickers read and write.
    QPointer<core::TDDSet> TRecDDSET;
    // The window that opened this one (set by the form opener).
    QPointer<QWidget> FCSRSender;
    // The untranslated message of a message window, its dictionary key.
    QString OrgMsg;
    // Windows that take no part in the tab bar of open windows.
    bool NoShowInWindowList = false;

    // The eight design handles "Node0" to "Node7" and the control they frame.
    const QList<QPointer<QWidget>> &designNodes() const { return FNodes; }
    QWidget *currentNodeControl() const { return FCurrentNodeControl; }
    // The solar date pickers made by the create step.
    const QList<QPointer<QWidget>> &solarPickers() const { return SemsiTakvim; }

    // Binds DesignMouseDown to a control (the create step binds the designed kinds): a press with
    // Ctrl and Shift runs it, and the press goes on to the control.
    void installDesignMouseDown(QWidget *control);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void CreateDesignNodes();
    void ShowDesignNodes(bool visible);
    void PlaceDesignNodes(QWidget *control);
    void DesignMouseDown(QObject *sender, Qt::MouseButton button, TShiftState shift, int x, int y);
    void SolarPickerExit(QObject *sender);
    void SolarEditChange(QObject *sender);

private:
    friend int ShowModal(QDialog *window);
    friend void FreeForm(QWidget *window);
    // Marks the window as being destroyed and runs the destroy step; false when it already was.
    bool beginDestroy();
    void createSolarPickers();
    void showSolarDates();
    void prepareControls();
    void translateWindow();
    // The layout control's item under a point (a hidden tabbed group gives its current tab);
    // null when the sender is no layout control or no item is there.
    static QObject *layoutItemAt(QObject *sender, int x, int y);
    static bool isLayoutControl(const QObject *sender);

    bool inReposition = false;
    QList<QPointer<QWidget>> FNodes;
    QPointer<QWidget> FCurrentNodeControl;
    TStdFormOnShow FStdFormOnShow;
    TStdFormOnDestroy FStdFormOnDestroy;
    QList<QPointer<QWidget>> SemsiTakvim;

    bool m_created = false;
    bool m_destroying = false;
    bool m_closing = false;
    bool m_keyPreview = true;
    int m_modalRuns = 0;
    bool m_designedCaptionTaken = false;
    QString m_designedCaption;
    QPointer<QPushButton> m_cancelButton;
};

// The one freeing routine: the destroy step of a framework window, then its deletion. Nothing
// happens for a window already being destroyed.
void FreeForm(QWidget *window);

// Constructs a window and runs its create step; a throwing create step deletes it and the
// exception goes on to the caller.
template <class T, class... Args>
T *MakeForm(Args &&...args)
{
    auto *form = new T(std::forward<Args>(args)...);
    try {
        form->runCreateStep();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

} // namespace nv::forms

Q_DECLARE_OPERATORS_FOR_FLAGS(nv::forms::TShiftState)
