/*
 * Turns report values into the text a Text object shows, and maps its font and alignment settings
 * to Qt's. showValue picks the plain text: a field's own display text if it has one, otherwise
 * valueText. formatValue replaces that text with a number or date form only when the DisplayFormat
 * names one and the value converts; every other case keeps the plain text.
 */
#include "platform/report/report_format.h"

#include "platform/report/report_source.h"
#include "platform/text/formats.h"

#include <QDateTime>

namespace nv::report {

namespace {
bool numberOf(const QVariant &v, double *out)
{
    // Numeric variants are taken directly. Strings are trimmed and their commas become points, so
    // " 3,5 " gives 3.5, while "1.234,5" becomes "1.234.5" and fails. Other types fail.
    if (fmt::isNumberVariant(v)) {
        *out = v.toDouble();
        return true;
    }
    if (v.typeId() != QMetaType::QString)
        return false;
    QString s = v.toString().trimmed();
    s.replace(u',', u'.');
    bool ok = false;
    *out = s.toDouble(&ok);
    return ok;
}

bool dateTimeOf(const QVariant &v, QDateTime *out)
{
    // A date becomes midnight of that day. Strings are never parsed, so a date held as text keeps
    // its plain text.
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        *out = v.toDateTime();
        return out->isValid();
    case QMetaType::QDate:
        *out = QDateTime(v.toDate(), QTime(0, 0));
        return out->isValid();
    case QMetaType::QTime:
        // A time alone stands on the platform's base date, as its date values do.
        *out = QDateTime(QDate(1899, 12, 30), v.toTime());
        return out->isValid();
    default:
        return false;
    }
}
// The number's text with the format's own separators in place of the program's.
QString withSeparators(const DisplayFormat &format, QString text)
{
    // A null separator means the program's own. When both match the program's, the text is
    // returned as is. Otherwise a single pass swaps both, so the two separators can trade places
    // without either being replaced twice.
    const QChar dec = format.decimalSeparator.isNull() ? fmt::DecimalSeparator
                                                       : format.decimalSeparator;
    const QChar thou = format.thousandSeparator.isNull() ? fmt::ThousandSeparator
                                                         : format.thousandSeparator;
    if (dec == fmt::DecimalSeparator && thou == fmt::ThousandSeparator)
        return text;
    for (QChar &c : text) {
        if (c == fmt::DecimalSeparator)
            c = dec;
        else if (c == fmt::ThousandSeparator)
            c = thou;
    }
    return text;
}
} // namespace

QString formatValue(const DisplayFormat &format, const QVariant &value, const QString &plain)
{
    // A null or invalid value shows its plain text whatever the format kind.
    if (value.isNull() || !value.isValid())
        return plain;
    switch (format.kind) {
    case DisplayFormat::Number: {
        double d = 0;
        if (format.format.isEmpty() || !numberOf(value, &d))
            return plain;
        // A format containing '%' goes to formatNumber; every other format goes to formatFloat.
        const QString text = format.format.contains(u'%') ? fmt::formatNumber(format.format, d)
                                                          : fmt::formatFloat(format.format, d);
        return withSeparators(format, text);
    }
    case DisplayFormat::DateTime: {
        QDateTime dt;
        if (format.format.isEmpty() || !dateTimeOf(value, &dt))
            return plain;
        return fmt::formatDateTime(format.format, dt);
    }
    case DisplayFormat::None:
    case DisplayFormat::Text:
        break;
    }
    return plain;
}

QString showValue(const DisplayFormat &format, const ExprValue &value)
{
    // A field's own display text wins over the generic text of its value.
    const QString plain = value.hasDisplay ? value.display : valueText(value.value);
    return formatValue(format, value.value, plain);
}

QFont toQFont(const TextFont &font, bool fixedPitch)
{
    QFont f;
    // Fixed pitch ignores the font's name and always uses Courier New.
    if (fixedPitch) {
        f.setFamily(QStringLiteral("Courier New"));
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
    } else {
        f.setFamily(font.name);
    }
    // A size of 0 or below becomes 10 points.
    f.setPointSizeF(font.size > 0 ? font.size : 10);
    f.setBold(font.style & Bold);
    f.setItalic(font.style & Italic);
    f.setUnderline(font.style & Underline);
    f.setStrikeOut(font.style & StrikeOut);
    return f;
}

int alignmentFlags(HAlign h, VAlign v, bool wordWrap)
{
    // One horizontal flag, one vertical flag and optionally word wrap: Right, Bottom and wrap give
    // AlignRight | AlignBottom | TextWordWrap.
    int flags = 0;
    switch (h) {
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case HAlign::Justify:
        flags |= Qt::AlignJustify;
        break;
    }
    switch (v) {
    case VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

} // namespace nv::report
