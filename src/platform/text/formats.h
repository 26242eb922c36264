#pragma once
// The program's fixed Turkish formats, whatever the machine's locale, and readers of the
// Delphi format strings that settings and reports hold ("hhnn", "yyyy.mm.dd", "#,##0.00").
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace nv::fmt {

inline constexpr QChar DecimalSeparator = u',';
inline constexpr QChar ThousandSeparator = u'.';
inline constexpr QChar DateSeparator = u'.';
inline constexpr QChar TimeSeparator = u':';

QString shortDate(const QDate &d);          // dd.MM.yyyy
QString longTime(const QTime &t);           // HH:mm:ss
QString shortDateTime(const QDateTime &dt); // dd.MM.yyyy HH:mm:ss
QDate parseShortDate(const QString &text);  // invalid QDate when no date

// Delphi FormatDateTime: d dd ddd dddd, m mm mmm mmmm (minutes right after h/hh), yy yyyy,
// h hh, n nn, s ss, z zzz, am/pm a/p, '/', ':', quoted literals; other characters as they are.
QString formatDateTime(const QString &delphiFormat, const QDateTime &value);
// Delphi FormatFloat: '0', '#', '.', ',' and quoted text, up to three ';' sections.
QString formatFloat(const QString &delphiFormat, double value);
// A number with the decimal comma and as many decimals as given.
QString floatText(double value, int decimals);

} // namespace nv::fmt
