/*
 * The password change dialog: the constructor builds four labelled upper-case edits in a grid,
 * FormShow fills in the signed-in user's code, and a forced change (FSDM's isSifreDegissin) blocks
 * Cancel and closing by throwing. "&Değiştir" checks the code and the repeated new password, then
 * reopens the user dataset around change(). change() locates the user, checks the old password,
 * rejects an empty or temporary new password, asks for confirmation, stores the password and may
 * record the month. Only a completed change sets m_changed, which lets a forced dialog close.
 */
#include "forms/prompts/password_change.h"

#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "forms/base/virtual_keys.h"
#include "platform/error.h"
#include "platform/ui/line_edits.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace nv::forms {

namespace {

// The one refusal shared by Cancel and the close query while a forced change is still pending.
const QString kMustChange = QStringLiteral("Şifrenizi Değiştirmelisiniz!");

// The user dataset is closed again whatever the steps end with.
struct ClosedAfterwards
{
    explicit ClosedAfterwards(core::TDDSet *ds) : ds(ds) {}
    // Only std::exception is swallowed, so a failing close cannot replace an Error already thrown
    // out of change() while unwinding.
    ~ClosedAfterwards()
    {
        try {
            ds->close();
        } catch (const std::exception &) {
        }
    }
    core::TDDSet *ds;
};

} // namespace

TFSifreD::TFSifreD(QWidget *parent) : TFSimple(parent)
{
    setObjectName(QStringLiteral("FSifreD"));
    setWindowTitle(QStringLiteral("Şifre Değiştirme"));
    resize(420, 260);

    auto *grid = new QGridLayout(Panel3);
    // Each call appends at the grid's current row count, so the rows follow the call order (user
    // 0, old 1, new 2, repeat 3) and the stretch lands in row 4.
    auto row = [&](QLabel *&label, QLineEdit *&edit, const char *name, const char *labelName,
                   const QString &caption, bool password) {
        label = new QLabel(caption, Panel3);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(Panel3);
        edit->setObjectName(QLatin1String(name));
        label->setBuddy(edit);
        ui::setUpperCase(edit);
        if (password)
            ui::setPasswordEcho(edit);
        const int at = grid->rowCount();
        grid->addWidget(label, at, 0);
        grid->addWidget(edit, at, 1);
    };
    row(LUser, EUser, "EUser", "LUser", QStringLiteral("Kullanıcı Kodu"), false);
    row(LESifre, EESifre, "EESifre", "LESifre", QStringLiteral("Eski Şifre"), true);
    row(LYSifre, EYSifre, "EYSifre", "LYSifre", QStringLiteral("Yeni Şifre"), true);
    row(LYSifre2, EYSifre2, "EYSifre2", "LYSifre2", QStringLiteral("Yeni Şifre (Tekrar)"), true);
    grid->setRowStretch(grid->rowCount(), 1);

    BtnPost->setText(QStringLiteral("&Değiştir"));
    // With no modal result the button cannot close the dialog on its own; BtnPostClick closes it
    // with done(mrOk) only after a successful change.
    setButtonModalResult(BtnPost, mrNone);
}

bool TFSifreD::forced() const
{
    // No FSDM means the change is never forced.
    return core::FSDM && core::FSDM->isSifreDegissin;
}

void TFSifreD::FormShow()
{
    TFSimple::FormShow();
    EUser->setText(core::FSDM ? core::FSDM->User : QString());
    // Without a modal result, Cancel goes through BtnVazgecClick, which throws instead of closing.
    if (forced())
        setButtonModalResult(BtnVazgec, mrNone);
}

void TFSifreD::FormCloseQuery(bool &canClose)
{
    TFSimple::FormCloseQuery(canClose);
    // A forced change is not left by the title bar either.
    if (forced() && !m_changed)
        throw Error(kMustChange);
}

void TFSifreD::FormKeyDown(int &key, TShiftState shift)
{
    if (key == VK_RETURN) {
        if (shift & ssShift)
            focusPreviousChild();
        else
            focusNextChild();
        key = 0; // moved once, not again by the base
    }
    TFSimple::FormKeyDown(key, shift);
}

void TFSifreD::BtnVazgecClick()
{
    if (forced())
        throw Error(kMustChange);
    TFSimple::BtnVazgecClick();
}

void TFSifreD::BtnPostClick()
{
    const QString code = EUser->text();
    // An empty code only moves the focus back to it; no message is shown.
    if (code.isEmpty()) {
        EUser->setFocus();
        return;
    }
    if (EYSifre->text() != EYSifre2->text())
        throw Error(QStringLiteral("Girdiğiniz yeni şifre ile tekrar girilen yeni şifre "
                                   "uyuşmamaktadır! Lütfen düzeltiniz."));
    {
        core::TDDSet *user = core::DataModule().tUser;
        // Declared before close/open, so the dataset is closed again even when open() or change()
        // throws.
        ClosedAfterwards closed(user);
        user->close();
        user->open();
        // False means the confirmation was declined: the dialog stays open and m_changed stays
        // false.
        if (!change(code))
            return;
    }
    // Set before done(mrOk), so FormCloseQuery lets a forced dialog close.
    m_changed = true;
    done(mrOk);
    core::ShowMsg(QStringLiteral("Şifreniz başarı ile değiştirildi."));
}

bool TFSifreD::change(const QString &code)
{
    core::TDDSet &user = *core::DataModule().tUser;
    if (!user.locate(QStringLiteral("KODU"), code))
        throw Error(QStringLiteral("Kullanıcı kodu geçersiz!"));
    if (!core::CheckUserPassword(user, EESifre->text()))
        throw Error(QStringLiteral("Eski şifreniz hatalı!"));
    const QString password = EYSifre->text();
    if (password.isEmpty())
        throw Error(QStringLiteral("Yeni Şifrenizi Giriniz.!"));
    // The temporary password is kept as a hash: the new one is checked against it, and the
    // message names the new one, which is the same.
    if (core::CheckSecretSetting(QStringLiteral("Login"), QStringLiteral("Gecici Sifre"), QString(),
                                 password))
        throw Error(QStringLiteral("Yeni Şifreniz ") + password + QStringLiteral(" Olamaz.!"));
    if (!core::Confirm(
            QStringLiteral("Şifreniz yeni şifre ile değiştirilecektir. Onaylıyor musunuz?")))
        return false;
    core::StoreUserPassword(user, password);
    const QString login = QStringLiteral("Login");
    // With the setting "1", a change in March by user ALI writes Login/"03. Ayda ALI Sifresi
    // Degisti" = "1"; Today can be replaced to fix the month.
    if (core::ReadConfig(login, QStringLiteral("Aylik Sifre Degistirmek Zorunlu"),
                         QStringLiteral("0"))
        == QLatin1String("1"))
        core::WriteConfig(login,
                          QStringLiteral("%1").arg(Today().month(), 2, 10, QLatin1Char('0'))
                              + QStringLiteral(". Ayda ") + core::DataModule().User
                              + QStringLiteral(" Sifresi Degisti"),
                          QStringLiteral("1"));
    return true;
}

} // namespace nv::forms
