// The SQL switch of a text template: the statement after the switch line becomes the detail
// dataset; the program date and the legacy filter's extra condition go into it; it only reads.
#include "core/data/fsdm.h"
#include "output/values/output_values.h"
#include "platform/error.h"
#include "report_fixture.h"

using namespace nv::core;
using namespace outtest;
using nv::prompt::Kind;

namespace
{

const QString Switch(15, u'>');

class SqlSwitchTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const struct {
            const char *grup, *alt, *ad;
            int daysBefore, bugunku;
        } rows[] = {{"A", "K", "a", 0, 1},
                    {"B", "K", "b", 1, 1},
                    {"A", "L", "c", 0, 0},
                    {"C", "K", "d", 0, 1},
                    {"B", "L", "e", 2, 1}};
        int id = 0;
        for (const auto &r : rows)
            addRow({{"ID", ++id},
                    {"GRUP", r.grup},
                    {"ALT", r.alt},
                    {"AD", r.ad},
                    {"TARIH", QDateTime(ProgramDay.addDays(-r.daysBefore), QTime(9, 0))},
                    {"BUGUNKU", r.bugunku}});
    }

    // The detail rows the statement gave, as "AD" or "AD|K" texts.
    QStringList rowsOf(const QString &sql, const QString &cells = "[AD ]")
    {
        const QStringList out =
            fill("SORGU.LST", {"TITLE", Switch, sql, "COLUMNS", "-------", "{" + cells + "}"});
        QStringList rows;
        for (qsizetype i = 4; i < out.size() && !out[i].contains("==="); ++i)
            rows << out[i].simplified().replace(u' ', u'|');
        return rows;
    }
};

TEST_P(SqlSwitchTest, StatementGivesTheDetailRows)
{
    EXPECT_EQ(rowsOf("SELECT AD FROM R WHERE GRUP = 'A' ORDER BY ID"), QStringList({"a", "c"}));
    EXPECT_EQ(run.detail, FSDM->q);
    EXPECT_FALSE(FSDM->q->controlsDisabled());
    // Both switch lines are gone; the lines after them are processed as usual.
    EXPECT_EQ(run.lines.mid(0, 4), QStringList({"TITLE", "COLUMNS", "-------", " "}));
    // A switch on the last line has no statement and changes nothing.
    EXPECT_EQ(fill("SON.TXT", {"TITLE", Switch}), QStringList({"TITLE"}));
}

TEST_P(SqlSwitchTest, ProgramDateAsAWholeWord)
{
    // BUGUN becomes the program date; BUGUNKU, a column, and text in quotes stay as written.
    EXPECT_EQ(rowsOf("SELECT AD, 'BUGUN' AS K FROM R WHERE TARIH >= BUGUN AND BUGUNKU = 1 "
                     "ORDER BY ID",
                     "[AD ][K     ]"),
              QStringList({"a|BUGUN", "d|BUGUN"}));
    EXPECT_EQ(rowsOf("select AD from R where TARIH < bugun order by ID"), QStringList({"b", "e"}));
}

TEST_P(SqlSwitchTest, ExtraConditionOfTheLegacyFilterKeepsOnlyItsRows)
{
    const QString sql = "SELECT AD FROM R WHERE GRUP = 'A' OR GRUP = 'B' ORDER BY ID";
    EXPECT_EQ(rowsOf(sql), QStringList({"a", "b", "c", "e"}));
    // Neither OR lets other rows through: the condition and the clause are each in parentheses.
    nv::output::ov().EkSQL = "ALT = 'K'";
    EXPECT_EQ(rowsOf(sql), QStringList({"a", "b"}));
    nv::output::ov().EkSQL = "ALT = 'L' OR ID = 4";
    EXPECT_EQ(rowsOf(sql), QStringList({"c", "e"}));
    // Every WHERE gets it, a subquery's too; the ORDER BY stays where it was.
    nv::output::ov().EkSQL = "ALT = 'K'";
    EXPECT_EQ(rowsOf("SELECT AD FROM R WHERE ID IN (SELECT ID FROM R WHERE GRUP <> 'C') "
                     "ORDER BY ID DESC"),
              QStringList({"b", "a"}));
    EXPECT_EQ(rowsOf("SELECT AD, 'x WHERE y' AS K FROM R WHERE GRUP = 'A' GROUP BY AD "
                     "HAVING COUNT(*) > 0 ORDER BY AD",
                     "[AD ][K         ]"),
              QStringList({"a|x|WHERE|y"}));
    EXPECT_EQ(rowsOf("SELECT AD FROM R ORDER BY ID"), QStringList({"a", "b", "c", "d", "e"}));
}

TEST_P(SqlSwitchTest, OnlyQueriesRun)
{
    for (const char *sql :
         {"DELETE FROM R", "UPDATE R SET AD = 'x'", "SELECT AD FROM R; DELETE FROM R",
          "DROP TABLE R", "SELECT AD INTO R2 FROM R"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(rowsOf(sql), nv::Error);
        EXPECT_EQ(rowsOfR(), 5);
    }
    // The table is whole, and no other was made.
    EXPECT_FALSE(FSDM->DB->tableExists("R2"));
    EXPECT_EQ(rowsOf("SELECT AD, 'INTO;' AS K FROM R ORDER BY ID;", "[AD ][K    ]"),
              QStringList({"a|INTO;", "b|INTO;", "c|INTO;", "d|INTO;", "e|INTO;"}));
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(SqlSwitchTest, FailingStatementEndsTheRun)
{
    nvtest::expectPrompt(Kind::Error, "Query Calismadi");
    EXPECT_THROW(rowsOf("SELECT NOPE FROM R"), nv::Abort);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

TEST_P(SqlSwitchTest, HostileTextsLeaveTheTable)
{
    // Texts that the server would read as a second statement: refused before they run.
    for (const char *sql :
         {"SELECT E'\\'' AS AD ; DELETE FROM R; SELECT ''",
          "SELECT e'\\'' AS AD ; DELETE FROM R; SELECT ''",
          "SELECT $q$'$q$ AS AD ; DELETE FROM R; SELECT ''",
          "SELECT $a$ $b$ $a$ AS AD; DELETE FROM R; SELECT $b$ x $b$",
          "SELECT 1 AS a?$q$ ; DELETE FROM R; SELECT AD AS b?$q$ FROM R WHERE ID = :x"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(rowsOf(sql), nv::Error);
        EXPECT_EQ(rowsOfR(), 5);
    }
    // The extra condition stays inside its parentheses.
    nv::output::ov().EkSQL = "ID=-1) OR (1=1";
    EXPECT_THROW(rowsOf("SELECT AD FROM R WHERE GRUP = 'C' ORDER BY ID"), nv::Error);
    nv::output::ov().EkSQL = "ALT = 'K' -- )";
    EXPECT_EQ(rowsOf("SELECT AD FROM R WHERE GRUP <> 'C' ORDER BY ID"), QStringList({"a", "b"}));
    nv::output::ov().EkSQL.clear();
    if (GetParam() != nvtest::Backend::PostgreSQL)
        return;
    // Legal dollar quotes and escape strings run.
    EXPECT_EQ(rowsOf("SELECT $$a;b$$ AS AD"), QStringList({"a;b"}));
    EXPECT_EQ(rowsOf("SELECT E'i\\'s;' AS AD"), QStringList({"i's;"}));
    // A query that would write through a function runs read-only and fails.
    FSDM->DB->execute("CREATE FUNCTION nv_wipe() RETURNS integer LANGUAGE sql AS "
                      "$$ DELETE FROM R; SELECT 1 $$");
    nvtest::expectPrompt(Kind::Error, "read-only");
    EXPECT_THROW(rowsOf("SELECT nv_wipe() AS AD"), nv::Abort);
    EXPECT_EQ(rowsOfR(), 5);
}

// The template's statement runs on the report connection, as a role that only reads: it ends
// no other session and takes no lock (the server's set-up leaves neither to the report role),
// and what it sets goes with it.
TEST_P(SqlSwitchTest, TheStatementReachesNoOtherSession)
{
    if (GetParam() != nvtest::Backend::PostgreSQL)
        GTEST_SKIP() << "sessions of a server";
    nv::db::Connection other;
    other.setConnectionString(database->connectionString());
    const QString pid = nvtest::firstColumn(other, "SELECT pg_backend_pid()").value(0);
    EXPECT_NE(rowsOf("SELECT current_user AS AD"), QStringList({nvtest::pgUser()}));
    nvtest::expectPrompt(Kind::Error, "Query Calismadi");
    EXPECT_THROW(rowsOf("SELECT pg_terminate_backend(" + pid + ") AS AD"), nv::Abort);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(nvtest::firstColumn(other, "SELECT pg_backend_pid()").value(0), pid);
    EXPECT_THROW(rowsOf("COPY (SELECT 1) TO PROGRAM 'id'"), nv::Error);
    nvtest::expectPrompt(Kind::Error, "pg_advisory_lock");
    EXPECT_THROW(rowsOf("SELECT CASE WHEN pg_advisory_lock(9) IS NULL THEN 'x' ELSE 'y' END AS AD"),
                 nv::Abort);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(rowsOf("SELECT CASE WHEN set_config('search_path', 'pg_catalog', false) IS NULL "
                     "THEN 'x' ELSE 'y' END AS AD"),
              QStringList({"y"}));
    EXPECT_EQ(nvtest::firstColumn(other, "SELECT count(*) FROM pg_locks "
                                         "WHERE locktype = 'advisory' AND objid = 9"),
              QStringList({"0"}));
    EXPECT_EQ(rowsOf("SELECT AD FROM R WHERE GRUP = 'A' ORDER BY ID"), QStringList({"a", "c"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlSwitchTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
