// The Excel and CSV exports on both back ends, read back with openpyxl and Python's csv
// module: the heading block, titles, rows and sums, the colours and their switch, sheet names,
// visible fields, the ledger and trial-balance steps, the CSV file and the desktop's opener.
#include "core/data/fsdm.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/ado/std_ado_window.h"
#include "forms/prompts/wait_window.h"
#include "output/export/excel_export.h"
#include "output/values/output_state.h"
#include "report_fixture.h"
#include "xlsx_readback.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QWidget>

using namespace nv::output;
using nv::core::FSDM;
using nv::core::gv;
using nv::db::FieldKind;

namespace
{

// A company title with Turkish letters, set as the heading's company line; A2, and E2 in the
// ledger book, must read back as exactly this text, so it checks that the heading keeps those
// letters.
const QString Company = QString::fromUtf8("Şükrü İĞ Turizm A.Ş.");

// Shared fixture for the export tests; the instantiations at the end run every test once per
// database back end, so all SQL here is built from the back end's own column types.
class ExcelExportTest : public outtest::ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // When the base fixture skipped or failed fatally there is no database to export from, so
        // the output state and company title are left alone.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Output state carries hooks and settings between calls, such as onGetFieldCount and
        // openDelay; clearing it first keeps one test's hooks out of the next.
        resetOutputState();
        gv().CompanyTitle = Company;
    }
    void TearDown() override
    {
        // Reset again on the way out because tests install lambdas that capture their own locals
        // by reference; left in place, those hooks would point at dead stack variables.
        resetOutputState();
        ReportTest::TearDown();
    }

    // Column type text from the current back end's dialect, so the same CREATE TABLE works
    // everywhere; size matters only for sized kinds such as WideString.
    QString type(FieldKind kind, int size = 0)
    {
        return FSDM->DB->dialect().columnType(kind, size);
    }
    // Table `name` of `n` columns C1 (text) to Cn (numbers) and `rows` rows; row r holds
    // "Satır r" and r * 10 + c in column c.
    nv::db::DataSet *wide(const QString &name, int n, int rows)
    {
        // Only C1 is text; C2 to Cn are Float. For example, wide("W3", 3, 2) gives rows ("Satır
        // 0", 2, 3) and ("Satır 1", 12, 13).
        QStringList columns{"C1 " + type(FieldKind::WideString, 40)};
        for (int c = 2; c <= n; ++c)
            columns << QString("C%1 %2").arg(c).arg(type(FieldKind::Float));
        FSDM->DB->execute("CREATE TABLE " + name + " (" + columns.join(", ") + ")");
        for (int r = 0; r < rows; ++r) {
            QStringList values{QString("'Satır %1'").arg(r)};
            for (int c = 2; c <= n; ++c)
                values << QString::number(r * 10 + c);
            FSDM->DB->execute("INSERT INTO " + name + " VALUES (" + values.join(", ") + ")");
        }
        // C2 holds r * 10 + 2, which grows with r, so ordering by it returns the rows in insert
        // order.
        return query("SELECT * FROM " + name + " ORDER BY C2");
    }
    // Rows of R with ID 1 to 5, AD the given texts, KODU "gizli".
    nv::db::DataSet *fiveRows(const QStringList &texts)
    {
        // IDs run from 1 to texts.size(); with five texts they sum to 15, the sum the grid test
        // reads in A11.
        for (int i = 0; i < texts.size(); ++i)
            addRow({{"ID", i + 1}, {"AD", texts[i]}, {"KODU", "gizli"}});
        // Quoted aliases keep the column names upper case on back ends that fold unquoted names,
        // so heading and CSV checks can compare "ID", "AD" and "KODU" exactly.
        return query("SELECT ID AS \"ID\", AD AS \"AD\", KODU AS \"KODU\" FROM R ORDER BY ID");
    }
    // Tests take this count before and after an export to tell whether the export launched the
    // desktop opener.
    size_t programsStarted() const { return nvtest::startedPrograms().size(); }
};

TEST(ExcelExportNames, ColumnNames)
{
    // Indexes are 1-based. 27 = 26 + 1 gives "AA", and 702 = 26 * 26 + 26 gives "ZZ". Anything
    // below 1 gives "A" and anything above 702 gives "ZZ".
    const std::pair<int, const char *> cases[] = {{-5, "A"},  {0, "A"},   {1, "A"},
                                                  {26, "Z"},  {27, "AA"}, {52, "AZ"},
                                                  {53, "BA"}, {702, "ZZ"}, {703, "ZZ"},
                                                  {5000, "ZZ"}};
    for (const auto &[index, name] : cases) {
        EXPECT_EQ(ExcelColumnName(index), name) << index;
        // Both name functions must give the same answer for every case.
        EXPECT_EQ(ExcelColumnName2(index), name) << index;
    }
}

TEST(ExcelExportNames, SheetNamesDateCodesAndCsvNames)
{
    // The characters / : ( ) ' are dropped, which leaves "GelirGider 2024 Özet Raporu Listesi
    // Uzun", and that is cut to its first 30 characters.
    EXPECT_EQ(ExcelSheetName(QString::fromUtf8("Gelir/Gider: (2024) 'Özet' Raporu Listesi Uzun")),
              QString::fromUtf8("GelirGider 2024 Özet Raporu Li"));
    EXPECT_EQ(ExcelSheetName("a,b\\c/d*e[f]g?h(i)j:k\"l'm"), "abcdefghijklm");
    EXPECT_EQ(ExcelSheetName("//()"), "Norvani");
    EXPECT_EQ(ExcelSheetName("Rapor Tasarim "), "Rapor Tasarim");
    EXPECT_EQ(ExcelSheetName(" ( ) "), "Norvani");
    // gg and aa become dd and mm; a format already in Excel's letters passes through unchanged.
    EXPECT_EQ(ExcelDateFormat("gg.aa.yyyy"), "dd.mm.yyyy");
    EXPECT_EQ(ExcelDateFormat("dd.mm.yyyy hh:mm"), "dd.mm.yyyy hh:mm");

    // The folder part is kept as given, including lower-case letters and backslashes. Every ".xls"
    // is removed in any case and in any position, and so is ".rpr". The remaining name is
    // upper-cased and given ".csv", and a name without an extension simply gets ".csv".
    const std::pair<const char *, const char *> files[] = {
        {"rapor.xls", "RAPOR.csv"},
        {"/tmp/dışa aktar/rapor.XlS", "/tmp/dışa aktar/RAPOR.csv"},
        {"liste.rpr.xls", "LISTE.csv"},
        {"a.xls.b.XLS", "A.B.csv"},
        {"C:\\dosyalar\\x.rpr", "C:\\dosyalar\\X.csv"},
        {"Özet", "ÖZET.csv"},
    };
    for (const auto &[in, out] : files)
        EXPECT_EQ(CsvFileName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_P(ExcelExportTest, HeadingBlockTitlesRowsAndSums)
{
    // A 30-column table ends in AD and a 26-column one ends in Z; the heading's date and time must
    // land in that last column.
    const std::pair<int, QString> cases[] = {{30, "AD"}, {26, "Z"}};
    for (const auto &[n, last] : cases) {
        SCOPED_TRACE(n);
        FSDM->q->setCommandText("SELECT 1 AS X");
        FSDM->q->open();
        nv::db::DataSet *ds = wide(QString("W%1").arg(n), n, 4);
        // The surrounding spaces are trimmed on the way into A3. The file name does not follow the
        // title: a dataset export always writes Norvani.xlsx in the export folder.
        const QString path = ExportDatasetToExcel(ds, QString::fromUtf8("  Gelir Başlığı  "));
        EXPECT_EQ(path, nv::core::ExportFolder() + "Norvani.xlsx");
        EXPECT_FALSE(FSDM->q->isActive());
        const auto book = outtest::Workbook::read(path);
        ASSERT_EQ(book.sheetName(), "Norvani");

        EXPECT_EQ(book.text("A1"), "Norvani");
        EXPECT_EQ(book.font("A1")["size"].toDouble(), 8);
        EXPECT_EQ(book.text("A2"), Company);
        EXPECT_EQ(book.font("A2")["size"].toDouble(), 8);
        EXPECT_EQ(book.font("Z2")["size"].toDouble(), 8);
        EXPECT_EQ(book.text(last + "1"), "06.05.2024");
        EXPECT_EQ(book.text(last + "2"), "14:07:09");
        EXPECT_EQ(book.cell(last + "1")["align"].toString(), "right");
        EXPECT_EQ(book.cell(last + "2")["align"].toString(), "right");
        // Nothing is written past the last data column, even when the table has 30 columns.
        EXPECT_TRUE(book.cell("AE1").isEmpty());

        // The only merge is the title row, spanning every written column.
        EXPECT_EQ(book.merges(), QStringList{"A3:" + last + "3"});
        EXPECT_EQ(book.text("A3"), QString::fromUtf8("Gelir Başlığı"));
        EXPECT_EQ(book.cell("A3")["align"].toString(), "center");
        EXPECT_EQ(book.font("A3")["size"].toDouble(), 14);
        EXPECT_EQ(book.font("A3")["color"].toString(), "000080");

        EXPECT_TRUE(book.cell("A4").isEmpty());
        EXPECT_EQ(book.text("A5").toUpper(), "C1"); // PostgreSQL gives the names in lower case
        EXPECT_EQ(book.text(last + "5").toUpper(), QString("C%1").arg(n));
        EXPECT_EQ(book.text("A6"), QString::fromUtf8("Satır 0"));
        EXPECT_EQ(book.text("A9"), QString::fromUtf8("Satır 3"));
        // B6 is row 0, column 2: 0 * 10 + 2 = 2. The last column of row 9 is row 3: 30 + n.
        EXPECT_EQ(book.value("B6").toDouble(), 2);
        EXPECT_EQ(book.value(last + "9").toDouble(), 30 + n);
        // The summary row: each numeric column's sum as a formula with its value.
        EXPECT_TRUE(book.value("A10").isNull());
        EXPECT_EQ(book.text("B10"), "=SUM(B6:B9)");
        // The cached values are the sums Excel would compute: 2 + 12 + 22 + 32 = 68 for B. For
        // column n the sum is 0 + 10 + 20 + 30 + 4n = 4n + 60, which is 180 when n is 30.
        EXPECT_EQ(book.cell("B10")["cached"].toDouble(), 2 + 12 + 22 + 32);
        EXPECT_EQ(book.cell(last + "10")["cached"].toDouble(), 4 * n + 60);
        // There is only one summary row.
        EXPECT_TRUE(book.cell("A11").isEmpty());
        // Widths fitted to the texts.
        EXPECT_GT(book.width("A"), 0);
    }
}

TEST_P(ExcelExportTest, StylesAndTheBackColourSwitch)
{
    // The switch changes only the fills; fonts, sizes and borders must be the same either way.
    for (const bool colours : {true, false}) {
        SCOPED_TRACE(colours);
        gv().ExcelBackgroundColours = colours;
        // A different table name is used in each pass because each call to wide creates its table.
        nv::db::DataSet *ds = wide(colours ? "WA" : "WB", 3, 2);
        const auto book = outtest::Workbook::read(ExportDatasetToExcel(ds, "Renkler"));

        const QJsonObject title = book.font("B5");
        EXPECT_EQ(title["name"].toString(), "Arial");
        EXPECT_EQ(title["size"].toDouble(), 10);
        EXPECT_TRUE(title["bold"].toBool());
        EXPECT_EQ(title["color"].toString(), "FFFFFF");
        // With colours off the fill reads back as white rather than as no fill.
        EXPECT_EQ(book.fill("B5"), colours ? "004080" : "FFFFFF");

        const QJsonObject data = book.font("B6");
        EXPECT_EQ(data["name"].toString(), "Arial");
        EXPECT_EQ(data["size"].toDouble(), 8);
        EXPECT_FALSE(data["bold"].toBool());
        EXPECT_EQ(book.fill("B6"), colours ? "FFFFCC" : "FFFFFF");

        const QJsonObject summary = book.font("B8");
        EXPECT_EQ(summary["size"].toDouble(), 11);
        EXPECT_TRUE(summary["bold"].toBool());
        EXPECT_EQ(summary["color"].toString(), "FFFFFF");
        EXPECT_EQ(book.fill("B8"), colours ? "800040" : "FFFFFF");
        EXPECT_EQ(book.cell("B8")["top"].toString(), "double");
        // The text column of the summary row holds no sum but still takes the summary fill.
        EXPECT_EQ(book.fill("A8"), colours ? "800040" : "FFFFFF");
    }
}

TEST_P(ExcelExportTest, TextsStayTextsAndTurkishLettersIntact)
{
    // Texts that look like formulas, a phone number starting with +, a lone minus and Turkish
    // letters must all be stored as string cells ("s") and not evaluated.
    const QStringList texts = {"=1+1", "+90 555 1234", "-", "@SUM(A1)", QString::fromUtf8("Şükrü İĞ")};
    nv::db::DataSet *ds = fiveRows(texts);
    const auto book = outtest::Workbook::read(ExportDatasetToExcel(ds, "Metinler"));
    for (int i = 0; i < texts.size(); ++i) {
        const QString ref = QString("B%1").arg(6 + i);
        EXPECT_EQ(book.cell(ref)["type"].toString(), "s") << ref.toStdString();
        EXPECT_EQ(book.text(ref), texts[i]);
    }
    // The dataset export writes every field, hidden or not, unlike the grid export.
    EXPECT_EQ(book.text("C5"), "KODU"); // every field of the dataset export
    // A10 is the fifth data row (ID 5); the summary row comes after it in row 11.
    EXPECT_EQ(book.value("A10").toDouble(), 5);
}

// The exports write their rows to the file as they read them. The book is the one written
// whole (rows, widths fitted over them, the heading, then saved), from a dataset that holds its
// rows or from a forward-only one, for every kind of value and a heading wider than Z.
TEST_P(ExcelExportTest, AStreamedExportIsTheBookWrittenWhole)
{
    QStringList columns{"AD " + type(FieldKind::WideString, 40),
                        "ADET " + type(FieldKind::Integer),
                        "TUTAR " + type(FieldKind::Float),
                        "TARIH " + type(FieldKind::Date),
                        "SAAT " + type(FieldKind::Time),
                        "ANI " + type(FieldKind::DateTime),
                        "EVET " + type(FieldKind::Boolean),
                        "GIZLI " + type(FieldKind::WideString, 10)};
    for (int c = 1; c <= 22; ++c)
        columns << QString("N%1 %2").arg(c).arg(type(FieldKind::Float));
    FSDM->DB->execute("CREATE TABLE K (" + columns.join(", ") + ")");
    for (int r = 0; r < 40; ++r) {
        // Every ninth row has an empty AD, every fifth a null ADET, and every third a midnight
        // time in ANI, so empty, null and date-only values all pass through the streamed writer.
        // N2 to N22 are never inserted and stay null.
        nv::db::Params p{{"AD", r % 9 ? QVariant(QString::fromUtf8("Şükrü İĞ %1").arg(r))
                                      : QVariant(QString())},
                         {"ADET", r % 5 ? QVariant(r * 7) : QVariant()},
                         {"TUTAR", r * -12.345},
                         {"TARIH", QDate(2024, 1, 1).addDays(r)},
                         {"SAAT", QTime(8, r % 60, r % 7)},
                         {"ANI", QDateTime(QDate(2024, 2, 1 + r % 20),
                                           r % 3 ? QTime(14, r) : QTime(0, 0))},
                         {"EVET", r % 2 == 0},
                         {"GIZLI", "x"},
                         {"N1", r}};
        FSDM->DB->execute("INSERT INTO K (AD, ADET, TUTAR, TARIH, SAAT, ANI, EVET, GIZLI, N1) "
                          "VALUES (:AD, :ADET, :TUTAR, :TARIH, :SAAT, :ANI, :EVET, :GIZLI, :N1)",
                          p);
    }
    const QString select = "SELECT * FROM K ORDER BY N1";
    // Field 2 is TUTAR, given a display format, and field 7 is GIZLI, hidden. The unique_ptr owns
    // each opened dataset.
    const auto opened = [&](bool forwardOnly) {
        auto ds = std::make_unique<nv::db::DataSet>();
        ds->setConnection(FSDM->DB);
        ds->setForwardOnly(forwardOnly);
        ds->setCommandText(select);
        ds->open();
        ds->fields(2)->displayFormat = "#,##0.00";
        ds->fields(7)->visible = false;
        return ds;
    };
    // The book as the exports wrote it before they streamed.
    const auto whole = [&](nv::db::DataSet &ds, bool visibleOnly, const QString &sheetName,
                           const QString &title) {
        QList<nv::db::Field *> fields;
        for (int i = 0; i < ds.fieldCount(); ++i)
            if (!visibleOnly || ds.fields(i)->visible)
                fields << ds.fields(i);
        // Row writing is told not to fit widths so that they are fitted once, over all rows,
        // before the heading goes in, matching the order the streamed exports must reproduce.
        ExcelRprSettings settings = outputState().ExcelRpr;
        settings.fitWidths = false;
        nv::xlsx::Workbook book;
        nv::xlsx::Worksheet &sheet = book.addWorksheet(sheetName);
        const auto written = WriteExcelRows(book, sheet, ds, fields, settings,
                                            gv().ExcelBackgroundColours);
        sheet.fitColumnWidths();
        WriteExcelHeading(sheet, written.fields, title);
        const QString path = home->file("whole.xlsx");
        book.save(path);
        return outtest::Workbook::read(path);
    };
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid);
        const QString title = QString::fromUtf8("Misafir Özeti");
        // The reference is always built from a dataset that holds its rows. The dataset export
        // names its sheet "Norvani", while the grid export uses the title, which has no characters
        // to drop here.
        const auto want = whole(*opened(false), grid, grid ? title : "Norvani", title);
        ASSERT_FALSE(want.sheets().isEmpty());
        EXPECT_EQ(want.merges(), QStringList{grid ? "A3:AC3" : "A3:AD3"});
        for (const bool forwardOnly : {false, true}) {
            SCOPED_TRACE(forwardOnly);
            const auto ds = opened(forwardOnly);
            const QString path = grid ? ExportGridToExcel(ds.get(), title)
                                      : ExportDatasetToExcel(ds.get(), title);
            const auto got = outtest::Workbook::read(path);
            // The whole sheet contents are compared, not sampled cells.
            EXPECT_EQ(got.sheets(), want.sheets());
            // Row 7 is r = 1; row 6 is r = 0, whose AD is empty because 0 % 9 == 0.
            EXPECT_EQ(got.text("A7"), QString::fromUtf8("Şükrü İĞ 1"));
            // 40 data rows fill rows 6 to 45, so the sums are in row 46. Column C is TUTAR, and
            // the sum of -12.345 * r for r = 0..39 is -12.345 * 780. DOUBLE_EQ allows for
            // floating-point rounding.
            EXPECT_DOUBLE_EQ(got.cell("C46")["cached"].toDouble(), -12.345 * 39 * 40 / 2);
        }
    }
}

TEST_P(ExcelExportTest, DatasetExportOpensTheBookUnlessHidden)
{
    nv::db::DataSet *ds = fiveRows({"a"});
    const size_t before = programsStarted();
    const QString path = ExportDatasetToExcel(ds, "Açık");
    ASSERT_EQ(programsStarted(), before + 1);
    const auto &started = nvtest::startedPrograms().back();
    // The export opens the book with xdg-open, passing the file path and the export folder as
    // working folder.
    EXPECT_EQ(started.program, "xdg-open");
    EXPECT_EQ(started.arguments, QStringList{path});
    EXPECT_EQ(QDir(started.workingFolder), QDir(nv::core::ExportFolder()));

    setSetting("Excel", QString::fromUtf8("Exceli Açmadan Kaydet"), "1");
    // The file is removed first so that the exists check proves the second export wrote it again
    // even though it did not open it.
    QFile::remove(path);
    EXPECT_EQ(ExportDatasetToExcel(ds, "Gizli"), path);
    EXPECT_TRUE(QFile::exists(path)); // written all the same
    EXPECT_EQ(programsStarted(), before + 1);
}

TEST_P(ExcelExportTest, GridExportNamesTheSheetAndWritesVisibleFieldsOnly)
{
    nv::db::DataSet *ds = fiveRows({"bir", QString::fromUtf8("Şükrü"), "üç", QString::fromUtf8("İĞ"), "beş"});
    ds->findField("KODU")->visible = false;
    ds->moveTo(2);
    int counted = -1;
    bool busy = false;
    // The hook records the field count it is given, 2 visible fields, and whether the busy state
    // was already on when it was called.
    outputState().ExcelRpr.onGetFieldCount = [&](int n) {
        counted = n;
        busy = nv::forms::IsBusy();
    };
    // This PC setting stops the grid export from launching the opener.
    setPcSetting("Excel", "Exceli acmadan kaydet", "1");
    const QString title = QString::fromUtf8("Gelir/Gider: (2024) 'Özet' Raporu Listesi Uzun");
    const size_t before = programsStarted();
    const QString path = ExportGridToExcel(ds, title);
    const QString sheet = QString::fromUtf8("GelirGider 2024 Özet Raporu Li");
    // The grid export names both the file and the sheet after the cleaned title.
    EXPECT_EQ(path, nv::core::ExportFolder() + sheet + ".xlsx");
    EXPECT_EQ(programsStarted(), before);
    EXPECT_EQ(counted, 2);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(nv::forms::IsBusy());
    EXPECT_EQ(ds->recNo(), 2);

    const auto book = outtest::Workbook::read(path);
    EXPECT_EQ(book.sheetName(), sheet);
    EXPECT_EQ(book.text("A3"), title);
    EXPECT_EQ(book.merges(), QStringList{"A3:B3"});
    EXPECT_EQ(book.text("B1"), "06.05.2024");
    EXPECT_EQ(book.text("A5"), "ID");
    EXPECT_EQ(book.text("B5"), "AD");
    EXPECT_TRUE(book.cell("C5").isEmpty());
    EXPECT_TRUE(book.cell("C6").isEmpty());
    EXPECT_EQ(book.text("B7"), QString::fromUtf8("Şükrü"));
    EXPECT_EQ(book.text("B9"), QString::fromUtf8("İĞ"));
    // Row 11 holds the sums; the IDs 1 to 5 add up to 15.
    EXPECT_EQ(book.cell("A11")["cached"].toDouble(), 15);

    // The list windows' export hook is this export.
    QFile::remove(path);
    // Writing the same path again shows that the list windows' hook runs this grid export.
    nv::forms::stdAdoOutputHooks().exportExcel(ds, title);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_P(ExcelExportTest, BusyStateEndsWhenTheExportFails)
{
    nv::db::DataSet *ds = fiveRows({"a"});
    // Exporting from a closed dataset, or from no dataset, must throw nv::Error and still end the
    // busy state, leaving no file behind.
    ds->close();
    EXPECT_THROW(ExportGridToExcel(ds, "Kapalı"), nv::Error);
    EXPECT_FALSE(nv::forms::IsBusy());
    EXPECT_THROW(ExportDatasetToExcel(ds, "Kapalı"), nv::Error);
    EXPECT_FALSE(nv::forms::IsBusy());
    EXPECT_THROW(ExportDatasetToExcel(nullptr, "Yok"), nv::Error);
    EXPECT_FALSE(QFile::exists(nv::core::ExportFolder() + "Kapalı.xlsx"));
}

TEST_P(ExcelExportTest, CsvFileReadsBackAsATable)
{
    // The texts include a double quote, the ; separator and Turkish letters; all must read back
    // unchanged through quoting.
    const QStringList texts = {"5\" vida", QString::fromUtf8("Şükrü"), "a;b", QString::fromUtf8("İĞ"), "son"};
    nv::db::DataSet *ds = fiveRows(texts);
    QDir(home->path()).mkpath(QString::fromUtf8("dışa aktar"));
    const QString name = home->file(QString::fromUtf8("dışa aktar/rapor.xls"));
    const QString expected = home->file(QString::fromUtf8("dışa aktar/RAPOR.csv"));

    // The CSV export writes from the current row to the end and leaves the dataset at eof, so the
    // test positions it first.
    ds->first();
    EXPECT_EQ(ExportDatasetToCsv(name, ds), expected);
    EXPECT_TRUE(ds->eof());
    const QByteArray bytes = home->readFile(QString::fromUtf8("dışa aktar/RAPOR.csv"));
    // Every field is quoted and every line ends with a separator before CRLF, which is why each
    // row reads back with an empty last field.
    EXPECT_TRUE(bytes.startsWith("\"ID\";\"AD\";\"KODU\";\r\n")) << bytes.left(40).constData();
    EXPECT_TRUE(bytes.contains("\xDE\xFCkr\xFC")); // the ANSI code page
    QList<QStringList> rows = outtest::readCsv(expected);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], QStringList({"ID", "AD", "KODU", ""}));
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(rows[i + 1], QStringList({QString::number(i + 1), texts[i], "gizli", ""}));

    // From the current row on.
    ds->moveTo(2);
    ExportDatasetToCsv(name, ds);
    rows = outtest::readCsv(expected);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1][0], "3");
    EXPECT_EQ(rows[3][0], "5");
    EXPECT_TRUE(ds->eof());
    // At its end: the names only.
    ExportDatasetToCsv(name, ds);
    EXPECT_EQ(outtest::readCsv(expected), QList<QStringList>{rows[0]});
}

// Texts a spreadsheet would evaluate open as the texts they are; numbers stay numbers.
TEST_P(ExcelExportTest, CsvTextsThatStartAFormulaGetAnApostrophe)
{
    // Texts starting with =, +, - or @ are written with a leading apostrophe. "-1.234,50" is a
    // number in Turkish notation, so it is left as it is.
    const QStringList texts = {"=1+1", "+90 555 111 22 33", "-2+3", "@SUM(A1)", "-1.234,50"};
    nv::db::DataSet *ds = fiveRows(texts);
    ds->first();
    const QString path = ExportDatasetToCsv(home->file("formul.xls"), ds);
    const QList<QStringList> rows = outtest::readCsv(path);
    ASSERT_EQ(rows.size(), 6);
    const QStringList expected = {"'=1+1", "'+90 555 111 22 33", "'-2+3", "'@SUM(A1)", "-1.234,50"};
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(rows[i + 1], QStringList({QString::number(i + 1), expected[i], "gizli", ""}));
}

TEST_P(ExcelExportTest, CsvOpenedAfterTheWaitWhenSet)
{
    nv::db::DataSet *ds = fiveRows({"a"});
    std::vector<int> waits;
    outputState().openDelay = [&](int ms) { waits.push_back(ms); };
    const size_t before = programsStarted();
    // By default the CSV is neither opened nor delayed. "liste" has no extension, so the file
    // becomes LISTE.csv.
    const QString path = ExportDatasetToCsv(nv::core::ExportFolder() + "liste", ds);
    EXPECT_EQ(programsStarted(), before);
    EXPECT_TRUE(waits.empty());

    setPcSetting("Excel", "CSV formatini Open Office ile ac", "1");
    // The earlier export left the dataset at eof, so it is moved back to the first row.
    ds->first();
    EXPECT_EQ(ExportDatasetToCsv(nv::core::ExportFolder() + "liste", ds), path);
    // The opener waits exactly once, for 1000 ms, through the openDelay hook, and then starts
    // xdg-open on the CSV.
    EXPECT_EQ(waits, std::vector<int>{1000});
    ASSERT_EQ(programsStarted(), before + 1);
    const auto &started = nvtest::startedPrograms().back();
    EXPECT_EQ(started.program, "xdg-open");
    EXPECT_EQ(started.arguments, QStringList{nv::core::ExportFolder() + "LISTE.csv"});
    EXPECT_EQ(QDir(started.workingFolder), QDir(nv::core::ExportFolder()));
}

TEST_P(ExcelExportTest, GridCsvBranchWritesVisibleFieldsOnly)
{
    nv::db::DataSet *ds = fiveRows({"a", "b"});
    ds->findField("KODU")->visible = false;
    // With this setting the grid export writes a CSV named after the upper-cased title instead of
    // a workbook.
    setPcSetting("Excel", "CSV formatinda kaydet", "1");
    const QString path = ExportGridToExcel(ds, QString::fromUtf8("Kullanıcılar"));
    EXPECT_EQ(path, nv::core::ExportFolder() + "KULLANICILAR.csv");
    EXPECT_FALSE(QFile::exists(nv::core::ExportFolder() + QString::fromUtf8("Kullanıcılar.xlsx")));
    const QList<QStringList> rows = outtest::readCsv(path);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringList({"ID", "AD", ""}));
    EXPECT_EQ(rows[2], QStringList({"2", "b", ""}));
    // The export folder is EXPORT under home; the hidden KODU value must not appear anywhere in
    // the file.
    EXPECT_FALSE(home->readFile("EXPORT/KULLANICILAR.csv").contains("gizli"));
}

// Adds a ledger table. The ledger step runs only when a widget named FMuavin exists; the match
// ignores case, as FMUAVIN also works.
class LedgerTest : public ExcelExportTest
{
protected:
    // A ledger of 20 rows in columns A to R: 100 debit a row, 250 credit from the 11th row on,
    // one unit of quantity a row.
    nv::db::DataSet *ledger()
    {
        const QString t = type(FieldKind::WideString, 20);
        const QString f = type(FieldKind::Float);
        FSDM->DB->execute(
            QString("CREATE TABLE MUAVIN (HESAP %1, SUBE %1, TIP %1, EVRAK %1, TARIH %2, FISNO %3, "
                    "ACIKLAMA %1, BORC %4, ALACAK %4, BAKIYE %4, DBORC %4, DALACAK %4, DBAKIYE %4, "
                    "DOVIZ %1, MBORC %4, MALACAK %4, MBAKIYE %4, BIRIM %1)")
                .arg(t, type(FieldKind::DateTime), type(FieldKind::Integer), f));
        // Every row debits 100 and adds 1 to quantity; rows 11 to 20 also credit 250. The balance
        // after 10 rows is 1000, after row 11 it is 1100 - 250 = 850, and after 20 rows it is 2000
        // - 2500 = -500, which shows as 500,00 (A).
        for (int r = 0; r < 20; ++r)
            FSDM->DB->execute("INSERT INTO MUAVIN (HESAP, TARIH, FISNO, ACIKLAMA, BORC, ALACAK, "
                              "DBORC, DALACAK, MBORC, MALACAK) VALUES ('120', :T, :N, 'Satış', "
                              "100, :A, 0, 0, 1, 0)",
                              {{"T", QDateTime(QDate(2024, 1, 1 + r), QTime(0, 0))},
                               {"N", 41 + r},
                               {"A", r >= 10 ? 250 : 0}});
        return query("SELECT * FROM MUAVIN ORDER BY FISNO");
    }
};

TEST_P(LedgerTest, RunningBalancesFormatsWidthsAndHiddenColumns)
{
    // The report conditions text is expected in row 4 of the heading.
    gv().ReportConditionsText = QString::fromUtf8("Tarih: 01.01.2024 .. 20.01.2024");
    QWidget window;
    window.setObjectName("FMuavin");
    nv::db::DataSet *ds = ledger();
    const auto book = outtest::Workbook::read(ExportGridToExcel(ds, "Muavin Defter"));

    // Data runs from row 6 (row 0) to row 25 (row 19). The balance columns J, M and Q become text
    // showing the amount with (B), (A) or (-).
    EXPECT_EQ(book.text("J6"), "100,00 (B)");
    EXPECT_EQ(book.text("J15"), "1.000,00 (B)");
    EXPECT_EQ(book.text("J16"), "850,00 (B)");
    EXPECT_EQ(book.text("J25"), "500,00 (A)");
    EXPECT_EQ(book.text("J26"), "500,00 (A)"); // the final balances row
    EXPECT_EQ(book.text("M6"), "0,00 (-)");
    EXPECT_EQ(book.text("M26"), "0,00 (-)");
    EXPECT_EQ(book.text("Q25"), "20,00 (B)");
    EXPECT_EQ(book.text("Q26"), "20,00 (B)");
    // Alignment and formats also reach rows past the final balances row, as J30, E30 and P30 show.
    for (const char *ref : {"J6", "M20", "Q26", "J30"})
        EXPECT_EQ(book.cell(ref)["align"].toString(), "right") << ref;

    EXPECT_EQ(book.cell("E6")["format"].toString(), "dd.mm.yyyy");
    // Dates are stored as date values with a dd.mm.yyyy format, not as text.
    EXPECT_EQ(book.text("E6"), "2024-01-01T00:00:00");
    EXPECT_EQ(book.cell("E30")["format"].toString(), "dd.mm.yyyy");
    EXPECT_EQ(book.cell("H6")["format"].toString(), "#,##0.00");
    EXPECT_EQ(book.cell("P30")["format"].toString(), "#,##0.00");
    // The voucher number keeps its numeric value 41 and is shown padded to seven digits.
    EXPECT_EQ(book.cell("F6")["format"].toString(), "0000000");
    EXPECT_EQ(book.value("F6").toDouble(), 41);
    EXPECT_EQ(book.cell("A6")["align"].toString(), "left");
    EXPECT_EQ(book.cell("G25")["align"].toString(), "left");

    // A to D are hidden, so the heading starts at E.
    EXPECT_EQ(book.text("E1"), "Norvani");
    EXPECT_EQ(book.text("E2"), Company);
    EXPECT_EQ(book.text("E4"), gv().ReportConditionsText);
    for (const char *c : {"H", "I", "K", "L", "O", "P"})
        EXPECT_EQ(book.width(c), 14) << c;
    for (const char *c : {"J", "M", "Q"})
        EXPECT_EQ(book.width(c), 15) << c;
    for (const char *c : {"A", "D", "H", "J", "K", "N", "O", "R"})
        EXPECT_TRUE(book.hidden(c)) << c;
    for (const char *c : {"E", "F", "G"})
        EXPECT_FALSE(book.hidden(c)) << c;
}

TEST_P(LedgerTest, SettingsKeepColumnsShownAndChooseFormats)
{
    // Setting these PC settings to 0 keeps every column that the default ledger hides shown.
    for (const char *key : {"Muavin Defterde ilk 4 kolonu gizle", "Muavin Defterde YTL Kolonları gizle",
                            "Muavin Defterde Dövizli Kolonları gizle"})
        setPcSetting(QString::fromUtf8("Excele Aktarım"), QString::fromUtf8(key), "0");
    setPcSetting("Excel", QString::fromUtf8("Muavin Defterde Miktarlı Kolonları gizle"), "0");
    // Date and number formats come from settings, converted from gg/aa to dd/mm as ExcelDateFormat
    // does.
    setPcSetting(QString::fromUtf8("Excele Aktarım"), QString::fromUtf8("Tarih Formatı"), "gg/aa/yy");
    setPcSetting(QString::fromUtf8("Excele Aktarım"), QString::fromUtf8("Sayı Formatı"), "0.000");
    QWidget window;
    window.setObjectName("FMUAVIN");
    nv::db::DataSet *ds = ledger();
    const auto book = outtest::Workbook::read(ExportGridToExcel(ds, "Muavin"));
    for (const char *c : {"A", "D", "H", "J", "K", "N", "O", "R"})
        EXPECT_FALSE(book.hidden(c)) << c;
    EXPECT_EQ(book.cell("E6")["format"].toString(), "dd/mm/yy");
    EXPECT_EQ(book.cell("H6")["format"].toString(), "0.000");
    // With A shown, E1 holds nothing, while J26 still proves the ledger step ran.
    EXPECT_EQ(book.text("E1"), QString());
    EXPECT_EQ(book.text("J26"), "500,00 (A)");
}

TEST_P(LedgerTest, NoLedgerStepWithoutTheWindow)
{
    nv::db::DataSet *ds = ledger();
    const auto book = outtest::Workbook::read(ExportGridToExcel(ds, "Muavin"));
    // Without the window J6 is a plain number cell; BAKIYE was never inserted, so it reads back as
    // 0.
    EXPECT_EQ(book.value("J6").toDouble(), 0);
    EXPECT_EQ(book.cell("J6")["type"].toString(), "n");
    EXPECT_FALSE(book.hidden("A"));
    EXPECT_EQ(book.text("E1"), QString());
}

TEST_P(ExcelExportTest, TrialBalanceStepWhileQ5IsOpen)
{
    const QString t = type(FieldKind::WideString, 20);
    const QString f = type(FieldKind::Float);
    FSDM->DB->execute(QString("CREATE TABLE MIZAN (HESAP %1, ADI %1, TIP %1, BORC %2, ALACAK %2, "
                              "BBORC %2, BALACAK %2)")
                          .arg(t, f));
    int n = 0;
    // The codes 1, 100, 100.01 and 2 get BORC 1 to 4, so ordering by BORC keeps this order.
    for (const char *code : {"1", "100", "100.01", "2"})
        FSDM->DB->execute("INSERT INTO MIZAN VALUES (:H, 'Hesap', 'A', :B, 0, 0, 0)",
                          {{"H", code}, {"B", ++n}});
    // q5 supplies the totals TBORC, TALACAK and KTBORCB that the trial-balance step writes into
    // row 10, after the four data rows.
    FSDM->q5->setCommandText("SELECT 10.5 AS TBORC, 20.25 AS TALACAK, 3 AS KTBORCB");
    FSDM->q5->open();
    const auto book = outtest::Workbook::read(
        ExportGridToExcel(query("SELECT * FROM MIZAN ORDER BY BORC"), "Mizan"));
    // q5 is closed right after the export so the step does not run in later exports.
    FSDM->q5->close();

    for (const char *ref : {"A6", "G6", "A7", "D7", "A9"})
        EXPECT_TRUE(book.font(ref)["bold"].toBool()) << ref;
    EXPECT_FALSE(book.font("A8")["bold"].toBool());
    EXPECT_FALSE(book.font("H6")["bold"].toBool());
    EXPECT_EQ(book.value("D10").toDouble(), 10.5);
    EXPECT_EQ(book.value("E10").toDouble(), 20.25);
    EXPECT_EQ(book.value("F10").toDouble(), 3);
    EXPECT_EQ(book.cell("A6")["align"].toString(), "left");
    EXPECT_EQ(book.cell("D6")["align"].toString(), "right");
    // Number formats reach rows past the data as well.
    EXPECT_EQ(book.cell("G14")["format"].toString(), "#,##0.00");
}

// Both fixtures are run once per back end in nvtest::AllBackends, with test names taken from the
// back end.
INSTANTIATE_TEST_SUITE_P(Backends, ExcelExportTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
INSTANTIATE_TEST_SUITE_P(Backends, LedgerTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
