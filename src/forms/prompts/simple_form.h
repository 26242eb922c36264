#pragma once
// TFSimple, the base of the framework's small dialogs: a header with the dialog's title
// (`Panel2`), the client area the dialog fills (`Panel3`), and a bottom bar (`Panel1`) with the
// save button `BtnPost` ("&Kaydet", modal result OK) and the cancel button `BtnVazgec`
// ("&Vazgeç", modal result Cancel, pressed by Esc). Derived dialogs call the handlers as
// inherited.
//
// Shown, it can apply the rights of the signed-in user's group (Sipmle Formlar/"Yetkilendirme"
// "1") and record its caption in Users.Cfg (Sistem/"Form Adı Kaydet Modu" other than "0"). The
// rights are read under the dialog's rights key (its caption as designed); they enable the save
// button and every data-aware control (platform/ui/data_aware.h) alike, and switch the editing
// option of the plain data grids (grid::DBGrid), which stay enabled to be read. Rights that
// cannot be read are refused. Enter moves to the next control except in a data grid and in an
// editable text of several lines (a new line there).
//
// A button's modal result (`setButtonModalResult`) is the platform's: the click sets the
// window's result first, then runs the handler, which may change it (setModalResult(mrNone)
// keeps the dialog open); a modal run ends with a result that is not mrNone. A handler that
// fails keeps the dialog open. A non-modal dialog (`Modal` false, as the opener sets it) leaves
// the tab bar and is freed when closed; a modal one is freed by whoever ran it.
//
// Help: SBHelp ("&Help", out of view, never focused; Alt+H) shows the help window "TFHelp",
// when one is registered, with the dialog's component name in its label "LDosya".
#include "forms/base/form_ml.h"
#include "forms/base/list_window.h"

class QAbstractButton;
class QFrame;
class QLabel;
class QToolButton;

namespace nv::forms {

// The modal result a button sets when clicked (mrNone: none).
void setButtonModalResult(QAbstractButton *button, int result);
int buttonModalResult(const QAbstractButton *button);

// `Modal` and `FCSRFilitre` come from the opener (OpenerFields).
class TFSimple : public TFormML, public OpenerFields
{
    Q_OBJECT
public:
    explicit TFSimple(QWidget *parent = nullptr);

    void FormShow() override;
    void FormClose(CloseAction &action) override;
    void FormDestroy() override;
    void FormKeyDown(int &key, TShiftState shift) override;
    virtual void BtnPostClick();
    virtual void BtnVazgecClick();
    virtual void SBHelpClick();
    // Applies the rights of group UG on the window of rights key FC.
    void Yetkilendirme(const QString &UG, const QString &FC);
    // Records the caption in Users.Cfg when the setting asks for it.
    void CaptionKaydet();
    virtual void FormTasariminiYukle() {}
    virtual void FExcuteScript(const QString &ARoutineName) { Q_UNUSED(ARoutineName); }

    // The platform's ModalResult := r: the result the modal run ends with after the click.
    void setModalResult(int r) { setResult(r); }

    QFrame *Panel1;
    QLabel *Panel2;
    QFrame *Panel3;
    QFrame *Panel44;
    QPushButton *BtnPost;
    QPushButton *BtnVazgec;
    QToolButton *SBHelp;
    QToolButton *btnStartDesign;

protected:
    // Connects a button to its handler with the platform's click order (the modal result, then
    // the handler).
    void bindButton(QAbstractButton *button, std::function<void()> handler);
};

} // namespace nv::forms
