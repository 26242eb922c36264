#pragma once
// Passwords that guard an action: the password dialog TFSifreGir, which shows the prompt seam's
// password requests, the named passwords (CheckKeyPassword) and the system password
// (AskSystemPassword, the forms layer's CheckSystemPassword hook). Stored passwords are checked
// through the password store (core/password_store.h); no password configured means allowed.
#include "forms/prompts/simple_form.h"
#include "platform/ui/prompt.h"

#include <QString>

class QGroupBox;
class QLineEdit;

namespace nv::forms {

// "Şifre Giriş": the password edit ESifre (echoing '*') in the group "Sistem Şifrenizi
// Giriniz.", "&Tamam" (default) and the base's cancel button.
class TFSifreGir : public TFSimple
{
    Q_OBJECT
public:
    explicit TFSifreGir(QWidget *parent = nullptr);

    void FormShow() override;
    void BtnPostClick() override;
    void BtnVazgecClick() override;
    // A caption shown as given, after the window's translation (the caller translated it).
    void setShownCaption(const QString &caption) { m_shownCaption = caption; }

    QGroupBox *GroupBox1;
    QLineEdit *ESifre;
    // OK was pressed, and the password typed.
    bool SifreGirildi = false;
    QString Sifre;

private:
    QString m_shownCaption;
};

// A password request of the prompt seam, asked in TFSifreGir (the program's handler): the
// request's title is the caption, its text, when given, the group's title.
prompt::Answer PasswordAnswer(const prompt::Request &request);

// The named password Sistem/key (the row is inserted with the default when missing): true when
// the password typed is the stored one. A refusal says "Bu İşlemi Yapmak İçin Yetkiniz Yok !".
// With none set, a password is set first (typed twice, stored as its hash): true once it is.
bool CheckKeyPassword(const QString &key, const QString &defaultValue = {});
// The system password Sistem/"Sistem Şifresi", asked and set as CheckKeyPassword does.
bool AskSystemPassword();

} // namespace nv::forms
