/*
 * Holds the text prompts. TFBilgiSor is the modal one-line text window. askInWindow fills and runs
 * it for both AskText and AskTextAnswer, the second being the form the prompt handler uses.
 * AskTextWithCheckbox builds a plain dialog placed in dialog units of its font, holding the
 * prompt, an edit and a check box. It writes both values back only when accepted. AskCounterCode
 * shows a random number and accepts the answer that adds up with it to the sum set in the
 * deployment settings.
 */
#include "forms/prompts/input_prompts.h"

#include "core/data/logs.h"
#include "forms/base/modal_form.h"
#include "lang/dictionary.h"
#include "platform/deployment.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace nv::forms {

TFBilgiSor::TFBilgiSor(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FBilgiSor"));
    setWindowTitle(QStringLiteral("Bilgi Sor"));

    GBBaslik = new QGroupBox(QStringLiteral("Adını Giriniz"), this);
    GBBaslik->setObjectName(QStringLiteral("GBBaslik"));
    EBilgi = new QLineEdit(GBBaslik);
    EBilgi->setObjectName(QStringLiteral("EBilgi"));
    auto *inGroup = new QVBoxLayout(GBBaslik);
    inGroup->addWidget(EBilgi);

    btnVazgec = new QPushButton(QStringLiteral("&Vazgeç"), this);
    btnVazgec->setObjectName(QStringLiteral("btnVazgec"));
    btnOnayla = new QPushButton(QStringLiteral("&Onayla"), this);
    btnOnayla->setObjectName(QStringLiteral("btnOnayla"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnVazgec);
    buttons->addWidget(btnOnayla);

    auto *column = new QVBoxLayout(this);
    column->addWidget(GBBaslik);
    column->addLayout(buttons);
    setMinimumWidth(320);

    // Onayla is made the window's default button and Vazgeç its cancel button.
    setDefaultButton(btnOnayla);
    setCancelButton(btnVazgec);
    connect(btnVazgec, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnOnayla, &QPushButton::clicked, this, [this] { guarded([this] { btnOnaylaClick(); }); });
}

void TFBilgiSor::FormShow()
{
    TFormML::FormShow();
    // Focus is set after the base show, so typing goes straight to the edit.
    EBilgi->setFocus();
}

void TFBilgiSor::btnOnaylaClick()
{
    if (EBilgi->text().isEmpty())
        core::ShowError(QStringLiteral("Lütfen Veritabanı Adını Giriniz."));
    done(mrOk);
}

namespace {

// Asks in TFBilgiSor; the caption stays the window's own when none is given.
QString askInWindow(const QString &prompt, const QString &caption, const QString &value)
{
    ModalForm<TFBilgiSor> form;
    form->GBBaslik->setTitle(prompt);
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    form->EBilgi->setText(value);
    // A run ended other than with mrOk, or a window that no longer exists, gives a null text.
    if (form.run() != mrOk || !form.get())
        return QString();
    return form->EBilgi->text();
}

} // namespace

QString AskText(const QString &prompt)
{
    // No caption and no starting value: the window keeps its own title and the edit starts empty.
    return askInWindow(prompt, QString(), QString());
}

prompt::Answer AskTextAnswer(const prompt::Request &request)
{
    const QString text = askInWindow(request.text, request.title, request.value);
    // The window gives an empty text only when it was cancelled.
    if (text.isEmpty())
        return prompt::Answer::Cancel;
    // answerText is optional; the text is written only when the request gives a place for it.
    if (request.answerText)
        *request.answerText = text;
    return prompt::Answer::Ok;
}

// --- the text with a check box -----------------------------------------------------------------

namespace {

int mulDiv(int value, int numerator, int denominator)
{
    // The value is scaled in double and rounded to nearest, so mulDiv(8, 7, 4) gives 14 and
    // mulDiv(164, 7, 4) gives 287.
    return int(std::lround(double(value) * numerator / denominator));
}

// Dialog units of a font: the average width of the 52 letters and the height; a unit is a
// quarter of the width across and an eighth of the height down.
struct DialogUnits
{
    explicit DialogUnits(const QFontMetrics &fm)
        : x(fm.horizontalAdvance(
                QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
            / 52),
          y(fm.height())
    {
    }
    int across(int units) const { return mulDiv(units, x, 4); }
    int down(int units) const { return mulDiv(units, y, 8); }
    int x, y;
};

} // namespace

bool AskTextWithCheckbox(const QString &caption, const QString &prompt, QString &text,
                         bool &checked)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("AskTextWithCheckbox"));
    dialog.setWindowTitle(caption);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    const DialogUnits du(dialog.fontMetrics());
    // Every control starts 8 units from the left and spans 164 units, so the controls line up in
    // one column.
    const int left = du.across(8);
    const int wide = du.across(164);

    auto *label = new QLabel(prompt, &dialog);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(true);
    const QRect wrapped =
        dialog.fontMetrics().boundingRect(QRect(0, 0, wide, 0), Qt::TextWordWrap, prompt);
    label->setGeometry(left, du.down(8), std::min(wrapped.width(), wide), wrapped.height());

    auto *edit = new QLineEdit(text, &dialog);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setMaxLength(255);
    edit->selectAll();
    // bottom() + 1 is the first pixel below the label; 5 more pixels leave a gap. Each control is
    // placed under the one before it, so they must be made in this order.
    edit->setGeometry(left, label->geometry().bottom() + 1 + 5, wide, edit->sizeHint().height());

    auto *box = new QCheckBox(lang::Tr(QStringLiteral("Tüm aynı kelimeleri değiştir.")), &dialog);
    box->setObjectName(QStringLiteral("CheckBox"));
    box->setChecked(checked);
    box->setGeometry(left, edit->geometry().bottom() + 1 + 5, wide, box->sizeHint().height());

    const int buttonTop = box->geometry().bottom() + 1 + 15;
    auto button = [&](const QString &caption, const char *name, int unitsLeft) {
        auto *b = new QPushButton(lang::Tr(caption), &dialog);
        b->setObjectName(QLatin1String(name));
        // No button is auto-default, so Enter presses only Tamam even while Cancel has focus.
        b->setAutoDefault(false);
        // Buttons are 50 by 14 units. With x = 7, Tamam starts at 67 pixels and İptal at 161, each
        // 88 pixels wide.
        b->setGeometry(du.across(unitsLeft), buttonTop, du.across(50), du.down(14));
        return b;
    };
    QPushButton *ok = button(QStringLiteral("Tamam"), "Tamam", 38);
    QPushButton *cancel = button(QStringLiteral("İptal"), "Iptal", 92);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] { dialog.done(mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] { dialog.done(mrCancel); });

    // Width is 180 units (315 pixels when x = 7); height ends 13 pixels, not units, below the
    // buttons.
    dialog.setFixedSize(du.across(180), ok->geometry().bottom() + 1 + 13);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    edit->setFocus();

    // On any end but Tamam, text and checked keep the caller's values.
    if (ShowModal(&dialog) != mrOk)
        return false;
    text = edit->text();
    checked = box->isChecked();
    return true;
}

// --- the counter code ----------------------------------------------------------------------------

bool AskCounterCode()
{
    bool ok = false;
    const qint64 sum =
        deploymentValue(QStringLiteral("Security"), QStringLiteral("Counter Code Sum"))
            .trimmed()
            .toLongLong(&ok);
    // A missing, non-numeric, zero or negative sum shows the error and refuses.
    if (!ok || sum <= 0) {
        prompt::show(prompt::Kind::Error,
                     QStringLiteral("Karşı kod tanımlı değil (Deployment.ini [Security] "
                                    "\"Counter Code Sum\")."));
        return false;
    }
    // bounded(sum) gives a number from 0 to sum − 1, so the expected answer is always at least 1.
    const qint64 shown = QRandomGenerator::system()->bounded(sum);
    const std::optional<QString> answer =
        prompt::askText(lang::Tr(QStringLiteral("Guvenlik Kodu:")) + QString::number(shown),
                        lang::Tr(QStringLiteral("Lütfen Karşı Kodu Giriniz")));
    // A cancelled or empty answer refuses.
    if (!answer || answer->isEmpty())
        return false;
    const qint64 typed = answer->toLongLong(&ok);
    // For example, with sum 1000 and shown 357 the code is 643. Text that is not a whole number
    // refuses.
    return ok && typed == sum - shown;
}

} // namespace nv::forms
