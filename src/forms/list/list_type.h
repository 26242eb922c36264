#pragma once
// TFLCTuru ("Çıktı Türünü Seçiniz"): the output type of a list before the list windows print
// it. The radio group shows the module value ListOutputType; "&Raporla" stores the chosen item
// and ends with OK, "&Kapat" ends with Cancel and changes nothing.
#include "forms/base/form_ml.h"

namespace nv::ui {
class RadioGroup;
}

namespace nv::forms {

class TFLCTuru : public TFormML
{
    Q_OBJECT
public:
    explicit TFLCTuru(QWidget *parent = nullptr);

    ui::RadioGroup *RGCiktiTuru;
    QPushButton *btnRaporla;
    QPushButton *btnKapat;

    // After the base step: the item of ListOutputType (none for a type that is no item).
    void FormShow() override;
    void btnRaporlaClick();
};

} // namespace nv::forms
