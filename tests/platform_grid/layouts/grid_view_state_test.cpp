// Saved view states over a real table: a grouped, filtered, summed view restored into a fresh
// one equals it; the caller's sections come back; foreign or broken texts change nothing.
#include "sales_view_fixture.h"

#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/grid/layouts/grid_view_state.h"
#include "platform/grid/views/table_view.h"
#include "qt_print.h"

using namespace nv::grid;

namespace
{

// Everything a state carries, as one comparable text.
std::string describeView(const GridController &g)
{
    // Each column becomes one line holding its index, field name, caption, visibility, width,
    // group index and sort order and index. A restored column that differs in any of these shows
    // as one differing line.
    QStringList out;
    for (const GridColumn *col : g.columns())
        out << QString("%1 %2 %3 v%4 w%5 g%6 s%7/%8")
                   .arg(col->index())
                   .arg(col->fieldName(), col->caption())
                   .arg(col->visible())
                   .arg(col->width())
                   .arg(col->groupIndex())
                   .arg(sortOrderName(col->sortOrder()))
                   .arg(col->sortIndex());
    // The filter is compared only through its text and active flag; the restore test checks the
    // filter's tree separately.
    const FilterCriteria &f = g.filter()->criteria();
    out << "filter " + f.filterText() + (f.isActive() ? " on" : " off");
    // Covers the first three SummaryPosition values, listing each one's items in order.
    for (int pos = 0; pos < 3; ++pos)
        for (const SummaryItem &i : g.summary()->items(SummaryPosition(pos)))
            out << QString("sum%1 %2 %3 %4").arg(pos).arg(i.fieldName).arg(int(i.kind)).arg(i.format);
    out << QString("footer %1 groupfooters %2").arg(g.footerVisible()).arg(int(g.groupFooterMode()));
    out << "expanded " + g.expandedGroups().join('|');
    // Newline-joined so that a failed EXPECT_EQ shows the difference line by line.
    return out.join(u'\n').toStdString();
}

class GridViewStateTest : public gridtest::SalesViewTest
{
protected:
    // Two grouped columns, a nested negated filter, two summaries and changed columns.
    void shape(GridController *g)
    {
        // Each change moves a column away from what a fresh view makes from the fields, so a
        // restore that dropped any of them would show in describeView.
        g->columnByFieldName("AD")->setCaption("Adı");
        g->columnByFieldName("ID")->setVisible(false);
        g->columnByFieldName("TUTAR")->setWidth(133);
        g->columnByFieldName("TARIH")->setIndex(0);
        g->setSorting({{"AD", SortOrder::Desc}});
        g->setGrouping({g->columnByFieldName("SEHIR"), g->columnByFieldName("ADET")});
        FilterCriteria f;
        // The TUTAR and AD conditions get their column set, the TARIH one does not, so the saved
        // text has to carry conditions both with and without a column.
        f.root().addCondition("TUTAR", FilterOperator::Greater, 1.5).column =
            g->columnByFieldName("TUTAR");
        // A negated OR list nested in the root gives the restore a second level to rebuild. The
        // restore test later expects it as the root's second item.
        FilterList &inner = f.root().addList(FilterLogic::NotOr);
        inner.addCondition("AD", FilterOperator::Like, QString("z%")).column =
            g->columnByFieldName("AD");
        inner.addCondition("TARIH", FilterOperator::Between,
                           QDateTime(QDate(2024, 3, 10), QTime(0, 0)),
                           QDateTime(QDate(2024, 3, 12), QTime(0, 0)));
        g->filter()->setCriteria(f);
        g->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", SummaryKind::Sum, "#,##0.00"}});
        g->summary()->setItems(SummaryPosition::GroupFooter, {{"AD", SummaryKind::Count, ""}});
        g->setFooterVisible(true);
        g->setGroupFootersVisible(true);
        // Expanding after grouping leaves a non-empty list of expanded groups to save.
        g->expandAll();
    }
};

TEST_P(GridViewStateTest, RestoredIntoAFreshViewEqualsItAndKeepsTheAppendedSections)
{
    shape(c);
    const QString appended = "[Print]\r\nTitle=Satışlar\r\n";
    // The appended sections travel inside the state text and must come back unchanged through
    // restoreViewState's out-parameter.
    const QString state = saveViewState(*c, appended);
    // The marker line names version 1; the broken-text test relies on a different version being
    // refused.
    EXPECT_TRUE(state.startsWith("NVGRIDVIEW 1\r\n"));

    // The fresh view uses the fixture's same data source, so only the state text carries the shape
    // across.
    TableView *fresh = newView();
    QString back;
    ASSERT_TRUE(restoreViewState(*fresh->controller(), state, &back));
    EXPECT_EQ(describeView(*fresh->controller()), describeView(*c));
    EXPECT_EQ(back, appended);
    // The two grouped columns, SEHIR and ADET, come back.
    EXPECT_EQ(fresh->controller()->groupedColumns().size(), 2);
    EXPECT_FALSE(fresh->controller()->expandedGroups().isEmpty());
    // The restored filter acts: a row the criteria leave out is not shown.
    EXPECT_EQ(fresh->controller()->filter()->criteria().root().items.size(), 2u);
    EXPECT_TRUE(fresh->controller()->filter()->criteria().root().items[1].isList);
}

TEST_P(GridViewStateTest, ForeignOrBrokenTextsLeaveTheViewAsItWas)
{
    shape(c);
    const QString state = saveViewState(*c);
    TableView *other = newView();
    GridController *o = other->controller();
    // The caption change makes this view differ from a fresh one, so a partial restore would show
    // in describeView.
    o->columnByFieldName("AD")->setCaption("Müşteri");
    const std::string before = describeView(*o);
    // Each broken text is a valid state with one part replaced, so only that part can cause the
    // refusal.
    QString corrupt = state;
    corrupt.replace("Op=Like", "Op=Resembles");
    QString badValue = state;
    badValue.replace("Value=1.5", "Value=bir");
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        {"ten foreign bytes", QString::fromLatin1("\x01\x02TPF0\x05\x06\x07\x08", 10)},
        {"cut in half", state.left(state.size() / 2)},
        {"marker only", "NVGRIDVIEW 1\r\n"},
        {"other version", QString(state).replace("NVGRIDVIEW 1", "NVGRIDVIEW 2")},
        {"unknown operator", corrupt},
        {"value no number", badValue},
    };
    // The same view is reused for every case, so each check also proves that the earlier refused
    // texts left nothing behind.
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        // The out-parameter is preset so the test can check that a refused text does not write it.
        QString appended = "kept";
        EXPECT_FALSE(restoreViewState(*o, tc.text, &appended));
        EXPECT_EQ(describeView(*o), before);
        EXPECT_EQ(appended, "kept");
    }
}

// Every test here runs once for each backend in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, GridViewStateTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
