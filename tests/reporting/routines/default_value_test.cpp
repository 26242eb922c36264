// Filter default values: entries evaluated on a fixed clock, and the errors they give.
#include "reporting/routines/default_value.h"

#include "qt_print.h"

#include <gtest/gtest.h>

using nv::reporting::DefaultValueText;
using nv::reporting::EvaluateDefaultValue;

namespace
{

// The fixed instant that every entry reads as its clock. For this date, DayOfWeek gives 2.
const QDateTime Clock(QDate(2024, 3, 4), QTime(10, 30));

nv::reporting::DefaultValue evaluate(const QString &entry)
{
    // The clock is a callable, so each entry sees the same instant no matter when it runs.
    return EvaluateDefaultValue(entry, [] { return Clock; });
}

QDateTime day(int y, int m, int d, QTime t = QTime(0, 0))
{
    return QDateTime(QDate(y, m, d), t);
}

// Both the value and its QVariant type are checked, so expected must carry the exact type, such as
// qint64 rather than int.
struct ValueCase {
    const char *entry;
    QVariant expected;
};

struct ErrorCase {
    QString entry;
    // Matched by containment, so a fragment is enough; an empty message means the entry must
    // succeed.
    QString message; // part of the error
};

} // namespace

TEST(DefaultValueTest, EntriesGiveTheirValuesWithTheirTypes)
{
    // Worked numbers: Now - Date is 10.5 hours / 24 = 0.4375 days. Date + 0.5 adds half a day,
    // giving 12:00. Time keeps the clock's time on the day 1899-12-30. IncMonth from 31 March
    // clamps to 30 April. 6 and 3 is bitwise, 110 & 011 = 010, that is 2. Integer arithmetic gives
    // qint64, while / always gives a double, even for 7 / 2.
    const ValueCase cases[] = {
        {"Date", day(2024, 3, 4)},
        {"date - 1", day(2024, 3, 3)},
        {"Now", day(2024, 3, 4, QTime(10, 30))},
        {"Time", day(1899, 12, 30, QTime(10, 30))},
        {"IncMonth(Date, -1)", day(2024, 2, 4)},
        {"EncodeDate(2024, 2, 29)", day(2024, 2, 29)},
        {"StartOfTheMonth(Date)", day(2024, 3, 1)},
        {"'A' + 'B'", QString("AB")},
        {"'O''Brien'", QString("O'Brien")},
        {"7 div 2", qint64(3)},
        {"7 mod 2", qint64(1)},
        {"-(1 + 2) * 3", qint64(-9)},
        {"1 < 2", true},
        {"StrToDate('01.02.2024')", day(2024, 2, 1)},
        {"DateToStr(Date)", QString("04.03.2024")},
        {"FormatDateTime('yyyy', Date)", QString("2024")},
        {"Copy('abcdef', 2, 3)", QString("bcd")},
        {"StrToInt('12') + 1", qint64(13)},
        // The rest of the list and the rules around it.
        {"EndOfTheMonth(EncodeDate(2024, 2, 10))", day(2024, 2, 29, QTime(23, 59, 59, 999))},
        {"IncDay(Now)", day(2024, 3, 5, QTime(10, 30))},
        {"IncDay(Date, -4)", day(2024, 2, 29)},
        {"IncMonth(EncodeDate(2024, 3, 31))", day(2024, 4, 30)},
        {"DayOfWeek(Date)", qint64(2)},
        {"Date + 0.5", day(2024, 3, 4, QTime(12, 0))},
        {"Now - Date", 0.4375},
        {"Date = EncodeDate(2024, 3, 4)", true},
        {"FormatDateTime('dd.mm.yyyy hh:nn', Now)", QString("04.03.2024 10:30")},
        {"IntToStr(DayOfWeek(Date)) + '. gün'", QString("2. gün")},
        {"FloatToStr(7 / 2)", QString("3,5")},
        {"StrToFloat('1,25') * 2", 2.5},
        {"FormatFloat('#,##0.00', 1234.5)", QString("1.234,50")},
        {"Pos('cd', 'abcdef')", qint64(3)},
        {"Pos('x', 'abcdef')", qint64(0)},
        {"Length('Çağrı')", qint64(5)},
        {"Trim('  a b  ')", QString("a b")},
        {"UpperCase('ağa') + LowerCase('İX')", QString("AğAİx")},
        {"Copy('abc', 0, 99)", QString("abc")},
        {"2 + 3 * 4", qint64(14)},
        {"7 / 2", 3.5},
        {"1 + 2.5", 3.5},
        {"2 * -3", qint64(-6)},
        {"not (1 > 2) and (2 > 1)", true},
        {"'abc' < 'abd'", true},
        {"6 and 3", qint64(2)},
        {"TRUE or False", true},
        {"1.5e2", 150.0},
        {"  {a comment} 1 (* another *) + 1 // to the end", qint64(2)},
        {"'x';", QString("x")},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.entry);
        const auto r = evaluate(QString::fromUtf8(c.entry));
        // ASSERT stops at the first failing entry, so a later entry can never be checked against a
        // value left from a failure.
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // The type is compared on its own, so a result with the right number but the wrong type,
        // such as 3.0 against qint64(3), still fails.
        EXPECT_EQ(r.value.typeId(), c.expected.typeId()) << r.value.typeName();
        EXPECT_EQ(r.value, c.expected);
    }
}

TEST(DefaultValueTest, FailuresSayWhatAndWhereWithoutThrowing)
{
    // Positions count from 1. "1 +" reports character 4, just past its end. "'a' + 1" reports
    // character 5, the plus sign. Unary signs count toward the nesting limit: 40 of them read,
    // while 70 exceed 64.
    const ErrorCase cases[] = {
        {"Bogus(", "Undeclared identifier: 'Bogus' (at character 1)"},
        {"Bogus", "Undeclared identifier: 'Bogus' (at character 1)"},
        {"1 +", "Expression expected (at character 4)"},
        {"'abc", "Unterminated string (at character 1)"},
        {"1 / 0", "Division by zero (at character 3)"},
        {"StrToInt('x')", "'x' is not a valid integer value (at character 1)"},
        {"EncodeDate(2023, 2, 29)", "Invalid argument to date encode (at character 1)"},
        {QString(2000, u'1'), "longer than 1000 characters"},
        {QString(100, u'(') + "1" + QString(100, u')'), "nested more than 64 deep"},
        {"7 mod 0", "Division by zero"},
        {"'a' + 1", "Incompatible types: 'String' and 'Integer' (at character 5)"},
        {"7 div 2.0", "Incompatible types"},
        {"IntToStr('1')", "Incompatible types: 'Integer' and 'String' (at character 10)"},
        {"IncDay()", "Not enough actual parameters"},
        {"Copy('a', 1)", "Not enough actual parameters"},
        {"Date(1)", "Too many actual parameters"},
        {"1 < 2 < 3", "Unexpected '<' (at character 7)"},
        {"1; 2", "Only one expression is allowed (at character 4)"},
        {"Sonuc := 1", "Undeclared identifier: 'Sonuc'"},
        {"ShowMessage('x')", "Undeclared identifier: 'ShowMessage'"},
        {"DeleteFile('/tmp/x')", "Undeclared identifier: 'DeleteFile'"},
        {"(1 + 2", "')' expected"},
        {"Copy('abc', 1, 2", "')' expected"},
        {"1 ? 2", "Illegal character '?' (at character 3)"},
        {"9223372036854775807 + 1", "Integer overflow"},
        {"1e308 * 10", "Floating point overflow"},
        {"StrToDate('31.02.2024')", "'31.02.2024' is not a valid date"},
        {"StrToFloat('1.5')", "'1.5' is not a valid floating point value"},
        {"IncDay(Date, 99999999)", "Date out of range"},
        {"{ open", "Unterminated comment"},
        {"", "Expression expected"},
        {QString(40, u'-') + "1", ""}, // a chain of signs inside the limit reads
        {QString(70, u'-') + "1", "nested more than 64 deep"},
    };
    for (const ErrorCase &c : cases) {
        // Entries reach 2000 characters, so only their first 60 go into the trace.
        SCOPED_TRACE(c.entry.left(60).toStdString());
        const auto r = evaluate(c.entry);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(r.ok()) << r.error.toStdString();
            continue;
        }
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains(c.message)) << r.error.toStdString();
        // A failed entry carries no partial value.
        EXPECT_TRUE(r.value.isNull());
    }
}

TEST(DefaultValueTest, TheClockIsReadOnceForAnEntry)
{
    int reads = 0;
    // Each read returns an instant one millisecond later than the last. A second read would make
    // Now - Now or Date - Date differ from zero, so a zero result together with one read shows
    // that a single reading serves the whole entry.
    const auto r = EvaluateDefaultValue("Now - Now + Date - Date", [&] {
        ++reads;
        return Clock.addMSecs(reads);
    });
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(r.value.toDouble(), 0.0);
}

TEST(DefaultValueTest, ValuesReadAsTextsAsATextEditorShowsThem)
{
    // A date at midnight prints without a time, and a date with a time prints with seconds.
    // Doubles use a comma decimal and an E exponent, and a bool prints as True.
    const std::pair<QVariant, QString> cases[] = {
        {day(2024, 3, 3), "03.03.2024"},
        {day(2024, 3, 4, QTime(10, 30)), "04.03.2024 10:30:00"},
        {3.5, "3,5"},
        {1e20, "1E20"},
        {QVariant::fromValue<qint64>(-12), "-12"},
        {true, "True"},
        {QString("abc"), "abc"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(DefaultValueText(value), text);
}
