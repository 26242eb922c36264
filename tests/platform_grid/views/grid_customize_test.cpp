// The table view's customisation over a real table of sales: group footers shown always or
// under open groups only, style sheets under the view's own styles (the built-in
// "DevExpress"), the indicator column painted empty, the quick-customisation pop-up, and the
// one reading of a view a layout generator takes.
#include "sales_view_fixture.h"

#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/grid/views/grid_indicator.h"
#include "platform/grid/views/grid_quick_customize.h"
#include "platform/grid/views/grid_reading.h"
#include "platform/grid/model/grid_style_sheet.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/grid/views/table_view.h"
#include "qt_print.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QToolButton>

using namespace nv::grid;

namespace
{

// Builds each QString from a UTF-8 literal. The group values and captions with non-ASCII letters
// then compare exactly against what the grid gives back.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// Builds on SalesViewTest, which provides the window, the table view, its controller c and the
// sales dataset. The helpers below read the view only through the controller and its group proxy.
class GridCustomizeTest : public gridtest::SalesViewTest
{
protected:
    void show()
    {
        // Pixel grabs, visual rects and hit tests below are only meaningful on a shown, active
        // window, so each test that uses them calls this first. A failed ASSERT_TRUE here only
        // returns from this helper, and the calling test goes on.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The rows the view shows, top to bottom (groups open or closed as they are): "G value" for
    // a group row, "F value" for a group footer, the name for a record.
    QStringList shownRows() const
    {
        // Walks the view with indexBelow, so children of closed groups are never visited. Footers
        // still show up because they are rows of their own in the group proxy.
        QStringList out;
        const GroupProxy *g = c->groupProxy();
        // Records are read from the AD section, looked up once by field name, so the text stays
        // right whatever the column order is.
        const int ad = c->sectionOf(c->columnByFieldName("AD"));
        for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i)) {
            // Any row kind other than Group or GroupFooter is taken as a record and read through
            // its AD sibling.
            switch (g->kindOf(i)) {
            case GroupProxy::RowKind::Group:
                out << "G " + g->nodeOf(i)->value.toString();
                break;
            case GroupProxy::RowKind::GroupFooter:
                out << "F " + g->nodeOf(i)->value.toString();
                break;
            default:
                out << i.siblingAtColumn(ad).data().toString();
            }
        }
        return out;
    }
    QModelIndex groupRow(const QString &value) const
    {
        // Only top-level groups are matched, so with two-level grouping a second-level value such
        // as "2" is never found here. An unmatched value gives an invalid index.
        for (const GroupProxy::Node *n : c->groupProxy()->groups())
            if (n->level == 0 && n->value.toString() == value)
                return c->groupProxy()->indexOfNode(n);
        return {};
    }
    // Renders just the given rectangle of the widget to an image, so two indicator cells can be
    // compared pixel for pixel.
    QImage grabbed(QWidget *w, const QRect &r) const { return w->grab(r).toImage(); }
};

TEST_P(GridCustomizeTest, GroupFootersAlwaysOrUnderOpenGroups)
{
    using Mode = GridController::GroupFooters;
    // A group-footer summary is set first; without at least one footer item there would be no
    // footer rows to show or hide.
    c->summary()->setItems(SummaryPosition::GroupFooter,
                           {{"TUTAR", SummaryKind::Sum, "#,##0.00"}});
    // Grouping by SEHIR splits the five records into Ankara (three) and İzmir (two), which gives
    // the expected row lists below.
    c->setGrouping({c->columnByFieldName("SEHIR")});
    struct Case {
        Mode mode;
        bool open;
        QStringList rows;
    };
    const QString izmir = u8("İzmir");
    // Six cases cover each mode, with all groups closed and with all open. Hidden never adds
    // footers. WhenExpanded adds them only under open groups, so it matches Hidden when closed.
    // Always adds a footer even under a closed group row.
    const Case cases[] = {
        {Mode::Hidden, false, {"G Ankara", "G " + izmir}},
        {Mode::WhenExpanded, false, {"G Ankara", "G " + izmir}},
        {Mode::Always, false, {"G Ankara", "F Ankara", "G " + izmir, "F " + izmir}},
        {Mode::Hidden, true, {"G Ankara", "ali", "=1+1", "zeki", "G " + izmir, "<b>", "can"}},
        {Mode::WhenExpanded, true,
         {"G Ankara", "ali", "=1+1", "zeki", "F Ankara", "G " + izmir, "<b>", "can", "F " + izmir}},
        {Mode::Always, true,
         {"G Ankara", "ali", "=1+1", "zeki", "F Ankara", "G " + izmir, "<b>", "can", "F " + izmir}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(QString("mode %1 open %2").arg(int(k.mode)).arg(k.open).toStdString());
        // The mode is set before expanding or collapsing, so each case's rows reflect both
        // settings together.
        c->setGroupFooterMode(k.mode);
        if (k.open)
            c->expandAll();
        else
            c->collapseAll();
        EXPECT_EQ(shownRows(), k.rows);
    }

    // Two levels, all closed but Ankara: each closed group keeps its footer under its row.
    c->setGroupFooterMode(Mode::Always);
    // Second level by ADET. After collapseAll only Ankara is reopened, so its subgroups 2, 4 and 5
    // stay closed but each keeps its footer. The closed İzmir group still gets its own footer.
    c->setGrouping({c->columnByFieldName("SEHIR"), c->columnByFieldName("ADET")});
    c->collapseAll();
    view->expand(groupRow("Ankara"));
    EXPECT_EQ(shownRows(), (QStringList{"G Ankara", "G 2", "F 2", "G 4", "F 4", "G 5", "F 5",
                                        "F Ankara", "G " + izmir, "F " + izmir}));

    // A closed group's footer adds up its rows and is hit as a group footer.
    c->setGrouping({c->columnByFieldName("SEHIR")});
    // Back to one level and all closed, so the Ankara footer sits right under its closed group
    // row.
    c->collapseAll();
    show();
    // A footer index is found from the group node plus the section of the summed column, not from
    // a row number.
    const QModelIndex footer = c->groupProxy()->footerIndexOf(
        c->groupOf(groupRow("Ankara")), c->sectionOf(c->columnByFieldName("TUTAR")));
    ASSERT_TRUE(footer.isValid());
    // The "#,##0.00" format shows up here with a dot for thousands and a comma for decimals. The
    // footer still adds up Ankara's three amounts even though the group is closed.
    EXPECT_EQ(c->groupText(footer, SummaryPosition::GroupFooter, 0), "1.339,50");
    const QRect cell = view->visualRect(footer);
    // visualRect is in viewport coordinates, while hitTest takes view coordinates, hence the mapTo
    // through the viewport.
    const GridHitTest hit = c->hitTest(view->viewport()->mapTo(view, cell.center()));
    EXPECT_EQ(hit.zone, GridHitTest::Zone::GroupFooter);
    // Level 0 is the SEHIR grouping, and item 0 is the one footer summary item, the TUTAR sum.
    EXPECT_EQ(hit.level, 0);
    EXPECT_EQ(hit.item, 0);

    // A footer held over a new order still stands under its group, and an edit that moves a row
    // to the other city moves its amount to that footer.
    const QPersistentModelIndex held(c->groupProxy()->footerIndexOf(
        c->groupOf(groupRow(izmir)), c->sectionOf(c->columnByFieldName("TUTAR"))));
    // Re-sorting rebuilds the proxy rows. The persistent index must still point at İzmir's footer,
    // not at whatever row now sits where it was.
    c->setSorting({{"AD", SortOrder::Desc}});
    ASSERT_TRUE(held.isValid());
    EXPECT_EQ(c->groupProxy()->kindOf(held), GroupProxy::RowKind::GroupFooter);
    EXPECT_EQ(c->groupOf(held)->value.toString(), izmir);
    // The edit goes through the dataset, not the view: the cursor is moved to the record, SEHIR is
    // changed and the row is posted. The grid regroups from the dataset's change.
    ASSERT_TRUE(sales.locate("AD", "zeki"));
    sales.edit();
    sales.fieldByName("SEHIR")->setValue(izmir);
    sales.post();
    // The footer is looked up again rather than reusing the held one, because regrouping can
    // change which row is İzmir's footer.
    const QModelIndex izmirFooter = c->groupProxy()->footerIndexOf(
        c->groupOf(groupRow(izmir)), c->sectionOf(c->columnByFieldName("TUTAR")));
    // The expected text is İzmir's sum after the moved record's amount joined it.
    EXPECT_EQ(c->groupText(izmirFooter, SummaryPosition::GroupFooter, 0), "120,25");

    // Only when NV_SCREENS names a folder does the test style the grid and save a screenshot
    // there. The assertions above never depend on it.
    if (!qEnvironmentVariableIsEmpty("NV_SCREENS")) {
        c->setStyleSheet(GridStyleSheet::builtIn("DevExpress"));
        c->setGridLines(false);
        view->setIndicatorVisible(true);
        view->setIndicatorPaintedEmpty(true);
        c->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", SummaryKind::Sum, "#,##0.00"}});
        c->setFooterVisible(true);
        view->expand(groupRow("Ankara"));
        // Lets pending layout and paint events run, so the grab shows the new style, indicator and
        // footer.
        QApplication::processEvents();
        window.grab().save(qEnvironmentVariable("NV_SCREENS") + "/grid45-always.png");
    }
}

TEST_P(GridCustomizeTest, StyleSheetUnderTheViewsOwnStyles)
{
    GridStyleSheet *sheet = GridStyleSheet::builtIn("DevExpress");
    ASSERT_NE(sheet, nullptr);
    // Lookup by name ignores case and returns the same shared sheet object, which is why pointers
    // are compared.
    EXPECT_EQ(GridStyleSheet::builtIn("devexpress"), sheet);
    // A name with no built-in sheet gives nullptr rather than an empty sheet.
    EXPECT_EQ(GridStyleSheet::builtIn("Classic"), nullptr);
    EXPECT_EQ(sheet->objectName(), "DevExpress");
    // Each part of the built-in sheet carries a valid colour. The loop over StylePartCount relies
    // on the parts being numbered from zero without gaps.
    for (int p = 0; p < StylePartCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(sheet->values(StylePart(p)).color.isValid());
    }

    c->setStyleSheet(sheet);
    // Every part without a style of its own takes the sheet's.
    for (int p = 0; p < StylePartCount; ++p)
        EXPECT_EQ(c->partStyle(StylePart(p)), sheet->values(StylePart(p))) << p;
    // Column titles and cells resolve through the same fallback: with no own style, they take the
    // sheet's Header and Content parts.
    EXPECT_EQ(c->titleStyle(c->columnByFieldName("AD")).color,
              sheet->values(StylePart::Header).color);
    // Parity is of the 1-based row number: row index 1 is the second row and takes ContentEven,
    // while index 0 takes ContentOdd.
    EXPECT_EQ(c->cellStyle(1, nullptr).color, sheet->values(StylePart::ContentEven).color);
    EXPECT_EQ(c->cellStyle(0, nullptr).color, sheet->values(StylePart::ContentOdd).color);
    // An own style wins for its part only.
    GridStyle own("own");
    // An own header style overrides only the Header part. Footer still comes from the sheet, and
    // clearing the own style with nullptr falls back to the sheet again.
    own.setColor(QColor("#804000"));
    c->setHeaderStyle(&own);
    EXPECT_EQ(c->partStyle(StylePart::Header).color, QColor("#804000"));
    EXPECT_EQ(c->partStyle(StylePart::Footer), sheet->values(StylePart::Footer));
    c->setHeaderStyle(nullptr);
    EXPECT_EQ(c->partStyle(StylePart::Header), sheet->values(StylePart::Header));

    // Drawn: an even row in the even colour, the room under the rows in the background colour.
    GridStyleSheet mine("mine");
    // This sheet sets only ContentEven and Background, leaving ContentOdd empty. Odd rows then
    // fall through to the palette's Base colour.
    GridStyle even, background;
    even.setColor(QColor("#30a030"));
    background.setColor(QColor("#2040c0"));
    mine.setStyle(StylePart::ContentEven, &even);
    mine.setStyle(StylePart::Background, &background);
    c->setStyleSheet(&mine);
    c->setGridLines(false);
    // The first column hidden: the rows are still found under the background.
    c->columnByFieldName("ID")->setVisible(false);
    // Hiding the first column checks that rows are still painted over the background, not only
    // from column zero.
    show();
    QApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    const int amount = c->sectionOf(c->columnByFieldName("TUTAR"));
    // Index 1 is the second row (even, green) and index 2 the third (odd, so Base). Both are
    // sampled three pixels in from the left edge of the TUTAR cell, clear of any border.
    const QRect second = view->visualRect(c->viewIndex(1, amount));
    const QRect third = view->visualRect(c->viewIndex(2, amount));
    EXPECT_EQ(shot.pixelColor(second.left() + 3, second.center().y()), QColor("#30a030"));
    EXPECT_EQ(shot.pixelColor(third.left() + 3, third.center().y()),
              view->palette().color(QPalette::Base));
    // The sample point near the bottom-left corner is below the last row only while the records
    // fit in the viewport.
    EXPECT_EQ(shot.pixelColor(5, shot.height() - 5), QColor("#2040c0"));
    // A change of one of the sheet's styles shows.
    background.setColor(QColor("#c02040"));
    // The sheet refers to the GridStyle object itself. Changing the style's colour after
    // setStyleSheet shows on the next paint without setting the sheet again.
    QApplication::processEvents();
    EXPECT_EQ(view->viewport()->grab().toImage().pixelColor(5, shot.height() - 5),
              QColor("#c02040"));
    c->setStyleSheet(nullptr);
    // With no sheet, a part that has no own style reads empty rather than keeping the last sheet's
    // values.
    EXPECT_TRUE(c->partStyle(StylePart::Background).isEmpty());
}

TEST_P(GridCustomizeTest, IndicatorColumnMarksTheFocusedRowOrStaysEmpty)
{
    show();
    // The viewport's left edge is recorded before the indicator appears, so its shift by
    // GridIndicator::Width can be checked both ways.
    const int left = view->viewport()->x();
    view->setIndicatorVisible(true);
    QApplication::processEvents();
    GridIndicator *strip = view->indicator();
    ASSERT_TRUE(strip->isVisible());
    EXPECT_EQ(view->viewport()->x(), left + GridIndicator::Width);

    // Five cells, one per record, with a mark only on the focused row.
    c->setFocusedRow(2);
    QList<GridIndicator::Cell> cells = strip->cells();
    ASSERT_EQ(cells.size(), 5);
    for (int r = 0; r < cells.size(); ++r)
        EXPECT_EQ(cells[r].mark.isEmpty(), r != 2) << r;
    sales.edit();
    // Putting the dataset in Edit changes the focused row's mark. The cancel afterwards returns it
    // to browsing before the pixel grab.
    EXPECT_EQ(strip->cells()[2].mark, "I");
    sales.cancel();
    // The cell rectangles come from the earlier cells() call; they stay usable because the rows
    // have not moved.
    const QImage marked = grabbed(strip, cells[2].rect);
    EXPECT_NE(marked, grabbed(strip, cells[1].rect));

    // Painted empty: the focused row's cell looks like any other.
    view->setIndicatorPaintedEmpty(true);
    // Painting empty also clears the marks the strip reports, not just what it draws. The focused
    // cell then matches an unfocused one pixel for pixel.
    cells = strip->cells();
    for (const GridIndicator::Cell &cell : cells)
        EXPECT_TRUE(cell.mark.isEmpty());
    EXPECT_EQ(grabbed(strip, cells[2].rect), grabbed(strip, cells[1].rect));

    view->setIndicatorVisible(false);
    // Hiding the strip must give its width back: the viewport returns to the recorded left edge.
    QApplication::processEvents();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(view->viewport()->x(), left);
}

TEST_P(GridCustomizeTest, QuickCustomizationHidesAndMovesColumns)
{
    // The indicator is shown first because the corner button sits in the corner above it, to the
    // left of the titles.
    view->setIndicatorVisible(true);
    show();
    QToolButton *corner = view->quickCustomizeButton();
    // The button exists from the start but stays hidden until quick customisation is switched on.
    // Column moving is switched on for the drags further down.
    EXPECT_FALSE(corner->isVisible());
    c->setQuickCustomization(true);
    c->setColumnMoving(true);
    QApplication::processEvents();
    ASSERT_TRUE(corner->isVisible());
    // The corner left of the titles.
    EXPECT_EQ(corner->geometry().right() + 1, view->header()->x());
    // right() + 1 equals the header's x, so the corner and the titles touch with no gap or
    // overlap.
    EXPECT_EQ(corner->y(), view->header()->y());
    // The caption is changed before the pop-up opens, to show that the list takes captions, not
    // field names.
    c->columnByFieldName("AD")->setCaption(u8("Adı"));

    QTest::mouseClick(corner, Qt::LeftButton);
    QuickCustomizePopup *popup = view->quickCustomizePopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    QuickCustomizeList *list = popup->list();
    // Each list entry reads as its caption plus "+" when checked (column visible) or "-" when not.
    auto captions = [&] {
        QStringList out;
        for (int r = 0; r < list->count(); ++r)
            out << list->item(r)->text() + (list->item(r)->checkState() == Qt::Checked ? "+" : "-");
        return out;
    };
    EXPECT_EQ(captions(), (QStringList{"ID+", "SEHIR+", u8("Adı+"), "TARIH+", "TUTAR+", "ADET+",
                                       "NOTLAR+"}));
    if (!qEnvironmentVariableIsEmpty("NV_SCREENS")) {
        QApplication::processEvents();
        QImage shot = window.grab().toImage();
        QPainter p(&shot);
        // The pop-up is a separate window that window.grab() does not include, so it is painted
        // into the shot at its on-screen position mapped into the window.
        p.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
        p.end();
        shot.save(qEnvironmentVariable("NV_SCREENS") + "/grid45-quick.png");
    }

    // A click hides a column, a second shows it again.
    GridColumn *name = c->columnByFieldName("AD");
    const auto rowRect = [&](int r) { return list->visualItemRect(list->item(r)); };
    // Entry 2 is the AD column. Each click toggles it, so after three clicks it ends hidden, both
    // in the column and in the header section.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(2).center());
    EXPECT_FALSE(name->visible());
    EXPECT_TRUE(view->header()->isSectionHidden(c->sectionOf(name)));
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(2).center());
    EXPECT_TRUE(name->visible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(2).center());
    EXPECT_FALSE(name->visible());

    // Dragged to the top: the amount moves to the first place; dragged down past two items:
    // behind them.
    const auto drag = [&](int from, const QPoint &to) {
        // The drag presses, takes a first 8-pixel step toward the target, then moves to the target
        // and releases, all in list-viewport coordinates.
        const QPoint start = rowRect(from).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(list->viewport(), start + QPoint(0, to.y() > start.y() ? 8 : -8));
        QTest::mouseMove(list->viewport(), to);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
    };
    GridColumn *amount = c->columnByFieldName("TUTAR");
    // TUTAR, at entry 4, is dropped at the top of entry 0 and becomes column index 0. The hidden
    // AD entry stays unchecked, so moving does not change visibility.
    drag(4, rowRect(0).topLeft() + QPoint(5, 1));
    EXPECT_EQ(amount->index(), 0);
    EXPECT_EQ(captions(), (QStringList{"TUTAR+", "ID+", "SEHIR+", u8("Adı-"), "TARIH+", "ADET+",
                                       "NOTLAR+"}));
    // Dropped at the bottom of entry 2, TUTAR passes ID and SEHIR and lands at index 2. The
    // header's visual order follows the column index.
    drag(0, rowRect(2).bottomLeft() + QPoint(5, -1));
    EXPECT_EQ(amount->index(), 2);
    EXPECT_EQ(view->header()->visualIndex(c->sectionOf(amount)), 2);

    // Without column moving a drag moves nothing, and does not toggle.
    c->setColumnMoving(false);
    // With moving off, the drag neither reorders nor counts as a click: TUTAR keeps index 2 and
    // stays visible.
    drag(2, rowRect(0).topLeft() + QPoint(5, 1));
    EXPECT_EQ(amount->index(), 2);
    EXPECT_TRUE(amount->visible());

    // Without quick customisation the corner goes and the pop-up does not open.
    popup->hide();
    // The pop-up is hidden first, so the final check shows that showQuickCustomization refuses to
    // open it, not that it was already open.
    c->setQuickCustomization(false);
    QApplication::processEvents();
    EXPECT_FALSE(corner->isVisible());
    view->showQuickCustomization();
    EXPECT_FALSE(popup->isVisible());
}

TEST_P(GridCustomizeTest, ReadingGivesBackWhatWasSet)
{
    GridColumn *city = c->columnByFieldName("SEHIR");
    GridColumn *count = c->columnByFieldName("ADET");
    GridColumn *amount = c->columnByFieldName("TUTAR");
    // Two grouping levels are set, SEHIR then ADET. The reading reports them in that order with
    // levels 0 and 1.
    c->setGrouping({city, count});
    // NOTLAR is hidden and TARIH moved to the front, so the reading's column list shows both
    // visibility and order.
    c->columnByFieldName("NOTLAR")->setVisible(false);
    c->columnByFieldName("TARIH")->setIndex(0);
    amount->setWidth(140);
    amount->setTag(7);
    // The three setItems calls are batched between beginUpdate and endUpdate. The reading sees all
    // of them together.
    c->summary()->beginUpdate();
    c->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", SummaryKind::Sum, "#,##0.00"},
                                                     {"AD", SummaryKind::Count, "0"}});
    c->summary()->setItems(SummaryPosition::GroupFooter,
                           {{"TUTAR", SummaryKind::Average, "#,##0.00"}});
    // GONE names no column. Its item is kept in the reading, but with a null column.
    c->summary()->setItems(SummaryPosition::GroupRow, {{"GONE", SummaryKind::Max, ""}});
    c->summary()->endUpdate();
    GridStyle footer("footer");
    footer.setTextColor(Qt::darkRed);
    c->setBandStyle(GridController::Band::Footer, &footer);
    c->setStyleSheet(GridStyleSheet::builtIn("DevExpress"));
    c->setGridLines(false);

    // The reading is a snapshot taken once. Later changes to c do not alter r, which is why the
    // last check takes a new one.
    const GridReading r = GridReading::of(*c);
    ASSERT_EQ(r.groups.size(), 2);
    EXPECT_EQ(r.groups[0].column, city);
    EXPECT_EQ(r.groups[0].level, 0);
    EXPECT_EQ(r.groups[1].column, count);
    EXPECT_EQ(r.groups[1].level, 1);

    QStringList columns;
    for (const GridReading::Column &col : r.columns)
        columns << QString("%1 %2 %3").arg(col.column->fieldName().toUpper()).arg(col.width).arg(col.tag);
    const auto designed = [&](const char *field) {
        return QString("%1 %2 0").arg(field).arg(c->columnByFieldName(field)->width());
    };
    // Only TARIH, ID, AD and TUTAR are listed. SEHIR and ADET are left out as grouped columns and
    // NOTLAR as hidden. Columns left as designed read tag 0, while TUTAR carries its new width 140
    // and tag 7.
    EXPECT_EQ(columns, (QStringList{designed("TARIH"), designed("ID"), designed("AD"),
                                    "TUTAR 140 7"}));

    struct Expect {
        SummaryPosition position;
        int index;
        const char *field;
        SummaryKind kind;
        bool hasColumn;
    };
    const Expect expected[] = {
        {SummaryPosition::Footer, 0, "TUTAR", SummaryKind::Sum, true},
        {SummaryPosition::Footer, 1, "AD", SummaryKind::Count, true},
        {SummaryPosition::GroupFooter, 0, "TUTAR", SummaryKind::Average, true},
        {SummaryPosition::GroupRow, 0, "GONE", SummaryKind::Max, false},
    };
    // Assumes the three summary positions have the values 0 to 2. For each, the number of expected
    // entries with that position must match the reading's count: Footer 2, GroupFooter 1, GroupRow
    // 1.
    for (int p = 0; p < 3; ++p) {
        int n = 0;
        for (const Expect &e : expected)
            n += int(e.position) == p;
        EXPECT_EQ(r.summariesAt(SummaryPosition(p)).size(), n) << p;
    }
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.field);
        const GridReading::Summary &s = r.summariesAt(e.position).at(e.index);
        EXPECT_EQ(s.index, e.index);
        EXPECT_EQ(s.item.fieldName, e.field);
        EXPECT_EQ(s.item.kind, e.kind);
        // A summary's column is null exactly when its field matches no grid column, as with GONE.
        EXPECT_EQ(!s.column.isNull(), e.hasColumn);
        if (e.hasColumn) {
            EXPECT_EQ(s.column->fieldName().toUpper(), e.field);
        }
    }
    EXPECT_EQ(r.summariesAt(SummaryPosition::Footer)[0].item.format, "#,##0.00");

    GridStyleSheet *sheet = GridStyleSheet::builtIn("DevExpress");
    // The footer band style replaces the sheet's Footer part entirely: its text colour wins, and
    // its colour stays invalid instead of taking the sheet's.
    EXPECT_EQ(r.style(StylePart::Footer).textColor, QColor(Qt::darkRed));
    EXPECT_FALSE(r.style(StylePart::Footer).color.isValid());
    // Parts without a band style of their own read as the sheet's values.
    for (StylePart p : {StylePart::Background, StylePart::Header, StylePart::Group,
                        StylePart::GroupFooter, StylePart::Content, StylePart::ContentEven})
        EXPECT_EQ(r.style(p), sheet->values(p)) << int(p);
    EXPECT_FALSE(r.gridLines);

    // Without a sheet the parts without styles read empty.
    c->setStyleSheet(nullptr);
    EXPECT_TRUE(GridReading::of(*c).style(StylePart::Group).isEmpty());
}

// Every test in this suite runs once per backend in AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, GridCustomizeTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
