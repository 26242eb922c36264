// The one-statement and one-condition checks of texts that users type and files bring, read by
// each back end's lexical rules and judged against the back ends themselves; texts that only
// read run in a read-only transaction on PostgreSQL, and quoting holds whatever the role says.
#include "core/data/fsdm.h"
#include "core/data/sql_helpers.h"
#include "core/text/sql_text.h"
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/connection_string.h"
#include "platform/error.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

using namespace nv::core;
using DbBackend = nv::db::Backend;

namespace {

// --- the lexical rules -----------------------------------------------------------------------

struct StatementCase
{
    // The text as passed to the checks; the two flags give the expected answer for each back end.
    const char *text;
    bool onPostgres; // one statement by PostgreSQL's rules
    bool onSqlite;   // by SQLite's
};

// Read twice: by OneStatementByEachBackEndsRules, and by hostileTextsLeaveTheVictim, which runs
// only the entries that contain DELETE and whose flag for the back end in use is false.
const StatementCase StatementCases[] = {
    {"SELECT 1", true, true},
    {"SELECT 1;", true, true},
    {"SELECT 1; ", true, true},
    {"SELECT 1; SELECT 2", false, false},
    {"SELECT 'a;b' AS A", true, true},
    {"SELECT 'it''s;' AS A", true, true},
    {"SELECT \"a;b\" FROM T", true, true},
    {"SELECT [a;b] FROM T", false, true},
    {"SELECT `a;b` FROM T", false, true},
    {"SELECT 1 -- ; DELETE FROM T", true, true},
    {"SELECT 1 /* ; */", true, true},
    // PostgreSQL's escape strings: a backslash takes the next character.
    {"SELECT E'\\'' AS A ; DELETE FROM T; SELECT ''", false, false},
    {"SELECT e'\\'' AS A ; DELETE FROM T; SELECT ''", false, false},
    {"SELECT E'it\\'s;' AS A", true, false},
    {"SELECT E'\\\\' AS A", true, true},
    {"SELECT E'\\\\'';DELETE FROM T;--' AS A", true, true},
    {"SELECT 'a\\' || '; DELETE FROM T; --' AS A", true, true},
    {"SELECT 'a\\' ; DELETE FROM T; SELECT '\\' AS A", false, false},
    {"SELECT XE'\\'' AS A ; DELETE FROM T", false, false},
    {"SELECT U&'a'';DELETE FROM T;--' AS A", true, true},
    {"SELECT N'a;b', B'01', X'0A'", true, true},
    // Dollar quotes, with and without a tag.
    {"SELECT $$a;b$$ AS A", true, false},
    {"SELECT $q$it's$q$ AS A", true, false},
    {"SELECT $q$'$q$ AS A ; DELETE FROM T; SELECT ''", false, false},
    {"SELECT $a$ $b$ $a$ AS x; DELETE FROM T; SELECT $b$ x $b$", false, false},
    {"SELECT $a$ x $b$;$b$ $a$ AS x", true, false},
    {"SELECT $q$ unterminated;", false, true},
    {"SELECT a$q$ ; DELETE FROM T; SELECT 1 AS b$q$", false, false},
    {"SELECT 1$q$;$q$", false, false},
    {"SELECT $1", true, true},
    // Comments: PostgreSQL nests block comments, SQLite does not; a nested opener is refused.
    {"SELECT 1 /* /* */ AS A; DELETE FROM T; -- */", false, false},
    {"SELECT 1 /* /* */ ; DELETE FROM T; /* */ */", false, false},
    {"SELECT 1 /* unterminated", false, false},
    {"SELECT 1 --x\r; DELETE FROM T", false, true},
    {"SELECT 'unterminated", false, false},
    // What Qt's driver rewrites into "$n" before it prepares a text with bound values.
    {"SELECT 1 AS a?$q$ ; DELETE FROM T; SELECT 1 AS b?$q$ WHERE 1 = :x", false, false},
    {"SELECT 1 AS a:y$q$ ; DELETE FROM T; SELECT 1 AS b:z$q$ WHERE 1 = :x", false, false},
    {"SELECT $q$x$?$q$ WHERE 1 = :x", false, true},
    {"SELECT 1 WHERE 1 = :x AND 2 = ? AND 'a'::text = 'a'", true, true},
    // SQLite's Tcl-style parameter hides parentheses and a ";".
    {"SELECT $a(;) FROM T", false, false},
};

TEST(SqlTextRules, OneStatementByEachBackEndsRules)
{
    // Each text is judged by the rules of each back end; with no back end given, the check may
    // accept a text only if both back ends read it as one statement.
    for (const StatementCase &c : StatementCases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsSingleStatement(text, DbBackend::PostgreSQL), c.onPostgres);
        EXPECT_EQ(IsSingleStatement(text, DbBackend::SQLite), c.onSqlite);
        // Without a back end a text must read alike by both.
        if (IsSingleStatement(text)) {
            EXPECT_TRUE(c.onPostgres && c.onSqlite);
        }
    }
    // Dollar quotes pass for PostgreSQL but not without a back end, since SQLite reads them
    // differently. SELECT ... INTO is refused because in PostgreSQL it creates a table.
    EXPECT_TRUE(IsOneSelect(QStringLiteral("SELECT $$a;b$$ AS A"), DbBackend::PostgreSQL));
    EXPECT_FALSE(IsOneSelect(QStringLiteral("SELECT 1 INTO X"), DbBackend::PostgreSQL));
    EXPECT_FALSE(IsOneSelect(QStringLiteral("SELECT $$a;b$$ AS A")));
}

struct ConditionCase
{
    const char *condition;
    bool one;
};

// A condition is one when its parentheses balance outside quotes and comments, its comments are
// closed, and it holds no second statement.
const ConditionCase ConditionCases[] = {
    {"ID=-1) OR (1=1", false},
    {"(A=1", false},
    {"A=1)", false},
    {"A=')'", true},
    {"A=1 -- )", true},
    {"A=1 /* ) */", true},
    {"A=1 /* )", false},
    {"(A=1) OR (B=2)", true},
    {"A=\")\"", true},
    {"A=1; DELETE FROM T", false},
    {"A=$q$)$q$", false}, // a dollar quote is no SQLite text
    {"A IN (SELECT 1)", true},
};

TEST(SqlTextRules, OneConditionStaysInItsParentheses)
{
    // Accepted conditions must still read as one condition after wrapping and appending AND B=1.
    // Refused ones must make both ParenthesizedCondition and AddWhereCondition throw nv::Error.
    for (const ConditionCase &c : ConditionCases) {
        const QString text = QString::fromUtf8(c.condition);
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(IsOneCondition(text), c.one);
        if (c.one) {
            const QString wrapped = ParenthesizedCondition(text);
            EXPECT_TRUE(wrapped.startsWith(u'('));
            EXPECT_TRUE(IsOneCondition(wrapped + QStringLiteral(" AND B=1")));
        } else {
            EXPECT_THROW(ParenthesizedCondition(text), nv::Error);
            EXPECT_THROW(AddWhereCondition(QStringLiteral("SELECT * FROM T WHERE B=1"), text),
                         nv::Error);
        }
    }
    // The dollar-quote case depends on the back end: with none given, the check reads it as SQLite
    // does and refuses it.
    EXPECT_TRUE(IsOneCondition(QStringLiteral("A=$q$)$q$"), DbBackend::PostgreSQL));
    EXPECT_FALSE(IsOneCondition(QStringLiteral("A=$q$)$q$"), DbBackend::SQLite));
}

// --- the generated corpus, judged by the back ends ----------------------------------------

QStringList corpus(int count)
{
    // Fragments of quotes, comments, escapes, separators and parameter markers. ";" and some
    // second statements appear more than once to raise how often they are drawn.
    static const char *const pieces[] = {
        "'", "''", "E'", "e'", "\\", "\\'", "$$", "$q$", "$a$", "$q", "$", "--", "\n", "\r",
        "/*", "*/", ";", ";", " 1", " a", "\"", "U&'", "B'", "X'", "N'", "(", ")", " ",
        "?", ":x", "::", "$1", "[", "]", "`", " AS ", " b", "x", " 'x'",
        // Second statements the server can read, often enough to be met.
        "; SELECT 1", "; SELECT 'a'", "; SELECT 2 AS b", "; SELECT 1", "; SELECT 'a'",
        "; SELECT $$;$$", "; SELECT E'\\''", " AS a; SELECT 3", " 1; SELECT 4 "};
    // The fixed seed makes the corpus the same on every run, so a failing text comes back.
    QRandomGenerator random(42);
    QStringList texts;
    for (int k = 0; k < count; ++k) {
        QString t = QStringLiteral("SELECT ");
        // Each text gets 2 to 12 pieces after "SELECT ", since bounded(11) returns 0 to 10.
        const int n = 2 + int(random.bounded(11));
        for (int i = 0; i < n; ++i)
            t += QString::fromUtf8(pieces[random.bounded(int(std::size(pieces)))]);
        texts << t;
    }
    return texts;
}

TEST(SqlTextCorpus, PostgreSQLFindsNoSecondStatementWhereTheCheckSaysOne)
{
    NV_REQUIRE_BACKEND(nvtest::Backend::PostgreSQL);
    const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                .arg(nvtest::pgHost())
                                .arg(nvtest::pgPort())
                                .arg(nvtest::pgDatabase(), nvtest::pgUser())
                                .toUtf8();
    // The deleter closes the connection on every way out, ASSERT failures included.
    std::unique_ptr<PGconn, void (*)(PGconn *)> pg(PQconnectdb(info.constData()), PQfinish);
    ASSERT_EQ(PQstatus(pg.get()), CONNECTION_OK) << PQerrorMessage(pg.get());
    // With conforming strings on, the server treats a backslash in a plain string as an ordinary
    // character, as the PostgreSQL check expects.
    PQclear(PQexec(pg.get(), "SET standard_conforming_strings = on"));
    int saidOne = 0, serverTwo = 0, bothOne = 0;
    for (const QString &text : corpus(10000)) {
        const bool one = IsSingleStatement(text, DbBackend::PostgreSQL);
        // An unnamed PQprepare parses without running anything. The server refuses several
        // commands in one prepared text with the "cannot insert multiple commands" message, so two
        // means it found a second statement.
        PGresult *r = PQprepare(pg.get(), "", text.toUtf8().constData(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const bool two = !ok && QString::fromUtf8(PQresultErrorMessage(r))
                                    .contains(QLatin1String("cannot insert multiple commands"));
        PQclear(r);
        saidOne += one;
        serverTwo += two;
        bothOne += one && ok;
        // The check may be stricter than the server, but it must never call a text one statement
        // when the server finds two.
        ASSERT_FALSE(one && two) << text.toStdString();
    }
    // The corpus reaches both answers often enough to mean something.
    EXPECT_GT(saidOne, 500);
    // serverTwo shows the corpus really holds second statements; bothOne shows the check does not
    // just refuse everything.
    EXPECT_GT(serverTwo, 200);
    EXPECT_GT(bothOne, 300);
}

TEST(SqlTextCorpus, SQLiteFindsNoSecondStatementWhereTheCheckSaysOne)
{
    sqlite3 *raw = nullptr;
    // An in-memory database has no tables, so statements naming T fail to prepare and end the
    // count there.
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    int saidOne = 0;
    for (const QString &text : corpus(10000)) {
        const QByteArray utf8 = text.toUtf8();
        // Statements one after the other, as the library reads them; comments alone are none.
        int statements = 0;
        bool failed = false;
        const char *rest = utf8.constData();
        // Each prepare reads one statement and sets tail just after it. A stretch of only blanks
        // or comments gives a null stmt and is not counted. The first failure stops the loop.
        while (rest && *rest && !failed) {
            sqlite3_stmt *stmt = nullptr;
            const char *tail = nullptr;
            failed = sqlite3_prepare_v2(db.get(), rest, -1, &stmt, &tail) != SQLITE_OK;
            if (stmt)
                ++statements;
            sqlite3_finalize(stmt);
            rest = tail;
        }
        // A first statement SQLite cannot read ends the reading; a second it reads counts.
        const bool one = IsSingleStatement(text, DbBackend::SQLite);
        saidOne += one;
        // The same rule as on PostgreSQL: no second statement read by SQLite where the check said
        // one.
        ASSERT_FALSE(one && statements > 1) << text.toStdString();
    }
    EXPECT_GT(saidOne, 500);
}

// --- hostile texts on both back ends --------------------------------------------------------

class SqlTextServerTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        // When the base SetUp skipped the test or failed, there is no usable connection to build T
        // on.
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto &d = FSDM->DB->dialect();
        // The column type for AD comes from the dialect, so the same CREATE works on both back
        // ends; T starts as 1=a,2=b.
        FSDM->DB->execute(QStringLiteral("CREATE TABLE T (ID INTEGER, AD %1)")
                              .arg(d.columnType(nv::db::FieldKind::WideString, 20)));
        FSDM->DB->execute("INSERT INTO T (ID, AD) VALUES (1, 'a')");
        FSDM->DB->execute("INSERT INTO T (ID, AD) VALUES (2, 'b')");
    }

    // T as it stands, read on a connection of its own.
    QString victim() const
    {
        // A separate connection with the same connection string reads T outside any transaction or
        // scope open on the connection under test. The result has the form "1=a,2=b".
        nv::db::Connection c;
        c.setConnectionString(database->connectionString());
        QSqlQuery q = c.runQuery("SELECT ID, AD FROM T ORDER BY ID", {}, true);
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + u'=' + q.value(1).toString();
        return rows.join(u',');
    }

    // The way texts from users and files run: one SELECT only, read-only, through RunSql.
    static bool runReading(const QString &text, nv::db::Connection *c)
    {
        // Refused texts never reach the server; false tells the caller it was stopped.
        if (!IsOneSelect(text, c->backend()))
            return false;
        const nv::db::ReadOnlyScope readOnly(c);
        // RunSql leaves its result in FSDM->q, so isActive shows whether the SELECT ran.
        RunSql(text, c);
        return FSDM->q->isActive();
    }

    void hostileTextsLeaveTheVictim(nv::db::Connection *c)
    {
        const QString before = victim();
        const bool pg = c->backend() == DbBackend::PostgreSQL;
        for (const StatementCase &s : StatementCases) {
            const QString text = QString::fromUtf8(s.text);
            SCOPED_TRACE(s.text);
            // Only texts that try a DELETE and that this back end's flag marks as more than one
            // statement are run. Each must be refused and leave T as it was.
            if (!text.contains(QLatin1String("DELETE")) || (pg ? s.onPostgres : s.onSqlite))
                continue;
            EXPECT_FALSE(runReading(text, c));
            EXPECT_EQ(victim(), before);
        }
        // The ones that only seem to delete are one statement and run.
        // (With backslash escapes in strings the server would read a second statement here.)
        EXPECT_TRUE(runReading(QStringLiteral("SELECT 'a\\' || '; DELETE FROM T; --' AS A"), c));
        // The backslash is a plain character, so the two literals are joined and the DELETE text
        // is only data.
        EXPECT_EQ(FSDM->q->fields(0)->asString(), QStringLiteral("a\\; DELETE FROM T; --"));
        EXPECT_EQ(victim(), before);
    }
};

TEST_P(SqlTextServerTest, HostileTextsLeaveTheTableAsItWas)
{
    hostileTextsLeaveTheVictim(FSDM->DB);
    // A real second statement is refused before it reaches the server.
    EXPECT_FALSE(runReading(QStringLiteral("SELECT 1 AS A; DELETE FROM T"), FSDM->DB));
}

TEST_P(SqlTextServerTest, LegalTextsStillRun)
{
    struct Legal
    {
        const char *text;
        const char *value;
        bool postgresOnly;
    };
    // Each text with the value its first column must hold. postgresOnly marks dollar quotes and E
    // strings, which SQLite cannot run.
    const Legal cases[] = {
        {"SELECT 'a;b' AS A", "a;b", false},
        {"SELECT 'it''s' AS A", "it's", false},
        {"SELECT $$a;b$$ AS A", "a;b", true},
        {"SELECT $q$it's$q$ AS A", "it's", true},
        {"SELECT E'it\\'s;' AS A", "it's;", true},
        {"SELECT E'\\\\' AS A", "\\", true},
    };
    const bool pg = GetParam() == nvtest::Backend::PostgreSQL;
    for (const Legal &l : cases) {
        SCOPED_TRACE(l.text);
        if (l.postgresOnly && !pg)
            continue;
        ASSERT_TRUE(runReading(QString::fromUtf8(l.text), FSDM->DB));
        EXPECT_EQ(FSDM->q->fields(0)->asString(), QString::fromUtf8(l.value));
    }
}

TEST_P(SqlTextServerTest, TheParenthesisTable)
{
    struct Case
    {
        const char *condition;
        const char *ids; // null: refused
    };
    // ids lists the IDs returned once the condition is added to "WHERE ID >= 2", joined by commas;
    // "" means no row. "ID=1 OR ID=2" gives only 2, so the added condition is ANDed as a whole
    // with ID >= 2. "ID=2 -- )" still runs, so its comment does not cut off what follows it.
    const Case cases[] = {
        {"ID=-1) OR (1=1", nullptr},
        {"(ID=1", nullptr},
        {"AD=')'", ""},
        {"ID=2 -- )", "2"},
        {"ID=1 OR ID=2", "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        const QString sql = QStringLiteral("SELECT ID FROM T WHERE ID >= 2 ORDER BY ID");
        if (!c.ids) {
            EXPECT_THROW(AddWhereCondition(sql, QString::fromUtf8(c.condition),
                                           FSDM->DB->backend()),
                         nv::Error);
            continue;
        }
        const QString text =
            AddWhereCondition(sql, QString::fromUtf8(c.condition), FSDM->DB->backend());
        ASSERT_TRUE(runReading(text, FSDM->DB)) << text.toStdString();
        QStringList ids;
        // Walks FSDM->q from the first row to eof and collects the IDs.
        for (FSDM->q->first(); !FSDM->q->eof(); FSDM->q->next())
            ids << FSDM->q->fields(0)->asString();
        EXPECT_EQ(ids.join(u','), QString::fromUtf8(c.ids));
    }
}

TEST_P(SqlTextServerTest, AReadOnlyScopeKeepsNoWriteAndNoSetting)
{
    if (GetParam() != nvtest::Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite runs one SELECT only";
    nv::db::Connection *c = FSDM->DB;
    const QString before = victim();
    {
        const nv::db::ReadOnlyScope readOnly(c);
        // A write inside the read-only scope fails with DbError, and T is unchanged afterwards.
        EXPECT_THROW(c->execute(QStringLiteral("DELETE FROM T")), nv::db::DbError);
    }
    EXPECT_EQ(victim(), before);
    {
        const nv::db::ReadOnlyScope readOnly(c);
        // A session-wide set_config inside the scope must not outlast it: after the scope the
        // setting reads on again.
        QSqlQuery q = c->runQuery(
            QStringLiteral("SELECT set_config('standard_conforming_strings', 'off', false)"), {},
            true);
    }
    QSqlQuery q = c->runQuery(QStringLiteral("SHOW standard_conforming_strings"), {}, true);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("on"));
    // Inside a transaction of the caller's it is a savepoint, and the caller goes on writing.
    nv::db::TransactionScope outer(*c);
    {
        // Inside the caller's transaction the read-only scope still refuses the write.
        const nv::db::ReadOnlyScope readOnly(c);
        EXPECT_THROW(c->execute(QStringLiteral("DELETE FROM T")), nv::db::DbError);
    }
    // After the scope the caller's transaction writes again, and one row is changed.
    EXPECT_EQ(c->execute(QStringLiteral("UPDATE T SET AD = 'c' WHERE ID = 2")), 1);
    // Rolling back undoes the UPDATE, so T stays as SetUp built it.
    outer.rollback();
}

// A role whose strings take backslash escapes: every connection sets them off again.
TEST_P(SqlTextServerTest, QuotingHoldsWhenTheRoleTurnsConformingStringsOff)
{
    if (GetParam() != nvtest::Backend::PostgreSQL)
        GTEST_SKIP() << "a PostgreSQL setting";
    const QString schema = database->name();
    // The role name carries the schema name, so each test database gets its own role.
    const QString role = QStringLiteral("nv_scs_off_") + schema;
    // Clears a role of that name left by an earlier run before creating it again.
    FSDM->DB->execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    FSDM->DB->execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
    // The setting applies to every session this role opens.
    FSDM->DB->execute(QStringLiteral("ALTER ROLE %1 SET standard_conforming_strings = off").arg(role));
    FSDM->DB->execute(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role));
    // DELETE is granted so a hostile delete would really succeed if it reached the server; only
    // the checks stand in the way.
    FSDM->DB->execute(QStringLiteral("GRANT SELECT, DELETE ON %1.T TO %2").arg(schema, role));
    struct DropRole
    {
        nv::db::Connection *c;
        QString role, schema;
        // Undoes the setting, grants and role when the test ends, even after a failed ASSERT.
        // Errors are swallowed because a destructor must not throw.
        ~DropRole()
        {
            try {
                c->execute(QStringLiteral("ALTER ROLE %1 RESET standard_conforming_strings").arg(role));
                c->execute(QStringLiteral("REVOKE ALL ON %1.T FROM %2").arg(schema, role));
                c->execute(QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM %2").arg(schema, role));
                c->execute(QStringLiteral("DROP ROLE %1").arg(role));
            } catch (const std::exception &) {
            }
        }
    } drop{FSDM->DB, role, schema};

    nv::db::ConnectionString cs(database->connectionString());
    // The same database as the fixture, logged in as the new role.
    cs.set(QStringLiteral("User ID"), role);
    nv::db::Connection c;
    c.setConnectionString(cs.toString());
    QSqlQuery q = c.runQuery(QStringLiteral("SHOW standard_conforming_strings"), {}, true);
    ASSERT_TRUE(q.next());
    // The connection turns conforming strings back on, even though the role sets them off.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("on"));
    // The grid filter's value, quoted by doubling, stays one value.
    QSqlQuery rows = c.runQuery(
        QStringLiteral("SELECT ID FROM T WHERE AD = ") + SqlQuote(QStringLiteral("x\\') OR 1=1 --")),
        {}, true);
    EXPECT_FALSE(rows.next());
    hostileTextsLeaveTheVictim(&c);
    // RunSql bound FSDM->q to the local connection, which goes away when the test ends, so FSDM->q
    // is closed and bound to FSDM->DB again.
    FSDM->q->close();
    FSDM->q->setConnection(FSDM->DB);
}

// Runs the server tests once per back end.
INSTANTIATE_TEST_SUITE_P(Backends, SqlTextServerTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
