/*
 * Parses typed numbers and runs two editors that can hold no value. SpinEdit keeps no value of its
 * own: each read parses the line edit's text and clamps it to the range. CurrencyEdit stores the
 * parsed double in m_value and redraws its text from it. Empty or malformed text gives a null
 * value rather than 0 in both. User edits, steps and the '.' key run the change hook, but setValue
 * does not. CurrencyEdit shows a plain number while focused and its display format otherwise, so
 * showValue runs on each focus change.
 */
#include "platform/grid/editors/number_edits.h"

#include "platform/text/formats.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cmath>

namespace nv::grid
{

std::optional<double> parseNumberText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QString(t).replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> parseWholeNumberText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The pattern accepts any run of digits, so toLongLong's ok flag is what rejects one beyond
    // the qint64 range, such as a 20-digit string.
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// --- SpinEdit ----------------------------------------------------------------------------------

SpinEdit::SpinEdit(QWidget *parent) : Editor<QAbstractSpinBox>(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    // Only textEdited runs the change hook, and Qt emits it for user typing and not for setText,
    // so setValue and fixup stay silent.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { runChangeHook(); });
}

QVariant SpinEdit::value() const
{
    // The value is parsed from the text on every read and clamped, so text typed beyond the range
    // still reports a value inside it; with range 1..10, "25" gives 10.
    const auto v = parseWholeNumberText(text());
    if (!v)
        return {};
    return QVariant::fromValue<qint64>(std::clamp(*v, m_min, m_max));
}

void SpinEdit::setValue(const QVariant &value)
{
    std::optional<qint64> v;
    // A string is parsed as if typed; other types convert to qint64, except bool, so that true
    // does not show as 1.
    if (value.typeId() == QMetaType::QString)
        v = parseWholeNumberText(value.toString());
    else if (!value.isNull() && value.canConvert<qint64>() && value.typeId() != QMetaType::Bool) {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (ok)
            v = n;
    }
    lineEdit()->setText(v ? QString::number(std::clamp(*v, m_min, m_max)) : QString());
}

void SpinEdit::setRange(qint64 minimum, qint64 maximum)
{
    // Bounds given in either order are sorted, so setRange(10, 1) means 1..10; a value already
    // shown is clamped into the new range at once.
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    if (!isEmpty())
        setValue(value());
}

void SpinEdit::stepBy(int steps)
{
    // An empty edit steps from 0.
    const qint64 from = isEmpty() ? 0 : value().toLongLong();
    qint64 to = 0;
    // A step past the qint64 limits would overflow, so the builtin detects it and the result is
    // pinned to the range end in the step's direction.
    if (__builtin_add_overflow(from, qint64(steps), &to))
        to = steps > 0 ? m_max : m_min;
    lineEdit()->setText(QString::number(std::clamp(to, m_min, m_max)));
    // Selecting the stepped text lets the next keystroke replace it.
    lineEdit()->selectAll();
    runChangeHook();
}

QValidator::State SpinEdit::validate(QString &input, int &) const
{
    const QString t = input.trimmed();
    // Empty input is acceptable because an empty edit stands for a null value.
    if (t.isEmpty())
        return QValidator::Acceptable;
    // A lone sign is intermediate so that a signed number can be started.
    if (t == u'-' || t == u'+')
        return QValidator::Intermediate;
    const auto v = parseWholeNumberText(t);
    if (!v)
        return QValidator::Invalid;
    // A number outside the range is intermediate, not invalid, so it can be typed on the way to a
    // valid one; fixup clamps such text, so 0 with minimum 5 becomes 5.
    return *v >= m_min && *v <= m_max ? QValidator::Acceptable : QValidator::Intermediate;
}

void SpinEdit::fixup(QString &input) const
{
    const auto v = parseWholeNumberText(input);
    input = v ? QString::number(std::clamp(*v, m_min, m_max)) : QString();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    // A read-only edit offers no steps; an empty one offers both, since stepBy starts it from 0.
    if (isReadOnly())
        return StepNone;
    if (isEmpty())
        return StepUpEnabled | StepDownEnabled;
    const qint64 v = value().toLongLong();
    StepEnabled out = StepNone;
    // Each direction is offered only while the value is short of that end of the range.
    if (v < m_max)
        out |= StepUpEnabled;
    if (v > m_min)
        out |= StepDownEnabled;
    return out;
}

// --- CurrencyEdit ------------------------------------------------------------------------------

CurrencyEdit::CurrencyEdit(QWidget *parent) : Editor<QLineEdit>(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // While typing, the validator admits only a comma as the separator; the '.' key is handled in
    // keyAllowed.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[+-]?\\d*(,\\d*)?$")), this));
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        // m_value follows each user edit, so value() returns the parsed number without reading the
        // text back; text such as "-" gives null.
        const auto v = parseNumberText(text);
        m_value = v ? QVariant(*v) : QVariant();
        runChangeHook();
    });
}

QVariant CurrencyEdit::value() const
{
    return m_value;
}

void CurrencyEdit::setValue(const QVariant &value)
{
    std::optional<double> v;
    if (value.typeId() == QMetaType::QString)
        v = parseNumberText(value.toString());
    else if (!value.isNull() && value.typeId() != QMetaType::Bool && value.canConvert<double>()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok && std::isfinite(d))
            v = d;
    }
    m_value = v ? QVariant(*v) : QVariant();
    showValue();
}

void CurrencyEdit::setDisplayFormat(const QString &format)
{
    // An empty format falls back to the default, so the unfocused text always has a format to use.
    m_format = format.isEmpty() ? QStringLiteral("#,##0.00") : format;
    showValue();
}

void CurrencyEdit::showValue()
{
    if (m_value.isNull()) {
        setText(QString());
        return;
    }
    const double v = m_value.toDouble();
    // While focused, the text is the plain number to 15 significant digits, with the decimal
    // separator, so editing starts from the full value; without focus it goes through m_format.
    if (hasFocus()) {
        QString t = QString::number(v, 'g', 15);
        t.replace(u'.', fmt::DecimalSeparator);
        setText(t);
    } else {
        setText(fmt::formatFloat(m_format, v));
    }
}

void CurrencyEdit::focusInEvent(QFocusEvent *e)
{
    Editor<QLineEdit>::focusInEvent(e);
    showValue();
    // showValue runs after the base handler, so the formatted text is replaced by the plain number
    // before it is selected for overtyping.
    selectAll();
}

void CurrencyEdit::focusOutEvent(QFocusEvent *e)
{
    Editor<QLineEdit>::focusOutEvent(e);
    // The text is reformatted only if the widget has really lost focus, because showValue picks
    // its text by hasFocus.
    if (!hasFocus())
        showValue();
}

bool CurrencyEdit::keyAllowed(QKeyEvent *e)
{
    // The '.' key inserts fmt::DecimalSeparator instead, and the value and change hook are updated
    // here directly; returning false drops the original key.
    if (e->text() == QLatin1String(".")) {
        insert(QString(fmt::DecimalSeparator));
        const auto v = parseNumberText(text());
        m_value = v ? QVariant(*v) : QVariant();
        runChangeHook();
        return false;
    }
    return true;
}

} // namespace nv::grid
