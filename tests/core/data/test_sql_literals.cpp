// Literal helpers, date helpers and the small utilities of the SQL helpers.
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "nvtest.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cmath>
#include <limits>

using namespace nv::core;

namespace {

class SqlLiteralTest : public ::testing::Test
{
protected:
    // Runs resetValues before and after each test, because tests here change gv() fields such as
    // SqlServerMode and RprFolderName, and the next test must not inherit them.
    void SetUp() override { resetValues(); }
    void TearDown() override { resetValues(); }
};

// SqlQuote wraps the text in apostrophes and doubles each apostrophe inside it. Empty input still
// gives the two outer quotes. "''" becomes six characters: two outer quotes plus each inner
// apostrophe doubled. The injection text stays one literal, and non-ASCII letters pass through
// unchanged.
TEST_F(SqlLiteralTest, SqlQuoteDoublesEveryApostrophe)
{
    struct Case
    {
        QString in, out;
    } cases[] = {
        {"", "''"},
        {"ALI", "'ALI'"},
        {"O'Brien", "'O''Brien'"},
        {"''", "''''''"},
        {"a'; DROP TABLE T; --", "'a''; DROP TABLE T; --'"},
        {QString::fromUtf8("Şükrü'nün"), QString::fromUtf8("'Şükrü''nün'")},
    };
    // The streamed input names the failing case, since the table gives no index.
    for (const auto &c : cases)
        EXPECT_EQ(SqlQuote(c.in), c.out) << c.in.toStdString();
}

// Only DateSqlLiteral depends on SqlServerMode. With it on, the date is written bare as
// 'yyyy-mm-dd'. With it off, 00:00:00 is appended. TimeSqlLiteral puts "hh:nn:ss" and "hh:nn"
// times on 1899-12-30, and "hh:nn" zeroes the seconds: 08:05:09 becomes 08:05:00. Any other format
// keeps the real date and prints only the fields it names: 2020-03-07 08:05.
TEST_F(SqlLiteralTest, DateAndTimeLiteralsFollowTheBackEnd)
{
    // The 23:59 time part checks that DateSqlLiteral drops the time instead of rounding it into
    // the next day.
    const QDateTime lastMinute(QDate(2019, 12, 31), QTime(23, 59, 0));
    const QDateTime withSeconds(QDate(2020, 3, 7), QTime(8, 5, 9));
    struct Case
    {
        bool serverMode;
        QString date, dateOnly, dateTime, time, timeMinutes, otherFormat;
    } cases[] = {
        {true, "'2019-12-31'", "'2020-03-07'", "'2019-12-31 23:59:00'", "'1899-12-30 08:05:09'",
         "'1899-12-30 08:05:00'", "'2020-03-07 08:05'"},
        {false, "'2019-12-31 00:00:00'", "'2020-03-07 00:00:00'", "'2019-12-31 23:59:00'",
         "'1899-12-30 08:05:09'", "'1899-12-30 08:05:00'", "'2020-03-07 08:05'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serverMode ? "PostgreSQL" : "SQLite");
        // Set per case; the fixture's TearDown resets it.
        gv().SqlServerMode = c.serverMode;
        EXPECT_EQ(DateSqlLiteral(lastMinute), c.date);
        EXPECT_EQ(DateSqlLiteral(QDate(2020, 3, 7)), c.dateOnly);
        EXPECT_EQ(DateTimeSqlLiteral(lastMinute), c.dateTime);
        EXPECT_EQ(TimeSqlLiteral("hh:nn:ss", withSeconds), c.time);
        EXPECT_EQ(TimeSqlLiteral("hh:nn", withSeconds), c.timeMinutes);
        EXPECT_EQ(TimeSqlLiteral("yyyy-mm-dd hh:nn", withSeconds), c.otherFormat);
    }
}

// The expected texts have no trailing zeros and always use a point. In doubles, 0.1 + 0.2 is
// slightly above 0.3, yet "0.3" is expected, so fewer digits are printed than full round-trip
// precision. NaN and infinity throw nv::Error instead of producing text.
TEST_F(SqlLiteralTest, FloatToDotTextUsesThePoint)
{
    struct Case
    {
        double in;
        QString out;
    } cases[] = {
        {0, "0"}, {3, "3"}, {12.5, "12.5"}, {-0.25, "-0.25"}, {1234567.125, "1234567.125"},
        {0.1 + 0.2, "0.3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToDotText(c.in), c.out) << c.in;
    EXPECT_THROW(FloatToDotText(std::numeric_limits<double>::quiet_NaN()), nv::Error);
    EXPECT_THROW(FloatToDotText(std::numeric_limits<double>::infinity()), nv::Error);
}

// The day comes first: "07.03.2020" is 7 March. A slash works as the separator too, text after the
// date such as a time is ignored, and 29.02.2020 is accepted because 2020 is a leap year.
TEST_F(SqlLiteralTest, ParseDateDMYReadsDayMonthYear)
{
    struct Case
    {
        QString in;
        QDate out;
    } cases[] = {
        {"07.03.2020", QDate(2020, 3, 7)},
        {"31.12.2019", QDate(2019, 12, 31)},
        {"29.02.2020", QDate(2020, 2, 29)},
        {"01/01/2021", QDate(2021, 1, 1)},
        {"15.06.2024 10:30", QDate(2024, 6, 15)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseDateDMY(c.in), c.out) << c.in.toStdString();
}

TEST_F(SqlLiteralTest, ParseDateDMYOfNoDateIsAnError)
{
    // These cases cover a one-digit day, a two-digit year, day 32, 29 February of a non-leap year,
    // day 00, month 13, a letter, a leading blank and a sign. Together they require two-digit day
    // and month fields and a four-digit year.
    const QString bad[] = {"", "abc", "7.3.2020", "07.03.20", "32.01.2020", "29.02.2019",
                           "00.01.2020", "12.13.2020", "0a.03.2020", " 7.03.2020", "07.03.-020"};
    for (const QString &t : bad) {
        try {
            ParseDateDMY(t);
            // Reached only when no exception was thrown. An exception of another type would leave
            // the test unhandled.
            ADD_FAILURE() << "no error for " << t.toStdString();
        } catch (const nv::Error &e) {
            // The message text is part of the contract, not just the exception type.
            EXPECT_TRUE(e.message().contains("is not a valid date")) << e.what();
        }
    }
}

// The February cases cover the first, middle and last day of leap 2020 (29 days) and one day of
// non-leap 2019 (28 days). December 31 checks that the last day maps to itself, and April checks a
// 30-day month.
TEST_F(SqlLiteralTest, FirstAndLastDays)
{
    struct Case
    {
        QDate in, firstOfMonth, lastOfMonth, firstOfYear, lastOfYear;
    } cases[] = {
        {QDate(2020, 2, 1), QDate(2020, 2, 1), QDate(2020, 2, 29), QDate(2020, 1, 1),
         QDate(2020, 12, 31)},
        {QDate(2020, 2, 15), QDate(2020, 2, 1), QDate(2020, 2, 29), QDate(2020, 1, 1),
         QDate(2020, 12, 31)},
        {QDate(2020, 2, 29), QDate(2020, 2, 1), QDate(2020, 2, 29), QDate(2020, 1, 1),
         QDate(2020, 12, 31)},
        {QDate(2019, 2, 10), QDate(2019, 2, 1), QDate(2019, 2, 28), QDate(2019, 1, 1),
         QDate(2019, 12, 31)},
        {QDate(2021, 12, 31), QDate(2021, 12, 1), QDate(2021, 12, 31), QDate(2021, 1, 1),
         QDate(2021, 12, 31)},
        {QDate(2000, 4, 30), QDate(2000, 4, 1), QDate(2000, 4, 30), QDate(2000, 1, 1),
         QDate(2000, 12, 31)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(FirstDayOfMonth(c.in), c.firstOfMonth);
        EXPECT_EQ(LastDayOfMonth(c.in), c.lastOfMonth);
        EXPECT_EQ(FirstDayOfYear(c.in), c.firstOfYear);
        EXPECT_EQ(LastDayOfYear(c.in), c.lastOfYear);
    }
}

// Looks names up on QTimer's published properties. "INTERVAL" is found although the property is
// spelled "interval", so matching ignores case. An empty name and a null object give false.
TEST_F(SqlLiteralTest, HasPublishedProperty)
{
    QTimer timer;
    struct Case
    {
        const QObject *obj;
        QString name;
        bool has;
    } cases[] = {
        {&timer, "objectName", true}, {&timer, "INTERVAL", true}, {&timer, "singleShot", true},
        {&timer, "noSuchProperty", false}, {&timer, "", false}, {nullptr, "objectName", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HasPublishedProperty(c.obj, c.name), c.has) << c.name.toStdString();
}

TEST_F(SqlLiteralTest, FoldersAreCreatedBelowTheProgramFolder)
{
    // TempHome sets the program folder. Each folder function must return that path plus its name
    // and a slash, and create the folder on disk.
    nvtest::TempHome home;
    // RPRFolder takes its name from this value rather than a fixed "RPR".
    gv().RprFolderName = "RPR_en";
    struct Case
    {
        QString (*fn)();
        QString name;
    } cases[] = {
        {FR3Folder, "FR3"},       {FRFFolder, "FRF"},       {RPRFolder, "RPR_en"},
        {RPRTSRFolder, "RPRTSR"}, {TSRFolder, "TSR"},       {DBSQLFolder, "DBSQL"},
        {OPTFolder, "OPT"},       {ExportFolder, "EXPORT"},
    };
    for (const auto &c : cases) {
        const QString path = c.fn();
        EXPECT_EQ(path, home.path() + c.name + '/');
        EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
    }
    EXPECT_EQ(AppFolder(), home.path());
    // Backslashes in the subfolder become slashes, and the nested folder is created.
    EXPECT_EQ(AppFolder("Users\\ALI"), home.path() + "Users/ALI/");
    EXPECT_TRUE(QFileInfo(home.path() + "Users/ALI").isDir());
    // An existing folder is found whatever the case of its name.
    QDir().mkpath(home.path() + "export");
    QDir(home.path()).rmdir("EXPORT");
    EXPECT_EQ(ExportFolder(), home.path() + "export/");
}

TEST_F(SqlLiteralTest, CopyFileTo)
{
    nvtest::TempHome home;
    // The length 12 is given explicitly so the embedded NUL is kept as data. The copy must carry
    // bytes after it.
    home.writeFile("a.txt", QByteArray("first\0second", 12));
    CopyFileTo(home.file("a.txt"), home.file("b.txt"));
    EXPECT_EQ(home.readFile("b.txt"), QByteArray("first\0second", 12));

    // Over an existing file, and onto itself: the content stays whole.
    home.writeFile("c.txt", "old content that is longer");
    CopyFileTo(home.file("a.txt"), home.file("c.txt"));
    EXPECT_EQ(home.readFile("c.txt"), QByteArray("first\0second", 12));
    // Copying a file onto itself must not empty it.
    CopyFileTo(home.file("a.txt"), home.file("a.txt"));
    EXPECT_EQ(home.readFile("a.txt"), QByteArray("first\0second", 12));

    // A missing source shows an information prompt naming the file, throws nothing, and creates no
    // target.
    nvtest::expectPrompt(nv::prompt::Kind::Information, "missing.txt");
    CopyFileTo(home.file("missing.txt"), home.file("d.txt"));
    EXPECT_FALSE(QFileInfo::exists(home.file("d.txt")));

    // A target folder that does not exist is reported the same way. allExpectedPromptsShown checks
    // that both prompts appeared.
    nvtest::expectPrompt(nv::prompt::Kind::Information, "nofolder");
    CopyFileTo(home.file("a.txt"), home.file("nofolder/x/d.txt"));
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

} // namespace
