// grid_group_bench: the table view grouping 100,000 rows (a SQLite file) by two columns with a
// sum and a count at each level, then expanding all groups; beside it a bare Qt baseline that
// sorts the same rows by the same two keys with a QSortFilterProxyModel over a
// QStandardItemModel and adds up the same values in one loop. Then it scrolls the expanded
// view page by page and counts the data rows the model was asked for. Goal: grouping and
// expanding within 1 s.
#include "bench_sqlite.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>

using namespace nv;

namespace
{
constexpr int kRows = 100000;
const char *const kCities[] = {"Ankara", "İzmir", "Istanbul", "Çorum", "Bursa", "Adana",
                               "Şanlıurfa", "Konya", "Ordu", "Van"};

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    db::Connection conn;
    benchdb::openFile(conn, dir);
    conn.execute("CREATE TABLE SATIS (ID INTEGER PRIMARY KEY, SEHIR VARCHAR(30), "
                 "BAYRAK INTEGER, TUTAR NUMERIC(18,4))");
    conn.execute("BEGIN");
    for (int i = 0; i < kRows; ++i)
        conn.execute("INSERT INTO SATIS VALUES (:I, :S, :B, :T)",
                     {{"I", i + 1},
                      {"S", QString::fromUtf8(kCities[(i * 7) % 10])},
                      {"B", (i / 3) % 4},
                      {"T", double(i % 1000) / 10.0}});
    conn.execute("COMMIT");

    db::DataSet ds;
    ds.setConnection(&conn);
    ds.setCommandText("SELECT * FROM SATIS ORDER BY ID");
    ds.open();
    grid::DataSource source;
    source.setDataSet(&ds);
    grid::TableView view;
    view.resize(900, 600);
    grid::GridController *c = view.controller();
    c->setDataSource(&source);
    view.show();
    QApplication::processEvents();

    // The grid: group by two columns, a sum and a count at each level, expand all.
    QElapsedTimer t;
    t.start();
    c->summary()->beginUpdate();
    c->summary()->addItem(grid::SummaryPosition::GroupRow,
                          {"TUTAR", grid::SummaryKind::Sum, "#,##0.00"});
    c->summary()->addItem(grid::SummaryPosition::GroupRow, {"TUTAR", grid::SummaryKind::Count, "0"});
    c->summary()->endUpdate();
    c->setGrouping({c->columnByFieldName("SEHIR"), c->columnByFieldName("BAYRAK")});
    const double grouped = ms(t);
    t.restart();
    c->expandAll();
    QApplication::processEvents();
    const double expanded = ms(t);

    // Bare Qt: the same rows, sorted by the same two keys, the same sums in one pass.
    QStandardItemModel bare(kRows, 3);
    for (int r = 0; r < kRows; ++r) {
        bare.setItem(r, 0, new QStandardItem(ds.fieldValue(r, 1).toString()));
        bare.setItem(r, 1, new QStandardItem(ds.fieldValue(r, 2).toString()));
        bare.setItem(r, 2, new QStandardItem(ds.fieldValue(r, 3).toString()));
    }
    t.restart();
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&bare);
    sorted.sort(1);
    sorted.setSortLocaleAware(true);
    sorted.sort(0);
    double sum = 0;
    qint64 count = 0;
    for (int r = 0; r < sorted.rowCount(); ++r) {
        sum += sorted.index(r, 2).data().toDouble();
        ++count;
    }
    const double baseline = ms(t);

    // Scrolling the expanded view page by page draws (and so reads) only the rows shown: the
    // row-style hook runs for every cell drawn and counts the records.
    QSet<int> drawn;
    c->onRowStyle = [&](QStyleOptionViewItem &, int record, grid::GridColumn *) {
        drawn.insert(record);
    };
    QScrollBar *bar = view.verticalScrollBar();
    const int fit = view.viewport()->height() / std::max(1, view.sizeHintForRow(0)) + 1;
    int pages = 0, most = 0;
    for (; pages < 20; ++pages) {
        bar->setValue(bar->value() + bar->pageStep());
        drawn.clear();
        view.viewport()->repaint();
        most = std::max(most, int(drawn.size()));
    }
    c->onRowStyle = nullptr;

    std::printf("grid_group_bench: %d rows, 2 grouping levels, sum and count per level\n", kRows);
    std::printf("  grid: grouping %.0f ms, expand all %.0f ms, total %.0f ms (goal 1000 ms)\n",
                grouped, expanded, grouped + expanded);
    std::printf("  bare Qt (QSortFilterProxyModel, two keys, one summing loop): %.0f ms "
                "(sum %.1f over %lld rows)\n",
                baseline, sum, count);
    std::printf("  scrolling %d pages: at most %d records read a page (%d rows fit)\n", pages,
                most, fit);
    return grouped + expanded <= 1000.0 ? 0 : 1;
}
