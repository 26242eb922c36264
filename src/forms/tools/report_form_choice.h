#pragma once
// TFRPFSec ("Formu Seçiniz"), the choice of a print template: the caller fills LB with the
// titles, selects one and runs the window modally. 11 prepares the selected template; 10
// cancels, also for Esc and the title bar.
#include "forms/prompts/simple_form.h"

class QListWidget;

namespace nv::forms {

class TFRPFSec : public TFSimple
{
    Q_OBJECT
public:
    explicit TFRPFSec(QWidget *parent = nullptr);

    void FormShow() override;
    void BtnPostClick() override;
    void BtnVazgecClick() override;
    void SpeedButton1Click();
    // The platform's close by Esc or the title bar is a cancel here too.
    void done(int result) override;

    QListWidget *LB;
    QLabel *Image1;
    QLabel *LDosya;
    QToolButton *SpeedButton1;
};

} // namespace nv::forms
