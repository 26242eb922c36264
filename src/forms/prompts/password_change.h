#pragma once
// The password change TFSifreD, opened by the sign-in (a forced change with FSDM's
// isSifreDegissin set, which cannot be cancelled) or by the user. The old password is checked
// through the password store (old values as the sign-in compares them) and the new one is
// stored as its hash.
#include "forms/prompts/simple_form.h"

#include <QDate>
#include <functional>

class QLabel;
class QLineEdit;

namespace nv::forms {

// "Şifre Değiştirme": the user code EUser and the passwords EESifre (old), EYSifre (new) and
// EYSifre2 (the new one again), all upper case, the three passwords echoing '*'; "&Değiştir"
// without a modal result and the base's cancel button. Enter moves to the next control,
// Shift+Enter to the previous one.
class TFSifreD : public TFSimple
{
    Q_OBJECT
public:
    explicit TFSifreD(QWidget *parent = nullptr);

    void FormShow() override;
    void FormCloseQuery(bool &canClose) override;
    void FormKeyDown(int &key, TShiftState shift) override;
    void BtnPostClick() override;
    void BtnVazgecClick() override;

    QLabel *LUser, *LESifre, *LYSifre, *LYSifre2;
    QLineEdit *EUser;
    QLineEdit *EESifre;
    QLineEdit *EYSifre;
    QLineEdit *EYSifre2;

    // The day whose month names the monthly change's setting.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

private:
    bool forced() const;
    // The steps of "&Değiştir" on the open user dataset; true when the password was changed.
    bool change(const QString &code);

    bool m_changed = false;
};

} // namespace nv::forms
