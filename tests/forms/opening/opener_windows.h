#pragma once
// Windows the opener tests open by class name: a list window over a real table, and plain
// windows whose destroy steps are logged. `OpenerClasses` registers them for a test.
#include "base/test_windows.h"

#include "forms/base/form_registry.h"
#include "forms/base/list_window.h"

#include <QStringList>

namespace nv::core {
class TDDSet;
}

namespace openerwin {

// A list window over `table`; its list opens at the show, as the list windows' does.
class TFListe : public testwin::TFStdDev, public nv::forms::ListWindow
{
    Q_OBJECT
public:
    TFListe(QWidget *parent, const QString &caption, const QString &table);

    nv::core::TDDSet *listDataSet() const override { return tList; }
    void FormShow() override;

    nv::core::TDDSet *tList;
    nv::forms::TPageControl *PC;
    int opens = 0; // how often the list opened
};

// A window that is no list window.
class TFBasit : public nv::forms::TFormML
{
    Q_OBJECT
public:
    TFBasit(QWidget *parent, const QString &caption);
    void FormDestroy() override;

    // The component names of the windows whose destroy step ran, in order.
    static QStringList destroyed;
};

// The classes "TFListe" ("Liste Penceresi" over TESTLISTE), "TFYetkiTDev" ("Yetki Tanımlama"
// over USERD), "TFBasit", "TFLogin", "TFLogin2", "TFSifreD" and "TFSira1" to "TFSira3", for the
// scope; the opener's hooks are put back afterwards.
class OpenerClasses
{
public:
    OpenerClasses();
    ~OpenerClasses();
    OpenerClasses(const OpenerClasses &) = delete;
    OpenerClasses &operator=(const OpenerClasses &) = delete;

private:
    void add(const QString &className, nv::forms::FormConstructor construct);

    testwin::FormsStateGuard m_state;
    // What the classes were before, put back at the end.
    QList<std::pair<QString, nv::forms::FormConstructor>> m_previous;
};

} // namespace openerwin
