#pragma once
// The keypad TFRakamGir and the number it gives (GirilenRakamiGetir).
#include "forms/base/form_ml.h"

#include <QList>
#include <QString>

class QLabel;
class QPushButton;

namespace nv::forms {

// "Sayı Girişi": "1" to "9", "0" and "," append their caption to the display edtTutar, "CE"
// empties it, "Çık" cancels and "Devam" goes on. No border icons.
class TFRakamGir : public TFormML
{
    Q_OBJECT
public:
    explicit TFRakamGir(QWidget *parent = nullptr);

    void FormShow() override;

    QLabel *edtTutar;
    // "1" to "9", then "0" and ",".
    QList<QPushButton *> digitButtons;
    QPushButton *btnCE;
    QPushButton *btnCik;
    QPushButton *btnDevam;
};

// The number typed on the keypad; 0 when it is no number or "Çık" was pressed. The message is
// not shown.
double GirilenRakamiGetir(const QString &message);

} // namespace nv::forms
