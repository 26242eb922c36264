/*
 * Formats numbers and dates for display and parses them back. formatFloat applies picture formats
 * with sections and digit placeholders. formatNumber expands printf-like directives through
 * formatOneNumber. toDateValue and fromDateValue map QDateTime to and from a day count with a
 * fraction. formatPattern fills "%s" and "%d" patterns and throws Error on a mismatch. Decimal and
 * thousands separators come from the shared constants, and calendar names come from
 * programFormats.
 */
#include "platform/text/formats.h"

#include "platform/error.h"

#include <algorithm>
#include <QRegularExpression>
#include <cmath>

namespace nv::fmt {

// Only the listed integer and floating types count as numbers; strings, bools and chars do not,
// even when they convert.
bool isNumberVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString shortDate(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QString longTime(const QTime &t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

QString shortDateTime(const QDateTime &dt)
{
    return shortDate(dt.date()) + u' ' + longTime(dt.time());
}

QDate parseShortDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

QString floatText(double value, int decimals)
{
    // QString::number always writes '.', which is then swapped for the program's decimal
    // separator.
    QString s = QString::number(value, 'f', decimals);
    s.replace(u'.', DecimalSeparator);
    return s;
}

// thousandsFormat(2) gives "#,##0.00" and thousandsFormat(0) gives "#,##0", for use with
// formatFloat.
QString thousandsFormat(int decimals)
{
    QString f = QStringLiteral("#,##0");
    if (decimals > 0)
        f += u'.' + QString(decimals, u'0');
    return f;
}

QString formatFloat(const QString &format, double value)
{
    // Sections: positive;negative;zero. Quoted text is kept as it stands.
    QStringList sections;
    {
        QString cur;
        QChar quote;
        // A ';' inside quotes stays part of its section, so quoted literals may hold the
        // separator.
        for (QChar c : format) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                cur += c;
            } else if (c == u'\'' || c == u'"') {
                quote = c;
                cur += c;
            } else if (c == u';') {
                sections << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        sections << cur;
    }
    QString f = sections.value(0);
    bool negativeSection = false;
    // The negative section takes over only when it is present and non-empty, and it is then given
    // the magnitude, so its own literals carry any sign. The zero section applies only to exactly
    // 0.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        f = sections[1];
        negativeSection = true;
    }
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        f = sections[2];
    // An empty chosen section falls back to 15 decimals with the trailing zeros and separator
    // stripped.
    if (f.isEmpty())
        return floatText(value, 15).remove(QRegularExpression(QStringLiteral("[,]?0+$")));

    // Read the digit placeholders.
    int intZeros = 0, decZeros = 0, decHashes = 0;
    bool thousands = false, inDecimals = false, seenDigit = false;
    int firstPh = -1, lastPh = -1;
    QChar quote;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        // Placeholders and the first '.' mark the span the digits replace. '0' forces a digit and
        // '#' shows one only when needed; ',' turns on grouping only after a placeholder and
        // before the decimals.
        if (c == u'0' || c == u'#') {
            if (firstPh < 0)
                firstPh = i;
            lastPh = i;
            seenDigit = true;
            if (inDecimals)
                (c == u'0' ? decZeros : decHashes)++;
            else if (c == u'0')
                ++intZeros;
        } else if (c == u'.' && !inDecimals) {
            inDecimals = true;
            if (firstPh < 0)
                firstPh = i;
            lastPh = i;
        } else if (c == u',' && seenDigit && !inDecimals) {
            thousands = true;
        }
    }
    const int decimals = decZeros + decHashes;
    const double absValue = negativeSection ? std::fabs(value) : value;
    QString number = QString::number(std::fabs(absValue), 'f', decimals);
    QString intPart = number.section(u'.', 0, 0);
    QString decPart = number.section(u'.', 1);
    // Optional '#' decimals drop trailing zeros. With "0.##", 1.5 rounds to "1.50" and ends as
    // "1<sep>5", and 2.0 ends as just "2".
    while (decPart.size() > decZeros && decPart.endsWith(u'0'))
        decPart.chop(1);
    // With no integer '0' placeholder, a zero integer part vanishes: "#.00" turns 0.5 into
    // "<sep>50".
    if (intPart == QLatin1String("0") && intZeros == 0)
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(u'0');
    // With "#,##0.00" and -1234.5, the text "1234" becomes "1<T>234", then "<D>50" is added and a
    // '-' is put in front.
    if (thousands) {
        for (int pos = intPart.size() - 3; pos > 0; pos -= 3)
            intPart.insert(pos, ThousandSeparator);
    }
    QString digits = intPart;
    if (!decPart.isEmpty())
        digits += DecimalSeparator + decPart;
    // The minus is added only when a non-zero digit shows, so -0.001 with "0.00" prints "0.00".
    if (!negativeSection && absValue < 0 && (digits.contains(QRegularExpression(QStringLiteral("[1-9]")))))
        digits.prepend(u'-');

    // Literal text before and after the placeholders.
    auto literal = [](const QString &s) {
        QString out;
        QChar q;
        for (QChar c : s) {
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    out += c;
            } else if (c == u'\'' || c == u'"') {
                q = c;
            } else if (c != u'#' && c != u'0' && c != u',') {
                out += c;
            }
        }
        return out;
    };
    // Only the literals before the first and after the last placeholder are kept; text between
    // placeholders is not copied.
    if (firstPh < 0)
        return literal(f);
    return literal(f.left(firstPh)) + digits + literal(f.mid(lastPh + 1));
}

namespace {
QString groupThousands(QString intPart)
{
    // Inserting from the right keeps the earlier positions valid: "1234567" becomes
    // "1<T>234<T>567".
    for (int pos = intPart.size() - 3; pos > 0; pos -= 3)
        intPart.insert(pos, ThousandSeparator);
    return intPart;
}

QString formatOneNumber(QChar type, int precision, double value)
{
    const bool negative = value < 0;
    const double a = std::fabs(value);
    QString body;
    switch (type.toLower().unicode()) {
    case 'd':
    case 'u':
    case 'x': {
        // 'u' rounds the signed value and 'd' and 'x' round the magnitude. Precision pads leading
        // zeros, and only 'd' adds a minus, and only when the rounded value is non-zero. This path
        // returns before the shared sign step.
        const qint64 whole = qint64(std::llround(type.toLower() == u'u' ? value : a));
        body = type.toLower() == u'x' ? QString::number(whole, 16).toUpper()
                                      : QString::number(whole);
        if (precision > body.size())
            body = QString(precision - body.size(), u'0') + body;
        if (type.toLower() == u'd' && negative && whole != 0)
            body.prepend(u'-');
        return body;
    }
    case 'f':
    case 'n':
    case 'm': {
        // Fixed-point types default to 2 decimals and cap at 18; 'n' and 'm' group thousands, and
        // 'f' does not.
        const int decimals = precision < 0 ? 2 : std::min(precision, 18);
        const QString number = QString::number(a, 'f', decimals);
        QString intPart = number.section(u'.', 0, 0);
        const QString decPart = number.section(u'.', 1);
        if (type.toLower() != u'f')
            intPart = groupThousands(intPart);
        body = decPart.isEmpty() ? intPart : intPart + DecimalSeparator + decPart;
        break;
    }
    case 'e': {
        // Precision counts significant digits. With 1500 and precision 2, "1.5e+03" becomes
        // "1.5E+003", and then the separator is swapped in.
        const int digits = precision < 0 ? 15 : std::clamp(precision, 1, 18);
        body = QString::number(a, 'e', digits - 1).toUpper();
        // Delphi writes at least three exponent digits: 1,5E+003.
        const int e = body.indexOf(u'E');
        if (e >= 0) {
            QString exponent = body.mid(e + 2);
            while (exponent.size() < 3)
                exponent.prepend(u'0');
            body = body.left(e + 2) + exponent;
        }
        body.replace(u'.', DecimalSeparator);
        break;
    }
    case 'g': {
        const int digits = precision < 0 ? 15 : std::clamp(precision, 1, 18);
        body = QString::number(a, 'g', digits).toUpper();
        body.replace(u'.', DecimalSeparator);
        break;
    }
    default: // 's'
        body = floatText(a, 15).remove(QRegularExpression(QStringLiteral("[,]?0+$")));
        if (body.isEmpty())
            body = QStringLiteral("0");
        break;
    }
    // As in formatFloat, a minus appears only when the text shows a non-zero digit.
    if (negative && body.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        body.prepend(u'-');
    return body;
}
} // namespace

QString formatNumber(const QString &format, double value)
{
    // The groups are an index (matched, never used), '-' for left justify, width, precision and
    // type. Every directive formats the same `value`.
    static const QRegularExpression directive(
        QStringLiteral("%(?:(\\d+|\\*):)?(-)?(\\d+)?(?:\\.(\\d+))?([dDuUxXfFnNmMeEgGsS])"));
    QString out;
    int pos = 0;
    while (pos < format.size()) {
        const int at = format.indexOf(u'%', pos);
        if (at < 0) {
            out += format.mid(pos);
            break;
        }
        out += format.mid(pos, at - pos);
        // "%%" yields one '%'. A '%' that starts no valid directive is copied as it stands and
        // scanning resumes after it.
        if (format.mid(at, 2) == QLatin1String("%%")) {
            out += u'%';
            pos = at + 2;
            continue;
        }
        const QRegularExpressionMatch m =
            directive.match(format, at, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) {
            out += u'%';
            pos = at + 1;
            continue;
        }
        // Width and precision pad the text; a format from a file asks no more than this.
        constexpr int MaxPadding = 1000;
        const int precision =
            m.captured(4).isEmpty() ? -1 : std::min(m.captured(4).toInt(), MaxPadding);
        QString text = formatOneNumber(m.captured(5).at(0), precision, value);
        const int width = std::min(m.captured(3).toInt(), MaxPadding);
        // Width pads with spaces: "%10.2f" on 1234.5 gives three spaces and then "1234<D>50"; a
        // '-' puts the spaces after.
        if (text.size() < width) {
            const QString pad(width - text.size(), u' ');
            text = m.captured(2).isEmpty() ? pad + text : text + pad;
        }
        out += text;
        pos = m.capturedEnd();
    }
    return out;
}

namespace {
// Date values count days from this base with the time as a fraction of a day, so 1899-12-29 12:00
// is -1.5.
const QDate DateValueBase(1899, 12, 30);
constexpr double MsecsPerDay = 86400000.0;
// Far beyond any date a field holds, well inside what QDate and qint64 take.
constexpr double DateValueLimit = 1e9;
} // namespace

double toDateValue(const QDateTime &value)
{
    if (!value.isValid())
        return 0;
    const qint64 days = DateValueBase.daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / MsecsPerDay;
    // Before the base, the fraction is subtracted so that the whole part stays the day and the
    // fraction stays the time.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime fromDateValue(double value)
{
    // The negated comparison also rejects NaN and the infinities, which return a null QDateTime.
    if (!(std::fabs(value) < DateValueLimit))
        return QDateTime();
    double whole = 0;
    // modf(-1.5) gives a whole part of -1 and a fraction of 0.5, which maps back to 1899-12-29
    // 12:00, mirroring toDateValue.
    const double fraction = std::fabs(std::modf(value, &whole));
    auto msecs = static_cast<qint64>(std::nearbyint(fraction * MsecsPerDay));
    QDate date = DateValueBase.addDays(static_cast<qint64>(whole));
    if (msecs >= qint64(MsecsPerDay)) { // rounded up to midnight
        date = date.addDays(1);
        msecs = 0;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

const FormatSettings &programFormats()
{
    using namespace Qt::StringLiterals;
    // Built once on first call and shared. The time formats use "nn" for minutes, and "mm" in the
    // date formats follows no hour, so it reads as the month.
    static const FormatSettings turkish{
        DateSeparator,
        TimeSeparator,
        QStringLiteral("dd.mm.yyyy"),
        QStringLiteral("d mmmm yyyy dddd"),
        QStringLiteral("hh:nn"),
        QStringLiteral("hh:nn:ss"),
        QStringLiteral("ÖÖ"),
        QStringLiteral("ÖS"),
        {u"Oca"_s, u"Şub"_s, u"Mar"_s, u"Nis"_s, u"May"_s, u"Haz"_s, u"Tem"_s, u"Ağu"_s,
         u"Eyl"_s, u"Eki"_s, u"Kas"_s, u"Ara"_s},
        {u"Ocak"_s, u"Şubat"_s, u"Mart"_s, u"Nisan"_s, u"Mayıs"_s, u"Haziran"_s,
         u"Temmuz"_s, u"Ağustos"_s, u"Eylül"_s, u"Ekim"_s, u"Kasım"_s, u"Aralık"_s},
        {u"Paz"_s, u"Pzt"_s, u"Sal"_s, u"Çar"_s, u"Per"_s, u"Cum"_s, u"Cmt"_s},
        {u"Pazar"_s, u"Pazartesi"_s, u"Salı"_s, u"Çarşamba"_s, u"Perşembe"_s, u"Cuma"_s,
         u"Cumartesi"_s},
    };
    return turkish;
}

// --- "%s" and "%d" patterns -------------------------------------------------------------------

namespace {

// Walks a pattern: `text` gets the plain stretches, `specifier` each specifier in lower case.
template <typename Text, typename Specifier>
void scanPattern(const QString &pattern, Text text, Specifier specifier)
{
    qsizetype plain = 0;
    // Only "%s", "%d" and "%%" are recognised, in either case; other '%' pairs and a final lone
    // '%' stay in the plain text. "%d of %s" gives 'd', " of ", 's' and then an empty stretch.
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != u'%')
            continue;
        const QChar c = pattern[i + 1].toLower();
        if (c != u's' && c != u'd' && c != u'%')
            continue;
        text(QStringView(pattern).sliced(plain, i - plain));
        if (c == u'%')
            text(u"%");
        else
            specifier(c);
        plain = i + 2;
        ++i;
    }
    text(QStringView(pattern).sliced(plain));
}

bool wholeNumber(const QVariant &v, qlonglong *out)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // Doubles must be finite, integral and within ±9e18, so that the conversion fits
        // qlonglong: 3.0 passes and 3.5 fails. Other types go through toLongLong.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18)
            return false;
        *out = qlonglong(d);
        return true;
    }
    bool ok = false;
    *out = v.toLongLong(&ok);
    return ok;
}

} // namespace

QString patternSpecifiers(const QString &pattern)
{
    QString out;
    // "%d items in %S" yields "ds", the specifiers in order and in lower case.
    scanPattern(pattern, [](QStringView) {}, [&out](QChar c) { out += c; });
    return out;
}

QString formatPattern(const QString &pattern, const QVariantList &args)
{
    QString out;
    qsizetype next = 0;
    auto incompatible = [&pattern] {
        return Error(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pattern));
    };
    scanPattern(
        pattern, [&out](QStringView s) { out += s; },
        [&](QChar c) {
            // Throws Error when the pattern has more specifiers than args, or when a "%d" argument
            // is not a whole number; extra args are ignored.
            if (next >= args.size())
                throw incompatible();
            const QVariant &v = args[next++];
            if (c == u's') {
                out += v.toString();
                return;
            }
            qlonglong n = 0;
            if (!wholeNumber(v, &n))
                throw incompatible();
            out += QString::number(n);
        });
    return out;
}

} // namespace nv::fmt
