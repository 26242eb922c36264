// Editing in the grid views: a row is posted once when it is left, a post that fails keeps the
// row, new rows, and the editing, inserting, appending and deleting switches.
#include "grid_fixture.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "qt_print.h"

#include <QLineEdit>
#include <QTest>

using namespace nv::db;
using namespace nv::grid;
using gridtest::cell;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace
{

class GridEditTest : public gridtest::GridDbTest
{
protected:
    void tablesReady() override
    {
        // The unique index on TEL makes a second row with the same TEL fail when posted. That is
        // the key-conflict case below.
        conn.execute("CREATE UNIQUE INDEX KISI_TEL ON KISI (TEL)");
        openUlke();
        // ADET is made required for these tests, so posting a row with ADET empty fails. That is
        // the required-field case.
        openKisi([](FieldDef &d) {
            if (d.name == "ADET")
                d.required = true;
        });
        source.setDataSet(&kisi);
        // Counts every post attempt, so a test can tell one post per row left from one post per
        // cell edited.
        kisi.onBeforePost = [this](DataSet &) { ++posts; };
    }

    template <class V> V *shown()
    {
        // The view is added, bound to the shared source, shown and focused. EXPECT_TRUE lets the
        // test go on even if showing fails.
        auto *v = window.add(new V);
        v->controller()->setDataSource(&source);
        EXPECT_TRUE(window.show());
        v->setFocus();
        return v;
    }

    DataSource source;
    gridtest::EditorWindow window;
    int posts = 0;
};

TEST_P(GridEditTest, TwoCellsEditedThenTheRowLeftPostOnce)
{
    auto *view = shown<TableView>();
    GridController *c = view->controller();
    // Both edits stay in the dataset's edit buffer: the state is Edit and the database still holds
    // the old AD value.
    ASSERT_TRUE(gridtest::typeInCell(view, cell(c, 0, "AD"), "Ali"));
    ASSERT_TRUE(gridtest::typeInCell(view, cell(c, 0, "ADET"), "7"));
    EXPECT_EQ(kisi.state(), DataSetState::Edit);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "ali");

    // Leaving the row with Down posts it exactly once, writing both typed values, and moves the
    // cursor to record 1.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(kisi.recNo(), 1);
    EXPECT_EQ(c->focusedRow(), 1);
    EXPECT_EQ(kisi.state(), DataSetState::Browse);
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "Ali");
    EXPECT_EQ(scalar("SELECT ADET FROM KISI WHERE ID = 1").toInt(), 7);
}

// The sound form of a post that fails as the row is left: its error goes through the handler
// guard and the focus stays on the row, still being edited, with what was typed.
TEST_P(GridEditTest, APostThatFailsKeepsTheRowFocusedWithWhatWasTyped)
{
    // Two ways a post fails on leaving the row: ADET left empty and left by a mouse click, or TEL
    // set to a value another row already holds and left by Down.
    struct Case {
        const char *name;
        const char *field;
        const char *typed;
        const char *error;
        bool byMouse;
    } cases[] = {
        {"required field", "ADET", "", "'ADET' must have a value", true},
        {"key conflict", "TEL", "555", "", false},
    };
    auto *view = shown<TableView>();
    GridController *c = view->controller();
    // Row 1 gets TEL 555 and is posted first, so typing 555 into row 0 later breaks the unique
    // index.
    ASSERT_TRUE(gridtest::typeInCell(view, cell(c, 1, "TEL"), "555"));
    kisi.post();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from row 0 in browse mode, thanks to the cancel at the end of the
        // previous case.
        c->setFocusedRow(0);
        ASSERT_TRUE(gridtest::typeInCell(view, cell(c, 0, k.field), QString::fromUtf8(k.typed)));
        // The expected error is registered before the leaving action, because the prompt appears
        // during it.
        nvtest::expectPrompt(Kind::Error, QString::fromUtf8(k.error));
        if (k.byMouse)
            gridtest::clickCell(view, cell(c, 2, "AD"));
        else
            QTest::keyClick(view, Qt::Key_Down);
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
        // The failed post leaves everything in place: focus and cursor stay on row 0, the row
        // stays in Edit, it is the only selected row, and the field keeps what was typed.
        EXPECT_EQ(c->focusedRow(), 0);
        EXPECT_EQ(kisi.recNo(), 0);
        EXPECT_EQ(kisi.state(), DataSetState::Edit);
        EXPECT_EQ(c->selectedRowIds(), QList<qint64>{kisi.rowId()});
        EXPECT_EQ(kisi.fieldByName(k.field)->asString(), QString::fromUtf8(k.typed));
        kisi.cancel();
    }
    // Both failed posts were cancelled, so row 0 in the database is unchanged.
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "ali");
}

// Bad input gets its error and loses nothing: the cell keeps the focus and its editor the text.
TEST_P(GridEditTest, ATextTheFieldRefusesStaysInTheCellsEditor)
{
    auto *view = shown<TableView>();
    GridController *c = view->controller();
    const QModelIndex adet = cell(c, 0, "ADET");
    view->setCurrentIndex(adet);
    // The editor is opened directly, and its text is selected so the typed "12a" replaces the old
    // value.
    view->edit(adet);
    auto *edit = qobject_cast<QLineEdit *>(view->indexWidget(adet));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "12a");
    nvtest::expectPrompt(Kind::Error, "'12a' is not a valid integer value");
    // Down tries to commit the editor's text. The conversion fails, the error prompt shows, and
    // the focus does not move.
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(c->focusedRow(), 0);
    EXPECT_EQ(kisi.recNo(), 0);
    // The editor comes back only after queued events run, hence the lookup of the index widget
    // again.
    QCoreApplication::processEvents();
    edit = qobject_cast<QLineEdit *>(view->indexWidget(adet));
    ASSERT_NE(edit, nullptr) << "the editor is open again";
    EXPECT_EQ(edit->text(), "12a");
    // The rejected text never reaches the field, which keeps its old value.
    EXPECT_EQ(kisi.fieldByName("ADET")->asInteger(), 3);

    // Backspace leaves "12". Return commits it to the field and Down posts the row, once.
    edit->backspace();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(kisi.recNo(), 1);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(scalar("SELECT ADET FROM KISI WHERE ID = 1").toInt(), 12);
}

TEST_P(GridEditTest, NewRowsLeftUnchangedAreCancelledAndAppendFocusesTheFirstVisibleColumn)
{
    auto *view = shown<TableView>();
    GridController *c = view->controller();
    // ADET is the first column but hidden, and TUTAR is focused. appendRecord still focuses AD,
    // the first visible column, not the focused one.
    c->addColumn("ADET")->setVisible(false);
    c->addColumn("AD");
    c->addColumn("TUTAR");
    c->setFocusedColumn(c->columnByFieldName("TUTAR"));

    c->appendRecord();
    EXPECT_EQ(kisi.state(), DataSetState::Insert);
    EXPECT_EQ(c->rowCount(), 4);
    EXPECT_EQ(c->focusedRow(), 3);
    EXPECT_EQ(c->focusedColumn(), c->columnByFieldName("AD"));
    // Leaving a new row that was never changed cancels it instead of posting: the row count drops
    // back to 3 and no post is counted.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(kisi.state(), DataSetState::Browse);
    EXPECT_EQ(c->rowCount(), 3);
    EXPECT_EQ(c->focusedRow(), 2);
    EXPECT_EQ(posts, 0);

    // The plain grid cancels an unchanged new row when the focus leaves it.
    auto *grid = window.add(new DBGrid);
    // In the plain grid, Down on the last row (index 2) appends a new row. Taking the focus out of
    // the grid then cancels that unchanged row, with nothing written to the database.
    grid->controller()->setDataSource(&source);
    grid->setFocus();
    grid->controller()->setFocusedRow(2);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(kisi.state(), DataSetState::Insert);
    EXPECT_EQ(grid->controller()->rowCount(), 4);
    window.leave();
    EXPECT_EQ(kisi.state(), DataSetState::Browse);
    EXPECT_EQ(kisi.recordCount(), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI").toInt(), 3);
}

TEST_P(GridEditTest, EachSwitchRefusesItsChange)
{
    auto *view = shown<TableView>();
    GridController *c = view->controller();
    c->setFocusedRow(1);
    const QModelIndex ad = cell(c, 1, "AD");

    // With editing off, a key press opens no editor and a click on the AKTIF cell leaves the
    // dataset browsing.
    c->setEditing(false);
    view->setCurrentIndex(ad);
    QTest::keyClick(view, Qt::Key_X);
    EXPECT_EQ(view->indexWidget(ad), nullptr);
    gridtest::clickCell(view, cell(c, 1, "AKTIF"));
    EXPECT_EQ(kisi.state(), DataSetState::Browse);
    c->setEditing(true);
    EXPECT_TRUE(gridtest::typeInCell(view, ad, "Veli"));
    kisi.post();

    // Insert adds a row only while inserting is on. The new row is cancelled so the delete checks
    // start from three rows.
    c->setInserting(false);
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(c->rowCount(), 3);
    c->setInserting(true);
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(c->rowCount(), 4);
    EXPECT_EQ(kisi.state(), DataSetState::Insert);
    kisi.cancel();

    // Ctrl+Delete does nothing while deleting is off. When on, it asks first: No keeps the row and
    // Yes deletes the focused row 1, the one just set to Veli.
    c->setDeleting(false);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(c->rowCount(), 3);
    c->setDeleting(true);
    nvtest::expectPrompt(Kind::Question, "Delete record?", Answer::No);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(c->rowCount(), 3);
    nvtest::expectPrompt(Kind::Question, "Delete record?", Answer::Yes);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(c->rowCount(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI WHERE AD = 'Veli'").toInt(), 0);

    // Appending on Down at the last row is the plain grid's, behind its switch.
    auto *grid = window.add(new DBGrid);
    // The plain grid now sees two rows, so row 1 is the last. Down on it appends only while
    // appending is on.
    GridController *g = grid->controller();
    g->setDataSource(&source);
    grid->setFocus();
    g->setFocusedRow(1);
    g->setAppending(false);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(g->rowCount(), 2);
    g->setAppending(true);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(g->rowCount(), 3);
    // A further Down on the unchanged new row adds no second one, and Escape cancels it, going
    // back to two rows.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(g->rowCount(), 3) << "an unchanged new row is the only one";
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

TEST_P(GridEditTest, TheReadOnlyPlainGridTakesNoChange)
{
    auto *grid = shown<DBGrid>();
    GridController *g = grid->controller();
    // Read-only refuses every change, whether typed, inserted, deleted or appended by Down. The
    // can* checks report each of these as unavailable.
    grid->setReadOnly(true);
    g->setFocusedRow(2);
    EXPECT_FALSE(gridtest::typeInCell(grid, cell(g, 2, "AD"), "x"));
    QTest::keyClick(grid, Qt::Key_X);
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(kisi.state(), DataSetState::Browse);
    EXPECT_EQ(g->rowCount(), 3);
    EXPECT_FALSE(g->canInsert() || g->canAppend() || g->canDelete());
    // Clearing read-only makes the same cell editable again, and typing puts the dataset into
    // Edit.
    grid->setReadOnly(false);
    EXPECT_TRUE(gridtest::typeInCell(grid, cell(g, 2, "AD"), "x"));
    EXPECT_EQ(kisi.state(), DataSetState::Edit);
}

INSTANTIATE_TEST_SUITE_P(Backends, GridEditTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
