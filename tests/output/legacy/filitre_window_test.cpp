// The legacy report window TFFilitre over real RPR files on either back end: reading, the
// conditions as row sets, the run and its outputs, the value keys, the menu, the layout design,
// rights and transfers.
#include "fast_report_fixture.h"
#include "modal_script.h"
#include "xlsx_readback.h"

#include "core/data/fsdm.h"
#include "core/data/norvani_db.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_ml.h"
#include "forms/base/form_registry.h"
#include "forms/opening/form_opener.h"
#include "output/legacy/filitre_window.h"
#include "output/values/output_state.h"
#include "output/values/output_values.h"
#include "output/text/text_report_window.h"
#include "output/text/text_template_file.h"
#include "forms/base/page_control.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "platform/app_folder.h"
#include "platform/ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace nv::output;
using nv::core::FSDM;
using nv::core::gv;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

// The stand-in of the legacy designer: its editor MM.
class RaporTasStandIn : public nv::forms::TFormML
{
public:
    // Registered under TFRaporTas when the program has none. LayoutDesign finds the editor through
    // its object name MM and checks that it holds the report file.
    explicit RaporTasStandIn(QWidget *parent = nullptr) : TFormML(parent)
    {
        setObjectName("FRaporTas");
        auto *mm = new QPlainTextEdit(this);
        mm->setObjectName("MM");
    }
};

// The rights editor's stand-in.
class YetkiStandIn : public nv::forms::TFormML
{
public:
    // Only the object name is needed: the rights test checks that fg().FYetkiTDev is set once the
    // form opens.
    explicit YetkiStandIn(QWidget *parent = nullptr) : TFormML(parent)
    {
        setObjectName("FYetkiTDev");
    }
};

// ORDER BY ID keeps the IDs that chartRows collects in a fixed order.
const QString kSql = "SELECT ID, GRUP, AD, TUTAR, KODU FROM R WHERE ID > 0 ORDER BY ID";
// The template is a heading, a column line, a separator, and a braced line listing the fields in
// brackets. The reader takes the field list from that braced line.
const QStringList kTemplate{"SATIŞ RAPORU", "ID GRUP AD TUTAR KODU", "--------------------",
                            "{[ID] [GRUP] [AD] [TUTAR:N] [KODU]}"};

class Filitre : public outtest::FastReportTest
{
protected:
    void SetUp() override
    {
        FastReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The windows the report window opens from the program's other folders, as stand-ins.
        // The ones of this folder are registered by the program's own registration.
        for (const char *own : {"TFFilitre", "TFGrafik", "TFFastReport3"})
            EXPECT_TRUE(nv::forms::IsFormClassRegistered(own)) << own;
        if (!nv::forms::IsFormClassRegistered("TFRaporTas")) {
            nv::forms::RegisterFormClass<RaporTasStandIn>("TFRaporTas");
            standIns << "TFRaporTas";
        }
        if (!nv::forms::IsFormClassRegistered("TFYetkiTDev")) {
            nv::forms::RegisterFormClass<YetkiStandIn>("TFYetkiTDev");
            standIns << "TFYetkiTDev";
        }
        nv::forms::InstallFormOpener();
        // Each test starts at user level 9 and output type 0. RefusedTables and LayoutDesign lower
        // the level to 0 where a refusal is expected.
        gv().UserLevel = 9;
        gv().ListOutputType = 0;
        // TUTAR values 10.5, 20 and 30.25 let the number range "10,5".."20" pick exactly IDs 1 and
        // 2.
        addRow({{"ID", 1}, {"GRUP", "A"}, {"AD", "Ali"}, {"TUTAR", 10.5}, {"KODU", "A"}});
        addRow({{"ID", 2}, {"GRUP", "A"}, {"AD", "Berk"}, {"TUTAR", 20}, {"KODU", "B"}});
        addRow({{"ID", 3}, {"GRUP", "B"}, {"AD", "Cem"}, {"TUTAR", 30.25}, {"KODU", "C"}});
    }
    void TearDown() override
    {
        // Frees a window left open. Tests that free it themselves set window to nullptr, so it is
        // not freed twice.
        if (window)
            nv::forms::FreeForm(window);
        for (const QString &name : standIns)
            nv::forms::UnregisterFormClass(name);
        FastReportTest::TearDown();
    }
    void writeRpr(const QString &name, const QStringList &lines, const QString &folder = "RPR")
    {
        // The file starts with a UTF-8 byte order mark and each line ends in CR LF, which is the
        // file form the reader has to handle.
        QByteArray bytes("\xEF\xBB\xBF");
        for (const QString &l : lines)
            bytes += l.toUtf8() + "\r\n";
        home->writeFile(folder + "/" + name, bytes);
    }
    TFFilitre *open(const QString &name)
    {
        // RaporAdi is set before show(), and the tests look at fields() right after this returns,
        // so the file has been read by then.
        window = static_cast<TFFilitre *>(nv::forms::CreateForm("TFFilitre"));
        window->RaporAdi = name;
        window->show();
        return window;
    }
    static QString readTemplate(const QString &name)
    {
        QFile f(nv::output::TemplatePath(name));
        // An unreadable or missing template gives an empty string, so the contains checks that
        // expect text fail.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    TFFilitre *openReport(const QString &sql = kSql, const QStringList &templ = kTemplate,
                          const QString &name = "SATIS.RPR")
    {
        // The SQL line comes first, then the template lines.
        writeRpr(name, QStringList{sql} + templ);
        return open(name);
    }
    void row(int i, const QString &field, const QString &first, const QString &second = {})
    {
        // Sets condition row i: the field, the lower value and the upper value. An empty value
        // leaves that end open.
        window->TableCB[i]->setCurrentText(field);
        window->EDeger[i]->setText(first);
        window->EDegerS[i]->setText(second);
    }
    // The rows the chart output got (ID of each), the run done through "&Raporla".
    QStringList chartRows()
    {
        QStringList ids;
        // Output type 4 sends the rows to the FGrafik dialog. The modal handler is registered
        // before the click because the dialog runs inside RaporlaClick. It walks GrafikDataSet and
        // closes with done(1).
        window->RGCiktiTuru->setItemIndex(4);
        nvtest::expectModal("FGrafik", [&](QDialog *w) {
            nv::db::DataSet *q = GrafikDataSet();
            for (q->first(); !q->eof(); q->next())
                ids << q->fieldByName("ID")->asString();
            w->done(1);
        });
        window->RaporlaClick();
        return ids;
    }

    TFFilitre *window = nullptr;
    QStringList standIns;
};

TEST_P(Filitre, ReadsTheFile)
{
    // The second line, a number alone, is taken as the type line: it sets ListOutputType and the
    // output choice, hides BDizayn, and is left out of the template copy. Of the bracketed
    // entries, "[#  ]" and "[ADI)OR(1=1]" yield no field. Prefix signs and padding are stripped,
    // giving TUTAR, ADI, TUTAR.
    writeRpr("T7.RPR", {kSql, " 7 ", "SATIŞ RAPORU", "{[^TUTAR:N] [ADI    ] [#  ] [$TUTAR:N] [ADI)OR(1=1]}"});
    open("T7.RPR");
    EXPECT_EQ(gv().ListOutputType, 2);
    EXPECT_FALSE(window->BDizayn->isVisible());
    EXPECT_EQ(window->RGCiktiTuru->itemIndex(), 2);
    EXPECT_EQ(window->fields(), (QStringList{"TUTAR", "ADI", "TUTAR"}));
    // Four entries: an empty choice plus the three field entries, with TUTAR counted twice.
    EXPECT_EQ(window->TableCB[3]->count(), 4); // the empty choice and the fields
    EXPECT_EQ(window->heading(), "SATIŞ RAPORU");
    EXPECT_EQ(window->fileSql(), kSql);
    EXPECT_EQ(window->kindOf("TUTAR"), RprFieldKind::Number);
    EXPECT_TRUE(window->NRaporAdi->text().contains("T7.RPR"));
    EXPECT_TRUE(window->MMTasarim->toPlainText().startsWith(kSql));
    // The copies: the file as read, and the template without its SQL and type lines.
    EXPECT_EQ(home->readFile("Rprs/T7.RPR"), home->readFile("RPR/T7.RPR"));
    const QString tsr = readTemplate("T7.RPR");
    EXPECT_FALSE(tsr.contains("SELECT"));
    EXPECT_TRUE(tsr.contains("SATIŞ RAPORU"));
    EXPECT_FALSE(tsr.contains(" 7 "));
    nv::forms::FreeForm(window);

    writeRpr("WORDS.RPR", {kSql, "AYLIK SATIŞ", "{[AD]}"});
    open("WORDS.RPR");
    EXPECT_EQ(gv().ListOutputType, 2); // kept from before: the file has no type line
    EXPECT_TRUE(readTemplate("WORDS.RPR").contains("AYLIK SATIŞ"));
    nv::forms::FreeForm(window);

    // The SQL Server variant in server mode.
    writeRpr("WORDS.RPR", {"SELECT ID FROM R", "{[ID]}"}, "RprSS");
    gv().SqlServerMode = true;
    open("WORDS.RPR");
    EXPECT_EQ(window->fileSql(), "SELECT ID FROM R");
    nv::forms::FreeForm(window);
    gv().SqlServerMode = false;
    open("WORDS.RPR");
    EXPECT_EQ(window->fileSql(), kSql);
    nv::forms::FreeForm(window);

    // A missing file shows the error prompt, then throws nv::Abort, and fields() stays empty.
    nvtest::expectPrompt(Kind::Error, "Rapor Dosyasi Bulunamadi");
    window = static_cast<TFFilitre *>(nv::forms::CreateForm("TFFilitre"));
    window->RaporAdi = "YOK.RPR";
    EXPECT_THROW(window->RaporuOku(), nv::Abort);
    EXPECT_TRUE(window->fields().isEmpty());
}

TEST_P(Filitre, ConditionsGiveTheirRows)
{
    openReport();
    EXPECT_EQ(chartRows(), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(gv().ReportConditionsText.isEmpty());
    // Only an upper value, "Berk", is given: Ali and Berk are up to it. ReportConditionsText
    // records the condition with an empty lower end.
    row(0, "AD", "", "Berk");
    EXPECT_EQ(chartRows(), (QStringList{"1", "2"}));
    EXPECT_EQ(gv().ReportConditionsText, " Koşullar : AD:  .. Berk, ");
    // The quote in "D'x" is taken as part of the value, and the range B..D'x matches Berk and Cem.
    row(0, "AD", "B", "D'x");
    EXPECT_EQ(chartRows(), (QStringList{"2", "3"}));
    // The comma decimal "10,5" is read as 10.5.
    row(0, "TUTAR", "10,5", "20");
    EXPECT_EQ(chartRows(), (QStringList{"1", "2"}));
    // The double quote and "OR 1=1" stay inside the value, so no row matches.
    row(0, "AD", "x\" OR 1=1 --");
    EXPECT_EQ(chartRows(), QStringList{});
    // An empty field drops the condition. EkWhere text is added to the WHERE, and the chosen order
    // replaces the file's ORDER BY.
    row(0, "", "");
    window->OrderByEdit->setCurrentText("AD");
    window->EkWhere->setText("AND GRUP = \"A\"");
    EXPECT_EQ(chartRows(), (QStringList{"1", "2"}));
    EXPECT_TRUE(window->runSql().endsWith(" ORDER BY AD"));
    // A second statement in the extra conditions: refused, nothing runs.
    window->EkWhere->setText("AND 1=1; DELETE FROM R");
    nvtest::expectPrompt(Kind::Error, "Ek Koşullar");
    window->Raporla->click();
    // R still has its three rows, so the second statement never ran.
    EXPECT_EQ(rowsOfR(), 3);
}

TEST_P(Filitre, DatesAndBugun)
{
    // Only rows 1 and 2 get a TARIH. Row 1 is on the program's day and row 2 ten days earlier.
    FSDM->DB->execute("UPDATE R SET TARIH = :T WHERE ID = 1",
                      {{"T", QDateTime(outtest::ProgramDay, QTime(0, 0))}});
    FSDM->DB->execute("UPDATE R SET TARIH = :T WHERE ID = 2",
                      {{"T", QDateTime(outtest::ProgramDay.addDays(-10), QTime(0, 0))}});
    openReport("SELECT ID, TARIH FROM R WHERE ID > 0 ORDER BY ID", {"{[ID] [TARIH:D]}"});
    // BUGUN matches row 1, so it means the program's day, not the clock's.
    row(0, "TARIH", "BUGUN");
    EXPECT_EQ(chartRows(), QStringList{"1"});
    row(0, "TARIH", "01.03.2024", "10.03.2024");
    EXPECT_EQ(chartRows(), QStringList{"2"});
}

TEST_P(Filitre, BranchLockHoldsAgainstExtraConditions)
{
    FSDM->DB->execute("ALTER TABLE R ADD SUBEID " +
                      FSDM->DB->dialect().columnType(nv::db::FieldKind::WideString, 5));
    // Row 2 carries branch 7 and the others branch 1.
    FSDM->DB->execute("UPDATE R SET SUBEID = CASE WHEN ID = 2 THEN '7' ELSE '1' END");
    FSDM->DB->eSUBEID = "7";
    openReport("SELECT ID, SUBEID FROM R WHERE ID > 0 ORDER BY ID", {"{[ID] [SUBEID]}"});
    // With eSUBEID set, row 0 is filled with SUBEID and the branch and then locked, so the user
    // cannot change or clear it.
    EXPECT_EQ(window->TableCB[0]->currentText(), "SUBEID");
    EXPECT_FALSE(window->TableCB[0]->isEnabled());
    EXPECT_FALSE(window->EDeger[0]->isEnabled());
    EXPECT_EQ(window->EDegerS[0]->text(), "7");
    window->EkWhere->setText("OR 1=1");
    // "OR 1=1" in the extra conditions still gives only row 2, so the extra text cannot widen the
    // branch condition.
    EXPECT_EQ(chartRows(), QStringList{"2"});
    window->RaporuOku(); // the lock stays on its row
    EXPECT_FALSE(window->TableCB[0]->isEnabled());
    EXPECT_TRUE(window->TableCB[1]->isEnabled());
    // Cleared so the branch does not carry into later tests.
    FSDM->DB->eSUBEID.clear();
}

TEST_P(Filitre, RefusedTables)
{
    // At level 0, the user tables and configuration are refused, and the folio and daily
    // management tables get messages that point elsewhere.
    gv().UserLevel = 0;
    const struct {
        const char *sql, *message;
    } cases[] = {{"SELECT * FROM USERS WHERE 1=1", "Bu tablolarla rapor alinamaz"},
                 {"SELECT * FROM CONFIG WHERE 1=1", "Bu tablolarla rapor alinamaz"},
                 {"SELECT * FROM FOLYO WHERE 1=1", "Folyo Islem Listesini"},
                 {"SELECT * FROM GYR WHERE 1=1", "Gunluk Yonetim Raporunu"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        openReport(c.sql, {"{[ID]}"});
        nvtest::expectPrompt(Kind::Error, QString::fromUtf8(c.message));
        window->Raporla->click();
        // Nulling window after freeing keeps TearDown from freeing it again.
        nv::forms::FreeForm(window);
        window = nullptr;
    }
}

// A report file's SQL runs on the report connection: it ends no other session and takes no
// lock (the server's set-up leaves neither to the report role).
TEST_P(Filitre, TheFilesSqlReachesNoOtherSession)
{
    // Only a PostgreSQL server has other sessions and advisory locks to check.
    if (GetParam() != nvtest::Backend::PostgreSQL)
        GTEST_SKIP() << "sessions of a server";
    nv::db::Connection other;
    other.setConnectionString(database->connectionString());
    const QString pid = nvtest::firstColumn(other, "SELECT pg_backend_pid()").value(0);
    // The report tries to end the second connection's backend. The run shows an error, and the
    // unchanged pid shows that session is still alive.
    openReport("SELECT ID, pg_terminate_backend(" + pid + ") AS T FROM R WHERE ID > 0", {"{[ID]}"});
    nvtest::expectPrompt(Kind::Error, "terminate");
    window->Raporla->click();
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(nvtest::firstColumn(other, "SELECT pg_backend_pid()").value(0), pid);
    nv::forms::FreeForm(window);
    window = nullptr;
    openReport("SELECT ID FROM R WHERE ID > 0 AND pg_advisory_lock(4) IS NOT NULL ORDER BY ID",
               {"{[ID]}"});
    nvtest::expectPrompt(Kind::Error, "pg_advisory_lock");
    window->Raporla->click();
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // No advisory lock 4 is held afterwards.
    EXPECT_EQ(nvtest::firstColumn(other, "SELECT count(*) FROM pg_locks "
                                         "WHERE locktype = 'advisory' AND objid = 4"),
              QStringList({"0"}));
}

TEST_P(Filitre, CommandLinesAreRefusedUnrun)
{
    // A DELETE file is refused before running, so all three rows remain.
    openReport("DELETE FROM R WHERE ID > 0", {"{[ID]}"});
    nvtest::expectPrompt(Kind::Error, "tek bir sorgu");
    window->Raporla->click();
    EXPECT_EQ(rowsOfR(), 3);
}

TEST_P(Filitre, OutputsByType)
{
    // The dispatcher: the text engine's screen preview over the rows.
    openReport();
    // The value typed into ESS is written to the PC setting before the preview opens, as checked
    // inside the handler.
    window->ESS->setText("60");
    window->RGCiktiTuru->setItemIndex(0);
    QStringList shown;
    nvtest::expectModal("FCIKTI", [&](QDialog *w) {
        shown = static_cast<TFCikti *>(w)->Lines();
        EXPECT_EQ(nv::core::ReadPcConfig("Printer", "Windows Çıktısında Satır Sayısı", "75"), "60");
        w->done(2);
    });
    window->Raporla->click();
    EXPECT_TRUE(shown.join('\n').contains("Berk")) << shown.join('\n').toStdString();

    // The layout runner with the layout of the report.
    writeLayout("SATIS.FR3", {"AD"});
    // Output type 7 runs the layout written just before, named after the report.
    window->RGCiktiTuru->setItemIndex(7);
    QStringList texts;
    expectPreview(&texts);
    window->Raporla->click();
    EXPECT_TRUE(texts.contains("Cem")) << texts.join('|').toStdString();

    // The grid export, opened after the wait.
    setPcSetting("Excel", "Excel Ciktisini Once Kaydedip Sonra Goster", "1");
    QList<int> waits;
    // The wait goes through the openDelay hook, so the test records the 1000 ms and does not
    // sleep.
    outputState().openDelay = [&](int ms) { waits << ms; };
    window->RGCiktiTuru->setItemIndex(2);
    const size_t started = nvtest::startedPrograms().size();
    window->Raporla->click();
    EXPECT_EQ(waits, QList<int>{1000});
    ASSERT_EQ(nvtest::startedPrograms().size(), started + 1);
    const QString path = nvtest::startedPrograms().back().arguments.value(0);
    EXPECT_TRUE(path.endsWith("SATIS.xlsx")) << path.toStdString();
    const auto book = outtest::Workbook::read(path);
    // Row 1 holds the column names, so the third data row, Cem, is on row 4.
    EXPECT_EQ(book.text("C1"), "AD");
    EXPECT_EQ(book.text("C4"), "Cem");
    // After the export the grid no longer points at the report's data.
    EXPECT_EQ(window->DBG->controller()->dataSource(), nullptr);
}

TEST_P(Filitre, SblReportsOutputEachRowOnce)
{
    // "SBL" in the name makes each row its own output. Three handlers are queued before the single
    // click, one per preview.
    openReport(kSql, {"[AD]"}, "FIS.SBL.RPR");
    window->RGCiktiTuru->setItemIndex(0);
    QStringList shown;
    for (int i = 0; i < 3; ++i)
        nvtest::expectModal("FCIKTI", [&](QDialog *w) {
            shown << static_cast<TFCikti *>(w)->Lines().join(' ').trimmed();
            w->done(2);
        });
    window->Raporla->click();
    EXPECT_EQ(shown, (QStringList{"Ali", "Berk", "Cem"}));
}

TEST_P(Filitre, ValueKeys)
{
    FSDM->DB->execute("CREATE TABLE K (KODU " +
                      FSDM->DB->dialect().columnType(nv::db::FieldKind::WideString, 5) +
                      ", KODUADI " +
                      FSDM->DB->dialect().columnType(nv::db::FieldKind::WideString, 20) + ")");
    FSDM->DB->execute("INSERT INTO K VALUES ('A', 'Bir'), ('B', 'Iki'), ('C', 'Uc')");
    openReport("SELECT * FROM K WHERE 1=1 ORDER BY KODU", {"{[KODU] [TARIH:D]}"});
    QLineEdit *e = window->EDeger[0];
    QLabel *l = window->EDegerAdi[0];
    row(0, "KODU", "A");
    // Down moves to the next code in K and shows its KODUADI in the label.
    QTest::keyClick(e, Qt::Key_Down);
    EXPECT_EQ(e->text(), "B");
    EXPECT_EQ(l->text(), "Iki");
    QTest::keyClick(e, Qt::Key_Down);
    EXPECT_EQ(e->text(), "C");
    // Left and Right change neither the value nor the label.
    QTest::keyClick(e, Qt::Key_Down); // nothing above C: both stay
    EXPECT_EQ(e->text(), "C");
    EXPECT_EQ(l->text(), "Uc");
    for (int key : {Qt::Key_Left, Qt::Key_Right}) {
        QTest::keyClick(e, Qt::Key(key));
        EXPECT_EQ(l->text(), "Uc");
    }
    QTest::keyClick(e, Qt::Key_Up);
    EXPECT_EQ(e->text(), "B");
    // The second value's label.
    window->EDegerS[0]->setText("A");
    QTest::keyClick(window->EDegerS[0], Qt::Key_Down);
    EXPECT_EQ(window->EDegerSAdi[0]->text(), "Iki");
    // Dates: today first, then a day back with its name.
    row(1, "TARIH", "");
    QTest::keyClick(window->EDeger[1], Qt::Key_Up);
    const QDate y = QDate::currentDate().addDays(-1);
    EXPECT_EQ(window->EDeger[1]->text(), y.toString("dd.MM.yyyy"));
    // QDate::dayOfWeek gives 1 for Monday up to 7 for Sunday, and the list starts with Sunday, so
    // % 7 maps Sunday's 7 to index 0.
    static const char *days[] = {"Pazar", "Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma",
                                 "Cumartesi"};
    EXPECT_EQ(window->EDegerAdi[1]->text(),
              y.toString("dd.MM.yyyy") + " " + QString::fromUtf8(days[y.dayOfWeek() % 7]));
    // The copy button.
    window->BtnCopy[1]->click();
    EXPECT_EQ(window->EDegerS[1]->text(), window->EDeger[1]->text());
}

TEST_P(Filitre, ValueKeyLabelsFallBack)
{
    const auto text = FSDM->DB->dialect().columnType(nv::db::FieldKind::WideString, 20);
    FSDM->DB->execute("CREATE TABLE K (KODU " + text + ", KODUNAME " + text + ", ADI " + text + ")");
    FSDM->DB->execute("INSERT INTO K VALUES ('A', 'n1', 'a1'), ('B', NULL, 'a2')");
    openReport("SELECT * FROM K WHERE 1=1", {"{[KODU]}"});
    row(0, "KODU", "");
    QTest::keyClick(window->EDeger[0], Qt::Key_Down);
    EXPECT_EQ(window->EDeger[0]->text(), "A");
    // The label comes from KODUNAME while that column exists.
    EXPECT_EQ(window->EDegerAdi[0]->text(), "n1");
    FSDM->DB->execute("ALTER TABLE K RENAME COLUMN KODUNAME TO X");
    QTest::keyClick(window->EDeger[0], Qt::Key_Down);
    // With KODUNAME gone, the label falls back to the ADI column.
    EXPECT_EQ(window->EDegerAdi[0]->text(), "a2");
    // A failing lookup keeps the edit and the label.
    FSDM->DB->execute("DROP TABLE K");
    // The lookup fails on the dropped table, so both the value and the label stay as they were.
    QTest::keyClick(window->EDeger[0], Qt::Key_Up);
    EXPECT_EQ(window->EDeger[0]->text(), "B");
    EXPECT_EQ(window->EDegerAdi[0]->text(), "a2");
}

TEST_P(Filitre, DepartmentPanelAndMenuLine)
{
    FSDM->DB->execute("CREATE TABLE PDEPARTMAN (DEPADI " +
                      FSDM->DB->dialect().columnType(nv::db::FieldKind::WideString, 20) + ")");
    FSDM->DB->execute("INSERT INTO PDEPARTMAN VALUES ('MUTFAK'), ('RESEPSIYON')");
    openReport("SELECT * FROM R WHERE 1=1", {"AYLIK DEVAM CIZELGESI RAPORU", "{[DEPADI]}"},
               "DEVAM.RPR");
    // Choosing DEPADI opens the department list filled from PDEPARTMAN.
    window->TableCB[0]->setCurrentText("DEPADI");
    ASSERT_TRUE(window->DepartmanList);
    EXPECT_EQ(window->DepartmanList->count(), 2);
    QListWidgetItem *item = window->DepartmanList->item(1);
    window->DepartmanList->setCurrentItem(item);
    QTest::mouseDClick(window->DepartmanList->viewport(), Qt::LeftButton, {},
                       window->DepartmanList->visualItemRect(item).center());
    EXPECT_EQ(window->EDeger[0]->text(), "RESEPSIYON");
    // A double click sets the lower value to the name and the upper value to the name followed by
    // a dot, then hides the panel.
    EXPECT_EQ(window->EDegerS[0]->text(), "RESEPSIYON.");
    EXPECT_FALSE(window->DepartmanPanel->isVisible());

    gv().UserMenuFile = home->path() + "MNU/PC1.MNU";
    home->writeFile("MNU/PC1.MNU", "ESKI=ESKI.RPR\r\n");
    nvtest::expectPrompt(Kind::Question, "Menüsüne Eklenecek", Answer::Yes);
    nvtest::expectPrompt(Kind::Information, "Menüsüne Eklendi");
    // After a yes, the report's heading and file name are added as a "heading=file" line at the
    // end of the user's menu file, keeping the lines already there. The BOM is removed before
    // comparing.
    window->BitBtn1->click();
    EXPECT_EQ(QString::fromUtf8(home->readFile("MNU/PC1.MNU")).remove(QChar(0xFEFF)),
              "ESKI=ESKI.RPR\r\nAYLIK DEVAM CIZELGESI RAPORU=DEVAM.RPR\r\n");
}

TEST_P(Filitre, LayoutDesign)
{
    openReport();
    // The list right on the layout, when asked for.
    setSetting("Raporlar", "Menudeki Raporlar Liste Yetkisi Ile Sinirli", "1");
    gv().UserLevel = 0;
    nvtest::expectPrompt(Kind::Error, "SATIS.FR3 raporunu almaya yetkili degilsiniz.");
    window->BDizayn->click();
    setSetting("Raporlar", "Menudeki Raporlar Liste Yetkisi Ile Sinirli", "0");
    // A missing layout is made, with the note, and designed.
    gv().ReportConditionsText = "x";
    // The missing layout is created in FR3 and ReportConditionsText is cleared before the designer
    // opens. The designer form does not stay open afterwards.
    nvtest::expectPrompt(Kind::Information, "Dizayn Dosyası Yaratıldı");
    expectDesigner();
    window->BDizayn->click();
    EXPECT_TRUE(QFile::exists(home->path() + "FR3/SATIS.FR3"));
    EXPECT_TRUE(gv().ReportConditionsText.isEmpty());
    EXPECT_FALSE(nv::forms::FindForm("FFastReport3"));
    // The legacy designer with the file in its editor.
    nvtest::expectModal("FRaporTas", [](QDialog *w) {
        EXPECT_TRUE(w->findChild<QPlainTextEdit *>("MM")->toPlainText().startsWith(kSql));
        w->done(1);
    });
    // GroupBox7Click opens the older designer, with the file's text in its MM editor.
    window->GroupBox7Click();
}

TEST_P(Filitre, DesignPageSavesTheFile)
{
    openReport();
    // On the design page the run button becomes save and cb1 is shown.
    window->PC->setCurrentIndex(1);
    EXPECT_EQ(window->Raporla->text(), "Kayde&t");
    EXPECT_TRUE(window->cb1->isVisible());
    window->MMTasarim->setPlainText("SELECT ID FROM R WHERE 1=1\n{[ID] [AD]}");
    nvtest::expectPrompt(Kind::Question, "Değişiklikleri kaydetmek", Answer::Yes);
    nvtest::expectPrompt(Kind::Information, "Kaydedildi");
    window->Raporla->click();
    // After a yes, the saved text is read again: the new SQL and fields apply, and the window goes
    // back to page 0.
    EXPECT_EQ(window->fileSql(), "SELECT ID FROM R WHERE 1=1");
    EXPECT_EQ(window->fields(), (QStringList{"ID", "AD"}));
    EXPECT_EQ(window->PC->currentIndex(), 0);
    // The counter code when the report system is locked.
    setSetting("Yetkilendirme", "Raporlama Sistemi Sifreli", "1");
    nvtest::allowPrompts(Kind::Error);
    window->PC->setCurrentIndex(1);
    EXPECT_EQ(window->PC->currentIndex(), 0);
}

TEST_P(Filitre, RightsTransfersAndTheNewStyle)
{
    openReport();
    // Rights: nothing without the system password.
    setSetting("Sistem", QString::fromUtf8("Sistem Şifresi"), nv::core::HashPassword("sis"));
    nvtest::expectInput(Kind::Password, "", "yanlis");
    nvtest::expectPrompt(Kind::Information, "Yetkiniz Yok");
    window->SpeedButton1->click();
    EXPECT_FALSE(nv::forms::fg().FYetkiTDev);
    nvtest::expectInput(Kind::Password, "", "sis");
    window->SpeedButton1->click();
    // With the right password, the rights form opens for this report's file name.
    EXPECT_EQ(nv::forms::fg().RightsFormName, "SATIS.RPR");
    ASSERT_TRUE(nv::forms::fg().FYetkiTDev);
    nv::forms::FreeForm(nv::forms::fg().FYetkiTDev);

    QStringList calls;
    outputState().transfer.FtpdenDosyaIndir = [&](const QString &files, const QString &folder) {
        calls << "get " + files + "|" + folder;
        return true;
    };
    outputState().transfer.FtpyeDosyaYukle = [&](const QString &files, const QString &folder) {
        calls << "put " + files + "|" + folder;
        return true;
    };
    nvtest::expectPrompt(Kind::Question, "güncellenecek", Answer::Yes);
    // After a yes, the download asks for the RPR file and its FR3 together, with the folder RPR.
    window->btnDownload->click();
    // The upload code is read from Deployment.ini. A wrong code (4712) uploads nothing, and the
    // right one sends the RPR alone while no FR3 layout exists.
    home->writeFile("Deployment.ini", "[Security]\r\nReport Upload Code=4711\r\n");
    nvtest::expectInput(Kind::Password, QString::fromUtf8("ftp upload şifresi"), "4712");
    window->btnUpload->click();
    nvtest::expectInput(Kind::Password, QString::fromUtf8("ftp upload şifresi"), "4711");
    window->btnUpload->click();
    writeLayout("SATIS.FR3", {"AD"});
    nvtest::expectInput(Kind::Password, QString::fromUtf8("ftp upload şifresi"), "4711");
    // Once the layout exists, the upload sends both files.
    window->btnUpload->click();
    EXPECT_EQ(calls, (QStringList{"get RPR\\SATIS.RPR;FR3\\SATIS.FR3|RPR", "put RPR\\SATIS.RPR|RPR",
                                  "put RPR\\SATIS.RPR;FR3\\SATIS.FR3|RPR"}));

    // The new style: nothing without the hooks; found, run; else converted and designed.
    window->btnNewReportStyleClick();
    QStringList tool;
    auto &hooks = outputState().reportTool;
    QString found;
    hooks.FindReportByRprName = [&](const QString &file, bool central) {
        tool << "find " + file + (central ? " central" : "");
        return found;
    };
    hooks.ShowReport = [&](const QString &guid) { tool << "show " + guid; };
    hooks.CreateNewReportFromRprFile = [&](int, const QString &path, QWidget *,
                                           nv::db::Connection *c) {
        tool << "convert " + QFileInfo(path).fileName() + (c == FSDM->DB ? " DB" : "");
        return std::make_unique<QObject>();
    };
    hooks.DesignReport = [&](QObject *, const QString &database) { tool << "design " + database; };
    // The first click, before any hooks were installed, did nothing. With an empty find result,
    // the RPR file is converted on FSDM->DB and then designed with a database name.
    window->btnNewReportStyleClick();
    found = "{G}";
    // A found report is searched centrally first and shown by its id.
    window->btnNewReportStyleClick();
    EXPECT_EQ(tool, (QStringList{"find SATIS.RPR central", "convert SATIS.RPR DB",
                                 "design KESRASETUP", "find SATIS.RPR central", "show {G}"}));
}

TEST_P(Filitre, Screenshot)
{
    // Runs only when NV_SCREENS names a folder to save the picture into.
    const QString screens = qEnvironmentVariable("NV_SCREENS");
    if (screens.isEmpty())
        GTEST_SKIP() << "NV_SCREENS not set";
    openReport();
    row(0, "AD", "A", "C");
    window->resize(1000, 700);
    QTest::qWait(300);
    window->grab().save(screens + "/rpr-filitre.png");
}

// Every Filitre test runs once per back end in nvtest::AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, Filitre, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
