// The view's signals and hooks: double click, context menu, the editor key-down hook, moving
// through the columns, the always-shown editor and the column auto-width.
#include "grid_fixture.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "qt_print.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace nv::db;
using namespace nv::grid;
using gridtest::cell;

namespace
{

class GridHooksTest : public gridtest::ShownViewTest
{
protected:
    // The second test hides ADET, so from AD the next visible column is TUTAR; the auto-width
    // check relies on there being exactly these three columns.
    void design(GridController *view) override
    {
        for (const char *f : {"AD", "ADET", "TUTAR"})
            view->addColumn(f);
    }
};

// With editing off, a double click should emit doubleClicked once. A context-menu event should
// emit contextMenuRequested with the global point. With editing on, the key-down hook should see
// every key in the in-place line edit and be able to drop one by setting it to zero.
TEST_P(GridHooksTest, DoubleClickContextMenuAndTheEditorKeyHook)
{
    QSignalSpy doubles(c, &GridController::doubleClicked);
    QSignalSpy menus(c, &GridController::contextMenuRequested);
    c->setEditing(false);
    const QPoint at = view->visualRect(cell(c, 1, "AD")).center();
    // A double click is a click and a second press (QTest's double click has no first release).
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(doubles.count(), 1);
    // The event carries the local point and its global mapping, and the spy's first argument must
    // equal the global one, not the viewport point.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &menu);
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus.first().first().toPoint(), view->viewport()->mapToGlobal(at));

    // From here the hook is checked, so editing must be on or view->edit would open no editor.
    c->setEditing(true);
    QList<int> keys;
    // The key arrives by reference. Zeroing Key_A is what turns the typed "bab" into "bb", while
    // the hook still logs all three keys in order.
    c->onEditKeyDown = [&](GridColumn *column, QWidget *editor, int &key, Qt::KeyboardModifiers) {
        EXPECT_EQ(column, c->columnByFieldName("AD"));
        EXPECT_NE(qobject_cast<QLineEdit *>(editor), nullptr);
        keys << key;
        if (key == Qt::Key_A)
            key = 0;
    };
    const QModelIndex ad = cell(c, 1, "AD");
    view->setCurrentIndex(ad);
    view->edit(ad);
    auto *edit = qobject_cast<QLineEdit *>(view->indexWidget(ad));
    ASSERT_NE(edit, nullptr);
    // Emptying the editor first leaves only the typed keys in its text.
    edit->clear();
    QTest::keyClicks(edit, "bab");
    EXPECT_EQ(edit->text(), "bb") << "the hook took the a";
    EXPECT_EQ(keys, QList<int>({Qt::Key_B, Qt::Key_A, Qt::Key_B}));
}

TEST_P(GridHooksTest, ColumnsInTurnTheAlwaysShownEditorAndAutoWidth)
{
    // With ADET hidden, the visible order is AD then TUTAR. focusNextColumn returns true when it
    // moves and false at the last visible column, where the focus stays. The Left key then steps
    // back to AD.
    c->columnByFieldName("ADET")->setVisible(false);
    c->focusFirstVisibleColumn();
    EXPECT_EQ(c->focusedColumn(), c->columnByFieldName("AD"));
    EXPECT_TRUE(c->focusNextColumn());
    EXPECT_EQ(c->focusedColumn(), c->columnByFieldName("TUTAR"));
    EXPECT_FALSE(c->focusNextColumn());
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(c->focusedColumn(), c->columnByFieldName("AD"));

    // Setting the focused row with the editor always shown should leave an editor widget on the
    // current index without putting the dataset into Edit.
    c->setAlwaysShowEditor(true);
    c->setFocusedRow(2);
    EXPECT_NE(view->indexWidget(view->currentIndex()), nullptr);
    EXPECT_EQ(kisi.state(), DataSetState::Browse) << "an editor alone changes nothing";
    c->setAlwaysShowEditor(false);
    c->closeEditor();

    // The designed widths are 100, 100 and 200, for a total of 400. Auto width shares the viewport
    // in that proportion, so AD gets 100/400 of the room, which is room / 4, and the three
    // sections fill it exactly.
    c->columnByFieldName("ADET")->setVisible(true);
    c->columnByFieldName("AD")->setWidth(100);
    c->columnByFieldName("ADET")->setWidth(100);
    c->columnByFieldName("TUTAR")->setWidth(200);
    c->setColumnAutoWidth(true);
    const int room = view->viewport()->width();
    auto shown = [&](const char *f) {
        return view->header()->sectionSize(c->sectionOf(c->columnByFieldName(f)));
    };
    EXPECT_EQ(shown("AD"), room / 4);
    EXPECT_EQ(shown("AD") + shown("ADET") + shown("TUTAR"), room);
    // The window is widened by 100 and the pending events are run, so the sections are measured
    // after they have been spread over the new viewport width.
    window.window()->resize(window.window()->width() + 100, window.window()->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown("AD") + shown("ADET") + shown("TUTAR"), view->viewport()->width());
    // Auto width changes only the header sections, not the column's own width, so turning it off
    // brings the section back to 200.
    EXPECT_EQ(c->columnByFieldName("TUTAR")->width(), 200) << "the designed width stays";
    c->setColumnAutoWidth(false);
    EXPECT_EQ(shown("TUTAR"), 200);
}

// Each test in the suite runs once for every backend in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, GridHooksTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
