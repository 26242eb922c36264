#pragma once
// Small windows on the base form for the forms tests: one that records its steps and keys and
// carries what the list windows will use (actions, bars, pages, status panels), and stand-ins
// whose class names the base form tells apart.
#include "forms/base/actions.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_ml.h"
#include "forms/base/page_control.h"
#include "platform/ui/status_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QToolBar>

namespace testwin {

using nv::forms::CloseAction;
using nv::forms::TShiftState;

class TFTest : public nv::forms::TFormML
{
    Q_OBJECT
public:
    explicit TFTest(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void FormClose(CloseAction &action) override;
    void FormDestroy() override;
    void FormKeyDown(int &key, TShiftState shift) override;
    void FormKeyUp(int &key, TShiftState shift) override;
    // What the create step of a derived class sees.
    virtual QString kind() const { return QStringLiteral("TFTest"); }

    QLineEdit *Edit1;
    QLabel *Label1;
    QPushButton *btnTamam;
    QPushButton *btnVazgec;
    QToolBar *StdBar = nullptr;
    nv::forms::TActionList *StdActList = nullptr;
    nv::forms::TPageControl *PC = nullptr;
    nv::ui::StatusBar *SBar = nullptr;

    // Recorded by the steps.
    QStringList steps;
    QString createdKind;
    QList<int> keysDown, keysUp;
    QSet<int> consume;          // keys the preview consumes on their way down
    bool throwInCreate = false;
    bool closeFromSetting = false; // the close step keeps the action it was given
    CloseAction closeAction = CloseAction::Free;
    bool refuseClose = false;
    int okClicks = 0, cancelClicks = 0;
    int *destroyCount = nullptr;

    void FormCloseQuery(bool &canClose) override;
};

class TFTestDerived : public TFTest
{
    Q_OBJECT
public:
    using TFTest::TFTest;
    QString kind() const override { return QStringLiteral("TFTestDerived"); }
};

// A list window stand-in: its class chain holds "TFStdDev".
class TFStdDev : public nv::forms::TFormML
{
    Q_OBJECT
public:
    using TFormML::TFormML;
};

class TFStdDevChild : public TFStdDev
{
    Q_OBJECT
public:
    using TFStdDev::TFStdDev;
};

// A simple dialog stand-in: its class chain holds "TFSimple".
class TFSimple : public nv::forms::TFormML
{
    Q_OBJECT
public:
    using TFormML::TFormML;
};

// A message window stand-in.
class TFMesajForm : public nv::forms::TFormML
{
    Q_OBJECT
public:
    using TFormML::TFormML;
};

// Restores the hooks and globals of the forms layer after a test.
struct FormsStateGuard
{
    FormsStateGuard() : hooks(nv::forms::formHooks()) { nv::forms::resetFormsGlobals(); }
    ~FormsStateGuard()
    {
        nv::forms::formHooks() = hooks;
        nv::forms::resetFormsGlobals();
    }
    nv::forms::FormHooks hooks;
};

// One recorded call of the form opener.
struct OpenCall
{
    QString className;
    int mode = -2;
    QString filter;
    bool modal = false;
    QWidget *sender = nullptr;
};

// Installs an opener hook that records its calls.
void recordOpenForm(QList<OpenCall> &calls);

} // namespace testwin
