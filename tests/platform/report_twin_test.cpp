/*
 * Checks, on every backend, the twin that `reportTwin()` gives for a connection: it must read,
 * including across the setup schema, but refuse every write. `createTables` builds table T with
 * three rows, adds one row keyed by a fresh GUID to the shared setup table and calls
 * `giveReportRole`, and `TearDown` deletes that row again. Each test then works through the twin
 * and the main connection `conn`. `openRows` counts rows, `rowsOfT` checks the data through
 * `conn`, and `folderFiles` shows whether any file appeared.
 */
#include "db_fixture.h"
#include "platform/db/dataset.h"

#include <QDir>
#include <QFile>
#include <QUuid>

using namespace nv::db;
using TB = nvtest::Backend;

namespace {

class ReportTwinTest : public BackendDbTest
{
protected:
    void createTables(const Dialect &d) override
    {
        // Column types come from the backend's dialect, so the same text builds T on SQLite and on
        // PostgreSQL; the three rows inserted are the count that every test expects.
        conn.execute("CREATE TABLE T (ID " + d.columnType(FieldKind::Integer) + ", AD "
                     + d.columnType(FieldKind::WideString, 30) + ")");
        conn.execute("INSERT INTO T (ID, AD) VALUES (1, 'bir'), (2, 'iki'), (3, 'üç')");
        // Tests in parallel share the setup schema: each row its own key.
        guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        QStringList setup{"CREATE TABLE IF NOT EXISTS KESRASETUP.RT_REPORTS (GUID "
                          + d.columnType(FieldKind::WideString, 50) + " NOT NULL, TITLE "
                          + d.columnType(FieldKind::WideString, 100) + ")"};
        // On PostgreSQL the schema has to exist before its table, so its statement is prepended to
        // run first.
        if (GetParam() == TB::PostgreSQL)
            setup.prepend("CREATE SCHEMA IF NOT EXISTS kesrasetup");
        // Several test processes may create the shared setup table at once, hence the lock.
        nvtest::execUnderSetupLock(conn, setup);
        conn.execute("INSERT INTO KESRASETUP.RT_REPORTS (GUID, TITLE) VALUES (:G, 'Rapor')",
                     {{"G", guid}});
        db->giveReportRole(conn);
    }
    void TearDown() override
    {
        // The row is only deleted while the connection is still open; a test that closed `conn`
        // leaves it in place.
        if (db && conn.isOpen())
            conn.execute("DELETE FROM KESRASETUP.RT_REPORTS WHERE GUID = :G", {{"G", guid}});
    }
    // Counts T through the main connection, not the twin, so it shows what is really stored.
    int rowsOfT()
    {
        DataSet ds;
        ds.setConnection(&conn);
        ds.setCommandText("SELECT COUNT(*) AS N FROM T");
        ds.open();
        return ds.fields(0)->asInteger();
    }
    // Opens the text on `c` as a dataset; the rows it gave.
    static int openRows(Connection *c, const QString &sql)
    {
        DataSet ds;
        ds.setConnection(c);
        ds.setCommandText(sql);
        ds.open();
        return ds.recordCount();
    }
    // Lists the files in the home folder and in the folder whose path is the home path followed by
    // "DB"; a write such as ATTACH or VACUUM INTO would add a file to one of them.
    QStringList folderFiles() const
    {
        return QDir(home.path()).entryList(QDir::Files | QDir::NoDotAndDotDot)
               + QDir(home.path() + "DB").entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // Braced, upper-case GUID of this test's row in the setup table; set in `createTables`, used
    // by the join test and by `TearDown`.
    QString guid;
};

} // namespace

TEST_P(ReportTwinTest, RefusesEveryWriteAndKeepsTheDataAndFolders)
{
    // Target of the ATTACH and VACUUM INTO texts; it must still be absent at the end.
    const QString out = QDir(home.path()).filePath("out.db");
    // Each text must be refused both by `execute` and when opened as a dataset; the ones that
    // start with SELECT hide the write after a first statement.
    QStringList refused = {
        "INSERT INTO T (ID, AD) VALUES (9, 'x')",
        "UPDATE T SET AD = 'y'",
        "DELETE FROM T",
        "CREATE TABLE T2 (A INTEGER)",
        "SELECT 1; DELETE FROM T",
        "SELECT 1; COMMIT; DELETE FROM T",
        // A backslash ends no string: the quote after it closes the literal.
        "SELECT 'a\\'; DELETE FROM T; --'",
    };
    if (GetParam() == TB::SQLite) {
        refused << "ATTACH DATABASE '" + out + "' AS X"
                << "DETACH DATABASE KESRASETUP"
                << "PRAGMA writable_schema = ON"
                << "PRAGMA query_only = OFF; DELETE FROM T"
                << "VACUUM INTO '" + out + "'";
    } else {
        // The function is created through the main connection; its body inserts into T, so calling
        // it from a plain SELECT is a write inside a read.
        conn.execute("CREATE FUNCTION " + db->name()
                     + ".ekle() RETURNS integer LANGUAGE sql AS "
                       "$f$ INSERT INTO T (ID, AD) VALUES (8, 'f') RETURNING ID $f$");
        // In C++ the second literal is E'\\', a single escaped backslash, so the quote after it
        // closes the string and DELETE is a statement of its own; in the first, the quote inside
        // the $q$ quoting opens no literal.
        refused << "SELECT $q$ ' $q$; DELETE FROM T; --'"
                << "SELECT E'\\\\'; DELETE FROM T; --'"
                << "SET TRANSACTION READ WRITE; DELETE FROM T"
                << "SET default_transaction_read_only = off; DELETE FROM T"
                << "WITH x AS (SELECT set_config('transaction_read_only', 'off', true)) "
                   "DELETE FROM T WHERE EXISTS (SELECT 1 FROM x)"
                << "SELECT ekle() AS N";
    }
    // Taken before the twin is first fetched, so a file that the twin itself or any refused text
    // leaves in either folder fails the comparison at the end.
    const QStringList before = folderFiles();
    Connection *twin = conn.reportTwin();
    for (const QString &sql : std::as_const(refused)) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_THROW(twin->execute(sql), nv::Error);
        EXPECT_THROW(openRows(twin, sql), nv::Error);
        // After a refusal the twin still reads.
        EXPECT_EQ(openRows(twin, "SELECT ID FROM T"), 3);
    }
    // Counted through `conn`: T still holds exactly its three rows.
    EXPECT_EQ(rowsOfT(), 3);
    EXPECT_EQ(folderFiles(), before);
    EXPECT_FALSE(QFile::exists(out));
}

// Two statements where SQLite takes one: a sentence that says so, not the engine's
// "not an error".
TEST_P(ReportTwinTest, TwoStatementsOnSQLiteAreToldAsSuch)
{
    if (GetParam() != TB::SQLite)
        GTEST_SKIP() << "PostgreSQL runs a text of several reads";
    // The same text goes to the main connection and to the twin; each must throw, but each gives
    // its own message.
    for (Connection *c : {&conn, conn.reportTwin()}) {
        try {
            openRows(c, "SELECT ID FROM T; SELECT AD FROM T");
            // Reached only when `openRows` did not throw.
            ADD_FAILURE() << "no error";
        } catch (const nv::Error &e) {
            // The twin refuses it before SQLite sees it, as any text that is no one query.
            if (c->isReportTwin())
                EXPECT_TRUE(e.message().contains(QString::fromUtf8("tek bir sorgu")))
                    << e.message().toStdString();
            else
                EXPECT_EQ(e.message(), QString::fromUtf8("SQL metni birden çok komut içeriyor; bir "
                                                         "seferde tek komut çalıştırılabilir."));
        }
    }
}

TEST_P(ReportTwinTest, ReadsJoinsWithTheSetupDatabaseAndRecursiveQueries)
{
    Connection *twin = conn.reportTwin();
    DataSet ds;
    ds.setConnection(twin);
    // T's three rows joined with the single setup row bound by `:G` give 3 × 1 = 3 rows, and ORDER
    // BY T.ID puts 'bir' first.
    ds.setCommandText("SELECT T.AD, R.TITLE FROM T, KESRASETUP.RT_REPORTS R "
                      "WHERE R.GUID = :G ORDER BY T.ID");
    ds.setParam("G", guid);
    ds.open();
    ASSERT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.fieldByName("AD")->asString(), "bir");
    EXPECT_EQ(ds.fieldByName("TITLE")->asString(), "Rapor");
    // The recursive part adds 1 while n < 5, yielding 1 to 5: five rows.
    EXPECT_EQ(openRows(twin, "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                             "WHERE n < 5) SELECT n FROM c"),
              5);
    // Field kinds come from the statement itself.
    DataSet kinds;
    kinds.setConnection(twin);
    kinds.setCommandText("SELECT ID, AD FROM T");
    kinds.open();
    EXPECT_TRUE(isIntegerKind(kinds.fieldByName("ID")->dataType()));
    EXPECT_TRUE(isTextKind(kinds.fieldByName("AD")->dataType()));
    // The main connection still writes, and the twin sees it.
    conn.execute("INSERT INTO T (ID, AD) VALUES (4, 'dört')");
    EXPECT_EQ(openRows(twin, "SELECT ID FROM T"), 4);
    // The twin runs none of the connection's own steps and closes with it.
    EXPECT_EQ(conn.reportTwin(), twin);
    EXPECT_TRUE(twin->isOpen());
    conn.close();
    EXPECT_FALSE(twin->isOpen());
}

// The twin binds a statement's values as the connection does: a time of day, a date-time, a
// day, text, a number; read whole, its first rows only, or in the background.
TEST_P(ReportTwinTest, BindsValuesAsTheConnectionDoes)
{
    const Dialect &d = conn.dialect();
    // Row 1 is (06:30, `when`) and row 2 is (07:00, a day later), so each case below picks out
    // only row 1.
    conn.execute("CREATE TABLE ZAMAN (ID INTEGER, SAAT " + d.columnType(FieldKind::Time) + ", AN "
                 + d.columnType(FieldKind::DateTime) + ")");
    const QTime at(6, 30);
    const QDateTime when(QDate(2026, 12, 17), QTime(21, 5, 9));
    conn.execute("INSERT INTO ZAMAN (ID, SAAT, AN) VALUES (1, :S, :A), (2, :S2, :A2)",
                 {{"S", at}, {"A", when}, {"S2", QTime(7, 0)}, {"A2", when.addDays(1)}});
    const struct {
        const char *where;
        QVariant value;
    } cases[] = {
        {"SAAT = :V", at},
        {"AN = :V", when},
        {"AN < :V", when.date().addDays(1)},
        {"ID = :V", 1},
        {"CAST(ID AS VARCHAR(5)) = :V", QString("1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        for (Connection *on : {&conn, conn.reportTwin()}) {
            // Mode 0 reads all rows, mode 1 caps the dataset at one record, mode 2 fetches in the
            // background.
            for (const int mode : {0, 1, 2}) {
                SCOPED_TRACE(on == &conn ? "connection" : "twin");
                SCOPED_TRACE(mode == 0 ? "whole" : mode == 1 ? "first rows" : "background");
                DataSet ds;
                ds.setConnection(on);
                ds.setMaxRecords(mode == 1 ? 1 : 0);
                ds.setBackgroundFetch(mode == 2);
                ds.setCommandText(QString("SELECT ID FROM ZAMAN WHERE ") + c.where + " ORDER BY ID");
                ds.setParam("V", c.value);
                ASSERT_NO_THROW(ds.open());
                // Waiting first makes the background mode finish before the count; its errors
                // surface in `fetchError`, not as an exception from `open`.
                ds.waitForFetched();
                EXPECT_TRUE(ds.fetchError().isEmpty()) << ds.fetchError().toStdString();
                ASSERT_EQ(ds.recordCount(), 1);
                EXPECT_EQ(ds.fieldByName("ID")->asInteger(), 1);
            }
        }
    }
}

TEST_P(ReportTwinTest, RunsNoneOfTheConnectionsOpenSteps)
{
    int steps = 0;
    // `conn` is closed before the hooks are set, so nothing here reopens it; the twin reaches T
    // through its own session, and `steps` stays 0 only if neither hook runs.
    conn.close();
    conn.onAfterConnect = [&](Connection &) { ++steps; };
    conn.addOpenStep("count", [&](Connection &) { ++steps; });
    EXPECT_EQ(openRows(conn.reportTwin(), "SELECT ID FROM T"), 3);
    EXPECT_EQ(steps, 0);
}

TEST_P(ReportTwinTest, ComesBackAfterTheServerEndedItsSession)
{
    Connection *twin = conn.reportTwin();
    EXPECT_EQ(openRows(twin, "SELECT ID FROM T"), 3);
    // On PostgreSQL the twin's server process is ended from `conn`, which waits up to 10000 ms for
    // it to go; on SQLite the twin is closed directly.
    if (GetParam() == TB::PostgreSQL) {
        DataSet pid;
        pid.setConnection(twin);
        pid.setCommandText("SELECT pg_backend_pid() AS P");
        pid.open();
        DataSet end;
        end.setConnection(&conn);
        end.setCommandText("SELECT pg_terminate_backend(:P, 10000) AS OK");
        end.setParam("P", pid.fields(0)->asInteger());
        end.open();
        ASSERT_TRUE(end.fields(0)->asBoolean());
    } else {
        twin->close();
    }
    // The next read has to open a new session by itself and still see the three rows.
    EXPECT_EQ(openRows(twin, "SELECT ID FROM T"), 3);
}

TEST_P(ReportTwinTest, ReportLoginWithSelectRightsOnlyReadsNoServerFiles)
{
    if (GetParam() != TB::PostgreSQL)
        GTEST_SKIP() << "a login of its own is PostgreSQL's";
    // One role per test database, so parallel runs do not clash; it may only use the two schemas
    // and select from T.
    const QString role = "rdonly_" + db->name();
    nvtest::execUnderSetupLock(conn, {"CREATE ROLE " + role + " LOGIN PASSWORD 'x'",
                                      "GRANT USAGE ON SCHEMA " + db->name() + ", kesrasetup TO "
                                          + role,
                                      "GRANT SELECT ON T TO " + role});
    const QString file = QDir(home.path()).filePath("copy.txt");
    {
        Connection *twin = conn.reportTwin();
        twin->setReportLogin(role, "x");
        DataSet who;
        who.setConnection(twin);
        who.setCommandText("SELECT current_user AS U");
        who.open();
        EXPECT_EQ(who.fields(0)->asString(), role);
        EXPECT_EQ(openRows(twin, "SELECT ID FROM T"), 3);
        // Writing a server file with COPY and reading one with pg_read_file both need rights this
        // role was never given.
        for (const QString &sql : {"COPY (SELECT 1) TO '" + file + "'",
                                   QString("SELECT pg_read_file('PG_VERSION') AS V")}) {
            SCOPED_TRACE(sql.toStdString());
            EXPECT_THROW(openRows(twin, sql), nv::Error);
        }
        // The twin's session under this login ends before the role is dropped.
        twin->close();
    }
    EXPECT_FALSE(QFile::exists(file));
    // DROP OWNED BY also revokes the grants made to the role, which lets DROP ROLE go through.
    nvtest::execUnderSetupLock(conn, {"DROP OWNED BY " + role, "DROP ROLE " + role});
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportTwinTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
