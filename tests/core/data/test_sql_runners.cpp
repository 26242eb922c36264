// The query runners, openers, lookups and ad hoc queries on both back ends, on the scratch
// datasets of a started data module.
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "nvtest.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSqlQuery>
#include <memory>

using namespace nv::core;
using nv::prompt::Kind;
using nvtest::Backend;

namespace {

class SqlRunnerTest : public nvtest::ModuleTest
{
protected:
    // After the base SetUp starts the data module, creates T with two rows on the current back
    // end. Row 1 is 'a', 2019-12-31 23:59, 08:05:09. Row 2 is "O'Brien", 2020-01-01 00:00,
    // 17:30:00. Column types come from the dialect so both back ends get a matching schema.
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        // An ASSERT inside the base SetUp only leaves that function, so FSDM may not be ready
        // here.
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto &d = FSDM->DB->dialect();
        // The time column SAAT is what the TimeSqlLiteral tests below compare against.
        FSDM->DB->execute(QStringLiteral("CREATE TABLE T (ID INTEGER, AD %1, TARIH %2, SAAT %3)")
                              .arg(d.columnType(nv::db::FieldKind::WideString, 20),
                                   d.columnType(nv::db::FieldKind::DateTime),
                                   d.columnType(nv::db::FieldKind::Time)));
        FSDM->DB->execute("INSERT INTO T (ID, AD, TARIH, SAAT) VALUES (:ID, :AD, :TARIH, :SAAT)",
                          {{"ID", 1}, {"AD", "a"},
                           {"TARIH", QDateTime(QDate(2019, 12, 31), QTime(23, 59))},
                           {"SAAT", QTime(8, 5, 9)}});
        FSDM->DB->execute("INSERT INTO T (ID, AD, TARIH, SAAT) VALUES (:ID, :AD, :TARIH, :SAAT)",
                          {{"ID", 2}, {"AD", "O'Brien"},
                           {"TARIH", QDateTime(QDate(2020, 1, 1), QTime(0, 0))},
                           {"SAAT", QTime(17, 30, 0)}});
        // RunSql reads the time-out setting only when DbName is set, so the time-out tests need a
        // name.
        ASSERT_FALSE(gv().DbName.isEmpty());
    }

    void TearDown() override
    {
        // The Openers test points this hook at a lambda that captures a local list; clearing it
        // keeps later tests from calling into a dead frame.
        hooks().showStatus = nullptr;
        nvtest::ModuleTest::TearDown();
    }

    // Rows of T, counted on a connection of its own.
    int rowsOfT()
    {
        // A connection separate from FSDM->DB, so the count shows only what was committed,
        // whatever transaction or dataset the main connection holds. It returns -1 when the query
        // yields no row.
        nv::db::Connection c;
        c.setConnectionString(database->connectionString());
        QSqlQuery q = c.runQuery("SELECT COUNT(*) FROM T", {}, true);
        return q.next() ? q.value(0).toInt() : -1;
    }

    bool postgres() const { return GetParam() == Backend::PostgreSQL; }

};

using RunText = void (*)(const QString &);

// Describes one runner: the TFSDM dataset member it opens into, and which text forms it still
// treats as a SELECT to open. timeoutSetting marks whether a bad setting makes it throw.
struct RunnerCase
{
    const char *name;
    RunText run;
    TDDSet *TFSDM::*dataset;
    bool lowerCaseOpened;
    bool threeBlanksOpened;
    bool timeoutSetting; // reads the time-out setting
};

// From this table: only RunSql and RunSqlL accept lowercase or tab-led selects, and only RunSqlL
// accepts three leading blanks. RunSql, Q2, Q3 and Q4 read the time-out. RunSqlQuiet shares
// dataset q with RunSql.
const RunnerCase Runners[] = {
    {"RunSql", [](const QString &t) { RunSql(t); }, &TFSDM::q, true, false, true},
    {"RunSqlL", [](const QString &t) { RunSqlL(t); }, &TFSDM::qL, true, true, false},
    {"RunSqlQuiet", [](const QString &t) { RunSqlQuiet(t); }, &TFSDM::q, false, false, false},
    {"RunSqlQ2", RunSqlQ2, &TFSDM::q2, false, false, true},
    {"RunSqlQ3", RunSqlQ3, &TFSDM::q3, false, false, true},
    {"RunSqlQ4", RunSqlQ4, &TFSDM::q4, false, false, true},
    {"RunSqlQ5", RunSqlQ5, &TFSDM::q5, false, false, false},
    {"RunSqlQ6", RunSqlQ6, &TFSDM::q6, false, false, false},
};

// The Q runners handle failures differently from the others, as FailingOpenIsReported and
// FailingExecuteIsReported show.
const RunText QRunners[] = {RunSqlQ2, RunSqlQ3, RunSqlQ4, RunSqlQ5, RunSqlQ6};

// For each runner, the shape of the text decides between opening the dataset and executing on the
// connection. A text the runner does not take as a SELECT is executed, so the dataset ends closed.
// UPDATE always ends that way.
TEST_P(SqlRunnerTest, SelectTestDecidesOpenOrExecute)
{
    for (const RunnerCase &r : Runners) {
        SCOPED_TRACE(r.name);
        TDDSet *ds = FSDM->*(r.dataset);
        struct TextCase
        {
            QString text;
            bool opened;
        } texts[] = {
            {"SELECT ID FROM T ORDER BY ID", true},
            {"  SELECT ID FROM T ORDER BY ID", true},
            {"   SELECT ID FROM T ORDER BY ID", r.threeBlanksOpened},
            {"select ID from T order by ID", r.lowerCaseOpened},
            {"\tSelect ID FROM T ORDER BY ID", r.lowerCaseOpened},
            {"UPDATE T SET AD = AD", false},
        };
        for (const auto &t : texts) {
            SCOPED_TRACE(t.text.toStdString());
            // Left open by an earlier statement: the runner closes it first.
            ds->setCommandText("SELECT 1 AS X");
            ds->open();
            r.run(t.text);
            EXPECT_EQ(ds->isActive(), t.opened);
            if (t.opened) {
                EXPECT_EQ(ds->commandText(), t.text);
                ASSERT_FALSE(ds->eof());
                // "id" in lower case still finds the field, so lookup by name ignores case.
                EXPECT_EQ(ds->fieldByName("id")->asInteger(), 1);
                ds->next();
                ASSERT_FALSE(ds->eof());
                EXPECT_EQ(ds->fieldByName("ID")->asInteger(), 2);
            }
        }
        // A statement that changes rows runs on the connection.
        r.run("INSERT INTO T (ID, AD) VALUES (9, 'x')");
        // The row appears on a separate connection, so the executed statement was committed.
        EXPECT_EQ(rowsOfT(), 3);
        r.run("DELETE FROM T WHERE ID = 9");
        EXPECT_EQ(rowsOfT(), 2);
    }
    // None of these texts, even the ones executed instead of opened, shows a prompt.
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(SqlRunnerTest, RunnersOnAGivenConnection)
{
    TNorvaniDB other;
    other.setConnectionString(database->connectionString());
    // With a connection given, the runners must leave FSDM->DB closed and open the given one on
    // demand.
    FSDM->DB->close();
    RunSql("SELECT ID FROM T", &other);
    EXPECT_EQ(FSDM->q->connection(), &other);
    EXPECT_EQ(FSDM->q->recordCount(), 2);
    RunSqlL("INSERT INTO T (ID) VALUES (3)", &other);
    RunSqlQuiet("DELETE FROM T WHERE ID = 3", &other);
    EXPECT_EQ(rowsOfT(), 2);
    EXPECT_FALSE(FSDM->DB->isOpen());
    EXPECT_TRUE(other.isOpen());
}

TEST_P(SqlRunnerTest, TimeoutSettingIsApplied)
{
    // Sets the setting to 77. For opens it is applied to the dataset; for executes, to the
    // connection used. After RunSqlQ3, FSDM->DB goes from 300 to 77.
    WriteConfig("Raporlar", "Zaman Asimi Suresi", "77");
    TNorvaniDB other;
    other.setConnectionString(database->connectionString());

    RunSql("SELECT ID FROM T");
    EXPECT_EQ(FSDM->q->commandTimeout(), 77);
    RunSql("UPDATE T SET AD = AD", &other);
    EXPECT_EQ(other.commandTimeout(), 77);
    RunSqlQ2("SELECT ID FROM T");
    EXPECT_EQ(FSDM->q2->commandTimeout(), 77);
    FSDM->DB->setCommandTimeout(300);
    RunSqlQ3("UPDATE T SET AD = AD");
    EXPECT_EQ(FSDM->DB->commandTimeout(), 77);

    // Runners without a time-out leave it as it was.
    FSDM->DB->setCommandTimeout(300);
    RunSqlQ5("UPDATE T SET AD = AD");
    RunSqlL("UPDATE T SET AD = AD");
    EXPECT_EQ(FSDM->DB->commandTimeout(), 300);
    EXPECT_EQ(QueryTimeoutSetting(), 77);

    // A scoped time-out takes the setting's place while it lives; the setting is still checked.
    {
        // While poll lives, 5 replaces 77. The bad value still throws, so the setting is parsed
        // even when its number is not used.
        ScopedQueryTimeout poll(5);
        RunSqlQ4("SELECT ID FROM T");
        EXPECT_EQ(FSDM->q4->commandTimeout(), 5);
        WriteConfig("Raporlar", "Zaman Asimi Suresi", "abc");
        EXPECT_THROW(RunSqlQ4("SELECT ID FROM T"), nv::Error);
        WriteConfig("Raporlar", "Zaman Asimi Suresi", "77");
    }
    RunSqlQ4("SELECT ID FROM T");
    EXPECT_EQ(FSDM->q4->commandTimeout(), 77);
}

TEST_P(SqlRunnerTest, TimeoutSettingNotANumberFailsBeforeTheStatement)
{
    // An empty string, trailing letters and a negative count are all rejected. Runners that read
    // the setting throw before running, so T stays at 2 rows. The others run the insert, and the
    // test deletes the row again.
    for (const char *bad : {"abc", "", "12x", "-5"}) {
        SCOPED_TRACE(bad);
        WriteConfig("Raporlar", "Zaman Asimi Suresi", bad);
        for (const RunnerCase &r : Runners) {
            SCOPED_TRACE(r.name);
            const QString insert = "INSERT INTO T (ID, AD) VALUES (5, 'e')";
            if (r.timeoutSetting) {
                EXPECT_THROW(r.run(insert), nv::Error);
                EXPECT_THROW(r.run("SELECT ID FROM T"), nv::Error);
                EXPECT_EQ(rowsOfT(), 2);
            } else {
                r.run(insert);
                EXPECT_EQ(rowsOfT(), 3);
                FSDM->DB->execute("DELETE FROM T WHERE ID = 5");
            }
        }
        TDDSet *into = nullptr;
        // OpenQueryInto reads the setting too.
        EXPECT_THROW(OpenQueryInto(into, "SELECT ID FROM T"), nv::Error);
        // RunSql reads the setting only when a database name is configured.
        const QString name = gv().DbName;
        gv().DbName.clear();
        RunSql("INSERT INTO T (ID, AD) VALUES (5, 'e')");
        EXPECT_EQ(rowsOfT(), 3);
        FSDM->DB->execute("DELETE FROM T WHERE ID = 5");
        gv().DbName = name;
    }
    // Every failure was a throw before the statement: no prompt was shown and the wait cursor is
    // gone.
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_P(SqlRunnerTest, FailingOpenIsReported)
{
    const QString bad = "SELECT * FROM NO_SUCH_TABLE";
    // The error box ends the action.
    for (auto run : {+[](const QString &t) { RunSql(t); }, +[](const QString &t) { RunSqlL(t); },
                     +[](const QString &t) { OpenReportQuery(t); },
                     +[](const QString &t) { OpenReportQuery2(t); },
                     +[](const QString &t) { OpenDateQuery(t); }}) {
        // RunSql, RunSqlL and the report openers show an error box and throw nv::Abort, and the
        // main connection stays open afterwards.
        nvtest::expectPrompt(Kind::Error, "Query Calismadi : ");
        EXPECT_THROW(run(bad), nv::Abort);
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
        EXPECT_TRUE(FSDM->DB->isOpen());
    }
    // The Q runners show an information box and go on.
    for (const RunText run : QRunners) {
        nvtest::expectPrompt(Kind::Information, "Query Calismadi : ");
        EXPECT_NO_THROW(run(bad));
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    }
    const size_t shown = nvtest::shownPrompts().size();
    // RunSqlQuiet shows nothing, so the prompt count must not grow.
    RunSqlQuiet(bad);
    EXPECT_EQ(nvtest::shownPrompts().size(), shown);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_P(SqlRunnerTest, FailingExecuteIsReported)
{
    const QString bad = "UPDATE NO_SUCH_TABLE SET A = 1";
    // The execute error box contains the statement after a leading space.
    nvtest::expectPrompt(Kind::Error, " UPDATE NO_SUCH_TABLE SET A = 1");
    EXPECT_THROW(RunSql(bad), nv::Abort);
    nvtest::expectPrompt(Kind::Error, " UPDATE NO_SUCH_TABLE SET A = 1");
    EXPECT_THROW(RunSqlL(bad), nv::Abort);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    const size_t shown = nvtest::shownPrompts().size();
    // RunSqlQuiet swallows the failure. The Q runners pass the DbError through and show no box, so
    // the prompt count stays.
    EXPECT_NO_THROW(RunSqlQuiet(bad));
    // The Q runners let the error reach the caller.
    for (const RunText run : QRunners)
        EXPECT_THROW(run(bad), nv::db::DbError);
    EXPECT_EQ(nvtest::shownPrompts().size(), shown);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_P(SqlRunnerTest, FailuresGoToTheErrorLogWhenBoxesAreOff)
{
    // With boxes off, nothing is thrown and no prompt is shown. The failures are appended to
    // Errors/ErrorLog.Txt under the test home instead.
    WriteConfig("Error Handling", "Error Mesajlarini Goster", "0");
    RunSql("SELECT * FROM NO_SUCH_TABLE");
    RunSql("DELETE FROM NO_SUCH_TABLE");
    EXPECT_FALSE(OpenReportQuery("SELECT * FROM NO_SUCH_TABLE"));
    TDDSet *into = nullptr;
    EXPECT_FALSE(OpenQueryInto(into, "SELECT * FROM NO_SUCH_TABLE"));
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    const QString log = QString::fromUtf8(home->readFile("Errors/ErrorLog.Txt"));
    // Of the four failures, two log the "Query Calismadi : " prefix, and the DELETE is logged in
    // its leading-space statement form.
    EXPECT_EQ(log.count("Query Calismadi : "), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(" DELETE FROM NO_SUCH_TABLE")) << log.toStdString();
    // The statements after a failure still run.
    RunSql("SELECT ID FROM T");
    EXPECT_EQ(FSDM->q->recordCount(), 2);
}

TEST_P(SqlRunnerTest, Openers)
{
    // Each opener returns true only when rows came back. An empty result returns false but leaves
    // the dataset open.
    struct Case
    {
        const char *name;
        bool (*open)(const QString &);
        TDDSet *TFSDM::*dataset;
    } cases[] = {
        {"OpenReportQuery", [](const QString &t) { return OpenReportQuery(t); }, &TFSDM::qRapor},
        {"OpenReportQuery2", OpenReportQuery2, &TFSDM::qRapor2},
        {"OpenDateQuery", OpenDateQuery, &TFSDM::qRaporTarih},
        {"SqlHasRows", SqlHasRows, &TFSDM::qRapor},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.open("SELECT ID FROM T ORDER BY ID"));
        EXPECT_EQ((FSDM->*(c.dataset))->recordCount(), 2);
        EXPECT_FALSE(c.open("SELECT ID FROM T WHERE ID = 99"));
        EXPECT_TRUE((FSDM->*(c.dataset))->isActive());
        // A colon in the text is no parameter.
        EXPECT_TRUE(c.open("SELECT ID FROM T WHERE AD <> 'a:b'"));
    }
    QStringList status;
    // A failing SqlHasRows shows no box: it sends one status message naming the table and returns
    // false.
    hooks().showStatus = [&](const QString &s) { status << s; };
    EXPECT_FALSE(SqlHasRows("SELECT * FROM NO_SUCH_TABLE"));
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status[0].contains("no_such_table", Qt::CaseInsensitive));
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(SqlRunnerTest, OpenQueryInto)
{
    // A null pointer makes OpenQueryInto create the dataset, parented to FSDM with time-out 300.
    // Later calls reuse the same object.
    TDDSet *ds = nullptr;
    EXPECT_TRUE(OpenQueryInto(ds, "SELECT ID FROM T ORDER BY ID"));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->parent(), FSDM);
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(ds->commandTimeout(), 300);
    TDDSet *same = ds;
    EXPECT_FALSE(OpenQueryInto(ds, "SELECT ID FROM T WHERE ID = 99"));
    EXPECT_EQ(ds, same);

    TNorvaniDB other;
    other.setConnectionString(database->connectionString());
    // Passing another connection moves the reused dataset onto it.
    EXPECT_TRUE(OpenQueryInto(ds, "SELECT AD FROM T WHERE ID = 2", &other));
    EXPECT_EQ(ds->connection(), &other);
    EXPECT_EQ(ds->fieldByName("AD")->asString(), "O'Brien");

    // A failure outside a transaction closes the connection; inside one it is kept.
    nvtest::expectPrompt(Kind::Error, "no_such_table");
    EXPECT_THROW(OpenQueryInto(ds, "SELECT * FROM no_such_table", &other), nv::Abort);
    EXPECT_FALSE(other.isOpen());
    other.beginTrans();
    other.execute("INSERT INTO T (ID) VALUES (7)");
    // On SQLite the connection and its transaction survive the failure, so the commit keeps the
    // insert and T has 3 rows.
    if (!postgres()) {
        nvtest::expectPrompt(Kind::Error, "no_such_table");
        EXPECT_THROW(OpenQueryInto(ds, "SELECT * FROM no_such_table", &other), nv::Abort);
        EXPECT_TRUE(other.isOpen());
        EXPECT_TRUE(other.inTransaction());
        other.commitTrans();
        EXPECT_EQ(rowsOfT(), 3);
    } else {
        // PostgreSQL ends the transaction at the failure itself; the connection stays.
        nvtest::expectPrompt(Kind::Error, "no_such_table");
        EXPECT_THROW(OpenQueryInto(ds, "SELECT * FROM no_such_table", &other), nv::Abort);
        EXPECT_TRUE(other.isOpen());
        other.rollbackTrans();
        EXPECT_EQ(rowsOfT(), 2);
    }
}

TEST_P(SqlRunnerTest, Lookups)
{
    // SqlLookup returns the first column of the first row as text. No row, NULL and a non-SELECT
    // all give "". The lowercase text with two leading blanks is still opened; descending order
    // makes "2" the first value.
    struct Case
    {
        QString text, value;
    } cases[] = {
        {"SELECT AD FROM T WHERE ID = 2", "O'Brien"},
        {"SELECT AD FROM T WHERE ID = 99", ""},
        {"  select ID from T order by ID desc", "2"},
        {"SELECT AD FROM T WHERE AD = " + SqlQuote("O'Brien"), "O'Brien"},
        {"SELECT NULL AS X", ""},
        {"UPDATE T SET AD = AD", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlLookup(c.text), c.value) << c.text.toStdString();

    // SqlLookupDate gives an invalid QDateTime when there is no row, and SqlLookupInt gives 0.
    EXPECT_EQ(SqlLookupDate("SELECT TARIH FROM T WHERE ID = 1"),
              QDateTime(QDate(2019, 12, 31), QTime(23, 59)));
    EXPECT_FALSE(SqlLookupDate("SELECT TARIH FROM T WHERE ID = 99").isValid());
    EXPECT_EQ(SqlLookupInt("SELECT COUNT(*) FROM T"), 2);
    EXPECT_EQ(SqlLookupInt("SELECT ID FROM T WHERE ID = 99"), 0);

    TNorvaniDB other;
    other.setConnectionString(database->connectionString());
    EXPECT_EQ(SqlLookup("SELECT AD FROM T WHERE ID = 1", &other), "a");
    EXPECT_EQ(SqlLookupDate("SELECT TARIH FROM T WHERE ID = 2", &other),
              QDateTime(QDate(2020, 1, 1), QTime(0, 0)));

    // An escaping error of the integer lookup goes to an information box.
    nvtest::expectPrompt(Kind::Information, "O'Brien");
    // AD of row 2 is not a number, so the integer lookup shows an information box and returns 0
    // instead of throwing.
    EXPECT_EQ(SqlLookupInt("SELECT AD FROM T WHERE ID = 2"), 0);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // RunSqlL's rules come first.
    nvtest::expectPrompt(Kind::Error, "Query Calismadi");
    // A failing lookup shows the error box and throws nv::Abort, like RunSqlL.
    EXPECT_THROW(SqlLookup("SELECT X FROM NO_SUCH_TABLE"), nv::Abort);

    // Afterwards qL is back on a static cursor: a runner on it sees every row.
    EXPECT_FALSE(FSDM->qL->forwardOnly());
    RunSqlL("SELECT ID FROM T");
    EXPECT_EQ(FSDM->qL->recordCount(), 2);
}

TEST_P(SqlRunnerTest, LiteralsFindTheirRows)
{
    // Each literal helper's output must match the stored values on both back ends. The
    // DateSqlLiteral range keeps ID 1 because 12:00 is cut to the day. "hh:nn" of 08:05:30 becomes
    // 08:05:00, so 08:05:09 and 17:30 both pass >=. FloatToDotText(2.25) equals 2 + 0.25 for ID 2.
    struct Case
    {
        QString where;
        QString ids;
    } cases[] = {
        {"TARIH = " + DateTimeSqlLiteral(QDateTime(QDate(2019, 12, 31), QTime(23, 59))), "1"},
        {"TARIH = " + DateSqlLiteral(QDate(2020, 1, 1)), "2"},
        {"TARIH >= " + DateSqlLiteral(QDateTime(QDate(2019, 12, 31), QTime(12, 0)))
             + " AND TARIH < " + DateSqlLiteral(QDate(2020, 1, 1)),
         "1"},
        {"SAAT = " + TimeSqlLiteral("hh:nn:ss", QDateTime(QDate(2024, 5, 5), QTime(8, 5, 9))),
         "1"},
        {"SAAT >= " + TimeSqlLiteral("hh:nn", QDateTime(QDate(2024, 5, 5), QTime(8, 5, 30))),
         "1,2"},
        {"AD = " + SqlQuote("O'Brien"), "2"},
        {"ID + 0.25 = " + FloatToDotText(2.25), "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where.toStdString());
        RunSqlQ5("SELECT ID FROM T WHERE " + c.where + " ORDER BY ID");
        QStringList ids;
        for (FSDM->q5->first(); !FSDM->q5->eof(); FSDM->q5->next())
            ids << FSDM->q5->fields(0)->asString();
        EXPECT_EQ(ids.join(','), c.ids);
    }
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(SqlRunnerTest, AdHocQueries)
{
    FSDM->DB->close();
    // OpenAdHocQuery reopens the closed main connection and returns a dataset with no parent and
    // time-out 3000.
    auto ds = OpenAdHocQuery("SELECT ID FROM T ORDER BY ID");
    EXPECT_TRUE(FSDM->DB->isOpen());
    EXPECT_EQ(ds->parent(), nullptr);
    EXPECT_EQ(ds->commandTimeout(), 3000);
    EXPECT_EQ(ds->recordCount(), 2);
    // ExecAdHocQuery returns the affected row count: 2 for both rows, 0 when nothing matches.
    EXPECT_EQ(ExecAdHocQuery("UPDATE T SET AD = 'z'"), 2);
    EXPECT_EQ(ExecAdHocQuery("UPDATE T SET AD = 'y' WHERE ID = 99"), 0);
    EXPECT_EQ(SqlLookup("SELECT AD FROM T WHERE ID = 1"), "z");

    TNorvaniDB other;
    other.setConnectionString(database->connectionString());
    EXPECT_EQ(ExecAdHocQuery("DELETE FROM T WHERE ID = 1", &other), 1);
    EXPECT_TRUE(other.isOpen());
    EXPECT_EQ(rowsOfT(), 1);
    // Failures reach the caller.
    EXPECT_THROW(OpenAdHocQuery("SELECT * FROM NO_SUCH_TABLE"), nv::db::DbError);
    EXPECT_THROW(ExecAdHocQuery("DELETE FROM NO_SUCH_TABLE"), nv::db::DbError);
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(SqlRunnerTest, WaitCursorWhileWorkingArrowAfterwards)
{
    TNorvaniDB other;
    other.setConnectionString(database->connectionString());
    QList<int> shapes;
    // The hook records the override cursor shape just before each statement, or -1 when none is
    // set.
    other.onWillExecute = [&](nv::db::Connection &, const QString &) {
        const QCursor *c = QGuiApplication::overrideCursor();
        shapes << (c ? int(c->shape()) : -1);
    };
    RunSql("SELECT ID FROM T", &other);
    RunSql("UPDATE T SET AD = AD", &other);
    OpenReportQuery("SELECT ID FROM T", &other);
    SqlLookup("SELECT ID FROM T", &other);
    ExecAdHocQuery("UPDATE T SET AD = AD", &other);
    nvtest::expectPrompt(Kind::Error, "Query Calismadi");
    EXPECT_THROW(RunSql("SELECT * FROM NO_SUCH_TABLE", &other), nv::Abort);
    EXPECT_THROW(ExecAdHocQuery("DELETE FROM NO_SUCH_TABLE", &other), nv::db::DbError);
    // One shape per statement, including the two failing ones. All must be the wait cursor, and
    // the override must be removed afterwards even after the throws.
    ASSERT_EQ(shapes.size(), 7);
    for (int s : shapes)
        EXPECT_EQ(s, int(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// PostgreSQL: the server ends the session; the next statement finds the connection lost.
TEST_P(SqlRunnerTest, ATimeLiteralOfAnotherFormatFindsTheDateAndTime)
{
    const QDateTime newYear(QDate(2020, 1, 1), QTime(0, 0));
    // With a full date and time format, the literal keeps the real date, 2020-01-01 00:00:00,
    // which matches ID 2's TARIH.
    const QString literal = TimeSqlLiteral("yyyy-mm-dd hh:nn:ss", newYear);
    EXPECT_EQ(literal, "'2020-01-01 00:00:00'");
    EXPECT_EQ(SqlLookup("SELECT ID FROM T WHERE TARIH = " + literal), "2");
    // A plain time lands on the time base date of the time columns.
    EXPECT_EQ(SqlLookup("SELECT ID FROM T WHERE SAAT = " +
                        TimeSqlLiteral("hh:nn", QDateTime(QDate(2021, 5, 6), QTime(17, 30)))),
              "2");
}

class SqlLostConnectionTest : public SqlRunnerTest
{
protected:
    // Ends the session of c so the next statement on it finds the connection lost.
    void terminate(nv::db::Connection &c) { nvtest::loseConnection(c); }
};

TEST_P(SqlLostConnectionTest, LostConnectionIsClosedWithoutAMessage)
{
    // Only PostgreSQL is run. After the lost session, each opener returns false with no box and
    // closes FSDM->DB, and the next RunSql reconnects and sees both rows.
    if (!postgres())
        GTEST_SKIP() << "needs a server that can end the session";
    struct Case
    {
        const char *name;
        bool (*run)(const QString &); // true when rows came back
    } cases[] = {
        {"RunSql", [](const QString &t) { RunSql(t); return FSDM->q->isActive(); }},
        {"OpenReportQuery", [](const QString &t) { return OpenReportQuery(t); }},
        {"OpenReportQuery2", OpenReportQuery2},
        {"OpenDateQuery", OpenDateQuery},
    };
    QueryTimeoutSetting();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(terminate(*FSDM->DB));
        EXPECT_FALSE(c.run("SELECT ID FROM T"));
        EXPECT_FALSE(FSDM->DB->isOpen());
        // The next statement reconnects.
        RunSql("SELECT ID FROM T");
        EXPECT_TRUE(FSDM->DB->isOpen());
        EXPECT_EQ(FSDM->q->recordCount(), 2);
    }
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(SqlLostConnectionTest, OnlyTheConnectionThatFailedIsClosed)
{
    if (!postgres())
        GTEST_SKIP() << "needs a server that can end the session";
    // The lost connection is other. The main connection holds an open transaction with row 3 that
    // must survive.
    TNorvaniDB other;
    other.setConnectionString(database->connectionString());
    other.open();
    FSDM->DB->beginTrans();
    FSDM->DB->execute("INSERT INTO T (ID) VALUES (3)");
    ASSERT_NO_FATAL_FAILURE(terminate(other));
    // A report open on the lost connection returns false and closes only other.
    EXPECT_FALSE(OpenReportQuery("SELECT ID FROM T", &other));
    EXPECT_FALSE(other.isOpen());
    // The main connection and its transaction are untouched.
    EXPECT_TRUE(FSDM->DB->isOpen());
    EXPECT_TRUE(FSDM->DB->inTransaction());
    FSDM->DB->commitTrans();
    EXPECT_EQ(rowsOfT(), 3);
    EXPECT_TRUE(nvtest::shownPrompts().empty());

    // RunSqlL closes quietly, then reports the message.
    ASSERT_NO_FATAL_FAILURE(terminate(other));
    // RunSqlL closes the lost connection, then shows an error box and throws nv::Abort. The next
    // lookup reopens other and sees the committed 3 rows.
    nvtest::expectPrompt(Kind::Error, "");
    EXPECT_THROW(RunSqlL("SELECT ID FROM T", &other), nv::Abort);
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(SqlLookup("SELECT COUNT(*) FROM T", &other), "3");
}

TEST_P(SqlLostConnectionTest, ATransactionLostUnderTheRunnersCommitsNothing)
{
    // Runs on both back ends. Row 3 is inserted inside the main connection's transaction before
    // the session is lost.
    TNorvaniDB &db = *FSDM->DB;
    QueryTimeoutSetting();
    db.StartTrans();
    RunSql("INSERT INTO T (ID) VALUES (3)");
    ASSERT_NO_FATAL_FAILURE(terminate(db));
    // Rule A closes quietly, but nothing of the transaction runs on a new connection.
    RunSql("SELECT ID FROM T");
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    // A changing statement inside the lost transaction is refused with an error box and nv::Abort
    // instead of running alone on a new connection.
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Bağlantı "));
    EXPECT_THROW(RunSql("INSERT INTO T (ID) VALUES (4)"), nv::Abort);
    try {
        db.commitTrans();
        ADD_FAILURE() << "the commit of a lost transaction succeeded";
    } catch (const nv::db::DbError &e) {
        EXPECT_EQ(e.kind(), nv::db::ErrorKind::ConnectionLost);
    }
    // Row 3 went with the lost transaction, so T still has 2 rows.
    EXPECT_EQ(rowsOfT(), 2);
    // Outside it the next statement reconnects.
    RunSql("INSERT INTO T (ID) VALUES (5)");
    EXPECT_EQ(rowsOfT(), 3);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

// Both fixtures run once per back end in AllBackends, and BackendParamName names each run.
INSTANTIATE_TEST_SUITE_P(Backends, SqlRunnerTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
INSTANTIATE_TEST_SUITE_P(Backends, SqlLostConnectionTest,
                         ::testing::ValuesIn(nvtest::AllBackends), nvtest::BackendParamName());

} // namespace
