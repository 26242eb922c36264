#pragma once
// The sign-in window TFLogin: user code, password and language.
#include "forms/base/form_ml.h"

#include <QDateTime>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace nv::core {
class TDDSet;
}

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

    virtual void BtnOkClick();
    virtual void btnCancelClick();
    void EUserKoduEnter();
    void EUserKoduExit();
    void DBLLangPropertiesChange();
    // Both edits upper case with the web sign-in off, as typed with it on.
    void UserKoduSifreCharCaseAyarla();
    // The sign-in at the web service: true when the service accepted the typed code and
    // password (a user unknown here gets a local row); false when that row could not be made.
    bool WebServisGirisi();

    // The clock of the sign-in (the access log, the main window's sign-in time).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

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
    // The steps of BtnOkClick after the code and the web sign-in; `code` as typed.
    void signIn(const QString &code, const QString &password);
    // Reads one USER row by code (bound), with its fields; null when there is none.
    std::unique_ptr<core::TDDSet> readUser(const QString &code, bool usersOnly);
    void makeFirstUser();
    void setLanguage();
    void checkModuleEntry(core::TDDSet &group);
    int moduleLevel(core::TDDSet &group);
    void setBranch(core::TDDSet &user);
    // The password change a temporary or empty password forces; true when it succeeded.
    bool forcedPasswordChange(bool temporary);
    void showUnreadMessages();
    // A failed sign-in: the run-log line (code and reason, never the password).
    void logFailure(const QString &code, const QString &reason);
    [[noreturn]] void fail(const QString &code, const QString &message, QWidget *focus,
                           bool select = false);

    bool m_closeAllowed = false;
    // The service accepted the user in this click: the local password is not compared.
    bool m_webAccepted = false;
    // The code typed names a user (read at this sign-in): only then is it logged.
    bool m_codeKnown = false;
    grid::DataSource *m_langSource = nullptr;
};

} // namespace nv::shell
