// The tool windows as the program opens them, on both back ends: the change-log viewer from a
// list window's record history, the manual, the form list, the TL-YTL conversion, the print
// template choice; the help window on its files.
#include "ado/std_ado_windows.h"
#include "modal_script.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/opening/form_opener.h"
#include "forms/tools/form_list_window.h"
#include "forms/tools/help_window.h"
#include "forms/tools/lira_conversion.h"
#include "forms/tools/log_window.h"
#include "forms/tools/manual_window.h"
#include "forms/tools/report_form_choice.h"
#include "forms/tools/tool_windows.h"
#include "platform/db/connection.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/editors/db_image.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace nv::forms;
using adotest::TFMusteri;
using nv::core::FSDM;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace tooltest {
namespace {

// Exercises the tool windows the way the program opens them, once per back end: the record-history
// log viewer from a customer list, the hand-off to the report designer, restoring a deleted row,
// the TL-YTL conversion, the print template choice, the manual and the form list. The ToolWindows
// fixture registers the tool window classes, accepts the system password and empties LOG. logRow
// writes LOG rows for MUSTERI with a tag in DEGISIKLIK, and openLog opens the history of customer
// 1, so a test can pick a row by its tag. Modal windows are driven by scripts queued with
// expectModal before they open, and saveScreen keeps a screenshot only when NV_SCREENS names a
// folder.
void saveScreen(QWidget *w, const char *name)
{
    const QString screens = qEnvironmentVariable("NV_SCREENS");
    if (!screens.isEmpty())
        w->grab().save(screens + QStringLiteral("/forms61-") + QString::fromLatin1(name)
                       + QStringLiteral(".png"));
}

// The legacy report designer's stand-in: its SQL memo MM.
class TFRaporTas : public TFormML
{
public:
    // MM starts as 'ilk', so the test can see the logged SQL appended after the memo's own text.
    explicit TFRaporTas(QWidget *parent = nullptr) : TFormML(parent)
    {
        auto *mm = new QPlainTextEdit(QStringLiteral("ilk"), this);
        mm->setObjectName(QStringLiteral("MM"));
    }
};

class ToolWindows : public adotest::StdAdoTest
{
protected:
    void SetUp() override
    {
        StdAdoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Tests of other windows put stand-ins of these classes in place for their scope.
        RegisterToolWindows();
        // Password checks pass by default, and the restore test switches this off near its end.
        formHooks().checkSystemPassword = [] { return true; };
        // LOG is emptied so the history shows only the rows a test writes.
        db().execute(QStringLiteral("DELETE FROM LOG"));
    }
    void TearDown() override
    {
        if (QWidget *help = FindForm(QStringLiteral("FHELP")))
            FreeForm(help);
        resetHelpValues();
        StdAdoTest::TearDown();
    }

    static nv::db::Connection &db() { return *FSDM->DB; }
    // Gives the first value of the first row as an int; a query with no row gives 0.
    static int count(const QString &sql) { return column(sql).value(0).toInt(); }
    static QStringList column(const QString &sql) { return nvtest::firstColumn(db(), sql); }
    // A LOG row of MUSTERI's record `key`; `tag` goes to DEGISIKLIK to find the row again.
    static void logRow(const char *action, const char *key, const char *tag, const QString &content)
    {
        // The user is ALI and content is the logged text, with fields separated by \r in the rows
        // these tests write.
        nv::core::InsertLogRow(db(), QStringLiteral("ALI"), QString::fromLatin1(action),
                               QStringLiteral("MUSTERI"), QString::fromLatin1(key),
                               QString::fromLatin1(tag), content);
    }
    TFLog *openLog()
    {
        TFMusteri *w = open();
        // Gives null when the list did not open or has no customer with ID 1; otherwise its
        // record-history action opens the FLOG window, which is returned.
        if (!w || !w->tDBG->locate(QStringLiteral("ID"), 1))
            return nullptr;
        w->KaytTarihesiLog1Click();
        return qobject_cast<TFLog *>(FindForm(QStringLiteral("FLOG")));
    }
};

TEST(ToolRegistry, TheProgramsRegistryOpensEachToolWindowByItsClassName)
{
    // Each class name must be registered and must construct an object of its namespaced class.
    RegisterFormsWindows();
    const std::pair<const char *, const char *> classes[] = {
        {"TFLog", "nv::forms::TFLog"},           {"TFHelp", "nv::forms::TFHelp"},
        {"TFManual", "nv::forms::TFManual"},     {"TFFormList", "nv::forms::TFFormList"},
        {"TFYTLCevir", "nv::forms::TFYTLCevir"}, {"TFRPFSec", "nv::forms::TFRPFSec"},
    };
    for (const auto &[name, type] : classes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(IsFormClassRegistered(QString::fromLatin1(name)));
        const auto w = ConstructForm(QString::fromLatin1(name));
        EXPECT_STREQ(w->metaObject()->className(), type);
    }
}

TEST_P(ToolWindows, TheRecordHistoryListsThatRecordsRowsOnlyAndNeverChangesLog)
{
    // Rows a and b belong to record 1 and c to record 2, so the history of record 1 must list two
    // rows and leave out c.
    logRow("SIL", "1", "a", QStringLiteral("ADI         : Ali\r"));
    logRow("SQL", "1", "b", QStringLiteral("SELECT 1"));
    logRow("SIL", "2", "c", QStringLiteral("ADI         : Ayşe\r"));
    TFLog *log = openLog();
    ASSERT_TRUE(log);
    EXPECT_EQ(log->windowTitle(), QStringLiteral("Log Listesi"));
    EXPECT_EQ(log->tDBG->recordCount(), 2);
    for (const QString &tag : {QStringLiteral("a"), QStringLiteral("b")})
        EXPECT_TRUE(log->tDBG->locate(QStringLiteral("DEGISIKLIK"), tag));
    EXPECT_FALSE(log->tDBG->locate(QStringLiteral("DEGISIKLIK"), QStringLiteral("c")));
    saveScreen(log, "log-list");
    // Selecting a record switches the page control to the record page TSR.
    log->SelectRecClick();
    saveScreen(log, "log-record");
    EXPECT_EQ(log->PC->activePageName(), QStringLiteral("TSR"));

    // The add, delete and copy actions are disabled; running them anyway must leave the grid and
    // dataset browsing and LOG with its three rows.
    for (const char *name : {"AEkle", "ASil", "ACogalt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(log->action(QString::fromLatin1(name))->isEnabled());
        log->action(QString::fromLatin1(name))->OnExecute();
    }
    nv::grid::GridController *g = log->DBG->controller();
    EXPECT_FALSE(g->editing() || g->inserting() || g->appending());
    EXPECT_EQ(log->tDBG->state(), nv::db::DataSetState::Browse);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOG")), 3);
}

TEST_P(ToolWindows, AnSqlRowGoesToTheReportDesignerAndAnotherRowNowhere)
{
    RegisterFormClass<TFRaporTas>(QStringLiteral("TFRaporTas"));
    logRow("SQL", "1", "sql", QStringLiteral("SELECT \"A\" FROM T"));
    logRow("SIL", "1", "sil", QStringLiteral("ADI : Ali"));
    TFLog *log = openLog();
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->tDBG->locate(QStringLiteral("DEGISIKLIK"), QStringLiteral("sql")));
    // The password is set at its first use.
    nvtest::expectInput(Kind::Password, QString(), QStringLiteral("Rapor1"));
    // Two password inputs are scripted, and both are answered Rapor1.
    nvtest::expectInput(Kind::Password, QString(), QStringLiteral("Rapor1"));
    QString sent;
    nvtest::expectModal(QStringLiteral("FRAPORTAS"), [&sent](QDialog *d) {
        sent = d->findChild<QPlainTextEdit *>(QStringLiteral("MM"))->toPlainText();
        d->done(mrOk);
    });
    log->RaporTasarmaGnder1->trigger();
    // The SQL is appended on a new line after 'ilk', with its double quotes turned into single
    // quotes.
    EXPECT_EQ(sent, QStringLiteral("ilk\nSELECT 'A' FROM T"));

    ASSERT_TRUE(log->tDBG->locate(QStringLiteral("DEGISIKLIK"), QStringLiteral("sil")));
    // On a SIL row the action opens no designer, so only the earlier run is recorded.
    log->RaporTasarmaGnder1->trigger();
    EXPECT_EQ(nvtest::modalRuns(), QStringList{QStringLiteral("FRAPORTAS")});
    UnregisterFormClass(QStringLiteral("TFRaporTas"));
}

TEST_P(ToolWindows, RestoreWritesADeletionsRowBackAndTellsWhyItCouldNot)
{
    // Row 'yeni' holds a new ID 9 and code Z9, 'var' repeats the existing customer 1, and 'yenile'
    // is not a deletion.
    logRow("SIL", "1", "yeni", QStringLiteral("ID          : 9\rADI         : Zeki\rKODU        : Z9\r"));
    logRow("SIL", "1", "var", QStringLiteral("ID          : 1\rADI         : Ali\rKODU        : A1\r"));
    logRow("YENILE", "1", "yenile", QStringLiteral("ADI         : Ali\r"));
    TFLog *log = openLog();
    ASSERT_TRUE(log);
    const auto restoreRow = [log](const char *tag) {
        ASSERT_TRUE(log->tDBG->locate(QStringLiteral("DEGISIKLIK"), QString::fromLatin1(tag)));
        // SpeedButton1 is the restore button, and each click is preceded by the prompt it must
        // show.
        log->SpeedButton1->click();
    };

    nvtest::expectPrompt(Kind::Information, QStringLiteral("Silinen kayıt tabloya tekrar eklendi."));
    restoreRow("yeni");
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM MUSTERI WHERE KODU = 'Z9'")),
              QStringList{QStringLiteral("Zeki")});

    nvtest::expectPrompt(Kind::Information,
                         QStringLiteral("Silinen kayıt tabloya tekrar eklenemedi. Nedeni : "));
    // Restoring 'var' fails with its reason in the notice, and the customer count stays at 4.
    restoreRow("var");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MUSTERI")), 4);

    nvtest::expectPrompt(Kind::Error,
                         QStringLiteral("Sadece Silinen LOG kayıtları için kullanılabilir."));
    // A row that is not a deletion is refused with an error and inserts nothing.
    restoreRow("yenile");

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MUSTERI")), 4);

    // Without the system password nothing happens.
    formHooks().checkSystemPassword = [] { return false; };
    restoreRow("yeni");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MUSTERI")), 4);
}

TEST(LiraConversion, TlToYtlRoundsTheTlAmountAndCutsToTheKurus)
{
    // Amounts are divided by 1,000,000 and rounded to two decimals: 1235000 gives 1.235, expected
    // as 1.24, while 4999 gives 0 and 5000 gives 0.01; negatives mirror this, so -1235000 gives
    // -1.24.
    const std::pair<double, double> cases[] = {
        {1234567, 1.23},   {1235000, 1.24},   {4999, 0},           {5000, 0.01},
        {1239999, 1.24},   {1234567.6, 1.23}, {-1235000, -1.24},   {-4999, 0},
        {0, 0},            {2147483647, 2147.48},
    };
    for (const auto &[tl, ytl] : cases) {
        SCOPED_TRACE(tl);
        EXPECT_DOUBLE_EQ(TlToYtl(tl), ytl);
    }
    // 2147483647 still converts, but 2147483648, -2147483648 and 1e300 must throw.
    for (double tl : {2147483648.0, -2147483648.0, 1e300})
        EXPECT_THROW(TlToYtl(tl), nv::Error) << tl;
    // The reverse multiplies by 1,000,000, so 2.5 gives 2500000.
    EXPECT_DOUBLE_EQ(YtlToTl(2.5), 2500000.0);
}

TEST_P(ToolWindows, TheConversionWindowWorksOnAScratchRowItRemovesOnCloseAndAtTheNextShow)
{
    // When the dialog opens no XXX row is left, after the first conversion one exists, and after
    // closing there is none again, while the USD row is never touched.
    db().execute(QStringLiteral("INSERT INTO DOVIZISL (KODU, TARIH, KUR1) VALUES ('XXX', :T, 1)"),
                 {{QStringLiteral("T"), QDateTime(QDate(1999, 1, 1), QTime(0, 0))}});
    db().execute(QStringLiteral("INSERT INTO DOVIZISL (KODU, TARIH, KUR1) VALUES ('USD', :T, 2)"),
                 {{QStringLiteral("T"), QDateTime(QDate(2024, 1, 1), QTime(0, 0))}});
    const QString scratch = QStringLiteral("SELECT COUNT(*) FROM DOVIZISL WHERE KODU = 'XXX'");
    QStringList seen;
    nvtest::expectModal(QStringLiteral("FYTLCEVIR"), [&](QDialog *d) {
        auto *w = static_cast<TFYTLCevir *>(d);
        seen << QString::number(count(scratch));
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_EQ(w->focusWidget(), w->ETL);
        // Typing 1235000 TL and pressing Return puts 1.24 in KUR2, leaves the dataset in edit and
        // selects the typed text.
        QTest::keyClicks(w->ETL, QStringLiteral("1235000"));
        QTest::keyClick(w->ETL, Qt::Key_Return);
        seen << QString::number(count(scratch));
        const auto field = [w](const char *n) {
            return w->q->fieldByName(QString::fromLatin1(n))->asFloat();
        };
        EXPECT_DOUBLE_EQ(field("KUR2"), 1.24);
        EXPECT_EQ(w->q->state(), nv::db::DataSetState::Edit);
        EXPECT_EQ(w->ETL->selectedText(), w->ETL->text());
        w->EYTL->setFocus();
        // Setting KUR2 to 2.5 and clicking convert writes 2500000 to KUR1 while focus stays on
        // EYTL.
        w->q->fieldByName(QStringLiteral("KUR2"))->setValue(2.5);
        w->Btncevir->click();
        EXPECT_DOUBLE_EQ(field("KUR1"), 2500000.0);
        EXPECT_EQ(w->focusWidget(), w->EYTL);
        // Space on BitBtn1 closes the dialog, which the caller sees as mrCancel.
        QTest::keyClick(w->BitBtn1, Qt::Key_Space);
    });
    EXPECT_EQ(ShowFormModalWithRights(QStringLiteral("TFYTLCevir"), nullptr, 0, nullptr), mrCancel);
    EXPECT_EQ(seen, (QStringList{"0", "1"}));
    EXPECT_EQ(count(scratch), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DOVIZISL")), 1) << "USD stays";
}

TEST_P(ToolWindows, TheTemplateChoiceGivesElevenForPrepareAndTenForEveryCancel)
{
    // Each way of closing runs on a fresh window with row 1 selected; only the prepare button
    // gives 11, the other three give 10, and the selection must survive all four.
    const std::pair<const char *, std::function<void(TFRPFSec *)>> ways[] = {
        {"prepare", [](TFRPFSec *w) { w->BtnPost->click(); }},
        {"cancel", [](TFRPFSec *w) { w->BtnVazgec->click(); }},
        {"Esc", [](TFRPFSec *w) { QTest::keyClick(w->LB, Qt::Key_Escape); }},
        {"title bar", [](TFRPFSec *w) { w->close(); }},
    };
    for (const auto &[name, act] : ways) {
        SCOPED_TRACE(name);
        auto *w = static_cast<TFRPFSec *>(CreateForm(QStringLiteral("TFRPFSec")));
        w->LB->addItems({QStringLiteral("Kart Formu"), QStringLiteral("Zarf"), QStringLiteral("Fiş")});
        w->LB->setCurrentRow(1);
        nvtest::expectModal(QStringLiteral("FRPFSEC"), [&act](QDialog *d) {
            auto *c = static_cast<TFRPFSec *>(d);
            EXPECT_EQ(c->windowTitle(), QStringLiteral("Formu Seçiniz"));
            EXPECT_EQ(c->focusWidget(), c->LB);
            act(c);
        });
        const int result = ShowModal(w);
        EXPECT_EQ(result, std::string(name) == "prepare" ? 11 : 10);
        EXPECT_EQ(w->LB->currentRow(), 1);
        // Each window is freed before the next pass creates a new one.
        FreeForm(w);
    }
}

TEST_P(ToolWindows, TheManualKeepsATopicsTextAndPastedPictureAndDeleteClearsIt)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    w->Manual1Click();
    auto *m = qobject_cast<TFManual *>(FindForm(QStringLiteral("FMANUAL")));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->BitBtn22->text(), QStringLiteral("Hafızadan Al"));
    m->NewRecClick();
    // KONUNO, KONU and METIN fill a new topic, and the picture goes in through the clipboard and
    // BitBtn22.
    m->tDBG->fieldByName(QStringLiteral("KONUNO"))->setValue(QStringLiteral("1.2"));
    m->tDBG->fieldByName(QStringLiteral("KONU"))->setValue(QStringLiteral("Giriş"));
    m->tDBG->fieldByName(QStringLiteral("METIN"))->setValue(QStringLiteral("İlk konu"));
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    m->BitBtn22->click();
    m->BtnKaydetClick();
    QSqlQuery q = db().runQuery(QStringLiteral("SELECT KONU, METIN, RESIM FROM MANUAL"), {}, true);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Giriş"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("İlk konu"));
    QImage stored;
    // The stored picture must load as PNG with its size and colour intact.
    ASSERT_TRUE(stored.loadFromData(q.value(2).toByteArray(), "PNG"));
    EXPECT_EQ(stored.size(), QSize(20, 10));
    EXPECT_EQ(stored.pixelColor(3, 3), QColor(Qt::red));

    m->EditRecClick();
    m->PCManual->setCurrentIndex(1);
    // On the picture page, Delete empties the image, and the saved row then has RESIM NULL.
    QTest::keyClick(m->Image1, Qt::Key_Delete);
    EXPECT_TRUE(m->Image1->image().isNull());
    m->BtnKaydetClick();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM MANUAL WHERE RESIM IS NULL")),
              QStringList{QStringLiteral("1")});
}

TEST_P(ToolWindows, ANewFormDefinitionHasItsDefaultsAndDeleteAllRemovesItsFieldRows)
{
    db().execute(QStringLiteral("DELETE FROM FORMDETAY"));
    db().execute(QStringLiteral("DELETE FROM FORMLAR"));
    // FA has three FORMDETAY rows and FB one, so deleting all of FA's must leave only FB's.
    db().execute(QStringLiteral("INSERT INTO FORMLAR (FORMADI, CAPTION) VALUES ('FA', 'A'), ('FB', 'B')"));
    db().execute(QStringLiteral("INSERT INTO FORMDETAY (FORMADI) VALUES ('FA'), ('FA'), ('FA'), ('FB')"));
    QPointer<QWidget> instance;
    OpenForm(QStringLiteral("TFFormList"), &instance, 0, QString(), false);
    auto *f = qobject_cast<TFFormList *>(instance.data());
    ASSERT_TRUE(f);
    // The window keeps a row of its own too.
    EXPECT_TRUE(f->tDBG->locate(QStringLiteral("FORMADI"), QStringLiteral("FB")));
    saveScreen(f, "form-list");

    // A new row gets CLASSNAME TFStdDev, MAXKAYIT from the standard record count and TASARIMAKTIF
    // 1, and it is cancelled rather than posted.
    f->tDBG->append();
    EXPECT_EQ(f->tDBG->fieldByName(QStringLiteral("CLASSNAME"))->asString(), QStringLiteral("TFStdDev"));
    EXPECT_EQ(f->tDBG->fieldByName(QStringLiteral("MAXKAYIT"))->asInteger(),
              nv::core::gv().StdRecordCount.toInt());
    EXPECT_EQ(f->tDBG->fieldByName(QStringLiteral("TASARIMAKTIF"))->asInteger(), 1);
    f->tDBG->cancel();

    ASSERT_TRUE(f->tDBG->locate(QStringLiteral("FORMADI"), QStringLiteral("FA")));
    // Answered No, nothing is removed; answered Yes, only the current form's detail rows go.
    nvtest::expectPrompt(Kind::Question, QStringLiteral("Tüm Tasarlanan Alanlar Silinecektir"),
                         Answer::No);
    f->BtnTumunuSil->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORMDETAY")), 4);
    nvtest::expectPrompt(Kind::Question, QStringLiteral("Tüm Tasarlanan Alanlar Silinecektir"),
                         Answer::Yes);
    f->BtnTumunuSil->click();
    EXPECT_EQ(column(QStringLiteral("SELECT FORMADI FROM FORMDETAY")), QStringList{"FB"});
}

INSTANTIATE_TEST_SUITE_P(Backends, ToolWindows, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace tooltest
