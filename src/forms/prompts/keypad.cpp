/*
 * Builds the numeric keypad dialog and reads its display back as a number. The constructor puts
 * the digits in a three-by-three grid, with "0" and the comma below them and CE, Çık and Devam in
 * a fourth column. Each key appends its caption to the display label, so the display holds raw
 * typed text and is not checked as it grows. FormShow empties it on every showing.
 * GirilenRakamiGetir runs the dialog modally and parses that text only after Devam.
 */
#include "forms/prompts/keypad.h"

#include "forms/base/modal_form.h"
#include "platform/text/formats.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv::forms {

TFRakamGir::TFRakamGir(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FRakamGir"));
    setWindowTitle(QStringLiteral("Sayı Girişi"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    edtTutar = new QLabel(this);
    edtTutar->setObjectName(QStringLiteral("edtTutar"));
    edtTutar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtTutar->setFrameShape(QFrame::Panel);
    edtTutar->setFrameShadow(QFrame::Sunken);
    edtTutar->setMinimumHeight(32);
    QFont big = edtTutar->font();
    big.setPointSize(big.pointSize() + 6);
    edtTutar->setFont(big);

    auto *grid = new QGridLayout;
    auto key = [this](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setMinimumSize(48, 40);
        // Without focus a pressed key does not keep the keyboard focus, so clicking keys leaves
        // focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    for (int digit = 1; digit <= 9; ++digit) {
        QPushButton *b = key(QString::number(digit), QStringLiteral("btn%1").arg(digit));
        // Rows are filled bottom-up like a calculator: digit 1 goes to row 2, column 0, digit 7 to
        // row 0, column 0, and digit 9 to row 0, column 2.
        grid->addWidget(b, 2 - (digit - 1) / 3, (digit - 1) % 3);
        digitButtons << b;
    }
    digitButtons << key(QStringLiteral("0"), QStringLiteral("btn0"))
                 << key(QStringLiteral(","), QStringLiteral("btnVirgul"));
    // Index 9 is "0" and index 10 is ",", which follows from the order of the appends above; "0"
    // spans two columns.
    grid->addWidget(digitButtons[9], 3, 0, 1, 2);
    grid->addWidget(digitButtons[10], 3, 2);
    btnCE = key(QStringLiteral("CE"), QStringLiteral("btnCE"));
    btnCik = key(QStringLiteral("Çık"), QStringLiteral("btnCik"));
    btnDevam = key(QStringLiteral("Devam"), QStringLiteral("btnDevam"));
    grid->addWidget(btnCE, 0, 3);
    grid->addWidget(btnCik, 1, 3);
    grid->addWidget(btnDevam, 2, 3, 2, 1);

    auto *column = new QVBoxLayout(this);
    column->addWidget(edtTutar);
    column->addLayout(grid);

    for (QPushButton *b : digitButtons)
        connect(b, &QPushButton::clicked, this,
                [this, b] { edtTutar->setText(edtTutar->text() + b->text()); });
    connect(btnCE, &QPushButton::clicked, this, [this] { edtTutar->clear(); });
    connect(btnCik, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnDevam, &QPushButton::clicked, this, [this] { done(mrOk); });
    setDefaultButton(btnDevam);
    setCancelButton(btnCik);
}

void TFRakamGir::FormShow()
{
    TFormML::FormShow();
    // Cleared after the base step, so a reused form starts every showing with an empty display.
    edtTutar->clear();
}

namespace {

// The display as a number with the program's decimal comma; 0 when it is none.
double keypadNumber(const QString &display)
{
    QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // Group separators are refused, so only digits and one decimal comma parse: "12,5" gives 12.5,
    // while an empty display, a lone "," or ",," fail and give 0.
    turkish.setNumberOptions(QLocale::RejectGroupSeparator);
    // Debug-only check that the program's decimal separator is this locale's comma, the same
    // character the "," key types.
    Q_ASSERT(turkish.decimalPoint() == QString(fmt::DecimalSeparator));
    bool ok = false;
    const double value = turkish.toDouble(display, &ok);
    return ok ? value : 0.0;
}

} // namespace

double GirilenRakamiGetir(const QString &)
{
    ModalForm<TFRakamGir> keypad;
    // A cancel, or a form that is gone after running, gives 0, the same value as unparseable text
    // or a typed 0.
    if (keypad.run() != mrOk || !keypad.get())
        return 0.0;
    return keypadNumber(keypad->edtTutar->text());
}

} // namespace nv::forms
