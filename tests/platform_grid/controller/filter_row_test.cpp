// The filter row: editors lined up with their columns, the info text, what a committed editor
// sets in a collecting view, the per-column editor hook, and the operations the list window
// calls (focusing the row, opening the focused column's editor, the key hook, setting and
// committing a value); sorting and selection never see the row.
#include "filter_fixture.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/grid/editors/lookup_combo.h"
#include "qt_print.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace nv::grid;
using Op = FilterOperator;

namespace
{

class FilterRowTest : public gridtest::FilterViewTest
{
protected:
    // Each visible column's editor covers its section under the title row.
    void expectLinedUp(const char *when)
    {
        // The label tags every failure below, so a failed check names the stage it came from, such
        // as "after a move".
        SCOPED_TRACE(when);
        auto *header = static_cast<GridHeader *>(c->header());
        for (GridColumn *col : c->visibleColumns()) {
            QWidget *e = row->editor(col);
            ASSERT_NE(e, nullptr) << col->fieldName().toStdString();
            // sectionOf gives the logical section, and sectionViewportPosition follows moves and
            // horizontal scrolling, so the same checks hold at every stage.
            const int section = c->sectionOf(col);
            EXPECT_EQ(e->parentWidget(), header->viewport());
            EXPECT_EQ(e->x(), header->sectionViewportPosition(section))
                << col->fieldName().toStdString();
            // An editor is one pixel narrower than its section: a 150-pixel column gives a
            // 149-pixel editor.
            EXPECT_EQ(e->width(), header->sectionSize(section) - 1);
            // Editors start right under the title row, in the extra height the header adds for the
            // row.
            EXPECT_EQ(e->y(), header->titleRowHeight());
            EXPECT_TRUE(e->isVisible());
        }
    }
    // Looks the field up in the last filter told. It gives null when nothing was told yet, or when
    // that filter holds no condition on the field.
    const FilterCondition *toldCondition(const QString &field) const
    {
        return told.isEmpty() ? nullptr : told.last().root().findCondition(field);
    }
};

TEST_P(FilterRowTest, EditorsFollowTheirColumnsInBothViews)
{
    // Both view kinds run in one test. The view is deleted at the end of each pass, so the second
    // makeView starts from nothing.
    for (auto kind : {gridtest::ViewKind::Table, gridtest::ViewKind::Plain}) {
        SCOPED_TRACE(kind == gridtest::ViewKind::Table ? "table view" : "plain grid");
        makeView(kind);
        auto *header = static_cast<GridHeader *>(c->header());
        // The header's height is the title row plus the filter row, so a shown row adds exactly
        // its own height.
        EXPECT_EQ(header->height(), header->titleRowHeight() + row->height())
            << "the header makes room for the row";
        // Focusing the row shows its editors, which expectLinedUp requires to be visible.
        row->focus();
        expectLinedUp("shown");
        // Widening AD moves the editors of every column to its right as well.
        c->columnByFieldName("AD")->setWidth(150);
        expectLinedUp("after a resize");
        // TARIH moves to visual position 0 while keeping its logical section, so sectionOf still
        // finds it.
        header->moveSection(header->visualIndex(c->sectionOf(column("TARIH"))), 0);
        EXPECT_EQ(c->visibleColumns().first(), column("TARIH"));
        expectLinedUp("after a move");
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        // Lets the scroll reach the header before the positions are read.
        QCoreApplication::processEvents();
        // Without a real scroll the positions would equal the unscrolled ones, and the check after
        // it would prove nothing.
        ASSERT_GT(view->horizontalScrollBar()->value(), 0);
        expectLinedUp("after scrolling");
        column("TEL")->setVisible(false);
        // A hidden column keeps its editor, but the editor is hidden.
        EXPECT_FALSE(row->editor(column("TEL"))->isVisible());
        row->setVisible(false);
        EXPECT_EQ(header->height(), header->titleRowHeight());
        // Hiding the row drops its editors, so editor() gives null and the header shrinks back to
        // the title row.
        EXPECT_EQ(row->editor(column("AD")), nullptr);
        // Deletes whatever top widget makeView built for this kind, which is the view itself or
        // its parent, and the view goes with a deleted parent.
        delete (view->parentWidget() == window.window() ? view : view->parentWidget());
    }
}

// The controller frees its columns before the header counts its sections again: the row must
// not lay out editors of columns gone.
TEST_P(FilterRowTest, ColumnsMadeAgainWhileTheRowIsShown)
{
    makeView(gridtest::ViewKind::Table);
    row->focus();
    // Making the columns again while the row is shown replaces the column objects. AD must be
    // found anew before it is resized.
    c->createColumnsFromFields();
    ASSERT_NE(c->columnByFieldName("AD"), nullptr);
    c->columnByFieldName("AD")->setWidth(140);
    // Lets queued header work run before the positions are checked.
    QCoreApplication::processEvents();
    expectLinedUp("after the columns were made again");
    // Clearing and then making the columns again means the editors must follow column objects that
    // did not exist when the row was focused.
    c->clearColumns();
    QCoreApplication::processEvents();
    c->createColumnsFromFields();
    expectLinedUp("after clearing and making them again");
}

TEST_P(FilterRowTest, TheInfoTextShowsWhileTheRowHoldsNothing)
{
    makeView(gridtest::ViewKind::Table);
    // With no condition held, the info text is shown in place of the editors.
    row->setInfoText(QString::fromUtf8("Filtrelemek için burayi kullaniniz"));
    EXPECT_TRUE(row->infoTextShown());
    EXPECT_FALSE(row->editor(column("AD"))->isVisible());
    // The row publishes its info text as a text slot of kind InfoText, and setting the slot writes
    // back into the row.
    const QList<nv::ui::TextSlot> texts = c->textSlots();
    const auto info = std::find_if(texts.begin(), texts.end(), [](const nv::ui::TextSlot &s) {
        return s.kind == nv::ui::TextSlotKind::InfoText;
    });
    ASSERT_NE(info, texts.end());
    EXPECT_EQ(info->texts, QStringList{QString::fromUtf8("Filtrelemek için burayi kullaniniz")});
    info->set({"Use this to filter"});
    EXPECT_EQ(row->infoText(), "Use this to filter");

    // A click on the text opens the editor under it.
    auto *header = static_cast<GridHeader *>(c->header());
    const int adSection = c->sectionOf(column("AD"));
    // Clicks 5 pixels into AD's section, halfway down the filter row under the title row.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(adSection) + 5,
                             header->titleRowHeight() + row->height() / 2));
    EXPECT_FALSE(row->infoTextShown());
    EXPECT_TRUE(row->isEditing());
    EXPECT_EQ(row->focusedColumn(), column("AD"));
    typeInFilter("AD", "v");
    // Leaving takes the focus off the row. Because AD holds "v", the info text stays hidden.
    window.leave();
    EXPECT_FALSE(row->isFocused());
    EXPECT_FALSE(row->infoTextShown()) << "the row holds a condition";
    // Emptying AD removes the only condition, so leaving shows the text again.
    typeInFilter("AD", "");
    window.leave();
    EXPECT_TRUE(row->infoTextShown());
}

TEST_P(FilterRowTest, ACollectingViewTellsTheConditionsAndKeepsItsRows)
{
    makeView(gridtest::ViewKind::Table);
    // In Collect mode the row reports each filter through told and leaves the model's rows as they
    // are, as the checks further down show.
    c->filter()->setMode(GridFilter::Mode::Collect);
    // Moves to record 1 so the later checks show that committing conditions neither moves nor
    // edits the dataset.
    kisi.moveTo(1);
    typeInFilter("AD", "ank");
    ASSERT_EQ(told.size(), 1);
    const FilterCondition *ad = toldCondition("AD");
    ASSERT_NE(ad, nullptr);
    // Text in a text column becomes a Like condition with "%" appended: "ank" gives "ank%".
    EXPECT_EQ(ad->op, Op::Like);
    EXPECT_EQ(ad->value, QVariant("ank%"));
    EXPECT_EQ(ad->column, column("AD"));
    EXPECT_TRUE(told.last().isActive());
    EXPECT_EQ(told.last().root().logic, FilterLogic::And);

    typeInFilter("ADET", "5");
    ASSERT_EQ(told.size(), 2);
    const FilterCondition *adet = toldCondition("ADET");
    ASSERT_NE(adet, nullptr);
    // Text in a number column becomes an Equal condition on an integer: "5" gives qint64(5).
    EXPECT_EQ(adet->op, Op::Equal);
    EXPECT_EQ(adet->value, QVariant(qint64(5)));
    EXPECT_NE(toldCondition("AD"), nullptr) << "the row's conditions form one and list";
    // Each condition is put in parentheses and the conditions are joined with AND.
    EXPECT_EQ(told.last().filterText(), "(AD LIKE 'ank%') AND (ADET = 5)");

    row->setFocusedColumn(column("TARIH"));
    // showEditor opens the editor of the row's focused column, here the date editor.
    row->showEditor();
    auto *date = dynamic_cast<EmptyableDateEdit *>(row->editor(column("TARIH")));
    ASSERT_NE(date, nullptr);
    date->setValue(QDate(2024, 3, 5)); // picked from the calendar
    QTest::keyClick(date, Qt::Key_Return);
    ASSERT_EQ(told.size(), 3);
    const FilterCondition *tarih = toldCondition("TARIH");
    ASSERT_NE(tarih, nullptr);
    EXPECT_EQ(tarih->op, Op::Equal);
    // A date becomes Equal on a date-time at midnight: 2024-03-05 gives 2024-03-05 00:00.
    EXPECT_EQ(tarih->value, QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))));

    EXPECT_EQ(c->rowCount(), 3) << "the model's rows stay";
    EXPECT_EQ(kisi.recordCount(), 3);
    EXPECT_EQ(kisi.recNo(), 1);
    EXPECT_EQ(kisi.state(), nv::db::DataSetState::Browse);

    // An emptied AD is committed, making the fourth filter told, with AD's condition gone and
    // ADET's kept.
    typeInFilter("AD", "");
    ASSERT_EQ(told.size(), 4);
    EXPECT_EQ(toldCondition("AD"), nullptr) << "an emptied editor removes its condition";
    EXPECT_NE(toldCondition("ADET"), nullptr);
    // Enter on "5" again finds no change, so no fifth filter is told.
    typeInFilter("ADET", "5");
    EXPECT_EQ(told.size(), 4) << "Enter on an unchanged editor tells nothing";
}

// The list window's handler reopens the list on the server's filter inside the signal.
TEST_P(FilterRowTest, TheListReopenedInTheHandlerKeepsTheRow)
{
    makeView(gridtest::ViewKind::Table);
    c->filter()->setMode(GridFilter::Mode::Collect);
    // Mirrors a handler that reopens the dataset on a new query while beforeChange is still being
    // emitted.
    QObject::connect(c->filter(), &GridFilter::beforeChange, c, [this] {
        kisi.close();
        kisi.setCommandText("SELECT * FROM KISI WHERE AD LIKE 'a%' ORDER BY ID");
        kisi.open();
    });
    typeInFilter("AD", "a");
    ASSERT_EQ(told.size(), 1);
    // Only the names the reopened query returns are shown.
    EXPECT_EQ(shownNames(), QStringList({"ali", "ayse"}));
    QWidget *ad = row->editor(column("AD"));
    ASSERT_NE(ad, nullptr);
    // The editor keeps both its focus and its typed text through the reopen.
    EXPECT_TRUE(ad->hasFocus()) << "the editor typed in stays open";
    EXPECT_EQ(qobject_cast<QLineEdit *>(ad)->text(), "a");
    EXPECT_TRUE(row->isFocused());
    row->focus();
    expectLinedUp("after the reopen");
    // The next commit still carries AD's condition, so the row's conditions survived the reopen.
    typeInFilter("ADET", "3");
    EXPECT_EQ(told.size(), 2);
    EXPECT_NE(told.last().root().findCondition("AD"), nullptr);
}

TEST_P(FilterRowTest, ATextOfNoValueSetsNothingAndIsMarked)
{
    makeView(gridtest::ViewKind::Table);
    // Without Collect mode, a commit filters the view: ADET = 3 leaves only "ali".
    typeInFilter("ADET", "3");
    ASSERT_EQ(told.size(), 1);
    // "12a" does not read as an integer, so nothing is told and the editor is marked with a
    // tooltip instead.
    typeInFilter("ADET", "12a");
    EXPECT_EQ(told.size(), 1) << "nothing filtered on a half-read value";
    EXPECT_TRUE(row->isEditorInvalid(column("ADET")));
    EXPECT_FALSE(row->editor(column("ADET"))->toolTip().isEmpty());
    EXPECT_EQ(shownNames(), QStringList{"ali"}) << "the last good condition stands";
    window.leave();
    // Leaving keeps the text that failed to read, so the user can correct it.
    EXPECT_EQ(qobject_cast<QLineEdit *>(row->editor(column("ADET")))->text(), "12a")
        << "the typed text is kept";
    // A value that reads clears the mark and filters again: 4 leaves "veli".
    typeInFilter("ADET", "4");
    EXPECT_FALSE(row->isEditorInvalid(column("ADET")));
    EXPECT_EQ(shownNames(), QStringList{"veli"});
}

TEST_P(FilterRowTest, TheEditorHookGivesALookupColumnAPlainEditor)
{
    makeView(gridtest::ViewKind::Table);
    row->focus();
    // Without the hook, a lookup column gets a LookupCombo.
    EXPECT_NE(qobject_cast<LookupCombo *>(row->editor(column("ULKEADI"))), nullptr);
    QStringList asked;
    // refresh calls the hook for each column. It switches lookup columns to a text editor, turns
    // incremental search off everywhere, and throws for TEL.
    row->onGetPropertiesForEdit = [&](GridColumn *col, FilterEditorProperties &p) {
        asked << col->fieldName();
        if (col->field()->lookup)
            p.kind = EditorKind::Text;
        p.incrementalSearch = false;
        if (col->fieldName() == "TEL")
            throw std::runtime_error("ignored");
    };
    // refresh applies the hook's properties to the editors again.
    row->refresh();
    EXPECT_TRUE(asked.contains("ULKEADI"));
    // The exception thrown for TEL does not escape refresh, and TEL's editor is left in place.
    EXPECT_NE(row->editor(column("TEL")), nullptr) << "a failing hook leaves the editor as it is";
    EXPECT_FALSE(row->editorProperties(column("AD")).incrementalSearch);
    ASSERT_NE(qobject_cast<QLineEdit *>(row->editor(column("ULKEADI"))), nullptr);
    // As a text editor, the lookup column filters with Like on the typed text plus "%".
    typeInFilter("ULKEADI", QString::fromUtf8("Tür"));
    const FilterCondition *c1 = toldCondition("ULKEADI");
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->op, Op::Like);
    EXPECT_EQ(c1->value, QVariant(QString::fromUtf8("Tür%")));
    EXPECT_EQ(shownNames(), QStringList{"ali"});
}

// As the list window drives it: the row focused at show time, the focused column's editor
// opened when the focused column changes, a date editor's Down taken by the key hook, which
// sets and commits the next day; Enter commits a changed editor.
TEST_P(FilterRowTest, TheListWindowsOperationsOnTheRow)
{
    makeView(gridtest::ViewKind::Table);
    c->filter()->setMode(GridFilter::Mode::Collect);
    // Opens the editor when the focused column changes while the row is focused but not editing,
    // as the list window does.
    QObject::connect(c, &GridController::focusedItemChanged, c, [this] {
        if (row->isFocused() && !row->isEditing())
            row->showEditor();
    });
    QList<int> hookKeys;
    // Acts only on filter date editors. Up and Down step one day, set the value and commit it, and
    // key = 0 keeps the date edit from handling the key itself.
    c->onEditKeyDown = [&](GridColumn *col, QWidget *editor, int &key, Qt::KeyboardModifiers) {
        hookKeys << key;
        if (!row->isFilterEditor(editor) || !dynamic_cast<EmptyableDateEdit *>(editor))
            return;
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const QVariant now = row->editorValue(col);
            const int step = key == Qt::Key_Down ? 1 : -1;
            // An empty editor steps from today, so the first Down gives tomorrow.
            const QDate base = now.isNull() ? QDate::currentDate() : now.toDate();
            row->setEditorValue(col, base.addDays(step));
            row->commitEditor(col);
            key = 0;
        }
    };

    row->focus();
    EXPECT_TRUE(row->isFocused());
    EXPECT_FALSE(row->isEditing());
    // Changing the focused column emits focusedItemChanged, and the handler above opens TARIH's
    // editor.
    c->setFocusedColumn(column("TARIH"));
    EXPECT_EQ(c->focusedColumn(), column("TARIH"));
    ASSERT_TRUE(row->isEditing()) << "the handler opened the editor";
    QWidget *date = row->editor(column("TARIH"));
    EXPECT_TRUE(date->hasFocus());

    // Down from an empty editor commits tomorrow at midnight. Up then commits today.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(told.size(), 1) << "the hook set and committed the day";
    EXPECT_EQ(told.last().root().findCondition("TARIH")->value,
              QVariant(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told.last().root().findCondition("TARIH")->value,
              QVariant(QDateTime(QDate::currentDate(), QTime(0, 0))));
    EXPECT_TRUE(hookKeys.contains(Qt::Key_Down));

    // Enter commits a changed editor and goes no further.
    row->setFocusedColumn(column("AD"));
    EXPECT_TRUE(row->editor(column("AD"))->hasFocus());
    // Setting the value marks the editor modified without committing it.
    row->setEditorValue(column("AD"), "ve");
    EXPECT_TRUE(row->isEditorModified(column("AD")));
    // Return commits the changed value, making the third filter told, and clears the modified
    // mark.
    QTest::keyClick(row->editor(column("AD")), Qt::Key_Return);
    ASSERT_EQ(told.size(), 3);
    EXPECT_FALSE(row->isEditorModified(column("AD")));

    // Escape puts back the committed value and closes the editor; the row stays focused.
    QTest::keyClicks(row->editor(column("AD")), "xx");
    // Escape drops "xx" and puts back the committed "ve" without telling anything.
    QTest::keyClick(row->editor(column("AD")), Qt::Key_Escape);
    EXPECT_EQ(qobject_cast<QLineEdit *>(row->editor(column("AD")))->text(), "ve");
    EXPECT_FALSE(row->isEditing());
    EXPECT_TRUE(row->isFocused());
    EXPECT_EQ(told.size(), 3);

    // Typed into the view while the row is focused, the text goes to the focused editor.
    QTest::keyClicks(view, "l");
    EXPECT_TRUE(row->isEditing());
    EXPECT_EQ(qobject_cast<QLineEdit *>(row->editor(column("AD")))->text(), "vel");
    // Down in a text editor commits and leaves the row for the data rows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_FALSE(row->isFocused());
    EXPECT_EQ(told.size(), 4);
    EXPECT_EQ(told.last().root().findCondition("AD")->value, QVariant("vel%"));
    EXPECT_EQ(c->focusedColumn(), column("AD"));
}

TEST_P(FilterRowTest, SortingAndSelectionNeverSeeTheRow)
{
    makeView(gridtest::ViewKind::Table);
    c->filter()->setMode(GridFilter::Mode::Collect);
    // Sets up a sort and a selection first, so the checks below can show that neither changes.
    c->setMultiSelect(true);
    c->setSorting({{"AD", SortOrder::Desc}});
    c->setRowSelected(kisi.rowIdAt(2), true);
    const QList<qint64> selected = c->selectedRowIds();
    QSignalSpy sorts(c, &GridController::sortingChanged);
    auto *header = static_cast<GridHeader *>(c->header());
    const int section = c->sectionOf(column("ADET"));
    // Clicks 3 pixels below the title row inside ADET's section. That is on the filter row, so it
    // focuses the row's column and does not sort.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(section) + 5, header->titleRowHeight() + 3));
    EXPECT_EQ(row->focusedColumn(), column("ADET"));
    typeInFilter("ADET", "3");
    // Neither sorting nor selection changes, and the model gains no row or column for the filter
    // row.
    EXPECT_EQ(sorts.count(), 0);
    EXPECT_EQ(c->sorting().size(), 1);
    EXPECT_EQ(c->selectedRowIds(), selected);
    EXPECT_EQ(c->model()->rowCount(), 3);
    EXPECT_EQ(c->model()->columnCount(), kisi.fieldCount());
}

// Each test runs once for every back end in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, FilterRowTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
