// The list window's server-side filtering over a real table on both back ends: the grid's
// filter, sorting, the branch box, tabs, the date bar and the filter row's date keys.
#include "list/list_windows.h"
#include "prompts/look_and_feel_fixture.h"
#include "nvtest.h"

#include "core/data/counters.h"
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/actions.h"
#include "forms/base/form_globals.h"
#include "forms/opening/form_opener.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/model/grid_sort.h"
#include "platform/grid/views/grid_filter_box.h"
#include "platform/grid/views/table_view.h"

#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

using namespace nv::forms;
using listwin::ListSetup;
using listwin::TFOrnekListe;
using nv::core::FSDM;
using nv::core::gv;
using Op = nv::grid::FilterOperator;

namespace {

const QDate kToday(2024, 3, 6);

class StdListFilter : public listwin::ListWindowTest
{
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        nv::core::TNorvaniDB &db = *FSDM->DB;
        // The TARIH column type comes from the back end's dialect, so the same CREATE TABLE runs
        // on every back end the suite is instantiated for.
        db.execute("CREATE TABLE TESTLISTE (ID INTEGER PRIMARY KEY, ADI VARCHAR(30), GRUP "
                   "VARCHAR(10), KSKODU VARCHAR(20), TARIH "
                   + db.dialect().columnType(nv::db::FieldKind::DateTime) + ")");
        struct Row
        {
            int id;
            const char *adi, *grup;
            QVariant ks, tarih;
        };
        // Row 1 is today at 09:00 in branch A, row 2 is yesterday at 23:00 in branch B, and row 3
        // is forty days back at midnight with a null KSKODU. The tests expect row 3 to pass either
        // branch filter. Row 3's ADI and GRUP hold an apostrophe, so tab values must be quoted.
        const Row rows[] = {{1, "Ali", "A", ",A,", QDateTime(kToday, QTime(9, 0))},
                            {2, "Veli", "B", ",B,", QDateTime(kToday.addDays(-1), QTime(23, 0))},
                            {3, "O'Brien", "O'Brien", {}, QDateTime(kToday.addDays(-40), QTime())}};
        // Values go in as bound parameters, so the apostrophe in O'Brien needs no escaping here.
        for (const Row &r : rows)
            db.execute("INSERT INTO TESTLISTE (ID, ADI, GRUP, KSKODU, TARIH) VALUES "
                       "(:I, :A, :G, :K, :T)",
                       {{"I", r.id}, {"A", QString::fromUtf8(r.adi)}, {"G", QString::fromUtf8(r.grup)},
                        {"K", r.ks}, {"T", r.tarih}});
        db.execute("CREATE TABLE TESTGRUP (KODU VARCHAR(10) PRIMARY KEY, ADI VARCHAR(30))");
        showMain();
    }
    void TearDown() override
    {
        // UserBranchList is global, so a value set by one test would change the branch clause of
        // every later test unless it is cleared.
        gv().UserBranchList.clear();
        ListWindowTest::TearDown();
    }

    // Record editors are off for every list, and Today is pinned to kToday. This makes tags,
    // periods and tabs resolve against a known Wednesday. The function returns null when openList
    // fails, which is why each test asserts on it.
    TFOrnekListe *open(const ListSetup &setup = {})
    {
        ListSetup s = setup;
        s.recordEditors = false;
        auto *w = openList(s);
        if (w)
            w->Today = [] { return kToday; };
        return w;
    }

    // Walks the dataset from first to eof and collects ID in the order the server returned the
    // rows. The cursor is left at eof.
    static QList<int> ids(TFOrnekListe *w)
    {
        QList<int> out;
        for (w->tGrid->first(); !w->tGrid->eof(); w->tGrid->next())
            out << w->tGrid->fieldByName("ID")->asInteger();
        return out;
    }

    // TARIH shown without its time, so the grid compares whole days.
    static void daysOnly(TFOrnekListe *w)
    {
        // The dataset must be closed before its field definitions can change. It is reopened with
        // TARIH carrying a date-only display format.
        w->tGrid->close();
        for (const char *name : {"ID", "ADI", "GRUP", "KSKODU"})
            w->tGrid->addFieldDef({QString::fromLatin1(name)});
        nv::db::FieldDef date{QStringLiteral("TARIH")};
        date.properties.displayFormat = QStringLiteral("dd.mm.yyyy");
        w->tGrid->addFieldDef(date);
        w->tGrid->open();
    }

    // Builds a single-condition criteria and hands it to the grid's filter. The window turns that
    // criteria into the server condition it reads back through gridFilter().
    static void setFilter(TFOrnekListe *w, const QString &field, Op op, const QVariant &value)
    {
        nv::grid::FilterCriteria c;
        c.root().addCondition(field, op, value);
        w->DBG->controller()->filter()->setCriteria(c);
    }

};

TEST_P(StdListFilter, TheGridsFilterBecomesTheListsCondition)
{
    // The record count must be set before open, which reads it into eTop. With a top of 2, the
    // unfiltered list holds only IDs 1 and 2 of the three rows.
    gv().StdRecordCount = QStringLiteral("2");
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->tGrid->eTop, QStringLiteral("2"));
    setFilter(w, "ADI", Op::Like, "A");
    // A Like on "A" becomes a prefix match, 'A%', which only Ali matches. eTop is empty while a
    // grid condition holds, so the whole match comes back.
    EXPECT_EQ(w->gridFilter(), QStringLiteral(" (ADI  LIKE  'A%')"));
    EXPECT_TRUE(w->tGrid->eTop.isEmpty());
    EXPECT_EQ(ids(w), QList<int>{1});
    // The grid only collects: every row it shows came from the server.
    EXPECT_EQ(w->DBG->controller()->filter()->mode(), nv::grid::GridFilter::Mode::Collect);
    w->DBG->controller()->filter()->clear();
    EXPECT_TRUE(w->gridFilter().isEmpty());
    EXPECT_EQ(w->tGrid->eTop, QStringLiteral("2"));
    EXPECT_EQ(ids(w), (QList<int>{1, 2}));
}

TEST_P(StdListFilter, SortingGoesToTheOrderAndACalculatedColumnKeepsIt)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    // A descending sort on ADI becomes the server order: Veli, O'Brien, Ali, that is, IDs 2, 3, 1.
    w->DBGDataControllerSortingChanged({{"ADI", nv::grid::SortOrder::Desc}});
    EXPECT_EQ(w->tGrid->eOrder.toUpper(), QStringLiteral("ADI DESC"));
    EXPECT_EQ(ids(w), (QList<int>{2, 3, 1}));
    // Redefines the fields with an extra calculated HESAP column, which has no server column to
    // order by.
    w->tGrid->close();
    for (const char *name : {"ID", "ADI", "GRUP", "KSKODU", "TARIH"})
        w->tGrid->addFieldDef({QString::fromLatin1(name)});
    nv::db::FieldDef calc{QStringLiteral("HESAP"), nv::db::FieldKind::String, 10};
    calc.calculated = true;
    w->tGrid->addFieldDef(calc);
    w->tGrid->open();
    // Sorting by the calculated column alone leaves the previous order, ADI DESC, in place.
    w->DBGDataControllerSortingChanged({{"HESAP", nv::grid::SortOrder::Asc}});
    EXPECT_EQ(w->tGrid->eOrder.toUpper(), QStringLiteral("ADI DESC"));
    // When a real column follows the calculated one, HESAP is dropped and only ID is sent.
    w->DBGDataControllerSortingChanged(
        {{"HESAP", nv::grid::SortOrder::Asc}, {"ID", nv::grid::SortOrder::Asc}});
    EXPECT_EQ(w->tGrid->eOrder.toUpper(), QStringLiteral("ID"));
}

TEST_P(StdListFilter, TheBranchClauseComesFromTheBoxOrTheUsersBranches)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    // Showing the branch box's action only takes effect after events are processed, which is why
    // processEvents follows.
    w->findChild<QAction *>("BESubelerItem")->setVisible(true);
    QApplication::processEvents();
    ASSERT_TRUE(w->BESubeler->isVisibleTo(w->BMBarCaption));
    EXPECT_TRUE(w->BESubeler->isReadOnly()) << "only the picker sets the box";
    // setText works on the read-only box from code. Branch A gives IDs 1 and 3, since row 3's null
    // code passes the clause.
    w->BESubeler->setText("A");
    w->Filitrele();
    EXPECT_EQ(w->tGrid->eFilterSube, nv::core::LikeListFilterSql("A", "KSKODU"));
    EXPECT_EQ(ids(w), (QList<int>{1, 3}));
    // With the box empty, the clause falls back to the user's branch list.
    w->BESubeler->clear();
    gv().UserBranchList = QStringLiteral("B");
    w->Filitrele();
    EXPECT_EQ(w->tGrid->eFilterSube, nv::core::LikeListFilterSql("B", "KSKODU"));
    EXPECT_EQ(ids(w), (QList<int>{2, 3}));
    gv().UserBranchList.clear();
    // With no box text and no user branches, there is no branch clause, and all three rows show.
    w->Filitrele();
    EXPECT_TRUE(w->tGrid->eFilterSube.isEmpty());
    EXPECT_EQ(ids(w), (QList<int>{1, 2, 3}));
    // A hidden box filters nothing.
    w->findChild<QAction *>("BESubelerItem")->setVisible(false);
    QApplication::processEvents();
    w->BESubeler->setText("A");
    w->Filitrele();
    EXPECT_TRUE(w->tGrid->eFilterSube.isEmpty());
}

TEST_P(StdListFilter, TabsFilterByTheirValue)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    struct Case
    {
        const char *field, *caption;
        QString clause;
        QList<int> rows;
    };
    // Captions take the form "&n value: text" or "&n value:: text". Case by case: the ID 12 tab
    // matches no row, and O'Brien is quoted by doubling the apostrophe. HEPSI clears the clause. A
    // value that is not a plain number on the integer field ID gives no clause. A date tab
    // compares to the day's midnight, which no row holds exactly.
    const Case cases[] = {
        {"ID", "&3 2:: Veli", "ID=2", {2}},
        {"ID", "&3 12:: Deluxe", "ID=12", {}},
        {"GRUP", "&2 A: Açık", "GRUP='A'", {1}},
        {"GRUP", "&1 O'Brien", "GRUP='O''Brien'", {3}},
        {"GRUP", "&0 HEPSI", "", {1, 2, 3}},
        {"ID", "&3 1 OR 1=1:: x", "", {1, 2, 3}},
        {"TARIH", "&1 06.03.2024", "TARIH=" + nv::core::DateSqlLiteral(kToday), {}},
    };
    for (const Case &c : cases) {
        // The filter field must be set before the tab is selected, because selecting it is what
        // builds TabFilitresi and requeries.
        w->FilitrelemeAlani = QString::fromLatin1(c.field);
        w->TabG->addTab(QString::fromUtf8(c.caption));
        w->TabG->setCurrentIndex(w->TabG->count() - 1);
        EXPECT_EQ(w->TabFilitresi, c.clause) << c.caption;
        EXPECT_EQ(ids(w), c.rows) << c.caption;
    }
    // FilitrelemeAlani is still TARIH from the last case. A caption that is not a date raises
    // exactly one information prompt.
    nvtest::expectPrompt(nv::prompt::Kind::Information, "tarih");
    w->TabG->addTab("&2 yarın");
    w->TabG->setCurrentIndex(w->TabG->count() - 1);
    EXPECT_EQ(nvtest::shownPrompts().size(), 1u);
}

TEST_P(StdListFilter, TabsComeFromTheTabQueryOrTheTabList)
{
    ListSetup s;
    TFOrnekListe *w = open(s);
    ASSERT_TRUE(w);
    w->FilitrelemeAlani = "GRUP";
    w->TabSql = "SELECT DISTINCT GRUP FROM TESTLISTE ORDER BY GRUP";
    // The tab query yields the distinct groups A, B and O'Brien after a leading HEPSI tab, which
    // makes four tabs. The bar is shown 24 pixels high.
    w->SetupTabs();
    ASSERT_EQ(w->TabG->count(), 4);
    EXPECT_EQ(w->TabG->tabText(0), "&0 HEPSI");
    EXPECT_EQ(w->TabG->tabText(1), "&1 A");
    EXPECT_FALSE(w->TabG->isHidden());
    EXPECT_EQ(w->TabG->maximumHeight(), 24);
    // This tab query holds a second statement. The tabs come from the Tabs list instead, giving
    // HEPSI plus two, and the row count stays at 3.
    w->TabSql = "SELECT GRUP FROM TESTLISTE; DELETE FROM TESTLISTE";
    w->Tabs = "&1 A: Birinci\n&2 B: İkinci";
    w->SetupTabs();
    ASSERT_EQ(w->TabG->count(), 3);
    EXPECT_EQ(w->TabG->tabText(2), "&2 B: İkinci");
    EXPECT_EQ(nvtest::firstColumn(*FSDM->DB, "SELECT COUNT(*) FROM TESTLISTE"), QStringList{"3"});
}

TEST_P(StdListFilter, HostileTabQueriesLeaveTheTable)
{
    TFOrnekListe *w = open(ListSetup{});
    ASSERT_TRUE(w);
    w->FilitrelemeAlani = "GRUP";
    // Each query puts a quote character inside a different PostgreSQL quoting form before a
    // DELETE. The table must still hold 3 rows after every SetupTabs.
    for (const char *sql :
         {"SELECT E'\\'' AS A ; DELETE FROM TESTLISTE; SELECT ''",
          "SELECT $q$'$q$ AS A ; DELETE FROM TESTLISTE; SELECT ''",
          "SELECT $a$ $b$ $a$ AS A; DELETE FROM TESTLISTE; SELECT $b$ x $b$"}) {
        SCOPED_TRACE(sql);
        w->TabSql = QString::fromUtf8(sql);
        w->SetupTabs();
        EXPECT_EQ(nvtest::firstColumn(*FSDM->DB, "SELECT COUNT(*) FROM TESTLISTE"),
                  QStringList{"3"});
    }
    // The function below uses a dollar-quoted SQL body, so the remainder runs on PostgreSQL only.
    if (GetParam() != nvtest::Backend::PostgreSQL)
        return;
    // The DELETE sits inside a function that a single SELECT calls. The test expects an error
    // prompt saying "read-only".
    FSDM->DB->execute("CREATE FUNCTION nv_wipe() RETURNS text LANGUAGE sql AS "
                      "$$ DELETE FROM TESTLISTE; SELECT 'x' $$");
    w->TabSql = "SELECT nv_wipe() AS A";
    nvtest::expectPrompt(nv::prompt::Kind::Error, "read-only");
    // SetupTabs may throw here. The check is on the prompt and the row count, so the exception is
    // swallowed.
    try {
        w->SetupTabs();
    } catch (const std::exception &) {
    }
    EXPECT_EQ(nvtest::firstColumn(*FSDM->DB, "SELECT COUNT(*) FROM TESTLISTE"), QStringList{"3"});
}

TEST_P(StdListFilter, DateTagsAndPeriodsOnAFixedDay)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    struct Tag
    {
        int tag;
        QDate first, last;
    };
    // With today on 6 March 2024, the tags give these ranges: tag 1 is today, tag 2 is the month,
    // tag 3 is the year, and tag 4 runs from today to the month's end. Tag 0 clears both dates.
    const Tag tags[] = {{1, kToday, kToday},
                        {2, QDate(2024, 3, 1), QDate(2024, 3, 31)},
                        {3, QDate(2024, 1, 1), QDate(2024, 12, 31)},
                        {4, kToday, QDate(2024, 3, 31)},
                        {0, {}, {}}};
    for (const Tag &t : tags) {
        w->SDTP1->setProperty("Tag", t.tag);
        w->SetTarihAralik();
        EXPECT_EQ(w->SDTP1->value(), t.first) << t.tag;
        EXPECT_EQ(w->SDTP2->value(), t.last) << t.tag;
    }
    struct Period
    {
        QDate today;
        int item;
        QDate first, last;
    };
    // Menu items, case by case. Item 0 is today. Item 1 is the Monday-to-Sunday week, 4 to 10
    // March for Wednesday the 6th. Item 2 is the month. Item 3 is the previous month, which gives
    // February's 29th in 2024, and from 15 January it crosses into December 2023. Item 4 is the
    // year.
    const Period periods[] = {{kToday, 0, kToday, kToday},
                              {kToday, 1, QDate(2024, 3, 4), QDate(2024, 3, 10)},
                              {kToday, 2, QDate(2024, 3, 1), QDate(2024, 3, 31)},
                              {kToday, 3, QDate(2024, 2, 1), QDate(2024, 2, 29)},
                              {QDate(2024, 1, 15), 3, QDate(2023, 12, 1), QDate(2023, 12, 31)},
                              {kToday, 4, QDate(2024, 1, 1), QDate(2024, 12, 31)}};
    for (const Period &p : periods) {
        w->Today = [d = p.today] { return d; };
        QAction *item = w->mnuDateSetter->actions().at(p.item);
        item->trigger();
        EXPECT_EQ(w->SDTP1->value(), p.first) << p.item;
        EXPECT_EQ(w->SDTP2->value(), p.last) << p.item;
        // Triggering an item also puts its text on the menu's title.
        EXPECT_EQ(w->mnuDateSetter->title(), item->text());
    }
    w->Today = [] { return kToday; };
    // BBBuayClick puts the first date on 1 March. bbOncekGunClick then leaves it at 4 March.
    w->BBBuayClick();
    EXPECT_EQ(w->SDTP1->value(), QDate(2024, 3, 1));
    w->bbOncekGunClick();
    EXPECT_EQ(w->SDTP1->value(), QDate(2024, 3, 4));
    // The first date past the last pushes the last.
    w->SDTP1->setDate(QDate(2024, 3, 20));
    EXPECT_EQ(w->SDTP2->value(), QDate(2024, 3, 20));
}

TEST_P(StdListFilter, TheDateBarFiltersWholeDays)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    w->TarihFiltresiAktif = true;
    w->TarihFilitrelemeAlani = "TARIH";
    // The date range is applied by AFilitreExecute once the flag and field are set and the bar is
    // shown.
    w->PStdT->show();
    w->SDTP1->setValue(kToday.addDays(-1));
    w->SDTP2->setValue(kToday);
    w->AFilitreExecute();
    // The range from yesterday to today covers whole days. Row 2, at 23:00 yesterday, and row 1,
    // at 09:00 today, are both in it. Row 3, forty days back, is not.
    EXPECT_EQ(ids(w), (QList<int>{1, 2}));
    EXPECT_TRUE(w->tGrid->eTop.isEmpty());
    // With a grid condition, both clauses hold.
    setFilter(w, "ADI", Op::Like, "V");
    EXPECT_EQ(ids(w), QList<int>{2});
}

TEST_P(StdListFilter, UpAndDownInADateFilterCellMoveTheDay)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    w->activateWindow();
    // The window must be active, or the key clicks sent to the focused widget would not reach the
    // filter editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    daysOnly(w);
    nv::grid::GridController *g = w->DBG->controller();
    nv::grid::FilterRow *row = g->filterRow();
    row->setVisible(true);
    row->focus();
    nv::grid::GridColumn *date = g->columnByFieldName("TARIH");
    ASSERT_TRUE(date);
    g->setFocusedColumn(date);
    ASSERT_TRUE(row->isEditing()) << "the focused column's editor opened";
    // Down moves the date cell one day forward, to 7 March, and filters at once with no Return. No
    // row falls on that day.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(row->editorValue(date).toDate(), kToday.addDays(1));
    EXPECT_FALSE(w->gridFilter().isEmpty());
    EXPECT_EQ(ids(w), QList<int>{});
    // Two Ups move the date from 7 March to 5 March. Row 2, at 23:00 that day, matches the whole
    // day.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(row->editorValue(date).toDate(), kToday.addDays(-1));
    EXPECT_EQ(ids(w), QList<int>{2});
}

// A person clicks the filter row's cell over ADI, types and presses Return: the list shows the
// rows the server filtered, and the filter box shows the filter's text.
TEST_P(StdListFilter, TheFilterRowFiltersTheListAsTypedThroughTheWindow)
{
    TFOrnekListe *w = open();
    ASSERT_TRUE(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    nv::grid::GridController *g = w->DBG->controller();
    nv::grid::FilterRow *row = g->filterRow();
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(row->infoText(), QString::fromUtf8("Filtrelemek için burayi kullaniniz"));
    // The hint text only shows while the row is not focused, so either state is accepted.
    EXPECT_TRUE(row->infoTextShown() || row->isFocused());
    auto *header = static_cast<nv::grid::GridHeader *>(w->DBG->header());
    nv::grid::GridColumn *adi = g->columnByFieldName("ADI");
    ASSERT_TRUE(adi);
    const int section = g->sectionOf(adi);
    // The x position is six pixels inside ADI's section. The y position is halfway down the filter
    // row, which sits below the title row. The point is mapped from the header viewport into
    // window coordinates for the click.
    const QPoint inRow(header->sectionViewportPosition(section) + 6,
                       header->titleRowHeight() + row->height() / 2);
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, header->viewport()->mapTo(w, inRow));
    ASSERT_TRUE(row->isEditing()) << "the click opened the column's filter editor";
    EXPECT_EQ(row->focusedColumn(), adi);
    // Keys go to the window and reach the editor the click opened.
    for (char c : {'V', 'e'})
        QTest::keyClick(w->windowHandle(), c);
    QTest::keyClick(w->windowHandle(), Qt::Key_Return);
    // The typed "Ve" becomes a prefix LIKE, compared upper-cased. Only Veli matches, so the grid
    // holds one row.
    EXPECT_EQ(w->gridFilter().toUpper(), QStringLiteral(" (ADI  LIKE  'VE%')"));
    EXPECT_EQ(ids(w), QList<int>{2});
    EXPECT_EQ(g->rowCount(), 1);
    // Triggering AGFilitre shows the filter box, which must echo the typed text.
    w->action("AGFilitre")->trigger();
    EXPECT_TRUE(w->filterBox()->isVisible());
    EXPECT_TRUE(w->filterBox()->text().contains(QStringLiteral("Ve"))) << w->filterBox()->text().toStdString();
}

// Every test above runs once per back end in AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, StdListFilter, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
