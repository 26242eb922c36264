#include "platform/text/formats.h"

#include <QRegularExpression>
#include <cmath>

namespace nv::fmt {

namespace {
const char16_t *const kMonthShort[] = {u"Oca", u"Şub", u"Mar", u"Nis", u"May", u"Haz",
                                       u"Tem", u"Ağu", u"Eyl", u"Eki", u"Kas", u"Ara"};
const char16_t *const kMonthLong[] = {u"Ocak",   u"Şubat",  u"Mart",    u"Nisan",
                                      u"Mayıs",  u"Haziran", u"Temmuz", u"Ağustos",
                                      u"Eylül",  u"Ekim",   u"Kasım",   u"Aralık"};
const char16_t *const kDayShort[] = {u"Pzt", u"Sal", u"Çar", u"Per", u"Cum", u"Cmt", u"Paz"};
const char16_t *const kDayLong[] = {u"Pazartesi", u"Salı",     u"Çarşamba", u"Perşembe",
                                    u"Cuma",      u"Cumartesi", u"Pazar"};

QString pad(int v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

int runLength(const QString &f, int i, QChar c)
{
    int n = 0;
    while (i + n < f.size() && f[i + n].toLower() == c)
        ++n;
    return n;
}
} // namespace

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

QString formatDateTime(const QString &f, const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool lastWasHour = false;
    int i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            const int end = f.indexOf(c, i + 1);
            const int stop = end < 0 ? f.size() : end;
            out += f.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        if (lc == u'y') {
            const int n = runLength(f, i, u'y');
            out += n <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            i += n;
            lastWasHour = false;
        } else if (lc == u'm') {
            const int n = runLength(f, i, u'm');
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            } else if (n == 1) {
                out += QString::number(d.month());
            } else if (n == 2) {
                out += pad(d.month(), 2);
            } else if (d.isValid()) {
                out += QString::fromUtf16(n == 3 ? kMonthShort[d.month() - 1]
                                                 : kMonthLong[d.month() - 1]);
            }
            i += n;
            lastWasHour = false;
        } else if (lc == u'd') {
            const int n = runLength(f, i, u'd');
            if (n == 1)
                out += QString::number(d.day());
            else if (n == 2)
                out += pad(d.day(), 2);
            else if (n == 3 && d.isValid())
                out += QString::fromUtf16(kDayShort[d.dayOfWeek() - 1]);
            else if (n == 4 && d.isValid())
                out += QString::fromUtf16(kDayLong[d.dayOfWeek() - 1]);
            else if (n == 5)
                out += shortDate(d);
            else if (d.isValid())
                out += QString::number(d.day()) + u' ' + QString::fromUtf16(kMonthLong[d.month() - 1])
                       + u' ' + QString::number(d.year()) + u' '
                       + QString::fromUtf16(kDayLong[d.dayOfWeek() - 1]);
            i += n;
            lastWasHour = false;
        } else if (lc == u'h') {
            const int n = runLength(f, i, u'h');
            out += n == 1 ? QString::number(t.hour()) : pad(t.hour(), 2);
            i += n;
            lastWasHour = true;
            continue;
        } else if (lc == u'n') {
            const int n = runLength(f, i, u'n');
            out += n == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            i += n;
            lastWasHour = false;
        } else if (lc == u's') {
            const int n = runLength(f, i, u's');
            out += n == 1 ? QString::number(t.second()) : pad(t.second(), 2);
            i += n;
            lastWasHour = false;
        } else if (lc == u'z') {
            const int n = runLength(f, i, u'z');
            out += n < 3 ? QString::number(t.msec()) : pad(t.msec(), 3);
            i += n;
            lastWasHour = false;
        } else if (lc == u't') {
            const int n = runLength(f, i, u't');
            out += n == 1 ? t.toString(QStringLiteral("HH:mm")) : longTime(t);
            i += n;
            lastWasHour = false;
        } else if (lc == u'c') {
            out += shortDate(d);
            if (t != QTime(0, 0))
                out += u' ' + longTime(t);
            ++i;
            lastWasHour = false;
        } else if (c == u'/') {
            out += DateSeparator;
            ++i;
        } else if (c == u':') {
            out += TimeSeparator;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString floatText(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    s.replace(u'.', DecimalSeparator);
    return s;
}

QString formatFloat(const QString &format, double value)
{
    // Sections: positive;negative;zero. Quoted text is kept as it stands.
    QStringList sections;
    {
        QString cur;
        QChar quote;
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
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        f = sections[1];
        negativeSection = true;
    }
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        f = sections[2];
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
    while (decPart.size() > decZeros && decPart.endsWith(u'0'))
        decPart.chop(1);
    if (intPart == QLatin1String("0") && intZeros == 0)
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(u'0');
    if (thousands) {
        for (int pos = intPart.size() - 3; pos > 0; pos -= 3)
            intPart.insert(pos, ThousandSeparator);
    }
    QString digits = intPart;
    if (!decPart.isEmpty())
        digits += DecimalSeparator + decPart;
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
    if (firstPh < 0)
        return literal(f);
    return literal(f.left(firstPh)) + digits + literal(f.mid(lastPh + 1));
}

} // namespace nv::fmt
