/*
 * Builds the sales fixture. SetUp creates a SATIS table on the test backend with the dialect's
 * column types, inserts five rows, opens a dataset over them and puts one TableView into a window.
 * Any further view comes from newView over the same data source, so views differ only in what is
 * set on their controllers. groupWithSummaries and exportShape reshape a controller. idOf searches
 * the rows the controller's proxy exposes, so it depends on the current filter.
 */
#include "sales_view_fixture.h"

#include "platform/db/dataset_model.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/grid/views/table_view.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QVBoxLayout>

using nv::db::FieldKind;
using namespace nv::grid;

namespace gridtest
{

QJsonValue pythonJson(const QString &script, const QString &path)
{
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "python3: " << p.readAllStandardError().toStdString();
        return {};
    }
    // The output is wrapped in brackets so that any JSON value, even a bare number or string,
    // parses as an array's first element. A parse failure gives an empty array, and at(0) then
    // returns an undefined value.
    return QJsonDocument::fromJson("[" + p.readAllStandardOutput() + "]").array().at(0);
}

void SalesViewTest::SetUp()
{
    // Skips the test when the backend is not available, before any database is created.
    NV_REQUIRE_BACKEND(GetParam());
    db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
    conn.setConnectionString(db->connectionString());
    conn.open();
    const nv::db::Dialect &d = conn.dialect();
    // ID's type comes from the dialect's auto-increment key. NOTLAR is never filled by the inserts
    // below, so it stays null in every row.
    conn.execute("CREATE TABLE SATIS (ID " + d.autoIncrementKey() + ", SEHIR " +
                 d.columnType(FieldKind::WideString, 30) + ", AD " +
                 d.columnType(FieldKind::WideString, 30) + ", TARIH " +
                 d.columnType(FieldKind::DateTime) + ", TUTAR " + d.columnType(FieldKind::BCD) +
                 ", ADET " + d.columnType(FieldKind::Integer) + ", NOTLAR " +
                 d.columnType(FieldKind::WideMemo) + ")");
    const QString insert = "INSERT INTO SATIS (SEHIR, AD, TARIH, TUTAR, ADET) "
                           "VALUES (:S, :A, :T, :U, :N)";
    struct Row {
        const char *city, *name;
        QDateTime when;
        QVariant amount;
        int count;
    };
    const QDate day(2024, 3, 1);
    // The rows cover five days from 1 March. Two names hold markup and a formula's text, can has a
    // null amount, and zeki is the row exportShape filters out.
    const Row rows[] = {
        {"Ankara", "ali", QDateTime(day, QTime(10, 0)), 1234.5, 2},
        {"İzmir", "<b>", QDateTime(day.addDays(1), QTime(11, 30)), 20.25, 1},
        {"Ankara", "=1+1", QDateTime(day.addDays(2), QTime(9, 15)), 5.0, 4},
        {"İzmir", "can", QDateTime(day.addDays(3), QTime(12, 0)), QVariant(), 3},
        {"Ankara", "zeki", QDateTime(day.addDays(4), QTime(8, 0)), 100.0, 5},
    };
    // Each row's texts are converted from UTF-8 so that İzmir keeps its dotted capital.
    for (const Row &r : rows)
        conn.execute(insert, {{"S", QString::fromUtf8(r.city)},
                              {"A", QString::fromUtf8(r.name)},
                              {"T", r.when},
                              {"U", r.amount},
                              {"N", r.count}});
    sales.setConnection(&conn);
    // ORDER BY ID keeps the dataset's rows in insert order, which idOf and the tests' row
    // positions rely on.
    sales.setCommandText("SELECT * FROM SATIS ORDER BY ID");
    sales.setUpdateTable("SATIS");
    sales.open();
    source.setDataSet(&sales);
    window.resize(800, 500);
    // The layout belongs to the window and must exist before the first newView, which adds each
    // view to it.
    new QVBoxLayout(&window);
    view = newView();
    c = view->controller();
}

TableView *SalesViewTest::newView()
{
    auto *v = new TableView;
    // Every view made here gets the same object name DBG.
    v->setObjectName("DBG");
    window.layout()->addWidget(v);
    v->controller()->setDataSource(&source);
    return v;
}

void SalesViewTest::groupWithSummaries(GridController *g)
{
    g->setGrouping({g->columnByFieldName("SEHIR")});
    g->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", SummaryKind::Sum, "#,##0.00"}});
    g->summary()->setItems(SummaryPosition::GroupFooter, {{"AD", SummaryKind::Count, ""}});
    g->setFooterVisible(true);
    g->setGroupFootersVisible(true);
    g->expandAll();
}

qint64 SalesViewTest::idOf(const QString &name)
{
    // AD's section is looked up rather than assumed, because columns can be moved or hidden.
    const int ad = c->sectionOf(c->columnByFieldName("AD"));
    for (int r = 0; r < c->proxy()->rowCount(); ++r)
        if (c->proxy()->index(r, ad).data(Qt::EditRole).toString() == name)
            return c->proxy()->index(r, 0).data(nv::db::DataSetModel::RowIdRole).toLongLong();
    // When no shown row has the name, the test fails and -1 is returned.
    ADD_FAILURE() << "no row " << name.toStdString();
    return -1;
}

void SalesViewTest::exportShape()
{
    groupWithSummaries(c);
    FilterCriteria f;
    // The only condition drops zeki, so exports see four of the five rows.
    f.root().addCondition("AD", FilterOperator::NotEqual, QString("zeki"));
    c->filter()->setCriteria(f);
    c->columnByFieldName("ID")->setVisible(false);
    c->columnByFieldName("NOTLAR")->setVisible(false);
    c->expandAll();
}

} // namespace gridtest
