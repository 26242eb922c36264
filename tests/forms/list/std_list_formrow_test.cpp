// The list window's form row and layouts over a real FORMLAR table on both back ends.
#include "list/list_windows.h"
#include "prompts/look_and_feel_fixture.h"
#include "modal_script.h"
#include "nvtest.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/opening/form_opener.h"
#include "forms/prompts/check_list_pick.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/model/grid_sort.h"
#include "platform/grid/views/table_view.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using namespace nv::forms;
using listwin::ListSetup;
using listwin::TFOrnekListe;
using nv::core::FSDM;
using nv::core::gv;
using nv::prompt::Kind;

namespace {

// Fixture run once per back end: SetUp creates TESTLISTE with one row and shows the main window,
// so each test opens list windows over a fresh table and a FORMLAR table that starts without the
// test's row.
class StdListFormRow : public listwin::ListWindowTest
{
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        // A skipped or fatally failed base SetUp leaves no usable database, so nothing below may
        // run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The four columns ID, AD, SOYAD and GRUP are exactly the fields the check list shows in
        // RequiredFieldsAreChosenInTheCheckList, in this order.
        FSDM->DB->execute("CREATE TABLE TESTLISTE (ID INTEGER PRIMARY KEY, AD VARCHAR(30), SOYAD "
                          "VARCHAR(30), GRUP VARCHAR(10))");
        FSDM->DB->execute("INSERT INTO TESTLISTE (ID, AD, SOYAD, GRUP) VALUES (1, 'Ali', 'Kaya', 'A')");
        // Sizes as the row gives them, without the 70% rule.
        nv::core::WriteConfig("Sistem", "Standart Ekran Boyutu %70 den kucukse buyut", "0");
        // Shown last, so windows opened by the tests find the table and the size setting already
        // in place.
        showMain();
    }
    void TearDown() override
    {
        // Tests point these hooks at lambdas, one of which captures a test local; clearing them
        // keeps later tests on the default behaviour.
        formHooks().checkSystemPassword = nullptr;
        formHooks().programFileName = nullptr;
        ListWindowTest::TearDown();
    }
    // With the form row read, the record page stays: a window without it edits in the grid
    // by its rights, whatever LGIRIS says.
    TFOrnekListe *open(bool formRow = false)
    {
        ListSetup s;
        s.recordEditors = false;
        s.formRow = formRow;
        s.keepRecordPage = formRow;
        return openList(s);
    }
    // Returns the first column of every FORMLAR row whose FORMADI equals key, so an empty list
    // means no row; key must be the upper-case object name, as the tests pass it.
    static QStringList row(const QString &key, const QString &columns)
    {
        return nvtest::firstColumn(*FSDM->DB, "SELECT " + columns + " FROM FORMLAR WHERE FORMADI = '"
                                                  + key + "'");
    }
    // assignments is a raw SET clause, e.g. "WIDTH = 400, HEIGHT = 300", applied to the row keyed
    // by the upper-case form name.
    static void set(const QString &key, const QString &assignments)
    {
        FSDM->DB->execute("UPDATE FORMLAR SET " + assignments + " WHERE FORMADI = '" + key + "'");
    }

};

TEST_P(StdListFormRow, TheFirstOpeningMakesTheRowAndItIsReadBack)
{
    // Set before the first read, because that read creates the row and takes MAXKAYIT from this
    // value.
    gv().StdRecordCount = QStringLiteral("250");
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    // The row key is the upper-case object name, here FSABITLER.
    w->setObjectName("FSabitler");
    // A 150-character title is stored cut to its first 100 characters, as the CAPTION check shows.
    w->setWindowTitle(QString(150, u'x'));
    // The qualified call runs TFStdDev's ReadFormValues itself, whatever TFOrnekListe does in its
    // own version.
    w->TFStdDev::ReadFormValues();
    EXPECT_EQ(row("FSABITLER", "MAXKAYIT"), QStringList{"250"});
    EXPECT_EQ(row("FSABITLER", "CAPTION"), QStringList{QString(100, u'x')});
    EXPECT_EQ(row("FSABITLER", "TARIHALANI"), QStringList{""}) << "the base date bar has no caption";

    set("FSABITLER", "WIDTH = 100, HEIGHT = 750, LBASLIK = 'Liste', KBASLIK = 'Kayıt', "
                     "DBASLIK = 'Liste', ETIKETLER = 'LA=Bir;LB=İki', ZORUNLUALAN = 'SOYAD,', "
                     "TARIHALANI = 'YOKALAN', MAXKAYIT = 7");
    // The labels are children of the window named LA and LB, so the ETIKETLER pairs can find them
    // by object name.
    auto *la = new QLabel(w);
    la->setObjectName("LA");
    auto *lb = new QLabel("eski", w);
    lb->setObjectName("LB");
    // Resized to 900 first, so the ignored stored width leaves 900 while the stored height 750 is
    // applied.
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
    // ZORUNLUALAN 'SOYAD,' contains the text 'AD' as well, so a substring search also marks AD;
    // 'GRUP' does not occur in it.
    EXPECT_TRUE(w->tDBG->fieldByName("SOYAD")->required);
    EXPECT_TRUE(w->tDBG->fieldByName("AD")->required) << "a plain text search, as written";
    EXPECT_FALSE(w->tDBG->fieldByName("GRUP")->required);
    // TESTLISTE has no YOKALAN field, so no date filter field is taken and the filter stays off.
    EXPECT_TRUE(w->TarihFilitrelemeAlani.isEmpty()) << "no such field";
    EXPECT_FALSE(w->TarihFiltresiAktif);
    set("FSABITLER", "WIDTH = 101, ETIKETLER = 'LA=Bir;LB=İki;'");
    w->TFStdDev::ReadFormValues();
    // 101 is the first width that is applied, but the window cannot go below its minimum size
    // hint, hence the max.
    EXPECT_EQ(w->width(), std::max(101, w->minimumSizeHint().width())) << "101 is applied";
    EXPECT_EQ(lb->text(), "İki") << "every pair ends with its ';'";

    // The size button keys the row the same way.
    nvtest::expectPrompt(Kind::Question, "Form Boyutları", nv::prompt::Answer::Yes);
    w->resize(950, 720);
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
    ASSERT_EQ(row("FORNEK", "COUNT(*)").size(), 1);
    int asked = 0;
    // The comma expression counts the call and then refuses the password, so the delete must stop
    // before its questions.
    formHooks().checkSystemPassword = [&] { return ++asked, false; };
    w->AFormSilExecute();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(row("FORNEK", "MAXKAYIT").size(), 1) << "no password, nothing deleted";
    formHooks().checkSystemPassword = [] { return true; };
    // With the password granted, three prompts follow in this order: the delete confirmation, the
    // question naming "Kolon" answered No, and the information naming "Tekrar".
    nvtest::expectPrompt(Kind::Question, "Silinecektir", nv::prompt::Answer::Yes);
    nvtest::expectPrompt(Kind::Question, "Kolon", nv::prompt::Answer::No);
    nvtest::expectPrompt(Kind::Information, "Tekrar");
    w->AFormSilExecute();
    EXPECT_TRUE(row("FORNEK", "MAXKAYIT").isEmpty());
    // Reading again after the delete creates a new row with default values.
    w->TFStdDev::ReadFormValues();
    EXPECT_EQ(row("FORNEK", "TASARIMAKTIF"), QStringList{"1"}) << "made again with defaults";
}

TEST_P(StdListFormRow, RequiredFieldsNeedLevelFive)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    // One below the level that the required-fields action needs.
    gv().UserLevel = 4;
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the nv::Error
    // type.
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
    // The second user name steps up a folder; for both users the layout file must resolve to a
    // path inside home's Tnm folder.
    for (const QString &user : {QStringLiteral("ALI"), QStringLiteral("../x")}) {
        FSDM->User = user;
        TFOrnekListe *w = open();
        ASSERT_TRUE(w);
        // absoluteFilePath resolves "..", so a path that left Tnm would fail this prefix test.
        EXPECT_TRUE(QFileInfo(w->TnmFile2).absoluteFilePath().startsWith(
            QFileInfo(home->path() + "Tnm").absoluteFilePath()))
            << w->TnmFile2.toStdString();
        nv::grid::GridController *g = w->DBG->controller();
        ASSERT_GT(g->columnCount(), 2);
        nv::grid::GridColumn *ad = g->columnByFieldName("AD");
        // 123 is saved, overwritten with 50 in memory, and must come back as 123 from the file.
        ad->setWidth(123);
        w->ListeAlanlariniKaydet();
        ASSERT_TRUE(QFile::exists(w->TnmFile2));
        EXPECT_TRUE(QFile::exists(w->TnmFile2 + ".ini"));
        ad->setWidth(50);
        w->AlanlariOku();
        EXPECT_EQ(g->columnByFieldName("AD")->width(), 123);
    }
}

// The column list beside the layouts that cannot be written is said, not passed over.
TEST_P(StdListFormRow, AColumnListThatCannotBeWrittenIsTold)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    // A directory created at the side file's path makes that write fail; the layouts file is
    // written first and must still exist.
    ASSERT_TRUE(QDir().mkpath(w->TnmFile2 + ".ini")); // a folder where the file goes
    EXPECT_THROW(w->ListeAlanlariniKaydet(), nv::Error);
    EXPECT_TRUE(QFile::exists(w->TnmFile2)) << "the layouts are saved";
}

TEST_P(StdListFormRow, ASecondOpeningTakesTheStateAndTheEditingOfTheRow)
{
    // The form row is read and the record page kept, so WSTATE and LGIRIS take effect on the next
    // openings.
    TFOrnekListe *w = open(true);
    ASSERT_TRUE(w);
    const QString key = w->objectName().toUpper();
    ASSERT_EQ(row(key, "WSTATE"), QStringList{"0"});
    // Maximised and its size stored: the next opening is maximised.
    w->showMaximized();
    nvtest::expectPrompt(Kind::Question, "Form Boyutları", nv::prompt::Answer::Yes);
    w->btnFormBoyutlariniKaydetClick();
    EXPECT_EQ(row(key, "WSTATE"), QStringList{"2"});
    set(key, "LGIRIS = 1");
    w = open(true);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isMaximized());
    EXPECT_TRUE(w->DBG->controller()->editing());
    EXPECT_TRUE(w->DBG->controller()->inserting());
    set(key, "WSTATE = 0, LGIRIS = 0, WIDTH = 640, HEIGHT = 420");
    w = open(true);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(w->size(), QSize(640, 420));
    EXPECT_FALSE(w->DBG->controller()->editing());
}

TEST_P(StdListFormRow, TheWindowGoesBelowTheToolbarOnlyWhenTheMainWindowShowsItsPicture)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    // A point far from (50, 150), so either placement is told apart.
    const QPoint away(300, 260);
    w->move(away);
    w->TFStdDev::ReadFormValues();
    EXPECT_EQ(w->pos(), away) << "no MainImage";
    // A child named MainImage on the main window is what makes the read move the window to (50,
    // 150).
    auto *image = new QLabel(main.get());
    image->setObjectName("MainImage");
    w->TFStdDev::ReadFormValues();
    EXPECT_EQ(w->pos(), QPoint(50, 150));
    w->move(away);
    // A program file name ending in QAB keeps the window where it is even with MainImage present.
    formHooks().programFileName = [] { return QStringLiteral("SantralQAB"); };
    w->TFStdDev::ReadFormValues();
    EXPECT_EQ(w->pos(), away) << "a QAB program places its windows itself";
    formHooks().programFileName = nullptr;
    // With this setting 0 the position is kept while MainImage still exists.
    nv::core::WriteConfig("Sistem", "Ana Ekranda Formlar ToolBar Altinda Kalsın", "0");
    w->TFStdDev::ReadFormValues();
    EXPECT_EQ(w->pos(), away);
}

TEST_P(StdListFormRow, AQabProgramPlacesTheWindowOverTheMainArea)
{
    // The MainGB area, 700 x 500 at (40, 60); the expected rectangles are built from its global
    // origin.
    auto *area = new QWidget(main.get());
    area->setObjectName("MainGB");
    area->setGeometry(40, 60, 700, 500);
    const QPoint origin = area->mapToGlobal(QPoint(0, 0));
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    const QString key = w->objectName().toUpper();
    // The first read creates the row, so set() has a row to update.
    w->TFStdDev::ReadFormValues();
    set(key, "WIDTH = 400, HEIGHT = 300");
    formHooks().programFileName = [] { return QStringLiteral("SantralQAB"); };
    struct Case
    {
        const char *maxSize;
        QRect expected;
    };
    // With the max setting 1 the window takes the area's 700 x 500 and sits one title bar lower
    // than its origin; with 0 the stored 400 x 300 is centred: (700 - 400) / 2 = 150 and (500 -
    // 300) / 2 = 100.
    const int caption = w->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const Case cases[] = {
        {"1", QRect(origin + QPoint(0, caption), QSize(700, 500))},
        {"0", QRect(origin + QPoint(150, 100), QSize(400, 300))},
    };
    for (const Case &c : cases) {
        nv::core::WriteConfig("StdForm", "Form Boyutu Max Olsun", c.maxSize);
        w = open();
        ASSERT_TRUE(w);
        EXPECT_EQ(QRect(w->pos(), w->size()), c.expected) << c.maxSize;
    }
    // Not a QAB program: the stored size only.
    formHooks().programFileName = [] { return QStringLiteral("Santral"); };
    w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), QSize(400, 300));
}

TEST_P(StdListFormRow, RequiredFieldsAreChosenInTheCheckList)
{
    TFOrnekListe *w = open(true);
    ASSERT_TRUE(w);
    const QString key = w->objectName().toUpper();
    // Level 5 is enough to open the check list.
    gv().UserLevel = 5;
    // Preset as required, so these two items must show checked.
    w->tDBG->fieldByName("AD")->required = true;
    w->tDBG->fieldByName("SOYAD")->required = true;
    QStringList shown;
    // Runs when FLCSECIM opens: it records each item, with "+" when checked, then unchecks SOYAD,
    // checks GRUP and presses Aktar.
    nvtest::expectModal("FLCSECIM", [&](QDialog *d) {
        auto *clb = static_cast<TFLCSecim *>(d)->CLB;
        for (int i = 0; i < clb->count(); ++i) {
            QListWidgetItem *item = clb->item(i);
            shown << item->text().toUpper() + (item->checkState() == Qt::Checked ? "+" : "");
            const QString name = item->text().toUpper();
            if (name == "SOYAD" || name == "GRUP")
                item->setCheckState(name == "GRUP" ? Qt::Checked : Qt::Unchecked);
        }
        QTest::mouseClick(static_cast<TFLCSecim *>(d)->btnAktar, Qt::LeftButton);
    });
    w->AZorunluExecute();
    // Every field is listed in table order, and its checked state comes from the field's required
    // flag.
    EXPECT_EQ(shown, (QStringList{"ID", "AD+", "SOYAD+", "GRUP"}));
    // The choice is stored as names each followed by a comma, and the fields' required flags
    // follow it.
    EXPECT_EQ(row(key, "ZORUNLUALAN").value(0).toUpper(), "AD,GRUP,");
    EXPECT_TRUE(w->tDBG->fieldByName("AD")->required);
    EXPECT_FALSE(w->tDBG->fieldByName("SOYAD")->required);
    EXPECT_TRUE(w->tDBG->fieldByName("GRUP")->required);

    // Kapat keeps everything.
    nvtest::expectModal("FLCSECIM", [](QDialog *d) {
        auto *clb = static_cast<TFLCSecim *>(d)->CLB;
        for (int i = 0; i < clb->count(); ++i)
            clb->item(i)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(static_cast<TFLCSecim *>(d)->btnKapat, Qt::LeftButton);
    });
    w->AZorunluExecute();
    EXPECT_EQ(row(key, "ZORUNLUALAN").value(0).toUpper(), "AD,GRUP,");
    EXPECT_TRUE(w->tDBG->fieldByName("GRUP")->required);
    // The next opening reads the choice (before its list opens).
    w = open(true);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ZorunluAlan.toUpper(), "AD,GRUP,");
}

TEST_P(StdListFormRow, LookupAndCalculatedColumnsTakeTheirStyles)
{
    FSDM->DB->execute("CREATE TABLE TESTGRUP (KODU VARCHAR(10) PRIMARY KEY, ADI VARCHAR(30))");
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    auto *groups = new nv::core::TDDSet(w);
    groups->eTableName = "TESTGRUP";
    groups->open();
    // The data set is closed so its field definitions can be replaced by the four table fields
    // plus a look-up and a calculated field.
    w->tGrid->close();
    for (const char *name : {"ID", "AD", "SOYAD", "GRUP"})
        w->tGrid->addFieldDef({QString::fromLatin1(name)});
    // GRUP is matched against TESTGRUP.KODU and shows ADI.
    nv::db::FieldDef lookup{QStringLiteral("GRUPADI"), nv::db::FieldKind::String, 30};
    lookup.lookup = true;
    lookup.properties.keyFields = "GRUP";
    lookup.properties.lookupDataSet = groups;
    lookup.properties.lookupKeyFields = "KODU";
    lookup.properties.lookupResultField = "ADI";
    w->tGrid->addFieldDef(lookup);
    nv::db::FieldDef calc{QStringLiteral("HESAP"), nv::db::FieldKind::String, 10};
    calc.calculated = true;
    w->tGrid->addFieldDef(calc);
    w->tGrid->open();
    nv::grid::GridController *g = w->DBG->controller();
    // The columns are cleared, so AlanlariOku builds them from the fields: look-up columns get the
    // filter style, calculated ones the calculated style, and plain ones none.
    g->clearColumns();
    w->AlanlariOku();
    ASSERT_TRUE(g->columnByFieldName("GRUPADI"));
    EXPECT_EQ(g->columnByFieldName("GRUPADI")->contentStyle(), FSDM->cxStyleFilter);
    ASSERT_TRUE(g->columnByFieldName("HESAP"));
    EXPECT_EQ(g->columnByFieldName("HESAP")->contentStyle(), FSDM->cxSCalculated);
    EXPECT_EQ(g->columnByFieldName("AD")->contentStyle(), nullptr);
}

TEST_P(StdListFormRow, TheThreeViewsLayoutsRoundTripPerUserAndShared)
{
    FSDM->DB->execute("CREATE TABLE TESTGRUP (KODU VARCHAR(10) PRIMARY KEY, ADI VARCHAR(30))");
    FSDM->DB->execute("INSERT INTO TESTGRUP (KODU, ADI) VALUES ('A', 'Birinci')");
    struct Case
    {
        const char *user, *perUser, *folder;
    };
    // With the per-user setting 1, ALI's layouts go to Tnm/ALI/; with 0, or for a name with a
    // folder step, they go to Tnm/.
    const Case cases[] = {{"ALI", "1", "Tnm/ALI/"}, {"ALI", "0", "Tnm/"}, {"../x", "1", "Tnm/"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.perUser);
        FSDM->User = QString::fromUtf8(c.user);
        nv::core::WriteConfig("Formlar", "Kolon Dizaynlari Kullaniciya Gore Degissin", c.perUser);
        ListSetup s;
        s.recordEditors = false;
        s.keepRecordPage = true;
        s.detailTable = "TESTGRUP";
        TFOrnekListe *w = openList(s);
        ASSERT_TRUE(w);
        EXPECT_EQ(QFileInfo(w->TnmFile2).absoluteFilePath(),
                  QFileInfo(home->path() + c.folder + w->objectName() + "2.tnm").absoluteFilePath());
        // The file from an earlier case is removed, so only this case's save can make it.
        QFile::remove(w->TnmFile2);
        // The record grid gets its own data source over TESTLISTE; the detail grid reads TESTGRUP.
        auto *rec = new nv::core::TDDSet(w);
        rec->eTableName = "TESTLISTE";
        w->RDBD->controller()->setDataSource(new nv::grid::DataSource(rec, w));
        rec->open();
        w->RDBD->controller()->createColumnsFromFields();
        ASSERT_TRUE(w->DBD && w->DBD->controller()->dataSource());
        if (!w->TDBD->isActive())
            w->TDBD->open();
        w->DBD->controller()->createColumnsFromFields();

        using nv::grid::SortOrder;
        struct View
        {
            nv::grid::TableView *view;
            const char *wide, *hidden, *sorted;
        };
        // For each of the three grids: a column made 123 wide and grouped first, one hidden, and
        // one sorted descending.
        const View views[] = {{w->DBG, "AD", "GRUP", "SOYAD"},
                              {w->RDBD, "SOYAD", "AD", "ID"},
                              {w->DBD, "ADI", "KODU", "ADI"}};
        for (const View &v : views) {
            nv::grid::GridController *g = v.view->controller();
            g->columnByFieldName(v.wide)->setWidth(123);
            g->columnByFieldName(v.hidden)->setVisible(false);
            g->columnByFieldName(v.sorted)->setSortOrder(SortOrder::Desc);
            g->columnByFieldName(v.wide)->setGroupIndex(0);
        }
        // The side file writes field=caption, so AD appears as AD=ADI after upper-casing "Adı";
        // GRUP is hidden and has no line.
        w->DBG->controller()->columnByFieldName("AD")->setCaption("Adı");
        w->ListeAlanlariniKaydet();
        ASSERT_TRUE(QFile::exists(w->TnmFile2));
        // The side file: each visible column of the list, in order.
        QFile side(w->TnmFile2 + ".ini");
        ASSERT_TRUE(side.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(side.readAll()).toUpper(), QString("ID=ID\nAD=ADI\nSOYAD=SOYAD\n"));
        // Everything is undone in memory, so the read-back has to restore it from the files.
        for (const View &v : views) {
            nv::grid::GridController *g = v.view->controller();
            g->columnByFieldName(v.wide)->setWidth(50);
            g->columnByFieldName(v.hidden)->setVisible(true);
            g->columnByFieldName(v.sorted)->setSortOrder(SortOrder::None);
            g->columnByFieldName(v.wide)->setGroupIndex(-1);
        }
        w->AlanlariOku();
        for (const View &v : views) {
            SCOPED_TRACE(v.view->objectName().toStdString());
            nv::grid::GridController *g = v.view->controller();
            EXPECT_EQ(g->columnByFieldName(v.wide)->width(), 123);
            EXPECT_FALSE(g->columnByFieldName(v.hidden)->visible());
            EXPECT_EQ(g->columnByFieldName(v.sorted)->sortOrder(), SortOrder::Desc);
            EXPECT_EQ(g->columnByFieldName(v.wide)->groupIndex(), 0);
        }
    }
}

TEST_P(StdListFormRow, EnterInTheLastColumnAddsARecord)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    nv::grid::GridController *g = w->DBG->controller();
    const QList<nv::grid::GridColumn *> shown = g->visibleColumns();
    ASSERT_GT(shown.size(), 1);
    // The handler takes the key by reference and sets it to 0 when it consumes Return.
    int key = Qt::Key_Return;
    // In the first visible column Return passes through and the data set stays browsing; in the
    // last it is consumed and a record is inserted.
    w->DBGEditKeyDown(shown.first(), nullptr, key);
    EXPECT_EQ(key, Qt::Key_Return) << "not the last column";
    EXPECT_EQ(w->tGrid->state(), nv::db::DataSetState::Browse);
    w->DBGEditKeyDown(shown.last(), nullptr, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(w->tGrid->state(), nv::db::DataSetState::Insert);
}

// Every test runs once for each back end in AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, StdListFormRow, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
