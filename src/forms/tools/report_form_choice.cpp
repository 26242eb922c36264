/*
 * Sets up the print template chooser: a header with an icon, a hidden file label and a "+" button,
 * above the list LB. The standard post button is relabelled to prepare the selection. The modal
 * result is 11 for prepare and 10 for cancel. These are set through the buttons' modal results and
 * set again in the click handlers, and done maps the platform's cancel to 10.
 */
#include "forms/tools/report_form_choice.h"

#include "forms/base/desktop_programs.h"
#include "forms/base/form_globals.h"
#include "platform/ui/guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv::forms {

namespace {
constexpr int kPrepare = 11;
constexpr int kCancel = 10;
} // namespace

TFRPFSec::TFRPFSec(QWidget *parent) : TFSimple(parent)
{
    setWindowTitle(QStringLiteral("Formu Seçiniz"));
    auto *area = new QVBoxLayout(Panel3);
    auto *header = new QHBoxLayout;
    Image1 = new QLabel(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    LDosya = new QLabel(QStringLiteral("LDosya"), Panel3);
    LDosya->setObjectName(QStringLiteral("LDosya"));
    LDosya->hide();
    SpeedButton1 = new QToolButton(Panel3);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("+"));
    SpeedButton1->setToolTip(QStringLiteral("Yeni Rapor Ekle"));
    header->addWidget(Image1);
    header->addStretch(1);
    header->addWidget(LDosya);
    header->addWidget(SpeedButton1);
    area->addLayout(header);
    LB = new QListWidget(Panel3);
    LB->setObjectName(QStringLiteral("LB"));
    area->addWidget(LB, 1);
    BtnPost->setText(QStringLiteral("Seçili Olanı &Hazırla"));
    setButtonModalResult(BtnPost, kPrepare);
    setButtonModalResult(BtnVazgec, kCancel);
    setDefaultButton(BtnPost);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { guarded([this] { SpeedButton1Click(); }); });
}

void TFRPFSec::FormShow()
{
    TFSimple::FormShow();
    LB->setFocus();
}

void TFRPFSec::BtnPostClick()
{
    TFSimple::BtnPostClick();
    // Set after the base handler, so 11 is the result whatever the base handler set.
    setModalResult(kPrepare);
}

void TFRPFSec::BtnVazgecClick()
{
    TFSimple::BtnVazgecClick();
    // Set after the base handler, so 10 is the result whatever the base handler set.
    setModalResult(kCancel);
}

void TFRPFSec::done(int result)
{
    // Only mrCancel is rewritten, to 10; every other result, 11 included, passes through
    // unchanged.
    TFSimple::done(result == mrCancel ? kCancel : result);
}

void TFRPFSec::SpeedButton1Click()
{
    // The record print names no file; without one there is nothing to open.
    const QString file = LDosya->text();
    // LDosya starts with its own name as text and is hidden. Unless a caller puts a file name into
    // it, the click ends here.
    if (file.isEmpty() || file == QLatin1String("LDosya"))
        return;
    // Opening the file needs the system password; a refused check ends the click.
    if (!CheckSystemPassword())
        return;
    OpenInNotepad(file);
}

} // namespace nv::forms
