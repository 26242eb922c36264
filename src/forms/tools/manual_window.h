#pragma once
// TFManual ("Manual"), the manual: the topics of MANUAL (number, title, page, text, picture)
// in the second standard window. The table is made from the dataset's fields when missing.
// The record page's row button takes the clipboard's picture ("Hafızadan Al").
#include "forms/ado/std_ado_window.h"

class QTabWidget;

namespace nv::grid {
class DBEdit;
class DBImage;
class DBMemo;
class GridNavigator;
} // namespace nv::grid

namespace nv::forms {

class TFManual : public TFStdAdo
{
    Q_OBJECT
public:
    explicit TFManual(QWidget *parent = nullptr);

    void FormCreate() override;
    // "Hafızadan Al": the clipboard's picture into RESIM.
    void BitBtn22Click();

    QFrame *Panel2;
    grid::DBEdit *EKONUNO;
    grid::DBEdit *EKONU;
    grid::DBEdit *ESAYFANO;
    QTabWidget *PCManual;
    grid::DBMemo *MMETIN;
    QScrollArea *ScrollBox1;
    grid::DBImage *Image1;
    grid::GridNavigator *Navigator;
};

} // namespace nv::forms
