#include "forms/base/persian_calendar.h"

#include "platform/error.h"

#include <QCalendar>
#include <cmath>
#include <limits>

namespace nv::forms {

namespace {
// Days from 30 December 1899 back to the day before 1 Farvardin 1.
constexpr int EpochOffset = 466699;
constexpr qint64 MsecsPerDay = 86400000;

[[noreturn]] void invalidTimeStamp(const PersianTimeStamp &stamp)
{
    throw Error(QStringLiteral("'%1.%2' is not a valid timestamp")
                    .arg(stamp.dayNumber)
                    .arg(stamp.msecs));
}
} // namespace

bool IsPersianLeapYear(int year)
{
    // The calendar in use: it makes 1403 the leap year where the (31y + 1178) mod 128 rule
    // says 1404, which put a year of dates a day late.
    static const QCalendar jalali(QCalendar::System::Jalali);
    return jalali.isLeapYear(year);
}

PersianTimeStamp DateTimeToPersianTimeStamp(double value)
{
    double whole = 0;
    const double fraction = std::modf(value, &whole);
    const double day = whole + EpochOffset;
    if (!std::isfinite(value) || day < std::numeric_limits<qint32>::min()
        || day > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("'%1' is not a valid date and time").arg(value));
    // nearbyint rounds halves to the even number.
    const auto msecs = std::nearbyint(std::fabs(fraction * double(MsecsPerDay)));
    return {static_cast<qint32>(day), static_cast<qint32>(msecs)};
}

PersianDateTime PersianTimeStampToDate(const PersianTimeStamp &stamp)
{
    if (stamp.dayNumber <= 0 || stamp.msecs < 0)
        invalidTimeStamp(stamp);
    // Milliseconds of a day or more belong to the following days (a time rounded up to
    // midnight is the next day's midnight, not this day's).
    qint64 c = stamp.dayNumber + stamp.msecs / MsecsPerDay;
    const qint64 msecs = stamp.msecs % MsecsPerDay;
    const qint64 dayNumber = c;

    int year = 1;
    while (c > 365) {
        c -= IsPersianLeapYear(year) ? 366 : 365;
        if (++year > std::numeric_limits<quint16>::max() + 1) // beyond the record's year
            invalidTimeStamp(stamp);
    }
    if (c == 0)
        --year;
    else if (c == 365 && !IsPersianLeapYear(year))
        c = 0;
    if (year > std::numeric_limits<quint16>::max())
        invalidTimeStamp(stamp);

    PersianDateTime d;
    d.year = quint16(year);
    if (c == 0) {
        d.month = 12;
        d.day = IsPersianLeapYear(year) ? 30 : 29;
    } else if (c <= 186) {
        d.month = quint16((c - 1) / 31 + 1);
        d.day = quint16((c - 1) % 31 + 1);
    } else {
        d.month = quint16((c - 187) / 30 + 7);
        d.day = quint16((c - 187) % 30 + 1);
    }
    d.dayOfWeek = quint16((dayNumber + 5) % 7);
    d.hour = quint16(msecs / 3600000);
    d.minute = quint16(msecs % 3600000 / 60000);
    d.second = quint16(msecs % 60000 / 1000);
    d.millisecond = quint16(msecs % 1000);
    return d;
}

PersianDateTime DecodePersianDateTime(double value)
{
    return PersianTimeStampToDate(DateTimeToPersianTimeStamp(value));
}

QString FormatPersianDateTime(const QString &format, double value,
                              const fmt::FormatSettings &settings)
{
    const PersianDateTime d = DecodePersianDateTime(value);
    // The name tables start with Sunday, the Persian week with Saturday.
    const fmt::DateParts parts{d.year, d.month,  d.day,    (d.dayOfWeek + 6) % 7,
                               d.hour, d.minute, d.second, d.millisecond};
    return fmt::formatDateParts(format.isEmpty() ? QStringLiteral("c") : format, parts, settings);
}

QString PersianDateToStr(double value)
{
    const fmt::FormatSettings &settings = fmt::programFormats();
    return FormatPersianDateTime(settings.shortDateFormat, value, settings);
}

} // namespace nv::forms
