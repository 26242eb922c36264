/*
 * Tests the data module's start on each back end: the CONFIG settings written with their defaults
 * on a first start, existing settings read back and corrected, the currency and program-date rows,
 * the keys added to Database.ini, and starts on a database or file that cannot be reached.
 * StartupTest gives each test a temporary home and a test database. A DataModuleFixture inside
 * braces runs one start, and a second fixture can then start again on the same data. configRows
 * and column open a connection of their own from the database's connection string, so they read
 * what the start left behind rather than going through FSDM. The file-based tests write
 * Database.ini, reset values and caches, and then call CreateDataModule directly.
 */
#include "nvtest.h"

#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"

#include <QDir>
#include <QSet>
#include <QFileInfo>
#include "platform/ini/ini_file.h"

using nv::core::FSDM;
using nv::core::gv;

namespace {
// home is declared before db, so db is destroyed first and the temporary folder outlives the test
// database made in it.
class StartupTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
    }
    // (PROGNAME, SECTIONSTR, KEYNAME) -> VALUESTR of every CONFIG row.
    QMap<QString, QString> configRows()
    {
        // A separate connection, built from the same connection string, reads the rows
        // independently of the data module's own connection.
        nv::db::Connection c;
        c.setConnectionString(db->connectionString());
        nv::db::DataSet ds;
        ds.setConnection(&c);
        ds.setCommandText("SELECT PROGNAME, SECTIONSTR, KEYNAME, VALUESTR FROM CONFIG");
        ds.open();
        QMap<QString, QString> rows;
        for (; !ds.eof(); ds.next()) {
            // Keys take the form PROGNAME|SECTIONSTR|KEYNAME, for example "SANTRAL|TL|TL Kodu",
            // matching the lookups built in the tests.
            const QString k = ds.fields(0)->asString() + "|" + ds.fields(1)->asString() + "|"
                              + ds.fields(2)->asString();
            // A start that inserted a setting again instead of leaving it would produce two rows
            // with the same key; this fails on that, and the map then keeps the later value.
            EXPECT_FALSE(rows.contains(k)) << "two rows for " << k.toStdString();
            rows[k] = ds.fields(3)->asString();
        }
        return rows;
    }
    QStringList column(const QString &sql)
    {
        nv::db::Connection c;
        c.setConnectionString(db->connectionString());
        return nvtest::firstColumn(c, sql);
    }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
};
} // namespace

TEST_P(StartupTest, FirstStartWritesEverySettingWithItsDefault)
{
    {
        // The braces end the fixture's life before the CONFIG rows below are read.
        nvtest::DataModuleFixture fsdm(*db, home.path());
        ASSERT_TRUE(FSDM->DB->isOpen());
        EXPECT_TRUE(gv().RightsCheckOn);
        EXPECT_TRUE(gv().ConfigCacheOn);
        EXPECT_TRUE(gv().MdiMode);
        EXPECT_EQ(gv().LanguageCode, "tr");
        EXPECT_FALSE(gv().TranslationOn);
        EXPECT_EQ(gv().HomeCurrencyCode, "TL");
        EXPECT_EQ(gv().StdRecordCount, "1000");
        EXPECT_EQ(gv().LongSqlSeconds, 3);
        EXPECT_FALSE(gv().UserPasswordsEncrypted);
        EXPECT_TRUE(QFileInfo(home.file("MNU")).isDir());
        EXPECT_TRUE(QFileInfo(home.file("Users")).isDir());
        EXPECT_TRUE(QFileInfo(home.file("RPR")).isDir());
    }
    // This section takes the computer's name plus "-Printer"; a computer named PC1 gives the
    // section "PC1-Printer".
    const QString pc = nv::core::ComputerName() + "-Printer";
    struct Row
    {
        QString section, key, value;
    };
    const QList<Row> expected = {
        {"Excel", "Excelde Background Renkleri Kullan", "1"},
        {pc, "Listeden Çıktı Türü (0:EkranI 1:EkranII 2:Excel 3:Dosya 5:XML 9:Yazici)", "0"},
        {"Menu", "Kullanıcı Tanımlı Raporlar Network User Name Gore", "0"},
        {"Sistem", "Kullanılan konfigurasyon parametreleri ekranda gorunsun", "0"},
        {"TL", "TL Kodu", "TL"},
        {"TL", "Ana Para Birimi", "TL"},
        {"Rapor Tasarım", "Raporlarken SQL i Filitreleri ile Birlikte Göster", "0"},
        {"Sistem", "Ozel Yetkiniz Yok Mesajı", ""},
        {"Sistem", "Parametreleri Hafızada Tut", "1"},
        {"DataSet", "Listelerde Std Kayit Sayisi", "1000"},
        {"Sistem", "Log Tutma Aktif", "1"},
        {"Sistem", "Form Adı Kaydet Modu", "0"},
        {"Genel Tanimlar", "Mizanda Bakiye Sutunlarini Fark Alarak Hesapla", "0"},
        {"Rapor Tasarim", "Ekran Ciktisina Mudahale Edilemesin", "1"},
        {"TL", "TL Std Kusurat", "2"},
        {"Fatura", "Tutar alanlari kusurat basamak sayisi", "2"},
        {"TL", "Borc Gosterim Simgesi", "B"},
        {"TL", "Alacak Gosterim Simgesi", "A"},
        {"Sistem", "MDI Sistem Std Olarak Aktif", "1"},
        {"Sistem", "UZUNSQL Log tutma aktif", "0"},
        {"Sistem", "UZUNSQL logu icin alt limit (3 sn.)", "3"},
        {"Otel", "Hotel Database Name", ""},
        {"Sistem", "Ekranda Listeler Koyu Formatta Gorunsun", "0"},
        {"Onburo Indexleri",
         "Iliskisel veritabani (Foreign Key) hatalarinin tumunde Duzeltme Ekrani Gelsin", "0"},
        {"Genel", "Formlarda Turkce Aktif", "1"},
        {"Sistem", "Semsi Takvim Aktif", "0"},
        {"StdList", "Gridde Enter ile Yenile çalışsın", "0"},
    };
    const auto rows = configRows();
    for (const Row &r : expected) {
        // Every expected row is under SANTRAL; only the password switch, checked next, is under
        // NORVANI.
        const QString k = "SANTRAL|" + r.section + "|" + r.key;
        ASSERT_TRUE(rows.contains(k)) << "missing " << k.toStdString();
        EXPECT_EQ(rows[k], r.value) << k.toStdString();
    }
    EXPECT_EQ(rows.value("NORVANI|Sistem|Kullanici Sifreleri Sifreli"), "0");
    EXPECT_EQ(column("SELECT KODU FROM DOVIZ"), QStringList({"TL"}));
    // The program date was made, with its audit row.
    const nv::db::Dialect &d = nv::db::Dialect::of(GetParam() == nvtest::Backend::SQLite
                                                       ? nv::db::Backend::SQLite
                                                       : nv::db::Backend::PostgreSQL);
    // TABLE is a reserved word, so the column is quoted by the dialect of the back end under test.
    // The date literal's quotes are stripped because the query concatenates the value as plain
    // text.
    const QString tableColumn = d.quoteIdent("TABLE");
    EXPECT_EQ(column("SELECT " + tableColumn + " || '|' || KAYITNO || '|' || DEGISIKLIK FROM LOG "
                     "WHERE ISLEM = 'SETPROGDATE'"),
              QStringList({"PTARIH|0|" + d.dateLiteral(QDate::currentDate()).remove('\'') +
                           " ONBURO"}));
    // Database.ini got its missing keys with their defaults; no password landed in it.
    const QByteArray ini = home.readFile("Database.ini");
    // The file's raw bytes are searched, so the key and value must have been written as UTF-8.
    EXPECT_TRUE(ini.contains(QString::fromUtf8("Program Tarihi Gece Raporu Alınca Değişsin=1").toUtf8()));
    EXPECT_TRUE(ini.contains("Login Name="));

    // A second start adds no row and no currency.
    const int before = rows.size();
    {
        // A second start on the same home and database; the checks after it prove that nothing is
        // added again.
        nvtest::DataModuleFixture again(*db, home.path());
    }
    EXPECT_EQ(configRows().size(), before);
    EXPECT_EQ(column("SELECT KODU FROM DOVIZ"), QStringList({"TL"}));
    EXPECT_EQ(column("SELECT ISLEM FROM LOG WHERE ISLEM = 'SETPROGDATE'").size(), 1);
}

TEST_P(StartupTest, SettingsAlreadyThereAreRead)
{
    {
        nvtest::DataModuleFixture first(*db, home.path());
    }
    // Seeds the cases: an empty MDI value, a lower-case currency code with only USD in DOVIZ, the
    // password switch under another program name, a limit that is not a number, and the bold-list
    // switch set to 1.
    db->exec({"DELETE FROM CONFIG", "DELETE FROM DOVIZ",
              "INSERT INTO DOVIZ (KODU, ADI) VALUES ('USD', 'DOLAR')",
              "INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES "
              "('SANTRAL', 'Sistem', 'MDI Sistem Std Olarak Aktif', '')",
              "INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES "
              "('SANTRAL', 'TL', 'TL Kodu', 'usd')",
              "INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES "
              "('OTHER', 'Sistem', 'Kullanici Sifreleri Sifreli', '1')",
              "INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES "
              "('SANTRAL', 'Sistem', 'UZUNSQL logu icin alt limit (3 sn.)', 'x')",
              "INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES "
              "('SANTRAL', 'Sistem', 'Ekranda Listeler Koyu Formatta Gorunsun', '1')"});
    nvtest::DataModuleFixture fsdm(*db, home.path());
    EXPECT_TRUE(gv().MdiMode) << "an empty value counts as 1";
    // The stored "usd" is read back upper-cased, and the existing currency keeps the default TL
    // from being added.
    EXPECT_EQ(gv().HomeCurrencyCode, "USD");
    EXPECT_EQ(column("SELECT KODU FROM DOVIZ"), QStringList({"USD"}));
    EXPECT_TRUE(gv().UserPasswordsEncrypted) << "the switch moved to the product's rows";
    // The switch stored under OTHER ends up as the single row of that key, under NORVANI.
    EXPECT_EQ(column("SELECT PROGNAME FROM CONFIG WHERE KEYNAME = 'Kullanici Sifreleri Sifreli'"),
              QStringList({"NORVANI"}));
    // The value 'x' is not a number, so the limit stays at its default of 3 seconds.
    EXPECT_EQ(gv().LongSqlSeconds, 3);
    // The lists' content style is bold; the lookup and calculated styles have their colours.
    ASSERT_TRUE(FSDM->cxStyleCOntent->values().font.has_value());
    EXPECT_TRUE(FSDM->cxStyleCOntent->values().font->bold());
    EXPECT_EQ(FSDM->cxStyleRepStd->style("cxStyleFilter")->values().color, QColor(255, 255, 0x80));
    EXPECT_EQ(FSDM->cxSCalculated->values().color, QColor(0x80, 255, 255));
}

TEST_P(StartupTest, ADatabaseThatCannotBeReachedIsShownAndTheStartGoesOn)
{
    // On SQLite, a file named blocker sits where the database's folder would have to be, so that
    // folder cannot be made. On PostgreSQL, the ini names a schema that does not exist.
    if (GetParam() == nvtest::Backend::SQLite) {
        // A file in a folder that cannot be made.
        home.writeFile("blocker", "x");
        nv::ini::IniFile ini(home.file("Database.ini"));
        ini.writeString("Database", "SQL Server 2000", "0");
        ini.writeString("Hotel", QString::fromUtf8("Veri Tabanı Dosyası"), "blocker\\HOTEL.DB");
        ini.flush();
    } else {
        db->writeDatabaseIni(home.path());
        nv::ini::IniFile ini(home.file("Database.ini"));
        ini.writeString("SQL Server Params", "Database Name", "no_such_schema");
        ini.flush();
    }
    nv::core::resetValues();
    nv::core::ResetCaches();
    // The failed start reports through error and information prompts, so both kinds must be
    // allowed.
    nvtest::allowPrompts(nv::prompt::Kind::Error);
    nvtest::allowPrompts(nv::prompt::Kind::Information);
    nv::core::CreateDataModule();
    EXPECT_FALSE(FSDM->DB->isOpen());
    EXPECT_FALSE(nvtest::shownPrompts().empty());
    // The report folder still being set shows that the start carried on past the failed open.
    EXPECT_FALSE(gv().RprFolderName.isEmpty());
    // Without this teardown, the next test would start on the module and values left by this one.
    nv::core::DestroyDataModule();
    nv::core::resetValues();
}

INSTANTIATE_TEST_SUITE_P(Backends, StartupTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

namespace {
// Starts the data module on the SQLite file `file` (Windows form, below the program folder).
void startOnFile(const nvtest::TempHome &home, const QString &file)
{
    // A value of 0 here, together with the Hotel file key, makes the start use the SQLite file
    // named in the file argument.
    nv::ini::IniFile ini(home.file("Database.ini"));
    ini.writeString("Database", "SQL Server 2000", "0");
    ini.writeString("Hotel", QString::fromUtf8("Veri Tabanı Dosyası"), file);
    ini.flush();
    // Values and caches are reset so that nothing from an earlier start in the same process
    // carries into this one.
    nv::core::resetValues();
    nv::core::ResetCaches();
    nv::core::CreateDataModule();
}
} // namespace

TEST(StartupFile, ACompanyFileInAFolderThatIsNotThereIsAnErrorNamingIt)
{
    nvtest::TempHome home;
    nvtest::allowPrompts(nv::prompt::Kind::Error);
    nvtest::allowPrompts(nv::prompt::Kind::Information);
    // The path is given in Windows form with backslashes; the check below compares it with the
    // resolved path in native separators.
    startOnFile(home, "DB\\YOK\\HOTEL.DB");
    EXPECT_FALSE(FSDM->DB->isOpen());
    bool named = false;
    for (const auto &p : nvtest::shownPrompts())
        named = named || p.text.contains(QDir::toNativeSeparators(home.file("DB/YOK/HOTEL.DB")));
    EXPECT_TRUE(named) << "no message names the file";
    // A missing folder named by the user is reported and never made; only the program's own DB
    // folder is made, as the next test shows.
    EXPECT_FALSE(QFileInfo::exists(home.file("DB/YOK")));
    nv::core::DestroyDataModule();
    nv::core::resetValues();
}

TEST(StartupFile, TheProgramsOwnDbFolderIsMadeWhenMissing)
{
    nvtest::TempHome home;
    ASSERT_FALSE(QFileInfo::exists(home.file("DB")));
    // The DB folder is missing here, yet the start opens the file without showing any prompt.
    startOnFile(home, "DB\\HOTEL.DB");
    EXPECT_TRUE(FSDM->DB->isOpen());
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    EXPECT_TRUE(QFileInfo(home.file("DB/HOTEL.DB")).isFile());
    nv::core::DestroyDataModule();
    nv::core::resetValues();
}
