// The band engine over real datasets on both back ends, through the dataset adapter.
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "report_fixture.h"

using namespace reporttest;
using nv::db::FieldKind;

namespace {

// Runs each test once per back end, against a fresh database under its own temporary home that
// holds KISI with 120 rows and HAREKET with three.
class ReportDataSetTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
        conn.setConnectionString(db->connectionString());
        conn.open();
        // The column types come from the connection's dialect, so the same statements create
        // matching tables on every back end.
        const nv::db::Dialect &d = conn.dialect();
        conn.execute("CREATE TABLE KISI (ID INTEGER PRIMARY KEY, ADI " +
                     d.columnType(FieldKind::WideString, 30) + ", TUTAR " +
                     d.columnType(FieldKind::BCD) + ")");
        conn.execute("CREATE TABLE HAREKET (HID INTEGER PRIMARY KEY, KISIID INTEGER, ACIKLAMA " +
                     d.columnType(FieldKind::WideString, 30) + ")");
        QStringList values;
        // ID, name and amount all come from i, so row 7 reads 'Kişi 7' with amount 7, and the
        // amounts sum to 120 × 121 / 2 = 7260, the total the first test checks.
        for (int i = 1; i <= 120; ++i)
            values << QStringLiteral("(%1, 'Kişi %1', %1)").arg(i);
        conn.execute("INSERT INTO KISI (ID, ADI, TUTAR) VALUES " + values.join(u','));
        // Person 1 has two HAREKET rows, person 2 has none and person 3 has one; the detail test
        // relies on that empty middle run.
        conn.execute("INSERT INTO HAREKET VALUES (1, 1, 'a1'), (2, 1, 'a2'), (3, 3, 'c1')");
    }

    // The connection is set before the command text and before open, because the dataset runs its
    // query through it.
    void open(nv::db::DataSet &ds, const QString &sql)
    {
        ds.setConnection(&conn);
        ds.setCommandText(sql);
        ds.open();
    }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    // Declared after db and home, so it is destroyed first and closes before the database and its
    // folder go.
    nv::db::Connection conn;
};

} // namespace

TEST_P(ReportDataSetTest, ATableOverThreePagesAndBackOnItsRow)
{
    Report report;
    Page *page = report.addPage();
    addBand(page, BandKind::PageHeader, QStringLiteral("PageHeader1"), 30, {QStringLiteral("Başlık")});
    addBand(page, BandKind::Header, QStringLiteral("Header1"), 20, {QStringLiteral("Adı")})
        ->reprintOnNewPage = true;
    addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 20,
            {QStringLiteral("[frDB.\"ADI\"]"), QStringLiteral("[frDB.\"TUTAR\"]")},
            QStringLiteral("frDB"));
    addBand(page, BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 20,
            {QStringLiteral("[SUM(<frDB.\"TUTAR\">,MasterData1)]")})
        ->objects()[0]
        .get();
    // The summary's text is reached by the name addBand gives a band's first object, the band name
    // plus _T1, and it gets a number format of its own.
    static_cast<TextObject *>(report.findObject(QStringLiteral("ReportSummary1_T1")))
        ->displayFormat = {DisplayFormat::Number, QStringLiteral("%2.2n")};
    addBand(page, BandKind::PageFooter, QStringLiteral("PageFooter1"), 30,
            {QStringLiteral("Sayfa : [Page#]/[TotalPages#]")});

    nv::db::DataSet ds;
    open(ds, "SELECT ID, ADI, TUTAR FROM KISI ORDER BY ID");
    // A field's own display format shows where the text has none.
    ds.fieldByName("TUTAR")->displayFormat = QStringLiteral("#,##0.00");
    ASSERT_TRUE(ds.moveTo(6)); // row 7 of 120
    // The row is recorded before the engine runs, so the test can check afterwards that the report
    // left the dataset where it stood.
    const qint64 before = ds.rowId();
    DataSetSource source(&ds);
    ReportEngine engine(report);
    engine.bindSource(QStringLiteral("frDB"), &source);
    ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();

    const auto pages = pageTexts(engine.prepared());
    // At 48 rows a page, 120 rows fill 48 + 48 + 24, so there are three pages and page 2 opens on
    // row 49.
    ASSERT_EQ(pages.size(), 3u);
    // Page header and header (50) leave 966.9 above the footer: 48 rows a page.
    EXPECT_EQ(pages[0].mid(0, 4), QStringList({"Başlık", "Adı", "Kişi 1", "1,00"}));
    EXPECT_EQ(pages[1].mid(0, 4), QStringList({"Başlık", "Adı", "Kişi 49", "49,00"}));
    EXPECT_EQ(pages[1].last(), "Sayfa : 2/3");
    // The last page ends with row 120, then the summary of 1..120 = 7260 in the text's own number
    // format, then the footer.
    EXPECT_EQ(pages[2].mid(pages[2].size() - 4),
              QStringList({"Kişi 120", "120,00", "7.260,00", "Sayfa : 3/3"}));
    // The row id and the zero-based record number must both be back on row 7 after the engine has
    // walked all 120 rows.
    EXPECT_EQ(ds.rowId(), before);
    EXPECT_EQ(ds.recNo(), 6);
}

TEST_P(ReportDataSetTest, ADetailDatasetFollowsItsMasterRow)
{
    Report report;
    Page *page = report.addPage();
    addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 20,
            {QStringLiteral("[frDB.\"ADI\"]")}, QStringLiteral("frDB"));
    addBand(page, BandKind::DetailData, QStringLiteral("DetailData1"), 20,
            {QStringLiteral("- [frDB2.\"ACIKLAMA\"]")}, QStringLiteral("frDB2"))
        ->link = QStringLiteral("MasterData1");

    nv::db::DataSet master, detail;
    open(master, "SELECT ID, ADI FROM KISI WHERE ID <= 3 ORDER BY ID");
    // The master is set before the detail opens, so the :ID parameter takes the ID column of the
    // current master row.
    detail.setMaster(&master);
    open(detail, "SELECT ACIKLAMA FROM HAREKET WHERE KISIID = :ID ORDER BY HID");
    DataSetSource m(&master), d(&detail);
    ReportEngine engine(report);
    engine.bindSource(QStringLiteral("frDB"), &m);
    engine.bindSource(QStringLiteral("frDB2"), &d);
    int waited = 0;
    // Counts each call; the empty run for Kişi 2 is counted too.
    d.waitForRows = [&] { ++waited; };
    ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
    // No detail line follows Kişi 2, because HAREKET has no row with KISIID 2.
    EXPECT_EQ(allTexts(engine.prepared()),
              QStringList({"Kişi 1", "- a1", "- a2", "Kişi 2", "Kişi 3", "- c1"}));
    EXPECT_EQ(waited, 3); // once before each run of the detail's rows
}

// Creates one instance of each test per entry of nvtest::AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, ReportDataSetTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
