#pragma once
// A real table of sales in a table view of a window, on both back ends, for the tests of what
// leaves a view (states, exports): SATIS (ID, SEHIR, AD, TARIH, TUTAR, ADET, NOTLAR), five rows in two
// cities, names holding markup and a formula's text.
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/editors/data_source.h"

#include <QJsonValue>
#include <QWidget>
#include <memory>

namespace nv::grid
{
class GridController;
class TableView;
} // namespace nv::grid

namespace gridtest
{

// What python prints as JSON for a script over a file.
QJsonValue pythonJson(const QString &script, const QString &path);

class SalesViewTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    void SetUp() override;
    // A new view named DBG over the sales, in the window.
    nv::grid::TableView *newView();
    // Grouped by SEHIR with a footer sum of TUTAR and a group-footer count of AD.
    void groupWithSummaries(nv::grid::GridController *c);
    // The view grouped with summaries, "zeki" filtered out, ID and NOTLAR hidden.
    void exportShape();
    // The row id of the sale named `name` (AD).
    qint64 idOf(const QString &name);

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    nv::db::Connection conn;
    nv::db::DataSet sales;
    nv::grid::DataSource source;
    QWidget window;
    nv::grid::TableView *view = nullptr;
    nv::grid::GridController *c = nullptr;
};

} // namespace gridtest
