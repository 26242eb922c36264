// The setup database and the creation of company databases, on both back ends. On PostgreSQL
// each test gets a database of its own, so that its KESRASETUP schema is its own too.
#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "core/data/values.h"
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

using namespace nv::core;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nvtest::Backend;

namespace
{


class SetupDatabaseTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        if (GetParam() == Backend::PostgreSQL) {
            pg = std::make_unique<nvtest::PrivatePgDatabase>("nvsetup");
            pg->exec({"CREATE SCHEMA firma1"});
        }
        // A password the server does not ask for; it must not land in SIRKETLER.
        nvtest::writeDatabaseIni(home.path(), GetParam(), "DB\\FIRMA1.DB", pg ? pg->name() : QString(),
                                 "firma1", EncodeNumericPassword(QStringLiteral("Gizli123")));
    }
    void TearDown() override
    {
        DestroyDataModule();
        hooks().createFrameworkTables = nullptr;
        ResetCaches();
        resetValues();
        pg.reset();
    }
    // Most cases start from a company database made before its setup database was: the first
    // start makes the company's own tables only. `whole`: the first start as the program runs it.
    void start(bool whole = false)
    {
        resetValues();
        ResetCaches();
        hooks().createFrameworkTables = nullptr;
        if (!whole)
            hooks().createFrameworkTables = [](TNorvaniDB &c) { CreateCompanyTables(c); };
        CreateDataModule();
        ASSERT_TRUE(FSDM->DB->isOpen());
    }
    QString pragma(nv::db::Connection &c, const QString &sql)
    {
        return row(c, sql).value(0).toString();
    }
    bool sqlite() const { return GetParam() == Backend::SQLite; }
    // The databases there are: schemas of the private database, or files of the DB folder.
    QStringList databases()
    {
        QStringList out;
        if (sqlite()) {
            for (const QString &f : QDir(home.file("DB")).entryList(QDir::Files))
                if (!f.endsWith("-wal") && !f.endsWith("-shm"))
                    out << f.toLower();
        } else {
            QSqlQuery q = FSDM->DB->runQuery("SELECT nspname FROM pg_namespace WHERE nspname "
                                             "NOT LIKE 'pg%' AND nspname <> "
                                             "'information_schema'",
                                             {}, true);
            while (q.next())
                out << q.value(0).toString();
        }
        out.sort();
        return out;
    }
    QVariantList row(nv::db::Connection &c, const QString &sql, const nv::db::Params &p = {})
    {
        QSqlQuery q = c.runQuery(sql, p, true);
        QVariantList out;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i);
        return out;
    }
    int count(nv::db::Connection &c, const QString &sql) { return row(c, sql).value(0).toInt(); }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::PrivatePgDatabase> pg;
};

} // namespace

TEST_P(SetupDatabaseTest, AFirstStartMakesTheSetupDatabaseWhole)
{
    start(true);
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    EXPECT_EQ(SetupDatabaseExistence(), Existence::Yes);
    EXPECT_TRUE(DatabaseExists("KESRASETUP"));
    nv::db::Connection &s = *FSDM->DBSetup;
    auto ins = nv::db::SchemaReader::create(s);
    for (const TableDef &t : SetupTableCatalog().tables)
        EXPECT_TRUE(ins->hasTable(t.name)) << t.name.toStdString();
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM LANGCODE"), 10);
    EXPECT_TRUE(ins->hasIndex("LANGDICT_IDX"));
    const QByteArray upkeep = home.readFile("Actions/Bakim");
    EXPECT_FALSE(upkeep.contains(QString::fromUtf8("Tablo bulunamadı").toUtf8()))
        << upkeep.toStdString();
    if (sqlite()) {
        EXPECT_EQ(pragma(*FSDM->DB, "PRAGMA main.integrity_check"), "ok");
        EXPECT_EQ(pragma(*FSDM->DB, "PRAGMA KESRASETUP.integrity_check"), "ok");
    }
    // A second start finds it whole and adds nothing.
    DestroyDataModule();
    start(true);
    EXPECT_EQ(count(*FSDM->DBSetup, "SELECT COUNT(*) FROM LANGCODE"), 10);
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(SetupDatabaseTest, AMissingSetupDatabaseIsLoggedAndTheStartGoesOn)
{
    start();
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    // On SQLite the attach has made an empty file: no setup database all the same.
    EXPECT_FALSE(DatabaseExists("KESRASETUP"));
    EXPECT_TRUE(
        home.readFile("Actions/Bakim")
            .contains(
                QString::fromUtf8("Tablo bulunamadı önce genel bakımı çalıştırınız.").toUtf8()));
    // The steps after the check ran.
    EXPECT_EQ(ReadConfig("StdList", QString::fromUtf8("Gridde Enter ile Yenile çalışsın"), "x"),
              "0");
    // Asked by a window, the check shows the error box and ends the action.
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Tablo bulunamadı"));
    EXPECT_THROW(LangTablolariHazirla(SetupCheckReport::Box), nv::Abort);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

TEST_P(SetupDatabaseTest, TheSetupDatabaseGetsItsTablesLanguagesAndDictionaryIndex)
{
    start();
    EXPECT_EQ(SetupDatabaseExistence(), Existence::No);
    ASSERT_TRUE(SetupDBOlustur()) << home.readFile("Actions/Bakim").toStdString();
    EXPECT_EQ(SetupDatabaseExistence(), Existence::Yes);
    nv::db::Connection &s = *FSDM->DBSetup;
    auto ins = nv::db::SchemaReader::create(s);
    for (const TableDef &t : SetupTableCatalog().tables) {
        EXPECT_TRUE(ins->hasTable(t.name)) << t.name.toStdString();
        EXPECT_TRUE(ins->hasPrimaryKey(t.name)) << t.name.toStdString();
    }
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM LANGCODE"), 10);
    EXPECT_EQ(row(s, "SELECT LANGNAME FROM LANGCODE WHERE LANGCODE = 'TH'").value(0), "THAI");
    EXPECT_TRUE(LangTablolariHazirla());
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM LANGCODE"), 10) << "a second check adds none";

    // The dictionary skips a text it holds: the same, another case, a null application twice.
    const char *texts[][2] = {{"APP", "Kaydet"}, {"APP", "Kaydet"}, {"APP", "KAYDET"},
                              {nullptr, "Sil"},  {nullptr, "Sil"},  {"APP", "Sil"}};
    for (const auto &t : texts)
        s.execute(
            "INSERT INTO LANGDICT (APPNAME, TYPE, TR) VALUES (:A, 1, :T) ON CONFLICT DO NOTHING",
            {{"A", t[0] ? QVariant(QString::fromLatin1(t[0]))
                        : QVariant(QMetaType::fromType<QString>())},
             {"T", QString::fromLatin1(t[1])}});
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM LANGDICT"), 3);

    // The setup tables are reached from the company connection too.
    EXPECT_EQ(count(*FSDM->DB, "SELECT COUNT(*) FROM KESRASETUP.LANGCODE"), 10);

    // The catalog module finds the database there and only completes it.
    FSDM->DBSetup->onWillExecute = nullptr;
    QStringList ddl;
    FSDM->DBSetup->onWillExecute = [&ddl](nv::db::Connection &, const QString &sql) {
        if (sql.trimmed().startsWith("CREATE", Qt::CaseInsensitive) ||
            sql.trimmed().startsWith("ALTER", Qt::CaseInsensitive))
            ddl << sql;
    };
    const UpkeepOutcome out = CheckTableModule(SetupTableCatalog());
    EXPECT_TRUE(out.ok());
    EXPECT_TRUE(ddl.isEmpty()) << ddl.join("\n").toStdString();
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(SetupDatabaseTest, ANewCompanyIsMadeListedAndUsable)
{
    start();
    const QStringList before = databases();
    // Database.ini names a database: the start database changes only when the user says so.
    nvtest::expectPrompt(Kind::Question, QString::fromUtf8("açılışta otomatik"),
                         nv::prompt::Answer::Yes);
    // No name given: the one typed in the prompt, trimmed.
    nvtest::expectTextPrompt(QString::fromUtf8("Şirket Adını Giriniz "), " Yeni_Sirket ");
    ASSERT_TRUE(DMDatabaseYarat("", "NULL", "NULL"));
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_FALSE(FSDM->DB->isOpen());
    EXPECT_TRUE(FSDM->DatabaseGenelBakimYapilmali);
    EXPECT_EQ(CompanyDatabaseExistence("YENI_SIRKET"), Existence::Yes);
    EXPECT_EQ(SetupDatabaseExistence(), Existence::Yes);
    EXPECT_EQ(databases().size(), before.size() + (sqlite() ? 1 : 2))
        << "the company and the setup";
    EXPECT_EQ(ListCompanies(), QStringList({"Yeni_Sirket"}));

    nv::db::Connection &s = *FSDM->DBSetup;
    const QVariantList r = row(s, "SELECT SIRKETCS, ZEBVERSION, MODUL FROM SIRKETLER");
    ASSERT_EQ(r.size(), 3);
    EXPECT_FALSE(r[0].toString().contains("Password", Qt::CaseInsensitive));
    EXPECT_FALSE(r[0].toString().contains("Gizli123"));
    EXPECT_TRUE(r[0].toString().contains("yeni_sirket", Qt::CaseInsensitive));
    EXPECT_TRUE(r[1].isNull());
    EXPECT_TRUE(r[2].isNull());
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM LANGCODE"), 10);

    // Usable: the stored description opens it, with every framework table there.
    nv::db::Connection company;
    company.setConnectionString(r[0].toString());
    auto ins = nv::db::SchemaReader::create(company);
    for (const TableDef &t : StdTableCatalog().tables)
        EXPECT_TRUE(ins->hasTable(t.name)) << t.name.toStdString();
    company.execute("INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES "
                    "('SANTRAL', 'A', 'B', 'C')");
    EXPECT_EQ(count(company, "SELECT COUNT(*) FROM CONFIG"), 1);
    // It is the start database now.
    const nv::ini::IniFile ini(home.file("Database.ini"));
    if (sqlite())
        EXPECT_EQ(ini.readString("Hotel", QString::fromUtf8("Veri Tabanı Dosyası"), {}),
                  "DB\\yeni_sirket.DB");
    else
        EXPECT_EQ(ini.readString("SQL Server Params", "Database Name", {}), "yeni_sirket");

    // The same name again, in any case.
    nvtest::expectPrompt(Kind::Error, "Bu veritabanı zaten mevcut!");
    EXPECT_THROW(DMDatabaseYarat("yeni_SIRKET", std::nullopt, std::nullopt), nv::Abort);
    EXPECT_EQ(ListCompanies().size(), 1);
}

TEST_P(SetupDatabaseTest, NamesThatAreNoPlainIdentifierAreRefusedBeforeAnything)
{
    start();
    const QStringList before = databases();
    const QString names[] = {"a;b",        "../x",   "x]y",     "a b",   "x'y", QString(64, 'a'),
                             "KESRASETUP", "public", "pg_temp", "Şirket"};
    for (const QString &n : names) {
        EXPECT_FALSE(IsValidDatabaseName(n)) << n.toStdString();
        nvtest::expectPrompt(Kind::Error, QString());
        EXPECT_THROW(DMDatabaseYarat(n, std::nullopt, std::nullopt), nv::Abort) << n.toStdString();
    }
    // A line break at either end is no plain name either (the company step trims the name).
    EXPECT_FALSE(IsValidDatabaseName("firma\n"));
    EXPECT_FALSE(IsValidDatabaseName("\nfirma"));
    EXPECT_TRUE(IsValidDatabaseName(QString(63, 'a')));
    EXPECT_TRUE(IsValidDatabaseName("Firma_2024"));
    EXPECT_EQ(databases(), before);
    // An empty name is asked for; a cancelled or blank answer makes nothing.
    const QString asked = QString::fromUtf8("Şirket Adını Giriniz ");
    const size_t shown = nvtest::shownPrompts().size();
    nvtest::expectTextPrompt(asked, "Yeni", Answer::Cancel);
    EXPECT_FALSE(DMDatabaseYarat("", std::nullopt, std::nullopt));
    nvtest::expectTextPrompt(asked, "  ");
    EXPECT_FALSE(DMDatabaseYarat("", std::nullopt, std::nullopt));
    ASSERT_EQ(nvtest::shownPrompts().size(), shown + 2);
    EXPECT_EQ(nvtest::shownPrompts()[shown].text, asked);
    EXPECT_TRUE(nvtest::shownPrompts()[shown].required);
    EXPECT_EQ(databases(), before);
}

TEST_P(SetupDatabaseTest, ACreationThatFailsHalfWayLeavesNothingBehind)
{
    start();
    ASSERT_TRUE(SetupDBOlustur());
    // Companies cannot be registered: the last step fails after every table was made.
    nv::db::Connection &s = *FSDM->DBSetup;
    s.execute("DROP TABLE SIRKETLER");
    s.execute("CREATE TABLE SIRKETLER (SIRKETID INTEGER NOT NULL PRIMARY KEY, SIRKETADI "
              "VARCHAR(50) CHECK (SIRKETADI IS NULL), SIRKETCS VARCHAR(500), ZEBVERSION "
              "SMALLINT, MODUL SMALLINT)");
    s.close();
    const QStringList before = databases();
    const QByteArray ini = home.readFile("Database.ini");
    EXPECT_ANY_THROW(DMDatabaseYarat("Yarim", std::nullopt, std::nullopt));
    EXPECT_EQ(databases(), before);
    EXPECT_EQ(CompanyDatabaseExistence("Yarim"), Existence::No);
    EXPECT_EQ(home.readFile("Database.ini"), ini);
    EXPECT_EQ(count(*FSDM->DBSetup, "SELECT COUNT(*) FROM SIRKETLER"), 0);
    // After the cause is gone the same name can be made.
    FSDM->DBSetup->execute("DROP TABLE SIRKETLER");
    nvtest::expectPrompt(Kind::Question, QString(), nv::prompt::Answer::No);
    EXPECT_TRUE(DMDatabaseYarat("Yarim", std::nullopt, std::nullopt));
    EXPECT_EQ(ListCompanies(), QStringList({"Yarim"}));
}

TEST_P(SetupDatabaseTest, AFailedSetupCreationStopsWithOneMessageAndLeavesNoTable)
{
    start();
    // LANGCODE is taken by a view, so its table cannot be made.
    if (sqlite()) {
        nv::db::Connection c;
        c.setConnectionString("Provider=SQLite;Data Source=" + home.file("DB/KESRASETUP.DB") +
                              ";Attach Setup=False");
        c.execute("CREATE VIEW LANGCODE AS SELECT 1 AS LANGCODE");
    } else {
        pg->exec({"CREATE SCHEMA kesrasetup", "CREATE VIEW kesrasetup.langcode AS SELECT 1 AS x"});
    }
    nvtest::expectPrompt(Kind::Information, "Can not create KESRASETUP Database. ");
    EXPECT_FALSE(SetupDBOlustur());
    EXPECT_EQ(nvtest::shownPrompts().size(), 1u);
    auto ins = nv::db::SchemaReader::create(*FSDM->DBSetup);
    EXPECT_TRUE(ins->tables().isEmpty()) << ins->tables().join(",").toStdString();
    EXPECT_TRUE(home.readFile("Actions/Bakim").contains("Can not create KESRASETUP"));
}

TEST_P(SetupDatabaseTest, AServerThatCannotBeAskedMakesNoSetupDatabase)
{
    if (sqlite())
        GTEST_SKIP() << "a file is there or not";
    start();
    nv::ini::IniFile ini(home.file("Database.ini"));
    ini.writeString("SQL Server Params", "Server Name", "127.0.0.1\\nodb,1");
    ini.flush();
    QString error;
    EXPECT_EQ(SetupDatabaseExistence(&error), Existence::Unknown);
    EXPECT_FALSE(error.isEmpty());
    EnsureSetupDatabase();
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    EXPECT_EQ(pg->schemas().count("kesrasetup"), 0);
    nvtest::expectPrompt(Kind::Error, QString());
    EXPECT_THROW(DMDatabaseYarat("Baska", std::nullopt, std::nullopt), nv::Abort);
}

TEST_P(SetupDatabaseTest, WithNoStartDatabaseTheNewCompanyBecomesItWithoutAsking)
{
    if (sqlite())
        GTEST_SKIP() << "the SQLite file setting always names a file";
    nv::ini::IniFile ini(home.file("Database.ini"));
    ini.writeString("SQL Server Params", "Database Name", "");
    ini.flush();
    resetValues();
    ResetCaches();
    // The start finds no database and says so.
    for (Kind k : {Kind::Error, Kind::Warning, Kind::Information})
        nvtest::allowPrompts(k);
    CreateDataModule();
    ASSERT_TRUE(DMDatabaseYarat("Ilk", std::nullopt, std::nullopt));
    for (const auto &p : nvtest::shownPrompts())
        EXPECT_NE(p.kind, Kind::Question);
    EXPECT_EQ(nv::ini::IniFile(home.file("Database.ini"))
                  .readString("SQL Server Params", "Database Name", {}),
              "ilk");
    EXPECT_EQ(ListCompanies(), QStringList({"Ilk"}));
}

TEST_P(SetupDatabaseTest, TheSetupCatalogMakesAMissingSetupDatabaseOnce)
{
    start();
    const UpkeepOutcome out = CheckTableModule(SetupTableCatalog());
    EXPECT_TRUE(out.ok()) << out.errors.join("\n").toStdString();
    EXPECT_EQ(out.tablesCreated, 0) << "made by the create step, only checked afterwards";
    EXPECT_EQ(count(*FSDM->DBSetup, "SELECT COUNT(*) FROM LANGCODE"), 10);
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(SetupDatabaseTest, TheSetupCatalogStopsWhenTheSetupDatabaseCannotBeMade)
{
    start();
    if (sqlite()) {
        nv::db::Connection c;
        c.setConnectionString("Provider=SQLite;Data Source=" + home.file("DB/KESRASETUP.DB") +
                              ";Attach Setup=False");
        c.execute("CREATE VIEW LANGCODE AS SELECT 1 AS LANGCODE");
    } else {
        // A PostgreSQL setup schema that exists is never made again: make the server refuse.
        nv::ini::IniFile ini(home.file("Database.ini"));
        ini.writeString("SQL Server Params", "Login Name", "no_such_role");
        ini.flush();
    }
    if (sqlite())
        nvtest::expectPrompt(Kind::Information, "Can not create KESRASETUP Database. ");
    const UpkeepOutcome out = CheckTableModule(SetupTableCatalog());
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(nvtest::shownPrompts().size(), sqlite() ? 1u : 0u);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

INSTANTIATE_TEST_SUITE_P(Backends, SetupDatabaseTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// The locks last as long as their transaction: outside one they would hold nothing, and say
// so. The setup schema's lock keeps another program's setup work waiting and no company's own
// upkeep; a company's lock keeps only that company's other programs waiting.
TEST(SchemaLocks, KeepWaitingOnlyWhoWorksOnTheSameSchema)
{
    NV_REQUIRE_BACKEND(Backend::PostgreSQL);
    nvtest::ServerDatabase server("nvlocks");
    server.makeSchema("otel1");
    server.makeSchema("otel2");
    const auto program = [&server](const QString &schema) {
        auto c = std::make_unique<nv::db::Connection>();
        c->setConnectionString(server.connectionString(server.programRole(), schema));
        c->setLockTimeout(300);
        return c;
    };
    auto holder = program("otel1");
    EXPECT_THROW(LockSharedSchemaWork(*holder), nv::Error);
    EXPECT_THROW(LockSchemaWork(*holder), nv::Error);
    // The setup schema's scope, or the one of the schema the connection works in.
    struct Scope {
        std::optional<SharedSchemaScope> setup;
        std::optional<SchemaWorkScope> own;
        void take(bool setupSchema, nv::db::Connection &c)
        {
            if (setupSchema)
                setup.emplace(c);
            else
                own.emplace(c);
        }
    };
    struct Case {
        bool setupHeld; // by a program of otel1
        const char *schema;
        bool setupWanted;
        bool waits;
    };
    const Case cases[] = {
        {true, "otel2", true, true},   {true, "otel1", false, false},
        {true, "otel2", false, false}, {false, "otel1", false, true},
        {false, "otel2", false, false}, {false, "otel2", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.setupHeld ? "setup" : "own") + " held, " + c.schema
                     + (c.setupWanted ? " setup" : " own"));
        Scope holding;
        holding.take(c.setupHeld, *holder);
        auto other = program(QString::fromLatin1(c.schema));
        Scope wanting;
        if (c.waits)
            EXPECT_THROW(wanting.take(c.setupWanted, *other), nv::db::DbError);
        else
            EXPECT_NO_THROW(wanting.take(c.setupWanted, *other));
    }
}
