#include "forms/prompts/password_prompts.h"

#include "core/data/logs.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "forms/base/modal_form.h"
#include "lang/dictionary.h"
#include "platform/ui/line_edits.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv::forms {

namespace {

const QString kSection = QStringLiteral("Sistem");
const QString kGroupTitle = QStringLiteral("Sistem Şifrenizi Giriniz.");

// The refusal of every guard here.
void refuse()
{
    core::ShowMsg(QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !"));
}

// Asks for the password of a guard and checks it against the setting (an old value that
// passed is stored as its hash from now on).
bool askAndCheck(const QString &caption, const QString &key, const QString &defaultValue)
{
    const std::optional<QString> typed = prompt::askPassword(caption, kGroupTitle);
    const bool passed = typed && core::CheckSecretSetting(kSection, key, defaultValue, *typed);
    if (!passed)
        refuse();
    return passed;
}

// A guard with no password set lets nobody through until one is: the new password is typed
// twice and stored as its hash, and only then is what it guards opened.
bool setFirstPassword(const QString &caption, const QString &key)
{
    const std::optional<QString> typed = prompt::askPassword(
        caption, QStringLiteral("Şifre tanımlı değil. Yeni şifreyi giriniz."));
    if (!typed || typed->isEmpty()) {
        refuse();
        return false;
    }
    const std::optional<QString> again =
        prompt::askPassword(caption, QStringLiteral("Yeni şifreyi tekrar giriniz."));
    if (!again || *again != *typed) {
        core::ShowMsg(QStringLiteral("Şifreler birbirini tutmuyor, şifre tanımlanmadı !"));
        return false;
    }
    core::WriteSecretSetting(kSection, key, *typed);
    return true;
}

// The stored password of the guard, or none when the setting cannot be read (refused then).
std::optional<QString> storedPassword(const QString &key, const QString &defaultValue)
{
    const std::optional<QString> stored = core::ReadConfigChecked(kSection, key, defaultValue);
    if (!stored)
        refuse();
    return stored;
}

} // namespace

TFSifreGir::TFSifreGir(QWidget *parent) : TFSimple(parent)
{
    setObjectName(QStringLiteral("FSifreGir"));
    setWindowTitle(QStringLiteral("Şifre Giriş"));
    resize(380, 190);

    GroupBox1 = new QGroupBox(kGroupTitle, Panel3);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ESifre = new QLineEdit(GroupBox1);
    ESifre->setObjectName(QStringLiteral("ESifre"));
    ui::setPasswordEcho(ESifre);
    auto *inGroup = new QVBoxLayout(GroupBox1);
    inGroup->addWidget(ESifre);
    auto *client = new QVBoxLayout(Panel3);
    client->addWidget(GroupBox1);
    client->addStretch();

    BtnPost->setText(QStringLiteral("&Tamam"));
    setDefaultButton(BtnPost);
}

void TFSifreGir::FormShow()
{
    TFSimple::FormShow();
    if (!m_shownCaption.isEmpty()) {
        setWindowTitle(m_shownCaption);
        Panel2->setText(m_shownCaption);
    }
    ESifre->setFocus();
}

void TFSifreGir::BtnPostClick()
{
    SifreGirildi = true;
    Sifre = ESifre->text();
    TFSimple::BtnPostClick();
}

void TFSifreGir::BtnVazgecClick()
{
    SifreGirildi = false;
    Sifre.clear();
    TFSimple::BtnVazgecClick();
}

prompt::Answer PasswordAnswer(const prompt::Request &request)
{
    ModalForm<TFSifreGir> form;
    form->setShownCaption(request.title);
    if (!request.text.isEmpty())
        form->GroupBox1->setTitle(request.formattedText());
    form.run();
    if (!form.get() || !form->SifreGirildi)
        return prompt::Answer::Cancel;
    if (request.answerText)
        *request.answerText = form->Sifre;
    form->Sifre.clear();
    form->ESifre->clear();
    return prompt::Answer::Ok;
}

bool CheckKeyPassword(const QString &key, const QString &defaultValue)
{
    // Not "none set": a setting that cannot be read allows nothing.
    const std::optional<QString> stored = storedPassword(key, defaultValue);
    if (!stored)
        return false;
    const QString caption = lang::Tr(key) + lang::Tr(QStringLiteral(" Giriniz"));
    if (stored->isEmpty())
        return setFirstPassword(caption, key);
    return askAndCheck(caption, key, defaultValue);
}

bool AskSystemPassword()
{
    const QString key = QStringLiteral("Sistem Şifresi");
    const std::optional<QString> stored = storedPassword(key, QString());
    if (!stored)
        return false;
    const QString caption = lang::Tr(QStringLiteral("Please Enter System Password"));
    if (stored->isEmpty())
        return setFirstPassword(caption, key);
    return askAndCheck(caption, key, QString());
}

} // namespace nv::forms
