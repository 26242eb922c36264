// The list window's form row and layouts over a real FORMLAR table on both back ends.
#include "list_windows.h"
#include "look_and_feel_fixture.h"
#include "nvtest.h"

#include "core/ddset.h"
#include "core/fsdm.h"
#include "core/values.h"
#include "forms/form_globals.h"
#include "forms/form_opener.h"
#include "platform/error.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/grid_controller.h"
#include "platform/grid/table_view.h"

#include <QFile>
#include <QLabel>

using namespace nv::forms;
using listwin::ListSetup;
using listwin::TFOrnekListe;
using nv::core::FSDM;
using nv::core::gv;
using nv::prompt::Kind;

namespace {

// Checks how a list window reads and writes its FORMLAR row, keyed by its object name in upper
// case, and how it saves and reloads column layouts under the home's Tnm folder. SetUp adds a
// TESTLISTE table with one row and shows the main window, then each test opens a list through
// open(). row() and set() read and change the FORMLAR row directly, so a test can edit stored
// values between two ReadFormValues calls. TearDown drops any password hook a test installed, and
// every test runs once per back end.
class StdListFormRow : public listwin::ListWindowTest
{
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        // Returning early keeps a skipped back end or a failed base setup from running any SQL.
        if (IsSkipped() || HasFatalFailure())
            return;
        FSDM->DB->execute("CREATE TABLE TESTLISTE (ID INTEGER PRIMARY KEY, AD VARCHAR(30), SOYAD "
                          "VARCHAR(30), GRUP VARCHAR(10))");
        FSDM->DB->execute("INSERT INTO TESTLISTE (ID, AD, SOYAD, GRUP) VALUES (1, 'Ali', 'Kaya', 'A')");
        showMain();
    }
    void TearDown() override
    {
        // Clearing the hook keeps a stub installed by one test, as the deletion test does, from
        // reaching later tests.
        formHooks().checkSystemPassword = nullptr;
        ListWindowTest::TearDown();
    }
    TFOrnekListe *open()
    {
        ListSetup s;
        s.recordEditors = false;
        return openList(s);
    }
    static QStringList row(const QString &key, const QString &columns)
    {
        // Gives the first column of each FORMLAR row whose FORMADI equals key; an empty list means
        // the row is missing.
        return nvtest::firstColumn(*FSDM->DB, "SELECT " + columns + " FROM FORMLAR WHERE FORMADI = '"
                                                  + key + "'");
    }
    static void set(const QString &key, const QString &assignments)
    {
        FSDM->DB->execute("UPDATE FORMLAR SET " + assignments + " WHERE FORMADI = '" + key + "'");
    }

};

TEST_P(StdListFormRow, TheFirstOpeningMakesTheRowAndItIsReadBack)
{
    // The first read stores this record count as MAXKAYIT in the new row.
    gv().StdRecordCount = QStringLiteral("250");
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    w->setObjectName("FSabitler");
    // A 150-character title is stored cut to its first 100 characters.
    w->setWindowTitle(QString(150, u'x'));
    w->TFStdDev::ReadFormValues();
    EXPECT_EQ(row("FSABITLER", "MAXKAYIT"), QStringList{"250"});
    EXPECT_EQ(row("FSABITLER", "CAPTION"), QStringList{QString(100, u'x')});
    EXPECT_EQ(row("FSABITLER", "TARIHALANI"), QStringList{""}) << "the base date bar has no caption";

    set("FSABITLER", "WIDTH = 100, HEIGHT = 750, LBASLIK = 'Liste', KBASLIK = 'Kayıt', "
                     "DBASLIK = 'Liste', ETIKETLER = 'LA=Bir;LB=İki', ZORUNLUALAN = 'SOYAD,', "
                     "TARIHALANI = 'YOKALAN', MAXKAYIT = 7");
    // LA and LB are children of the window, so the ETIKETLER pairs can find them by object name.
    auto *la = new QLabel(w);
    la->setObjectName("LA");
    auto *lb = new QLabel("eski", w);
    lb->setObjectName("LB");
    // The window is sized first so the test can tell which stored sizes are applied: HEIGHT 750 is
    // taken, while the stored width is not.
    w->resize(900, 700);
    w->TFStdDev::ReadFormValues();
    EXPECT_EQ(w->width(), 900) << "a width of 100 is ignored";
    EXPECT_EQ(w->height(), 750);
    EXPECT_EQ(w->CTSG, "Liste");
    EXPECT_EQ(w->CTSR, "Kayıt");
    EXPECT_EQ(w->CTSD, "Liste");
    EXPECT_EQ(w->FormMaxKayitSayisi, "7");
    EXPECT_EQ(la->text(), "Bir");
    EXPECT_EQ(lb->text(), "eski") << "the last pair has no ';'";
    // ZORUNLUALAN 'SOYAD,' marks SOYAD as required and leaves GRUP alone.
    EXPECT_TRUE(w->tDBG->fieldByName("SOYAD")->required);
    EXPECT_TRUE(w->tDBG->fieldByName("AD")->required) << "a plain text search, as written";
    EXPECT_FALSE(w->tDBG->fieldByName("GRUP")->required);
    // TARIHALANI names a field the dataset lacks, so no date filter field is set and the filter
    // stays off.
    EXPECT_TRUE(w->TarihFilitrelemeAlani.isEmpty()) << "no such field";
    EXPECT_FALSE(w->TarihFiltresiAktif);

    // The size button keys the row the same way.
    nvtest::expectPrompt(Kind::Question, "Form Boyutları", nv::prompt::Answer::Yes);
    w->resize(950, 720);
    // With the size question answered Yes, the button writes the new width into the same FSABITLER
    // row.
    w->btnFormBoyutlariniKaydetClick();
    EXPECT_EQ(row("FSABITLER", "WIDTH"), QStringList{"950"});
    set("FSABITLER", "WSTATE = 2");
    w->TFStdDev::ReadFormValues();
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
}

TEST_P(StdListFormRow, DeletingTheDesignAsksThePasswordFirst)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    w->setObjectName("FOrnek");
    w->TFStdDev::ReadFormValues();
    // The read must have made exactly one FORNEK row before deletion is tried.
    ASSERT_EQ(row("FORNEK", "COUNT(*)").size(), 1);
    int asked = 0;
    // The hook counts its calls and refuses, so the deletion must stop after asking once.
    formHooks().checkSystemPassword = [&] { return ++asked, false; };
    w->AFormSilExecute();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(row("FORNEK", "MAXKAYIT").size(), 1) << "no password, nothing deleted";
    formHooks().checkSystemPassword = [] { return true; };
    // Three prompts are scripted for the accepted deletion: Yes to the deletion, No to the column
    // question, then the closing notice.
    nvtest::expectPrompt(Kind::Question, "Silinecektir", nv::prompt::Answer::Yes);
    nvtest::expectPrompt(Kind::Question, "Kolon", nv::prompt::Answer::No);
    nvtest::expectPrompt(Kind::Information, "Tekrar");
    w->AFormSilExecute();
    EXPECT_TRUE(row("FORNEK", "MAXKAYIT").isEmpty());
    // Reading again after the deletion writes a fresh row with default values.
    w->TFStdDev::ReadFormValues();
    EXPECT_EQ(row("FORNEK", "TASARIMAKTIF"), QStringList{"1"}) << "made again with defaults";
}

TEST_P(StdListFormRow, RequiredFieldsNeedLevelFive)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    // Level 4 is one below the required 5, so the action must throw; the inner catch checks the
    // message and rethrows so EXPECT_THROW still sees the nv::Error.
    gv().UserLevel = 4;
    EXPECT_THROW(
        {
            try {
                w->AZorunluExecute();
            } catch (const nv::Error &e) {
                EXPECT_EQ(e.message(), "Yetki Seviyesi 5 ten küçük olduğu için yapılamaz.");
                throw;
            }
        },
        nv::Error);
}

TEST_P(StdListFormRow, LayoutsRoundTripPerUserAndStayInsideTnm)
{
    // The second user name holds a parent-folder step, yet the layout file path must still resolve
    // under home's Tnm folder.
    for (const QString user : {QStringLiteral("ALI"), QStringLiteral("../x")}) {
        FSDM->User = user;
        TFOrnekListe *w = open();
        ASSERT_TRUE(w);
        EXPECT_TRUE(QFileInfo(w->TnmFile2).absoluteFilePath().startsWith(
            QFileInfo(home->path() + "Tnm").absoluteFilePath()))
            << w->TnmFile2.toStdString();
        nv::grid::GridController *g = w->DBG->controller();
        ASSERT_GT(g->columnCount(), 2);
        nv::grid::GridColumn *ad = g->columnByFieldName("AD");
        // The width is saved at 123 and then changed to 50, so AlanlariOku must bring back 123
        // from the saved layout; the layout file and its .ini companion must both exist.
        ad->setWidth(123);
        w->ListeAlanlariniKaydet();
        ASSERT_TRUE(QFile::exists(w->TnmFile2));
        EXPECT_TRUE(QFile::exists(w->TnmFile2 + ".ini"));
        ad->setWidth(50);
        w->AlanlariOku();
        EXPECT_EQ(g->columnByFieldName("AD")->width(), 123);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StdListFormRow, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
