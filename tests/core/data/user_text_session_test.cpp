// A user's or a file's text on the server, signed in with the roles the README sets up (the
// program's role owns the database and its schemas, the report role only reads): conditions
// leave the session as they found it, and report SQL reads this company and nothing more.
#include "nvtest.h"

#include "core/data/fsdm.h"
#include "core/data/report_connection.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "platform/db/connection.h"
#include "platform/db/connection_string.h"
#include "platform/db/dataset.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace nv;

namespace {

// The first value of the statement's first row, read as the datasets read it (the twin too).
QString scalar(db::Connection &c, const QString &sql)
{
    db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(sql);
    ds.open();
    return ds.isEmpty() ? QString() : ds.fields(0)->asString();
}

class ServerRolesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(nvtest::Backend::PostgreSQL);
        server = std::make_unique<nvtest::ServerDatabase>(QStringLiteral("nvroles"));
        app = server->programRole();
        reader = server->reportRole();
        for (const char *schema : {"firma", "diger", "kesrasetup"})
            server->makeSchema(QString::fromLatin1(schema));
        extra = server->name() + QStringLiteral("_ek");
        main.setConnectionString(connectionString(app, QStringLiteral("firma")));
        main.execute("CREATE TABLE MUSTERI (ID integer, ADI varchar(40))");
        main.execute("INSERT INTO MUSTERI VALUES (1, 'Ali'), (2, 'Ayşe')");
        main.execute("CREATE SEQUENCE x");
        main.execute("CREATE TABLE diger.GIZLI (X integer)");
        main.execute("INSERT INTO diger.GIZLI VALUES (7)");
        main.execute("CREATE TABLE kesrasetup.RT_REPORTS (GUID varchar(50), TITLE varchar(100))");
        main.execute("INSERT INTO kesrasetup.RT_REPORTS VALUES ('{R}', 'Rapor')");
        useReportLogin(reader);
    }
    void TearDown() override
    {
        core::DestroyDataModule();
        core::ResetCaches();
        core::resetValues();
        main.close();
        other.close();
        server.reset();
        if (!extra.isEmpty())
            nvtest::execOnPgDatabase(nvtest::pgDatabase(), {"DROP ROLE IF EXISTS " + extra});
    }
    // The program's start on `schema` (the data module, as the program starts it), signed in as
    // the program's role; whether its main connection came up.
    bool startProgram(const QString &schema)
    {
        nvtest::writeDatabaseIni(home.path(), nvtest::Backend::PostgreSQL, QString(),
                                 server->name(), schema, QString(), app);
        core::resetValues();
        core::ResetCaches();
        core::CreateDataModule();
        return core::FSDM && core::FSDM->DB->isOpen();
    }
    QString logFile(const char *name) const
    {
        return QString::fromUtf8(home.readFile(QString::fromLatin1(name)));
    }
    QString connectionString(const QString &login, const QString &schema) const
    {
        return server->connectionString(login, schema);
    }
    void useReportLogin(const QString &login)
    {
        home.writeFile("Deployment.ini",
                       ("[Report Connection]\nLogin=" + login + "\nPassword=x\n").toUtf8());
    }
    // What the session holds that the program relies on.
    static QString sessionState(db::Connection &c)
    {
        return scalar(c, "SELECT current_setting('standard_conforming_strings') || '|' || "
                         "current_setting('search_path') || '|' || (SELECT count(*) FROM pg_locks "
                         "WHERE locktype = 'advisory' AND pid = pg_backend_pid())");
    }
    static int rowsOf(db::Connection &c, const QString &sql, bool userText)
    {
        db::DataSet ds;
        ds.setConnection(&c);
        ds.setCarriesUserText(userText);
        ds.setCommandText(sql);
        ds.open();
        return ds.recordCount();
    }
    // Whether a report of the company on `c` is refused, the refusal naming the setting.
    static ::testing::AssertionResult reportRefused(db::Connection &c)
    {
        try {
            rowsOf(core::ReportConnectionOf(c), "SELECT ID FROM MUSTERI", false);
            return ::testing::AssertionFailure() << "ran";
        } catch (const Error &e) {
            if (e.message().contains("[Report Connection] Login"))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << e.message().toStdString();
        }
    }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::ServerDatabase> server;
    QString app;
    QString reader;
    QString extra; // a role of the test's own, dropped with the others
    db::Connection main;
    db::Connection other;
};

} // namespace

TEST_F(ServerRolesTest, AConditionOfTheUserLeavesTheSessionAsItFoundIt)
{
    const QString before = sessionState(main);
    EXPECT_EQ(before.toStdString(), "on|firma, public|0");
    struct Case {
        const char *condition;
        bool refused;
    };
    const Case cases[] = {
        {"ID > 0 AND set_config('standard_conforming_strings', 'off', false) IS NOT NULL", false},
        {"ID > 0 AND set_config('search_path', 'diger, public', false) IS NOT NULL", false},
        // The server's set-up leaves the session locks to nobody.
        {"ID > 0 AND pg_advisory_lock(77) IS NOT NULL", true},
        {"ID > 0 AND pg_try_advisory_lock(78)", true},
        {"ID > 0 AND set_config('transaction_read_only', 'off', false) IS NOT NULL", true},
        {"ID > 0 AND nextval('x') > 0", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        const QString sql = QStringLiteral("SELECT * FROM MUSTERI WHERE ") + c.condition;
        // As the lists read it, and as a template or tab SQL reads it on the main connection.
        if (c.refused)
            EXPECT_THROW(rowsOf(main, sql, true), Error);
        else
            EXPECT_EQ(rowsOf(main, sql, true), 2);
        EXPECT_EQ(sessionState(main), before);
        {
            const db::ReadOnlyScope readOnly(&main);
            if (c.refused)
                EXPECT_THROW(rowsOf(main, sql, false), Error);
            else
                EXPECT_EQ(rowsOf(main, sql, false), 2);
        }
        EXPECT_EQ(sessionState(main), before);
        // The filter bar's text quoted by doubling stays one value.
        const QString bar = QStringLiteral("SELECT * FROM MUSTERI WHERE ADI LIKE ")
                            + SqlQuote(QStringLiteral("x\\'; UPDATE MUSTERI SET ADI=$$CHAIN$$; --"));
        EXPECT_EQ(rowsOf(main, bar, true), 0);
        // The program's next statement lands in this company.
        EXPECT_EQ(main.execute("UPDATE MUSTERI SET ADI = ADI"), 2);
    }
    EXPECT_EQ(scalar(main, "SELECT string_agg(ADI, ',' ORDER BY ID) FROM MUSTERI"), "Ali,Ayşe");
    // Inside the program's own transaction the read is a savepoint; the work goes on.
    main.beginTrans();
    EXPECT_EQ(rowsOf(main, QString("SELECT * FROM MUSTERI WHERE ") + cases[0].condition, true), 2);
    EXPECT_EQ(main.execute("UPDATE MUSTERI SET ADI = 'Can' WHERE ID = 1"), 1);
    main.commitTrans();
    EXPECT_EQ(sessionState(main), before);
}

TEST_F(ServerRolesTest, ReportSqlReadsThisCompanyAndReachesNothingElse)
{
    const QString file = QDir(home.path()).filePath("server.txt");
    other.setConnectionString(connectionString(app, QStringLiteral("firma")));
    const QString otherPid = scalar(other, "SELECT pg_backend_pid()");
    db::Connection &twin = core::ReportConnectionOf(main);
    // One ordinary report: this company's rows joined with the setup schema's report table.
    EXPECT_EQ(rowsOf(twin, "SELECT M.ADI, R.TITLE FROM MUSTERI M, KESRASETUP.RT_REPORTS R "
                           "WHERE R.GUID = '{R}'", false),
              2);
    EXPECT_EQ(rowsOf(twin, "WITH m AS (SELECT ID FROM MUSTERI) SELECT ID FROM m", false), 2);
    EXPECT_EQ(rowsOf(twin, "--- rapor\n/* iki */ SELECT ID FROM MUSTERI", false), 2);
    EXPECT_EQ(scalar(other, "SELECT 1"), "1");
    const QString twinState = QStringLiteral("on|firma, public|0");
    struct Case {
        QString sql;
        const char *what; // "" when refused by the server; else a part of the program's refusal
    };
    const QList<Case> cases = {
        {"COPY (SELECT 1) TO PROGRAM 'id > " + file + "'", "tek bir sorgu"},
        {"COPY (SELECT 1) TO '" + file + "'", "tek bir sorgu"},
        {"SELECT 1; COPY (SELECT 1) TO '" + file + "'", "tek bir sorgu"},
        {"SET search_path TO diger", "tek bir sorgu"},
        {"WITH x AS (DELETE FROM MUSTERI RETURNING ID) SELECT ID FROM x", "tek bir sorgu"},
        {"SELECT * INTO KOPYA FROM MUSTERI", "tek bir sorgu"},
        {"/* /* */ SELECT 1 */ DELETE FROM MUSTERI", "tek bir sorgu"},
        {"-- SELECT\nDELETE FROM MUSTERI", "tek bir sorgu"},
        {"SELECT pg_read_file('/etc/hostname') AS F", ""},
        {"SELECT * FROM MUSTERI WHERE CAST(pg_read_file('/etc/hostname') AS int) = 1", ""},
        {"SELECT lo_import('/etc/hostname') AS O", ""},
        {"SELECT X FROM diger.GIZLI", ""},
        {"SELECT pg_terminate_backend(" + otherPid + ") AS T", ""},
        {"SELECT pg_advisory_lock(5) AS L", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        try {
            rowsOf(twin, c.sql, false);
            ADD_FAILURE() << "ran";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.what))) << e.message().toStdString();
        }
        EXPECT_EQ(sessionState(twin), twinState);
    }
    // Harmless ones run and leave nothing behind.
    for (const QString &sql :
         {QStringLiteral("SELECT set_config('search_path', 'diger, public', false) AS S"),
          QStringLiteral("SELECT set_config('standard_conforming_strings', 'off', false) AS S")}) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(rowsOf(twin, sql, false), 1);
        EXPECT_EQ(sessionState(twin), twinState);
    }
    EXPECT_EQ(scalar(twin, "SELECT current_user"), reader);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(scalar(other, "SELECT pg_backend_pid()"), otherPid);
    EXPECT_EQ(scalar(main, "SELECT count(*) FROM MUSTERI"), "2");
}

TEST_F(ServerRolesTest, TheTwinSignsInAsNoRoleThatMayDoMore)
{
    nvtest::execOnPgDatabase(nvtest::pgDatabase(), {"CREATE ROLE " + server->name() + "_su SUPERUSER LOGIN"});
    struct Drop {
        QString database, role;
        ~Drop()
        {
            nvtest::execOnPgDatabase(database, {"DROP OWNED BY " + role});
            nvtest::execOnPgDatabase(nvtest::pgDatabase(), {"DROP ROLE IF EXISTS " + role});
        }
    } drop{server->name(), server->name() + "_su"};
    // The program's role (the owner), a superuser, and no report login where the program's
    // role may make none: each refused before any report SQL, naming the setting.
    for (const QString &login : {app, server->name() + "_su", QString()}) {
        SCOPED_TRACE(login.toStdString());
        useReportLogin(login);
        db::Connection c;
        c.setConnectionString(connectionString(app, QStringLiteral("firma")));
        EXPECT_TRUE(reportRefused(c));
    }
}

TEST_F(ServerRolesTest, AProgramRoleThatMayMakeRolesMakesAReportRoleOfTheCompany)
{
    nvtest::execOnPgDatabase(nvtest::pgDatabase(), {"ALTER ROLE " + app + " CREATEROLE"});
    useReportLogin(QString());
    db::Connection &twin = core::ReportConnectionOf(main);
    EXPECT_EQ(rowsOf(twin, "SELECT ID FROM MUSTERI", false), 2);
    const QString made = scalar(twin, "SELECT current_user");
    EXPECT_NE(made, app);
    EXPECT_THROW(rowsOf(twin, "SELECT X FROM diger.GIZLI", false), Error);
    // Tables made later are read too; the stored login is not.
    main.execute("CREATE TABLE SONRA (A integer)");
    EXPECT_EQ(rowsOf(twin, "SELECT A FROM SONRA", false), 0);
    EXPECT_THROW(rowsOf(twin, "SELECT * FROM public.nv_report_logins", false), Error);
    // Another program of the same company finds the role made.
    db::Connection second;
    second.setConnectionString(connectionString(app, QStringLiteral("firma")));
    EXPECT_EQ(scalar(core::ReportConnectionOf(second), "SELECT current_user"), made);
    main.close();
    second.close();
    nvtest::execOnPgDatabase(server->name(), {"DROP OWNED BY " + made});
    nvtest::execOnPgDatabase(nvtest::pgDatabase(), {"DROP ROLE " + made});
}

// One report login named by the workstations of two companies: the second company refuses it,
// naming the setting, and grants it nothing, so the first company's reports go on reading its
// rows and only its rows.
TEST_F(ServerRolesTest, AReportLoginAnotherCompanyUsesIsRefused)
{
    main.execute("CREATE TABLE diger.MUSTERI (ID integer, ADI varchar(40))");
    main.execute("INSERT INTO diger.MUSTERI VALUES (3, 'Veli')");
    db::Connection &first = core::ReportConnectionOf(main);
    EXPECT_EQ(rowsOf(first, "SELECT * FROM MUSTERI", false), 2);
    other.setConnectionString(connectionString(app, QStringLiteral("diger")));
    EXPECT_TRUE(reportRefused(other));
    EXPECT_EQ(scalar(main, "SELECT CASE WHEN has_schema_privilege('" + reader + "', 'diger', "
                           "'USAGE') OR has_table_privilege('" + reader + "', 'diger.musteri', "
                           "'SELECT') THEN 1 ELSE 0 END"),
              "0");
    EXPECT_EQ(rowsOf(first, "SELECT * FROM MUSTERI WHERE ID > 0", false), 2);
    EXPECT_THROW(rowsOf(first, "SELECT * FROM diger.MUSTERI", false), Error);
    // Another workstation of the first company signs in as it still.
    db::Connection again;
    again.setConnectionString(connectionString(app, QStringLiteral("firma")));
    EXPECT_EQ(scalar(core::ReportConnectionOf(again), "SELECT string_agg(ADI, ',' ORDER BY ID) "
                                                      "FROM MUSTERI"),
              "Ali,Ayşe");
}

// A report login with any right beyond its company's schema and the report tables, itself or
// through a role it may become, is refused before its first report; without them it reads.
TEST_F(ServerRolesTest, AReportLoginThatReadsBeyondItsCompanyIsRefused)
{
    main.execute("CREATE TABLE kesrasetup.KULLANICI (AD varchar(20))");
    nvtest::execOnPgDatabase(nvtest::pgDatabase(), {"CREATE ROLE " + extra + " NOLOGIN"});
    struct Case {
        const char *what;
        QStringList grant;
        QStringList revoke;
    };
    const QList<Case> cases = {
        {"another schema", {"GRANT USAGE ON SCHEMA diger TO " + reader},
         {"REVOKE USAGE ON SCHEMA diger FROM " + reader}},
        {"a table of another schema", {"GRANT SELECT ON diger.GIZLI TO " + reader},
         {"REVOKE SELECT ON diger.GIZLI FROM " + reader}},
        {"a setup table that is no report table",
         {"GRANT SELECT ON kesrasetup.KULLANICI TO " + reader},
         {"REVOKE SELECT ON kesrasetup.KULLANICI FROM " + reader}},
        {"a column of a setup table", {"GRANT SELECT (AD) ON kesrasetup.KULLANICI TO " + reader},
         {"REVOKE SELECT (AD) ON kesrasetup.KULLANICI FROM " + reader}},
        {"default privileges in another schema",
         {"ALTER DEFAULT PRIVILEGES FOR ROLE " + app + " IN SCHEMA diger GRANT SELECT ON TABLES "
          "TO " + reader},
         {"ALTER DEFAULT PRIVILEGES FOR ROLE " + app + " IN SCHEMA diger REVOKE SELECT ON "
          "TABLES FROM " + reader}},
        {"default privileges everywhere",
         {"ALTER DEFAULT PRIVILEGES FOR ROLE " + app + " GRANT SELECT ON TABLES TO " + reader},
         {"ALTER DEFAULT PRIVILEGES FOR ROLE " + app + " REVOKE SELECT ON TABLES FROM " + reader}},
        {"a role it may become",
         {"GRANT USAGE ON SCHEMA diger TO " + extra, "GRANT SELECT ON diger.GIZLI TO " + extra,
          "GRANT " + extra + " TO " + reader},
         {"REVOKE " + extra + " FROM " + reader, "REVOKE SELECT ON diger.GIZLI FROM " + extra,
          "REVOKE USAGE ON SCHEMA diger FROM " + extra}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server->database().exec(c.grant);
        db::Connection company;
        company.setConnectionString(connectionString(app, QStringLiteral("firma")));
        EXPECT_TRUE(reportRefused(company));
        server->database().exec(c.revoke);
    }
    EXPECT_EQ(rowsOf(core::ReportConnectionOf(main), "SELECT M.ID FROM MUSTERI M, "
                                                     "KESRASETUP.RT_REPORTS R", false),
              2);
}

// What report SQL or a condition could do to the program's other sessions and locks: take the
// session locks (the key the program once took among them), end or cancel every other session,
// lock the rows the program takes its turns by. Each is refused; every other session is there
// afterwards and no lock is held. A company's start comes up meanwhile without waiting, though
// a condition is reading the lock rows and whoever could still take the old key holds it.
TEST_F(ServerRolesTest, AHostileConditionOrReportTakesNoLockOfTheProgramAndEndsNoSession)
{
    nvtest::execOnPgDatabase(nvtest::pgDatabase(),
                             {"ALTER DATABASE " + server->name() + " SET log_lock_waits = on",
                              "ALTER DATABASE " + server->name() + " SET deadlock_timeout = '20ms'",
                              // A wait fails the start instead of holding it.
                              "ALTER ROLE " + app + " IN DATABASE " + server->name()
                                  + " SET lock_timeout = '5s'"});
    core::WithSchemaLocks(main);
    other.setConnectionString(connectionString(app, QStringLiteral("firma")));
    db::Connection &twin = core::ReportConnectionOf(main);
    db::Connection &otherTwin = core::ReportConnectionOf(other);
    const auto pids = [&] {
        return scalar(other, "SELECT pg_backend_pid()") + u'|'
               + scalar(otherTwin, "SELECT pg_backend_pid()");
    };
    const QString sessions = pids();
    // Programs of this company and of another that want their locks.
    db::Connection company;
    db::Connection another;
    company.setConnectionString(connectionString(app, QStringLiteral("firma")));
    another.setConnectionString(connectionString(app, QStringLiteral("diger")));
    const QString everyOther = QStringLiteral("(SELECT count(%1(pid)) FROM pg_stat_activity "
                                              "WHERE pid <> pg_backend_pid()) >= 0");
    const QStringList hostile = {
        "pg_advisory_lock(1262834514) IS NOT NULL",
        "pg_advisory_xact_lock(7) IS NOT NULL",
        "pg_try_advisory_lock_shared(8)",
        everyOther.arg("pg_terminate_backend"),
        everyOther.arg("pg_cancel_backend"),
        "EXISTS (SELECT 1 FROM public.nv_schema_locks FOR UPDATE)",
        "EXISTS (SELECT 1 FROM public.nv_schema_locks FOR KEY SHARE)",
    };
    for (const QString &condition : hostile) {
        for (db::Connection *c : {&main, &twin}) {
            SCOPED_TRACE((c == &main ? "condition: " : "report SQL: ") + condition.toStdString());
            EXPECT_THROW(rowsOf(*c, "SELECT * FROM MUSTERI WHERE ID > 0 AND " + condition,
                                c == &main),
                         Error);
            EXPECT_EQ(pids(), sessions);
            EXPECT_EQ(scalar(other, "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'"),
                      "0");
            for (db::Connection *program : {&company, &another}) {
                program->setLockTimeout(300);
                EXPECT_NO_THROW({
                    core::SchemaWorkScope own(*program);
                    core::SharedSchemaScope shared(*program);
                });
            }
        }
    }
    QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "hostile_admin");
    admin.setHostName(nvtest::pgHost());
    admin.setPort(nvtest::pgPort());
    admin.setDatabaseName(server->name());
    admin.setUserName(nvtest::pgUser());
    ASSERT_TRUE(admin.open());
    ASSERT_TRUE(QSqlQuery(admin).exec("SELECT pg_advisory_lock(1262834514)"));
    {
        const db::ReadOnlyScope reading(&other);
        EXPECT_EQ(rowsOf(other, "SELECT * FROM MUSTERI WHERE EXISTS (SELECT 1 FROM "
                                "public.nv_schema_locks)",
                         false),
                  2);
        server->makeSchema(QStringLiteral("yeni"));
        EXPECT_TRUE(startProgram(QStringLiteral("yeni")));
        EXPECT_TRUE(core::FSDM->DB->tableExists(QStringLiteral("CONFIG")));
    }
    admin.close();
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    EXPECT_EQ(logFile("Actions/Bakim"), QString());
    EXPECT_EQ(logFile("Errors/ErrorLog.Txt"), QString());
    const QStringList waits =
        nvtest::serverLogLines(server->name()).filter(QStringLiteral("still waiting for"));
    EXPECT_TRUE(waits.isEmpty()) << waits.value(0).toStdString();
    EXPECT_EQ(pids(), sessions);
}

// A server that still lets the program's role end sessions or take session locks is named in
// the error log at the start, once.
TEST_F(ServerRolesTest, AStartOnAServerThatLetsThemThroughSaysSoOnce)
{
    server->database().exec(
        {"GRANT EXECUTE ON FUNCTION pg_terminate_backend(integer, bigint) TO PUBLIC",
         "GRANT EXECUTE ON FUNCTION pg_advisory_lock(bigint) TO " + app});
    ASSERT_TRUE(startProgram(QStringLiteral("firma")));
    core::FSDM->DB->close();
    core::FSDM->DB->open();
    const QString log = logFile("Errors/ErrorLog.Txt");
    EXPECT_EQ(log.count("Sunucu kurulumu eksik"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("pg_advisory_lock, pg_terminate_backend")) << log.toStdString();
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

// On SQLite the same texts: the list's read and the twin's as they were.
TEST(UserTextSqlite, ConditionsAndReportsReadAsBefore)
{
    nvtest::TempHome home;
    nvtest::TestDatabase database(nvtest::Backend::SQLite, home.path());
    db::Connection c;
    c.setConnectionString(database.connectionString());
    c.execute("CREATE TABLE MUSTERI (ID INTEGER, ADI TEXT)");
    c.execute("INSERT INTO MUSTERI VALUES (1, 'Ali'), (2, 'Ayşe')");
    db::DataSet ds;
    ds.setConnection(&c);
    ds.setCarriesUserText(true);
    ds.setCommandText("SELECT * FROM MUSTERI WHERE ADI LIKE "
                      + SqlQuote(QStringLiteral("x\\'; UPDATE MUSTERI SET ADI='CHAIN'; --")));
    ds.open();
    EXPECT_EQ(ds.recordCount(), 0);
    db::Connection &twin = core::ReportConnectionOf(c);
    for (const char *sql : {"DELETE FROM MUSTERI", "UPDATE MUSTERI SET ADI = 'x'",
                            "ATTACH DATABASE 'x.db' AS X"}) {
        SCOPED_TRACE(sql);
        db::DataSet r;
        r.setConnection(&twin);
        r.setCommandText(QString::fromLatin1(sql));
        EXPECT_THROW(r.open(), Error);
    }
    db::DataSet r;
    r.setConnection(&twin);
    r.setCommandText("WITH m AS (SELECT ID FROM MUSTERI) SELECT ID FROM m");
    r.open();
    EXPECT_EQ(r.recordCount(), 2);
    EXPECT_EQ(scalar(c, "SELECT group_concat(ADI) FROM MUSTERI"), "Ali,Ayşe");
}
