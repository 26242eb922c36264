// The server-mode source in a table view over 10,000 rows: pages read as the view asks, the
// header sort and the filter row in the statement, footer sums by SQL, and grid mode.
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/server_mode_dataset.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/grid/views/server_mode_view.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/guard.h"

#include <QSignalSpy>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace nv::grid;
using nv::db::FieldKind;

namespace
{

// Names by ID % 6; in Turkish order: cam, çam, ılık, iğne, sabun, şeker.
const char *const kNames[] = {"şeker", "sabun", "çam", "cam", "ılık", "iğne"};

// Each test builds a table S of 10,000 rows and opens it through a report twin connection whose
// every statement is logged. A server-mode dataset keyed on ID reads pages of 50 rows and feeds a
// shown table view. Statements run through conn itself, such as those from scalar(), stay out of
// the log.
class ServerModeTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
        conn.setConnectionString(db->connectionString());
        const nv::db::Dialect &d = conn.dialect();
        // Column types come from the backend's dialect, so the same CREATE works on every backend.
        conn.execute("CREATE TABLE S (ID " + d.columnType(FieldKind::Integer) + ", AD "
                     + d.columnType(FieldKind::WideString, 20) + ", TUTAR "
                     + d.columnType(FieldKind::Float) + ")");
        // The CASE picks AD from kNames by n % 6: for example, ID 1 gives "sabun", ID 3 gives
        // "cam" and ID 6, remainder 0, gives "şeker".
        QString names = "CASE n % 6";
        for (int i = 0; i < 6; ++i)
            names += QString(" WHEN %1 THEN '%2'").arg(i).arg(QString::fromUtf8(kNames[i]));
        // The recursive CTE yields n from 1 to 10,000, and TUTAR is n * 0.5.
        conn.execute("INSERT INTO S (ID, AD, TUTAR) WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                     "SELECT n + 1 FROM c WHERE n < 10000) SELECT n, " + names
                     + " END, n * 0.5 FROM c");
        db->giveReportRole(conn);
        twin = conn.reportTwin();
        // Only the twin's statements are recorded, which are the ones the server-mode dataset
        // runs.
        twin->onWillExecute = [this](nv::db::Connection &, const QString &sql) {
            statements << sql;
        };
        ds.setConnection(twin);
        ds.setCommandText("SELECT ID, AD, TUTAR FROM S");
        ds.setKeyFieldName("ID");
        // At 50 rows a page, row 9999 lies in a different page from row 0.
        ds.setPageSize(50);
        source.setDataSet(&ds);
        window.resize(500, 300);
        new QVBoxLayout(&window);
        view = new TableView;
        view->setObjectName("DBG");
        window.layout()->addWidget(view);
        c = view->controller();
        c->setDataSource(&source);
        showServerMode(c, &ds);
    }
    // Counts the logged statements that contain OFFSET, which the tests take as page reads.
    int pageStatements() const
    {
        int n = 0;
        for (const QString &s : statements)
            n += s.contains("OFFSET") ? 1 : 0;
        return n;
    }
    // Runs on conn, not the twin, so the reference values it reads leave the statement log and the
    // page count untouched.
    QVariant scalar(const QString &sql)
    {
        nv::db::DataSet q;
        q.setConnection(&conn);
        q.setCommandText(sql);
        q.open();
        return q.fields(0)->value();
    }
    // Both read a row's value by row index, which makes the dataset fetch that row's page if it is
    // not yet read.
    QString ad(int row) const { return ds.fieldValue(row, ds.fieldByName("AD")->index()).toString(); }
    qint64 id(int row) const { return ds.fieldValue(row, ds.fieldByName("ID")->index()).toLongLong(); }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    nv::db::Connection conn;
    nv::db::Connection *twin = nullptr;
    QStringList statements;
    nv::db::ServerModeDataSet ds;
    DataSource source;
    QWidget window;
    TableView *view = nullptr;
    GridController *c = nullptr;
};

} // namespace

// Opening gets the full count at once while reading only the page the view shows. A far row and a
// cursor move then each read just one more page.
TEST_P(ServerModeTest, CountAtOnceAndOnlyThePagesShown)
{
    ds.open();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    EXPECT_EQ(ds.recordCount(), 10000);
    EXPECT_EQ(view->model()->rowCount(), 10000);
    // The probe, the count and the first page the view shows.
    EXPECT_LE(statements.size(), 4) << statements.join("\n").toStdString();
    EXPECT_EQ(ds.pagesRead(), 1);
    EXPECT_EQ(id(0), 1);
    // A row far down reads its own page only.
    EXPECT_EQ(id(9999), 10000);
    EXPECT_EQ(ds.pagesRead(), 2);
    EXPECT_EQ(pageStatements(), 2);
    // The cursor moves there without reading everything.
    ds.moveTo(5000);
    EXPECT_EQ(ds.fieldByName("ID")->asInteger(), 5001);
    EXPECT_EQ(ds.pagesRead(), 3);
}

// Sorting by AD should follow Turkish order: cam, çam, ılık, iğne, sabun, şeker. Remainders 3, 2,
// 4 and 1 each cover 1667 IDs, and remainders 5 and 0 cover 1666 each. So cam fills rows 0 to
// 1666, with IDs 3 + 6k up to 9999. çam begins at row 1667 with ID 2, ılık at 3334 and iğne at
// 5001.
TEST_P(ServerModeTest, HeaderSortAndFilterGoIntoTheStatementInTurkishOrder)
{
    ds.open();
    statements.clear();
    c->setSorting({SortItem{"AD", SortOrder::Asc}});
    ASSERT_TRUE(ds.isActive());
    EXPECT_EQ(ad(0), "cam");
    // Equal values keep the key's order across pages.
    EXPECT_EQ(id(49), 3 + 6 * 49);
    EXPECT_EQ(id(50), 3 + 6 * 50);
    EXPECT_EQ(ad(1666), "cam");
    EXPECT_EQ(id(1666), 9999);
    EXPECT_EQ(ad(1667), QString::fromUtf8("çam"));
    EXPECT_EQ(id(1667), 2);
    EXPECT_EQ(ad(3334), QString::fromUtf8("ılık"));
    EXPECT_EQ(ad(5001), QString::fromUtf8("iğne"));
    EXPECT_EQ(ad(9999), QString::fromUtf8("şeker"));
    bool ordered = false;
    for (const QString &s : statements)
        ordered = ordered || s.contains("ORDER BY");
    EXPECT_TRUE(ordered);

    // Descending puts şeker first, and within it the smallest ID, 6.
    c->setSorting({SortItem{"AD", SortOrder::Desc}});
    EXPECT_EQ(ad(0), QString::fromUtf8("şeker"));
    EXPECT_EQ(id(0), 6);

    statements.clear();
    FilterCriteria f;
    f.root().addCondition("AD", FilterOperator::Equal, "sabun");
    c->filter()->setCriteria(f);
    // sabun covers the IDs with remainder 1, which is 1667 rows.
    EXPECT_EQ(ds.recordCount(), 1667);
    EXPECT_EQ(ad(0), "sabun");
    EXPECT_EQ(ad(1666), "sabun");
    bool filtered = false;
    for (const QString &s : statements)
        filtered = filtered || s.contains("WHERE");
    EXPECT_TRUE(filtered);
    // A condition on a name that is no field of the source adds nothing.
    FilterCriteria other;
    other.root().addCondition("NOPE", FilterOperator::Equal, "x");
    c->filter()->setCriteria(other);
    EXPECT_EQ(ds.recordCount(), 10000);
}

// The sort order built into the paging statement must match a plain ORDER BY of the same keys,
// with ID as the last key to break ties.
TEST_P(ServerModeTest, PagesReadFromTheEndGiveTheRowsOfTheFullOrder)
{
    // Nulls and equal values, and a last page that is not full.
    conn.execute("UPDATE S SET AD = NULL WHERE ID % 7 = 0");
    conn.execute("DELETE FROM S WHERE ID > 9990");
    const struct {
        QList<SortItem> sorting;
        QString orderBy;
    } cases[] = {
        {{}, "ID"},
        {{SortItem{"AD", SortOrder::Asc}}, "AD, ID"},
        {{SortItem{"AD", SortOrder::Desc}}, "AD DESC, ID"},
        {{SortItem{"AD", SortOrder::Desc}, SortItem{"TUTAR", SortOrder::Asc}}, "AD DESC, TUTAR, ID"},
    };
    ds.setPageSize(500);
    ds.open();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.orderBy.toStdString());
        c->setSorting(k.sorting);
        ASSERT_TRUE(ds.isActive());
        nv::db::DataSet all;
        all.setConnection(twin);
        // The reference order comes from a plain query over the same connection.
        all.setCommandText("SELECT ID FROM S ORDER BY " + k.orderBy);
        all.open();
        ASSERT_EQ(ds.recordCount(), 9990);
        ASSERT_EQ(all.recordCount(), 9990);
        // The last page first, then back to the first row, then every row from the end.
        EXPECT_EQ(id(9989), all.fieldValue(9989, 0).toLongLong());
        EXPECT_EQ(id(0), all.fieldValue(0, 0).toLongLong());
        for (int row = 9989; row >= 0; --row)
            ASSERT_EQ(id(row), all.fieldValue(row, 0).toLongLong()) << row;
        // Reading the last page, then row 0, then every row backwards fetches each of the 20 pages
        // once.
        EXPECT_EQ(ds.pagesRead(), 20);
        // Rows keep their ids by place.
        ASSERT_TRUE(ds.gotoRowId(ds.rowIdAt(9989)));
        EXPECT_EQ(ds.recNo(), 9989);
        EXPECT_EQ(ds.rowIndexOf(ds.rowIdAt(4000)), 4000);
        // IDs now run from 1 to 9990, so 0 and 9991 map to no row.
        EXPECT_EQ(ds.rowIndexOf(0), -1);
        EXPECT_EQ(ds.rowIndexOf(9991), -1);
    }
}

// Footer sums and counts should come from SQL over the whole, and then the filtered, statement,
// without reading rows. The sabun filter leaves 1667 rows.
TEST_P(ServerModeTest, FooterSumsComeFromSql)
{
    c->summary()->addItem(SummaryPosition::Footer, {"TUTAR", SummaryKind::Sum, ""});
    c->summary()->addItem(SummaryPosition::Footer, {"ID", SummaryKind::Count, ""});
    ds.open();
    EXPECT_DOUBLE_EQ(c->footerValue(0).toDouble(), scalar("SELECT SUM(TUTAR) FROM S").toDouble());
    EXPECT_EQ(c->footerValue(1).toLongLong(), 10000);
    FilterCriteria f;
    f.root().addCondition("AD", FilterOperator::Equal, "sabun");
    c->filter()->setCriteria(f);
    EXPECT_DOUBLE_EQ(c->footerValue(0).toDouble(),
                     scalar("SELECT SUM(TUTAR) FROM S WHERE AD = 'sabun'").toDouble());
    EXPECT_EQ(c->footerValue(1).toLongLong(), 1667);
    // Only the pages shown were read for it.
    EXPECT_LE(ds.pagesRead(), 1);
}

// A statement that fails to open should leave the view with no rows. guarded returns false, and an
// error prompt, with its text left empty here, is expected.
TEST_P(ServerModeTest, BrokenStatementLeavesTheViewEmptyWithItsError)
{
    ds.open();
    EXPECT_EQ(view->model()->rowCount(), 10000);
    ds.close();
    ds.setCommandText("SELECT NOPE FROM S");
    nvtest::expectPrompt(nv::prompt::Kind::Error, "");
    EXPECT_FALSE(nv::guarded([&] { ds.open(); }));
    EXPECT_FALSE(ds.isActive());
    EXPECT_EQ(view->model()->rowCount(), 0);
}

// A DELETE given as the command text must throw on open and leave all 10,000 rows in place.
TEST_P(ServerModeTest, WritesAreRefusedOnTheSource)
{
    ds.setCommandText("DELETE FROM S");
    EXPECT_THROW(ds.open(), nv::Error);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM S").toInt(), 10000);
}

// The view is bound to a plain dataset of IDs 1 to 6, where TUTAR is ID * 0.5 and only ID 1 is
// sabun. Each step clears the filter and sort, sets the mode, then sorts by ID descending and
// filters on sabun. In grid mode both changes are signalled but leave the six rows in load order
// and give no footer value. Out of grid mode only ID 1 is shown and the footer sum is 0.5.
TEST_P(ServerModeTest, GridModeOnADataBoundViewSwitchesWhileShown)
{
    nv::db::DataSet rows;
    rows.setConnection(&conn);
    rows.setCommandText("SELECT ID, AD, TUTAR FROM S WHERE ID <= 6 ORDER BY ID");
    rows.open();
    DataSource bound(&rows);
    QWidget w;
    new QVBoxLayout(&w);
    auto *v = new TableView;
    w.layout()->addWidget(v);
    GridController *g = v->controller();
    g->setDataSource(&bound);
    g->summary()->addItem(SummaryPosition::Footer, {"TUTAR", SummaryKind::Sum, ""});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QSignalSpy sorted(g, &GridController::sortingChanged);
    QSignalSpy filtering(g->filter(), &GridFilter::beforeChange);
    auto shownIds = [&] {
        QList<qint64> out;
        const int col = g->sectionOf(g->columnByFieldName("ID"));
        for (int r = 0; r < v->model()->rowCount(); ++r)
            out << v->model()->index(r, col).data(Qt::EditRole).toLongLong();
        return out;
    };
    FilterCriteria sabun;
    sabun.root().addCondition("AD", FilterOperator::Equal, "sabun");

    struct Step {
        bool gridMode;
        QList<qint64> idsAfterSortAndFilter;
        QVariant footer;
    };
    // On: the sort and the filter are told and change nothing here, and no sum is made.
    // Off: both act on the loaded rows, and the footer follows what is shown.
    for (const Step &step : {Step{true, {1, 2, 3, 4, 5, 6}, QVariant()},
                             Step{false, {1}, QVariant(0.5)},
                             Step{true, {1, 2, 3, 4, 5, 6}, QVariant()}}) {
        SCOPED_TRACE(step.gridMode);
        g->filter()->clear();
        g->setSorting({});
        g->setGridMode(step.gridMode);
        EXPECT_EQ(g->gridMode(), step.gridMode);
        // Counting from the signal totals taken at this point isolates the one sort and one filter
        // change of this step.
        const int sortsBefore = int(sorted.count());
        const int filtersBefore = int(filtering.count());
        g->setSorting({SortItem{"ID", SortOrder::Desc}});
        g->filter()->setCriteria(sabun);
        EXPECT_EQ(sorted.count(), sortsBefore + 1);
        EXPECT_EQ(filtering.count(), filtersBefore + 1);
        EXPECT_EQ(shownIds(), step.idsAfterSortAndFilter);
        if (step.footer.isNull())
            EXPECT_FALSE(g->footerValue(0).isValid());
        else
            EXPECT_DOUBLE_EQ(g->footerValue(0).toDouble(), step.footer.toDouble());
    }
    // Off without a filter, the sort is local and the footer sums every loaded row.
    g->setGridMode(false);
    g->filter()->clear();
    g->setSorting({SortItem{"ID", SortOrder::Desc}});
    EXPECT_EQ(shownIds(), (QList<qint64>{6, 5, 4, 3, 2, 1}));
    // Unfiltered, the descending sort shows 6 down to 1, and the sum is 0.5 * (1 + 2 + … + 6) =
    // 10.5.
    EXPECT_DOUBLE_EQ(g->footerValue(0).toDouble(), 10.5);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerModeTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// After each open, the vertical scroll bar and the header sections should fit the new row count.
TEST_P(ServerModeTest, EachOpenLeavesTheScrollBarAndTitlesToItsRows)
{
    ds.open();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // The height of the first row turns the viewport height into a count of visible rows.
    const int rowHeight = view->visualRect(view->model()->index(0, 0)).height();
    ASSERT_GT(rowHeight, 0);
    QScrollBar *bar = view->verticalScrollBar();
    // One step a row: every row can be scrolled to.
    EXPECT_GE(bar->maximum(), 10000 - view->viewport()->height() / rowHeight - 1);
    EXPECT_GT(view->header()->sectionSize(1), 0);
    // Reopened over fewer rows, then over more than fit again.
    for (const auto &[last, fits] : {std::pair{3, true}, std::pair{2000, false}}) {
        ds.close();
        ds.setCommandText(QString("SELECT ID, AD, TUTAR FROM S WHERE ID <= %1").arg(last));
        ds.open();
        QCoreApplication::processEvents();
        EXPECT_EQ(view->model()->rowCount(), last);
        if (fits) {
            EXPECT_EQ(bar->maximum(), 0) << last;
        } else {
            EXPECT_GE(bar->maximum(), last - view->viewport()->height() / rowHeight - 1) << last;
            EXPECT_LT(bar->maximum(), last) << last;
        }
        EXPECT_GT(view->header()->sectionSize(1), 0) << last;
        // Scrolling to the last row must bring its rectangle into the viewport.
        view->scrollTo(view->model()->index(last - 1, 0));
        EXPECT_TRUE(view->viewport()->rect().intersects(
            view->visualRect(view->model()->index(last - 1, 0))))
            << last;
    }
}
