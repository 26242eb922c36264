/*
 * Test windows for the forms tests, built on the base form. The TFTest constructor fills the form
 * with an action list, a tool bar, a page control of three pages with a labelled line edit on the
 * first, two buttons that count their clicks, and a status bar. Each overridden step appends its
 * name to steps, and the fields set by a test change what the step does. recordOpenForm replaces
 * the form opener hook with one that appends each call to a caller's list.
 */
#include "base/test_windows.h"

#include "forms/base/bars.h"
#include "platform/error.h"

#include <QVBoxLayout>

namespace testwin {

TFTest::TFTest(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FTEST"));
    setWindowTitle(QStringLiteral("Test Penceresi"));
    auto *column = new QVBoxLayout(this);

    StdActList = new nv::forms::TActionList(this, QStringLiteral("StdActList"));
    auto *aYeni = StdActList->add(QStringLiteral("AYeni"), QStringLiteral("&Yeni"),
                                  QKeySequence(QStringLiteral("Ctrl+N")));
    auto *aKaydet = StdActList->add(QStringLiteral("AKaydet"), QStringLiteral("&Kaydet"),
                                    QKeySequence(QStringLiteral("Ctrl+K")));
    // AGizli is the one action added without a bar button.
    StdActList->add(QStringLiteral("AGizli"), QStringLiteral("Gizli"),
                    QKeySequence(QStringLiteral("Ctrl+G")));
    StdBar = nv::forms::MakeToolBar(this, QStringLiteral("StdBar"), QStringLiteral("Standart"));
    nv::forms::AddBarButton(StdBar, aYeni, QStringLiteral("btnYeni"));
    nv::forms::AddBarButton(StdBar, aKaydet, QStringLiteral("btnKaydet"));
    column->addWidget(StdBar);

    PC = new nv::forms::TPageControl(this);
    QWidget *tsg = PC->addPage(QStringLiteral("TSG"), QStringLiteral("Liste"));
    PC->addPage(QStringLiteral("TSR"), QStringLiteral("Kayıt"));
    PC->addPage(QStringLiteral("TSD"), QStringLiteral("Detay"));
    auto *page = new QVBoxLayout(tsg);
    Label1 = new QLabel(QStringLiteral("Adı"), tsg);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(tsg);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    page->addWidget(Label1);
    page->addWidget(Edit1);
    column->addWidget(PC);

    btnTamam = new QPushButton(QStringLiteral("&Tamam"), this);
    btnTamam->setObjectName(QStringLiteral("btnTamam"));
    btnVazgec = new QPushButton(QStringLiteral("&Vazgeç"), this);
    btnVazgec->setObjectName(QStringLiteral("btnVazgec"));
    column->addWidget(btnTamam);
    column->addWidget(btnVazgec);
    connect(btnTamam, &QPushButton::clicked, this, [this] { ++okClicks; });
    connect(btnVazgec, &QPushButton::clicked, this, [this] { ++cancelClicks; });

    SBar = new nv::ui::StatusBar(this);
    SBar->setObjectName(QStringLiteral("SBar"));
    // The first panel is 120 wide and shows "Kayıt"; the second takes the default width and no
    // text.
    SBar->setPanelText(SBar->addPanel(120), QStringLiteral("Kayıt"));
    SBar->addPanel();
    column->addWidget(SBar);
}

void TFTest::FormCreate()
{
    TFormML::FormCreate();
    steps << QStringLiteral("create");
    createdKind = kind();
    // The throw comes after "create" is recorded and createdKind is set, so a test can see that
    // the step ran before it failed.
    if (throwInCreate)
        throw nv::Error(QStringLiteral("Oluşturulamadı"));
}

void TFTest::FormShow()
{
    TFormML::FormShow();
    steps << QStringLiteral("show");
}

void TFTest::FormCloseQuery(bool &canClose)
{
    steps << QStringLiteral("closequery");
    // No base call here: the answer comes only from refuseClose.
    canClose = !refuseClose;
}

void TFTest::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    steps << QStringLiteral("close");
    // The base step sets its action first, and closeAction then overrides it unless
    // closeFromSetting asks to keep it.
    if (!closeFromSetting)
        action = closeAction;
}

void TFTest::FormDestroy()
{
    TFormML::FormDestroy();
    steps << QStringLiteral("destroy");
    // destroyCount is optional, and when set it lets a test count destructions after the form is
    // gone.
    if (destroyCount)
        ++*destroyCount;
}

void TFTest::FormKeyDown(int &key, TShiftState shift)
{
    keysDown << key;
    // A consumed key is set to 0 after it is recorded, so keysDown still lists it.
    if (consume.contains(key))
        key = 0;
}

void TFTest::FormKeyUp(int &key, TShiftState shift)
{
    keysUp << key;
    TFormML::FormKeyUp(key, shift);
}

void recordOpenForm(QList<OpenCall> &calls)
{
    // The hook keeps a reference to calls, so the list must outlive the hook, for example until a
    // FormsStateGuard restores the old hooks. The QPointer argument is ignored.
    nv::forms::formHooks().openForm = [&calls](const QString &className, QPointer<QWidget> *,
                                               int mode, const QString &filter, bool modal,
                                               QWidget *sender) {
        calls.append({className, mode, filter, modal, sender});
    };
}

} // namespace testwin
