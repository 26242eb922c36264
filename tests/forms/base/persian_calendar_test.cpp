/*
 * Tests for the solar (Persian) calendar helpers. The calendar tests turn Gregorian dates into
 * date values with valueOf, decode them, and check the results against hand-picked year ends and
 * against Qt's Jalali calendar. The format tests render one fixed day under many format codes and
 * separator settings. The stamp tests trace values into day numbers and milliseconds, cover
 * rounding at midnight, and check the messages raised for stamps and values out of range.
 */
#include "forms/base/persian_calendar.h"
#include "platform/error.h"

#include <QCalendar>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace nv::forms;
namespace fmt = nv::fmt;

namespace {
// The time defaults to midnight, so a bare date gives a whole number; 30 December 1899 gives 0, as
// the last decode case shows.
double valueOf(QDate date, QTime time = QTime(0, 0))
{
    return fmt::toDateValue(QDateTime(date, time));
}

// 14 February 2019 is a Thursday and decodes to 25.11.1397; the format and decode tests build on
// this fixed day.
const QDate Valentine(2019, 2, 14);

// The message of the error the call raises, empty when it raises none.
template <typename F>
QString errorOf(F call)
{
    // Only nv::Error is caught; any other exception leaves the lambda and fails the test that
    // called it.
    try {
        call();
    } catch (const nv::Error &e) {
        return e.message();
    }
    return QString();
}
} // namespace

TEST(PersianCalendar, DecodesYearEndsAndReferenceDays)
{
    // dayOfWeek uses the record's numbering, where Saturday is 0 and Friday is 6.
    struct Case
    {
        QDate date;
        int year, month, day, dayOfWeek;
    } cases[] = {
        {Valentine, 1397, 11, 25, 5},
        {QDate(622, 3, 22), 1, 1, 1, 6},      // day number 1, a Friday
        {QDate(2021, 3, 20), 1399, 12, 30, 0}, // last day of a leap year
        {QDate(2021, 3, 21), 1400, 1, 1, 1},
        {QDate(2025, 3, 20), 1403, 12, 30, 5}, // the old rule said 1404/01/01
        {QDate(2025, 3, 21), 1404, 1, 1, 6},
        {QDate(2026, 3, 20), 1404, 12, 29, 6}, // last day of a common year
        {QDate(2026, 3, 21), 1405, 1, 1, 0},
        {QDate(2019, 9, 22), 1398, 6, 31, 1},  // last 31-day month
        {QDate(2019, 9, 23), 1398, 7, 1, 2},
        {QDate(1899, 12, 30), 1278, 10, 9, 0}, // value 0
    };
    for (const Case &c : cases) {
        const PersianDateTime d = DecodePersianDateTime(valueOf(c.date));
        // The date is streamed into the failure text so a failing case names the day it came from.
        EXPECT_EQ(d.year, c.year) << c.date.toString().toStdString();
        EXPECT_EQ(d.month, c.month) << c.date.toString().toStdString();
        EXPECT_EQ(d.day, c.day) << c.date.toString().toStdString();
        EXPECT_EQ(d.dayOfWeek, c.dayOfWeek) << c.date.toString().toStdString();
    }
}

TEST(PersianCalendar, LeapYearsOfTheCalendarInUse)
{
    // 1399 and 1403 are both leap years four years apart; the cases near them pin the last days 30
    // Esfand 1399 and 1403 against 29 Esfand 1404.
    for (int y : {1399, 1403, 1408})
        EXPECT_TRUE(IsPersianLeapYear(y)) << y;
    for (int y : {1397, 1400, 1404})
        EXPECT_FALSE(IsPersianLeapYear(y)) << y;
}

TEST(PersianCalendar, AgreesWithQtsJalaliCalendar)
{
    const QCalendar jalali(QCalendar::System::Jalali);
    // Each check rebuilds a QDate from the decoded parts in the Jalali calendar and requires it to
    // be the same date. The day is mapped from Qt's Monday = 1 form by (q + 1) % 7. For example,
    // Thursday 4 becomes 5 and Saturday 6 becomes 0.
    auto check = [&](QDate date) {
        const PersianDateTime d = DecodePersianDateTime(valueOf(date));
        const QCalendar::YearMonthDay ymd = jalali.partsFromDate(date);
        ASSERT_EQ(QDate(d.year, d.month, d.day, jalali), date) << date.toString().toStdString()
                                                               << " " << ymd.year;
        // Qt counts Monday = 1 ... Sunday = 7; the record Saturday = 0 ... Friday = 6.
        ASSERT_EQ(d.dayOfWeek, (date.dayOfWeek() + 1) % 7) << date.toString().toStdString();
    };
    // Every day from 1990 through 2040 is checked, covering each year end of that span.
    for (QDate date(1990, 1, 1); date.year() < 2041; date = date.addDays(1))
        check(date);
    // A 97-day step is 13 weeks plus 6 days, so the sampled days drift through both the weekdays
    // and the days of the month across the whole range from day 1 to 3000.
    for (QDate date(622, 3, 22); date.year() < 3000; date = date.addDays(97))
        check(date);
}

// Every case renders Valentine at the given time with the program's own settings, whose date
// separator is '.'.
TEST(PersianFormat, CodesOnAGivenDay)
{
    struct Case
    {
        QTime time;
        const char *format;
        const char *expected;
    } cases[] = {
        {QTime(0, 0), "yy", "97"},
        {QTime(0, 0), "yyyy", "1397"},
        {QTime(0, 0), "d/m/y", "25.11.97"},
        {QTime(0, 0), "dddd", "Perşembe"},
        {QTime(0, 0), "ddd", "Per"},
        {QTime(0, 0), "mmmm", "Kasım"}, // the name of month 11
        {QTime(0, 0), "MMM", "Kas"},
        {QTime(0, 0), "ddddd", "25.11.1397"},
        {QTime(0, 0), "dddddd", "25 Kasım 1397 Perşembe"},
        {QTime(10, 0), "c", "25.11.1397 10:00:00"},
        {QTime(0, 0), "c", "25.11.1397"},
        {QTime(0, 0, 0, 500), "c", "25.11.1397"},
        {QTime(10, 0), "", "25.11.1397 10:00:00"},
        {QTime(13, 5), "hh:nn ampm", "01:05 ÖS"},
        {QTime(9, 5), "hh:nn ampm", "09:05 ÖÖ"},
        {QTime(13, 5), "h:n am/pm", "1:5 pm"},
        {QTime(13, 5), "h:n AM/PM", "1:5 PM"},
        {QTime(0, 30), "h a/p", "12 a"},
        {QTime(12, 30), "h A/P", "12 P"},
        {QTime(13, 5), "hh:mm", "13:05"},      // m after an hour is the minute
        {QTime(13, 5), "hh 'saat' m", "13 saat 5"},
        {QTime(13, 5), "hh dd mm", "13 25 11"}, // a code between: the month
        {QTime(13, 5), "t", "13:05"},
        {QTime(13, 5, 9), "tt", "13:05:09"},
        {QTime(13, 5, 9, 7), "s ss z zzz", "9 09 7 007"},
        {QTime(0, 0), "'c' \"dd\"", "c dd"},
        {QTime(0, 0), "a", "a"},
        {QTime(0, 0), "yyyy-mm-dd!", "1397-11-25!"},
    };
    // The format is streamed into the failure text so a failing case shows which code broke.
    for (const Case &c : cases) {
        const double value = valueOf(Valentine, c.time);
        EXPECT_EQ(FormatPersianDateTime(c.format, value, fmt::programFormats()),
                  QString::fromUtf8(c.expected))
            << c.format;
    }
}

TEST(PersianFormat, SeparatorsComeFromTheSettings)
{
    fmt::FormatSettings s = fmt::programFormats();
    // A '/' in a format stands for the date separator and a ':' for the time separator, so
    // changing the settings changes the output: "c" gives 08.01.02 once ':' is '.'.
    s.dateSeparator = u'/';
    s.timeSeparator = u'.';
    EXPECT_EQ(FormatPersianDateTime("yyyy/mm/dd", valueOf(Valentine), s), "1397/11/25");
    // "c" is built from the short date format of the settings, so this new pattern reorders the
    // date part of the output.
    s.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    EXPECT_EQ(FormatPersianDateTime("c", valueOf(Valentine, QTime(8, 1, 2)), s),
              "1397/11/25 08.01.02");
}

TEST(PersianFormat, SettingsNamingThemselvesStillEnd)
{
    fmt::FormatSettings s = fmt::programFormats();
    // "c" expands to a short date that names "c" again. The test only asks that the call returns
    // and that its output opens with three years, so the nesting is cut off somewhere.
    s.shortDateFormat = QStringLiteral("yy c");
    EXPECT_TRUE(FormatPersianDateTime("c", valueOf(Valentine), s).startsWith("97 97 97"));
}

TEST(PersianFormat, DateToStrUsesTheProgramsShortDate)
{
    // The time of 10:00 is dropped; only the date part of the short date format is shown.
    EXPECT_EQ(PersianDateToStr(valueOf(Valentine, QTime(10, 0))), "25.11.1397");
}

// Values count days from 30 December 1899, which is day number 466699. For example, 43510.5 gives
// 466699 + 43510 = 510209 and half of 86400000 ms. For -1.25 the whole part picks the day (466698)
// and the fraction, taken as positive, gives 0.25 × 86400000 = 21600000 ms.
TEST(PersianTimeStamp, FromValue)
{
    struct Case
    {
        double value;
        qint32 dayNumber, msecs;
    } cases[] = {
        {0, 466699, 0},
        {43510.5, 510209, 43200000},
        {-1.25, 466698, 21600000}, // 29 December 1899, 06:00
        {-466698, 1, 0},
    };
    for (const Case &c : cases) {
        const PersianTimeStamp t = DateTimeToPersianTimeStamp(c.value);
        EXPECT_EQ(t.dayNumber, c.dayNumber) << c.value;
        EXPECT_EQ(t.msecs, c.msecs) << c.value;
    }
}

TEST(PersianTimeStamp, TimeRoundedToMidnightIsTheNextDay)
{
    // A time 0.2 ms short of midnight rounds up to the full day, so the date moves on to the 26th
    // at 00:00:00.000.
    const double justBefore = valueOf(Valentine) + (86400000 - 0.2) / 86400000.0;
    const PersianDateTime d = DecodePersianDateTime(justBefore);
    EXPECT_EQ(d.day, 26);
    EXPECT_EQ(d.hour, 0);
    EXPECT_EQ(d.millisecond, 0);
    // Milliseconds past a whole day carry over: day 1 plus 25 hours decodes as day 2 at 01:00.
    const PersianDateTime later = PersianTimeStampToDate({1, 86400000 + 3600000});
    EXPECT_EQ(later.day, 2);
    EXPECT_EQ(later.hour, 1);
}

// The message writes a stamp as 'day.msecs'. A day of 0 or below, negative milliseconds, a full
// 86400000 ms on day 0, or a day as large as qint32 allows all raise.
TEST(PersianTimeStamp, InvalidOnesRaise)
{
    struct Case
    {
        PersianTimeStamp stamp;
        const char *message;
    } cases[] = {
        {{0, 0}, "'0.0' is not a valid timestamp"},
        {{-5, 1000}, "'-5.1000' is not a valid timestamp"},
        {{10, -1}, "'10.-1' is not a valid timestamp"},
        {{0, 86400000}, "'0.86400000' is not a valid timestamp"},
        {{std::numeric_limits<qint32>::max(), 0}, "'2147483647.0' is not a valid timestamp"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf([&] { PersianTimeStampToDate(c.stamp); }), c.message);

    // 21 March 622 is one day before day number 1 (22 March 622), so it decodes to stamp 0.0. At
    // noon the stamp is 0.43200000.
    EXPECT_EQ(errorOf([] { DecodePersianDateTime(valueOf(QDate(622, 3, 21))); }),
              "'0.0' is not a valid timestamp");
    EXPECT_EQ(errorOf([] { PersianDateToStr(valueOf(QDate(622, 3, 21), QTime(12, 0))); }),
              "'0.43200000' is not a valid timestamp");
    // NaN and 1e12 fail before any stamp is made, with a message about the date value instead.
    EXPECT_EQ(errorOf([] { DecodePersianDateTime(std::nan("")); }),
              "'nan' is not a valid date and time");
    EXPECT_EQ(errorOf([] { DecodePersianDateTime(1e12); }),
              "'1e+12' is not a valid date and time");
}
