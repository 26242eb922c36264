#pragma once
// Dates of the Persian solar calendar from the platform's date value (days since 30 December
// 1899 with the time as the fraction), and their text in the Delphi format codes.
#include "platform/text/formats.h"

#include <QString>
#include <QtGlobal>

namespace nv::forms {

// Day 1 is 1 Farvardin of year 1 (22 March 622); the time in milliseconds of the day.
struct PersianTimeStamp
{
    qint32 dayNumber = 0;
    qint32 msecs = 0;
};

// In the layout of the system-time record; dayOfWeek 0 = Saturday ... 6 = Friday.
struct PersianDateTime
{
    quint16 year = 0;
    quint16 month = 0;
    quint16 dayOfWeek = 0;
    quint16 day = 0;
    quint16 hour = 0;
    quint16 minute = 0;
    quint16 second = 0;
    quint16 millisecond = 0;
};

bool IsPersianLeapYear(int year);
// Throws nv::Error for a value that is no number or lies beyond the timestamp's range.
PersianTimeStamp DateTimeToPersianTimeStamp(double value);
// Throws nv::Error "'<day>.<msecs>' is not a valid timestamp" for a day number of 0 or less
// (on or before 21 March 622) or negative milliseconds.
PersianDateTime PersianTimeStampToDate(const PersianTimeStamp &stamp);
PersianDateTime DecodePersianDateTime(double value);
// An empty format counts as "c". Month names are taken at the Persian month number.
QString FormatPersianDateTime(const QString &format, double value,
                              const fmt::FormatSettings &settings);
// The value in the program's short date format.
QString PersianDateToStr(double value);

} // namespace nv::forms
