// The focused row kept equal to the dataset's cursor both ways (also through the local sorting
// proxy), the selection as row ids, deleting the selected rows, and sorting by the titles.
#include "grid_fixture.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/grid/views/table_view.h"
#include "qt_print.h"

#include <QSignalSpy>
#include <QTest>

using namespace nv::db;
using namespace nv::grid;
using gridtest::cell;
using gridtest::shownTexts;

namespace
{

// ShownViewTest provides a shown view, its controller c, the kisi dataset and the source that
// binds them.
class GridFocusTest : public gridtest::ShownViewTest
{
protected:
    // Without moving the dataset, which would move the focus and the selection with it.
    qint64 idOf(const QString &name)
    {
        // Scans records by index with fieldValue, so the cursor never moves. An unknown AD value
        // fails the test and returns 0.
        const int ad = kisi.fieldByName("AD")->index();
        for (int r = 0; r < kisi.recordCount(); ++r)
            if (kisi.fieldValue(r, ad).toString() == name)
                return kisi.rowIdAt(r);
        ADD_FAILURE() << name.toStdString();
        return 0;
    }
};

TEST_P(GridFocusTest, TheFocusFollowsTheCursorAndTheCursorTheFocus)
{
    // Three changes are expected: moveTo(2), the Up key and the click on row 0. Each moves the
    // focused record once.
    QSignalSpy records(c, &GridController::focusedRecordChanged);
    EXPECT_EQ(c->focusedRow(), 0);
    kisi.moveTo(2);
    EXPECT_EQ(c->focusedRow(), 2);
    EXPECT_EQ(c->focusedRowId(), kisi.rowId());
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(kisi.recNo(), 1);
    gridtest::clickCell(view, cell(c, 0, "ADET"));
    EXPECT_EQ(kisi.recNo(), 0);
    EXPECT_EQ(c->focusedColumn(), c->columnByFieldName("ADET"));
    EXPECT_EQ(records.count(), 3);
    // onBeforeOpen runs inside refresh. It records that the controller reports loading there and
    // not after refresh ends, when focus is back on row 0.
    bool loadingAtOpen = false;
    kisi.onBeforeOpen = [&](DataSet &) { loadingAtOpen = c->isLoading(); };
    kisi.refresh();
    EXPECT_TRUE(loadingAtOpen);
    EXPECT_EQ(c->focusedRow(), 0);
    EXPECT_FALSE(c->isLoading());

    // Through the proxy: sorted by name, descending.
    c->setSorting({{"AD", SortOrder::Desc}});
    // In descending AD order ali is shown last, and the focus stays on it, not on the row number
    // it had.
    EXPECT_EQ(shownTexts(c, "AD"), QStringList({"veli", "ayse", "ali"}));
    EXPECT_EQ(c->focusedRow(), 2) << "ali keeps the focus";
    // first() moves the cursor to the dataset's first record, ali, which is view row 2. The focus
    // follows the record, not the position.
    kisi.first();
    EXPECT_EQ(c->focusedRow(), 2);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "ayse");
    c->setFocusedRow(0);
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "veli");
    // The dataset's last record is ayse, which is view row 1 in this sort.
    kisi.last();
    EXPECT_EQ(cell(c, c->focusedRow(), "AD").data().toString(), "ayse");

    // A new row in the sorted view is focused; once posted it takes its place.
    c->appendRecord();
    // The new row is focused while it is being edited. After the post it is placed by the sort,
    // and the focus moves with it to its sorted row.
    EXPECT_EQ(c->focusedRowId(), kisi.rowId());
    EXPECT_EQ(c->rowCount(), 4);
    kisi.fieldByName("AD")->setValue("bora");
    kisi.post();
    EXPECT_EQ(shownTexts(c, "AD"), QStringList({"veli", "bora", "ayse", "ali"}));
    EXPECT_EQ(cell(c, c->focusedRow(), "AD").data().toString(), "bora");
}

TEST_P(GridFocusTest, SelectedRowsAreRowIdsAndDeletingThemDeletesExactlyThose)
{
    c->setMultiSelect(true);
    gridtest::clickCell(view, cell(c, 0, "AD"));
    // A Ctrl+click adds row 2 to the selection instead of replacing it.
    gridtest::clickCell(view, cell(c, 2, "AD"), Qt::ControlModifier);
    EXPECT_EQ(c->selectedCount(), 2);
    // Selection is kept as row ids, not view rows, so it survives cursor moves and re-sorting.
    EXPECT_EQ(c->selectedRowIds(), QList<qint64>({idOf("ali"), idOf("ayse")}));
    EXPECT_TRUE(c->isRowSelected(idOf("ayse")));
    EXPECT_FALSE(c->isRowSelected(idOf("veli")));

    // Walking the selected rows keeps the selection.
    for (qint64 id : c->selectedRowIds()) {
        // Moving the cursor row by row changes the focus but not the selection.
        kisi.gotoRowId(id);
        EXPECT_EQ(c->focusedRowId(), id);
    }
    EXPECT_EQ(c->selectedCount(), 2);

    c->setRowSelected(idOf("veli"), true);
    EXPECT_EQ(c->selectedCount(), 3);
    c->setRowSelected(idOf("ali"), false);
    // The ids come back in dataset order, not in the order they were selected: veli was added
    // after ayse but is listed first.
    EXPECT_EQ(c->selectedRowIds(), QList<qint64>({idOf("veli"), idOf("ayse")}));
    c->clearSelection();
    EXPECT_EQ(c->selectedCount(), 0);
    kisi.moveTo(1);
    // After clearing, selecting the focused row gives just the record at cursor position 1.
    c->selectFocusedRow();
    EXPECT_EQ(c->selectedRowIds(), QList<qint64>{idOf("veli")});
    c->selectAll();
    EXPECT_EQ(c->selectedCount(), 3);

    c->clearSelection();
    c->setRowSelected(idOf("ali"), true);
    c->setRowSelected(idOf("ayse"), true);
    // deleteSelected returns how many rows it deleted, and only the selected ones go: one row is
    // left in the view and in the table.
    EXPECT_EQ(c->deleteSelected(), 2);
    EXPECT_EQ(shownTexts(c, "AD"), QStringList{"veli"});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI").toInt(), 1);
    EXPECT_EQ(scalar("SELECT AD FROM KISI").toString(), "veli");
}

TEST_P(GridFocusTest, TitleClicksSortAndTellTheSortedColumns)
{
    // Adds three more records, including one starting with Ç, then refreshes so the view shows all
    // six.
    addKisi({"Deniz", QString::fromUtf8("Çiçek"), "Cem"});
    kisi.refresh();
    QSignalSpy spy(c, &GridController::sortingChanged);
    GridHeader *h = view->gridHeader();
    auto section = [&](const char *f) { return c->sectionOf(c->columnByFieldName(f)); };
    // Takes the newest sortingChanged signal and reads the sort list it carried.
    auto told = [&] { return spy.takeLast().first().value<QList<SortItem>>(); };

    // A plain click sorts by that column alone, or flips it if it is already the only sort. Shift
    // adds a column or flips one already in the list, keeping its place. Ctrl removes the column.
    // So ADET clicked plain after being the only, ascending sort turns descending.
    struct Step {
        const char *field;
        Qt::KeyboardModifiers mods;
        QList<SortItem> sorting;
    } steps[] = {
        {"AD", {}, {{"AD", SortOrder::Asc, FieldKind::WideString}}},
        {"AD", {}, {{"AD", SortOrder::Desc, FieldKind::WideString}}},
        {"ADET",
         Qt::ShiftModifier,
         {{"AD", SortOrder::Desc, FieldKind::WideString},
          {"ADET", SortOrder::Asc, FieldKind::Integer}}},
        {"AD",
         Qt::ShiftModifier,
         {{"AD", SortOrder::Asc, FieldKind::WideString},
          {"ADET", SortOrder::Asc, FieldKind::Integer}}},
        {"AD", Qt::ControlModifier, {{"ADET", SortOrder::Asc, FieldKind::Integer}}},
        {"ADET", {}, {{"ADET", SortOrder::Desc, FieldKind::Integer}}},
        {"AD", {}, {{"AD", SortOrder::Asc, FieldKind::WideString}}},
    };
    for (const Step &s : steps) {
        gridtest::clickTitle(h, section(s.field), s.mods);
        // Each click must emit sortingChanged exactly once, and the signal's list must equal the
        // controller's.
        ASSERT_EQ(spy.count(), 1) << s.field;
        EXPECT_EQ(told(), s.sorting) << s.field;
        EXPECT_EQ(c->sorting(), s.sorting);
    }
    EXPECT_EQ(c->columnByFieldName("AD")->sortIndex(), 0);
    // A column not in the sort reports sortIndex -1. The local sort uses the Turkish alphabet,
    // putting Ç right after C.
    EXPECT_EQ(c->columnByFieldName("ADET")->sortIndex(), -1);
    // The local view sorts by the Turkish alphabet.
    EXPECT_EQ(shownTexts(c, "AD"),
              QStringList({"ali", "ayse", "Cem", QString::fromUtf8("Çiçek"), "Deniz", "veli"}));

    // The list view only collects: its rows keep the dataset's order.
    c->setSortMode(GridController::SortMode::Collect);
    // In Collect mode the rows keep dataset order. A title click still flips the reported AD sort
    // to descending, but ali stays first.
    EXPECT_EQ(shownTexts(c, "AD"),
              QStringList({"ali", "veli", "ayse", "Deniz", QString::fromUtf8("Çiçek"), "Cem"}));
    gridtest::clickTitle(h, section("AD"));
    EXPECT_EQ(told(), (QList<SortItem>{{"AD", SortOrder::Desc, FieldKind::WideString}}));
    EXPECT_EQ(shownTexts(c, "AD").first(), "ali");

    // The plain grid tells a title click and does not sort.
    auto *grid = window.add(new DBGrid);
    // The plain grid emits titleClick with the clicked column and leaves its sorting empty.
    grid->controller()->setDataSource(&source);
    QSignalSpy titles(grid->controller(), &GridController::titleClick);
    gridtest::clickTitle(grid->gridHeader(), section("ADET"));
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.first().first().value<GridColumn *>()->fieldName(), "ADET");
    EXPECT_TRUE(grid->controller()->sorting().isEmpty());
}

// The suite runs once for each backend in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, GridFocusTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
