// The schema upkeep on both back ends: the framework catalog on an empty database, a second run
// without DDL, counters, widening, column additions, versioned views and the object probes.
#include "core/data/fsdm.h"
#include "core/text/keys.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/schema_reader.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace nv::core;
using nv::db::FieldKind;
using nvtest::Backend;

namespace
{

// Treats a statement as DDL by its first word after trimming and upper-casing. Anything else, such
// as INSERT or SELECT, counts as not DDL. Used to prove that a repeated upkeep run changes no
// schema.
bool isDdl(const QString &sql)
{
    const QString s = sql.trimmed().toUpper();
    return s.startsWith("CREATE") || s.startsWith("ALTER") || s.startsWith("DROP");
}

class SchemaUpkeepTest : public ::testing::TestWithParam<Backend>
{
protected:
    // Every statement sent through conn is appended to seen, so a test can clear seen and then
    // look at exactly what one run executed.
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
        conn.setConnectionString(db->connectionString());
        conn.onWillExecute = [this](nv::db::Connection &, const QString &sql) { seen << sql; };
    }
    // A new reader is made on each call, after the upkeep under test has run.
    std::unique_ptr<nv::db::SchemaReader> inspector()
    {
        return nv::db::SchemaReader::create(conn);
    }
    // First column of the first row, or an invalid QVariant when no row comes back.
    QVariant scalar(const QString &sql, const nv::db::Params &p = {})
    {
        QSqlQuery q = conn.runQuery(sql, p, true);
        return q.next() ? q.value(0) : QVariant();
    }
    QStringList ddlSeen() const
    {
        QStringList out;
        for (const QString &s : seen)
            if (isDdl(s))
                out << s;
        return out;
    }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    nv::db::Connection conn;
    QStringList seen;
};

} // namespace

TEST_P(SchemaUpkeepTest, FrameworkCatalogMakesEveryTableWithItsKeyAndASecondRunNoDdl)
{
    const UpkeepOutcome first = CreateCompanyTables(conn);
    EXPECT_TRUE(first.ok()) << first.errors.join("\n").toStdString();
    auto ins = inspector();
    int withColumns = 0;
    // Tables without columns are skipped. Each of the others must exist, have a primary key when
    // KeyOf gives one, and have exactly as many columns as the catalog defines.
    for (const TableDef &t : StdTableCatalog().tables) {
        if (t.columns.isEmpty())
            continue;
        ++withColumns;
        ASSERT_TRUE(ins->hasTable(t.name)) << t.name.toStdString();
        if (!KeyOf(t).isEmpty()) {
            EXPECT_TRUE(ins->hasPrimaryKey(t.name)) << t.name.toStdString();
        }
        const auto cols = ins->columns(t.name);
        EXPECT_EQ(cols.size(), t.columns.size()) << t.name.toStdString();
        for (const ColumnDef &c : t.columns)
            EXPECT_TRUE(ins->hasColumn(t.name, c.name)) << (t.name + "." + c.name).toStdString();
    }
    // All 25 standard tables have columns, and all 25 were created by this first run on the empty
    // database.
    EXPECT_EQ(StdTableCatalog().tables.size(), 25);
    EXPECT_EQ(withColumns, 25);
    EXPECT_EQ(first.tablesCreated, 25);

    // Keys that are not an identity, and an identity that is not the key.
    const auto guid = ins->column("RT_REPORTS", "GUID");
    ASSERT_TRUE(guid);
    EXPECT_TRUE(guid->primaryKey);
    EXPECT_FALSE(guid->nullable);
    const auto reportId = ins->column("RT_REPORTS", "REPORTID");
    ASSERT_TRUE(reportId);
    EXPECT_TRUE(reportId->identity);
    EXPECT_FALSE(reportId->primaryKey);
    EXPECT_TRUE(ins->column("LOG", "LOGID")->identity);
    EXPECT_TRUE(ins->column("SAYACLAR", "TABLENAME")->primaryKey);
    conn.execute("INSERT INTO RT_REPORTS (GUID, TITLE) VALUES ('{A}', 'a')");
    conn.execute("INSERT INTO RT_REPORTS (GUID, TITLE) VALUES ('{B}', 'b')");
    // The second insert's REPORTID is the first one's plus one, so the identity numbers rows in
    // order even though it is not the key.
    EXPECT_EQ(scalar("SELECT REPORTID FROM RT_REPORTS WHERE GUID = '{B}'").toInt(),
              scalar("SELECT REPORTID FROM RT_REPORTS WHERE GUID = '{A}'").toInt() + 1);
    // Reserved words as names: USER, LOG's "TABLE", REHBER's "NOT".
    conn.execute("INSERT INTO \"user\" (KODU, ADI) VALUES ('A', 'B')");
    conn.execute("INSERT INTO REHBER (\"not\") VALUES ('x')");

    // Clearing seen right before the second run limits ddlSeen to that run, which must create no
    // table and issue no DDL.
    seen.clear();
    const UpkeepOutcome second = CreateCompanyTables(conn);
    EXPECT_TRUE(second.ok());
    EXPECT_EQ(second.tablesCreated, 0);
    EXPECT_TRUE(ddlSeen().isEmpty()) << ddlSeen().join("\n").toStdString();
}

TEST_P(SchemaUpkeepTest, NamedEntriesWithoutColumnsCreateNothing)
{
    for (const TableCatalog *c :
         {&FrontOfficeTableCatalog(), &SalesTableCatalog(), &PosTableCatalog(),
          &AccountingTableCatalog(), &SpaTableCatalog()}) {
        // These catalogs only name their tables, so running them builds no statements at all.
        const UpkeepOutcome out = RunTableCatalog(conn, c->tables, UpkeepMode::StopOnError);
        EXPECT_TRUE(out.statements.isEmpty()) << c->name.toStdString();
    }
    EXPECT_EQ(FrontOfficeTableCatalog().tables.size(), 94);
    EXPECT_EQ(SalesTableCatalog().tables.size(), 56);
    EXPECT_EQ(PosTableCatalog().tables.size(), 38);
    EXPECT_EQ(SetupTableCatalog().tables.size(), 18);
    // ACENTA, named in one of those catalogs, stays absent.
    EXPECT_FALSE(inspector()->hasTable("ACENTA"));
    EXPECT_TRUE(ddlSeen().isEmpty());
}

TEST_P(SchemaUpkeepTest, CounterResetNeverGoesDown)
{
    CreateCompanyTables(conn);
    // DEPO holds ids 41 and 7. After the reset, the next number is the larger of the stored
    // counter and 41 + 1. For example, counter 10 gives 42, no row gives 42, 42 stays 42, and 100
    // stays 100.
    const struct {
        int counter; // SAYACLAR before the reset; 0: no row
        qint64 next; // the next number handed out after it
    } cases[] = {{0, 42}, {10, 42}, {42, 42}, {100, 100}};
    for (const auto &c : cases) {
        conn.execute("DELETE FROM DEPO");
        conn.execute("DELETE FROM SAYACLAR");
        conn.execute("INSERT INTO DEPO (DEPOID, DEPOADI) VALUES (41, 'Ana'), (7, 'Yan')");
        if (c.counter)
            conn.execute("INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('DEPO', :N)",
                         {{"N", c.counter}});
        const TableDef *depo = StdTableCatalog().table("DEPO");
        ASSERT_TRUE(depo);
        // Running the upkeep for the existing DEPO table does the reset; TakeNextKey then hands
        // out one number.
        CreateTableFromDataset(conn, *depo);
        EXPECT_EQ(TakeNextKey(conn, "DEPO", 1), c.next) << c.counter;
    }
}

TEST_P(SchemaUpkeepTest, TextIsWidenedKeepingNullabilityAndOtherColumnsAreAdded)
{
    // The existing NAME is narrower than the catalog (20 < 50) and NOT NULL. CODE is wider than
    // the catalog (50 > 20), and N is INTEGER where the catalog says Largeint.
    db->exec({"CREATE TABLE WTEST (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20) NOT NULL, "
              "CODE VARCHAR(50), N INTEGER)",
              "INSERT INTO WTEST (ID, NAME, CODE, N) VALUES (1, 'a', 'b', 2)"});
    // Besides the four existing columns, the definition asks for NOTLAR, USER, RESIM and SIRA,
    // which must be added.
    TableDef t{"WTEST",
               {{"ID", FieldKind::Integer, 0, true},
                {"NAME", FieldKind::WideString, 50},
                {"CODE", FieldKind::WideString, 20},
                {"N", FieldKind::Largeint},
                {"NOTLAR", FieldKind::WideMemo},
                {"USER", FieldKind::WideString, 10},
                {"RESIM", FieldKind::Blob},
                {"SIRA", FieldKind::AutoInc}},
               {"ID"},
               {}};
    UpkeepOutcome out;
    CreateTableFromDataset(conn, t, &out);
    auto ins = inspector();
    const auto name = ins->column("WTEST", "NAME");
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->nullable);
    // On PostgreSQL, NAME ends up unlimited (size 0) or at least 50. On SQLite the declared size
    // is kept and one note records it.
    if (GetParam() == Backend::PostgreSQL)
        EXPECT_TRUE(name->size == 0 || name->size >= 50) << name->size;
    else
        EXPECT_EQ(out.notes.size(), 1) << "SQLite keeps the declared size";
    EXPECT_EQ(ins->column("WTEST", "CODE")->size, 50) << "a wider column is left alone";
    EXPECT_EQ(ins->column("WTEST", "N")->kind, FieldKind::Integer) << "only text is widened";
    const auto memo = ins->column("WTEST", "NOTLAR");
    ASSERT_TRUE(memo);
    EXPECT_TRUE(nv::db::isTextKind(memo->kind)) << "a wide memo is text, never binary";
    EXPECT_TRUE(ins->hasColumn("WTEST", "USER"));
    EXPECT_EQ(ins->column("WTEST", "RESIM")->kind, FieldKind::Blob);
    const auto sira = ins->column("WTEST", "SIRA");
    ASSERT_TRUE(sira);
    EXPECT_TRUE(sira->identity);
    // The added identity numbered the existing row 1, and the next insert got 2.
    EXPECT_EQ(scalar("SELECT SIRA FROM WTEST WHERE ID = 1").toInt(), 1) << "rows got a number";
    conn.execute("INSERT INTO WTEST (ID, NAME) VALUES (2, 'x')");
    EXPECT_EQ(scalar("SELECT SIRA FROM WTEST WHERE ID = 2").toInt(), 2);
    // The 50-character value fits the widened NAME, and the reserved column is written as quoted
    // "user".
    conn.execute("INSERT INTO WTEST (ID, NAME, \"user\") VALUES (3, :V, 'u')",
                 {{"V", QString(50, 'x')}});

    // A second run against the updated table must find nothing to change.
    seen.clear();
    CreateTableFromDataset(conn, t);
    EXPECT_TRUE(ddlSeen().isEmpty()) << ddlSeen().join("\n").toStdString();
}

TEST_P(SchemaUpkeepTest, AWideningTheServerRefusesIsLoggedAndTheRestIsDone)
{
    db->exec({"CREATE TABLE WV (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10))",
              "CREATE VIEW VWV AS SELECT NAME FROM WV"});
    const TableDef t{"WV",
                     {{"ID", FieldKind::Integer, 0, true},
                      {"NAME", FieldKind::WideString, 50},
                      {"EK", FieldKind::Integer}},
                     {"ID"},
                     {}};
    conn.beginTrans();
    const UpkeepOutcome out = RunTableCatalog(conn, {t}, UpkeepMode::StopOnError);
    conn.commitTrans();
    EXPECT_EQ(out.errors.size(), GetParam() == Backend::PostgreSQL ? 1 : 0);
    EXPECT_TRUE(inspector()->hasColumn("WV", "EK"));
    if (!out.errors.isEmpty()) {
        // The refused change is written to Actions/Bakim with the table's name.
        EXPECT_TRUE(home.readFile("Actions/Bakim").contains("WV"));
    }
}

// The wait window of a run stays from its first table to its last and is closed once at the
// end, also when a table fails and the run is given up.
TEST_P(SchemaUpkeepTest, TheWaitWindowIsClosedOnceAtTheEndOfARunAlsoAfterAFailure)
{
    QStringList events;
    DataModuleHooks &h = hooks();
    // The hooks are shared, so a copy is kept and restored at the end.
    const DataModuleHooks saved = h;
    h.showWait = [&](const QString &text) { events << text; };
    h.closeWaitWindow = [&] { events << "closed"; };
    const auto table = [](const char *name) {
        return TableDef{name, {{"ID", FieldKind::Integer, 0, true}}, {"ID"}, {}};
    };
    CreateCompanyTables(conn);
    EXPECT_EQ(events.count("closed"), 1) << events.join(", ").toStdString();
    EXPECT_EQ(events.last(), "closed");
    // One showWait text per standard table plus one close: 25 + 1 events.
    EXPECT_EQ(events.size(), StdTableCatalog().tables.size() + 1);

    // A view holds the second table's name: its creation fails.
    db->exec({"CREATE VIEW WB AS SELECT 1 AS ID"});
    events.clear();
    conn.beginTrans();
    EXPECT_ANY_THROW(RunTableCatalog(conn, {table("WA"), table("WB"), table("WC")},
                                     UpkeepMode::StopOnError));
    conn.rollbackTrans();
    // (PostgreSQL checks the failed table twice: it may have been made meanwhile.)
    events.removeDuplicates();
    EXPECT_EQ(events, (QStringList{"WA is checked now...", "WB is checked now...", "closed"}))
        << events.join(", ").toStdString();
    h = saved;
}

TEST_P(SchemaUpkeepTest, EveryColumnPathUsesTheOneTypeTable)
{
    const nv::db::Dialect &d = conn.dialect();
    for (FieldKind k : {FieldKind::String, FieldKind::WideString, FieldKind::Smallint,
                        FieldKind::Integer, FieldKind::Word, FieldKind::Boolean, FieldKind::Float,
                        FieldKind::Currency, FieldKind::BCD, FieldKind::Date, FieldKind::Time,
                        FieldKind::DateTime, FieldKind::Blob, FieldKind::Memo, FieldKind::WideMemo,
                        FieldKind::Largeint, FieldKind::Guid, FieldKind::FMTBcd}) {
        // Every kind gets size 30. Each path must give the same text as the dialect's own
        // columnType for that kind and size: the type alone, an ADD COLUMN statement, and a column
        // in CREATE TABLE.
        const ColumnDef c{"C", k, 30};
        EXPECT_EQ(ColumnTypeSql(d, c), d.columnType(k, 30))
            << nv::db::fieldKindName(k).toStdString();
        const QStringList add = AddColumnStatements(d, "T", c);
        ASSERT_EQ(add.size(), 1);
        EXPECT_TRUE(add.first().endsWith(d.columnType(k, 30)));
        // Name "C" appears in the statement as quoted lower case.
        EXPECT_TRUE(add.first().contains("\"c\"")) << "column names are quoted";
        const QStringList create =
            CreateTableStatements(d, TableDef{"T", {{"ID", FieldKind::Integer}, c}, {"ID"}, {}});
        EXPECT_TRUE(create.first().contains("\"c\" " + d.columnType(k, 30)));
    }
    // A wide memo and a blob map to different column types.
    EXPECT_NE(d.columnType(FieldKind::WideMemo), d.columnType(FieldKind::Blob));
}

TEST_P(SchemaUpkeepTest, ObjectNamesAndTypeTextsAreReadAsKinds)
{
    // Starting size at -1 shows that KindOfTypeText writes a size for every text, with 0 where
    // none applies. The cases cover case and spacing ("nvarchar (15)"), an IDENTITY suffix giving
    // AutoInc, and an unknown name giving Unknown.
    const struct {
        const char *text;
        FieldKind kind;
        int size;
    } cases[] = {
        {"INT", FieldKind::Integer, 0},
        {"TINYINT", FieldKind::Smallint, 0},
        {"NVARCHAR(50)", FieldKind::WideString, 50},
        {"nvarchar (15)", FieldKind::WideString, 15},
        {"int NOT NULL IDENTITY (1, 1)", FieldKind::AutoInc, 0},
        {"NTEXT", FieldKind::WideMemo, 0},
        {"BIT", FieldKind::Boolean, 0},
        {"DATETIME", FieldKind::DateTime, 0},
        {"FLOAT", FieldKind::Float, 0},
        {"NOSUCHTYPE", FieldKind::Unknown, 0},
    };
    for (const auto &c : cases) {
        int size = -1;
        EXPECT_EQ(KindOfTypeText(c.text, &size), c.kind) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaUpkeepTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// --- with the data module: markers, probes, menu tables ---------------------------------------

namespace
{

class SchemaModuleTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
        // The fixture opens the data module's database, FSDM->DB, on the test database.
        fsdm = std::make_unique<nvtest::DataModuleFixture>(*db, home.path());
        ASSERT_TRUE(FSDM->DB->isOpen());
    }
    // Puts back the hook that record() replaced before the fixture is torn down.
    void TearDown() override
    {
        if (FSDM && previous)
            FSDM->DB->onWillExecute = previous;
        fsdm.reset();
    }
    // Records the statements of DB from now on.
    void record()
    {
        // Keeps the earlier hook and calls it after recording, so whatever listened before still
        // sees each statement.
        previous = FSDM->DB->onWillExecute;
        FSDM->DB->onWillExecute = [this](nv::db::Connection &c, const QString &sql) {
            seen << sql;
            if (previous)
                previous(c, sql);
        };
    }
    QString marker(const QString &section, const QString &key)
    {
        QSqlQuery q =
            FSDM->DB->runQuery("SELECT VALUESTR FROM CONFIG WHERE PROGNAME = :P AND "
                               "SECTIONSTR = :S AND KEYNAME = :K",
                               {{"P", gv().ModuleCode}, {"S", section}, {"K", key}}, true);
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    bool ddlSeen() const
    {
        for (const QString &s : seen)
            if (isDdl(s))
                return true;
        return false;
    }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    std::unique_ptr<nvtest::DataModuleFixture> fsdm;
    std::function<void(nv::db::Connection &, const QString &)> previous;
    QStringList seen;
};

} // namespace

TEST_P(SchemaModuleTest, TheStartMakesTheLogViewOnceWithItsMarker)
{
    // Starting the data module created version 3 of LOGLISTESI and set its marker to "1".
    EXPECT_EQ(marker("Guncelleme", "LOGLISTESI 3 Olusturuldu"), "1");
    EXPECT_TRUE(IsSqlView("LOGLISTESI"));
    QSqlQuery q = FSDM->DB->runQuery("SELECT * FROM LOGLISTESI", {}, true);
    QStringList names;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i).toUpper();
    EXPECT_EQ(names, QStringList({"LOGID", "TARIH", "SAAT", "KULLANICI", "ISLEM", "TABLOADI",
                                  "ICERIK1", "KAYITNO", "DEGISIKLIK"}));
    // The company database without CONFIG got the whole framework catalog when it opened.
    auto ins = nv::db::SchemaReader::create(*FSDM->DB);
    for (const TableDef &t : StdTableCatalog().tables)
        EXPECT_TRUE(ins->hasTable(t.name)) << t.name.toStdString();
    // The menu tables came with the start.
    EXPECT_TRUE(TableExists("TDMENU"));
    EXPECT_TRUE(TableExists("tdconnstr"));
}

TEST_P(SchemaModuleTest, AVersionedViewIsMadeOnceAndAFailedOneKeepsItsMarkerUnset)
{
    record();
    // Created means the view exists, its marker is "1", and DDL was executed.
    EXPECT_EQ(CreateSqlView("1", "VTEST", " SELECT KODU FROM DOVIZ "), VersionedResult::Created);
    EXPECT_EQ(marker("Guncelleme", "VTEST 1 Olusturuldu"), "1");
    EXPECT_TRUE(IsSqlView("vtest"));
    EXPECT_TRUE(ddlSeen());

    seen.clear();
    // The same version again finds its marker set and runs no DDL.
    EXPECT_EQ(CreateSqlView("1", "VTEST", " SELECT KODU FROM DOVIZ "), VersionedResult::NotNeeded);
    EXPECT_FALSE(ddlSeen()) << seen.join("\n").toStdString();

    // A new version that cannot be made: the old view stays, the marker stays "0", the log
    // tells why.
    EXPECT_EQ(CreateSqlView("2", "VTEST", " SELECT X FROM NO_SUCH_TABLE "),
              VersionedResult::Failed);
    EXPECT_EQ(marker("Guncelleme", "VTEST 2 Olusturuldu"), "0");
    EXPECT_TRUE(IsSqlView("VTEST"));
    FSDM->DB->runQuery("SELECT KODU FROM VTEST", {}, true);
    EXPECT_EQ(CreateSqlView("1", "VBAD", " SELECT X FROM NO_SUCH_TABLE "), VersionedResult::Failed);
    EXPECT_EQ(marker("Guncelleme", "VBAD 1 Olusturuldu"), "0");
    EXPECT_FALSE(IsSqlView("VBAD"));
    EXPECT_TRUE(home.readFile("Actions/Bakim").contains("VBAD"));
    // Without the per-computer setting, a failure is only written to Actions/Bakim and shown to no
    // one.
    EXPECT_TRUE(nvtest::shownPrompts().empty());

    // With the per-computer setting on, the failure is shown.
    WritePcConfig("Database Islemleri", "Teknik Hata Mesajlarini Uyar", "1");
    nvtest::expectPrompt(nv::prompt::Kind::Error, "VBAD");
    EXPECT_EQ(CreateSqlView("1", "VBAD", " SELECT X FROM NO_SUCH_TABLE "), VersionedResult::Failed);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

TEST_P(SchemaModuleTest, AColumnIsAddedOnceWithItsMarker)
{
    EXPECT_EQ(AddColumnIfMissing("USER", "PASIF", "BIT"), VersionedResult::Created);
    EXPECT_EQ(marker("Guncelleme YeniAlanlar", "USER PASIF Eklendi"), "1");
    EXPECT_TRUE(nv::db::SchemaReader::create(*FSDM->DB)->hasColumn("USER", "PASIF"));
    record();
    EXPECT_EQ(AddColumnIfMissing("USER", "PASIF", "BIT"), VersionedResult::NotNeeded);
    EXPECT_FALSE(ddlSeen());
    // A column that is already there sets the marker without DDL.
    EXPECT_EQ(AddColumnIfMissing("USER", "KODU", "NVARCHAR(15)"), VersionedResult::Created);
    EXPECT_FALSE(ddlSeen());
    // A missing table sets nothing.
    EXPECT_EQ(AddColumnIfMissing("NO_SUCH", "A", "INT"), VersionedResult::Failed);
    EXPECT_EQ(marker("Guncelleme YeniAlanlar", "NO_SUCH A Eklendi"), "0");
}

TEST_P(SchemaModuleTest, ProbesIgnoreCaseAndTellTablesFromViews)
{
    // Table names match in any case, with a dbo. prefix, and in bracket quoting.
    for (const char *n : {"CONFIG", "config", "Config", "dbo.CONFIG", "[dbo].[CONFIG]"})
        EXPECT_TRUE(TableExists(n)) << n;
    // TableExists is false for the view LOGLISTESI, and IsSqlView is false for the table CONFIG.
    EXPECT_FALSE(TableExists("LOGLISTESI"));
    EXPECT_FALSE(TableExists("NO_SUCH"));
    EXPECT_TRUE(IsSqlView("loglistesi"));
    EXPECT_FALSE(IsSqlView("CONFIG"));
    EXPECT_TRUE(SqlObjectProperty("LOGLISTESI", "IsView"));
    EXPECT_TRUE(SqlObjectProperty("USER", "IsUserTable"));
    EXPECT_FALSE(SqlObjectProperty("USER", "IsProcedure"));
    // The key counter needs no server object and no marker.
    CreateSpreadIdProcedure(FSDM->DB);
    EXPECT_EQ(marker("Guncelleme", "SPREADID2 2 DB Olusturuldu"), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaModuleTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// --- Users.Cfg --------------------------------------------------------------------------------

TEST(SchemaUsersCfg, ACaptionIsRecordedOnceWhateverItsCase)
{
    nvtest::TempHome home;
    resetValues();
    // With FormNameSaveMode off, nothing is written and Users.Cfg is not created.
    gv().FormNameSaveMode = false;
    AddToUsersCfg("Rehber");
    EXPECT_FALSE(QFile::exists(home.file("Users.Cfg")));
    gv().FormNameSaveMode = true;
    AddToUsersCfg(QString::fromUtf8("Kullanıcı Listesi"));
    AddToUsersCfg("Rehber");
    const QByteArray before = home.readFile("Users.Cfg");
    // Captions are written in the order added, each followed by CRLF, as UTF-8.
    EXPECT_EQ(before, QString::fromUtf8("Kullanıcı Listesi\r\nRehber\r\n").toUtf8());
    AddToUsersCfg("REHBER");
    // Upper-case forms, including the dotted İ, match the existing entries, so the file stays the
    // same byte for byte.
    AddToUsersCfg(QString::fromUtf8("KULLANICI LİSTESİ"));
    EXPECT_EQ(home.readFile("Users.Cfg"), before);
    // Reset again so the changed global settings do not carry into later tests.
    resetValues();
}

// --- catalog contents -------------------------------------------------------------------------

TEST(SchemaCatalog, ColumnsKeysAndSizesAreTheDefinedOnes)
{
    const struct {
        const TableCatalog &catalog;
        const char *table, *column;
        FieldKind kind;
        int size;
    } cases[] = {
        {StdTableCatalog(), "OTEL", "OTEL", FieldKind::WideString, 50},
        {StdTableCatalog(), "OTEL", "BEACHRESORT", FieldKind::WideString, 20},
        {StdTableCatalog(), "OTEL", "EFATURA_FIRMA_GUNCELEME_TARIHI", FieldKind::DateTime, 0},
        {StdTableCatalog(), "REHBER", "NOT", FieldKind::WideString, 1500},
        {StdTableCatalog(), "REHBER", "ISADRES", FieldKind::WideString, 55},
        {StdTableCatalog(), "FORMLAR", "WSTATE", FieldKind::Word, 0},
        {StdTableCatalog(), "FORMLAR", "TABSQL", FieldKind::WideString, 250},
        {StdTableCatalog(), "USER", "USERID", FieldKind::AutoInc, 0},
        {StdTableCatalog(), "LOG", "ICERIK1", FieldKind::WideMemo, 0},
        {StdTableCatalog(), "TBL_NOTLAR", "MESAJ", FieldKind::WideMemo, 0},
        {StdTableCatalog(), "SUBEFIRMALAR", "LOGO", FieldKind::Blob, 0},
        {StdTableCatalog(), "SUBEFIRMALAR", "ALANKODU", FieldKind::WideString, 20},
        {StdTableCatalog(), "DOVIZBOZISL", "DEPT", FieldKind::WideString, 5},
        {StdTableCatalog(), "ERISIM", "STATU", FieldKind::WideString, 1},
        {SetupTableCatalog(), "LANGDICT", "TYPE", FieldKind::Smallint, 0},
        {SetupTableCatalog(), "LANGDICT", "FA", FieldKind::WideString, 500},
        {SetupTableCatalog(), "REPORTS", "UUID", FieldKind::Guid, 38},
        {SetupTableCatalog(), "RT_REPORTS", "REPORTID", FieldKind::AutoInc, 0},
        {SetupTableCatalog(), "RT_REPORTS", "PIVOT_VIEW5", FieldKind::WideMemo, 0},
        {SetupTableCatalog(), "SIRKETLER", "SIRKETCS", FieldKind::WideString, 500},
        {SetupTableCatalog(), "KDVMUAFTANIM", "ACIKLAMA", FieldKind::WideString, 2000},
        {SetupTableCatalog(), "VERGIKODLARI", "KODU", FieldKind::WideString, 4},
        {SetupTableCatalog(), "TRANSACTION_SQLS", "UUID", FieldKind::Guid, 38},
    };
    // Finds the column by exact name; if a name occurred twice, the last match would be used.
    for (const auto &c : cases) {
        const TableDef *t = c.catalog.table(c.table);
        ASSERT_TRUE(t) << c.table;
        const ColumnDef *col = nullptr;
        for (const ColumnDef &d : t->columns)
            if (d.name == QLatin1String(c.column))
                col = &d;
        ASSERT_TRUE(col) << c.table << "." << c.column;
        EXPECT_EQ(col->kind, c.kind) << c.table << "." << c.column;
        EXPECT_EQ(col->size, c.size) << c.table << "." << c.column;
    }
    const struct {
        const TableCatalog &catalog;
        const char *table;
        QStringList key;
        int columns;
    } tables[] = {
        {StdTableCatalog(), "OTEL", {"OTEL"}, 45},
        {StdTableCatalog(), "RT_REPORTS", {"GUID"}, 46},
        {StdTableCatalog(), "CONFIG", {"CONFIGID"}, 7},
        {StdTableCatalog(), "FORMDETAY", {}, 1},
        {SetupTableCatalog(), "RT_REPORTS", {"GUID"}, 46},
        {SetupTableCatalog(), "LANGCODE", {"LANGCODE"}, 2},
        {SetupTableCatalog(), "LANGDICT", {"ID"}, 13},
        {SetupTableCatalog(), "SAYACLAR", {"TABLENAME"}, 2},
    };
    // Each table's key and column count must match. FORMDETAY has no key, so KeyOf gives an empty
    // list.
    for (const auto &c : tables) {
        const TableDef *t = c.catalog.table(c.table);
        ASSERT_TRUE(t) << c.table;
        EXPECT_EQ(KeyOf(*t), c.key) << c.table;
        EXPECT_EQ(t->columns.size(), c.columns) << c.table;
    }
    // Catalog names match regardless of case, and an unknown name gives nullptr.
    EXPECT_EQ(CatalogByName("tfdmstdtablo"), &StdTableCatalog());
    EXPECT_EQ(CatalogByName("TFDMSETUPTABLO"), &SetupTableCatalog());
    EXPECT_EQ(CatalogByName("NONE"), nullptr);
}
