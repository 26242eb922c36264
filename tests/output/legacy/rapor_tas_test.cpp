// The legacy report designer TFRaporTas over table R on either back end: the SQL run, the
// generated template, the SQL of a table through the field chooser, the table tools, the
// trial in the report window, the exports and the print, the saved views and the English
// translation with its sentence rows.
#include "fast_report_fixture.h"
#include "modal_script.h"
#include "xlsx_readback.h"

#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/actions.h"
#include "forms/base/form_registry.h"
#include "forms/list/field_chooser.h"
#include "forms/opening/form_opener.h"
#include "lang/dictionary.h"
#include "output/export/excel_export.h"
#include "output/legacy/filitre_window.h"
#include "output/values/output_state.h"
#include "output/legacy/rapor_tas.h"
#include "platform/db/connection.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/grid/export/grid_print_windows.h"
#include "platform/grid/views/table_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace nv::output;
using nv::core::FSDM;
using nv::core::gv;
using nv::db::FieldKind;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

// Four columns of R ordered by ID. Several tests run this text to get a grid with known columns.
const QString kDesignSql = "SELECT ID, GRUP, AD, TUTAR FROM R ORDER BY ID";

// Each test runs once for every back end, with table R and a home folder coming from the fixture.
class RaporTas : public outtest::FastReportTest
{
protected:
    void SetUp() override
    {
        FastReportTest::SetUp();
        // Returning here leaves w null, and TearDown frees the form only when w is set.
        if (IsSkipped() || HasFatalFailure())
            return;
        EXPECT_TRUE(nv::forms::IsFormClassRegistered("TFRaporTas"));
        nv::forms::InstallFormOpener();
        // Level 9 gets past the designer's level checks. The editable-list test lowers it on
        // purpose to show that 6 is refused and 7 passes.
        gv().UserLevel = 9;
        FSDM->User.clear();
        addRows({{1, "A", "Ali", 10.5}, {2, "A", "Berk", 20}, {3, "B", "Cem", 30.25}});
        // The form is made by its registered class name, the same way the program opens it.
        w = static_cast<TFRaporTas *>(nv::forms::CreateForm("TFRaporTas"));
        w->show();
    }
    void TearDown() override
    {
        if (w)
            nv::forms::FreeForm(w);
        FastReportTest::TearDown();
    }
    // The menu items and actions are looked up by object name, so each test takes the same path as
    // a click.
    void trigger(const char *item) { w->menuItem(QString::fromLatin1(item))->trigger(); }
    void act(const char *action) { w->action(QString::fromLatin1(action))->trigger(); }
    // The SQL goes into the editor and the F2 menu item runs it, as a user would.
    void run(const QString &sql)
    {
        w->MM->setPlainText(sql);
        trigger("F2SQLCalistir1");
    }
    nv::grid::GridController *grid() { return w->DBG->controller(); }
    nv::grid::GridColumn *column(const char *field)
    {
        return grid()->columnByFieldName(QString::fromLatin1(field));
    }
    // This reads the first column of each row, from the given connection or else the main
    // database.
    QStringList rows(const QString &sql, nv::db::Connection *c = nullptr)
    {
        return nvtest::firstColumn(c ? *c : *FSDM->DB, sql);
    }
    // The designer records each run in LOG under table 'SQL'. The rows come back as
    // ISLEM:DEGISIKLIK in LOGID order, which is the order they were written.
    QStringList auditRows()
    {
        return rows("SELECT ISLEM || ':' || DEGISIKLIK FROM LOG WHERE \"table\" = 'SQL' "
                    "ORDER BY LOGID");
    }
    // Selects the editor's text from `from` for `length` characters.
    void select(int from, int length)
    {
        QTextCursor c = w->MM->textCursor();
        c.setPosition(from);
        c.setPosition(from + length, QTextCursor::KeepAnchor);
        w->MM->setTextCursor(c);
    }

    TFRaporTas *w = nullptr;
};

// --- the run -------------------------------------------------------------------------------

TEST_P(RaporTas, RunRefusesRunsCommandsAndListsQueries)
{
    // Tables the designer leaves alone.
    for (const char *sql : {"SELECT * FROM CONFIG", "select * from ptarih",
                            "DELETE FROM FOLYOISL WHERE 1=0"}) {
        // Each expected prompt is set up before the run that shows it.
        nvtest::expectPrompt(Kind::Error, "Bu tablolarla bu islemler yapilamaz");
        run(sql);
    }
    // None of the refused texts left a record, so the refusal comes before the audit.
    EXPECT_TRUE(auditRows().isEmpty());

    // A command runs, is recorded and answered.
    FSDM->DB->execute("CREATE TABLE X (A INTEGER)");
    FSDM->DB->execute("INSERT INTO X (A) VALUES (0)");
    nvtest::expectPrompt(Kind::Information, "İşlem Başarıyla Tamamlandı");
    run("UPDATE X SET A=1");
    EXPECT_EQ(rows("SELECT A FROM X"), QStringList{"1"});
    // The recorded text ends in a space.
    EXPECT_EQ(auditRows(), QStringList{"UPDDEL:UPDATE X SET A=1 "});
    // Two commands in one text run neither; a failing one is not answered as done.
    nvtest::expectPrompt(Kind::Error, "Birden çok komut");
    // Neither statement runs, and X still holds 1, as checked below. The failing UPDATE's error
    // names its table.
    run("UPDATE X SET A=2; DELETE FROM X");
    nvtest::expectPrompt(Kind::Error, "NOSUCHTABLE");
    run("UPDATE NOSUCHTABLE SET A=1");
    EXPECT_EQ(rows("SELECT A FROM X"), QStringList{"1"});

    // A query with the program date: its rows, the audit row, the count and the title.
    const auto &d = FSDM->DB->dialect();
    // Each back end's dialect gives its own column type for DateTime.
    FSDM->DB->execute("CREATE TABLE T (ID INTEGER, TARIH " + d.columnType(FieldKind::DateTime) +
                      ")");
    FSDM->DB->execute("INSERT INTO T (ID, TARIH) VALUES (1, :D)",
                      {{"D", QDateTime(outtest::ProgramDay, QTime(0, 0))}});
    FSDM->DB->execute("INSERT INTO T (ID, TARIH) VALUES (2, :D)",
                      {{"D", QDateTime(outtest::ProgramDay.addDays(1), QTime(0, 0))}});
    // BUGUN becomes the program day, so only row 1 matches. Row 2 falls on the following day.
    run("SELECT * FROM T WHERE (TARIH=BUGUN)");
    ASSERT_TRUE(w->q->isActive());
    EXPECT_EQ(w->q->recordCount(), 1);
    // The count label shows the rows listed, and the title is made from the queried table's name.
    EXPECT_EQ(w->RCLABEL->text(), " Listelenen  : 1");
    EXPECT_EQ(w->EBaslik->text(), "T Listesi");
    QStringList names;
    for (auto *c : grid()->columns())
        names << c->fieldName();
    // The names are compared in upper case, so the letter case a back end reports does not matter.
    EXPECT_EQ(names.join(',').toUpper(), "ID,TARIH");
    // Each command and query is recorded before it runs.
    const QStringList audit = auditRows();
    // The three rows are the first UPDATE, the failing UPDATE and the query. The text with two
    // commands left no row, so it is refused before it is recorded.
    ASSERT_EQ(audit.size(), 3);
    EXPECT_EQ(audit[1], "UPDDEL:UPDATE NOSUCHTABLE SET A=1 ");
    EXPECT_TRUE(audit[2].startsWith("UPDDEL:SELECT * FROM T WHERE (TARIH=")) << audit[2].toStdString();
    EXPECT_TRUE(audit[2].endsWith(" ) ")) << "the bracket stays";
    EXPECT_FALSE(audit[2].contains("BUGUN"));
    // A second query keeps the title; a time-out that is no number stops the run.
    run("SELECT * FROM R");
    EXPECT_EQ(w->EBaslik->text(), "T Listesi");
    EXPECT_EQ(w->q->recordCount(), 3);
    // A time-out setting that is not a number makes the run fail before the query opens.
    setSetting("Raporlar", "Zaman Asimi Suresi", "abc");
    nvtest::expectPrompt(Kind::Error, "is not a valid integer");
    run("SELECT * FROM R");
    EXPECT_FALSE(w->q->isActive());
    // The wait cursor is taken down even when the run fails.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(RaporTas, FunctionKeysActInTheEditor)
{
    w->activateWindow();
    // The keys are sent to the focused editor, so the window has to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->MM->setPlainText(kDesignSql);
    w->MM->setFocus();
    QTest::keyClick(w->MM, Qt::Key_F2);
    ASSERT_TRUE(w->q->isActive());
    EXPECT_EQ(w->q->recordCount(), 3);
    QTest::keyClick(w->MM, Qt::Key_F3);
    // The template goes under the SQL line, so 12 generated lines plus the SQL make 13.
    EXPECT_EQ(w->editorLines().size(), 13);
    EXPECT_EQ(w->windowTitle(), "Rapor Tasarim ");
    EXPECT_EQ(w->tableCB->maxVisibleItems(), 30);
}

// --- the generated template ----------------------------------------------------------------

TEST_P(RaporTas, TemplateFromTheGridColumns)
{
    // With no query open, there are no columns to build a template from.
    nvtest::expectPrompt(Kind::Error, "Önce SQL i Yazıp, Çalıştırmalısınız.");
    trigger("F3SablonuOlustur1");

    run("SELECT ID, AD, TUTAR, TARIH FROM R ORDER BY ID");
    // At 7 px, ID is too narrow to get a column, just as GIZLI is in the rules test.
    column("ID")->setWidth(7);
    column("AD")->setWidth(60);
    column("TUTAR")->setWidth(200);
    column("TARIH")->setWidth(100);
    trigger("F3SablonuOlustur1");
    // The lines are one index further on than in the rules test, because the SQL line is now
    // first. At 60 px, AD gets the 7-character cell "[AD   ]".
    QStringList lines = w->editorLines();
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], "SELECT ID, AD, TUTAR, TARIH FROM R ORDER BY ID");
    EXPECT_EQ(lines[2], "Norvani");
    EXPECT_EQ(lines[10], "  AD      TUTAR                TARIH       ");
    EXPECT_EQ(lines[11], "  ------- -------------------- ------------");
    EXPECT_EQ(lines[12], "{ [AD   ] [$TUTAR:N          ] [TARIH:D   ]}") << lines.join('\n').toStdString();

    // Four lines or more: asked first; three: appended at once.
    nvtest::expectPrompt(Kind::Question, "Önceki Tasarım Silinmemiş ; Emin misiniz ?  ", Answer::No);
    // Answering No leaves the editor just as it was.
    trigger("F3SablonuOlustur1");
    EXPECT_EQ(w->editorLines(), lines);
    // With three lines, the template is appended without a question. The second menu item builds
    // the same template, giving 3 + 12 = 15 lines.
    w->MM->setPlainText("SELECT ID FROM R\nx\ny");
    w->menuItem("RaporSablonunuHazirla1")->trigger();
    EXPECT_EQ(w->editorLines().size(), 15) << w->editorLines().join('\n').toStdString();
}

// --- the SQL of a table, the table tools ---------------------------------------------------

TEST_P(RaporTas, SqlOfATableThroughTheFieldChooserToATemplate)
{
    w->tableCB->showPopup();
    w->tableCB->hidePopup();
    const int r = w->tableCB->findText("R", Qt::MatchFixedString);
    ASSERT_GE(r, 0) << "the table list holds R";
    w->tableCB->setCurrentIndex(r);
    // The editor already holds text, so the designer asks before writing a new SQL.
    w->MM->setPlainText("eski");
    nvtest::expectPrompt(Kind::Question, "SQL Yeniden Oluşturulacaktır", Answer::Yes);
    // In the field chooser, three fields are picked, moved into the chosen list, and confirmed
    // with OK.
    nvtest::expectModal("FALANSEC", [](QDialog *d) {
        auto *chooser = static_cast<nv::forms::TFAlanSec *>(d);
        for (const char *f : {"ID", "AD", "TUTAR"})
            chooser->SrcList->findItems(f, Qt::MatchFixedString).value(0)->setSelected(true);
        chooser->IncludeBtnClick();
        chooser->OkBtn->click();
    });
    // The questions come in this order: run the SQL, build the template, show a sample (answered
    // No), then a reminder to save.
    nvtest::expectPrompt(Kind::Question, "SQL Oluşturuldu, Çalıştırılacaktır", Answer::Yes);
    nvtest::expectPrompt(Kind::Question, "SQL Çalıştırıldı, Rapor Şablonu", Answer::Yes);
    nvtest::expectPrompt(Kind::Question, "Rapor Örneğini Görmek İster misiniz", Answer::No);
    nvtest::expectPrompt(Kind::Information, "Kaydetmeyi Unutmayınız");
    // Return in the combo's edit starts the whole chain set up above.
    QTest::keyClick(w->tableCB->lineEdit(), Qt::Key_Return);
    const QStringList lines = w->editorLines();
    ASSERT_EQ(lines.size(), 13);
    // The generated SQL joins the fields with no spaces and puts two spaces before FROM.
    EXPECT_TRUE(lines[0].startsWith("SELECT ID,AD,TUTAR  FROM ")) << lines[0].toStdString();
    EXPECT_EQ(w->q->recordCount(), 3);
    // ID is an AutoInc key, so it takes the ">" mark and ":N".
    EXPECT_TRUE(lines[12].startsWith("{ [>ID:N")) << lines[12].toStdString();
    EXPECT_TRUE(lines[12].contains("[AD") && lines[12].contains("[$TUTAR:N"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A name that is not in the list does nothing.
    w->tableCB->setEditText("YOKTABLO");
    w->menuItem("SQLOlustur1")->trigger();
    // No prompt is set up for this, and the editor is left as it was.
    EXPECT_EQ(w->editorLines(), lines);
}

TEST_P(RaporTas, TableStructureOfEachFieldKind)
{
    const auto &d = FSDM->DB->dialect();
    // The table K has a column of each field kind that the structure lines name.
    FSDM->DB->execute("CREATE TABLE K (ID " + d.autoIncrementKey() + ", KODU " +
                      d.columnType(FieldKind::WideString, 12) + ", KAT " +
                      d.columnType(FieldKind::Smallint) + ", SAYI " +
                      d.columnType(FieldKind::Integer) + ", DOLU " +
                      d.columnType(FieldKind::Boolean) + ", FIYAT " +
                      d.columnType(FieldKind::Float) + ", GIRIS " +
                      d.columnType(FieldKind::DateTime) + ", ACIKLAMA " +
                      d.columnType(FieldKind::WideMemo) + ", BUYUK " +
                      d.columnType(FieldKind::Largeint) + ")");
    const bool pg = GetParam() == nvtest::Backend::PostgreSQL;
    w->tableCB->setEditText("K");
    nvtest::expectPrompt(Kind::Question, "Tablo Yapısı Tasarım Alanına Yazdırılacaktır", Answer::Yes);
    // BitBtn2 writes the structure of the table named in the combo into the editor.
    w->BitBtn2->click();
    EXPECT_EQ(w->editorLines().join('\n').toStdString(),
              (QStringList{"K", "", "", "Field Name          Field Type ",
                           "---------------     ------------", "ID              :  AutoNumber",
                           // PostgreSQL's text columns carry no length.
                           pg ? "KODU            :  String(0)" : "KODU            :  String(12)",
                           "KAT             :  SmallInt",
                           "SAYI            :  Integer", "DOLU            :  Boolean",
                           "FIYAT           :  Float", "GIRIS           :  Date",
                           pg ? "ACIKLAMA        :  String(0)" : "ACIKLAMA        :  Memo",
                           "BUYUK           :  LargeInt"})
                  .join('\n')
                  .toStdString());
    // A name that is no table name is refused before it reaches SQL.
    w->tableCB->setEditText("K; DROP TABLE K");
    // The question is still asked, and the name is then refused with an error.
    nvtest::expectPrompt(Kind::Question, "Tablo Yapısı", Answer::Yes);
    nvtest::expectPrompt(Kind::Error, "Tablo adı geçersiz");
    w->BitBtn2->click();
    // K still exists, so nothing after the semicolon was run.
    EXPECT_TRUE(FSDM->DB->tableExists("K"));
}

TEST_P(RaporTas, EditCommandsOnTheSelection)
{
    w->MM->setPlainText("select a\nfrom b\nwhere c");
    // The selection covers the whole text. Qt gives a selection's line breaks as paragraph
    // separators, and these become single spaces.
    select(0, int(w->MM->toPlainText().size()));
    w->menuItem("SeciliSatirlariBirlestir1")->trigger();
    EXPECT_EQ(w->MM->toPlainText(), "select a from b where c");
    // Only the selected "select a" is raised. The rest of the text keeps its case.
    select(0, 8);
    w->menuItem("SeciliSatirlariBuyukHarfeCevir1")->trigger();
    EXPECT_EQ(w->MM->toPlainText(), "SELECT A from b where c");
}

TEST_P(RaporTas, EditableListNeedsTheLevelAndTheSystemPassword)
{
    // The system password is stored only as its hash.
    setSetting("Sistem", QString::fromUtf8("Sistem Şifresi"), nv::core::HashPassword("sis"));
    QAction *item = w->menuItem("ListeDegisiklikYapilabilir1");
    // At level 6 the item is refused before any password is asked for.
    gv().UserLevel = 6;
    nvtest::expectPrompt(Kind::Error, "Yetki Seviyeni Yetersiz !");
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    gv().UserLevel = 7;
    // A wrong password gives an information prompt and then an error, and the item stays
    // unchecked.
    nvtest::expectInput(Kind::Password, "", "yanlis");
    nvtest::expectPrompt(Kind::Information, "Bu İşlemi Yapmak");
    nvtest::expectPrompt(Kind::Error, "Şifreyi Bilmiyorsunuz !");
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(grid()->editing());
    // The right password checks the item and puts the grid into editing and appending.
    nvtest::expectInput(Kind::Password, "", "sis");
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(grid()->editing());
    EXPECT_TRUE(grid()->appending());
}

// --- the trial in the report window, the settings ---------------------------------------------

TEST_P(RaporTas, ReportShownUnderACleanedFileNameLeavingTheUser)
{
    const QStringList report{"SELECT ID, AD FROM R WHERE 1=1", "AD LİSTESİ", "{[>ID:N] [AD     ]}"};
    const struct {
        const char *user, *file;
    } cases[] = {{"", "Rapor"}, {"../x", "_x"}, {"KULLANICI1", "KULLANIC"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        FSDM->User = QString::fromLatin1(c.user);
        w->MM->setPlainText(report.join('\n'));
        QString shown;
        nvtest::expectModal("FFilitre", [&](QDialog *d) {
            shown = static_cast<TFFilitre *>(d)->RaporAdi;
            // Closing the report window with 2 ends the trial.
            d->done(2);
        });
        trigger("F4RaporuGoster1");
        EXPECT_EQ(shown, QString::fromLatin1(c.file));
        EXPECT_TRUE(QFile::exists(home->path() + "RPR/" + c.file));
        // The user is changed for the trial and is set back afterwards.
        EXPECT_EQ(FSDM->User, QString::fromLatin1(c.user));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // The "../x" user does not lead to a file outside RPR.
    EXPECT_FALSE(QFile::exists(home->path() + "x"));

    // The editor as a report file, and a report file back into the editor.
    const QString saved = home->path() + "RPR/YENI.RPR";
    nvtest::expectInput(Kind::SaveFile, "", saved);
    trigger("F5TasarimiKaydet1");
    w->MM->clear();
    nvtest::expectInput(Kind::OpenFile, "", saved);
    trigger("F1RaporuSec1");
    // Saving and opening again gives back the same three lines, and opening also sets the editor's
    // font.
    EXPECT_EQ(w->editorLines(), report);
    EXPECT_EQ(w->MM->font().family(), "Lucida Console");
    EXPECT_EQ(outputState().openDialogFileName, saved);
    // The output settings.
    trigger("CiktilariDOSModundaYazdir1");
    // The DOS-mode item writes both of these per-computer settings: DOS output on, screen output
    // off.
    EXPECT_EQ(nv::core::ReadPcConfig("Printer", "Dos Çıktısı Kullan", ""), "1");
    EXPECT_EQ(nv::core::ReadPcConfig("Printer", "Çıktıyı Ekranda Göster", ""), "0");
}

TEST_P(RaporTas, NewCloseFontAndTheGridTools)
{
    // "Tümünü Gizle" has no handler and stays disabled.
    w->action("ATumunuGizle")->Update();
    EXPECT_FALSE(w->action("ATumunuGizle")->isEnabled());

    run(kDesignSql);
    // Answering No keeps the query open.
    nvtest::expectPrompt(Kind::Question, "Değişiklikleri Kaydetmediyseniz Kaybolacaktır  ; Emin misiniz ?",
                         Answer::No);
    trigger("YeniRaporaBasla1");
    EXPECT_TRUE(w->q->isActive());
    nvtest::expectPrompt(Kind::Question, "Kaybolacaktır", Answer::Yes);
    // The tool button asks the same question. Answering Yes clears the editor and closes the
    // query.
    trigger("tbYeni");
    EXPECT_TRUE(w->MM->toPlainText().isEmpty());
    EXPECT_FALSE(w->q->isActive());

    // The font prompt offers fixed-pitch fonts; the choice is kept per computer.
    nv::prompt::FontChoice font;
    font.family = "DejaVu Sans Mono";
    font.pointSize = 11;
    // The font prompt is answered with this family and size.
    nvtest::expectFont(font);
    trigger("FontDegistir1");
    EXPECT_TRUE(nvtest::shownPrompts().back().fixedPitchOnly);
    EXPECT_EQ(w->MM->font().pointSize(), 11);
    // The font is stored per computer.
    EXPECT_EQ(nv::core::ReadPcConfig("Printer", "Ekran Çıktı Font Adı", ""), "DejaVu Sans Mono");
    EXPECT_EQ(nv::core::ReadPcConfig("Printer", "Ekran Çıktı Font Büyüklüğü", ""), "11");
    trigger("CiktilariEkrandaGoster1");
    // The screen-output item's value is read with ReadConfig here.
    EXPECT_EQ(nv::core::ReadConfig("Printer", "Çıktıyı Ekranda Göster", ""), "1");

    // The grid's tools and the rows as XML.
    run(kDesignSql);
    w->CBOto->setChecked(true);
    EXPECT_TRUE(grid()->columnAutoWidth());
    w->cb1->setChecked(true);
    EXPECT_EQ(w->MM->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Refreshing the columns brings back the column that was removed.
    grid()->removeColumn(column("AD"));
    act("ARefreshColumns");
    EXPECT_TRUE(column("AD"));
    trigger("XMLOlarakKaydet1");
    // The rows are saved as Rapor.XML in the home folder.
    EXPECT_TRUE(QString::fromUtf8(home->readFile("Rapor.XML")).contains("Berk"));

    // The tool button asks before closing; the menu item does not.
    nvtest::expectPrompt(Kind::Question, "Kapatılınca Kaydetmediğiniz Değişiklikler Kaybolacaktır",
                         Answer::No);
    trigger("tbKapat");
    EXPECT_TRUE(w->isVisible());
    trigger("Kapat1");
    EXPECT_FALSE(w->isVisible());
}

// --- exports and print ---------------------------------------------------------------------

TEST_P(RaporTas, ExportsOfAGroupedGridOpenedAfterTheWait)
{
    QList<int> waits;
    // The wait before opening a file is recorded here instead of being slept through. Each export
    // waits 1000 ms.
    outputState().openDelay = [&](int ms) { waits << ms; };
    run(kDesignSql);
    grid()->setGrouping({column("GRUP")});
    // The count of programs started so far is kept, so only the two exports below are counted.
    const size_t started = nvtest::startedPrograms().size();
    act("AExcelStd");
    act("AHTMLGonder");
    EXPECT_EQ(waits, (QList<int>{1000, 1000}));
    ASSERT_EQ(nvtest::startedPrograms().size(), started + 2);
    const QString xlsx = nvtest::startedPrograms()[started].arguments.value(0);
    const QString html = nvtest::startedPrograms()[started + 1].arguments.value(0);
    EXPECT_EQ(xlsx, home->path() + "Rapor Tasarim.xlsx");
    EXPECT_EQ(html, home->path() + "Rapor Tasarim.html");
    const auto book = outtest::Workbook::read(xlsx);
    EXPECT_EQ(book.text("A1"), "ID");
    EXPECT_EQ(book.text("B1"), "AD");
    QStringList names;
    // Grouping adds group rows, so the names can land anywhere in rows 2 to 8.
    for (int r = 2; r <= 8; ++r)
        names << book.text("B" + QString::number(r));
    EXPECT_TRUE(names.contains("Cem") && names.contains("Ali")) << names.join('|').toStdString();
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(page.contains("class=\"group\"")) << "groups expanded";
    EXPECT_TRUE(page.contains("Berk"));
}

TEST_P(RaporTas, NorvaniExcelTakesTheVisibleColumnsOnly)
{
    // The setting is written both per computer and shared.
    setPcSetting("Excel", "Exceli Açmadan Kaydet", "1");
    setSetting("Excel", "Exceli Açmadan Kaydet", "1");
    run(kDesignSql);
    column("GRUP")->setVisible(false);
    // This checks that every field of the query has its visible flag set.
    const auto allVisible = [this] {
        for (int i = 0; i < w->q->fieldCount(); ++i)
            if (!w->q->fields(i)->visible)
                return false;
        return true;
    };
    const QString path = nv::core::ExportFolder() + "Rapor Tasarim.xlsx";
    act("ANorvaniExcel");
    // GRUP is hidden in the grid, yet every field is visible again after the export.
    EXPECT_TRUE(allVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const auto book = outtest::Workbook::read(path);
    QStringList cells;
    // Several rows are read, because the heading's row is not tied to row 1 here.
    for (const char *ref : {"A1", "B1", "C1", "D1", "A2", "B2", "C2", "D2", "A4", "B4", "C4", "D4",
                            "A5", "B5", "C5", "D5"})
        cells << book.text(ref);
    EXPECT_TRUE(cells.contains("AD") || cells.contains("ad")) << cells.join('|').toStdString();
    EXPECT_FALSE(cells.contains("GRUP") || cells.contains("grup")) << cells.join('|').toStdString();

    // A failing export leaves the fields visible and the cursor normal all the same.
    QFile::remove(path);
    // A folder is created at the file's path, so the export cannot write the file.
    ASSERT_TRUE(QDir().mkpath(path));
    nvtest::allowPrompts(Kind::Error);
    act("ANorvaniExcel");
    EXPECT_TRUE(allVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(RaporTas, PrintsTheTitleOnA4LandscapePages)
{
    // The page text is read with pdftotext, and the test needs that program.
    FR_REQUIRE_PDFTOTEXT();
    // IDs 4 to 50 add 47 rows, making 50 in all, which fills two pages.
    for (int i = 4; i <= 50; ++i)
        addRow({{"ID", i}, {"GRUP", "C"}, {"AD", QString("Kişi %1").arg(i)}, {"TUTAR", i}});
    run(kDesignSql);
    // Names on one line whatever the back end's default width (longer ones take more lines).
    column("AD")->setWidth(120);
    w->EBaslik->setText("Oda Listesi");
    const QString pdf = home->path() + "liste.pdf";
    w->makePrintLink()->exportPdf(pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = outtest::pdfText(*home, f.readAll(), "print.pdf");
    EXPECT_TRUE(text.contains("Oda Listesi"));
    EXPECT_TRUE(text.contains("Page 1 of 2")) << text.right(300).toStdString();
    EXPECT_TRUE(text.contains("Page 2 of 2"));
    const QString info = outtest::runProgram("pdfinfo", {pdf});
    const auto m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // These are the sizes of A4 landscape in points.
    EXPECT_NEAR(m.captured(1).toDouble(), 841.9, 1.0);
    EXPECT_NEAR(m.captured(2).toDouble(), 595.3, 1.0);
    // "Yazdır" shows the same pages in the preview.
    int pages = 0;
    nvtest::expectModal("GridPrintPreview", [&](QDialog *d) {
        pages = static_cast<nv::grid::PrintPreviewWindow *>(d)->pageCount();
        d->done(2);
    });
    // The preview reports its page count before it is closed with 2.
    act("AYazdir");
    EXPECT_EQ(pages, 2);
}

// --- saved views -----------------------------------------------------------------------------

TEST_P(RaporTas, SavedViewsKeepTheSqlAndTheLayout)
{
    // Without a title: a warning, and the title edit has the focus.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    nvtest::expectPrompt(Kind::Warning, "Lütfen Rapor Adını/Başlığını Giriniz");
    act("ATasarimiKaydet");
    // The warning moves the focus to the title edit.
    EXPECT_EQ(w->focusWidget(), w->EBaslik);

    run(kDesignSql);
    // The saved layout carries the column order, the widths and the grouping.
    column("TUTAR")->setIndex(0);
    column("AD")->setWidth(150);
    grid()->setGrouping({column("GRUP")});
    w->EBaslik->setText("Oda Listesi");
    nvtest::expectPrompt(Kind::Question, "Oda Listesi Adlı Rapor Tasarımı Saklanacak", Answer::Yes);
    act("ATasarimiKaydet");
    // The view is saved in RprX under the title's name.
    const QString file = home->path() + "RprX/Oda Listesi";
    ASSERT_TRUE(QFile::exists(file));
    const QByteArray first = home->readFile("RprX/Oda Listesi");
    // Overwriting asks; No keeps the file.
    column("AD")->setWidth(90);
    nvtest::expectPrompt(Kind::Question, "Saklanacak", Answer::Yes);
    nvtest::expectPrompt(Kind::Question, "Oda Listesi Eski Tasarımın Üzerine Kopyalanacak", Answer::No);
    act("ATasarimiKaydet");
    EXPECT_EQ(home->readFile("RprX/Oda Listesi"), first);

    // Another SQL and layout, then the view opened again.
    run("SELECT ID, AD FROM R");
    w->EBaslik->clear();
    nvtest::expectInput(Kind::OpenFile, "", file);
    act("ATasarimiAc");
    EXPECT_EQ(w->editorLines().value(0), kDesignSql);
    EXPECT_EQ(w->EBaslik->text(), "Oda Listesi");
    ASSERT_TRUE(column("TUTAR") && column("AD") && column("GRUP"));
    EXPECT_EQ(column("TUTAR")->index(), 0);
    EXPECT_EQ(column("AD")->width(), 150);
    ASSERT_EQ(grid()->groupedColumns().size(), 1);
    EXPECT_EQ(grid()->groupedColumns()[0], column("GRUP"));

    // A title with a separator names one file of the folder.
    w->EBaslik->setText("Liste/1");
    nvtest::expectPrompt(Kind::Question, "Saklanacak", Answer::Yes);
    act("ATasarimiKaydet");
    EXPECT_TRUE(QFile::exists(home->path() + "RprX/Liste_1"));
    EXPECT_FALSE(QFileInfo::exists(home->path() + "RprX/Liste"));
}

// --- English ---------------------------------------------------------------------------------

TEST_P(RaporTas, EnglishCaptionsRecordedAsSentences)
{
    nv::db::Connection &setup = *FSDM->DBSetup;
    ASSERT_TRUE(setup.tableExists("LANGSENT") && setup.tableExists("LANGSENTD"))
        << "made by the schema upkeep";
    // The five keys are deleted first, so every run starts with no sentence stored for them.
    const QStringList keys{"ADI SOYADI", "TUTAR", "ODA LISTESI", "TARIH", ":"};
    const QString in = "('" + keys.join("','") + "')";
    setup.execute("DELETE FROM LANGSENTD WHERE LANGSENTID IN (SELECT LANGSENTID FROM LANGSENT "
                  "WHERE LANGSENT IN " + in + ")");
    setup.execute("DELETE FROM LANGSENT WHERE LANGSENT IN " + in);

    // A template without a ruler stays as it is, without a question.
    w->MM->setPlainText("SELECT AD FROM R\nBaşlık\n{[AD]}");
    trigger("F6DilDegistir1");
    EXPECT_EQ(w->MM->toPlainText(), "SELECT AD FROM R\nBaşlık\n{[AD]}");

    w->MM->setPlainText(QStringList{"SELECT AD, TUTAR FROM R", "Tarih : [BUGUN   ]", "",
                                    "     Oda Listesi", "", "  ADI SOYADI  TUTAR",
                                    "  ----------- -----", "{ [AD       ] [$TUTAR:N]}"}
                            .join('\n'));
    QStringList asked;
    // Each question's prompt and proposed text are recorded before the answer is typed. A result
    // of 1 accepts the answer and 2 cancels it.
    const auto answer = [&](const QString &text, int result = 1) {
        nvtest::expectModal("AskTextWithCheckbox", [&asked, text, result](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "EN Translation");
            auto *edit = d->findChild<QLineEdit *>("Edit");
            asked << d->findChild<QLabel *>("Prompt")->text() + "=" + edit->text();
            edit->setText(text);
            d->done(result);
        });
    };
    answer("NAME SURNAME");
    // An empty answer keeps the caption and stores nothing.
    answer("");         // TUTAR: kept
    answer("Room List");
    answer("Date");
    answer("x", 2);     // ":" cancelled: kept
    trigger("F6DilDegistir1");
    // Each question shows the text and the sentence's translation so far (the key when none).
    EXPECT_EQ(asked, (QStringList{"ADI SOYADI=ADI SOYADI", "TUTAR=TUTAR", "Oda Listesi=ODA LISTESI",
                                  "Tarih=TARIH", ":=:"}));
    const QStringList lines = w->editorLines();
    // "NAME SURNAME" is cut to the 11 characters of its column, giving "NAME SURNAM".
    EXPECT_EQ(lines[5], "  NAME SURNAM TUTAR");
    EXPECT_EQ(lines[3], QString(8, u' ') + "Room List  ");
    EXPECT_EQ(lines[1], "Date  : [BUGUN   ]");
    EXPECT_EQ(lines[6], "  ----------- -----");

    // Only the three answered sentences are stored. The empty answer and the cancelled one leave
    // no row.
    EXPECT_EQ(rows("SELECT LANGSENT FROM LANGSENT WHERE LANGSENT IN " + in + " ORDER BY LANGSENT",
                   &setup),
              (QStringList{"ADI SOYADI", "ODA LISTESI", "TARIH"}));
    QSqlQuery q = setup.runQuery("SELECT D.LANGCODE, D.TRANSLATION, D.TRANSLATED FROM LANGSENTD D "
                                 "JOIN LANGSENT S ON S.LANGSENTID = D.LANGSENTID WHERE S.LANGSENT "
                                 "IN " + in + " ORDER BY S.LANGSENT",
                                 {}, true);
    QStringList stored;
    while (q.next())
        stored << q.value(0).toString() + ":" + q.value(1).toString() + ":" +
                      (q.value(2).toBool() ? "1" : "0");
    // Each stored translation is marked as translated.
    EXPECT_EQ(stored, (QStringList{"EN:NAME SURNAME:1", "EN:Room List:1", "EN:Date:1"}));
    EXPECT_EQ(nv::lang::TranslateSentence("ADI SOYADI", "EN"), "NAME SURNAME");

    // The next time the translation is proposed; the answer replaces it.
    w->MM->setPlainText("SELECT AD FROM R\n\n\n  Adı Soyadı\n  ----------");
    asked.clear();
    answer("NAME");
    trigger("F6DilDegistir1");
    EXPECT_EQ(asked, QStringList{QString::fromUtf8("Adı Soyadı=NAME SURNAME")});
    // "NAME" is padded to the 10 characters of the ruler.
    EXPECT_EQ(w->editorLines().value(3), "  NAME      ");
    EXPECT_EQ(rows("SELECT D.TRANSLATION FROM LANGSENTD D JOIN LANGSENT S ON S.LANGSENTID = "
                   "D.LANGSENTID WHERE S.LANGSENT = 'ADI SOYADI'",
                   &setup),
              QStringList{"NAME"});
}

TEST_P(RaporTas, Screenshot)
{
    // The screenshot is taken only when NV_SCREENS names a folder.
    const QString screens = qEnvironmentVariable("NV_SCREENS");
    if (screens.isEmpty())
        GTEST_SKIP() << "NV_SCREENS not set";
    w->showNormal();
    w->resize(1200, 800);
    run(kDesignSql);
    trigger("F3SablonuOlustur1");
    QTest::qWait(300);
    w->grab().save(screens + "/rtas-designer.png");
}

// Each test of the fixture runs once for every back end.
INSTANTIATE_TEST_SUITE_P(Backends, RaporTas, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
