// The paste import of rows copied from a spreadsheet into the example list on both back ends:
// headers matched by name, display name and caption, the refused header check, an empty
// clipboard, lines without a header, the stock look-up, long, quoted and many cells, a window
// opened on its record page, and the list's own copy pasted back; and the clipboard reader.
#include "list/list_windows.h"
#include "list/record_windows.h"
#include "nvtest.h"

#include "core/data/fsdm.h"
#include "forms/list/paste_rows.h"
#include "forms/prompts/wait_window.h"
#include "platform/db/connection.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/views/table_view.h"

#include <QApplication>
#include <QClipboard>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace nv::forms;
using listwin::ListSetup;
using listwin::TFOrnekListe;
using nv::core::FSDM;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace
{

TEST(PastedRows, SplitsCellsAndLinesAndKeepsQuotedCellsWhole)
{
    using Rows = QList<QStringList>;
    const QString longCell(300, u'x');
    // name labels the failure, text is the clipboard text, and rows are the expected cells per
    // line.
    const struct {
        const char *name;
        QString text;
        Rows rows;
    } cases[] = {
        {"plain", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"no last break, LF and CR", "a\nb\rc", {{"a"}, {"b"}, {"c"}}},
        {"empty cells", "\ta\t\n", {{"", "a", ""}}},
        {"long cell", longCell + "\tz", {{longCell, "z"}}},
        {"quoted line break and tab", "\"bir\niki\tüç\"\tx\n", {{"bir\niki\tüç", "x"}}},
        {"doubled quotes", "\"5\"\" vida\"\t\"\"\"\"\n", {{"5\" vida", "\""}}},
        {"quote inside a cell", "5\" vida\tb", {{"5\" vida", "b"}}},
        {"quote never closed", "\"açık\tb\nc", {{"\"açık", "b"}, {"c"}}},
        {"text after the closing quote", "\"a\"b\tc", {{"ab", "c"}}},
        {"blank line kept", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
    };
    // The cases trace the rules: CRLF, LF and CR each end a line, and a final break adds no row; a
    // quote only at a cell's start protects tabs and breaks, and "" inside it gives "; text after
    // the closing quote is appended ("a"b gives ab); an unclosed quote is kept as text and the
    // line splits normally; a blank line is one empty cell.
    for (const auto &k : cases)
        EXPECT_EQ(PastedRows(k.text), k.rows) << k.name;
    QStringList sixty;
    for (int i = 1; i <= 60; ++i)
        sixty << QString::number(i);
    // Sixty cells with no line end make one row of sixty cells.
    EXPECT_EQ(PastedRows(sixty.join('\t')), Rows{sixty});
}

const QString kPage = QString::fromUtf8("Kartlar");

// Pastes `text` into the window with the answers of the first question (whose text holds the
// page caption) and of the header question; further prompts the caller scripts first.
void paste(TFStdDev *w, const QString &text, bool header, const QString &page = kPage)
{
    // The clipboard is filled before the trigger, which reads it after the first question.
    QGuiApplication::clipboard()->setText(text);
    // The first question carries the page caption, which is why callers on the record page pass
    // the menu caption.
    nvtest::expectPrompt(Kind::YesNoCancel,
                         QString::fromUtf8("Excelden Kolon Başlıkları ile  Hafızaya Aldığınız "
                                           "Satırları ") +
                             page + QString::fromUtf8(" ne  Kopyalacaktır ; Emin misiniz ?"),
                         Answer::Yes);
    nvtest::expectPrompt(Kind::YesNoCancel,
                         QString::fromUtf8("İlk satırda kolon başlıkları var mı?"),
                         header ? Answer::Yes : Answer::No);
    w->action("AExceldenOku")->trigger();
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // WaitWindow() must be empty once the import returns, whatever its outcome.
    EXPECT_FALSE(WaitWindow()) << "the wait window is closed in every case";
}

class ListPaste : public listwin::ListWindowTest
{
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // NOTLAR holds up to 1000 characters for the long and quoted cells; STOK maps the names
        // Vida to 7 and Somun to 9.
        createTables();
        FSDM->DB->execute("ALTER TABLE TESTLISTE ADD STOKID INTEGER");
        FSDM->DB->execute("ALTER TABLE TESTLISTE ADD NOTLAR VARCHAR(1000)");
        FSDM->DB->execute("CREATE TABLE STOK (STOKID INTEGER PRIMARY KEY, ADI VARCHAR(40))");
        FSDM->DB->execute("INSERT INTO STOK (STOKID, ADI) VALUES (7, 'Vida'), (9, 'Somun')");
        showMain();
    }
    // Both pages get the caption kPage, so the first question matches on either page; mode 1 opens
    // on the record page.
    TFOrnekListe *openPage(int mode = 0)
    {
        ListSetup setup;
        setup.CTSG = kPage;
        setup.CTSR = kPage;
        return openList(setup, mode);
    }
    // The table's rows by ID, the columns given, null as "-".
    static QList<QStringList> rows(const QString &columns = "ID, ADI, GRUP, STOKID, NOTLAR")
    {
        QList<QStringList> out;
        QSqlQuery q =
            FSDM->DB->runQuery("SELECT " + columns + " FROM TESTLISTE ORDER BY ID", {}, true);
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QString("-") : q.value(i).toString());
            out << row;
        }
        return out;
    }
};

TEST_P(ListPaste, AHeaderIsMatchedByFieldNameDisplayNameAndCaption)
{
    TFOrnekListe *w = openPage();
    ASSERT_TRUE(w);
    // The header "id" meets the field name ID, "Adı" the display label of ADI, and "Grup Kodu" the
    // column caption of GRUP; the list page stays active afterwards.
    w->tDBG->findField("ADI")->displayLabel = QString::fromUtf8("Adı");
    w->DBG->controller()->columnByFieldName("GRUP")->setCaption("Grup Kodu");
    paste(w, QString::fromUtf8("id\tAdı\tGrup Kodu\r\n1\tAli\tA\r\n2\tVeli\tB\r\n"), true);
    EXPECT_EQ(rows(),
              (QList<QStringList>{{"1", "Ali", "A", "-", "-"}, {"2", "Veli", "B", "-", "-"}}));
    EXPECT_EQ(w->PC->activePageName(), "TSG");
}

TEST_P(ListPaste, UnmatchedHeadersAreAskedAboutOnce)
{
    // The unmatched headers are listed in header order, each in brackets.
    const QString question =
        QString::fromUtf8("Aşağıdaki alanlar bulunamadı. Bu alanlar aktarılmadan devam edilsin mi "
                          "?\n\n [Yok], [Hiç]");
    for (Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        // Emptied each pass, so the row check sees only this import.
        FSDM->DB->execute("DELETE FROM TESTLISTE");
        TFOrnekListe *w = openPage();
        ASSERT_TRUE(w);
        nvtest::expectPrompt(Kind::YesNoCancel, question, answer);
        if (answer == Answer::No)
            nvtest::expectPrompt(Kind::Error,
                                 QString::fromUtf8("Kullanıcı İsteği İle İptal Edildi."));
        paste(w, QString::fromUtf8("ID\tYok\tADI\tHiç\n1\tx\tAli\ty\n2\tx\tCan\ty\n"), true);
        // The shown prompts add up over both passes: one question after the No pass, two after the
        // Yes pass, so each import asks once.
        const auto asked = std::count_if(
            nvtest::shownPrompts().begin(), nvtest::shownPrompts().end(),
            [](const nvtest::ShownPrompt &p) { return p.text.contains("bulunamad"); });
        EXPECT_EQ(asked, answer == Answer::No ? 1 : 2) << "once per import";
        if (answer == Answer::No)
            EXPECT_TRUE(rows().isEmpty());
        else
            EXPECT_EQ(rows("ID, ADI"), (QList<QStringList>{{"1", "Ali"}, {"2", "Can"}}));
    }
}

TEST_P(ListPaste, AnEmptyClipboardStopsWithItsMessage)
{
    TFOrnekListe *w = openPage();
    ASSERT_TRUE(w);
    // Both an empty clipboard and one holding only blanks count as empty.
    for (const char *text : {"", " \r\n\t\n"}) {
        QGuiApplication::clipboard()->setText(text);
        nvtest::expectPrompt(Kind::YesNoCancel, "Hafızaya Aldığınız", Answer::Yes);
        nvtest::expectPrompt(Kind::Error,
                             QString::fromUtf8("Önce aktarmak istediğiniz satırları excelden "
                                               "kolon başlıkları ile birlikte hafızaya "
                                               "kopyalayınız!"));
        w->action("AExceldenOku")->trigger();
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    }
    // No at the first question: the clipboard is not even read.
    QGuiApplication::clipboard()->setText("1\tAli");
    // At No the import stops before reading the clipboard, so no error prompt is scripted and no
    // row is written.
    nvtest::expectPrompt(Kind::YesNoCancel, "Hafızaya Aldığınız", Answer::No);
    w->action("AExceldenOku")->trigger();
    EXPECT_TRUE(rows().isEmpty());
}

TEST_P(ListPaste, WithoutAHeaderTheCellsFillTheVisibleColumnsInOrder)
{
    TFOrnekListe *w = openPage();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->DBG->controller()->visibleColumns().size(), 5);
    // A hidden column takes no cell.
    w->DBG->controller()->columnByFieldName("GRUP")->setVisible(false);
    paste(w, QString::fromUtf8("5\tAyşe\n6\tCan\t8\n"), false);
    EXPECT_EQ(rows(), (QList<QStringList>{{"5", QString::fromUtf8("Ayşe"), "-", "-", "-"},
                                          {"6", "Can", "-", "8", "-"}}));
}

TEST_P(ListPaste, AStockNameOverStokidStoresTheStocksId)
{
    TFOrnekListe *w = openPage();
    ASSERT_TRUE(w);
    // Under this label the cell is looked up as a name in STOK: Somun gives 9 and Vida 7; the
    // quote-laden text matches no stock, so ID 3 is inserted with a null STOKID.
    w->tDBG->findField("STOKID")->displayLabel = QString::fromUtf8("Stok Adı");
    // The name is bound, never part of the statement.
    paste(w, QString::fromUtf8("ID\tStok Adı\n1\tSomun\n2\tVida\n3\tYok' OR '1'='1\n"), true);
    EXPECT_EQ(rows("ID, STOKID"), (QList<QStringList>{{"1", "9"}, {"2", "7"}, {"3", "-"}}));
}

TEST_P(ListPaste, LongQuotedAndManyCellsArriveWhole)
{
    // 300 characters in one cell, within NOTLAR's 1000.
    const QString longCell = QString(299, u'ş') + "!";
    TFOrnekListe *w = openPage();
    ASSERT_TRUE(w);
    paste(w,
          "ID\tNOTLAR\tADI\n1\t" + longCell +
              "\tAli\n2\t\"bir satır\niki \"\"satır\"\"\tsekme\"\tCan\n",
          true);
    EXPECT_EQ(
        rows("ID, NOTLAR, ADI"),
        (QList<QStringList>{{"1", longCell, "Ali"},
                            {"2", QString::fromUtf8("bir satır\niki \"satır\"\tsekme"), "Can"}}));

    // Sixty cells over sixty-two columns: every one taken.
    for (int i = 6; i <= 62; ++i)
        FSDM->DB->execute(QString("ALTER TABLE TESTLISTE ADD K%1 VARCHAR(10)").arg(i));
    // Emptied and reopened, so the new window shows the added columns.
    FSDM->DB->execute("DELETE FROM TESTLISTE");
    w = openPage();
    ASSERT_TRUE(w);
    QStringList cells{"1", "c2", "c3", "4", "c5"};
    for (int i = 6; i <= 60; ++i)
        cells << QString("c%1").arg(i);
    paste(w, cells.join('\t'), false);
    EXPECT_EQ(rows("ID, ADI, STOKID, K6, K59, K60, K61, K62"),
              (QList<QStringList>{{"1", "c2", "4", "c6", "c59", "c60", "-", "-"}}));
}

TEST_P(ListPaste, AWindowOpenedOnItsRecordPageStaysOpenAndSavesEveryLine)
{
    FSDM->DB->execute("INSERT INTO TESTLISTE (ID, ADI) VALUES (1, 'Ali')");
    // Mode 1 opens on the record page (AP 1, TSR); it is switched to the list page and PCChange is
    // run, as a page change would run it.
    TFOrnekListe *w = openPage(1);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->AP, 1);
    ASSERT_EQ(w->PC->activePageName(), "TSR");
    w->PC->setActivePage("TSG");
    w->PCChange(w->PC);
    QPointer<TFOrnekListe> alive = w;
    paste(w, "2\tBerk\n3\tCem\n4\tDeniz\n", false);
    // Any pending deleteLater runs here, so the QPointer shows whether the import would have
    // deleted the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(rows("ID, ADI"),
              (QList<QStringList>{{"1", "Ali"}, {"2", "Berk"}, {"3", "Cem"}, {"4", "Deniz"}}));
}

TEST_P(ListPaste, TheListsOwnCopyPastedBackGivesTheSameRows)
{
    // The rows hold a line break, a quote, a tab, markup-like text and nulls, all of which must
    // survive the round trip.
    FSDM->DB->execute(
        QString::fromUtf8("INSERT INTO TESTLISTE (ID, ADI, GRUP, STOKID, NOTLAR) VALUES "
                          "(1,'Şükrü','A',7,'iki\nsatır'), (2,'5\" vida','B',NULL,'sekme\tvar'), "
                          "(3,'<b>','A',9,NULL)"));
    const QList<QStringList> before = rows();
    TFOrnekListe *w = openPage();
    ASSERT_TRUE(w);
    // Every row is selected, so the copy holds them all, with a header line that the paste then
    // matches.
    w->DBG->controller()->selectAll();
    w->action("ACopyClip")->trigger();
    const QString copied = QGuiApplication::clipboard()->text();
    FSDM->DB->execute("DELETE FROM TESTLISTE");
    w = openPage();
    ASSERT_TRUE(w);
    paste(w, copied, true);
    EXPECT_EQ(rows(), before) << copied.toStdString();
}

// Uses the record window fixture, whose KAYIT table starts with three rows.
class RecordGridPaste : public recwin::RecordListTest
{
};

TEST_P(RecordGridPaste, OnTheRecordPageTheLinesBecomeRowsOfTheRecordGrid)
{
    recwin::EditSetup setup;
    setup.rows = true;
    recwin::TFKayitListe *w = open(setup);
    ASSERT_TRUE(w);
    // Record 2 is opened on the record page with its rows data set active, so the paste goes to
    // the record grid.
    ASSERT_TRUE(w->tDBG->locate("ID", 2));
    w->AYenileExecute();
    ASSERT_EQ(w->PC->activePageName(), "TSR");
    ASSERT_TRUE(w->tSatir->isActive());
    // The lines become KAYITSATIR rows under KAYITID 2, while KAYIT keeps its three rows and the
    // page does not change.
    paste(w, QString::fromUtf8("SID\tNOTU\n5\tbeş\n6\taltı\n"), true, w->mnuFormCaption->text());
    // Each row posted as it came, under the list's row; the page stays.
    EXPECT_EQ(column("SELECT NOTU FROM KAYITSATIR WHERE KAYITID = 2 ORDER BY SID"),
              (QStringList{QString::fromUtf8("beş"), QString::fromUtf8("altı")}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM KAYIT"), QStringList{"3"});
    EXPECT_EQ(w->PC->activePageName(), "TSR");
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordGridPaste, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

INSTANTIATE_TEST_SUITE_P(Backends, ListPaste, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
