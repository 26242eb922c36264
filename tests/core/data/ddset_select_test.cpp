// TDDSet's query side: the SELECT it builds (the reference strings after the fixed
// substitution: no table hint, LIMIT for TOP, quoted names), the table name it finds, the life
// of its command text and its default connection, on both back ends.
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "nvtest.h"

#include <QRegularExpression>

using namespace nv::core;
using nvtest::Backend;

namespace
{

// The reference text made fit for our back ends: the hint goes, "TOP n " becomes a trailing
// " LIMIT n", and a bracketed name becomes the dialect's quoted name.
QString substitute(QString text, const nv::db::Dialect &d)
{
    // Dropping the hint together with its two spaces leaves one space between the table and what
    // follows it, and leaves nothing at the end. For example, "[LOG] WITH(NOLOCK)  ORDER BY"
    // becomes "[LOG] ORDER BY", and a reference ending in "[T] WITH(NOLOCK) " becomes one ending
    // in "[T]".
    text.remove(QStringLiteral(" WITH(NOLOCK) "));
    static const QRegularExpression top(QStringLiteral("TOP (\\d+) "));
    // Only the first "TOP n " is moved. For example, "SELECT TOP 2  * FROM [T] WHERE ( (B=1) )"
    // becomes "SELECT  * FROM [T] WHERE ( (B=1) ) LIMIT 2": the second space after the number
    // stays in place.
    if (const auto m = top.match(text); m.hasMatch()) {
        text.remove(m.capturedStart(), m.capturedLength());
        text += QStringLiteral(" LIMIT ") + m.captured(1);
    }
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\]]*)\\]"));
    // The match is run again from the start after each replacement, because the replacement
    // changes the offsets that later matches would have.
    for (auto m = bracket.match(text); m.hasMatch(); m = bracket.match(text)) {
        QStringList parts;
        // A dotted name is quoted part by part. For example, "[a.b]" becomes quoteIdent("a") + "."
        // + quoteIdent("b"), not one quoted identifier that contains a dot.
        for (const QString &p : m.captured(1).split(u'.'))
            parts << d.quoteIdent(p);
        text.replace(m.capturedStart(), m.capturedLength(), parts.join(u'.'));
    }
    return text;
}

// Each case has a name that tags its failures, a setter that configures a fresh dataset, and a
// reference in the bracket, hint and TOP form that substitute() adapts to the back end under test.
struct SelectCase {
    const char *name;
    std::function<void(TDDSet &)> set;
    const char *reference;
};

// This name is 30 characters long, and its reference puts it in brackets, so the generated SELECT
// quotes it.
const QString kName30 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
// This name is 31 characters long, and its reference leaves it bare, so the generated SELECT must
// not quote it.
const QString kName31 = QStringLiteral("YEMEKSEPETI_OrderProductOptions");

std::vector<SelectCase> selectCases()
{
    // The vector is built on every call, so each test gets its own setters and references.
    return {
        {"TableAndOrder",
         [](TDDSet &d) {
             d.eTableName = "LOG";
             d.eOrder = "TARIH DESC,SAAT DESC";
         },
         "SELECT  * FROM [LOG] WITH(NOLOCK)  ORDER BY TARIH DESC,SAAT DESC "},
        {"Name30IsQuoted", [](TDDSet &d) { d.eTableName = kName30; },
         "SELECT  * FROM [ABCDEFGHIJKLMNOPQRSTUVWXYZ0123] WITH(NOLOCK) "},
        {"Name31StandsAsIs", [](TDDSet &d) { d.eTableName = kName31; },
         "SELECT  * FROM YEMEKSEPETI_OrderProductOptions WITH(NOLOCK) "},
        {"NoLockSwitchOff",
         [](TDDSet &d) {
             d.eTableName = "T";
             // With the switch set, the reference already has no hint, so the generated text has
             // to lack it too.
             d.eNotUseWithNoLock = true;
         },
         "SELECT  * FROM [T]"},
        {"MasterAndFilter",
         [](TDDSet &d) {
             d.eTableName = "T";
             // ":A" is a parameter. The test gives it the value "a1" before opening, so this case
             // selects the row with ID 1.
             d.eMasterDetayFilter = "A = :A";
             d.eFilter = "B=1";
         },
         "SELECT  * FROM [T] WITH(NOLOCK)  WHERE ( (A = :A)  AND  (B=1) )"},
        {"BlankFilterAddsNothing",
         [](TDDSet &d) {
             d.eTableName = "T";
             // A filter of only whitespace must add no WHERE clause at all, and no empty
             // parentheses.
             d.eFilter = "   ";
         },
         "SELECT  * FROM [T] WITH(NOLOCK) "},
        {"BlankFilterBetweenClauses",
         [](TDDSet &d) {
             d.eTableName = "T";
             d.eMasterDetayFilter = "A = :A";
             d.eFilter = "  ";
             // The blank filter drops out between the master filter and the user filter, and the
             // AND joins only the two clauses that are left.
             d.eFilterUser = "U=1";
         },
         "SELECT  * FROM [T] WITH(NOLOCK)  WHERE ( (A = :A)  AND  (U=1) )"},
        {"NotUseFilterKeepsUserAndBranch",
         [](TDDSet &d) {
             d.eTableName = "T";
             d.eFilter = "B=1";
             d.eFilterUser = "U=1";
             d.eFilterSube = "SUBEID IN (1)";
             // foNotUseFilter drops only eFilter. The user filter and the branch filter are still
             // joined in their order.
             d.eFilterOptions = foNotUseFilter;
         },
         "SELECT  * FROM [T] WITH(NOLOCK)  WHERE ( (U=1)  AND  (SUBEID IN (1)) )"},
        {"AllOptionsOff",
         [](TDDSet &d) {
             d.eTableName = "T";
             d.eFilter = "B=1";
             d.eFilterUser = "U=1";
             d.eFilterSube = "SUBEID IN (1)";
             // With all three flags set, every filter drops out and no WHERE clause is left.
             d.eFilterOptions = foNotUseFilter | foNotUseUserFilter | foNotUseSubeFilter;
         },
         "SELECT  * FROM [T] WITH(NOLOCK) "},
        {"DistinctColumnsTopOrder",
         [](TDDSet &d) {
             d.eTableName = "T";
             d.eDistinct = true;
             d.eColumns = "A,B";
             d.eTop = "100";
             d.eOrder = "A";
         },
         "SELECT DISTINCT TOP 100 A,B FROM [T] WITH(NOLOCK)  ORDER BY A "},
        {"TopWithoutOrder",
         [](TDDSet &d) {
             d.eTableName = "T";
             d.eTop = "2";
             d.eFilter = "B=1";
         },
         "SELECT TOP 2  * FROM [T] WITH(NOLOCK)  WHERE ( (B=1) )"},
        {"ReservedWordTable", [](TDDSet &d) { d.eTableName = "USER"; },
         "SELECT  * FROM [USER] WITH(NOLOCK) "},
    };
}

class DDSetSelectTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The column type comes from the dialect, so the same CREATE statement works on both back
        // ends.
        const auto &d = FSDM->DB->dialect();
        const QString text = d.columnType(nv::db::FieldKind::WideString, 20);
        // USER is a framework table already.
        for (const QString &t : {QStringLiteral("T"), kName30, kName31})
            FSDM->DB->execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER, A %2, B INTEGER, "
                                             "U INTEGER, SUBEID INTEGER)")
                                  .arg(d.quoteIdent(t), text));
        // This adds three rows, with IDs 1 to 3 and A from 'a1' to 'a3'. B, U and SUBEID are 1 in
        // every row, so each case's filter matches at least one row and its SELECT runs against
        // real data.
        for (int i = 1; i <= 3; ++i)
            FSDM->DB->execute("INSERT INTO T (ID, A, B, U, SUBEID) VALUES (:I, :A, 1, 1, 1)",
                              {{"I", i}, {"A", QStringLiteral("a%1").arg(i)}});
    }
    void TearDown() override
    {
        nvtest::ModuleTest::TearDown();
    }

};

} // namespace

TEST_P(DDSetSelectTest, GeneratedSelectMatchesTheReferenceAndRuns)
{
    const auto &d = FSDM->DB->dialect();
    // Each case is checked twice: first as text from BuildSelect, then by opening the dataset,
    // which shows the text runs and is kept as the generated command text.
    for (const SelectCase &c : selectCases()) {
        TDDSet ds;
        c.set(ds);
        const QString want = substitute(QString::fromUtf8(c.reference), d);
        EXPECT_EQ(ds.BuildSelect(d), want) << c.name;
        // Only the cases with a master filter use :A. The value is set on every dataset before it
        // is opened.
        ds.setParam("A", "a1");
        // Catching here lets a case whose SQL fails report its name and lets the remaining cases
        // run.
        try {
            ds.open();
            EXPECT_EQ(ds.commandText(), want) << c.name;
            EXPECT_TRUE(ds.commandTextGenerated());
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
}

TEST_P(DDSetSelectTest, RowLimitMustBeDigits)
{
    struct Case {
        const char *top;
        bool ok;
        int rows;
    };
    const Case cases[] = {
        {"2", true, 2},    {" 1 ", true, 1}, {"", true, 3},         {"1;DELETE FROM T", false, 0},
        {"abc", false, 0}, {"-1", false, 0}, {"1 OR 1=1", false, 0}};
    for (const Case &c : cases) {
        TDDSet ds;
        ds.eTableName = "T";
        ds.eTop = QString::fromUtf8(c.top);
        if (c.ok) {
            ds.open();
            EXPECT_EQ(ds.recordCount(), c.rows) << c.top;
        } else {
            EXPECT_THROW(ds.open(), nv::Error) << c.top;
            EXPECT_FALSE(ds.isActive());
        }
    }
    // A separate connection counts the rows of T. The count of 3 shows that "1;DELETE FROM T"
    // deleted nothing.
    nv::db::Connection other;
    other.setConnectionString(database->connectionString());
    QSqlQuery q = other.runQuery("SELECT COUNT(*) FROM T", {}, true);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
}

TEST(DDSetTableName, FindsAWholeIdentifierAfterAWholeWordFrom)
{
    struct Case {
        const char *table;
        const char *text;
        const char *found;
    };
    // With eTableName empty, the name is the identifier after the first whole-word FROM outside
    // parentheses and string literals. A schema prefix and the quotes are stripped, a trailing ';'
    // is dropped, and the result is empty for a derived table, a stray quote or a statement other
    // than SELECT. A non-empty eTableName wins over the text, and its schema prefix is stripped
    // too.
    const Case cases[] = {
        {"", "select a from T1 where x=1", "T1"},
        {"", "SELECT * FROM T2", "T2"},
        {"", "SELECT X FROM [T3]", "T3"},
        {"", "SELECT DATEFROM FROM T4", "T4"},
        {"", "SELECT *\r\nFROM\r\nT5 WHERE A=1", "T5"},
        {"", "SELECT * FROM KESRASETUP.LANGCODE", "LANGCODE"},
        {"", "SELECT * FROM \"user\" WHERE KODU='A'", "user"},
        {"", "SELECT (SELECT MAX(A) FROM T6) AS M FROM T7", "T7"},
        {"", "SELECT * FROM (SELECT 1 AS A) X", ""},
        {"", "SELECT * FROM T8,T9", "T8"},
        {"", "SELECT 'FROM X' AS A FROM T10", "T10"},
        {"", "UPDATE T SET A=1", ""},
        {"", "SELECT * FROM T11;", "T11"},
        {"", "SELECT * FROM T12'x", ""},
        {"LOG", "SELECT * FROM T13", "LOG"},
        {"KESRASETUP.LANGCODE", "", "LANGCODE"},
    };
    for (const Case &c : cases) {
        TDDSet ds;
        ds.eTableName = QString::fromUtf8(c.table);
        ds.setCommandText(QString::fromUtf8(c.text));
        EXPECT_EQ(ds.TableNameFind(), QString::fromUtf8(c.found)) << c.text;
    }
}

TEST_P(DDSetSelectTest, GivenTextIsKeptAndGeneratedTextIsRebuilt)
{
    // A given statement runs again after a close, a CloseOpen and a refresh.
    TDDSet given;
    given.eTableName = "T";
    given.setCommandText("SELECT ID, A FROM T WHERE ID >= 2 ORDER BY ID");
    // The given text selects IDs 2 and 3 in order. Moving to the next row before closing shows
    // that the close does not disturb the text.
    given.open();
    given.next();
    given.close();
    EXPECT_EQ(given.commandText(), "SELECT ID, A FROM T WHERE ID >= 2 ORDER BY ID");
    EXPECT_TRUE(given.CloseOpen());
    EXPECT_EQ(given.recordCount(), 2);
    // After CloseOpen the cursor is on ID 2, so this step moves it to ID 3. The refresh must keep
    // both the two columns of the given text and that row.
    given.next();
    given.RefreshWithoutBlink();
    EXPECT_EQ(given.recordCount(), 2);
    EXPECT_EQ(given.fieldCount(), 2);
    EXPECT_EQ(given.fieldByName("ID")->asInteger(), 3);

    // A generated statement is dropped at close and follows the properties.
    TDDSet built;
    built.eTableName = "T";
    built.eFilter = "ID = 1";
    // The filter ID = 1 matches exactly one of the three rows.
    built.open();
    EXPECT_EQ(built.recordCount(), 1);
    built.close();
    // Closing clears the generated text, so the next open builds it again from the properties.
    // That is how CloseOpen picks up "ID > 1" and finds IDs 2 and 3.
    EXPECT_TRUE(built.commandText().isEmpty());
    built.eFilter = "ID > 1";
    EXPECT_TRUE(built.CloseOpen());
    EXPECT_EQ(built.recordCount(), 2);

    // eNotClrCT keeps the generated text over a close; CloseOpen still refilters.
    built.eNotClrCT = true;
    built.eFilter = "ID = 3";
    built.close();
    // This open reuses the kept text "ID > 1", so the count is still 2 and not 1. Only CloseOpen
    // rebuilds the text with "ID = 3".
    built.open();
    EXPECT_EQ(built.recordCount(), 2);
    EXPECT_TRUE(built.CloseOpen());
    EXPECT_EQ(built.recordCount(), 1);

    // A given text with a filter and a table name gives way to the refilter of CloseOpen.
    TDDSet refilter;
    refilter.eTableName = "T";
    refilter.eFilter = "ID = 2";
    refilter.setCommandText("SELECT * FROM T");
    // Open runs the given "SELECT * FROM T" and returns all 3 rows. CloseOpen builds a new SELECT
    // from the table name and the filter, which leaves only ID 2.
    refilter.open();
    EXPECT_EQ(refilter.recordCount(), 3);
    refilter.CloseOpen();
    EXPECT_EQ(refilter.recordCount(), 1);
}

TEST_P(DDSetSelectTest, TakesTheMainConnectionAndRefreshesItsRow)
{
    TDDSet ds;
    // These are the defaults of a new dataset: all three update kinds allowed, empty strings
    // stored as null, and no default values filled in.
    EXPECT_EQ(ds.eAllowedUpdateKinds, TUpdateKinds(ukModify | ukInsert | ukDelete));
    EXPECT_TRUE(ds.eEmptyStringsToNull);
    EXPECT_FALSE(ds.eInitDefaultValues);
    ds.eTableName = "T";
    ds.eOrder = "ID";
    ds.open();
    // No connection was set on the dataset, so it opened on the data module's main connection.
    EXPECT_EQ(ds.connection(), FSDM->DB);
    ds.last();
    // Calling next() past the last row puts the dataset at eof, and RefreshRecord has to leave it
    // there.
    ds.next();
    ASSERT_TRUE(ds.eof());
    // The row is changed through the main connection behind the dataset's back. RefreshRecord has
    // to read the new value of the current row, ID 3.
    FSDM->DB->execute("UPDATE T SET A = 'yeni' WHERE ID = 3");
    ds.RefreshRecord();
    EXPECT_EQ(ds.fieldByName("A")->asString(), "yeni");
    EXPECT_TRUE(ds.eof());
    ds.first();
    FSDM->DB->execute("UPDATE T SET A = 'ilk' WHERE ID = 1");
    ds.RefreshRecord();
    // The same check at the top: after the refresh the dataset is still at bof, and it shows the
    // change made to row ID 1.
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.fieldByName("A")->asString(), "ilk");
}

// Every TEST_P above runs once for each back end, under that back end's name.
INSTANTIATE_TEST_SUITE_P(Backends, DDSetSelectTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
