#pragma once
// TFDosCikti, the printer choice window of DOS printing: the printer list box PCB (focused),
// "Ya&zdir" (default, OK) and "&Vazgeç" (cancel); a progress bar that nothing uses and a
// spooler component of its own that prints nothing. A double click opens the window's language
// note file.
#include "forms/base/form_ml.h"

class QLabel;
class QProgressBar;

namespace nv::print {
class TPrnComboBox;
class TTranPrn;
}

namespace nv::output
{

class TFDosCikti : public forms::TFormML
{
    Q_OBJECT
public:
    explicit TFDosCikti(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;

    QLabel *Label1;
    print::TPrnComboBox *PCB;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QProgressBar *ProgressBar1;
    print::TTranPrn *TranPrn1;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace nv::output
