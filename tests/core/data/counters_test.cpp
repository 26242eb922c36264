// Counters, exchange rates, the program date, filter fragments, balances and the small
// utilities of the data module, on both back ends.
#include "core/tools/balances.h"
#include "core/data/counters.h"
#include "core/data/utilities.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "platform/db/dataset.h"
#include "nvtest.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSysInfo>
#include <memory>
#include <thread>

using namespace nv::core;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nvtest::Backend;

namespace {

class CountersTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Start-up read the program date and the e-invoice mode: each case starts from none.
        FSDM->DB->execute("DELETE FROM PTARIH");
        // Settings written by an earlier case may still sit in the configuration cache, so it is
        // emptied after the date rows are gone and each case reads its settings afresh.
        nv::core::ClearConfigCache();
    }

    // One value read on a connection of its own.
    QVariant scalar(const QString &sql)
    {
        nv::db::Connection c;
        c.setConnectionString(database->connectionString());
        QSqlQuery q = c.runQuery(sql, {}, true);
        // A query that yields no row gives a null QVariant, so callers converting it get 0 or an
        // empty string rather than an error.
        return q.next() ? q.value(0) : QVariant();
    }

    void setting(const QString &section, const QString &key, const QString &value)
    {
        // Writing alone is not enough, because a cached copy would still be served; dropping the
        // key from the cache makes the next ReadConfig see the new value.
        WriteConfig(section, key, value);
        UncacheConfigValue(section, key);
    }

    // The whole log under the test home is searched by substring, so any entry written earlier in
    // the same case also counts.
    QString errorLog() { return QString::fromUtf8(home->readFile("Errors/ErrorLog.Txt")); }

    QString floatType() const
    {
        // The float column type differs between the back ends, so tables made by the tests ask the
        // dialect instead of naming one type.
        return FSDM->DB->dialect().columnType(nv::db::FieldKind::Float);
    }

};

// --- counters --------------------------------------------------------------------------------

TEST_P(CountersTest, NextCounterStartsAtOneAndLeavesTheNextNumber)
{
    // NextCounter hands out the stored number and leaves the one after it. On a missing row the
    // first call returns 1 and stores 2.
    EXPECT_EQ(NextCounter("FATURA"), 1);
    EXPECT_EQ(scalar("SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='FATURA'").toLongLong(), 2);
    EXPECT_EQ(NextCounter("FATURA"), 2);
    EXPECT_EQ(scalar("SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='FATURA'").toLongLong(), 3);
    // Another counter has its own series; a counter on a given connection too.
    EXPECT_EQ(NextCounter("IRSALIYE", FSDM->DB), 1);
    // FATURA goes on at 3 although this call names the connection, so both forms of the call use
    // the same row for a name.
    EXPECT_EQ(NextCounter("FATURA", FSDM->DB), 3);
}

TEST_P(CountersTest, NextCounterContinuesAnExistingRow)
{
    FSDM->DB->execute("INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('FIS', 500)");
    // An existing row's number is handed out as it stands: 500 comes back and 501 is stored.
    EXPECT_EQ(NextCounter("FIS"), 500);
    EXPECT_EQ(scalar("SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='FIS'").toLongLong(), 501);
    FSDM->DB->execute("INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('BOS', NULL)");
    // A row whose number is NULL behaves like a missing row and starts at 1.
    EXPECT_EQ(NextCounter("BOS"), 1);
}

TEST_P(CountersTest, NextCounterSeedsAMissingRowFromTheLargestNumberInUse)
{
    FSDM->DB->execute("CREATE TABLE BELGE (FISNO INTEGER)");
    FSDM->DB->execute("INSERT INTO BELGE (FISNO) VALUES (41)");
    FSDM->DB->execute("INSERT INTO BELGE (FISNO) VALUES (7)");
    // With no counter row, the largest FISNO in use plus one is returned. That is 41 + 1 = 42, not
    // the last inserted 7, and 43 is stored for the next call.
    EXPECT_EQ(NextCounter("BELGE", nullptr, "BELGE", "FISNO"), 42);
    EXPECT_EQ(scalar("SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='BELGE'").toLongLong(), 43);
    EXPECT_EQ(NextCounter("BELGE", nullptr, "BELGE", "FISNO"), 43);
    // An empty table starts at 1.
    FSDM->DB->execute("CREATE TABLE BOSBELGE (FISNO INTEGER)");
    EXPECT_EQ(NextCounter("BOSBELGE", nullptr, "BOSBELGE", "FISNO"), 1);
    // Names that are no plain identifiers are refused.
    nvtest::allowPrompts(Kind::Error);
    // The table name is refused before any SQL runs: BELGE still holds its two rows below.
    EXPECT_THROW(NextCounter("X", nullptr, "BELGE; DROP TABLE BELGE", "FISNO"), nv::Error);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BELGE").toInt(), 2);
}

TEST_P(CountersTest, NextCounterFailureIsShownAndRaised)
{
    // With the counter table gone, every NextCounter call below fails on the read.
    FSDM->DB->execute("DROP TABLE SAYACLAR");
    // SQLite would find the attached setup database's table of the same name.
    if (GetParam() == Backend::SQLite)
        FSDM->DB->execute("DROP TABLE KESRASETUP.SAYACLAR");
    // Error boxes on: the box ends the action.
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Sıradaki Fis No Okunamıyor"));
    // While error messages are shown, the failure ends the action with nv::Abort after the box,
    // not with nv::Error.
    EXPECT_THROW(NextCounter("FATURA"), nv::Abort);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // Error boxes off: logged, and still raised; no day number comes back.
    setting("Error Handling", "Error Mesajlarini Goster", "0");
    // Messages turned off must neither return a number nor abort silently. The error carries the
    // fixed text, then details in parentheses, and the same text goes to the error log.
    try {
        NextCounter("FATURA");
        ADD_FAILURE() << "no error";
    } catch (const nv::Abort &) {
        ADD_FAILURE() << "silent abort";
    } catch (const nv::Error &e) {
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(
            "Sıradaki Fis No Okunamıyor; Sayaclar Dosyasına Bakım Yaptırınız.(")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(errorLog().contains("Fis No Okunam"));
}

TEST(CountersConcurrency, TwoPostgresConnectionsNeverGetTheSameNumber)
{
    // Two sessions on one PostgreSQL server contend for the same counter row; the SQLite run skips
    // this case.
    NV_REQUIRE_BACKEND(Backend::PostgreSQL);
    nvtest::TempHome home;
    nvtest::TestDatabase database(Backend::PostgreSQL, home.path());
    database.exec({"CREATE TABLE SAYACLAR (TABLENAME VARCHAR(50) NOT NULL PRIMARY KEY, "
                   "SIRANO INTEGER)"});
    const QString connectionString = database.connectionString();
    constexpr int kCalls = 300;
    std::vector<qint64> numbers[2];
    QString failures[2];
    // numbers[i] and failures[i] are written only by thread i and read only after both joins, so
    // the lambda needs no lock.
    auto draw = [&](int i) {
        try {
            nv::db::Connection c;
            c.setConnectionString(connectionString);
            c.open();
            for (int n = 0; n < kCalls; ++n)
                numbers[i].push_back(NextCounter("FATURA", &c));
        } catch (const std::exception &e) {
            // An exception that left a std::thread's function would terminate the program, so it
            // is caught inside the thread and reported after the join.
            failures[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(draw, 0), b(draw, 1);
    a.join();
    b.join();
    ASSERT_TRUE(failures[0].isEmpty()) << failures[0].toStdString();
    ASSERT_TRUE(failures[1].isEmpty()) << failures[1].toStdString();
    QSet<qint64> all;
    for (const auto &list : numbers)
        for (qint64 n : list)
            all.insert(n);
    // Two threads drawing 300 numbers each give 600 distinct values with a smallest of 1 and a
    // largest of 600. That means neither duplicates nor gaps: together the sessions drew exactly 1
    // to 600.
    EXPECT_EQ(all.size(), 2 * kCalls);
    EXPECT_EQ(*std::min_element(all.begin(), all.end()), 1);
    EXPECT_EQ(*std::max_element(all.begin(), all.end()), 2 * kCalls);
}

// --- exchange rates --------------------------------------------------------------------------

TEST_P(CountersTest, ExchangeRateReadsTheColumnOfTheRateType)
{
    const QDate day(2024, 3, 4);
    FSDM->DB->execute("INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR2, KUR3, KUR4, MBDOVSATIS, "
                      "MBEFALIS, MBEFSATIS) VALUES (:T, 'USD', 1.1, 2.2, 3.3, 4.4, 5.5, 6.6, 7.7)",
                      {{"T", QDateTime(day, QTime(0, 0))}});
    FSDM->DB->execute("INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR3) VALUES (:T, 'EUR', 0, 0)",
                      {{"T", QDateTime(day, QTime(0, 0))}});
    // A rate entered with a time of day still belongs to its day.
    FSDM->DB->execute("INSERT INTO DOVIZISL (TARIH, KODU, KUR1) VALUES (:T, 'GBP', 9.5)",
                      {{"T", QDateTime(day, QTime(10, 30))}});

    // The type is matched without regard to case. KUR5 to KUR7 read MBDOVSATIS, MBEFALIS and
    // MBEFSATIS. An empty code gives 1 whatever the type.
    const struct
    {
        const char *code;
        const char *type;
        double rate;
    } cases[] = {
        {"", "KUR1", 1},        {"USD", "", 3.3},     {"USD", "KUR1", 1.1},
        {"USD", "kur2", 2.2},   {"USD", "KUR3", 3.3}, {"USD", "Kur4", 4.4},
        {"USD", "KUR5", 5.5},   {"USD", "KUR6", 6.6}, {"USD", "KUR7", 7.7},
        {"USD", "ABC", 3.3},    // the standard type (default KUR3)
        {"EUR", "KUR3", 1},     // a stored 0 gives 1
        {"CHF", "KUR1", 1},     // no row gives 1
        {"GBP", "KUR1", 9.5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ExchangeRate(c.code, c.type, day), c.rate) << c.code << " " << c.type;
    // The next day has no rows, so even USD falls back to 1.
    EXPECT_DOUBLE_EQ(ExchangeRate("USD", "KUR1", day.addDays(1)), 1);

    // The checked form tells a missing or zero rate apart from a real one: it returns nullopt
    // where ExchangeRate returns 1.
    EXPECT_EQ(ExchangeRateChecked("CHF", "KUR1", day), std::nullopt);
    EXPECT_EQ(ExchangeRateChecked("EUR", "KUR3", day), std::nullopt);
    EXPECT_EQ(ExchangeRateChecked("USD", "KUR2", day), 2.2);

    // Standart Kur Tipi now chooses the column for an unknown type, giving 1.1. An empty type
    // still reads KUR3, giving 3.3.
    setting("Sistem", "Standart Kur Tipi", "KUR1");
    EXPECT_DOUBLE_EQ(ExchangeRate("USD", "ABC", day), 1.1);
    EXPECT_DOUBLE_EQ(ExchangeRate("USD", "", day), 3.3);
}

TEST_P(CountersTest, ExchangeRateTakesNoSqlFromTheRateType)
{
    const QDate day(2024, 3, 4);
    FSDM->DB->execute("INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR3) "
                      "VALUES (:T, 'USD', 1.1, 3.3)",
                      {{"T", QDateTime(day, QTime(0, 0))}});
    // A caller's type that only begins with KUR: the standard type, logged.
    EXPECT_DOUBLE_EQ(ExchangeRate("USD", "KUR1 AS SONUC FROM DOVIZISL; DROP TABLE DOVIZ --", day),
                     3.3);
    // The refused type is written to the error log as given.
    EXPECT_TRUE(errorLog().contains("DROP TABLE DOVIZ"));
    // A standard type that is no rate type: KUR3, logged.
    setting("Sistem", "Standart Kur Tipi", "KUR1;DELETE FROM DOVIZISL");
    // A standard type that fails the check falls back to KUR3 (3.3). DOVIZISL keeps its one row,
    // so the setting's text never ran as SQL.
    EXPECT_DOUBLE_EQ(ExchangeRate("USD", "ABC", day), 3.3);
    EXPECT_TRUE(errorLog().contains("KUR1;DELETE FROM DOVIZISL"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DOVIZISL").toInt(), 1);
    // A code with a quote is a bound value.
    EXPECT_DOUBLE_EQ(ExchangeRate("U'SD", "KUR1", day), 1);
}

TEST_P(CountersTest, ExchangeRateFailureIsLoggedNotHidden)
{
    FSDM->DB->execute("DROP TABLE DOVIZISL");
    // With DOVIZISL dropped, the checked call gives nullopt and the plain one gives 1. The log
    // entry names the arguments with the date as dd.MM.yyyy.
    EXPECT_EQ(ExchangeRateChecked("USD", "KUR1", QDate(2024, 3, 4)), std::nullopt);
    EXPECT_DOUBLE_EQ(ExchangeRate("USD", "KUR1", QDate(2024, 3, 4)), 1);
    EXPECT_TRUE(errorLog().contains("Kur okunamad"));
    EXPECT_TRUE(errorLog().contains("(USD, KUR1, 04.03.2024)"));
}

// RateColumn trims the type and ignores its case. Anything outside KUR1 to KUR7, or with text
// after the type, maps to an empty string.
TEST(RateColumn, MapsTheSevenRateTypes)
{
    const struct
    {
        const char *type;
        const char *column;
    } cases[] = {
        {"KUR1", "KUR1"},      {"kur2", "KUR2"},     {" KUR3 ", "KUR3"}, {"KUR4", "KUR4"},
        {"KUR5", "MBDOVSATIS"}, {"KUR6", "MBEFALIS"}, {"KUR7", "MBEFSATIS"},
        {"KUR8", ""},          {"KUR", ""},          {"", ""},           {"KUR1 --", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RateColumn(c.type), QString(c.column)) << c.type;
}

// --- program date ----------------------------------------------------------------------------

TEST_P(CountersTest, ProgramDateIsTodayOutsideTheNightAudit)
{
    // With ActiveModule 16 the date is today, whatever the night-audit flag says.
    gv().ActiveModule = 16;
    EXPECT_EQ(ProgramDate(), QDate::currentDate());
    gv().ActiveModule = 4;
    gv().ProgramDateFollowsNightAudit = false;
    EXPECT_EQ(ProgramDate(), QDate::currentDate());
    // Neither path stored a date, so PTARIH stays empty.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PTARIH").toInt(), 0);
}

TEST_P(CountersTest, ProgramDateCreatesTodayOnceAndWritesOneAuditRow)
{
    // LOG is emptied so the single row counted below is the one ProgramDate writes.
    FSDM->DB->execute("DELETE FROM LOG");
    FSDM->User = "AYSE";
    const QDate today = QDate::currentDate();
    EXPECT_EQ(ProgramDate(), today);
    // The second call reads the row the first one stored instead of creating another, so PTARIH
    // and LOG each hold one row.
    EXPECT_EQ(ProgramDate(), today);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PTARIH").toInt(), 1);
    // TABLE and USER are reserved words in SQL, so those columns are quoted by the dialect before
    // use.
    const QString tableColumn = FSDM->DB->dialect().quoteIdent("TABLE");
    const QString userColumn = FSDM->DB->dialect().quoteIdent("USER");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOG").toInt(), 1);
    // The expected row holds table PTARIH, record 0 and action SETPROGDATE. The change is the date
    // without quotes followed by " ONBURO". The user is AYSE with the first 15 characters of the
    // host name in parentheses.
    EXPECT_EQ(scalar("SELECT " + tableColumn + " || '|' || KAYITNO || '|' || ISLEM || '|' || "
                     "DEGISIKLIK || '|' || " + userColumn + " FROM LOG")
                  .toString(),
              "PTARIH|0|SETPROGDATE|" + DateSqlLiteral(today).remove('\'') + " ONBURO|AYSE(" +
                  BilgisayarAdi().left(15) + ")");
    // ProgramDateSql gives the stored day in the same literal form as DateSqlLiteral.
    EXPECT_EQ(ProgramDateSql(), DateSqlLiteral(today));
}

TEST_P(CountersTest, ProgramDateReadsTheStoredDay)
{
    FSDM->DB->execute("DELETE FROM LOG");
    FSDM->DB->execute("INSERT INTO PTARIH (TARIH) VALUES (:T)",
                      {{"T", QDateTime(QDate(2024, 3, 4), QTime(0, 0))}});
    EXPECT_EQ(ProgramDate(), QDate(2024, 3, 4));
    EXPECT_EQ(ProgramDateSql(), DateSqlLiteral(QDate(2024, 3, 4)));
    // Reading a date that is already stored writes no audit row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOG").toInt(), 0);
}

TEST_P(CountersTest, ProgramDateTableHoldsOneRow)
{
    FSDM->DB->execute("INSERT INTO PTARIH (TARIH) VALUES (:T)",
                      {{"T", QDateTime(QDate(2024, 3, 4), QTime(0, 0))}});
    // A second client's insert adds nothing; a plain second row is refused.
    nv::db::Connection other;
    other.setConnectionString(database->connectionString());
    // The insert with ON CONFLICT DO NOTHING affects 0 rows, and the plain insert raises DbError.
    // The schema keeps a single PTARIH row, and the first stored day still wins.
    EXPECT_EQ(other.execute("INSERT INTO PTARIH (TARIH) VALUES (:T) ON CONFLICT DO NOTHING",
                            {{"T", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}}),
              0);
    EXPECT_THROW(other.execute("INSERT INTO PTARIH (TARIH) VALUES (:T)",
                               {{"T", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}}),
                 nv::db::DbError);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PTARIH").toInt(), 1);
    EXPECT_EQ(ProgramDate(), QDate(2024, 3, 4));
}

TEST_P(CountersTest, InstalledHooksReadTheProgramDateAndTheEInvoiceMode)
{
    // The hooks are saved and put back so the installed ones do not leak into later cases run in
    // the same process.
    const DataModuleHooks saved = hooks();
    InstallCounterHooks();
    ASSERT_TRUE(hooks().readProgramDate);
    ASSERT_TRUE(hooks().readEInvoiceMode);
    hooks().readProgramDate();
    setting("EFatura", "EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,3=DirekEnt)", "3");
    hooks().readEInvoiceMode();
    hooks() = saved;
    // readProgramDate created today's row, and readEInvoiceMode picked up mode 3.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PTARIH").toInt(), 1);
    EXPECT_EQ(CurrentEInvoiceMode(), EInvoiceMode::DirectIntegration);
}

// --- e-invoice mode --------------------------------------------------------------------------

TEST_P(CountersTest, EInvoiceModeFollowsItsSettings)
{
    const QString modeKey =
        QStringLiteral("EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,3=DirekEnt)");
    // With nothing configured the mode is None. The read also writes "0" under both keys, which
    // the default "x" below would reveal if they were absent.
    ReadEInvoiceMode();
    EXPECT_EQ(CurrentEInvoiceMode(), EInvoiceMode::None);
    EXPECT_EQ(ReadConfig("EFaturaEnt", QString::fromUtf8("Entegratör Kullanılıyor"), "x"), "0");
    EXPECT_EQ(ReadConfig("EFatura", modeKey, "x"), "0");

    setting("EFatura", modeKey, "2");
    ReadEInvoiceMode();
    EXPECT_EQ(CurrentEInvoiceMode(), EInvoiceMode::Portal);
    // A value that is not a number gives None.
    setting("EFatura", modeKey, "abc");
    ReadEInvoiceMode();
    EXPECT_EQ(CurrentEInvoiceMode(), EInvoiceMode::None);
}

TEST_P(CountersTest, EInvoiceModeDefaultsToTheIntegratorSetting)
{
    // With the EFatura section removed, the mode follows the integrator flag instead: 1 gives
    // Integrator.
    FSDM->DB->execute("DELETE FROM CONFIG WHERE SECTIONSTR = 'EFatura'");
    setting("EFaturaEnt", QString::fromUtf8("Entegratör Kullanılıyor"), "1");
    ReadEInvoiceMode();
    EXPECT_EQ(CurrentEInvoiceMode(), EInvoiceMode::Integrator);
}

// --- balances --------------------------------------------------------------------------------

class BalanceTest : public CountersTest
{
protected:
    // HAREKET gets five rows over accounts X, Y and Z, and ds selects X ordered by ID but is left
    // closed. For X, BORC sums to 1000 + 500 + 0 = 1500 and ALACAK to 265.5, giving 1234.5.
    // Without the DeptTur "A" row, BORC minus ALACAK is 1000 − 265.5 = 734.5. Y gives 100 − 1334.5
    // = −1234.5 and Z gives 0.
    void SetUp() override
    {
        CountersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FSDM->DB->execute(QStringLiteral("CREATE TABLE HAREKET (ID INTEGER, HESAP VARCHAR(10), "
                                         "DEPTTUR VARCHAR(1), BORC %1, ALACAK %1)")
                              .arg(floatType()));
        const struct
        {
            int id;
            const char *hesap;
            const char *dept;
            double borc, alacak;
        } rows[] = {
            {1, "X", "", 1000, 0},     {2, "X", "A", 500, 0},  {3, "X", "", 0, 265.5},
            {4, "Y", "", 100, 1334.5}, {5, "Z", "", 10, 10},
        };
        for (const auto &r : rows)
            FSDM->DB->execute("INSERT INTO HAREKET (ID, HESAP, DEPTTUR, BORC, ALACAK) VALUES "
                              "(:ID, :H, :D, :B, :A)",
                              {{"ID", r.id}, {"H", r.hesap}, {"D", r.dept}, {"B", r.borc},
                               {"A", r.alacak}});
        ds.setConnection(FSDM->DB);
        ds.setCommandText("SELECT ID, DEPTTUR AS DeptTur, BORC, ALACAK FROM HAREKET WHERE "
                          "HESAP = 'X' ORDER BY ID");
    }

    void TearDown() override
    {
        // FSDM can be null when SetUp skipped. DeletingItems is reset so a case that set it cannot
        // affect the next one.
        if (FSDM)
            FSDM->DeletingItems = false;
        ds.close();
        CountersTest::TearDown();
    }

    nv::db::DataSet ds;
};

TEST_P(BalanceTest, SumsOverTheDataset)
{
    EXPECT_DOUBLE_EQ(BakiyeHesapla(ds, "BORC", "ALACAK"), 1234.5);
    // An empty field name drops that side of the sum: 1500 − 0.
    EXPECT_DOUBLE_EQ(BakiyeHesapla(ds, "BORC", ""), 1500);
    // Rows of DeptTur "A" add no debit.
    EXPECT_DOUBLE_EQ(BorcHesapla(ds, "BORC", "ALACAK"), 734.5);
    EXPECT_DOUBLE_EQ(BorcHesapla(ds, "BORC", ""), 1000);
    // BABHesapla writes the two sums and their balance in Turkish form, with dots between
    // thousands and a decimal comma.
    EXPECT_EQ(BABHesapla(ds, "BORC", "ALACAK"),
              QString::fromUtf8("Borç :1.500,00 TL  Alacak :265,50 TL  Bakiye :1.234,50 TL"));
    // With the fields swapped the balance is 265.5 − 1500 = −1234.5.
    EXPECT_EQ(BorcHesapla2(ds, "ALACAK", "BORC"), "Bakiye : -1.234,50 TL");
    // The dataset was closed before and is closed after.
    EXPECT_FALSE(ds.isActive());
}

TEST_P(BalanceTest, PutsTheCurrentRowBack)
{
    // The dataset is open on its second row (ID 2); summing leaves it open and back on that row.
    ds.open();
    ds.next();
    ASSERT_EQ(ds.fieldByName("ID")->asInteger(), 2);
    EXPECT_DOUBLE_EQ(BakiyeHesapla(ds, "BORC", "ALACAK"), 1234.5);
    EXPECT_TRUE(ds.isActive());
    EXPECT_EQ(ds.fieldByName("ID")->asInteger(), 2);
}

TEST_P(BalanceTest, GivesNothingWhileDetailsAreDeleted)
{
    // While details are being deleted, every balance call short-circuits to 0 or an empty string
    // without reading rows.
    FSDM->DeletingItems = true;
    EXPECT_DOUBLE_EQ(BorcHesapla(ds, "BORC", "ALACAK"), 0);
    EXPECT_DOUBLE_EQ(BakiyeHesapla(ds, "BORC", "ALACAK"), 0);
    EXPECT_EQ(BABHesapla(ds, "BORC", "ALACAK"), "");
    EXPECT_EQ(BorcHesapla2(ds, "BORC", "ALACAK"), "");
}

TEST_P(BalanceTest, UnknownFieldReachesTheCaller)
{
    // An unknown field raises the error, and the dataset that was closed is closed again.
    EXPECT_THROW(BakiyeHesapla(ds, "YOK", "ALACAK"), nv::Error);
    EXPECT_FALSE(ds.isActive());
}

TEST_P(BalanceTest, SqlBalanceOverTheTable)
{
    // The SQL form sums in the database under the given WHERE. An empty field name counts as 0, so
    // "" minus ALACAK gives −265.5, and no matching rows give 0.
    EXPECT_DOUBLE_EQ(SQLBakiyeHesapla("HAREKET", "BORC", "ALACAK", "WHERE HESAP='X'"), 1234.5);
    EXPECT_DOUBLE_EQ(SQLBakiyeHesapla("HAREKET", "BORC", "", "WHERE HESAP='X'"), 1500);
    EXPECT_DOUBLE_EQ(SQLBakiyeHesapla("HAREKET", "", "ALACAK", "WHERE HESAP='X'"), -265.5);
    EXPECT_DOUBLE_EQ(SQLBakiyeHesapla("HAREKET", "BORC", "ALACAK", "WHERE HESAP='Q'"), 0);
    // A zero balance here gives "0,00 " with a trailing space, unlike FormatBalance's "0,00 (-)".
    const struct
    {
        const char *where;
        const char *text;
    } cases[] = {
        {"WHERE HESAP='X'", "1.234,50 (B)"},
        {"WHERE HESAP='Y'", "1.234,50 (A)"},
        {"WHERE HESAP='Z'", "0,00 "},
        {"WHERE HESAP='Q'", "0,00 "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SQLBakiyeHesaplaBA("HAREKET", "BORC", "ALACAK", c.where), QString(c.text))
            << c.where;
    EXPECT_THROW(SQLBakiyeHesapla("YOKTABLO", "BORC", "ALACAK", ""), nv::Error);
}

// The magnitude is rounded to the given decimals, followed by (B) when positive, (A) when negative
// and (-) when zero. For example 1234.4 with 0 decimals gives "1.234 (B)", and −0.25 with 3 gives
// "0,250 (A)".
TEST(FormatBalance, SignWordsAndDecimals)
{
    const struct
    {
        int decimals;
        double value;
        const char *text;
    } cases[] = {
        {2, 1234.5, "1.234,50 (B)"}, {2, -1234.5, "1.234,50 (A)"}, {2, 0, "0,00 (-)"},
        {0, 1234.4, "1.234 (B)"},    {3, -0.25, "0,250 (A)"},      {0, 0, "0 (-)"},
        {2, 1234567.891, "1.234.567,89 (B)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatBalance(c.decimals, c.value), QString(c.text)) << c.value;
}

TEST(BalanceCurrencyText, TurkishCurrencyFormat)
{
    EXPECT_EQ(BalanceCurrencyText(1234.5), "1.234,50 TL");
    EXPECT_EQ(BalanceCurrencyText(-1234.5), "-1.234,50 TL");
    EXPECT_EQ(BalanceCurrencyText(0), "0,00 TL");
    // −0.001 rounds to zero and loses its minus sign.
    EXPECT_EQ(BalanceCurrencyText(-0.001), "0,00 TL");
}

// --- filter fragments ------------------------------------------------------------------------

TEST(BranchFilterSql, Fragments)
{
    // The list is split on commas with empty items dropped, and quotes are doubled. A list with
    // nothing left gives " 1=1 ", which lets every row through.
    const struct
    {
        const char *list;
        const char *sql;
    } cases[] = {
        {",A,B,", " (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('A','B') )) "},
        {"A", " (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('A') )) "},
        {",", " 1=1 "},
        {",,", " 1=1 "},
        {"", " 1=1 "},
        {"   ", " 1=1 "},
        {"O'B,C", " (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('O''B','C') )) "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BranchFilterSql(c.list), QString(c.sql)) << c.list;
}

TEST(LikeListFilterSql, Fragments)
{
    // Each code becomes a LIKE on the column wrapped in commas, and rows whose column is empty or
    // NULL also pass. A list of only commas keeps just the COALESCE test, and an empty list gives
    // an empty string.
    const struct
    {
        const char *list;
        const char *sql;
    } cases[] = {
        {"A,B", "(C LIKE '%,A,%') OR (C LIKE '%,B,%') OR  COALESCE(C,'')=''"},
        {",A,B,", "(C LIKE '%,A,%') OR (C LIKE '%,B,%') OR  COALESCE(C,'')=''"},
        {"A", "(C LIKE '%,A,%') OR  COALESCE(C,'')=''"},
        {"O'B", "(C LIKE '%,O''B,%') OR  COALESCE(C,'')=''"},
        {",", " COALESCE(C,'')=''"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LikeListFilterSql(c.list, "C"), QString(c.sql)) << c.list;
}

TEST_P(CountersTest, LikeListFilterSqlRunsOnTheBackEnd)
{
    // For "A,C" the filter keeps rows 1 (,A,), 2 (C inside ,B,C,), 4 (empty) and 5 (NULL), and
    // leaves out row 3.
    FSDM->DB->execute("CREATE TABLE KOD (ID INTEGER, C VARCHAR(50))");
    const struct
    {
        int id;
        const char *c;
    } rows[] = {{1, ",A,"}, {2, ",B,C,"}, {3, ",D,"}, {4, ""}, {5, nullptr}};
    for (const auto &r : rows)
        FSDM->DB->execute("INSERT INTO KOD (ID, C) VALUES (:ID, :C)",
                          {{"ID", r.id}, {"C", r.c ? QVariant(r.c) : QVariant()}});
    nv::db::DataSet ds;
    ds.setConnection(FSDM->DB);
    ds.setCommandText("SELECT ID FROM KOD WHERE " + LikeListFilterSql("A,C", "C") +
                      " ORDER BY ID");
    ds.open();
    QList<int> ids;
    for (ds.first(); !ds.eof(); ds.next())
        ids << ds.fields(0)->asInteger();
    EXPECT_EQ(ids, (QList<int>{1, 2, 4, 5}));
}

// --- utilities -------------------------------------------------------------------------------

TEST(YeniGuidStr, UpperCaseWithoutBraces)
{
    // The GUID text is upper-case hex in 8-4-4-4-12 groups, without braces.
    static const QRegularExpression form(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const QString a = YeniGuidStr(), b = YeniGuidStr();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
    EXPECT_NE(a, "00000000-0000-0000-0000-000000000000");
}

TEST(ExeVersiyonu, FourNumbers)
{
    const struct
    {
        const char *given;
        const char *version;
    } cases[] = {{"2.5", "2.5.0.0"}, {"1.0.0", "1.0.0.0"}, {"3", "3.0.0.0"},
                 {" 4.3.2.1 ", "4.3.2.1"}, {"10.20.30", "10.20.30.0"}};
    for (const auto &c : cases)
        EXPECT_EQ(FourPartVersion(c.given), c.version) << c.given;
    for (const char *bad : {"", "1.2.3.4.5", "2.x", "1..2", "-1.0"})
        EXPECT_THROW(FourPartVersion(bad), nv::Error) << bad;
    EXPECT_EQ(ExeVersiyonu(), FourPartVersion(NV_PROJECT_VERSION));
}

TEST(BilgisayarAdi, TheHostName)
{
    // The host name is cut to at most 256 characters.
    EXPECT_EQ(BilgisayarAdi(), QSysInfo::machineHostName().left(256));
    EXPECT_LE(BilgisayarAdi().size(), 256);
}

TEST(FileDialogs, FilterAndAnswer)
{
    const struct
    {
        const char *filter;
        const char *qt;
    } cases[] = {
        {"Metin|*.txt|Hepsi|*.*", "Metin (*.txt);;Hepsi (*.*)"},
        {"Metin (*.txt)|*.txt", "Metin (*.txt)"},
        {"Tablolar|*.xls;*.csv", "Tablolar (*.xls *.csv)"},
        {"Metin (*.txt)", "Metin (*.txt)"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QtFileFilter(c.filter), QString(c.qt)) << c.filter;

    // Each expected input answers the next dialog of that kind and title. The answer Cancel yields
    // an empty name although a path was queued.
    nvtest::expectInput(Kind::SaveFile, "Kaydet", "/tmp/a.txt");
    EXPECT_EQ(KayitDosyasiSec("Metin|*.txt", "Kaydet"), "/tmp/a.txt");
    nvtest::expectInput(Kind::OpenFile, QString::fromUtf8("Aç"), "/tmp/b.txt", Answer::Cancel);
    EXPECT_EQ(AcilacakDosyaSec("Metin|*.txt", QString::fromUtf8("Aç")), "");
    nvtest::expectInput(Kind::OpenFile, QString::fromUtf8("Aç"), "");
    EXPECT_EQ(AcilacakDosyaSec("", QString::fromUtf8("Aç")), "") << "no file chosen";
    // All three dialogs were shown, and each one was given the converted filter.
    const auto &shown = nvtest::shownPrompts();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].filter, "Metin (*.txt)");
    EXPECT_EQ(shown[1].kind, Kind::OpenFile);
    EXPECT_EQ(shown[1].filter, "Metin (*.txt)");
}

TEST(TimingTrace, OffForTheRun)
{
    // Tracing is off for the run, so these calls record no lines, but TimingTraceLine still
    // formats one.
    TimingTraceSql("SELECT 1");
    TimingTraceAdd("adım", 0);
    EXPECT_TRUE(TimingTraceLines().isEmpty());
    const QDateTime previous(QDate(2024, 3, 4), QTime(10, 0, 0, 0));
    const QDateTime current(QDate(2024, 3, 4), QTime(10, 0, 2, 345));
    // "SELECT 1" is 8 characters, so 22 spaces pad the SQL to 30 columns before the two times and
    // the 2345 ms split into 2 and 345.
    EXPECT_EQ(TimingTraceLine("SELECT 1", previous, current, 2345),
              QString("SELECT 1") + QString(22, u' ')
                  + QString::fromUtf8("~10:00:00.000 10:00:02.345 ~ Süre: 2 sn 345 sl   Kayıp "
                                      "Süre : 00:00:02.345"));
}

// Each parameterised suite runs once for every back end in AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, CountersTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
INSTANTIATE_TEST_SUITE_P(Backends, BalanceTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
