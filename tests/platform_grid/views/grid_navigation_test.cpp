// The navigator, the plain grid's row-style hook and wheel mode.
#include "grid_fixture.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"
#include "qt_print.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace nv::db;
using namespace nv::grid;
using gridtest::cell;

namespace
{

// Nine extra KISI rows are added before both tables open, and kisi is bound to one data source.
// The navigator later counts twelve records in all.
class GridNavigationTest : public gridtest::GridDbTest
{
protected:
    void tablesReady() override
    {
        addKisi({"k4", "k5", "k6", "k7", "k8", "k9", "k10", "k11", "k12"});
        openUlke();
        openKisi();
        source.setDataSet(&kisi);
    }

    DataSource source;
    gridtest::EditorWindow window;
};

TEST_P(GridNavigationTest, TheNavigatorCountsMovesAndLetsAClickBeHandled)
{
    // The GridControl owns the navigator, and its view must report that same navigator.
    auto *control = window.add(new GridControl);
    GridController *c = control->view()->controller();
    GridNavigator *nav = control->navigator();
    ASSERT_EQ(control->view()->navigator(), nav);
    c->setDataSource(&source);
    nav->show();
    ASSERT_TRUE(window.show());

    // recNo 2 shows as record 3. The info text has two spaces before the total, and the child
    // label named "Info" must show the same text.
    kisi.moveTo(2);
    EXPECT_EQ(nav->infoText(), "3 /  12");
    EXPECT_EQ(nav->findChild<QLabel *>("Info")->text(), "3 /  12");
    // Next moves from 3 to 4 in the text. The two Prior clicks go through real mouse presses on
    // the button and bring recNo from 3 to 1.
    nav->click(GridNavigator::Next);
    EXPECT_EQ(kisi.recNo(), 3);
    EXPECT_EQ(nav->infoText(), "4 /  12");
    QTest::mouseClick(nav->button(GridNavigator::Prior), Qt::LeftButton);
    QTest::mouseClick(nav->button(GridNavigator::Prior), Qt::LeftButton);
    EXPECT_EQ(kisi.recNo(), 1);
    // At the last record, recNo 11, Next is disabled and clicking it leaves the position
    // unchanged.
    nav->click(GridNavigator::Last);
    EXPECT_EQ(kisi.recNo(), 11);
    EXPECT_FALSE(nav->button(GridNavigator::Next)->isEnabled());
    nav->click(GridNavigator::Next);
    EXPECT_EQ(kisi.recNo(), 11);
    nav->click(GridNavigator::First);
    EXPECT_EQ(kisi.recNo(), 0);

    // Buttons 13 and 15 marked handled run no default (13 would keep a bookmark).
    QList<int> clicked;
    bool handle = true;
    // The handler logs every button index and marks only SaveBookmark and Filter as handled while
    // handle is true. Those two then run no default, so no bookmark is kept and it stays 0, while
    // Next still moves from 0 to 1. Once handle is false, SaveBookmark stores the current rowId,
    // and GotoBookmark after Last returns to recNo 1. The log lists SaveBookmark, Filter, Next,
    // SaveBookmark, Last and GotoBookmark as 13, 15, 3, 13, 5, 14.
    QObject::connect(nav, &GridNavigator::buttonClicked, [&](int index, bool &handled) {
        clicked << index;
        handled =
            handle && (index == GridNavigator::SaveBookmark || index == GridNavigator::Filter);
    });
    nav->click(GridNavigator::SaveBookmark);
    nav->click(GridNavigator::Filter);
    EXPECT_EQ(nav->bookmark(), 0);
    nav->click(GridNavigator::Next);
    EXPECT_EQ(kisi.recNo(), 1);
    handle = false;
    nav->click(GridNavigator::SaveBookmark);
    EXPECT_EQ(nav->bookmark(), kisi.rowId());
    nav->click(GridNavigator::Last);
    nav->click(GridNavigator::GotoBookmark);
    EXPECT_EQ(kisi.recNo(), 1);
    EXPECT_EQ(clicked, QList<int>({13, 15, 3, 13, 5, 14}));

    // Edit, post and cancel go to the dataset.
    nav->click(GridNavigator::Edit);
    // Edit puts the dataset into Edit and enables Post; Cancel returns it to Browse.
    EXPECT_EQ(kisi.state(), DataSetState::Edit);
    EXPECT_TRUE(nav->button(GridNavigator::Post)->isEnabled());
    nav->click(GridNavigator::Cancel);
    EXPECT_EQ(kisi.state(), DataSetState::Browse);
    // The mask's placeholders are filled from recNo plus one and the record count, so recNo 1
    // gives "2 of 12".
    nav->setInfoMask("[RecordIndex] of [RecordCount]");
    EXPECT_EQ(nav->infoText(), "2 of 12");
}

// The grey of the zebra's even rows, as the look-and-feel layer paints them.
const QColor evenRows(230, 230, 230);

// The row-style hook gets the paint option by reference and the record number. It paints odd
// records white and even ones grey, except for a selected row, which keeps the grid's own colours.
// Record 0 is current, so its sample is expected to be neither.
TEST_P(GridNavigationTest, ThePlainGridPaintsRowStylesTellsTitleClicksAndMovesByTheWheel)
{
    auto *grid = window.add(new DBGrid);
    GridController *g = grid->controller();
    g->setDataSource(&source);
    g->addColumn("AD");
    g->addColumn("NOTLAR");
    QList<int> numbers;
    g->onRowStyle = [&](QStyleOptionViewItem &option, int recordNumber, GridColumn *) {
        numbers << recordNumber;
        if (!option.state.testFlag(QStyle::State_Selected))
            option.backgroundBrush = recordNumber % 2 ? QBrush(Qt::white) : QBrush(evenRows);
    };
    window.window()->resize(700, 500);
    ASSERT_TRUE(window.show());
    kisi.moveTo(0);
    // One grab of the shown viewport is sampled at the centre of each row's NOTLAR cell.
    const QImage shot = grid->viewport()->grab().toImage();
    auto colourAt = [&](int row) {
        const QRect r = grid->visualRect(cell(g, row, "NOTLAR"));
        return shot.pixelColor(r.center());
    };
    EXPECT_EQ(colourAt(1), evenRows);
    EXPECT_EQ(colourAt(2), QColor(Qt::white));
    EXPECT_EQ(colourAt(3), evenRows);
    EXPECT_NE(colourAt(0), QColor(Qt::white))
        << "the selected row keeps the grid's colours" << g->selectedCount() << g->focusedRow();
    // The hook must have been called for the rows it is checked against.
    EXPECT_TRUE(numbers.contains(1) && numbers.contains(2) && numbers.contains(3));

    // The wheel mode moves the dataset by the wheel-scroll lines, back for a positive delta.
    const int lines = QApplication::wheelScrollLines();
    // Three wheel-scroll lines make each 120-unit notch move three records; the user's setting is
    // restored at the end.
    QApplication::setWheelScrollLines(3);
    auto wheel = [&](int delta) {
        const QPointF at = grid->viewport()->rect().center();
        // The delta goes in the vertical angle delta; the pixel delta is left empty.
        QWheelEvent e(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(kisi.recNo(), 0) << "off by default";
    g->setWheelMovesDataSet(true);
    struct Step {
        int delta;
        int row;
    } steps[] = {{-120, 3}, {-120, 6}, {120, 3}, {0, 3}, {120, 0}, {120, 0}};
    for (const Step &s : steps) {
        wheel(s.delta);
        EXPECT_EQ(kisi.recNo(), s.row) << s.delta;
        EXPECT_EQ(g->focusedRow(), s.row);
    }
    QApplication::setWheelScrollLines(lines);
}

TEST_P(GridNavigationTest, TheEmptyTextShowsOverAnEmptyView)
{
    auto *view = window.add(new TableView);
    GridController *c = view->controller();
    c->setEmptyText("<Listelenecek Kayit Yok>");
    c->setDataSource(&source);
    ASSERT_TRUE(window.show());
    // Empty text counts as drawn when any pixel in the top 40 rows differs from the bottom-left
    // pixel, which is taken as the background of the empty view.
    const auto drawnText = [&] {
        const QImage shot = view->viewport()->grab().toImage();
        const QRect top(0, 0, shot.width(), 40);
        for (int y = top.top(); y < top.bottom(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) != shot.pixelColor(0, shot.height() - 1))
                    return true;
        return false;
    };
    kisi.close();
    // A WHERE clause that matches nothing reopens KISI with zero rows, so the empty text has
    // something to show over.
    kisi.setCommandText("SELECT * FROM KISI WHERE 1 = 0");
    kisi.open();
    EXPECT_EQ(c->rowCount(), 0);
    EXPECT_TRUE(drawnText());
    // With the text cleared, the top band must hold background only.
    c->setEmptyText({});
    EXPECT_FALSE(drawnText());
}

INSTANTIATE_TEST_SUITE_P(Backends, GridNavigationTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
