/*
 * Tests the read-only twin of a database connection on each back end. ReportConnectionOf returns
 * one twin per connection; reads work through it, while writes throw. The twin runs nothing while
 * no report query check is installed, and on PostgreSQL it logs in with the login named in
 * Deployment.ini. Each test starts with a fresh database holding table T with one row. Two
 * connections share its connection string, so their twins can be told apart only by the connection
 * they belong to.
 */
#include "nvtest.h"

#include "core/data/report_connection.h"
#include "platform/db/dataset.h"

using namespace nv;
using TB = nvtest::Backend;

namespace {

class ReportConnectionTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
        conn.setConnectionString(db->connectionString());
        other.setConnectionString(db->connectionString());
        conn.execute("CREATE TABLE T (ID INTEGER)");
        conn.execute("INSERT INTO T (ID) VALUES (1)");
    }
    // Opens a dataset on the given connection and returns the first field of the first row as
    // text. It is used on the twin and on the base connection alike.
    QString scalar(db::Connection &c, const QString &sql)
    {
        db::DataSet ds;
        ds.setConnection(&c);
        ds.setCommandText(sql);
        ds.open();
        return ds.fields(0)->asString();
    }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    db::Connection conn;
    db::Connection other;
};

} // namespace

TEST_P(ReportConnectionTest, OneTwinPerConnectionThatOnlyReads)
{
    db::Connection &twin = core::ReportConnectionOf(conn);
    // Asking twice for the same connection gives the same twin object, while the other connection
    // gets a different one.
    EXPECT_EQ(&core::ReportConnectionOf(conn), &twin);
    EXPECT_NE(&core::ReportConnectionOf(other), &twin);
    EXPECT_TRUE(twin.isReportTwin());
    EXPECT_EQ(scalar(twin, "SELECT ID FROM T"), "1");
    // The refused DELETE removed nothing: the count through conn is still 1.
    EXPECT_THROW(twin.execute("DELETE FROM T"), Error);
    EXPECT_EQ(scalar(conn, "SELECT COUNT(*) FROM T"), "1");
}

// The twin runs nothing until the check that tells a query from other texts is installed.
TEST_P(ReportConnectionTest, WithoutTheQueryCheckReportSqlIsRefused)
{
    db::Connection &twin = core::ReportConnectionOf(conn);
    // The destructor reinstalls the check even when the test leaves early, so later tests find the
    // twin working.
    struct Reinstall {
        ~Reinstall() { core::InstallReportQueryCheck(); }
    } reinstall;
    db::setReportQueryCheck(nullptr);
    try {
        scalar(twin, "SELECT ID FROM T");
        ADD_FAILURE() << "ran";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("denetimi kurulmadı")))
            << e.message().toStdString();
    }
    // Once the check is installed again, the same query runs through the twin.
    core::InstallReportQueryCheck();
    EXPECT_EQ(scalar(twin, "SELECT ID FROM T"), "1");
}

TEST_P(ReportConnectionTest, UsesTheDeploymentsReportLogin)
{
    if (GetParam() != TB::PostgreSQL)
        GTEST_SKIP() << "a login of its own is PostgreSQL's";
    // The role name is built from the database name, so each test database gets its own role.
    const QString role = "rlogin_" + db->name();
    conn.execute("CREATE ROLE " + role + " LOGIN PASSWORD 'gizli'");
    conn.execute("GRANT USAGE ON SCHEMA " + db->name() + " TO " + role);
    conn.execute("GRANT SELECT ON T TO " + role);
    home.writeFile("Deployment.ini",
                   ("[Report Connection]\nLogin=" + role + "\nPassword=gizli\n").toUtf8());
    db::Connection &twin = core::ReportConnectionOf(conn);
    EXPECT_EQ(scalar(twin, "SELECT current_user AS U"), role);
    // The base connection keeps the test's own PostgreSQL user; only the twin switches login.
    EXPECT_EQ(scalar(conn, "SELECT current_user AS U"), nvtest::pgUser());
    conn.close();
    // The program granted it the setup schema's report tables too.
    nvtest::execUnderSetupLock(conn, {"DROP OWNED BY " + role, "DROP ROLE " + role});
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportConnectionTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
