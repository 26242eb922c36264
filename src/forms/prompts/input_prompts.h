#pragma once
// Prompts for a line of text: the text dialog TFBilgiSor (AskText), the text with a check box
// built at run time (AskTextWithCheckbox) and the counter-code challenge (AskCounterCode).
#include "forms/base/form_ml.h"
#include "platform/ui/prompt.h"

#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace nv::forms {

// "Bilgi Sor": the group GBBaslik holds the edit; "&Onayla" refuses an empty edit.
class TFBilgiSor : public TFormML
{
    Q_OBJECT
public:
    explicit TFBilgiSor(QWidget *parent = nullptr);

    void FormShow() override;
    void btnOnaylaClick();

    QGroupBox *GBBaslik;
    QLineEdit *EBilgi;
    QPushButton *btnVazgec;
    QPushButton *btnOnayla;
};

// The edit's text after "&Onayla", empty when cancelled. `prompt` is the group's title.
QString AskText(const QString &prompt);
// A required text request of the prompt seam, asked through AskText (the program's handler).
prompt::Answer AskTextAnswer(const prompt::Request &request);

// Asks for `text` and the check box "Tüm aynı kelimeleri değiştir."; on "Tamam" both are
// written and the result is true, otherwise both stay as they are. The dialog's component name
// is "AskTextWithCheckbox".
bool AskTextWithCheckbox(const QString &caption, const QString &prompt, QString &text,
                         bool &checked);

// The counter-code challenge: a number shown in the caption, the answer typed; true when
// answer + shown is the installation's sum (Deployment.ini [Security] "Counter Code Sum").
// Without that setting every challenge is refused after an error box that says so.
bool AskCounterCode();

} // namespace nv::forms
