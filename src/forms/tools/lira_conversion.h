#pragma once
// TFYTLCevir ("TL-YTL Dönüsüm"): an amount between old lira (TL) and new lira (YTL) at
// 1,000,000 to 1, in both directions, on a scratch row of DOVIZISL (KODU "XXX").
#include "forms/base/form_ml.h"

class QLabel;

namespace nv::core {
class TDDSet;
}
namespace nv::grid {
class DataSource;
class DBEdit;
} // namespace nv::grid

namespace nv::forms {

// TL to YTL on the TL amount rounded to a whole number: cut to two decimals, a half kuruş and
// more rounded up; a negative amount is converted as its absolute value with its sign. Throws
// nv::Error beyond ±2,147,483,647 TL.
double TlToYtl(double tl);
double YtlToTl(double ytl);

class TFYTLCevir : public TFormML
{
    Q_OBJECT
public:
    explicit TFYTLCevir(QWidget *parent = nullptr);

    void FormShow() override;
    void FormClose(CloseAction &action) override;
    void FormKeyDown(int &key, TShiftState shift) override;
    void BtncevirClick();

    QLabel *Label1;
    QLabel *Label2;
    grid::DBEdit *ETL;
    grid::DBEdit *EYTL;
    QPushButton *Btncevir;
    QPushButton *BitBtn1;
    core::TDDSet *q;
    grid::DataSource *dsq;
};

} // namespace nv::forms
