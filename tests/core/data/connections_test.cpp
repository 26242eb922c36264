/*
 * Tests how the connection parameters are read from Database.ini and written back to it, how
 * passwords are encoded in their numeric form, and how the connection string is built from the
 * server and file settings. They also cover when the database choice opens, the branch connection,
 * the audit user, and the editing of a connection string whose password is masked. Each test
 * writes entries into Database.ini in a temporary program folder, resets values and caches, and
 * then calls the functions under test.
 */
#include "nvtest.h"

#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/db/connection.h"
#include "platform/db/connection_string.h"
#include "platform/ini/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace nv::core;

namespace {
// Database.ini of the test's program folder with the given entries (section, key, value).
void writeIni(const nvtest::TempHome &home, const QList<QStringList> &entries)
{
    // Entries go onto whatever the file already holds; the cases that need only their own entries
    // remove the file first.
    nv::ini::IniFile ini(home.file("Database.ini"));
    for (const QStringList &e : entries)
        ini.writeString(e[0], e[1], e[2]);
    ini.flush();
}

QString iniValue(const nvtest::TempHome &home, const QString &section, const QString &key)
{
    // The "<missing>" default tells a key that is absent from one that is written with an empty
    // value.
    return nv::ini::IniFile(home.file("Database.ini")).readString(section, key, "<missing>");
}

class ConnectionParamsTest : public ::testing::Test
{
protected:
    // Values and caches are reset before each test, so a setting read by an earlier test is not
    // served from the cache.
    void SetUp() override
    {
        resetValues();
        ResetCaches();
    }
    void TearDown() override { resetValues(); }
    nvtest::TempHome home;
};
} // namespace

TEST(NumericPassword, RoundTripsAndStandsInReverse)
{
    for (const QString &p : {QString("sa"), QString("Gizli123"), QString::fromUtf8("şifreİ"), QString()})
        EXPECT_EQ(DecodeNumericPassword(EncodeNumericPassword(p)), p);
    const QString ab = EncodeNumericPassword("ab");
    // Each character takes three digits, so "ab" gives six: the encoding of "b" first, then that
    // of "a".
    EXPECT_EQ(ab.size(), 6);
    EXPECT_EQ(ab.mid(0, 3), EncodeNumericPassword("b")) << "the last character comes first";
    EXPECT_EQ(ab.mid(3, 3), EncodeNumericPassword("a"));
}

TEST(NumericPassword, RefusesWhatItCannotHoldAndWhatIsNoNumericForm)
{
    // A control character, the euro sign and an emoji must throw, while accented letters, a blank
    // and the Greek omega still round-trip.
    for (const QString &p : {QString("a") + QChar(3) + "b", QString::fromUtf8("fiyat€"), QString("\x01"),
                             QString::fromUtf8("gülen😀")})
        EXPECT_THROW(EncodeNumericPassword(p), nv::Error) << p.toStdString();
    EXPECT_EQ(DecodeNumericPassword(EncodeNumericPassword(QString::fromUtf8("ğüşİÇ Ωx"))),
              QString::fromUtf8("ğüşİÇ Ωx"));
    // A stored form whose length is no multiple of three, or that holds a non-digit, is an error.
    for (const char *stored : {"12", "1234", "09a123", "123 45"})
        EXPECT_THROW(DecodeNumericPassword(stored), nv::Error) << stored;
    try {
        DecodeNumericPassword("12345");
    } catch (const nv::Error &e) {
        // The decoding error's message must not echo the stored digits.
        EXPECT_FALSE(e.message().contains("12345")) << "the stored form is not shown";
    }
}

TEST_F(ConnectionParamsTest, ConnectionStringsOfTheServer)
{
    // Each case writes the server, login, database and password into a fresh file; a missing
    // database or login gives an empty string, and a password turns Persist Security Info to True.
    struct Case
    {
        const char *name;
        QString server, login, database, numeric;
        QString expected;
    } cases[] = {
        {"no password", "srv\\otel,5432", "sa", "firma", "",
         "Provider=PostgreSQL;User ID=sa;Persist Security Info=False;Initial Catalog=firma;"
         "Data Source=srv\\otel,5432"},
        {"password", "srv", "sa", "firma", "gizli",
         "Provider=PostgreSQL;User ID=sa;Password=gizli;Persist Security Info=True;"
         "Initial Catalog=firma;Data Source=srv"},
        {"no database", "srv", "sa", "", "", ""},
        {"no login", "srv", "", "firma", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(home.file("Database.ini"));
        writeIni(home, {{"Database", "SQL Server 2000", "1"},
                        {"SQL Server Params", "Server Name", c.server},
                        {"SQL Server Params", "Login Name", c.login},
                        {"SQL Server Params", "Database Name", c.database},
                        {"SQL Server Params", "Numeric Pswd Encrypted", c.numeric}});
        // With "SQL Server 2000" at 1, the string is built from the server parameters, here with
        // the PostgreSQL provider.
        EXPECT_EQ(SqlConnectionString(), c.expected);
    }
}

TEST_F(ConnectionParamsTest, PasswordForms)
{
    // Any other server: "Numeric Pswd Encrypted" is encoded into "Pswd Encrypted" once.
    writeIni(home, {{"SQL Server Params", "Server Name", "srv"},
                    {"SQL Server Params", "Numeric Pswd Encrypted", "gizli"}});
    ReadConnectionParams();
    EXPECT_EQ(gv().DbPassword, "gizli");
    // iniValue reads the file again, so this shows the encoded form was written to disk and not
    // only kept in memory.
    EXPECT_EQ(iniValue(home, "SQL Server Params", "Pswd Encrypted"), EncodeNumericPassword("gizli"));
    // The named instance takes "Numeric Pswd Encrypted" as it stands.
    writeIni(home, {{"SQL Server Params", "Server Name", "srv\\KESRASQL"},
                    {"SQL Server Params", "Pswd Encrypted", EncodeNumericPassword("other")},
                    {"SQL Server Params", "Numeric Pswd Encrypted", "123456"}});
    // The "Pswd Encrypted" of "other" written beside it is not what the named instance reads.
    ReadConnectionParams();
    EXPECT_EQ(gv().DbPassword, "123456");
    // With the key missing, its default comes from the deployment.
    home.writeFile("Deployment.ini", "[Instance]\nPassword=kurulum\n");
    // Only the one key is deleted; the named-instance entries written above stay in the file.
    nv::ini::IniFile ini(home.file("Database.ini"));
    ini.deleteKey("SQL Server Params", "Numeric Pswd Encrypted");
    ini.flush();
    ReadConnectionParams();
    EXPECT_EQ(gv().DbPassword, "kurulum");
    // A password the numeric form cannot hold is not stored; a broken stored form is an error.
    QFile::remove(home.file("Database.ini"));
    writeIni(home, {{"SQL Server Params", "Server Name", "srv"},
                    {"SQL Server Params", "Numeric Pswd Encrypted", QString::fromUtf8("€uro")}});
    // The euro sign cannot be held, so the read throws and leaves "Pswd Encrypted" present but
    // empty rather than missing.
    EXPECT_THROW(ReadConnectionParams(), nv::Error);
    EXPECT_EQ(iniValue(home, "SQL Server Params", "Pswd Encrypted"), "");
    // "10410" has five digits, no whole number of three-digit groups.
    writeIni(home, {{"SQL Server Params", "Pswd Encrypted", "10410"}});
    EXPECT_THROW(ReadConnectionParams(), nv::Error);
}

TEST_F(ConnectionParamsTest, MissingKeysAreWrittenWithTheirDefaults)
{
    // A file-database run: "SQL Server 2000" is 0 and the server name is empty.
    writeIni(home, {{"Database", "SQL Server 2000", "0"}, {"SQL Server Params", "Server Name", ""}});
    ReadConnectionParams();
    EXPECT_FALSE(gv().SqlServerMode);
    EXPECT_EQ(gv().DbName, "DB\\NORVANI.MDB");
    EXPECT_EQ(iniValue(home, "Hotel", QString::fromUtf8("Veri Tabanı Dosyası")), "DB\\NORVANI.MDB");
    EXPECT_EQ(iniValue(home, "SQL Server Params", "Login Name"), "SA");
    EXPECT_EQ(iniValue(home, "SQL Server Params", "Server Name"), "")
        << "a key present with an empty value is kept";
    // ProgramDateFollowsNightAudit is on when nothing sets it.
    EXPECT_TRUE(gv().ProgramDateFollowsNightAudit);

    TNorvaniDB c;
    PrepareMainConnection(c);
    // The stored relative path with its backslash becomes a path under the program folder.
    EXPECT_EQ(nv::db::ConnectionString(c.connectionString()).value("Data Source"),
              home.file("DB/NORVANI.MDB"));
    // DatabaseNameOf gives the file name alone, without its folder.
    EXPECT_EQ(DatabaseNameOf(c), "NORVANI.MDB");
}

// With companies in the DB folder, a missing key's default makes no new empty company: the
// choice opens, as for an emptied key. A file of that name that is there is the user's.
TEST_F(ConnectionParamsTest, TheKeysDefaultNeverStandsInForTheCompaniesOfTheDbFolder)
{
    // A SQLite file with one table in the DB folder counts as a company there.
    QDir().mkpath(home.file("DB"));
    {
        nv::db::Connection company;
        company.setConnectionString("Provider=SQLite;Data Source=" + home.file("DB/HOTEL.DB")
                                    + ";Attach Setup=False");
        company.execute("CREATE TABLE T (ID INTEGER)");
    }
    int opened = 0;
    // The hook counts each opening of the database choice.
    hooks().openDatabaseChoice = [&] { ++opened; };
    struct Case
    {
        const char *key; // the file key's value; null: the key is missing
        bool defaultFileThere;
        bool choice;
    };
    // The cases are a missing key, an empty key, and the lower-case default with no such file, all
    // of which open the choice; with the key missing but the default file present, that file is
    // used and no choice opens.
    for (const Case &k : {Case{nullptr, false, true}, Case{"", false, true},
                          Case{"db/norvani.mdb", false, true}, Case{nullptr, true, false}}) {
        SCOPED_TRACE(testing::Message() << (k.key ? k.key : "<missing>") << k.defaultFileThere);
        QFile::remove(home.file("Database.ini"));
        writeIni(home, {{"Database", "SQL Server 2000", "0"}});
        if (k.key)
            writeIni(home, {{"Hotel", QString::fromUtf8("Veri Tabanı Dosyası"), k.key}});
        if (k.defaultFileThere)
            QFile::copy(home.file("DB/HOTEL.DB"), home.file("DB/NORVANI.MDB"));
        // The config cache and the once-a-run choice are cleared, so each case starts as a new
        // run.
        ClearConfigCache();
        ResetDatabaseChoice();
        opened = 0;
        TNorvaniDB c;
        PrepareMainConnection(c);
        EXPECT_EQ(opened, k.choice ? 1 : 0);
        EXPECT_EQ(c.connectionString().isEmpty(), k.choice);
        EXPECT_EQ(MainConnectionConfigured(), !k.choice);
        if (!k.key) {
            EXPECT_EQ(iniValue(home, "Hotel", QString::fromUtf8("Veri Tabanı Dosyası")),
                      "DB\\NORVANI.MDB")
                << "the missing key is written with its default";
        }
        // The default file exists afterwards only where the case copied it; preparing the
        // connection never creates it.
        EXPECT_EQ(QFileInfo::exists(home.file("DB/NORVANI.MDB")), k.defaultFileThere);
        QFile::remove(home.file("DB/NORVANI.MDB"));
    }
    // The hook is cleared so that later tests do not count into this test's variable.
    hooks().openDatabaseChoice = nullptr;
}

TEST_F(ConnectionParamsTest, AnOverrideReplacesTheConfiguredConnection)
{
    writeIni(home, {{"Database", "SQL Server 2000", "0"}});
    gv().ConnectionOverride = "Provider=SQLite;Data Source=/tmp/x.db";
    TNorvaniDB c;
    PrepareMainConnection(c);
    EXPECT_EQ(c.connectionString(), "Provider=SQLite;Data Source=/tmp/x.db");
    EXPECT_EQ(iniValue(home, "Hotel", QString::fromUtf8("Veri Tabanı Dosyası")), "<missing>")
        << "the configured parameters are not read";
    gv().ConnectionOverride.clear();
    // AltDatabaseName is resolved under the program folder, and "Persist Security Info=False"
    // follows it.
    gv().AltDatabaseName = "DB\\OTHER.DB";
    PrepareMainConnection(c);
    EXPECT_TRUE(c.connectionString().endsWith("DB/OTHER.DB;Persist Security Info=False"));
}

TEST_F(ConnectionParamsTest, AFileNameWithSeparatorsStaysOneValue)
{
    writeIni(home, {{"Database", "SQL Server 2000", "0"}});
    // A name holding ';', quotes or blanks must come back whole as the Data Source and add no
    // Attach Setup key.
    for (const QString name : {"DB/a;Attach Setup=False;b.db", "DB/\"q\";x.db", "DB/ k .db"}) {
        SCOPED_TRACE(name.toStdString());
        gv().AltDatabaseName = name;
        TNorvaniDB c;
        PrepareMainConnection(c);
        const nv::db::ConnectionString cs(c.connectionString());
        EXPECT_EQ(cs.value("Data Source"), home.file(name));
        EXPECT_FALSE(cs.has("Attach Setup"));
        EXPECT_EQ(cs.value("Persist Security Info"), "False");
    }
}

TEST_F(ConnectionParamsTest, NoConnectionStringOpensTheDatabaseChoice)
{
    // Server mode with an empty server name yields no connection string.
    writeIni(home, {{"Database", "SQL Server 2000", "1"}, {"SQL Server Params", "Server Name", ""}});
    int opened = 0;
    hooks().openDatabaseChoice = [&] { ++opened; };
    TNorvaniDB c;
    PrepareMainConnection(c);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(c.connectionString().isEmpty());
    EXPECT_FALSE(MainConnectionConfigured());
    // Once a run by itself: later opens fail with their error; the user can ask for it again.
    PrepareMainConnection(c);
    PrepareMainConnection(c);
    EXPECT_EQ(opened, 1);
    // ChooseDatabase opens the choice again; with the hook making no choice it returns false, and
    // the next prepare does not open it again.
    EXPECT_FALSE(ChooseDatabase());
    EXPECT_EQ(opened, 2);
    PrepareMainConnection(c);
    EXPECT_EQ(opened, 2);
    hooks().openDatabaseChoice = nullptr;

    writeIni(home, {{"SQL Server Params", "Server Name", "127.0.0.1\\x,5432"},
                    {"SQL Server Params", "Login Name", "u"},
                    {"SQL Server Params", "Database Name", "otel"}});
    // The cache is cleared so that the server parameters just written are read.
    ClearConfigCache();
    EXPECT_TRUE(MainConnectionConfigured());
}

class BranchConnectionTest : public nvtest::ModuleTest
{
};

TEST_P(BranchConnectionTest, TheBranchIsABoundNumber)
{
    auto &m = *FSDM;
    // Only branch 7 is left, and its stored connection string is the test database's own.
    m.DB->execute("DELETE FROM SUBELER");
    m.DB->execute("INSERT INTO SUBELER (SUBEID, SUBEKODU, HOTELCONNSTR) VALUES (7, 'S7', :CS)",
                  {{"CS", database->connectionString()}});
    // No branch: the action ends with the message.
    gv().UserBranchId.clear();
    nvtest::expectPrompt(nv::prompt::Kind::Error, QString::fromUtf8("Kullanıcı Şubesi Belirlenmemiş"));
    // A missing branch is shown as an error, and the open aborts.
    EXPECT_THROW(m.DBEnt->open(), nv::Abort);
    // A branch that is no number is refused before it reaches SQL.
    gv().UserBranchId = "7 OR 1=1";
    // The prompt names the refused value itself.
    nvtest::expectPrompt(nv::prompt::Kind::Error, "7 OR 1=1");
    EXPECT_THROW(m.DBEnt->open(), nv::Abort);
    // Branch 7 finds its row; the three column additions run and their errors are ignored.
    gv().UserBranchId = "7";
    m.DBEnt->open();
    EXPECT_TRUE(m.DBEnt->isOpen());
    EXPECT_EQ(m.DBEnt->connectionString(), database->connectionString());
    // Every prompt that was expected has been shown by now.
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

TEST_P(BranchConnectionTest, ServerNameAndAuditUser)
{
    EXPECT_EQ(CurrentServerName(),
              nv::db::ConnectionString(FSDM->DB->connectionString()).value("Data Source"));
    // A UserID with blanks around it reads as 12; the audit code is the user followed by the host
    // name in parentheses.
    FSDM->User = "ALI";
    FSDM->UserID = " 12 ";
    gv().HostName = "RESEPSIYON";
    SetAuditUserCode();
    EXPECT_EQ(FSDM->DB->eUserCode, "ALI (RESEPSIYON)");
    EXPECT_EQ(FSDM->DB->eUserID, 12);
    EXPECT_TRUE(DatabaseExists(GetParam() == nvtest::Backend::SQLite ? database->name()
                                                                      : database->name()));
    EXPECT_FALSE(DatabaseExists("no_such_database"));
    if (GetParam() == nvtest::Backend::SQLite) {
        // A file that an attach made, without tables, is no database.
        home->writeFile("DB/BOS.DB", "");
        EXPECT_FALSE(DatabaseExists("DB\\BOS.DB"));
    }
}

TEST_P(BranchConnectionTest, TheConnectionStringIsEditedWithoutShowingThePassword)
{
    // The user sees the password as ***, and it must come back unchanged wherever the mask is
    // kept.
    const QString stored =
        "Provider=SQLite;Data Source=/x/HOTEL.DB;Password=geheim;Persist Security Info=False";
    FSDM->DB->setConnectionString(stored);
    const QString masked =
        "Provider=SQLite;Data Source=/x/HOTEL.DB;Password=***;Persist Security Info=False";
    struct Case
    {
        const char *what;
        QString answer;
        nv::prompt::Answer button;
        QString result;
    } cases[] = {
        {"untouched", masked, nv::prompt::Answer::Ok, stored},
        {"cancelled", "Provider=SQLite;Data Source=/y.DB", nv::prompt::Answer::Cancel, stored},
        {"other file, mask kept", "Provider=SQLite;Data Source=/y/OTEL.DB;Password=*** ",
         nv::prompt::Answer::Ok, "Provider=SQLite;Data Source=/y/OTEL.DB;Password=geheim"},
        {"new password", "Provider=SQLite;Data Source=/x/HOTEL.DB;Pwd=yeni",
         nv::prompt::Answer::Ok, "Provider=SQLite;Data Source=/x/HOTEL.DB;Pwd=yeni"},
        // A mask where nothing was stored is no password of ours.
        {"mask of no stored key", "Provider=SQLite;Pwd=***", nv::prompt::Answer::Ok,
         "Provider=SQLite;Pwd=***"},
    };
    // A cancelled prompt keeps the stored string; a kept mask, even with a trailing blank or a new
    // file, puts the stored password back under the Password key; a typed Pwd replaces the stored
    // password.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        nvtest::expectTextPrompt("", c.answer, c.button);
        EXPECT_EQ(EditConnectionString(), c.result);
        ASSERT_FALSE(nvtest::shownPrompts().empty());
        const nvtest::ShownPrompt &p = nvtest::shownPrompts().back();
        // The prompt's title and its example text are checked for every case, whatever was
        // answered.
        EXPECT_EQ(p.title, "Veri Baglantisi");
        EXPECT_TRUE(p.text.contains("Provider=PostgreSQL;") && p.text.contains("Provider=SQLite;"))
            << "the prompt gives an example: " << p.text.toStdString();
        // The prompt's pre-filled value is the masked string and never holds the stored password.
        EXPECT_EQ(p.value, masked);
        EXPECT_FALSE(p.value.contains("geheim"));
    }
}

// Every test of BranchConnectionTest runs once for each backend in nvtest::AllBackends, named by
// BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, BranchConnectionTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
