#pragma once
// The company list TFSIRKETLER: the rows of SIRKETLER in the setup database, with the company
// name and its connection description (never a password).
#include "forms/list/std_list_window.h"

class QAction;

namespace nv::grid {
class DBEdit;
class DBMemo;
}

namespace nv::shell {

class TFSIRKETLER : public forms::TFStdDev
{
    Q_OBJECT
public:
    explicit TFSIRKETLER(QWidget *parent = nullptr);

    // "Bağlantı Sözdizesi Tanımla": a typed description, without its password, for the
    // current company.
    void BaglantiSozdizesiTanimlaClick();

    grid::DBEdit *ESIRKETADI;
    grid::DBMemo *MSIRKETCS;
    QAction *mnuBaglanti;
};

} // namespace nv::shell
