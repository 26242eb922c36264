#pragma once
// TFPrnSetup, the screen and printer settings of this computer (section "Printer"), and the
// standard output type of this run.
#include "forms/prompts/simple_form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace nv::ui {
class RadioGroup;
}

namespace nv::output
{

class TFPrnSetup : public forms::TFSimple
{
    Q_OBJECT
public:
    explicit TFPrnSetup(QWidget *parent = nullptr);

    void FormShow() override;
    void BtnPostClick() override;
    void EkranFontClick();
    void WinFontClick();

    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4;
    QLineEdit *EkranFontName;
    QComboBox *EkranFontSize;
    QPushButton *EkranFontBtn;
    QComboBox *WinSatS;
    QLineEdit *WinFontName;
    QComboBox *WinFontSize;
    QPushButton *WinFontBtn;
    QComboBox *DosSatS;
    QLineEdit *DosDar;
    QLineEdit *DosKoyu;
    ui::RadioGroup *RGCikti;
};

} // namespace nv::output
