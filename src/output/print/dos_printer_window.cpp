/*
 * Builds the DOS printer choice window from a label tied to the printer list, the list itself, a
 * progress bar and two buttons that close the dialog with OK or cancel. DOS printing takes the
 * printer name from the list of the window kept in the output state. It sends the job through the
 * module-wide TranPrn1, not through the silent component made here.
 */
#include "output/print/dos_printer_window.h"

#include "forms/base/desktop_programs.h"
#include "platform/app_folder.h"
#include "platform/print/prn_combo_box.h"
#include "platform/print/tran_prn.h"
#include "platform/ui/guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace nv::output
{

TFDosCikti::TFDosCikti(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FDosCikti"));
    setWindowTitle(QStringLiteral("Yazici Seçimi"));
    resize(360, 150);
    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("Lütfen &Yaziciyi Seçiniz :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PCB = new print::TPrnComboBox(this);
    PCB->setObjectName(QStringLiteral("PCB"));
    Label1->setBuddy(PCB);
    BitBtn1 = new QPushButton(QStringLiteral("Ya&zdir"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&Vazgeç"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    TranPrn1 = new print::TTranPrn(this);
    TranPrn1->setObjectName(QStringLiteral("TranPrn1"));
    TranPrn1->setDefaultMessage(false);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(PCB, 1, 0, 1, 2);
    grid->addWidget(ProgressBar1, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 3, 0, 1, 2);
    setDefaultButton(BitBtn1);
    setCancelButton(BitBtn2);
    // The buttons only set the dialog result, and the caller acts on mrOk or mrCancel.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(forms::mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(forms::mrCancel); });
}

void TFDosCikti::FormCreate()
{
    TFormML::FormCreate();
    PCB->Loaded();
}

void TFDosCikti::FormShow()
{
    TFormML::FormShow();
    // The focus goes to the printer list so the keyboard can pick a printer at once.
    PCB->setFocus();
}

void TFDosCikti::mouseDoubleClickEvent(QMouseEvent *event)
{
    TFormML::mouseDoubleClickEvent(event);
    guarded([this] {
        // The name "FDosCikti" cut to 8 characters gives the path Lng/FDosCikt.Lng, and the open
        // runs inside guarded.
        forms::OpenInNotepad(
            programPath(QStringLiteral("Lng/") + objectName().left(8) + QStringLiteral(".Lng")));
    });
}

} // namespace nv::output
