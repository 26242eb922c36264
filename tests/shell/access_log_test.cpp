// The access log ERISIM on both back ends: one row per user, "P" then "A", bound values.
#include "core/data/fsdm.h"
#include "core/data/schema_upkeep.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "nvtest.h"
#include "shell/access_log.h"

using namespace nv::core;
using namespace nv::shell;

namespace {

// Reads the whole ERISIM table back and adds users, so each test can check the rows LogUserAccess
// writes.
class AccessLogTest : public nvtest::ModuleTest
{
protected:
    // TARIH and SAAT both read as date-times: date holds the day at midnight, and time holds the
    // time of day on 1899-12-30 (see 281-282).
    struct LogRow
    {
        int userId;
        int branchId;
        QDateTime date;
        QDateTime time;
        QString status;
    };
    QList<LogRow> rows() const
    {
        QList<LogRow> out;
        // Ordering by ERISIMID lists the rows in key order, which the tests index as first, second
        // and third.
        auto q = OpenAdHocQuery("SELECT USERID,SUBEID,TARIH,SAAT,STATU FROM ERISIM ORDER BY ERISIMID");
        for (; !q->eof(); q->next())
            out.append({q->fieldByName("USERID")->asInteger(), q->fieldByName("SUBEID")->asInteger(),
                        q->fieldByName("TARIH")->asDateTime(), q->fieldByName("SAAT")->asDateTime(),
                        q->fieldByName("STATU")->asString()});
        return out;
    }
    // The code goes in as a bound value for both KODU and ADI, so a quote in it (O'NEIL) needs no
    // escaping. The new user's id is taken as the highest USERID.
    int addUser(const QString &code) const
    {
        FSDM->DB->execute("INSERT INTO \"user\" (KODU,ADI) VALUES (:k,:k)", {{"k", code}});
        return SqlLookup("SELECT MAX(USERID) FROM \"user\"").toInt();
    }
};

TEST_P(AccessLogTest, TheHookMakesTheTableWithItsKey)
{
    // The table is dropped after the hooks are installed, so only accessLogTables can bring it
    // back with its ERISIMID key.
    InstallShellHooks();
    RunSql("DROP TABLE ERISIM");
    ASSERT_FALSE(TableExists("ERISIM"));
    hooks().accessLogTables();
    EXPECT_TRUE(TableExists("ERISIM"));
    EXPECT_TRUE(FSDM->DB->columnExists("ERISIM", "ERISIMID"));
    // Twice is harmless.
    hooks().accessLogTables();
    EXPECT_TRUE(rows().isEmpty());
}

TEST_P(AccessLogTest, OneRowPerUserShownThenSignedInWithDateTimeAndBranch)
{
    const int id = addUser("AHMET");
    FSDM->User = "AHMET";
    const QDateTime shown(QDate(2026, 3, 4), QTime(9, 5, 7, 450));
    // "P" and then "A" for the same user leave a single row, now status A with the later date,
    // time and branch 3. The second call updates the row rather than adding one.
    LogUserAccess("P", shown);
    gv().UserBranchId = "3";
    const QDateTime signedIn(QDate(2026, 3, 5), QTime(23, 59, 58));
    LogUserAccess("A", signedIn);

    const auto log = rows();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].userId, id);
    EXPECT_EQ(log[0].branchId, 3);
    EXPECT_EQ(log[0].status, "A");
    // 2026-03-05 23:59:58 is split into 2026-03-05 00:00 for TARIH and 23:59:58 on 1899-12-30 for
    // SAAT.
    EXPECT_EQ(log[0].date, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_EQ(log[0].time, QDateTime(QDate(1899, 12, 30), QTime(23, 59, 58)));

    // Another user gets a row of his own; nobody signed in is user 0, an empty branch 0.
    addUser("AYSE");
    FSDM->User = "AYSE";
    // A cleared branch is stored as 0, and a cleared user name as user id 0.
    gv().UserBranchId.clear();
    LogUserAccess("P", shown);
    FSDM->User.clear();
    LogUserAccess("P", shown);
    const auto after = rows();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[1].branchId, 0);
    // The 450 milliseconds of 09:05:07.450 are dropped, so the stored time is 09:05:07.
    EXPECT_EQ(after[1].time, QDateTime(QDate(1899, 12, 30), QTime(9, 5, 7)));
    EXPECT_EQ(after[2].userId, 0);
}

TEST_P(AccessLogTest, ValuesAreBoundNotPastedIntoTheStatement)
{
    addUser("O'NEIL");
    FSDM->User = "O'NEIL";
    // A branch text that is not a number is stored as 0, and the quoted user name still resolves
    // to the new user's id.
    gv().UserBranchId = "1 OR 1=1";
    LogUserAccess("A");
    const auto log = rows();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].userId, SqlLookup("SELECT MAX(USERID) FROM \"user\"").toInt());
    EXPECT_GT(log[0].userId, 0);
    EXPECT_EQ(log[0].branchId, 0);
}

TEST_P(AccessLogTest, TheSettingOffWritesNothing)
{
    // Erisimleri izle set to '0' in CONFIG turns logging off: LogUserAccess writes nothing and
    // does not recreate the dropped table.
    RunSql("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES "
           "('SANTRAL','Sistem','Erisimleri izle','0')");
    RunSql("DROP TABLE ERISIM");
    LogUserAccess("P");
    EXPECT_FALSE(TableExists("ERISIM"));
}

INSTANTIATE_TEST_SUITE_P(Backends, AccessLogTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
