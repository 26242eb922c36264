// The transaction log of the main connection and the long-statement log of the setup
// connection, on both back ends. On PostgreSQL each test gets a database of its own, so that its
// KESRASETUP schema is its own too.
#include "core/data/utilities.h"
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/transaction_log.h"
#include "core/data/values.h"
#include "nvtest.h"
#include "platform/ini/ini_file.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace nv::core;
using nv::db::FieldKind;
using nv::prompt::Kind;
using nvtest::Backend;

namespace
{


// Fixture for the log tests; the instantiation at the end runs each of its tests once per back
// end. Tests that expect log rows call createLogTables and then switchLogOn first, while the
// missing-table test leaves the tables out to reach the failure path.
class TransactionLogTest : public nvtest::PrivateModuleTest
{
protected:
    // Returns before touching FSDM when the base set-up skipped or failed fatally. The user set
    // here is what the KULLANICI column of each log row is checked against.
    void SetUp() override
    {
        nvtest::PrivateModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FSDM->User = QStringLiteral("AHMET");
    }

    void TearDown() override
    {
        // Clears the long-statement clock before the base tear-down. The clock set in the
        // long-statement test captures that test's locals by reference, so it must not be called
        // once they are gone.
        SetLongSqlClock({});
        nvtest::PrivateModuleTest::TearDown();
    }

    // The log tables as the setup catalog defines them, then the switch on.
    void createLogTables()
    {
        // Column types come from the setup connection's dialect, so the same DDL serves both back
        // ends. Each table is made only when absent, so the missing-table test can call this again
        // after only TRANSACTION_LOG was dropped.
        TNorvaniDB &s = *FSDM->DBSetup;
        const auto &d = s.dialect();
        auto w = [&d](int n) { return d.columnType(FieldKind::WideString, n); };
        // Width 38 leaves room for the braced form of a 36-character id: the statement rows hold
        // "{" + 36 + "}", as the commit test checks.
        const QString guid = d.columnType(FieldKind::Guid, 38);
        const QString when = d.columnType(FieldKind::DateTime);
        const QString memo = d.columnType(FieldKind::WideMemo);
        if (!s.tableExists("TRANSACTION_LOG"))
            s.execute("CREATE TABLE TRANSACTION_LOG (UUID " + guid + ", PROGRAM " + w(50) +
                      ", KULLANICI " + w(50) + ", BILGISAYAR " + w(50) + ", BASLANGIC " + when +
                      ", BITIS " + when + ", SONUC " + w(10) + ", SONUC_LOG " + memo + ")");
        if (!s.tableExists("TRANSACTION_SQLS"))
            s.execute("CREATE TABLE TRANSACTION_SQLS (ID " + d.autoIncrementKey() + ", UUID " +
                      guid + ", SQL " + memo + ", SAAT " + when + ")");
    }
    void switchLogOn() { WriteConfig("TransLog", "Transaction Log Aktif", "1"); }

    struct LogRow {
        QString uuid, program, user, computer, result, details;
        bool started = false, ended = false;
    };
    // Reads through the setup connection. The started and ended flags say only whether BASLANGIC
    // and BITIS are non-null, not what they hold.
    std::vector<LogRow> logRows()
    {
        std::vector<LogRow> out;
        QSqlQuery q = FSDM->DBSetup->runQuery(
            "SELECT UUID, PROGRAM, KULLANICI, BILGISAYAR, SONUC, SONUC_LOG, BASLANGIC, BITIS "
            "FROM TRANSACTION_LOG",
            {}, true);
        while (q.next())
            out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                           !q.value(6).isNull(), !q.value(7).isNull()});
        return out;
    }
    // ORDER BY ID follows the auto-increment key, so the rows come back in the order they were
    // written. Every statement row is also expected to leave SAAT null.
    std::vector<std::pair<QString, QString>> statementRows()
    {
        std::vector<std::pair<QString, QString>> out;
        QSqlQuery q = FSDM->DBSetup->runQuery(
            "SELECT UUID, SQL, SAAT FROM TRANSACTION_SQLS ORDER BY ID", {}, true);
        while (q.next()) {
            EXPECT_TRUE(q.value(2).isNull());
            out.emplace_back(q.value(0).toString(), q.value(1).toString());
        }
        return out;
    }
    // Runs on the main connection, not the setup one. It returns -1 when there is no row, which
    // fails any comparison with a real count.
    int count(const QString &sql)
    {
        QSqlQuery q = FSDM->DB->runQuery(sql, {}, true);
        return q.next() ? q.value(0).toInt() : -1;
    }

};

} // namespace

// One nested transaction leaves exactly one log row. Its statements are stored as written,
// placeholders included.
TEST_P(TransactionLogTest, ACommitLeavesOneRowAndTheStatementsOfItsTransaction)
{
    createLogTables();
    switchLogOn();
    // Outside a transaction nothing is logged.
    FSDM->DB->execute("UPDATE DOVIZ SET ADI = ADI WHERE 1 = 0");
    const QStringList statements = {"INSERT INTO DOVIZ (KODU, ADI) VALUES ('XAU', 'ALTIN')",
                                    "UPDATE DOVIZ SET ADI = :ADI WHERE KODU = 'XAU'",
                                    "DELETE FROM DOVIZ WHERE KODU = 'XYZ'"};
    FSDM->DB->beginTrans();
    FSDM->DB->execute(statements[0]);
    FSDM->DB->execute(statements[1], {{"ADI", "Amerikan Doları"}});
    FSDM->DB->beginTrans(); // nested: still the one transaction
    FSDM->DB->execute(statements[2]);
    FSDM->DB->commitTrans();
    FSDM->DB->commitTrans();

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    const LogRow &r = rows.front();
    EXPECT_EQ(r.result, "Commit");
    EXPECT_EQ(r.program, gv().ApplicationTitle);
    EXPECT_EQ(r.user, "AHMET");
    // The computer name is cut to 50 characters to match the w(50) column.
    EXPECT_EQ(r.computer, BilgisayarAdi().left(50));
    EXPECT_TRUE(r.details.isEmpty());
    EXPECT_FALSE(r.started);
    EXPECT_TRUE(r.ended);
    // The log row keeps the id as 36 unbraced characters, while its statement rows keep the braced
    // form, which is compared case-insensitively below.
    EXPECT_FALSE(r.uuid.contains('{'));
    EXPECT_EQ(r.uuid.size(), 36);
    // The flag that beginTrans raises is down again after the outer commit.
    EXPECT_FALSE(FSDM->StartedTramsLog);

    const auto sqls = statementRows();
    ASSERT_EQ(sqls.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sqls[i].first.toUpper(), '{' + r.uuid.toUpper() + '}');
        EXPECT_EQ(sqls[i].second, statements[int(i)]);
    }
    // The bound value is not in the log.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DOVIZ WHERE ADI = 'Amerikan Doları'"), 1);
}

// Settings writes and single-row posts run in the layer's own transactions and must leave no row.
// A caller's beginTrans and a group's Post each leave one.
TEST_P(TransactionLogTest, OnlyTransactionsACallerBeginsAreLogged)
{
    createLogTables();
    switchLogOn();
    // The layer's own transactions: a settings write and a single row's post.
    WriteConfig("Deneme", "Anahtar", "1");
    TDDSet *doviz = FSDM->tDoviz;
    doviz->open();
    doviz->append();
    doviz->fieldByName("KODU")->setValue("XAG");
    doviz->post();
    // Neither the settings write nor the dataset post produced a log or statement row.
    EXPECT_TRUE(logRows().empty());
    EXPECT_TRUE(statementRows().empty());
    // A caller's transaction and a group's are.
    FSDM->DB->beginTrans();
    doviz->edit();
    doviz->fieldByName("ADI")->setValue("GUMUS");
    doviz->post();
    FSDM->DB->commitTrans();
    // With cached updates the member's post is held until group.Post writes it inside the group's
    // transaction.
    TDDTransaction group;
    group.setCachedUpdates(true);
    TDDSet member;
    member.eTableName = "DOVIZ";
    member.setETransaction(&group);
    member.open();
    member.append();
    member.fieldByName("KODU")->setValue("XPT");
    member.post();
    EXPECT_TRUE(group.Post());
    const auto rows = logRows();
    // Two rows: one from the caller's transaction and one from the group's Post.
    ASSERT_EQ(rows.size(), 2u);
    for (const LogRow &r : rows)
        EXPECT_EQ(r.result, "Commit");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DOVIZ WHERE KODU IN ('XAG', 'XPT')"), 2);
}

TEST_P(TransactionLogTest, ARollbackKeepsTheErrorWithItsQuotesTurned)
{
    createLogTables();
    switchLogOn();
    struct Case {
        const char *name;
        bool withError;
        QString details;
    };
    // In the error case each field carries its label, single quotes become backticks (can't insert
    // 'x' becomes can`t insert `x`), and the items are joined as comma text, quoted because they
    // contain blanks.
    const Case cases[] = {
        {"error", true,
         QString::fromUtf8("\"Number : 23505\",\"Source : Sürücü`s\","
                           "\"Description : can`t insert `x`\",\"SQLState : 23`505\"")},
        {"plain", false, QString()},
    };
    for (const Case &c : cases) {
        // Clears the log so that logRows sees only the row of the current case.
        FSDM->DBSetup->execute("DELETE FROM TRANSACTION_LOG");
        FSDM->DB->beginTrans();
        ASSERT_TRUE(FSDM->StartedTramsLog) << c.name;
        if (c.withError) {
            const TransLogError e{"23505", QString::fromUtf8("Sürücü's"), "can't insert 'x'",
                                  "23'505"};
            // The row is closed with the error before the rollback. The single row expected below
            // shows that the later rollbackTrans adds no second one.
            FSDM->CloseTransactionLog("Rollback", &e);
        }
        FSDM->DB->rollbackTrans();
        const auto rows = logRows();
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows.front().result, "Rollback") << c.name;
        EXPECT_EQ(rows.front().details, c.details) << c.name;
        EXPECT_TRUE(rows.front().ended) << c.name;
    }
}

TEST_P(TransactionLogTest, AMissingLogTableNeverStopsTheTransaction)
{
    // The first start made the setup database whole: take the table away.
    FSDM->DBSetup->execute("DROP TABLE TRANSACTION_LOG");
    switchLogOn();
    // Two transactions run but only one warning is expected (see the count of shown prompts), so
    // the failure is reported once.
    nvtest::expectPrompt(Kind::Warning, QString::fromUtf8("Transaction Log kaydedilemedi"));
    for (const char *code : {"AAA", "BBB"}) {
        FSDM->DB->beginTrans();
        FSDM->DB->execute("INSERT INTO DOVIZ (KODU, ADI) VALUES (:K, 'x')", {{"K", code}});
        FSDM->DB->commitTrans();
    }
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(nvtest::shownPrompts().size(), 1u);
    // After the failed write the log is off. The inserts were still committed, as the count below
    // shows.
    EXPECT_TRUE(TransactionLogSwitchedOff());
    EXPECT_EQ(count("SELECT COUNT(*) FROM DOVIZ WHERE KODU IN ('AAA', 'BBB')"), 2);
    // Off for the run, even once the table is there.
    createLogTables();
    // Even with the tables back, this transaction leaves no row because the switch stays off for
    // the run.
    FSDM->DB->beginTrans();
    FSDM->DB->execute("DELETE FROM DOVIZ WHERE KODU = 'AAA'");
    FSDM->DB->commitTrans();
    EXPECT_TRUE(logRows().empty());
}

TEST_P(TransactionLogTest, PasswordsAndCardNumbersStayOutOfTheLogs)
{
    createLogTables();
    switchLogOn();
    auto &d = FSDM->DB->dialect();
    // The card table is created on the main connection so that both a literal insert and a grouped
    // insert can target it.
    FSDM->DB->execute("CREATE TABLE QFO4_REZKREDIKARTI (KARTID INTEGER PRIMARY KEY, KARTNO " +
                      d.columnType(FieldKind::WideString, 30) + ")");
    FSDM->DB->beginTrans();
    FSDM->DB->execute("UPDATE \"user\" SET SIFRESI = 'Gizli123' WHERE KODU = 'X'");
    FSDM->DB->execute("UPDATE \"user\" SET SIFRESI = :S WHERE KODU = :K",
                      {{"S", "Gizli456"}, {"K", "X"}});
    FSDM->DB->execute("INSERT INTO QFO4_REZKREDIKARTI (KARTID, KARTNO) VALUES (1, "
                      "'4111111111111111')");
    FSDM->DB->execute("UPDATE DOVIZ SET ADI = 'Data Source=x;Password=Gizli789' WHERE 1 = 0");
    FSDM->DB->commitTrans();
    // A grouped write binds its values.
    TDDTransaction group;
    group.setCachedUpdates(true);
    TDDSet cards;
    cards.eTableName = "QFO4_REZKREDIKARTI";
    cards.setETransaction(&group);
    cards.open();
    cards.append();
    cards.fieldByName("KARTNO")->setValue("5500000000000004");
    cards.post();
    group.Post();

    const auto sqls = statementRows();
    // Four statements from the caller's transaction plus at least one from the group's Post.
    ASSERT_GE(sqls.size(), 5u);
    bool sawCardInsert = false;
    for (const auto &[uuid, sql] : sqls) {
        for (const char *secret : {"Gizli123", "Gizli456", "Gizli789", "4111111111111111",
                                   "5500000000000004"})
            EXPECT_FALSE(sql.contains(secret)) << sql.toStdString();
        // The card insert must still be logged, so masking removes only the values and keeps the
        // statement.
        sawCardInsert = sawCardInsert || sql.contains("INSERT INTO QFO4_REZKREDIKARTI");
    }
    EXPECT_TRUE(sawCardInsert);
    // Two card rows: the literal insert and the group's. Masking touches only the log.
    EXPECT_EQ(count("SELECT COUNT(*) FROM QFO4_REZKREDIKARTI"), 2);
}

TEST_P(TransactionLogTest, ALongSetupStatementOverTheLimitIsLogged)
{
    auto &v = gv();
    v.LongSqlLogOn = true;
    v.LongSqlSeconds = 3;
    // The LOG USER column keeps the first 15 characters of this code, giving "AHMET (pc-12345"
    // below.
    FSDM->DB->eUserCode = QStringLiteral("AHMET (pc-1234567890)");
    qint64 now = 1000;
    qint64 step = 0;
    // Each reading moves the clock on by `step`: a statement lasts exactly that long.
    SetLongSqlClock([&now, &step] {
        const qint64 t = now;
        now += step;
        return t;
    });
    struct Case {
        qint64 ms;
        const char *sql;
        bool logged;
        const char *duration;
    };
    // The limit is 3 seconds and must be exceeded: 3500 and 4000 are logged, while 3000 and 2000
    // are not. The duration uses a decimal comma (3,5) and drops a zero fraction (4).
    const Case cases[] = {
        {3500, "SELECT 'O''Brien' AS X", true, "Sure (sn): 3,5"},
        {3000, "SELECT 'tam' AS X", false, ""},
        {2000, "SELECT 'kisa' AS X", false, ""},
        {4000, "SELECT 1 AS X WHERE 'SIFRESI' = 'Gizli123'", true, "Sure (sn): 4"},
    };
    for (const Case &c : cases) {
        // The setup statement's entry is counted in the LOG table on the main connection.
        const int before = count("SELECT COUNT(*) FROM LOG");
        step = c.ms;
        FSDM->DBSetup->execute(QString::fromUtf8(c.sql));
        // Resetting the step means only the statement under test sees time pass.
        step = 0;
        ASSERT_EQ(count("SELECT COUNT(*) FROM LOG"), before + (c.logged ? 1 : 0)) << c.sql;
        if (!c.logged)
            continue;
        const auto &d = FSDM->DB->dialect();
        QSqlQuery q = FSDM->DB->runQuery(
            QStringLiteral("SELECT ISLEM, %1, KAYITNO, DEGISIKLIK, ICERIK1, %2 FROM LOG ORDER BY "
                           "LOGID DESC")
                .arg(d.quoteIdent("TABLE"), d.quoteIdent("USER")),
            {}, true);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "SQLTEST");
        EXPECT_EQ(q.value(1).toString(), "UZUNZAMAN");
        EXPECT_EQ(q.value(2).toString(), "0");
        EXPECT_EQ(q.value(3).toString(), c.duration);
        EXPECT_EQ(q.value(5).toString(), "AHMET (pc-12345");
        const QString content = q.value(4).toString();
        EXPECT_FALSE(content.contains('\'')) << content.toStdString();
        EXPECT_FALSE(content.contains("Gizli123")) << content.toStdString();
        if (c.ms == 3500) {
            // Single quotes in the stored text become double quotes, so 'O''Brien' is stored as
            // "O""Brien".
            EXPECT_EQ(content, "SELECT \"O\"\"Brien\" AS X");
        }
    }
    // Switched off: nothing, however long.
    v.LongSqlLogOn = false;
    const int before = count("SELECT COUNT(*) FROM LOG");
    // 9000 ms is far past the limit, yet nothing is logged while the switch is off.
    step = 9000;
    FSDM->DBSetup->execute("SELECT 2 AS X");
    EXPECT_EQ(count("SELECT COUNT(*) FROM LOG"), before);
}

TEST(LoggableStatement, MasksLiteralsOfSecretsOnly)
{
    struct Case {
        const char *sql;
        const char *logged;
    };
    // A statement without secrets stays as it is. One naming SIFRESI, HOTELCONNSTR or the card
    // table has every literal masked, even 'X' for KODU. A literal holding Password= masks all
    // literals, but pwd= masks only its own. Parameters and an unterminated literal are left
    // alone.
    const Case cases[] = {
        {"UPDATE DOVIZ SET ADI = 'x' WHERE KODU = 'TL'",
         "UPDATE DOVIZ SET ADI = 'x' WHERE KODU = 'TL'"},
        {"UPDATE \"user\" SET SIFRESI = 'a''b' WHERE KODU = 'X'",
         "UPDATE \"user\" SET SIFRESI = '***' WHERE KODU = '***'"},
        {"INSERT INTO SUBELER (HOTELCONNSTR) VALUES ('Provider=x')",
         "INSERT INTO SUBELER (HOTELCONNSTR) VALUES ('***')"},
        {"SELECT 'Data Source=a;Password=b', 'c'", "SELECT '***', '***'"},
        {"SELECT 'pwd=b', 'c'", "SELECT '***', 'c'"},
        {"SELECT KARTNO FROM QFO4_REZKREDIKARTI WHERE KARTNO = '4111'",
         "SELECT KARTNO FROM QFO4_REZKREDIKARTI WHERE KARTNO = '***'"},
        {"UPDATE X SET PAROLA = :P", "UPDATE X SET PAROLA = :P"},
        {"SELECT 'unterminated", "SELECT 'unterminated"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoggableStatement(QString::fromUtf8(c.sql)), QString::fromUtf8(c.logged))
            << c.sql;
}

TEST(CommaText, QuotesItemsWithBlanksCommasAndQuotes)
{
    struct Case {
        QStringList items;
        const char *text;
    };
    // An empty list gives empty text and a single empty item gives "". Plain items are joined
    // bare. Items with a blank, comma or quote are quoted, with inner quotes doubled.
    const Case cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b"}, "a,b"},
        {{"Number : 1", "x,y", "say \"hi\""}, "\"Number : 1\",\"x,y\",\"say \"\"hi\"\"\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommaText(c.items), QString::fromUtf8(c.text)) << c.text;
}

// Runs every TEST_P of the fixture once for each back end in AllBackends, with the test names
// taken from BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, TransactionLogTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
