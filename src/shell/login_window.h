#pragma once
// The sign-in window TFLogin: user code, password and language.
#include "forms/form_ml.h"

#include <functional>

class QLabel;
class QLineEdit;

namespace nv::grid {
class DataSource;
class LookupCombo;
}

namespace nv::shell {

// Ends the program when the window closes without a sign-in (QCoreApplication::exit by
// default); returns the one it replaces. An empty hook restores the default.
using EndProgramHook = std::function<void()>;
EndProgramHook setEndProgramHook(EndProgramHook hook);

// The web-service codes typed into the code field: they switch the web sign-in off and on.
QString WebServiceOffCode();
QString WebServiceOnCode();

class TFLogin : public forms::TFormML
{
    Q_OBJECT
public:
    explicit TFLogin(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool &canClose) override;
    void FormClose(forms::CloseAction &action) override;
    void FormKeyDown(int &key, forms::TShiftState shift) override;

    void btnCancelClick();
    void EUserKoduExit();
    void DBLLangPropertiesChange();
    // Both edits upper case with the web sign-in off, as typed with it on.
    void UserKoduSifreCharCaseAyarla();

    QLineEdit *EUserKodu;
    QLineEdit *ESifre;
    grid::LookupCombo *DBLLang;
    QLabel *lblKodu;
    QLabel *lblPwd;
    QLabel *lblDil;
    QPushButton *BtnOk;
    QPushButton *btnCancel;

protected:
    // Leaving the code field runs EUserKoduExit.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The close that Cancel or the sign-in asked for; every other one is refused.
    void allowClose() { m_closeAllowed = true; }

private:
    bool m_closeAllowed = false;
    grid::DataSource *m_langSource = nullptr;
};

} // namespace nv::shell
