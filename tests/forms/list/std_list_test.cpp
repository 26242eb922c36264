// The standard list window over a real table on both back ends, opened through the opener:
// the show step's pages, captions and focus; the actions' enabling and rights; the list's
// opening, row limit, reconnect and repair; keys and wheel; size, colours, texts and
// deactivation.
#include "list/list_windows.h"
#include "prompts/look_and_feel_fixture.h"
#include "nvtest.h"
#include "window_input.h"
#include "opening/rights_rows.h"
#include "base/test_windows.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/opening/form_opener.h"
#include "forms/opening/form_tabs.h"
#include "forms/prompts/look_and_feel.h"
#include "platform/error.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/status_bar.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <functional>

using namespace nv::forms;
using listwin::ListSetup;
using listwin::TFOrnekListe;
using nv::core::FSDM;
using nv::core::gv;
using nv::db::DataSetState;
using nv::prompt::Kind;
using rightsrows::grantRights;

namespace {

// Every grantRights call below grants to this group, and SetUp puts it on FSDM->UserG, so the
// rights rows written by the tests are the ones for the signed-in user.
const QString kGroup = QStringLiteral("GENEL");

// Parameterized by back end at the bottom of the file; each test starts on freshly created and
// filled tables with the main window shown, and opens its list windows through the fixture's open
// helper.
class StdList : public listwin::ListWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because it may skip the back end or fail; in either case
        // nothing more is done, so no table is created on a skipped back end.
        ListWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Tables must exist before the rows go in; the group is set before showMain so every
        // window a test opens runs under kGroup.
        createTables();
        fillTables();
        FSDM->UserG = kGroup;
        showMain();
    }

    // The rows of both tables, into the empty tables.
    static void fillTables()
    {
        // Three list rows: IDs 1 to 3, ADI 'Ali', 'Veli', 'Ayşe', GRUP 'A', 'B', 'A'. Many
        // expectations count on them, such as recordCount 3, the counter "1 / 3" and the filter
        // ADI LIKE 'A%' matching two rows.
        for (const char *row : {"(1,'Ali','A')", "(2,'Veli','B')", "(3,'Ayşe','A')"})
            FSDM->DB->execute(QStringLiteral("INSERT INTO TESTLISTE (ID, ADI, GRUP) VALUES ")
                              + QString::fromUtf8(row));
        // The two group rows, codes 'A' and 'B', that the GRUP values of the list rows point at;
        // the detail tests also count them as rows.
        FSDM->DB->execute(QStringLiteral(
            "INSERT INTO TESTGRUP (KODU, ADI) VALUES ('A','Birinci'), ('B','İkinci')"));
    }

    // Opens the example window through the opener, non-modally.
    TFOrnekListe *open(const ListSetup &setup = {}, int mode = 0, const QString &filter = {})
    {
        // openList may return null; only a real window is activated and waited for, so key and
        // focus checks reach it, and callers must ASSERT_TRUE the result. The wait's own result is
        // ignored.
        auto *w = openList(setup, mode, filter);
        if (w) {
            w->activateWindow();
            (void)QTest::qWaitForWindowActive(w);
        }
        return w;
    }

    // A setup with the record editors off; with nothing else asked for, the record page has
    // nothing to show and is dropped (first test).
    static ListSetup gridOnly()
    {
        ListSetup s;
        s.recordEditors = false;
        return s;
    }

    // Enabled actions among AEkle, AYenile, ASil, ACogalt, ASec, AKaydet, ADetay, as letters.
    static QString enabledActions(TFOrnekListe *w)
    {
        // Updating first makes the enabled states reflect the current page, state and rights
        // before they are read.
        w->StdActList->UpdateActions();
        QString out;
        // Letters in a fixed order, so the result is a stable string; ASec is lower-case 's' to
        // tell it from ASil's 'S'. For example, browsing the list with all rights enables all but
        // AKaydet, giving "EYSCsD".
        const std::pair<const char *, char> actions[] = {
            {"AEkle", 'E'}, {"AYenile", 'Y'}, {"ASil", 'S'}, {"ACogalt", 'C'},
            {"ASec", 's'},  {"AKaydet", 'K'}, {"ADetay", 'D'}};
        for (const auto &[name, letter] : actions)
            if (w->action(QString::fromLatin1(name))->isEnabled())
                out += QLatin1Char(letter);
        return out;
    }

    // Sends one click straight to the given widget; the Enter test instead clicks on the window
    // handle, which reaches whatever widget has the focus.
    static void key(QWidget *target, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(target, k, m);
    }

};

// --- show ---------------------------------------------------------------------------------------

TEST_P(StdList, PagesWithNothingToShowAreDroppedAtTheShow)
{
    // Per case: the setup, and whether the record page, a visible record grid and the detail page
    // are expected after the show.
    struct Case
    {
        const char *name;
        ListSetup setup;
        bool record, recordGrid, detail;
    };
    // "kept" drops the record editors but asks for the record page anyway; "detail" drops them and
    // adds TESTGRUP as a detail table.
    ListSetup kept = gridOnly();
    kept.keepRecordPage = true;
    ListSetup detail = gridOnly();
    detail.detailTable = QStringLiteral("TESTGRUP");
    const Case cases[] = {
        {"grid only", gridOnly(), false, false, false},
        {"record page kept by the form row", kept, true, false, false},
        {"record editors", ListSetup{}, true, false, false},
        {"detail table", detail, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFOrnekListe *w = open(c.setup);
        ASSERT_TRUE(w);
        // A dropped page is no longer found by name, and the TSR member is null with it.
        EXPECT_EQ(w->PC->page("TSR") != nullptr, c.record);
        EXPECT_EQ(w->PC->page("TSD") != nullptr, c.detail);
        EXPECT_EQ(w->TSR != nullptr, c.record);
        // The record grid may be gone with its page, so it is checked only when present; every
        // case expects it hidden.
        if (w->cxStdRGrid) {
            EXPECT_EQ(!w->cxStdRGrid->isHidden(), c.recordGrid);
        }
        // However the pages come out, the list still reads all three rows.
        EXPECT_EQ(w->tGrid->recordCount(), 3);
        // The tab bar stays hidden in every case, even where two pages remain.
        EXPECT_FALSE(w->PC->tabBar()->isVisible());
    }
}

TEST_P(StdList, WithoutARecordPageTheGridEditsAsTheRightsAllow)
{
    // The cases read as: right 3 gives editing, right 2 gives inserting and appending, right 1
    // alone gives neither, and with the check off the grid gets both whatever is granted.
    struct Case
    {
        bool rightsCheck;
        QList<int> rights;
        bool editing, inserting;
    };
    const Case cases[] = {
        {true, {1, 3}, true, false},
        {true, {1, 2}, false, true},
        {true, {1}, false, false},
        {false, {1}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rights.size() << " check " << c.rightsCheck);
        // Rights rows and the rights cache are both cleared, so an earlier case's grant cannot
        // leak into this one.
        FSDM->DB->execute(QStringLiteral("DELETE FROM USERD"));
        nv::core::ClearRightsCache();
        grantRights(kGroup, listwin::kCaption, c.rights);
        gv().RightsCheckOn = c.rightsCheck;
        TFOrnekListe *w = open(gridOnly());
        ASSERT_TRUE(w);
        nv::grid::GridController *g = w->DBG->controller();
        EXPECT_EQ(g->editing(), c.editing);
        EXPECT_EQ(g->inserting(), c.inserting);
        EXPECT_EQ(g->appending(), c.inserting);
        // The data source's auto-edit follows the editing right, so typing in the grid starts an
        // edit only when editing is allowed.
        EXPECT_EQ(w->dsDBG->autoEdit(), c.editing);
    }
}

TEST_P(StdList, RecordPageCaptionsComeFromTheFieldCTSDNames)
{
    // CTSD names the field whose value captions the record page; an empty value or no CTSD falls
    // back to CTSR.
    struct Case
    {
        const char *name;
        const char *CTSD;
        const char *value; // ADI of the record
        const char *caption;
    };
    const Case cases[] = {
        {"a field's value", "ADI", "Ali", "Ali"},
        {"an empty value", "ADI", "", "Kayıt Sayfası"},
        {"no CTSD", "", "Ali", "Kayıt Sayfası"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Row 1's ADI is set to the case's value before the window reads it.
        FSDM->DB->execute(QStringLiteral("UPDATE TESTLISTE SET ADI = :A WHERE ID = 1"),
                          {{QStringLiteral("A"), QString::fromUtf8(c.value)}});
        ListSetup s;
        s.CTSG = QStringLiteral("Liste Sayfası");
        s.CTSR = QStringLiteral("Kayıt Sayfası");
        s.CTSD = QString::fromLatin1(c.CTSD);
        // Mode 1 with the filter ID=1 opens on the record page of that one row.
        TFOrnekListe *w = open(s, 1, QStringLiteral("ID=1"));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
        // Both the menu caption and the window title carry the record page caption.
        EXPECT_EQ(w->mnuFormCaption->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        // Mode 1 edits the record: the record page's editors take changes.
        EXPECT_TRUE(w->dsDBG->autoEdit());
        // PCChange is called after the page switch so the caption is taken again, now from CTSG
        // for the list page.
        w->PC->setActivePage(QStringLiteral("TSG"));
        w->PCChange(w->PC);
        EXPECT_EQ(w->mnuFormCaption->text(), QStringLiteral("Liste Sayfası"));
    }
}

TEST_P(StdList, TheWindowOpensOnItsPageWithTheFocusThere)
{
    // Default mode 0 opens on the list page, AP 0.
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->AP, 0);
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    // The list's filter row has the focus, in its first column's editor, over the first row.
    nv::grid::GridController *g = w->DBG->controller();
    EXPECT_TRUE(g->filterRow()->isFocused());
    // value(0) is the first visible column; the filter row's focus, the window's focus widget and
    // that column's filter editor must all agree.
    EXPECT_EQ(g->filterRow()->focusedColumn(), g->visibleColumns().value(0));
    EXPECT_EQ(w->focusWidget(), g->filterRow()->editor(g->visibleColumns().value(0)));
    EXPECT_TRUE(w->DBG->isAncestorOf(w->focusWidget()));
    EXPECT_EQ(g->focusedRow(), 0);
    EXPECT_FALSE(w->Secildi);
    // The window shown again is checked under its designed caption, not the page caption.
    EXPECT_EQ(w->windowTitle(), listwin::kCaption);

    // Mode 1 with ID=2 opens on the record page, AP 1, with the focus in EADI.
    TFOrnekListe *r = open(ListSetup{}, 1, QStringLiteral("ID=2"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->AP, 1);
    EXPECT_EQ(r->PC->activePageName(), QStringLiteral("TSR"));
    EXPECT_EQ(r->focusWidget(), r->EADI);
}

TEST_P(StdList, TheBaseWindowLosesItsComponentName)
{
    // A base window made directly has no object name; the one opened through the opener carries
    // FORNEKLISTE and is a parentless top-level window.
    std::unique_ptr<TFStdDev> base(MakeForm<TFStdDev>());
    EXPECT_TRUE(base->objectName().isEmpty());
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), QStringLiteral("FORNEKLISTE"));
    EXPECT_EQ(w->windowType(), Qt::Window);
    EXPECT_EQ(w->parentWidget(), nullptr);
}

TEST_P(StdList, TheFindersNameTheViewOfTheActivePage)
{
    // Record page kept and a detail table added, so all three pages exist for the finders.
    ListSetup s;
    s.keepRecordPage = true;
    s.detailTable = QStringLiteral("TESTGRUP");
    TFOrnekListe *w = open(s);
    ASSERT_TRUE(w);
    struct Case
    {
        const char *page;
        QWidget *grid;
        QWidget *view;
        nv::core::TDDSet *table;
    };
    const Case cases[] = {
        {"TSG", w->cxStdGrid, w->DBG, w->tDBG},
        {"TSR", nullptr, w->DBG, w->tDBG}, // the record grid is hidden
        {"TSD", w->cxStdDGrid, w->DBD, w->TDBD},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        w->PC->setActivePage(QString::fromLatin1(c.page));
        // Both finders run after each switch, since they read whichever page is active at the
        // time.
        w->AktifGridBul();
        w->AktifTableBul();
        EXPECT_EQ(w->AktifGrid.data(), c.grid);
        EXPECT_EQ(w->AktifTblView.data(), c.view);
        EXPECT_EQ(w->AktifTable.data(), c.table);
    }
}

// --- actions ------------------------------------------------------------------------------------

TEST_P(StdList, ActionsFollowPageStateLockTypeAndRights)
{
    // Read-only is made with a subquery as the command text, batch by turning on cached updates
    // after the open, empty by a filter no ID matches, and editing by calling edit.
    enum class Lock { Optimistic, ReadOnly, Batch };
    enum class State { Browse, Edit, Empty };
    struct Case
    {
        const char *name;
        const char *page;
        State state;
        Lock lock;
        QList<int> rights; // empty: the rights check is off
        const char *enabled;
    };
    // Rights 1 to 9; noDelete lacks right 4, which takes ASil away: "EYSCsD" becomes "EYCsD".
    const QList<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const QList<int> noDelete = {1, 2, 3, 5, 6, 7, 8, 9};
    // Traced: an empty list leaves only add and detail ("ED"); editing enables save ("EKD");
    // read-only leaves select and detail; the record page drops add; batch there adds save; the
    // detail page drops add and detail ("YSCs").
    const Case cases[] = {
        {"list, browsing", "TSG", State::Browse, Lock::Optimistic, all, "EYSCsD"},
        {"list, empty", "TSG", State::Empty, Lock::Optimistic, all, "ED"},
        {"list, editing", "TSG", State::Edit, Lock::Optimistic, all, "EKD"},
        {"read-only", "TSG", State::Browse, Lock::ReadOnly, all, "sD"},
        {"no delete right", "TSG", State::Browse, Lock::Optimistic, noDelete, "EYCsD"},
        {"rights check off", "TSG", State::Browse, Lock::Optimistic, {}, "EYSCsD"},
        {"record page", "TSR", State::Browse, Lock::Optimistic, all, "YSCsD"},
        {"record page, batch", "TSR", State::Browse, Lock::Batch, all, "YSCsKD"},
        {"detail page", "TSD", State::Browse, Lock::Optimistic, all, "YSCs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FSDM->DB->execute(QStringLiteral("DELETE FROM USERD"));
        nv::core::ClearRightsCache();
        // An empty rights list in a case means the check is off and nothing is granted.
        gv().RightsCheckOn = !c.rights.isEmpty();
        if (!c.rights.isEmpty()) {
            grantRights(kGroup, listwin::kCaption, c.rights);
            // Rows of the record grid make the record page hold the grid.
        }
        // Every case uses the same page layout, so only the lock, state and page differ.
        ListSetup s;
        s.keepRecordPage = true;
        s.detailTable = QStringLiteral("TESTGRUP");
        if (c.lock == Lock::ReadOnly)
            s.commandText = QStringLiteral("SELECT * FROM (SELECT ID, ADI, GRUP FROM TESTLISTE) T");
        if (c.state == State::Empty)
            s.gridFilter = QStringLiteral("ID < 0");
        TFOrnekListe *w = open(s);
        ASSERT_TRUE(w);
        if (c.lock == Lock::Batch)
            w->tGrid->setCachedUpdates(true);
        if (c.state == State::Edit)
            w->tGrid->edit();
        w->PC->setActivePage(QString::fromLatin1(c.page));
        EXPECT_EQ(enabledActions(w), QString::fromLatin1(c.enabled));
        // Cancel leaves the list in browse, ending the edit case's change before the next case
        // opens its window.
        w->tGrid->cancel();
    }
}

TEST_P(StdList, MenuItemsFromTheTenthOnHangOnRightNine)
{
    // The window's own caption gets right 1 only; the caption with " Menu" gets right 9 only.
    gv().RightsCheckOn = true;
    grantRights(kGroup, listwin::kCaption, {1});
    grantRights(kGroup, listwin::kCaption + QStringLiteral(" Menu"), {9});
    ListSetup s;
    s.menuItems = 11;
    TFOrnekListe *w = open(s);
    ASSERT_TRUE(w);
    QList<bool> enabled;
    for (QAction *a : w->StdMenu->actions())
        enabled << a->isEnabled();
    // Expected: items one to eight disabled, the ninth enabled by right 9, and the tenth and
    // eleventh enabled as well, since right 9 is the only other right granted.
    EXPECT_EQ(enabled, (QList<bool>{false, false, false, false, false, false, false, false, true,
                                    true, true}));
    // Only the list right: nothing else is granted.
    EXPECT_FALSE(w->YetkiEkle);
    EXPECT_FALSE(w->YetkiDetay);
}

TEST_P(StdList, FastModeIsTheGridModeOff)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    TAction *fast = w->action(QStringLiteral("AHizliMod"));
    // The checked state is read only after UpdateActions; unchecked fast mode goes with grid mode
    // on, and each trigger flips grid mode.
    w->StdActList->UpdateActions();
    EXPECT_FALSE(fast->isChecked());
    EXPECT_TRUE(w->DBG->controller()->gridMode());
    fast->trigger();
    EXPECT_FALSE(w->DBG->controller()->gridMode());
    w->StdActList->UpdateActions();
    EXPECT_TRUE(fast->isChecked());
    fast->trigger();
    EXPECT_TRUE(w->DBG->controller()->gridMode());
}

TEST_P(StdList, EveryActionHasItsCaptionBarAndKey)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    struct Case
    {
        const char *action, *caption, *key;
        QObject *on;
    };
    // Captions are compared exactly, trailing space and spellings included; an empty key means no
    // shortcut; "on" is the bar or menu the action must sit on, and null means the window is its
    // only associated object.
    const Case cases[] = {
        {"AEkle", "&Ekle ", "", w->BMBarSmlStd},
        {"ACogalt", "K&opyala", "", w->BMBarSmlStd},
        {"Kapat", "Kapa&t", "Esc", w->BMBarSmlStd},
        {"AYetkiler2", "", "Ctrl+Alt+Y", w->BMBarCaption},
        {"AHizliMod", "Hızlı Mod Aktif", "", w->BMBarDBNav},
        {"AFilitre", "&Filitrele", "", w->PStdT},
        {"ATumunuSec", "Listedeki Tüm Kayıtları Seç", "Ctrl+A", w->pMnuAraclar},
        {"AElExcel", "Norvani Excele Gönder", "", w->PMnuListele},
        {"ARecSatirSil", "Satyr Sil", "", nullptr},
        {"btnFormKapat", "Form Kapat", "Ctrl+F4", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        TAction *a = w->action(QString::fromLatin1(c.action));
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(c.key));
        if (auto *widget = qobject_cast<QWidget *>(c.on))
            EXPECT_TRUE(a->associatedObjects().contains(widget));
        else
            EXPECT_EQ(a->associatedObjects().size(), 1); // the window only
    }
    // The title's double space is part of the expected text; the counter reads position 1 of the 3
    // rows.
    EXPECT_EQ(w->mnuDateSetter->title(), QStringLiteral("Tarih  Aralığı"));
    EXPECT_EQ(w->mnuRecInfo->text(), QStringLiteral("1 / 3"));
    EXPECT_TRUE(w->barItem(QStringLiteral("mnuSClone")));
}

// The caption bar's picture buttons have no text: each says what it does when pointed at.
TEST_P(StdList, ThePictureButtonsOfTheCaptionBarHaveToolTips)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    int pictures = 0;
    // Only buttons whose action has no text are counted, as the picture buttons; each needs a
    // non-blank tool tip, and three are expected.
    for (QToolButton *b : w->BMBarCaption->findChildren<QToolButton *>()) {
        if (!b->defaultAction() || !b->defaultAction()->text().isEmpty())
            continue;
        ++pictures;
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->toolTip().trimmed().isEmpty());
    }
    EXPECT_EQ(pictures, 3);
    EXPECT_EQ(w->action(QStringLiteral("AShowSQL"))->toolTip(), QStringLiteral("SQL Göster"));
}

TEST_P(StdList, AWindowShownAgainIsCheckedUnderItsDesignedCaption)
{
    gv().RightsCheckOn = true;
    // Rights go to the designed caption kCaption, while CTSG changes the shown title; right 3 is
    // granted and right 2 is not.
    grantRights(kGroup, listwin::kCaption, {1, 3});
    ListSetup s;
    s.CTSG = QStringLiteral("Başka Başlık");
    TFOrnekListe *w = open(s);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Başka Başlık"));
    EXPECT_TRUE(w->YetkiYenile);
    EXPECT_FALSE(w->YetkiEkle);
    w->hide();
    // The fixture's instance slot is passed so the opener shows the hidden window again; the
    // assert checks it is the same object, and its rights are still those of kCaption.
    OpenForm(QStringLiteral("TFOrnekListe"), &instance, 0, QString(), false);
    ASSERT_EQ(instance.data(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->YetkiYenile);
    EXPECT_FALSE(w->YetkiEkle);
}

TEST_P(StdList, TheRightsEditorOpensOnTheDesignedCaptionsRows)
{
    ListSetup s;
    s.CTSG = QStringLiteral("Başka Başlık");
    TFOrnekListe *w = open(s);
    ASSERT_TRUE(w);
    // The guard restores the forms' hooks and state after the test; recordOpenForm captures
    // OpenForm calls into calls instead of opening windows.
    QList<testwin::OpenCall> calls;
    testwin::FormsStateGuard state;
    testwin::recordOpenForm(calls);
    // Without the system password nothing opens.
    w->action(QStringLiteral("AYetkiler"))->trigger();
    EXPECT_TRUE(calls.isEmpty());
    // With the password hook answering yes, one cache entry is seeded so the test can see that
    // opening the rights editor empties the cache.
    formHooks().checkSystemPassword = [] { return true; };
    nv::core::RightsCache().insert(QStringLiteral("x"), QStringLiteral("1"));
    w->action(QStringLiteral("AYetkiler2"))->trigger();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].className, QStringLiteral("TFYetkiTDev"));
    EXPECT_EQ(calls[0].mode, 0);
    EXPECT_TRUE(calls[0].modal);
    // The filter covers both the designed caption and its " Menu" rows, and RightsFormName is
    // kCaption, not the CTSG title.
    EXPECT_EQ(calls[0].filter, QStringLiteral("(FORM='Örnek Liste' OR FORM='Örnek Liste Menu')"));
    EXPECT_EQ(fg().RightsFormName, listwin::kCaption);
    EXPECT_TRUE(nv::core::RightsCache().isEmpty());
}

// --- the list -------------------------------------------------------------------------------------

TEST_P(StdList, NoConditionReadsAtMostTheRowLimit)
{
    // With a row limit of 2 and no condition, only two of the three rows are read and the counter
    // reads "1 / 2".
    gv().StdRecordCount = QStringLiteral("2");
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->FormMaxKayitSayisi, QStringLiteral("2"));
    EXPECT_EQ(w->tGrid->recordCount(), 2);
    EXPECT_EQ(w->mnuRecInfo->text(), QStringLiteral("1 / 2"));

    // A user filter lifts the limit: eTop is cleared, all three rows match ID > 0, and the filter
    // is kept in eFilterUser.
    w->setGridFilter(QStringLiteral("ID > 0"));
    w->Filitrele();
    EXPECT_TRUE(w->tGrid->eTop.isEmpty());
    EXPECT_EQ(w->tGrid->recordCount(), 3);
    EXPECT_EQ(w->tGrid->eFilterUser, QStringLiteral("ID > 0"));
}

TEST_P(StdList, TheSameClausesTwiceDoNotReopen)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    // opens counts the list's openings; identical clauses must not raise it.
    const int opened = w->opens;
    w->Filitrele();
    EXPECT_EQ(w->opens, opened);
    // ADI LIKE 'A%' matches Ali and Ayşe, so one reopen and two rows; filtering again with the
    // same clause leaves the count.
    w->setGridFilter(QStringLiteral("ADI LIKE 'A%'"));
    w->Filitrele();
    EXPECT_EQ(w->opens, opened + 1);
    EXPECT_EQ(w->tGrid->recordCount(), 2);
    w->Filitrele();
    EXPECT_EQ(w->opens, opened + 1);
    // A pending change is posted first.
    w->tGrid->edit();
    // Aslı still matches 'A%'; the edit is posted by Filitrele and reaches the table.
    w->tGrid->fieldByName("ADI")->setAsString(QStringLiteral("Aslı"));
    w->Filitrele();
    EXPECT_EQ(w->tGrid->state(), DataSetState::Browse);
    EXPECT_EQ(nvtest::firstColumn(*FSDM->DB, "SELECT ADI FROM TESTLISTE WHERE ID = 1"),
              QStringList{"Aslı"});
    // One that cannot be posted stops the filtering; the list's post-error event tells it.
    w->tGrid->edit();
    // ID 2 is already taken by Veli's row; the test expects this post to fail, the question to be
    // answered No, and an information box to follow.
    w->tGrid->fieldByName("ID")->setAsInteger(2);
    nvtest::expectPrompt(Kind::Question, QStringLiteral("Sayaç Otomatik Düzeltilsin mi ?"),
                         nv::prompt::Answer::No);
    nvtest::expectPrompt(Kind::Information, QString());
    // Filitrele must throw nv::Abort; reaching the next line means the filtering did not stop.
    try {
        w->Filitrele();
        ADD_FAILURE() << "the filtering went on";
    } catch (const nv::Abort &) {
    }
    // After the refusal the row is still in edit and the list was not reopened.
    EXPECT_EQ(w->tGrid->state(), DataSetState::Edit);
    EXPECT_EQ(w->opens, opened + 1);
    w->tGrid->cancel();
}

TEST_P(StdList, AKilledBackendReconnectsAndTheListOpens)
{
    // Only PostgreSQL has a server connection to kill.
    if (GetParam() != nvtest::Backend::PostgreSQL)
        GTEST_SKIP() << "a SQLite file has no backend to lose";
    ListSetup s;
    bool killed = false;
    s.beforeOpen = [&killed](nv::core::TDDSet &) {
        // std::exchange returns the old flag, so only the first open kills the connection; later
        // opens, such as the one after the reconnect, go through untouched.
        if (std::exchange(killed, true))
            return;
        nvtest::loseConnection(*FSDM->DB);
    };
    TFOrnekListe *w = open(s);
    ASSERT_TRUE(w);
    EXPECT_TRUE(killed);
    EXPECT_TRUE(w->tGrid->isActive());
    EXPECT_EQ(w->tGrid->recordCount(), 3);
    // The list is open with all three rows and no prompt was shown, so the reconnect is silent.
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(StdList, AListThatCannotOpenIsRepaired)
{
    // Without a condition the list's own opening shows the failure and repairs the table.
    ListSetup s;
    // missingColumn names a column the list wants that TESTLISTE lacks when the window opens; one
    // information box is expected and the column exists afterwards.
    s.missingColumn = QStringLiteral("YENIALAN");
    nvtest::expectPrompt(Kind::Information, QString());
    TFOrnekListe *w = open(s);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->tGrid->isActive());
    EXPECT_TRUE(FSDM->DB->columnExists(QStringLiteral("TESTLISTE"), QStringLiteral("YENIALAN")));
}

TEST_P(StdList, AFailingRefilterAtTheShowAsksForTheRepair)
{
    ListSetup s;
    s.missingColumn = QStringLiteral("YENIALAN");
    // With a filter the failure surfaces in the refilter at the show, which asks Yes/No/Cancel;
    // Yes repairs the table and opens the list.
    s.gridFilter = QStringLiteral("ID > 0");
    nvtest::expectPrompt(Kind::YesNoCancel, QStringLiteral("Table Açılamadı"), nv::prompt::Answer::Yes);
    TFOrnekListe *w = open(s);
    ASSERT_TRUE(w);
    const auto &shown = nvtest::shownPrompts();
    ASSERT_FALSE(shown.empty());
    // The prompt text carries the error line and ends with the table's name.
    EXPECT_TRUE(shown.back().text.contains(QStringLiteral("\nHata Mesajı : ")));
    EXPECT_TRUE(shown.back().text.endsWith(QStringLiteral(" TESTLISTE")));
    EXPECT_TRUE(FSDM->DB->columnExists(QStringLiteral("TESTLISTE"), QStringLiteral("YENIALAN")));
    EXPECT_TRUE(w->tGrid->isActive());

    // Answered No, the window stays open with a closed list and the table as it was.
    ListSetup other = s;
    // The copy keeps the filter but wants another column, so the earlier repair of YENIALAN does
    // not satisfy it.
    other.missingColumn = QStringLiteral("BASKAALAN");
    nvtest::expectPrompt(Kind::YesNoCancel, QStringLiteral("Table Açılamadı"), nv::prompt::Answer::No);
    TFOrnekListe *v = open(other);
    ASSERT_TRUE(v);
    // Answered No, the window still opens, with an inactive list and no column added.
    EXPECT_FALSE(v->tGrid->isActive());
    EXPECT_FALSE(FSDM->DB->columnExists(QStringLiteral("TESTLISTE"), QStringLiteral("BASKAALAN")));
}

// --- keys ---------------------------------------------------------------------------------------

TEST_P(StdList, CtrlDeleteNeverDeletesARow)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    // Deleting is allowed and needs no confirm, so only the Ctrl handling can keep the three rows,
    // in the dataset and in the table.
    w->DBG->controller()->setDeleting(true);
    w->DBG->controller()->setConfirmDelete(false);
    w->DBG->setFocus();
    key(w->DBG, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w->tGrid->recordCount(), 3);
    EXPECT_EQ(nvtest::firstColumn(*FSDM->DB, "SELECT COUNT(*) FROM TESTLISTE"), QStringList{"3"});
}

TEST_P(StdList, CtrlInsertOnTheRecordPageNeedsTheAddRight)
{
    gv().RightsCheckOn = true;
    for (const bool addRight : {false, true}) {
        SCOPED_TRACE(addRight);
        FSDM->DB->execute(QStringLiteral("DELETE FROM USERD"));
        nv::core::ClearRightsCache();
        // Rights 1 and 3 without or with add right 2; the filter ID=1 gives one row, so an
        // accepted insert makes the count 2.
        grantRights(kGroup, listwin::kCaption, addRight ? QList<int>{1, 2, 3} : QList<int>{1, 3});
        TFOrnekListe *w = open(ListSetup{}, 1, QStringLiteral("ID=1"));
        ASSERT_TRUE(w);
        w->cxStdRGrid->show(); // new rows come through the record grid
        w->EADI->setFocus();
        key(w->EADI, Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(w->tGrid->state() == DataSetState::Insert, addRight);
        EXPECT_EQ(w->tGrid->recordCount(), addRight ? 2 : 1);
        w->tGrid->cancel();
    }
}

TEST_P(StdList, EnterStaysInGridsAndMemosAndMovesOnElsewhere)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    QWindow *win = w->windowHandle();
    nv::grid::GridController *g = w->DBG->controller();
    nv::grid::FilterRow *row = g->filterRow();
    // The list opens in its filter row, the first column's editor open: Enter there applies
    // what was typed, and the focus stays in the grid.
    ASSERT_TRUE(row->isFocused());
    ASSERT_TRUE(row->isEditing());
    EXPECT_EQ(row->focusedColumn(), g->visibleColumns().value(0));
    nv::grid::GridColumn *adi = g->columnByFieldName("ADI");
    // Tab at most five times to reach the ADI column's filter editor; the assert stops the test if
    // it is never reached.
    for (int i = 0; i < 5 && row->focusedColumn() != adi; ++i)
        QTest::keyClick(win, Qt::Key_Tab);
    ASSERT_EQ(row->focusedColumn(), adi);
    EXPECT_TRUE(w->DBG->isAncestorOf(QApplication::focusWidget()));
    // "Ve" typed as a filter on ADI matches Veli alone, so Return leaves one row with the filter
    // editor still open.
    nvtest::typeText(win, QStringLiteral("Ve"));
    QTest::keyClick(win, Qt::Key_Return);
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_TRUE(row->isEditing());
    // In the list's rows: the window stays and the counter is refreshed.
    QTest::keyClick(win, Qt::Key_Down);
    EXPECT_FALSE(row->isFocused());
    // The counter is set to "?" so the refresh on Return shows as "1 / 1".
    w->mnuRecInfo->setText(QStringLiteral("?"));
    QTest::keyClick(win, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->DBG);
    EXPECT_EQ(w->mnuRecInfo->text(), QStringLiteral("1 / 1"));

    w->RecordShow();
    w->tGrid->edit();
    // In a memo: a new line.
    w->MNOT->setFocus();
    QTest::keyClicks(w->MNOT, QStringLiteral("x"));
    // Return in the memo adds a new line and keeps the focus there.
    key(w->MNOT, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->MNOT);
    EXPECT_TRUE(w->MNOT->toPlainText().contains(u'\n'));
    // In an edit: on to the next control, and back with Shift.
    w->EADI->setFocus();
    // Return in EADI moves on to MNOT; Shift+Return from CBADI moves back to MNOT.
    key(w->EADI, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->MNOT);
    w->CBADI->setFocus();
    key(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w->MNOT);
    w->tGrid->cancel();
}

TEST_P(StdList, DeleteClearsALookupComboAndUpDropsItDown)
{
    TFOrnekListe *w = open(ListSetup{}, 1, QStringLiteral("ID=1"));
    ASSERT_TRUE(w);
    // Mode 1 opens the record in edit, so it is cancelled to start the key checks in browse.
    w->tGrid->cancel();
    ASSERT_EQ(w->tGrid->state(), DataSetState::Browse);
    w->LCGRUP->setFocus();
    // Delete in the lookup starts an edit by itself and nulls GRUP; cancel brings back 'A'.
    key(w->LCGRUP, Qt::Key_Delete);
    EXPECT_EQ(w->tGrid->state(), DataSetState::Edit);
    EXPECT_TRUE(w->tGrid->fieldByName("GRUP")->isNull());
    w->tGrid->cancel();
    EXPECT_EQ(w->tGrid->fieldByName("GRUP")->asString(), QStringLiteral("A"));
    // Up opens the drop-down without changing the value; the popup is closed before the test ends.
    key(w->LCGRUP, Qt::Key_Up);
    EXPECT_TRUE(w->LCGRUP->view()->isVisible());
    EXPECT_EQ(w->tGrid->fieldByName("GRUP")->asString(), QStringLiteral("A"));
    w->LCGRUP->hidePopup();
}

TEST_P(StdList, DoubleClickAndEnterEditOnlyWithTheRefreshRight)
{
    gv().RightsCheckOn = true;
    // Enter in the grid is set to edit; edits counts edits, one per double click and one per
    // Enter.
    FSDM->GridEnterIleYenile = true;
    for (const bool refresh : {true, false}) {
        SCOPED_TRACE(refresh);
        FSDM->DB->execute(QStringLiteral("DELETE FROM USERD"));
        nv::core::ClearRightsCache();
        // Right 3 is the edit right; with right 1 only, neither the double click nor Enter edits.
        grantRights(kGroup, listwin::kCaption, refresh ? QList<int>{1, 3} : QList<int>{1});
        TFOrnekListe *w = open();
        ASSERT_TRUE(w);
        Q_EMIT w->DBG->controller()->doubleClicked();
        EXPECT_EQ(w->edits, refresh ? 1 : 0);
        w->DBG->setFocus();
        w->DBG->controller()->selectFocusedRow();
        key(w->DBG, Qt::Key_Return);
        EXPECT_EQ(w->edits, refresh ? 2 : 0);
    }
}

TEST_P(StdList, EndAndHomeMoveTheList)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    w->DBG->setFocus();
    // recNo is zero-based while the counter is one-based: End gives recNo 2 and "3 / 3".
    key(w->DBG, Qt::Key_End);
    EXPECT_EQ(w->tGrid->recNo(), 2);
    EXPECT_EQ(w->mnuRecInfo->text(), QStringLiteral("3 / 3"));
    key(w->DBG, Qt::Key_Home);
    EXPECT_EQ(w->tGrid->recNo(), 0);
}

TEST_P(StdList, TheWheelMovesTheFocusedGridOnly)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    // The list opens in its filter row's editor; the first turn leaves it and moves the rows.
    EXPECT_TRUE(w->DBG->controller()->filterRow()->isEditing());
    // Builds one wheel notch at the centre of the target and sends it straight to it; -120 is one
    // notch down.
    auto wheel = [](QWidget *target, int delta) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    // The first notch leaves the filter row and moves one row down, to recNo 1; the next goes to 2
    // and +120 back to 1.
    wheel(w->DBG->viewport(), -120);
    EXPECT_FALSE(w->DBG->controller()->filterRow()->isFocused());
    EXPECT_EQ(w->tGrid->recNo(), 1);
    wheel(w->DBG->viewport(), -120);
    EXPECT_EQ(w->tGrid->recNo(), 2);
    wheel(w->DBG->viewport(), 120);
    EXPECT_EQ(w->tGrid->recNo(), 1);

    // A combo box with the focus keeps its value whatever the wheel turns over.
    w->RecordShow();
    w->tGrid->first();
    w->tGrid->edit();
    w->CBADI->setFocus();
    // The wheel turns over the label while CBADI has the focus; the combo's text, the field and
    // the row must all stay.
    wheel(w->LBilgi, -120);
    wheel(w->LBilgi, -120);
    EXPECT_EQ(w->CBADI->currentText(), QStringLiteral("Ali"));
    EXPECT_EQ(w->tGrid->fieldByName("ADI")->asString(), QStringLiteral("Ali"));
    EXPECT_EQ(w->tGrid->recNo(), 0);
    w->tGrid->cancel();
}

// --- size, colours, texts -------------------------------------------------------------------------

TEST_P(StdList, TheSizeRuleRunsOnceAndEndsUnderALowMainWindow)
{
    struct Case
    {
        QSize main, window, expected;
    };
    // The expectations read as: a smaller window grows to 70% of the main one (1000x800 gives
    // 700x560), its height never exceeds the main height less 110 (300 gives 190, 800 gives 690),
    // and a wider window keeps its 900.
    const Case cases[] = {
        {{1000, 800}, {500, 400}, {700, 560}},
        {{1000, 300}, {500, 400}, {700, 190}},
        {{1000, 800}, {900, 700}, {900, 690}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.main.width() << "x" << c.main.height());
        main->resize(c.main);
        TFOrnekListe *w = open();
        ASSERT_TRUE(w);
        w->resize(c.window);
        QApplication::processEvents();

        // resizes is reset before the call so the count covers only this run; five event rounds
        // let queued resizes land.
        w->resizes = 0;
        w->FormResize();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // A window cannot be made smaller than its controls need.
        const int least = w->minimumSizeHint().height();
        EXPECT_EQ(w->size(), QSize(c.expected.width(), std::max(c.expected.height(), least)));
        EXPECT_EQ(w->pos(), QPoint(10, 100));
        EXPECT_LE(w->resizes, 3);
    }
}

TEST_P(StdList, BarColoursFollowTheProgramColourIndex)
{
    // Indexes 0 to 14 give colours and 15 gives an invalid one.
    EXPECT_EQ(TFStdDev::BarColour(0), QColor(255, 230, 230));
    EXPECT_EQ(TFStdDev::BarColour(7), QColor(0xD5, 0xFF, 0xD5));
    EXPECT_EQ(TFStdDev::BarColour(14), QColor(0xFF, 0x46, 0x4A));
    EXPECT_FALSE(TFStdDev::BarColour(15).isValid());
    // This configuration value turns on the per-program colours; index 2's colour then fills the
    // standard and caption bars, while the navigator bar does not fill its background.
    nv::core::WriteConfig(QStringLiteral("Genel"),
                          QStringLiteral("Ayni Anda Acilan Programlarda Renk Ayrimi Kullaniliyor"),
                          QStringLiteral("1"));
    gv().ProgramColourIndex = 2;
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->BMBarSmlStd->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xFF));
    EXPECT_EQ(w->BMBarCaption->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xFF));
    EXPECT_TRUE(w->BMBarSmlStd->autoFillBackground());
    EXPECT_FALSE(w->BMBarDBNav->autoFillBackground());
}

TEST_P(StdList, TheStatusPanelTellsTheListState)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    auto panel = [w] { return w->SBar->panelText(0); };
    // Browse leaves panel 0 empty; edit, insert and a closed list each give their own text.
    EXPECT_EQ(panel(), QString());
    w->tGrid->edit();
    EXPECT_EQ(panel(), QStringLiteral("Düzelt"));
    w->tGrid->cancel();
    w->tGrid->insert();
    EXPECT_EQ(panel(), QStringLiteral("Yeni Kayıt"));
    // The unposted new row is counted: "4 / 4".
    w->RecordNoShow();
    EXPECT_EQ(w->mnuRecInfo->text(), QStringLiteral("4 / 4"));
    w->tGrid->cancel();
    // After a post the tool bar's counter and the grid's footer tell the same position.
    const auto footer = [w] {
        // The footer's double spaces are folded so its text can be compared with the counter's.
        return w->cxStdGrid->navigator()->infoText().replace(QStringLiteral("  "),
                                                               QStringLiteral(" "));
    };
    w->tGrid->last();
    w->tGrid->insert();
    // Posting a new row at the end and then an edited first row must each leave counter and footer
    // telling the same position.
    w->tGrid->fieldByName("ID")->setValue(99);
    w->tGrid->fieldByName("ADI")->setValue("Son");
    w->tGrid->post();
    EXPECT_EQ(w->mnuRecInfo->text(), footer());
    w->tGrid->first();
    w->tGrid->edit();
    w->tGrid->fieldByName("ADI")->setValue("Birinci");
    w->tGrid->post();
    EXPECT_EQ(w->mnuRecInfo->text(), footer());
    w->tGrid->close();
    EXPECT_EQ(panel(), QStringLiteral("Aktif Değil"));
}

TEST_P(StdList, ShowSqlShowsTheStatementsAndTheDatabase)
{
    ListSetup s;
    s.detailTable = QStringLiteral("TESTGRUP");
    TFOrnekListe *w = open(s);
    ASSERT_TRUE(w);
    const QString text = w->ShowSqlText();
    const QString db = FSDM->DB->defaultDatabase();
    // The list's statement, the detail part and statement, the database name and the form name,
    // joined by new lines in this order.
    EXPECT_EQ(text, w->tGrid->commandText() + QStringLiteral("\nDetay : (Kapalı) ")
                        + w->TDBD->commandText() + QStringLiteral("\nDB: ") + db
                        + QStringLiteral("\nFormName FORNEKLISTE"));
    nvtest::expectPrompt(Kind::Information, QStringLiteral("FormName FORNEKLISTE"));
    // The action shows the same kind of text in a formatted information box ending in the form
    // name.
    w->action(QStringLiteral("AShowSQL"))->trigger();
    ASSERT_FALSE(nvtest::shownPrompts().empty());
    EXPECT_TRUE(nvtest::shownPrompts().back().formatted);
}

TEST_P(StdList, ThePrintFooterFollowsTheSystemLanguage)
{
    for (const bool turkish : {true, false}) {
        // The language source is replaced before each open, so the footer and header texts are
        // taken for that language.
        setLanguageNameSource([turkish] {
            return QStringList{turkish ? QStringLiteral("Turkish") : QStringLiteral("English")};
        });
        TFOrnekListe *w = open();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->dxStdCPLink1->rightFooter, turkish ? QStringLiteral("[Sayfa #] / [Toplam Sayfalar]")
                                                        : QStringLiteral("[Page #] / [Total Pages]"));
        const QStringList header = turkish
                                       ? QStringList{"[Tarih Yazdırma]", "[Saat Yazdırma]"}
                                       : QStringList{"[Date Printed]", "[Time Printed]"};
        EXPECT_EQ(w->dxStdCPLink1->rightHeader, header);
    }
}

TEST_P(StdList, NoTabIsHighlightedAfterTheWindowIsLeft)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(FormTabs());
    // While the window is active its tab is selected; once the main window is active no tab is
    // selected (-1).
    EXPECT_GE(FormTabs()->selectedTab(), 0);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    EXPECT_EQ(FormTabs()->selectedTab(), -1);
}

// Every action, key and button that adds, copies, edits or deletes rows, walked with all rights
// and with each of those rights missing in turn: with the right each one acts, without it none.
TEST_P(StdList, EachRightMissingInTurnStopsEveryActionKeyAndButtonOfIt)
{
    // The values are the right numbers: 2 add, 3 edit, 4 delete, 6 copy, as in the action cases
    // above.
    enum Right { Ekle = 2, Yenile = 3, Sil = 4, Cogalt = 6 };
    struct Step
    {
        const char *name;
        Right right;
        std::function<void(TFOrnekListe *)> run;
    };
    // Executes ADetay to reach the detail page; a failed assert returns from this lambda only.
    const auto detailPage = [](TFOrnekListe *w) {
        w->action(QStringLiteral("ADetay"))->Execute();
        ASSERT_EQ(w->PC->activePageName(), QStringLiteral("TSD"));
    };
    // Goes to the record page and shows the record grid, which new rows there need.
    const auto recordPage = [](TFOrnekListe *w) {
        w->AGorExecute();
        w->cxStdRGrid->show(); // new rows come through the record grid
    };
    const Step steps[] = {
        {"AEkle", Ekle, [](TFOrnekListe *w) { w->action(QStringLiteral("AEkle"))->Execute(); }},
        {"Ctrl+Insert on the record page", Ekle,
         [&](TFOrnekListe *w) {
             recordPage(w);
             w->EADI->setFocus();
             key(w->EADI, Qt::Key_Insert, Qt::ControlModifier);
         }},
        {"Insert in the detail grid", Ekle,
         [&](TFOrnekListe *w) {
             detailPage(w);
             w->DBD->setFocus();
             key(w->DBD, Qt::Key_Insert);
         }},
        {"detail Ekle", Ekle,
         [&](TFOrnekListe *w) {
             detailPage(w);
             w->BtnDEkleClick();
         }},
        {"ACogalt", Cogalt,
         [](TFOrnekListe *w) { w->action(QStringLiteral("ACogalt"))->Execute(); }},
        {"detail copy", Cogalt,
         [&](TFOrnekListe *w) {
             detailPage(w);
             w->BtnDCogaltClick();
         }},
        {"AYenile", Yenile,
         [](TFOrnekListe *w) { w->action(QStringLiteral("AYenile"))->Execute(); }},
        {"Delete on a lookup of the record page", Yenile,
         [&](TFOrnekListe *w) {
             recordPage(w);
             w->LCGRUP->setFocus();
             key(w->LCGRUP, Qt::Key_Delete);
         }},
        {"ASil", Sil, [](TFOrnekListe *w) { w->action(QStringLiteral("ASil"))->Execute(); }},
        {"detail Sil", Sil,
         [&](TFOrnekListe *w) {
             detailPage(w);
             w->BtnDSilClick();
         }},
    };
    // Rows of both tables together, so a delete on the list or on the detail shows as a drop.
    const auto rows = [] {
        return nvtest::firstColumn(*FSDM->DB, "SELECT ID FROM TESTLISTE").size()
               + nvtest::firstColumn(*FSDM->DB, "SELECT KODU FROM TESTGRUP").size();
    };
    // The step on a fresh window over fresh rows with these rights; true when it acted.
    const auto walk = [&](const Step &step, const QList<int> &rights) {
        // Each run starts from rights written anew, an emptied cache and the fill's three list
        // rows and two group rows, on a fresh window with the detail table.
        FSDM->DB->execute(QStringLiteral("DELETE FROM USERD"));
        grantRights(kGroup, listwin::kCaption, rights);
        nv::core::ClearRightsCache();
        FSDM->DB->execute(QStringLiteral("DELETE FROM TESTLISTE"));
        FSDM->DB->execute(QStringLiteral("DELETE FROM TESTGRUP"));
        fillTables();
        ListSetup s;
        s.detailTable = QStringLiteral("TESTGRUP");
        TFOrnekListe *w = open(s);
        EXPECT_TRUE(w);
        if (!w)
            return false;
        const auto before = rows();
        // A step refused by an error box throws; the refusal counts as no act, and what was done
        // is judged by the datasets afterwards.
        try {
            step.run(w);
        } catch (const std::exception &) {
            // Refused with an error box's text: no act.
        }
        bool did = false;
        // Both the list's and the detail's dataset are checked; a missing or inactive one is
        // skipped, and any pending state is cancelled so nothing carries over.
        for (nv::core::TDDSet *ds : {w->tGrid.data(), w->tDetay.data()}) {
            if (!ds || !ds->isActive())
                continue;
            if (step.right == Ekle || step.right == Cogalt)
                did = did || ds->state() == DataSetState::Insert;
            if (step.right == Yenile)
                did = did || ds->state() == DataSetState::Edit;
            if (ds->state() != DataSetState::Browse)
                ds->cancel();
        }
        if (step.right == Yenile)
            did = did || w->edits > 0;
        // For delete only the row count decides, replacing whatever the states said.
        if (step.right == Sil)
            did = rows() < before;
        return did;
    };
    gv().RightsCheckOn = true;
    // Yes answers the confirmations, so a step with its right is not stopped by its own question.
    nvtest::allowPrompts(Kind::YesNoCancel, nv::prompt::Answer::Yes);
    nvtest::allowPrompts(Kind::Question, nv::prompt::Answer::Yes);
    rightsrows::walkEachRightMissing(steps, walk);
}

// One instance of every test per back end in AllBackends; GetParam in the reconnect test reads
// which one runs.
INSTANTIATE_TEST_SUITE_P(Backends, StdList, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
