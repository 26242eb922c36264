#pragma once
// TFMailForm, the recipient, copy, subject and text of a mail that came without recipients.
#include "forms/prompts/simple_form.h"

class QLineEdit;
class QPlainTextEdit;

namespace nv::output
{

class TFMailForm : public forms::TFSimple
{
    Q_OBJECT
public:
    explicit TFMailForm(QWidget *parent = nullptr);

    QLineEdit *eKime;
    QLineEdit *eCC;
    QLineEdit *eKonu;
    QPlainTextEdit *eIcerik;
};

} // namespace nv::output
