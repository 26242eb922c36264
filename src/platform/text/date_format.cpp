// The Delphi date-time format walker, shared by every calendar the program shows.
#include "platform/text/formats.h"

namespace nv::fmt {

namespace {
QString pad(int v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

// Counts how many characters from `i` on are `c`, compared in lower case, so "Hh" is a run of two.
int runLength(QStringView f, qsizetype i, QChar c)
{
    int n = 0;
    while (i + n < f.size() && f[i + n].toLower() == c)
        ++n;
    return n;
}

bool startsWith(QStringView f, qsizetype i, QLatin1String code)
{
    return f.mid(i).startsWith(code, Qt::CaseInsensitive);
}

// A format held in the settings may name another ("c" in the short date format); deeper
// nesting is dropped rather than followed for ever.
constexpr int MaxNesting = 3;

class DateWalker
{
public:
    // Keeps references to the parts and settings, so both must outlive the walker; `out` gathers
    // the text across nested walks.
    DateWalker(const DateParts &p, const FormatSettings &s) : p(p), s(s) {}

    void walk(QStringView f, int depth);
    QString out;

private:
    // An index outside the table, such as the -1 weekday of an invalid date, adds nothing.
    void name(const auto &table, int index)
    {
        if (index >= 0 && index < int(table.size()))
            out += table[index];
    }
    void number(int v, bool twoDigits) { out += twoDigits ? pad(v, 2) : QString::number(v); }
    void hour(bool twoDigits);
    void twelveHour();
    // Nested formats stop at MaxNesting, so the walk goes at most four levels deep counting the
    // outer one.
    void nested(const QString &f, int depth)
    {
        if (depth < MaxNesting)
            walk(f, depth + 1);
    }

    const DateParts &p;
    const FormatSettings &s;
    bool afterHour = false; // an "m" now means the minute
    qsizetype hourAt = -1;  // where the last hour stands in out, for am/pm
    // hourLength is the exact stretch hour() wrote, so twelveHour can overwrite those digits in
    // place.
    qsizetype hourLength = 0;
    bool hourTwoDigits = false;
};

void DateWalker::hour(bool twoDigits)
{
    hourAt = out.size();
    number(p.hour, twoDigits);
    hourLength = out.size() - hourAt;
    hourTwoDigits = twoDigits;
    afterHour = true;
}

void DateWalker::twelveHour()
{
    if (hourAt < 0)
        return;
    // 0 and 12 both show as 12 and 15 shows as 3; the replacement keeps the two-digit choice of
    // the original "hh" or "h".
    const int h = p.hour % 12 == 0 ? 12 : p.hour % 12;
    out.replace(hourAt, hourLength, hourTwoDigits ? pad(h, 2) : QString::number(h));
    // Reset so that a second am/pm marker with no new hour before it does not rewrite the text
    // again.
    hourAt = -1;
}

void DateWalker::walk(QStringView f, int depth)
{
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            // An unclosed quote copies the rest of the format, and `i` then goes past the end,
            // which ends the loop.
            const qsizetype end = f.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? f.size() : end;
            out += f.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // These branches continue without clearing afterHour, so the "mm" in "hh:mm" still reads
        // as the minute.
        if (c == u'/' || c == u':') {
            out += c == u'/' ? s.dateSeparator : s.timeSeparator;
            ++i;
            continue;
        }
        const bool before = p.hour < 12;
        // The marker is copied in the format's own case. At 15:05, "hh:nn am/pm" writes "15:05
        // pm", and twelveHour then turns "15" into "03".
        if (startsWith(f, i, QLatin1String("am/pm"))) {
            out += before ? f.mid(i, 2) : f.mid(i + 3, 2);
            twelveHour();
            i += 5;
        } else if (startsWith(f, i, QLatin1String("a/p"))) {
            out += before ? f[i] : f[i + 2];
            twelveHour();
            i += 3;
        } else if (startsWith(f, i, QLatin1String("ampm"))) {
            out += before ? s.timeAMString : s.timePMString;
            twelveHour();
            i += 4;
        } else if (lc == u'h') {
            const int n = runLength(f, i, lc);
            hour(n > 1);
            i += n;
            continue;
        } else if (lc == u'c') {
            // The 'c' code shows the short date, then a space and the long time only when the time
            // is not midnight.
            nested(s.shortDateFormat, depth);
            if (p.hour != 0 || p.minute != 0 || p.second != 0) {
                out += u' ';
                nested(s.longTimeFormat, depth);
            }
            ++i;
        } else if (lc == u'y' || lc == u'm' || lc == u'd' || lc == u'n' || lc == u's'
                   || lc == u'z' || lc == u't') {
            const int n = runLength(f, i, lc);
            // "m" or "mm" straight after an hour is the minute; "mmm" and longer are always month
            // names.
            const bool minute = lc == u'm' && afterHour && n <= 2;
            afterHour = false;
            i += n;
            // "y" and "yy" give the year modulo 100 in two digits; three or more give at least
            // four digits.
            if (lc == u'y')
                out += n <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
            else if (lc == u'n' || minute)
                number(p.minute, n > 1);
            else if (lc == u'm' && n <= 2)
                number(p.month, n > 1);
            else if (lc == u'm')
                name(n == 3 ? s.shortMonthNames : s.longMonthNames, p.month - 1);
            else if (lc == u'd' && n <= 2)
                number(p.day, n > 1);
            else if (lc == u'd' && n <= 4)
                name(n == 3 ? s.shortDayNames : s.longDayNames, p.weekday);
            else if (lc == u'd')
                nested(n == 5 ? s.shortDateFormat : s.longDateFormat, depth);
            else if (lc == u's')
                number(p.second, n > 1);
            else if (lc == u'z')
                out += n >= 3 ? pad(p.msec, 3) : QString::number(p.msec);
            else
                nested(n == 1 ? s.shortTimeFormat : s.longTimeFormat, depth);
            continue;
        } else {
            out += c;
            ++i;
            continue;
        }
        // Reached only after am/pm, a/p, ampm and 'c', which end any hour context; literal text
        // keeps it.
        afterHour = false;
    }
}
} // namespace

QString formatDateParts(const QString &f, const DateParts &parts, const FormatSettings &settings)
{
    DateWalker walker(parts, settings);
    walker.walk(f, 0);
    return walker.out;
}

QString formatDateTime(const QString &f, const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // Sunday's dayOfWeek 7 becomes 0, so the day-name tables are indexed from Sunday; an invalid
    // date gives -1.
    const DateParts parts{d.year(), d.month(),  d.day(),    d.isValid() ? d.dayOfWeek() % 7 : -1,
                          t.hour(), t.minute(), t.second(), t.msec()};
    return formatDateParts(f, parts, programFormats());
}

} // namespace nv::fmt
