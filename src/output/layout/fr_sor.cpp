#include "output/layout/fr_sor.h"

#include "core/text/central_server.h"
#include "forms/prompts/password_prompts.h"
#include "lang/dictionary.h"
#include "output/values/output_state.h"
#include "output/layout/report_files.h"
#include "platform/deployment.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"

#include <QGridLayout>
#include <QPushButton>

namespace nv::output {

// A cancelled prompt also gives false; only a typed text that UploadCodeMatches accepts allows the
// upload.
bool AskUploadCode()
{
    // No code configured refuses without asking.
    if (deploymentValue(QStringLiteral("Security"), QStringLiteral("Report Upload Code")).isEmpty())
        return false;
    const std::optional<QString> typed = prompt::askPassword(
        QStringLiteral("Kesra"), lang::Tr(QStringLiteral("ftp upload şifresi")));
    return typed && core::UploadCodeMatches(*typed);
}

TFRSor::TFRSor(QWidget *parent) : TFormML(parent)
{
    setWindowTitle(QStringLiteral("Rapor"));
    auto *grid = new QGridLayout(this);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    BtnEkran = button("BtnEkran", QStringLiteral("&Ekranda Göster"));
    BtnVazgec = button("BtnVazgec", QStringLiteral("&Vazgeç"));
    BtnDizayn = button("BtnDizayn", QStringLiteral("&Dizayn"));
    BtnYazdir = button("BtnYazdir", QStringLiteral("&Yazdır"));
    BtnMail = button("BtnMail", QStringLiteral("E-&Mail"));
    BtnFtp = button("BtnFtp", QStringLiteral("FTP"));
    BtnFtp->setToolTip(QStringLiteral("FTP den Güncelle"));
    BtnUpload = button("BtnUpload", QStringLiteral("&Upload"));
    grid->addWidget(BtnEkran, 0, 0);
    grid->addWidget(BtnYazdir, 0, 1);
    grid->addWidget(BtnMail, 0, 2);
    grid->addWidget(BtnDizayn, 1, 0);
    grid->addWidget(BtnFtp, 1, 1);
    grid->addWidget(BtnUpload, 1, 2);
    grid->addWidget(BtnVazgec, 2, 2);
    const std::pair<QPushButton *, int> results[] = {
        {BtnEkran, 11}, {BtnVazgec, 12}, {BtnDizayn, 13}, {BtnYazdir, 14}, {BtnMail, 15}};
    // Each lambda captures its own result code by value, so every click ends the modal loop with
    // that button's code.
    for (const auto &[b, result] : results)
        connect(b, &QPushButton::clicked, this, [this, r = result] { done(r); });
    connect(BtnFtp, &QPushButton::clicked, this, guard([this](bool) { BtnFtpClick(); }));
    connect(BtnUpload, &QPushButton::clicked, this, guard([this](bool) { BtnUploadClick(); }));
    // The fixed-size constraint fits the window to its buttons, so it cannot be resized.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TFRSor::FormShow()
{
    TFormML::FormShow();
    // The design button's tooltip names the layout file that would be designed.
    BtnDizayn->setToolTip(outputState().currentReportName);
    BtnEkran->setDefault(true);
    BtnEkran->setFocus();
}

void TFRSor::BtnFtpClick()
{
    if (!forms::AskSystemPassword())
        return;
    // The download is guarded by the system password, not by the upload code.
    FtpdenDosyaIndir(QStringLiteral("FR3\\") + outputState().currentReportName,
                     QStringLiteral("FR3\\"));
}

void TFRSor::BtnUploadClick()
{
    if (!AskUploadCode())
        return;
    FtpyeDosyaYukle(QStringLiteral("FR3\\") + outputState().currentReportName,
                    QStringLiteral("FR3\\"));
}

} // namespace nv::output
