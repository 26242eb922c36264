// The reporting features of the table view over a real table of sales: column identity, editor
// properties by class name, cell clicks and painting, best fit, grouping, summaries, hit tests
// and the layout store's grouping.
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_bands.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_delegate.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/grid/layouts/grid_layout_store.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QVBoxLayout>

using namespace nv::grid;
using nv::db::FieldKind;

namespace
{

// Builds a QString from a UTF-8 source literal, which keeps letters such as ç and İ intact.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// Editor properties as a designer stores them: a class name, a display format and, for date
// editors, whether the time is shown.
EditorProperties props(const char *className, const char *format = "", bool dateAndTime = false)
{
    EditorProperties p;
    p.className = className;
    p.displayFormat = format;
    p.dateAndTime = dateAndTime;
    return p;
}

class GridReportTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    // For each back end this creates a SATIS table of six sales and an EVETHAYIR table that maps 0
    // and 1 to words. It then puts a TableView named DBG in a 700×500 window over the opened
    // dataset. The window is not shown here; tests that need focus or mouse input call show.
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
        conn.setConnectionString(db->connectionString());
        conn.open();
        const nv::db::Dialect &d = conn.dialect();
        conn.execute("CREATE TABLE SATIS (ID " + d.autoIncrementKey() + ", SEHIR " +
                     d.columnType(FieldKind::WideString, 30) + ", AD " +
                     d.columnType(FieldKind::WideString, 30) + ", TARIH " +
                     d.columnType(FieldKind::DateTime) + ", TUTAR " +
                     d.columnType(FieldKind::BCD) + ", BAYRAK " +
                     d.columnType(FieldKind::Integer) + ")");
        conn.execute("CREATE TABLE EVETHAYIR (KODU INTEGER PRIMARY KEY, ADI " +
                     d.columnType(FieldKind::WideString, 10) + ")");
        conn.execute(u8("INSERT INTO EVETHAYIR VALUES (0, 'Hayır'), (1, 'Evet')"));
        const QString insert = "INSERT INTO SATIS (SEHIR, AD, TARIH, TUTAR, BAYRAK) "
                               "VALUES (:S, :A, :T, :U, :B)";
        struct Row {
            const char *city, *name;
            QVariant when, amount, flag;
        };
        const QDate day(2024, 3, 1);
        // The rows in ID order are Ankara 1234.5, İzmir 20.25, Istanbul with no amount, Ankara
        // 5.0, İzmir with no amount, and Çorum with every value but its names null. The sums the
        // tests expect follow from these amounts.
        const Row rows[] = {
            {"Ankara", "ali", QDateTime(day, QTime(10, 0)), 1234.5, 1},
            {"İzmir", "Çiçek", QDateTime(day.addDays(1), QTime(11, 30)), 20.25, 0},
            {"Istanbul", "veli", QDateTime(day.addDays(2), QTime(9, 15)), QVariant(), 1},
            {"Ankara", "ayşe", QDateTime(day.addDays(3), QTime(8, 0)), 5.0, 0},
            {"İzmir", "can", QDateTime(day.addDays(4), QTime(12, 0)), QVariant(), 1},
            {"Çorum", "zeki", QVariant(), QVariant(), QVariant()},
        };
        for (const Row &r : rows)
            conn.execute(insert, {{"S", u8(r.city)},
                                  {"A", u8(r.name)},
                                  {"T", r.when},
                                  {"U", r.amount},
                                  {"B", r.flag}});
        sales.setConnection(&conn);
        sales.setCommandText("SELECT * FROM SATIS ORDER BY ID");
        sales.setUpdateTable("SATIS");
        sales.open();
        source.setDataSet(&sales);
        window.resize(700, 500);
        new QVBoxLayout(&window);
        view = new TableView;
        // DBG is the section name the layout store writes and reads for this view.
        view->setObjectName("DBG");
        window.layout()->addWidget(view);
        c = view->controller();
        c->setDataSource(&source);
    }

    void show()
    {
        window.show();
        window.activateWindow();
        // Focus, mouse and key tests need an active window, so the test stops here if the window
        // never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The texts a column shows in the order of the sorting proxy.
    QString text(int row, const QString &field) const
    {
        QStyleOptionViewItem option;
        // textOf fills the option the delegate would paint with, so the result is the formatted
        // text the cell shows.
        c->delegate()->textOf(option, c->viewIndex(row, c->sectionOf(c->columnByFieldName(field))));
        return option.text;
    }
    // The top-level group rows' values.
    QStringList groupValues(const QModelIndex &parent = {}) const
    {
        QStringList out;
        const QAbstractItemModel *m = view->model();
        // Only rows that the controller reports as groups are listed, so records and footer rows
        // under the same parent are skipped.
        for (int r = 0; r < m->rowCount(parent); ++r)
            if (c->groupOf(m->index(r, 0, parent)))
                out << m->index(r, 0, parent).data().toString();
        return out;
    }
    static QStringList groupValuesOf(const TableView &v)
    {
        QStringList out;
        for (int r = 0; r < v.model()->rowCount(); ++r)
            if (v.controller()->groupOf(v.model()->index(r, 0)))
                out << v.model()->index(r, 0).data().toString();
        return out;
    }
    QModelIndex groupIndex(const QString &value) const
    {
        // Searches top-level rows only and returns an invalid index when no row's first column has
        // the value.
        const QAbstractItemModel *m = view->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == value)
                return m->index(r, 0);
        return {};
    }
    QStringList namesUnder(const QModelIndex &group) const
    {
        QStringList out;
        // Reads the AD column and keeps only the rows rowOf maps to a record, a value of 0 or
        // more, so group and footer rows are left out.
        const int ad = c->sectionOf(c->columnByFieldName("AD"));
        for (int r = 0; r < view->model()->rowCount(group); ++r) {
            const QModelIndex i = view->model()->index(r, ad, group);
            if (c->rowOf(i) >= 0)
                out << i.data().toString();
        }
        return out;
    }
    // Groups on one level, by the city column.
    void groupByCity() { c->setGrouping({c->columnByFieldName("SEHIR")}); }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    nv::db::Connection conn;
    nv::db::DataSet sales;
    DataSource source;
    QWidget window;
    TableView *view = nullptr;
    GridController *c = nullptr;
};

TEST_P(GridReportTest, ColumnIdentityNamesAndFieldlessColumns)
{
    c->clearColumns();
    GridColumn *ad = c->addColumn("AD");
    GridColumn *city = c->addColumn("SEHIR");
    GridColumn *amount = c->addColumn("TUTAR");
    // Column ids rise in the order the columns are added.
    EXPECT_LT(ad->id(), city->id());
    EXPECT_LT(city->id(), amount->id());
    const int removed = city->id();
    c->removeColumn(city);
    GridColumn *again = c->addColumn("SEHIR");
    // A removed id is not reused: the re-added column gets a new, higher id, and the old id finds
    // nothing.
    EXPECT_GT(again->id(), amount->id());
    EXPECT_EQ(c->columnById(removed), nullptr);
    EXPECT_EQ(c->columnById(again->id()), again);

    // A second view of the same window: names unique across both.
    auto *other = new TableView;
    window.layout()->addWidget(other);
    GridColumn *ad2 = other->controller()->addColumn("AD");
    // Object names must differ even when case is ignored, across both views in the window.
    EXPECT_NE(ad2->objectName().toUpper(), ad->objectName().toUpper());
    EXPECT_EQ(other->controller()->columnByName(ad2->objectName()), ad2);
    // Lookup by name ignores case.
    EXPECT_EQ(c->columnByName(ad->objectName().toLower()), ad);

    // A column whose field left the data stays until removed, found by name.
    GridColumn *gone = c->addColumn("YOK");
    // A column for a field the dataset does not have keeps a null field and is still found by its
    // name.
    EXPECT_EQ(gone->field(), nullptr);
    EXPECT_EQ(c->columnByName("YOK"), gone);
    gone->setTag(7);
    gone->setHeaderHint("ipucu");
    EXPECT_EQ(gone->tag(), 7);
    EXPECT_EQ(gone->headerHint(), "ipucu");
    c->removeColumn(gone);
    EXPECT_EQ(c->columnByName("YOK"), nullptr);
}

TEST_P(GridReportTest, EditorPropertiesByClassName)
{
    nv::db::DataSet yesNo;
    yesNo.setConnection(&conn);
    yesNo.setCommandText("SELECT * FROM EVETHAYIR ORDER BY KODU");
    yesNo.open();
    DataSource yesNoSource;
    yesNoSource.setDataSet(&yesNo);

    struct Case {
        const char *name;
        const char *field;
        EditorProperties props;
        EditorKind kind;
        QString row0; // text of the first row
    };
    const EditorProperties currency = props("TcxCurrencyEditProperties", "#,##0.00");
    const EditorProperties date = props("TcxDateEditProperties", "dd.MM.yyyy");
    const EditorProperties dateTime = props("TcxDateEditProperties", "dd.MM.yyyy hh:nn", true);
    EditorProperties lookup = props("TcxLookupComboBoxProperties");
    lookup.keyFieldNames = "KODU";
    lookup.listFieldNames = "ADI";
    EditorProperties check = props("TcxCheckBoxProperties");
    check.valueChecked = "1";
    check.valueUnchecked = "0";
    // Row 0 is the first Ankara sale: 1234.5 in the Turkish number format, 2024-03-01 10:00, and
    // flag 1, which the lookup maps to its ADI. The unknown class falls back to the Auto kind and
    // the plain text.
    const Case cases[] = {
        {"currency", "TUTAR", currency, EditorKind::Currency, "1.234,50"},
        {"date", "TARIH", date, EditorKind::Date, "01.03.2024"},
        {"date and time", "TARIH", dateTime, EditorKind::Date, "01.03.2024 10:00"},
        {"lookup", "BAYRAK", lookup, EditorKind::LookupCombo, "Evet"},
        {"text", "AD", props("TcxTextEditProperties"), EditorKind::Text, "ali"},
        {"unknown", "AD", props("TcxSpinEditProperties"), EditorKind::Auto, "ali"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        GridColumn *col = c->columnByFieldName(k.field);
        ASSERT_NE(col, nullptr);
        // The yes/no source is used only by the lookup case; the others ignore it.
        col->setProperties(k.props, &yesNoSource);
        EXPECT_EQ(col->editorKind(), k.kind);
        EXPECT_EQ(text(0, k.field), k.row0);
    }
    // The display format went to the field too; the unknown class left no properties.
    EXPECT_EQ(sales.findField("TUTAR")->displayFormat, "#,##0.00");
    EXPECT_TRUE(c->columnByFieldName("AD")->properties().className.isEmpty());
    // The currency editor right-aligns the column it was set on.
    EXPECT_EQ(c->columnByFieldName("TUTAR")->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    // Check values "1"/"0" without the grey state: a null shows unchecked, a click stores 1/0.
    GridColumn *flag = c->columnByFieldName("BAYRAK");
    flag->setProperties(check);
    EXPECT_EQ(flag->effectiveEditorKind(), EditorKind::CheckBox);
    EXPECT_TRUE(flag->checkedValue(1));
    EXPECT_FALSE(flag->checkedValue(0));
    // Without the grey state a null is read as unchecked, not as a third state.
    EXPECT_FALSE(flag->checkedValue(QVariant()));
    EXPECT_EQ(flag->checkValueFor(true).toString(), "1");
    EXPECT_EQ(flag->checkValueFor(false).toString(), "0");

    // The three alignments of the editor go to the cells.
    for (Qt::Alignment a : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        EditorProperties p = props("TcxTextEditProperties");
        p.alignment = a | Qt::AlignVCenter;
        GridColumn *ad = c->columnByFieldName("AD");
        ad->setProperties(p);
        QStyleOptionViewItem option;
        c->delegate()->textOf(option, c->viewIndex(0, c->sectionOf(ad)));
        EXPECT_EQ(option.displayAlignment & Qt::AlignHorizontal_Mask, a);
    }
}

TEST_P(GridReportTest, CheckBoxWithoutGreyStoresTwoStates)
{
    GridColumn *flag = c->columnByFieldName("BAYRAK");
    EditorProperties check = props("TcxCheckBoxProperties");
    check.valueChecked = "1";
    check.valueUnchecked = "0";
    flag->setProperties(check);
    show();
    // Çorum's flag is null: unchecked, and a click stores 1, a second one 0.
    const QModelIndex cell = c->viewIndex(5, c->sectionOf(flag));
    view->setCurrentIndex(cell);
    // Each pass clicks once and reads the stored value straight from the dataset field.
    for (int expected : {1, 0}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        EXPECT_EQ(sales.fieldByName("BAYRAK")->value().toInt(), expected);
        EXPECT_FALSE(sales.fieldByName("BAYRAK")->value().isNull());
    }
}

TEST_P(GridReportTest, CellClicksPaintingHookAndSelectionWithoutFocus)
{
    c->setEditing(false); // no editor opens over the cells drawn
    show();
    QSignalSpy clicks(c, &GridController::cellClicked);
    const int ad = c->sectionOf(c->columnByFieldName("AD"));
    // Each click uses its own modifier, and cellClicked must report both the AD column and that
    // modifier.
    const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ControlModifier,
                                          Qt::ShiftModifier};
    c->setMultiSelect(true);
    for (int i = 0; i < 3; ++i) {
        const QModelIndex cell = c->viewIndex(i, ad);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods[i],
                          view->visualRect(cell).center());
    }
    ASSERT_EQ(clicks.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(clicks[i][0].value<GridColumn *>(), c->columnByFieldName("AD"));
        EXPECT_EQ(clicks[i][1].value<Qt::KeyboardModifiers>(), mods[i]);
    }

    // The hook fills the cells of AD only.
    c->clearSelection();
    // The hook paints the cell itself and sets done so the normal painting is skipped; cells of
    // other columns fall through to the delegate.
    c->onCellPaint = [](QPainter *p, const QStyleOptionViewItem &o, int, GridColumn *col,
                        bool &done) {
        if (col && col->fieldName().compare("AD", Qt::CaseInsensitive) == 0) {
            p->fillRect(o.rect, Qt::red);
            done = true;
        }
    };
    // The current cell is on row 3, away from row 1 where the pixels are read, so the focus frame
    // does not cover the sampled point.
    view->setCurrentIndex(c->viewIndex(3, ad));
    view->viewport()->repaint();
    const QImage shot = view->viewport()->grab().toImage();
    const QRect adCell = view->visualRect(c->viewIndex(1, ad));
    const QRect cityCell = view->visualRect(c->viewIndex(1, c->sectionOf(c->columnByFieldName("SEHIR"))));
    EXPECT_EQ(QColor(shot.pixel(adCell.center())), QColor(Qt::red));
    EXPECT_NE(QColor(shot.pixel(cityCell.center() + QPoint(0, 0))), QColor(Qt::red));

    // Selection shown without the focus.
    c->onCellPaint = nullptr;
    // The selection stays drawn after focus leaves, and whole rows are selected instead of single
    // cells.
    c->setHideSelection(false);
    c->setCellSelect(false);
    c->clearSelection();
    c->setFocusedRow(2);
    c->selectFocusedRow();
    // A spare edit takes the focus away from the view; the layout reparents it to the window.
    auto *spare = new QLineEdit(&window);
    window.layout()->addWidget(spare);
    spare->show();
    spare->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(view->hasFocus());
    view->viewport()->repaint();
    const QImage unfocused = view->viewport()->grab().toImage();
    const QRect selected = view->visualRect(c->viewIndex(2, c->sectionOf(c->columnByFieldName("SEHIR"))));
    // The pixel is read 2 px inside the cell to avoid the grid lines; an unfocused view must still
    // paint the active highlight colour.
    EXPECT_EQ(QColor(unfocused.pixel(selected.topLeft() + QPoint(2, 2))),
              view->palette().color(QPalette::Active, QPalette::Highlight));
}

TEST_P(GridReportTest, BestFitShowAllAndHideAll)
{
    GridColumn *ad = c->columnByFieldName("AD");
    const QFontMetrics fm(view->font());
    // The test takes the width of the İzmir sale's name as the longest text in AD.
    const int longest = fm.horizontalAdvance(u8("Çiçek"));
    ad->setWidth(10);
    // Best fit widens a 10 px column to at least the longest text.
    c->bestFit(ad);
    EXPECT_GE(ad->width(), longest);
    ad->setWidth(600);
    // Best fit also narrows a 600 px column while still fitting the longest text.
    c->bestFit(ad);
    EXPECT_LT(ad->width(), 600);
    EXPECT_GE(ad->width(), longest);

    c->hideAllColumns();
    EXPECT_TRUE(c->visibleColumns().isEmpty());
    c->showAllColumns();
    EXPECT_EQ(c->visibleColumns().size(), c->columnCount());
}

TEST_P(GridReportTest, IncrementalSearchByTurkishFolding)
{
    c->setEditing(false);
    c->setIncrementalSearch(true);
    show();
    const int ad = c->sectionOf(c->columnByFieldName("AD"));
    // The search starts from row 0 in the AD column.
    view->setCurrentIndex(c->viewIndex(0, ad));
    // Typed as the keyboard does (the test library takes no letters beyond ASCII).
    for (QChar ch : u8("çi")) {
        // Non-ASCII letters are sent with key code 0 and only their text; ASCII letters also carry
        // their upper-case key code.
        QKeyEvent press(QEvent::KeyPress, ch.unicode() < 128 ? ch.toUpper().unicode() : 0,
                        Qt::NoModifier, QString(ch));
        QApplication::sendEvent(view, &press);
    }
    EXPECT_EQ(c->searchText(), u8("çi"));
    // The search folds case the Turkish way, so a typed lower-case ç matches the İzmir sale at row
    // 1, and the dataset's cursor moves to that row.
    EXPECT_EQ(sales.fieldByName("AD")->value().toString(), u8("Çiçek"));
    QTest::keyClick(view, Qt::Key_Backspace);
    // Backspace drops the last letter, and the match stays on row 1.
    EXPECT_EQ(c->searchText(), u8("ç"));
    EXPECT_EQ(c->focusedRow(), 1);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(c->searchText().isEmpty());
    // Not found: the row and the text stay.
    QTest::keyClicks(view, "v");
    // v matches the Istanbul sale, which is row 2.
    EXPECT_EQ(c->focusedRow(), 2);
    QTest::keyClicks(view, "x");
    // x after v matches nothing, so the text stays v and the row stays.
    EXPECT_EQ(c->searchText(), "v");
    EXPECT_EQ(c->focusedRow(), 2);
    // A move ends it.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_TRUE(c->searchText().isEmpty());
}

TEST_P(GridReportTest, GroupingByOneAndTwoColumns)
{
    groupByCity();
    EXPECT_TRUE(c->isGrouped());
    // "İzmir" after "Istanbul" by the Turkish alphabet, "Çorum" after "Ankara".
    EXPECT_EQ(groupValues(), (QStringList{"Ankara", u8("Çorum"), "Istanbul", u8("İzmir")}));
    EXPECT_EQ(namesUnder(groupIndex("Ankara")), (QStringList{"ali", u8("ayşe")}));
    EXPECT_EQ(namesUnder(groupIndex(u8("İzmir"))), (QStringList{u8("Çiçek"), "can"}));
    // The grouped column leaves the columns shown, its visible flag stays.
    GridColumn *city = c->columnByFieldName("SEHIR");
    EXPECT_EQ(city->groupIndex(), 0);
    EXPECT_TRUE(city->visible());
    EXPECT_TRUE(c->visibleColumns().contains(city));
    // visibleColumns keeps the grouped column, but shownColumns and the header leave it out.
    EXPECT_FALSE(c->shownColumns().contains(city));
    EXPECT_TRUE(view->header()->isSectionHidden(c->sectionOf(city)));

    // Two levels: city, then flag.
    GridColumn *flag = c->columnByFieldName("BAYRAK");
    // Giving a second column group index 1 adds a second level under the city.
    flag->setGroupIndex(1);
    EXPECT_EQ(flag->groupIndex(), 1);
    EXPECT_EQ(c->groupedColumns(), (QList<GridColumn *>{city, flag}));
    // The Ankara sales have flags 1 and 0, so Ankara splits into two subgroups, sorted 0 then 1.
    EXPECT_EQ(groupValues(groupIndex("Ankara")), (QStringList{"0", "1"}));
    // The first Ankara subgroup, flag 0, holds only the Ankara sale of 5.0.
    const QModelIndex ankara0 = view->model()->index(0, 0, groupIndex("Ankara"));
    EXPECT_EQ(namesUnder(ankara0), QStringList{u8("ayşe")});

    c->expandAll();
    EXPECT_TRUE(view->isExpanded(groupIndex("Ankara")));
    EXPECT_TRUE(view->isExpanded(ankara0));
    c->collapseAll();
    EXPECT_FALSE(view->isExpanded(groupIndex("Ankara")));

    // Ctrl+A selects records only.
    c->setMultiSelect(true);
    c->expandAll();
    c->selectAll();
    // All six records are selected even though group rows are listed among them.
    EXPECT_EQ(c->selectedRowIds().size(), 6);

    // Taken out of the grouping: back among the columns shown.
    c->setGrouping({});
    EXPECT_FALSE(c->isGrouped());
    EXPECT_EQ(city->groupIndex(), -1);
    EXPECT_TRUE(c->shownColumns().contains(city));
    // Once ungrouped, the view is back on the plain sorting proxy.
    EXPECT_EQ(view->model(), static_cast<QAbstractItemModel *>(c->proxy()));
}

// Grouping and group sums set while the data is closed take effect when it opens, and stay
// (with the groups opened) over a reopen; set after the open they work the same.
TEST_P(GridReportTest, GroupingSurvivesTheOrderOfLayoutAndData)
{
    c->setGroupFootersVisible(true);
    // A group's footer is its last child row; the helper reads that row's first summary item.
    const auto groupSum = [&](const char *city) {
        QModelIndex g = groupIndex(u8(city));
        g = view->model()->index(view->model()->rowCount(g) - 1, 0, g);
        return c->groupText(g, SummaryPosition::GroupFooter, 0);
    };
    for (const bool layoutFirst : {true, false}) {
        SCOPED_TRACE(layoutFirst);
        // Each pass starts closed and ungrouped, with no group footer items.
        sales.close();
        c->setGrouping({});
        c->summary()->clear(SummaryPosition::GroupFooter);
        const auto design = [&] {
            groupByCity();
            c->summary()->setItems(SummaryPosition::GroupFooter,
                                   {{"TUTAR", SummaryKind::Sum, "#,##0.00"}});
        };
        if (layoutFirst)
            design();
        sales.open();
        if (!layoutFirst)
            design();
        ASSERT_TRUE(c->isGrouped());
        EXPECT_EQ(view->model(), static_cast<QAbstractItemModel *>(c->groupProxy()));
        EXPECT_EQ(groupValues(), (QStringList{"Ankara", u8("Çorum"), "Istanbul", u8("İzmir")}));
        EXPECT_EQ(namesUnder(groupIndex("Ankara")), (QStringList{"ali", u8("ayşe")}));
        // 1234.5 + 5.0 = 1239.5, which the format shows as 1.239,50.
        EXPECT_EQ(groupSum("Ankara"), "1.239,50");
        EXPECT_TRUE(view->header()->isSectionHidden(c->sectionOf(c->columnByFieldName("SEHIR"))));

        // Reopened: the same groups, the opened ones open again.
        c->expandAll();
        sales.close();
        sales.open();
        ASSERT_TRUE(c->isGrouped());
        EXPECT_EQ(view->model(), static_cast<QAbstractItemModel *>(c->groupProxy()));
        EXPECT_EQ(groupValues(), (QStringList{"Ankara", u8("Çorum"), "Istanbul", u8("İzmir")}));
        EXPECT_TRUE(view->isExpanded(groupIndex(u8("İzmir"))));
        // The only non-null İzmir amount is 20.25, so the sum is 20,25.
        EXPECT_EQ(groupSum("İzmir"), "20,25");
    }
}

TEST_P(GridReportTest, EditedRowMovesGroupAndSumsFollow)
{
    show();
    // The group row shows the Sum and then the Count of TUTAR in brackets after the group value.
    c->summary()->addItem(SummaryPosition::GroupRow, {"TUTAR", SummaryKind::Sum, "#,##0.00"});
    c->summary()->addItem(SummaryPosition::GroupRow, {"TUTAR", SummaryKind::Count, "0"});
    groupByCity();
    c->expandAll();
    // Ankara has 1234.5 + 5.0 over 2 rows.
    EXPECT_EQ(c->groupRowText(groupIndex("Ankara")), "SEHIR : Ankara (1.239,50, 2)");
    // ali goes to İzmir.
    ASSERT_TRUE(sales.locate("AD", "ali"));
    sales.edit();
    sales.fieldByName("SEHIR")->setValue(u8("İzmir"));
    sales.post();
    EXPECT_EQ(namesUnder(groupIndex("Ankara")), QStringList{u8("ayşe")});
    EXPECT_EQ(namesUnder(groupIndex(u8("İzmir"))), (QStringList{"ali", u8("Çiçek"), "can"}));
    // After the move İzmir holds 1234.5, 20.25 and a null, which gives 1254.75. The Count is 3, so
    // Count includes the row with a null amount.
    EXPECT_EQ(c->groupText(groupIndex(u8("İzmir")), SummaryPosition::GroupRow, 0), "1.254,75");
    EXPECT_EQ(c->groupText(groupIndex(u8("İzmir")), SummaryPosition::GroupRow, 1), "3");
    // The focused row stays the dataset's cursor.
    EXPECT_EQ(c->focusedRowId(), sales.rowId());
    // Deleted: gone from the group and the sums at once.
    sales.deleteRecord();
    // The deleted row is the one just moved, so İzmir drops back to 20.25.
    EXPECT_EQ(c->groupText(groupIndex(u8("İzmir")), SummaryPosition::GroupRow, 0), "20,25");
    // A separate connection checks that the delete reached the table: the six rows less one.
    nv::db::Connection other;
    other.setConnectionString(db->connectionString());
    QSqlQuery q = other.runQuery("SELECT COUNT(*) FROM SATIS", {}, true);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 5);
}

TEST_P(GridReportTest, GroupByBoxGroupsAndUngroupsByDrag)
{
    c->setGroupByBoxVisible(true);
    show();
    GroupByBox *box = c->groupByBox();
    ASSERT_TRUE(box->isVisible());
    GridHeader *header = view->gridHeader();
    // Presses 10 px into the title's section, then moves and releases over the box at boxX, mapped
    // through global coordinates into the header's viewport.
    auto dragTitle = [&](const QString &field, int boxX) {
        const int s = c->sectionOf(c->columnByFieldName(field));
        const QPoint from(header->sectionViewportPosition(s) + 10, header->height() / 2);
        const QPoint to =
            header->viewport()->mapFromGlobal(box->mapToGlobal(QPoint(boxX, box->height() / 2)));
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(header->viewport(), to);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
    };
    dragTitle("SEHIR", 5);
    EXPECT_EQ(c->columnByFieldName("SEHIR")->groupIndex(), 0);
    // Dropped before the city: the flag takes index 0.
    dragTitle("BAYRAK", 1);
    EXPECT_EQ(c->columnByFieldName("BAYRAK")->groupIndex(), 0);
    EXPECT_EQ(c->columnByFieldName("SEHIR")->groupIndex(), 1);
    // The flag's button dragged out of the box ungroups it.
    const QRect flagButton = box->itemRects().value(0);
    QTest::mousePress(box, Qt::LeftButton, {}, flagButton.center());
    // The release happens 40 px below the box, outside it.
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(flagButton.center().x(), box->height() + 40));
    EXPECT_EQ(c->columnByFieldName("BAYRAK")->groupIndex(), -1);
    EXPECT_EQ(c->columnByFieldName("SEHIR")->groupIndex(), 0);
}

TEST(GridSummaryTest, ExactSumsAndEmptyGroups)
{
    SummaryAccumulator tenths;
    // 10000 additions of 0.1 as BCD must give exactly 1000, since EXPECT_EQ compares the double
    // exactly.
    for (int i = 0; i < 10000; ++i)
        tenths.add(FieldKind::BCD, 0.1);
    EXPECT_EQ(tenths.result(SummaryKind::Sum).toDouble(), 1000.0);
    EXPECT_EQ(summaryText({"X", SummaryKind::Sum, "#,##0.00"}, tenths.result(SummaryKind::Sum)),
              "1.000,00");
    // With two nulls, Sum, Min, Max and Average are all null, while Count still counts both rows.
    SummaryAccumulator nulls;
    nulls.add(FieldKind::BCD, QVariant());
    nulls.add(FieldKind::BCD, QVariant());
    for (SummaryKind k : {SummaryKind::Sum, SummaryKind::Min, SummaryKind::Max,
                          SummaryKind::Average})
        EXPECT_TRUE(nulls.result(k).isNull());
    EXPECT_EQ(nulls.result(SummaryKind::Count).toInt(), 2);
    // A format the reader cannot take shows the plain value.
    EXPECT_EQ(summaryText({"X", SummaryKind::Sum, "abc"}, 12.5, [](const QVariant &v) {
                  return v.toString();
              }),
              "12.5");
}

TEST_P(GridReportTest, SummariesByKindAndPosition)
{
    c->setGroupFootersVisible(true);
    groupByCity();
    struct Case {
        SummaryKind kind;
        const char *ankara, *corum, *izmir, *all;
    };
    // Ankara has 1234.5 and 5.0, Çorum and Istanbul have only nulls, and İzmir has 20.25 and a
    // null. Count counts rows, nulls included. Average divides by the non-null values: Ankara
    // 1239.5 / 2 = 619.75, and all rows 1259.75 / 3 ≈ 419.92.
    const Case cases[] = {
        {SummaryKind::Sum, "1.239,50", "", "20,25", "1.259,75"},
        {SummaryKind::Min, "5,00", "", "20,25", "5,00"},
        {SummaryKind::Max, "1.234,50", "", "20,25", "1.234,50"},
        {SummaryKind::Count, "2", "1", "2", "6"},
        {SummaryKind::Average, "619,75", "", "20,25", "419,92"},
    };
    for (SummaryPosition pos : {SummaryPosition::GroupFooter, SummaryPosition::GroupRow}) {
        for (const Case &k : cases) {
            // The trace id kind × 10 + position tells the case and position apart.
            SCOPED_TRACE(int(k.kind) * 10 + int(pos));
            const QString format = k.kind == SummaryKind::Count ? "0" : "#,##0.00";
            c->summary()->setItems(pos, {{"TUTAR", k.kind, format}});
            c->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", k.kind, format}});
            auto at = [&](const char *city) {
                QModelIndex g = groupIndex(u8(city));
                if (pos == SummaryPosition::GroupFooter) // the footer row of the group
                    g = view->model()->index(view->model()->rowCount(g) - 1, 0, g);
                return c->groupText(g, pos, 0);
            };
            const auto fmt = [](const char *t) { return QString::fromUtf8(t); };
            EXPECT_EQ(at("Ankara"), fmt(k.ankara));
            EXPECT_EQ(at("Çorum"), fmt(k.corum));
            EXPECT_EQ(at("İzmir"), fmt(k.izmir));
            EXPECT_EQ(c->footerText(0), fmt(k.all));
        }
        c->summary()->clear(pos);
    }

    // After a local filter only the rows shown count.
    c->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", SummaryKind::Sum, "#,##0.00"}});
    FilterCriteria criteria;
    // Only the Ankara rows remain after the filter: 1234.5 + 5.0.
    criteria.root().addCondition("SEHIR", FilterOperator::Equal, "Ankara");
    c->filter()->setCriteria(criteria);
    EXPECT_EQ(c->footerText(0), "1.239,50");
    EXPECT_EQ(groupValues(), QStringList{"Ankara"});

    // Three items in one bracket: one recomputation.
    const int before = c->groupProxy()->computeCount();
    // beginUpdate holds back recomputation until endUpdate, so the three additions cost one
    // recomputation at the end.
    c->summary()->beginUpdate();
    c->summary()->addItem(SummaryPosition::Footer, {"TUTAR", SummaryKind::Max, ""});
    c->summary()->addItem(SummaryPosition::GroupRow, {"TUTAR", SummaryKind::Min, ""});
    c->summary()->addItem(SummaryPosition::GroupFooter, {"AD", SummaryKind::Count, ""});
    EXPECT_EQ(c->groupProxy()->computeCount(), before);
    c->summary()->endUpdate();
    EXPECT_EQ(c->groupProxy()->computeCount(), before + 1);

    // Grid mode computes nothing unless the caller gives the values.
    c->setGridMode(true);
    EXPECT_EQ(c->footerText(0), "");
    // The given values map to the footer items in order, so the first item shows 99.5 as 99,50.
    c->summary()->setGivenFooterValues({99.5, 7});
    EXPECT_EQ(c->footerText(0), "99,50");
}

// Rows of a background fetch reach the view and its sums in chunks: every row counts once,
// plain, grouped and under a local filter, and the ungrouped tree is extended, not rebuilt.
TEST_P(GridReportTest, SummariesFollowABackgroundFetch)
{
    conn.execute("DELETE FROM SATIS");
    // Inserts 2000 rows with TUTAR 1 to 2000, odd n in Ankara and even n in İzmir. The total is
    // 2000 × 2001 / 2 = 2001000, and the 1000 odd numbers sum to 1000² = 1000000.
    conn.execute(u8("INSERT INTO SATIS (SEHIR, AD, TUTAR) WITH RECURSIVE c(n) AS (SELECT 1 "
                    "UNION ALL SELECT n + 1 FROM c WHERE n < 2000) SELECT CASE WHEN n % 2 = 1 "
                    "THEN 'Ankara' ELSE 'İzmir' END, 'ad', n FROM c"));
    struct Case {
        bool grouped;
        bool filtered;
        const char *footer; // the sum of TUTAR over the rows shown
        int rows;
    };
    for (const Case k : {Case{false, false, "2.001.000,00", 2000},
                         Case{true, false, "2.001.000,00", 2000},
                         Case{false, true, "1.000.000,00", 1000}}) {
        SCOPED_TRACE(testing::Message() << k.grouped << k.filtered);
        nv::db::DataSet bg;
        bg.setConnection(conn.reportTwin());
        bg.setBackgroundFetch(true);
        // Chunks of 100 rows mean the 2000 rows arrive in 20 parts, and the sums must add each
        // part once.
        bg.setFetchChunkSize(100);
        bg.setCommandText("SELECT ID, SEHIR, AD, TUTAR FROM SATIS ORDER BY ID");
        DataSource bgSource(&bg);
        TableView bgView;
        GridController *g = bgView.controller();
        g->setDataSource(&bgSource);
        // The dataset opens after the view is bound, so the summary, grouping and filter are set
        // while rows are still arriving.
        bg.open();
        ASSERT_TRUE(bg.fetching());
        g->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", SummaryKind::Sum, "#,##0.00"}});
        if (k.grouped)
            g->setGrouping({g->columnByFieldName("SEHIR")});
        if (k.filtered) {
            FilterCriteria criteria;
            criteria.root().addCondition("SEHIR", FilterOperator::Equal, "Ankara");
            g->filter()->setCriteria(criteria);
        }
        int resets = 0;
        // Resets are counted only from here, after the grouping and filter are in place.
        QObject::connect(g->groupProxy(), &QAbstractItemModel::modelReset, [&] { ++resets; });
        QDeadlineTimer deadline(30000);
        // Pumps events in 20 ms slices, for up to 30 s, until the fetch ends.
        while (bg.fetching() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(bg.fetching());
        EXPECT_EQ(bg.recordCount(), 2000);
        EXPECT_EQ(g->footerText(0), k.footer);
        EXPECT_EQ(g->proxy()->rowCount(), k.rows);
        if (k.grouped) {
            EXPECT_EQ(groupValuesOf(bgView), (QStringList{"Ankara", u8("İzmir")}));
        }
        if (!k.grouped && !k.filtered) {
            // In the plain view each chunk must append rows, never reset the model.
            EXPECT_EQ(resets, 0);
        }
    }
}

TEST_P(GridReportTest, HitTestsAndContextMenuZones)
{
    c->setGroupByBoxVisible(true);
    c->setFooterVisible(true);
    c->setGroupFootersVisible(true);
    c->summary()->setItems(SummaryPosition::Footer, {{"AD", SummaryKind::Count, "0"},
                                                     {"TUTAR", SummaryKind::Sum, "#,##0.00"}});
    c->summary()->setItems(SummaryPosition::GroupFooter,
                           {{"TUTAR", SummaryKind::Sum, "#,##0.00"}});
    groupByCity();
    show();
    c->expandAll();
    QApplication::processEvents();
    using Zone = GridHitTest::Zone;
    // hitTest takes points in the view's coordinates, so points inside child widgets are mapped
    // into the view first.
    const auto mapToView = [&](const QWidget *w, const QPoint &p) { return w->mapTo(view, p); };
    const auto inView = [&](const QRect &viewportRect) {
        return mapToView(view->viewport(), viewportRect.center());
    };
    const QAbstractItemModel *m = view->model();
    const QModelIndex ankara = groupIndex("Ankara");
    const int amount = c->sectionOf(c->columnByFieldName("TUTAR"));
    const QModelIndex record = m->index(0, amount, ankara);
    // The Ankara group's footer is its last child row.
    const QModelIndex groupFooter = m->index(m->rowCount(ankara) - 1, amount, ankara);

    GridHitTest hit = c->hitTest(inView(view->visualRect(record)));
    EXPECT_EQ(hit.zone, Zone::Cell);
    EXPECT_EQ(hit.column, c->columnByFieldName("TUTAR"));
    EXPECT_EQ(hit.row, c->rowOf(record));

    hit = c->hitTest(inView(view->visualRect(groupFooter)));
    EXPECT_EQ(hit.zone, Zone::GroupFooter);
    // Level 0 is the city grouping, and item 0 is the only group footer item.
    EXPECT_EQ(hit.level, 0);
    EXPECT_EQ(hit.item, 0);
    EXPECT_EQ(hit.column, c->columnByFieldName("TUTAR"));

    hit = c->hitTest(inView(view->visualRect(ankara)));
    EXPECT_EQ(hit.zone, Zone::GroupRow);
    EXPECT_EQ(hit.level, 0);

    GridFooterBar *footer = c->footerBar();
    const int x = view->header()->sectionViewportPosition(amount) + 10;
    // The point lies 10 px into TUTAR's section, in the first row of the footer bar.
    const QPoint footerPoint = mapToView(footer, QPoint(x, footer->rowHeight() / 2 + 1));
    hit = c->hitTest(footerPoint);
    EXPECT_EQ(hit.zone, Zone::Footer);
    // The TUTAR sum is the second footer item, index 1, after the count of AD.
    EXPECT_EQ(hit.item, 1);
    EXPECT_EQ(hit.column, c->columnByFieldName("TUTAR"));
    EXPECT_EQ(c->footerText(1), "1.259,75");

    const QPoint boxPoint = mapToView(c->groupByBox(), QPoint(200, 5));
    EXPECT_EQ(c->hitTest(boxPoint).zone, Zone::GroupByBox);
    const QPoint headerPoint = mapToView(view->header(), QPoint(x, 5));
    EXPECT_EQ(c->hitTest(headerPoint).zone, Zone::ColumnHeader);

    c->collapseAll();
    QApplication::processEvents();
    // After collapsing, a point 5 px above the viewport's bottom has no row under it.
    const QPoint empty = mapToView(view->viewport(), QPoint(10, view->viewport()->height() - 5));
    EXPECT_EQ(c->hitTest(empty).zone, Zone::None);

    // The context-menu request carries the hit test.
    QSignalSpy menus(c, &GridController::contextMenuRequested);
    // Each point is sent to the widget under it as a mouse context-menu event; the signal's second
    // argument is the hit test.
    for (const QPoint &p : {empty, footerPoint, boxPoint}) {
        QWidget *under = view->childAt(p);
        ASSERT_NE(under, nullptr);
        QContextMenuEvent e(QContextMenuEvent::Mouse, under->mapFrom(view, p), view->mapToGlobal(p));
        QApplication::sendEvent(under, &e);
    }
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0][1].value<GridHitTest>().zone, Zone::None);
    EXPECT_EQ(menus[1][1].value<GridHitTest>().zone, Zone::Footer);
    EXPECT_EQ(menus[2][1].value<GridHitTest>().zone, Zone::GroupByBox);

    // A click on the group row's button opens the group.
    const QRect row = view->visualRect(groupIndex("Ankara"));
    // x = 6 falls on the group row's expand button.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(6, row.center().y()));
    EXPECT_TRUE(view->isExpanded(groupIndex("Ankara")));

    // When NV_SCREENS is set, a screenshot of the expanded, grouped grid is saved into that
    // folder.
    if (!qEnvironmentVariableIsEmpty("NV_SCREENS")) {
        c->expandAll();
        window.resize(900, 520);
        QApplication::processEvents();
        window.grab().save(qEnvironmentVariable("NV_SCREENS") + "/grid-grouped.png");
    }
}

TEST_P(GridReportTest, TemplateSettingsCopiedOneAtATime)
{
    // Each setting is set one way on the source and the other way on the target, so a successful
    // copy shows up as a change.
    struct Setting {
        const char *name;
        std::function<void(GridControl &, bool)> set;
        std::function<bool(const GridControl &)> get;
    };
    using G = const GridControl &;
    const Setting settings[] = {
        {"navigator", [](GridControl &g, bool on) { g.navigator()->setVisible(on); },
         [](G g) { return !g.navigator()->isHidden(); }},
        {"info panel", [](GridControl &g, bool on) { g.navigator()->setInfoPanelVisible(on); },
         [](G g) { return g.navigator()->infoPanelVisible(); }},
        {"delete button hidden",
         [](GridControl &g, bool on) { g.navigator()->setButtonVisible(GridNavigator::Delete, !on); },
         [](G g) { return !g.navigator()->buttonVisible(GridNavigator::Delete); }},
        {"filter row", [](GridControl &g, bool on) { g.view()->controller()->filterRow()->setVisible(on); },
         [](G g) { return g.view()->controller()->filterRow()->isVisible(); }},
        {"footer", [](GridControl &g, bool on) { g.view()->controller()->setFooterVisible(on); },
         [](G g) { return g.view()->controller()->footerVisible(); }},
        {"incremental search",
         [](GridControl &g, bool on) { g.view()->controller()->setIncrementalSearch(on); },
         [](G g) { return g.view()->controller()->incrementalSearch(); }},
        {"focus cell on tab", [](GridControl &g, bool on) { g.view()->controller()->setFocusCellOnTab(on); },
         [](G g) { return g.view()->controller()->focusCellOnTab(); }},
        {"focus cell on cycle",
         [](GridControl &g, bool on) { g.view()->controller()->setFocusCellOnCycle(on); },
         [](G g) { return g.view()->controller()->focusCellOnCycle(); }},
        {"quick customisation",
         [](GridControl &g, bool on) { g.view()->controller()->setQuickCustomization(on); },
         [](G g) { return g.view()->controller()->quickCustomization(); }},
        {"column moving", [](GridControl &g, bool on) { g.view()->controller()->setColumnMoving(on); },
         [](G g) { return g.view()->controller()->columnMoving(); }},
        {"multi-select", [](GridControl &g, bool on) { g.view()->controller()->setMultiSelect(on); },
         [](G g) { return g.view()->controller()->multiSelect(); }},
        {"editing", [](GridControl &g, bool on) { g.view()->controller()->setEditing(on); },
         [](G g) { return g.view()->controller()->editing(); }},
        {"inserting", [](GridControl &g, bool on) { g.view()->controller()->setInserting(on); },
         [](G g) { return g.view()->controller()->inserting(); }},
        {"deleting", [](GridControl &g, bool on) { g.view()->controller()->setDeleting(on); },
         [](G g) { return g.view()->controller()->deleting(); }},
    };
    for (const Setting &s : settings)
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(s.name) + (on ? " on" : " off"));
            GridControl from, to;
            s.set(from, on);
            s.set(to, !on);
            to.view()->copySettingsFrom(*from.view());
            EXPECT_EQ(s.get(to), on);
        }
    // The info panel's mask is copied as its text.
    GridControl from, to;
    from.navigator()->setInfoMask("[RecordIndex] of [RecordCount]");
    to.view()->copySettingsFrom(*from.view());
    EXPECT_EQ(to.navigator()->infoMask(), "[RecordIndex] of [RecordCount]");
}

TEST_P(GridReportTest, LayoutStoreRestoresGrouping)
{
    // Two levels, the flag first and then the city.
    c->setGrouping({c->columnByFieldName("BAYRAK"), c->columnByFieldName("SEHIR")});
    const QString path = home.path() + "/layout.ini";
    ASSERT_TRUE(layout::save(path, {c}));
    auto *other = new TableView;
    // The view gets the same object name as the saved one, so restore finds the DBG section for
    // it.
    other->setObjectName("DBG");
    window.layout()->addWidget(other);
    // The data source is set before restore, so the restored columns can bind to their fields.
    other->controller()->setDataSource(&source);
    ASSERT_TRUE(layout::restore(path, {other->controller()}));
    GridController *o = other->controller();
    EXPECT_EQ(o->groupedColumns(),
              (QList<GridColumn *>{o->columnByFieldName("BAYRAK"), o->columnByFieldName("SEHIR")}));
    EXPECT_TRUE(o->isGrouped());
}

INSTANTIATE_TEST_SUITE_P(Backends, GridReportTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
