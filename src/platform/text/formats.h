#pragma once
// The program's fixed Turkish formats, whatever the machine's locale, and readers of the
// Delphi format strings that settings and reports hold ("hhnn", "yyyy.mm.dd", "#,##0.00").
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariantList>
#include <array>

namespace nv::fmt {

inline constexpr QChar DecimalSeparator = u',';
inline constexpr QChar ThousandSeparator = u'.';
inline constexpr QChar DateSeparator = u'.';
inline constexpr QChar TimeSeparator = u':';

QString shortDate(const QDate &d);          // dd.MM.yyyy
QString longTime(const QTime &t);           // HH:mm:ss
QString shortDateTime(const QDateTime &dt); // dd.MM.yyyy HH:mm:ss
QDate parseShortDate(const QString &text);  // invalid QDate when no date

// Delphi FormatDateTime with the program's formats (formatDateParts below says the codes).
QString formatDateTime(const QString &delphiFormat, const QDateTime &value);
// Delphi FormatFloat: '0', '#', '.', ',' and quoted text, up to three ';' sections.
QString formatFloat(const QString &delphiFormat, double value);
// Delphi Format with one number: "%[-][width][.precision]type" with type d, u, x (whole numbers,
// the precision the least digits), f (fixed, 2 decimals unless given), n (as f with thousands
// separators), m (as n), e (scientific, 15 digits unless given), g (shortest of f and e) or s;
// "%%" is a percent sign; other text stands as it is. "%2.2n" of 1234567.891 is "1.234.567,89".
QString formatNumber(const QString &delphiFormat, double value);
// A number with the decimal comma and as many decimals as given.
QString floatText(double value, int decimals);
// "#,##0" followed by `decimals` decimal places ("#,##0.00" for 2), for formatFloat.
QString thousandsFormat(int decimals);

// The platform's date value: days since 30 December 1899 in the whole part, the time as the
// fraction of the day. Before that date the whole part counts back while the time still runs
// forward (-1.25 is 29 December 1899, 06:00).
double toDateValue(const QDateTime &value); // 0 for an invalid value

// Holds a whole or floating-point number (not a bool, not a text of digits).
bool isNumberVariant(const QVariant &value);
QDateTime fromDateValue(double value);      // invalid when not a number or out of range

// The format settings the Delphi codes read. Name tables start with January and with Sunday.
struct FormatSettings
{
    QChar dateSeparator;
    QChar timeSeparator;
    QString shortDateFormat;
    QString longDateFormat;
    QString shortTimeFormat;
    QString longTimeFormat;
    QString timeAMString;
    QString timePMString;
    std::array<QString, 12> shortMonthNames;
    std::array<QString, 12> longMonthNames;
    std::array<QString, 7> shortDayNames;
    std::array<QString, 7> longDayNames;
};

// The program's record: the fixed Turkish formats and names.
const FormatSettings &programFormats();

// A date and time taken apart, in whichever calendar; month 1 to 12, weekday 0 = Sunday.
struct DateParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

// Delphi FormatDateTime. Letters in either case: d dd (day), ddd dddd (day names), ddddd
// (short date format), dddddd (long date format); m mm (month, or the minute after an hour code
// with only separators or quoted text between), mmm mmmm (month names); y yy (two digits), yyy+
// (four); h hh; n nn; s ss; z zzz; t (short time format), tt (long time format); c (short date,
// then long time unless the time is 00:00:00); am/pm a/p as written, ampm with the settings'
// texts, each turning an hour written before it into its 12-hour form; '/' and ':' the
// separators; quoted text without the quotes; anything else as it is.
QString formatDateParts(const QString &delphiFormat, const DateParts &parts,
                        const FormatSettings &settings);

// --- "%s" and "%d" patterns -------------------------------------------------------------------
// The patterns of messages and captions: "%s" takes an argument as text, "%d" as a whole number
// (either in upper case too), "%%" is a percent sign; any other '%' stands as it is.

// The specifiers of a pattern in order, in lower case ("sds"): two patterns with the same
// specifiers take the same arguments.
QString patternSpecifiers(const QString &pattern);
// Fills the specifiers with the arguments in order; extra arguments are left over. Throws
// nv::Error when an argument is missing or a "%d" argument is no whole number.
QString formatPattern(const QString &pattern, const QVariantList &args);

} // namespace nv::fmt
