/*
 * Builds the mail form on top of the simple form: the post button becomes the send button, and a
 * form layout on Panel3 holds three line edits and a multi-line text box for the recipient, copy,
 * subject and text.
 */
#include "output/mail/mail_form.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace nv::output
{

TFMailForm::TFMailForm(QWidget *parent) : TFSimple(parent)
{
    setObjectName(QStringLiteral("FMailForm"));
    setWindowTitle(QStringLiteral("Mail Form"));
    BtnPost->setText(QStringLiteral("&Gönder"));
    resize(480, 380);
    auto *form = new QFormLayout(Panel3);
    // Makes each line edit a child of Panel3 and gives it the object name of the member it is
    // stored in.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(Panel3);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    eKime = edit("eKime");
    eCC = edit("eCC");
    eKonu = edit("eKonu");
    eIcerik = new QPlainTextEdit(Panel3);
    eIcerik->setObjectName(QStringLiteral("eIcerik"));
    form->addRow(QStringLiteral("Kime"), eKime);
    form->addRow(QStringLiteral("CC"), eCC);
    form->addRow(QStringLiteral("Konu"), eKonu);
    form->addRow(QStringLiteral("İçerik"), eIcerik);
}

} // namespace nv::output
