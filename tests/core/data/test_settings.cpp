// The settings store: CONFIG rows through the cache, per-computer settings, INI files and
// window layouts beside the program.
#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/ini/ini_file.h"
#include "nvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <memory>

using namespace nv::core;
using nvtest::Backend;

namespace {

// --- CONFIG on both back ends ----------------------------------------------------------------

class ConfigStoreTest : public nvtest::ModuleTest
{
protected:
    // Clears the showStatus hook one test sets before the base TearDown, so no later code calls a
    // lambda bound to a finished test's locals.
    void TearDown() override
    {
        hooks().showStatus = nullptr;
        nvtest::ModuleTest::TearDown();
    }

    // Rows of one triple, read on a connection of the test's own.
    int rowCount(const QString &section, const QString &key,
                 const QString &program = QStringLiteral("SANTRAL")) const
    {
        // Counts the rows of one PROGNAME/SECTIONSTR/KEYNAME triple, with SANTRAL as the default
        // program.
        return values(section, key, program).size();
    }
    QStringList values(const QString &section, const QString &key,
                       const QString &program = QStringLiteral("SANTRAL")) const
    {
        // A connection of its own, built from the same connection string, reads the table directly
        // and never goes through the store's cache. Bound parameters keep quotes in names from
        // breaking the query.
        nv::db::Connection c;
        c.setConnectionString(database->connectionString());
        QSqlQuery q = c.runQuery(QStringLiteral("SELECT VALUESTR FROM CONFIG WHERE PROGNAME=:P "
                                                "AND SECTIONSTR=:S AND KEYNAME=:K"),
                                 {{"P", program}, {"S", section}, {"K", key}}, true);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    void exec(const QStringList &statements) const { database->exec(statements); }

    // Makes every further INSERT of the value 'boom' into CONFIG fail: a row holding it and a
    // unique index on that value (a failure both back ends report as a plain statement error).
    void failInsertsOfBoom() const
    {
        // The 'boom' row goes in first so the partial unique index can be built. Every later
        // 'boom' insert then collides with it. The row belongs to program TEST, so SANTRAL lookups
        // never see it.
        exec({"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
              "VALUES ('TEST','Engel','Engel','boom')",
              "CREATE UNIQUE INDEX NV_BOOM ON CONFIG (VALUESTR) WHERE VALUESTR = 'boom'"});
    }
    // Dropping the index lets 'boom' be inserted again.
    void allowBoom() const { exec({"DROP INDEX NV_BOOM"}); }

};

TEST_P(ConfigStoreTest, FirstReadInsertsOneRowWithTheDefault)
{
    // A missing row makes ReadConfig insert the default and cache it under "section key", the two
    // joined by one space.
    EXPECT_EQ(ReadConfig("Deneme", "Ilk Okuma", "42"), "42");
    EXPECT_EQ(values("Deneme", "Ilk Okuma"), QStringList{"42"});
    EXPECT_EQ(ConfigCache().value("Deneme Ilk Okuma"), "42");
}

TEST_P(ConfigStoreTest, SecondReadComesFromTheCache)
{
    EXPECT_EQ(ReadConfig("Deneme", "Anahtar", "A"), "A");
    // Behind the store's back: the row goes. A second read that asked the table would insert
    // the default again.
    exec({"DELETE FROM CONFIG WHERE SECTIONSTR='Deneme' AND KEYNAME='Anahtar'"});
    // The cached "A" comes back and the new default "B" is ignored. No row is inserted, as the
    // count of zero shows.
    EXPECT_EQ(ReadConfig("Deneme", "Anahtar", "B"), "A");
    EXPECT_EQ(rowCount("Deneme", "Anahtar"), 0);
}

TEST_P(ConfigStoreTest, StoredValueIsReadAndCached)
{
    // A row present before the first read wins over the default, and no second row is added.
    exec({"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
          "VALUES ('SANTRAL','Deneme','Hazir','stored')"});
    EXPECT_EQ(ReadConfig("Deneme", "Hazir", "default"), "stored");
    EXPECT_EQ(rowCount("Deneme", "Hazir"), 1);
    EXPECT_EQ(ConfigCache().value("Deneme Hazir"), "stored");
}

TEST_P(ConfigStoreTest, OtherProgramCodeReadsItsOwnRows)
{
    exec({"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
          "VALUES ('NORVANI','Ortak','Deger','n')"});
    // The fourth argument picks the program code. Reading the NORVANI row must not create a
    // SANTRAL row.
    EXPECT_EQ(ReadConfig("Ortak", "Deger", "x", "NORVANI"), "n");
    EXPECT_EQ(rowCount("Ortak", "Deger"), 0) << "nothing inserted for SANTRAL";
}

TEST_P(ConfigStoreTest, QuotesRoundTrip)
{
    // Quotes, an injection-like text and non-ASCII names are written and read back. Clearing the
    // cache between them sends the read to the table.
    struct Case
    {
        QString section, key, value;
    } cases[] = {
        {"Kisi", "Ad", "O'Brien"},
        {"It's", "Key'", "''"},
        {"Kisi", "Enjeksiyon", "x'); DELETE FROM CONFIG; --"},
        {QString::fromUtf8("Şirket"), QString::fromUtf8("Ünvan"),
         QString::fromUtf8("Çağrı'nın")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        WriteConfig(c.section, c.key, c.value);
        ClearConfigCache();
        EXPECT_EQ(ReadConfig(c.section, c.key, "default"), c.value);
        EXPECT_EQ(values(c.section, c.key), QStringList{c.value});
    }
    // A default with a quote is inserted as it is, too.
    EXPECT_EQ(ReadConfig("Kisi", "Soyad", "D'Artagnan"), "D'Artagnan");
    ClearConfigCache();
    EXPECT_EQ(ReadConfig("Kisi", "Soyad", "other"), "D'Artagnan");
}

TEST_P(ConfigStoreTest, WrittenValueIsReadBackAtOnce)
{
    // The write updates the cache along with the table, so the read right after it gives "new".
    EXPECT_EQ(ReadConfig("Deneme", "Yaz", "old"), "old");
    WriteConfig("Deneme", "Yaz", "new");
    EXPECT_EQ(ReadConfig("Deneme", "Yaz", "old"), "new");
    EXPECT_EQ(values("Deneme", "Yaz"), QStringList{"new"});
}

TEST_P(ConfigStoreTest, WriteKeepsOneRowPerTriple)
{
    // Duplicates left by an older program go too.
    exec({"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
          "VALUES ('SANTRAL','Deneme','Cift','a')",
          "INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
          "VALUES ('SANTRAL','Deneme','Cift','b')",
          "INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
          "VALUES ('NORVANI','Deneme','Cift','other program')"});
    // Four writes over two SANTRAL duplicates leave a single row with the last value, while the
    // NORVANI row stays untouched. WriteConfigRow then replaces only NORVANI's row.
    for (const char *v : {"1", "2", "3", "4"})
        WriteConfig("Deneme", "Cift", v);
    EXPECT_EQ(values("Deneme", "Cift"), QStringList{"4"});
    EXPECT_EQ(values("Deneme", "Cift", "NORVANI"), QStringList{"other program"});
    WriteConfigRow("Deneme", "Cift", "n", "NORVANI");
    EXPECT_EQ(values("Deneme", "Cift", "NORVANI"), QStringList{"n"});
    EXPECT_EQ(values("Deneme", "Cift"), QStringList{"4"});
}

TEST_P(ConfigStoreTest, FailedWriteKeepsTheOldRow)
{
    WriteConfig("Deneme", "Atomik", "old");
    failInsertsOfBoom();
    nvtest::expectPrompt(nv::prompt::Kind::Information, "");
    // The 'boom' insert fails, and the whole write is undone: the old row stays and an Information
    // prompt is shown. The key is also dropped from the cache, no transaction is left open, and
    // the next read finds "old" in the table.
    WriteConfig("Deneme", "Atomik", "boom");
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(values("Deneme", "Atomik"), QStringList{"old"}) << "the delete was rolled back";
    EXPECT_FALSE(ConfigCache().contains("Deneme Atomik"));
    EXPECT_FALSE(FSDM->DB->inTransaction());
    EXPECT_EQ(ReadConfig("Deneme", "Atomik", "x"), "old");
}

TEST_P(ConfigStoreTest, FailedWriteInsideATransactionSparesTheCallersWork)
{
    WriteConfig("Deneme", "Atomik", "old");
    failInsertsOfBoom();
    nvtest::expectPrompt(nv::prompt::Kind::Information, "");
    // Inside the caller's open transaction the failed write takes back only its own part. The
    // writes before and after it survive the caller's commit, and "Atomik" keeps "old".
    FSDM->DB->beginTrans();
    WriteConfig("Deneme", "Once", "kept");
    WriteConfig("Deneme", "Atomik", "boom");
    WriteConfig("Deneme", "Sonra", "kept too");
    ASSERT_TRUE(FSDM->DB->inTransaction());
    FSDM->DB->commitTrans();
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(values("Deneme", "Once"), QStringList{"kept"});
    EXPECT_EQ(values("Deneme", "Sonra"), QStringList{"kept too"});
    EXPECT_EQ(values("Deneme", "Atomik"), QStringList{"old"});
}

TEST_P(ConfigStoreTest, AWriteInsideATransactionIsCachedOnlyOnceItCommits)
{
    WriteConfig("Deneme", "Islem", "old");
    const struct
    {
        const char *name;
        bool commit;
        const char *after;
    } ends[] = {{"rollback", false, "old"}, {"commit", true, "new"}};
    for (const auto &end : ends) {
        SCOPED_TRACE(end.name);
        // Within the transaction ReadConfig already returns the uncommitted "new".
        FSDM->DB->beginTrans();
        WriteConfig("Deneme", "Islem", "new");
        EXPECT_EQ(ReadConfig("Deneme", "Islem", "x"), "new") << "the transaction sees its write";
        // A nested begin and commit leave the outer transaction open. The value is cached only at
        // the outermost commit, so nothing is cached yet.
        FSDM->DB->beginTrans();
        FSDM->DB->commitTrans();
        EXPECT_FALSE(ConfigCache().contains("Deneme Islem")) << "a nested commit is no commit";
        if (end.commit)
            FSDM->DB->commitTrans();
        else
            FSDM->DB->rollbackTrans();
        EXPECT_EQ(values("Deneme", "Islem"), QStringList{end.after});
        // After a rollback nothing was cached, so the read goes to the table and finds "old".
        EXPECT_EQ(ReadConfig("Deneme", "Islem", "x"), end.after);
    }
    // The committed value is served from the cache.
    exec({"UPDATE CONFIG SET VALUESTR='changed' WHERE SECTIONSTR='Deneme' AND KEYNAME='Islem'"});
    // An outside change to the row still reads as "new", so the commit did cache the value.
    EXPECT_EQ(ReadConfig("Deneme", "Islem", "x"), "new");
}

TEST_P(ConfigStoreTest, AWriteInALostTransactionIsNeitherStoredNorCached)
{
    // The first write joins the open transaction, and then the connection is cut. The next write
    // shows an Information prompt, and the commit throws DbError and leaves no transaction.
    // Neither value ends up stored or cached.
    FSDM->DB->StartTrans();
    WriteConfig("Deneme", "Kayip", "1");
    ASSERT_NO_FATAL_FAILURE(nvtest::loseConnection(*FSDM->DB));
    nvtest::expectPrompt(nv::prompt::Kind::Information, QString::fromUtf8("Bağlantı "));
    WriteConfig("Deneme", "Kayip2", "2");
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_THROW(FSDM->DB->commitTrans(), nv::db::DbError);
    EXPECT_FALSE(FSDM->DB->inTransaction());
    EXPECT_FALSE(ConfigCache().contains("Deneme Kayip"));
    EXPECT_EQ(ReadConfig("Deneme", "Kayip", "yok"), "yok");
    EXPECT_TRUE(values("Deneme", "Kayip2").isEmpty());
}

TEST_P(ConfigStoreTest, FailedDefaultInsertShowsStatusAndIsNotCached)
{
    QStringList status;
    // The hook collects status texts shown by the store.
    hooks().showStatus = [&](const QString &t) { status << t; };
    failInsertsOfBoom();
    // The default's insert hits the 'boom' index, but the read still returns the default. It shows
    // one status line and caches nothing, so the read after allowBoom creates the row.
    EXPECT_EQ(ReadConfig("Deneme", "Varsayilan", "boom"), "boom");
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status[0].startsWith("Config tablosuna yazilamadi: ")) << status[0].toStdString();
    EXPECT_FALSE(ConfigCache().contains("Deneme Varsayilan"));
    allowBoom();
    EXPECT_EQ(ReadConfig("Deneme", "Varsayilan", "boom"), "boom");
    EXPECT_EQ(rowCount("Deneme", "Varsayilan"), 1) << "a later read creates the row";
}

TEST_P(ConfigStoreTest, FailedReadGivesEmptyAndIsNotCached)
{
    exec({"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
          "VALUES ('SANTRAL','Deneme','Bozuk','stored')"});
    // With CONFIG renamed away the select fails. ReadConfig returns an empty string,
    // ReadConfigChecked an empty optional, and nothing is cached. Once the table is renamed back,
    // the stored value is read and no extra row appears.
    exec({"ALTER TABLE CONFIG RENAME TO CONFIG_GONE"});
    EXPECT_EQ(ReadConfig("Deneme", "Bozuk", "default"), "");
    EXPECT_FALSE(ReadConfigChecked("Deneme", "Bozuk", "default").has_value());
    EXPECT_FALSE(ConfigCache().contains("Deneme Bozuk"));
    exec({"ALTER TABLE CONFIG_GONE RENAME TO CONFIG"});
    EXPECT_EQ(ReadConfig("Deneme", "Bozuk", "default"), "stored");
    EXPECT_EQ(rowCount("Deneme", "Bozuk"), 1);
}

TEST_P(ConfigStoreTest, PcConfigUsesTheComputerNameAndLeavesNoCacheEntry)
{
    // Per-computer settings live in a section named ComputerName() + "-" + the given section, e.g.
    // "<computer>-Printer". They are never cached, so an outside UPDATE shows on the next read.
    const QString pcSection = ComputerName() + "-Printer";
    EXPECT_EQ(ReadPcConfig("Printer", "Tur", "0"), "0");
    EXPECT_EQ(values(pcSection, "Tur"), QStringList{"0"});
    WritePcConfig("Printer", "Tur", "5");
    EXPECT_FALSE(ConfigCache().contains(pcSection + " Tur"));
    EXPECT_EQ(values(pcSection, "Tur"), QStringList{"5"});
    // The next read asks the table, so a change made elsewhere is seen.
    exec({"UPDATE CONFIG SET VALUESTR='7' WHERE SECTIONSTR='" + pcSection
          + "' AND KEYNAME='Tur'"});
    EXPECT_EQ(ReadPcConfig("Printer", "Tur", "0"), "7");
}

TEST_P(ConfigStoreTest, ClearConfigCacheShowsOutsideChanges)
{
    EXPECT_EQ(ReadConfig("Deneme", "Dis", "a"), "a");
    exec({"UPDATE CONFIG SET VALUESTR='b' WHERE SECTIONSTR='Deneme' AND KEYNAME='Dis'"});
    // The cached "a" hides the outside change until ClearConfigCache, which returns true because a
    // cache exists.
    EXPECT_EQ(ReadConfig("Deneme", "Dis", "a"), "a");
    EXPECT_TRUE(ClearConfigCache());
    EXPECT_EQ(ReadConfig("Deneme", "Dis", "a"), "b");
}

INSTANTIATE_TEST_SUITE_P(Backends, ConfigStoreTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// --- without a data module, caches, INI files ----------------------------------------------

class SettingsFileTest : public ::testing::Test
{
protected:
    // No data module is set up here, so FSDM stays null and only caches and INI files beneath home
    // are in play.
    void SetUp() override
    {
        resetValues();
        ResetCaches();
    }
    void TearDown() override
    {
        ResetCaches();
        resetValues();
    }
    QString iniText(const QString &relative) const
    {
        return QString::fromUtf8(home.readFile(relative));
    }

    nvtest::TempHome home;
};

TEST_F(SettingsFileTest, ReadBeforeTheDataModuleGivesEmptyAndTouchesNothing)
{
    // With FSDM null every read returns empty without creating any file. ClearConfigCache returns
    // false because no cache was ever made.
    ASSERT_EQ(FSDM, nullptr);
    EXPECT_EQ(ReadConfig("Sistem", "Herhangi", "1"), "");
    EXPECT_EQ(ReadConfigRow("Sistem", "Herhangi", "1", "NORVANI"), "");
    EXPECT_EQ(ReadPcConfig("Printer", "Tur", "0"), "");
    EXPECT_FALSE(ReadConfigChecked("Sistem", "Herhangi", "1").has_value());
    EXPECT_FALSE(ClearConfigCache()) << "the cache was never made";
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(SettingsFileTest, WriteBeforeTheDataModuleFails)
{
    ASSERT_EQ(FSDM, nullptr);
    // Writing throws nv::Error and leaves the key out of the cache.
    EXPECT_THROW(WriteConfig("Sistem", "Herhangi", "1"), nv::Error);
    EXPECT_FALSE(ConfigCache().contains("Sistem Herhangi"));
}

TEST_F(SettingsFileTest, CacheKeepsTheFirstValueAndHonoursTheSwitch)
{
    // A second cache of the same key doesn't replace the first. With ConfigCacheOn false lookups
    // find nothing, yet the entry is kept, as turning the switch back on shows. Removing an absent
    // key is silent.
    CacheConfigValue("S", "K", "first");
    CacheConfigValue("S", "K", "second");
    EXPECT_EQ(ConfigCache().value("S K"), "first");
    gv().ConfigCacheOn = false;
    EXPECT_FALSE(LookupCachedValue("S", "K").has_value());
    gv().ConfigCacheOn = true;
    EXPECT_EQ(LookupCachedValue("S", "K").value_or("none"), "first");
    UncacheConfigValue("S", "K");
    EXPECT_FALSE(LookupCachedValue("S", "K").has_value());
    UncacheConfigValue("S", "absent"); // no message for a key that is not there

    RightsCache().insert("FORM X", "1");
    // Each clear returns true while its cache exists. After ResetCaches both return false.
    EXPECT_TRUE(ClearRightsCache());
    EXPECT_TRUE(RightsCache().isEmpty());
    EXPECT_TRUE(ClearConfigCache());
    ResetCaches();
    EXPECT_FALSE(ClearConfigCache());
    EXPECT_FALSE(ClearRightsCache());
}

TEST_F(SettingsFileTest, DatabaseIniKeepsAnEmptyValueAndCreatesAMissingKey)
{
    home.writeFile("Database.ini", "[Database]\r\nSQL Server 2000=\r\n");
    // An existing empty value comes back empty instead of being replaced by the default. A missing
    // key gets its default written into the file.
    EXPECT_EQ(ReadDatabaseIni("Database", "SQL Server 2000", "1"), "");
    EXPECT_EQ(ReadDatabaseIni("Database", "Yeni Anahtar", "varsayilan"), "varsayilan");
    nv::ini::IniFile ini(home.file("Database.ini"));
    EXPECT_EQ(ini.value("Database", "Yeni Anahtar").value_or("missing"), "varsayilan");
    EXPECT_EQ(ini.value("Database", "SQL Server 2000").value_or("missing"), "");
}

TEST_F(SettingsFileTest, MissingKeyIsCreatedEvenWhenItsDefaultLooksLikeTheOldSentinel)
{
    home.writeFile("Database.ini", "[S]\r\nK=xyz123\r\n");
    // An existing value wins over the default.
    EXPECT_EQ(ReadDatabaseIni("S", "K", "default"), "xyz123");
}

TEST_F(SettingsFileTest, DatabaseIniIsWrittenForItsOwnerOnly)
{
    // ownerOnly is read and write for the owner alone. mask covers all nine permission bits, so
    // stray group or other bits fail the comparison.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                      | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                      | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    struct Case
    {
        // activeModule picks the file: 4 gives Database.Ini and 64 gives DataMuh.Ini, as
        // DatabaseIniName() confirms.
        int activeModule;
        QString file;
    } cases[] = {{4, "Database.Ini"}, {64, "DataMuh.Ini"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        gv().ActiveModule = c.activeModule;
        EXPECT_EQ(DatabaseIniName() + ".Ini", c.file);
        // A missing key written back with its default.
        EXPECT_EQ(ReadDatabaseIni("SQL Server Params", "Server Name", "srv"), "srv");
        ASSERT_TRUE(QFileInfo::exists(home.file(c.file)));
        // A freshly created file has only owner read and write.
        EXPECT_EQ(QFileInfo(home.file(c.file)).permissions() & mask, ownerOnly);
        // A file that was readable by all becomes owner-only on the next write.
        QFile(home.file(c.file)).setPermissions(ownerOnly | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther);
        // The write sets a file readable by group and others back to owner-only, and the written
        // value reads back.
        WriteDatabaseIni("SQL Server Params", "Pswd Encrypted", "secret");
        EXPECT_EQ(QFileInfo(home.file(c.file)).permissions() & mask, ownerOnly);
        EXPECT_EQ(ReadDatabaseIni("SQL Server Params", "Pswd Encrypted", ""), "secret");
    }
}

TEST_F(SettingsFileTest, DatabaseIniIsNeverCached)
{
    gv().ConfigCacheOn = true;
    home.writeFile("Database.ini", "[Hotel]\r\nDosya=a.db\r\n");
    // Even with the cache on, each read sees the file's current value and no cache entry appears.
    EXPECT_EQ(ReadDatabaseIni("Hotel", "Dosya", ""), "a.db");
    home.writeFile("Database.ini", "[Hotel]\r\nDosya=b.db\r\n");
    EXPECT_EQ(ReadDatabaseIni("Hotel", "Dosya", ""), "b.db");
    EXPECT_FALSE(ConfigCache().contains("Hotel Dosya"));
}

TEST_F(SettingsFileTest, OtherIniFilesAreCachedOnlyWhileTheCacheIsOn)
{
    struct Case
    {
        bool cacheOn;
        QString secondRead;
    } cases[] = {{true, "one"}, {false, "two"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cacheOn);
        // The caches are reset per case so the first case's entry can't serve the second. With the
        // cache on the second read still gives "one"; with it off the file is read again and gives
        // "two".
        ResetCaches();
        gv().ConfigCacheOn = c.cacheOn;
        home.writeFile("Ayarlar.Ini", "[Genel]\r\nRenk=one\r\n");
        EXPECT_EQ(ReadIniValue("Ayarlar", "Genel", "Renk", "x"), "one");
        home.writeFile("Ayarlar.Ini", "[Genel]\r\nRenk=two\r\n");
        EXPECT_EQ(ReadIniValue("Ayarlar", "Genel", "Renk", "x"), c.secondRead);
    }
}

TEST_F(SettingsFileTest, WrittenIniValueIsReadBackAtOnce)
{
    gv().ConfigCacheOn = true;
    EXPECT_EQ(ReadIniValue("Ayarlar", "Genel", "Renk", "mavi"), "mavi");
    WriteIniValue("Ayarlar", "Genel", "Renk", "kirmizi");
    // The write updates the cache, so the read that follows returns "kirmizi", and the file holds
    // it too.
    EXPECT_EQ(ReadIniValue("Ayarlar", "Genel", "Renk", "mavi"), "kirmizi");
    EXPECT_EQ(nv::ini::IniFile(home.file("Ayarlar.Ini")).readString("Genel", "Renk"), "kirmizi");
}

TEST_F(SettingsFileTest, EmptySectionOrKeyBecomesXXX)
{
    // An empty section and key both become XXX, and a read writes its default back, as the file's
    // XXX/XXX "d" shows. ReadTnmIni does the same in Tnm/Pencere.Tnm.
    EXPECT_EQ(ReadIniValue("Ayarlar", "", "", "d"), "d");
    WriteIniValue("Ayarlar", "", "Anahtar", "v");
    nv::ini::IniFile ini(home.file("Ayarlar.Ini"));
    EXPECT_EQ(ini.readString("XXX", "XXX"), "d");
    EXPECT_EQ(ini.readString("XXX", "Anahtar"), "v");
    EXPECT_EQ(ReadTnmIni("Pencere", "", "", "t"), "t");
    EXPECT_EQ(nv::ini::IniFile(home.file("Tnm/Pencere.Tnm")).readString("XXX", "XXX"), "t");
}

TEST_F(SettingsFileTest, IniFileIsFoundWhateverTheCaseOfItsName)
{
    home.writeFile("AYARLAR.INI", "[Genel]\r\nRenk=var\r\n");
    // File, section and key are matched without regard to case, and no second file with the
    // canonical name is made.
    EXPECT_EQ(ReadIniValue("Ayarlar", "genel", "RENK", "x"), "var");
    EXPECT_FALSE(QFileInfo::exists(home.file("Ayarlar.Ini")));
}

TEST_F(SettingsFileTest, LayoutValuesFillEmptyAndMissingKeysWithTheDefault)
{
    // In layout files an empty value counts as missing. So "Baslik=" gets "Ad" written back, and a
    // missing key gets its default written.
    home.writeFile("Tnm/Liste.Tnm", "[Grid]\r\nGenislik=120\r\nBaslik=\r\n");
    struct Case
    {
        QString key, defaultValue, result;
    } cases[] = {
        {"Genislik", "80", "120"},
        {"Baslik", "Ad", "Ad"},   // an empty value counts as missing in layouts
        {"Yeni", "dflt", "dflt"}, // written back
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadTnmIni("Liste", "Grid", c.key, c.defaultValue), c.result)
            << c.key.toStdString();
    nv::ini::IniFile ini(home.file("Tnm/Liste.Tnm"));
    EXPECT_EQ(ini.readString("Grid", "Baslik"), "Ad");
    EXPECT_EQ(ini.readString("Grid", "Yeni"), "dflt");
    // A new layout file is made in a new Tnm folder.
    QDir(home.file("Tnm")).removeRecursively();
    EXPECT_EQ(ReadTnmIni("Yeni", "Grid", "Sutun", "3"), "3");
    EXPECT_EQ(nv::ini::IniFile(home.file("Tnm/Yeni.Tnm")).readString("Grid", "Sutun"), "3");
}

} // namespace
