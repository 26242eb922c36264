#pragma once
// A view over a server-mode dataset: the view's header sort and filter go into the dataset's
// statement (grid mode on), and its footer summaries come from one aggregate statement.
#include "platform/db/server_mode_dataset.h"
#include "platform/grid/controller/filter_criteria.h"

#include <functional>

namespace nv::grid
{

class GridController;

// Turns filter criteria into a condition over the dataset's columns (values written by the
// routine through the quoting helper or bound as parameters). The windows install the forms
// layer's routine; without one a filter adds no condition.
using CriteriaToSql =
    std::function<QString(const FilterCriteria &criteria, const db::DataSet &dataSet,
                          db::Params &params)>;
void setServerModeCriteriaToSql(CriteriaToSql routine);

// Shows `dataSet` in the view of `controller` (bound through the controller's data source) in
// grid mode, its sort and filter changes sent to the statement, its footer given by SQL.
void showServerMode(GridController *controller, db::ServerModeDataSet *dataSet);

} // namespace nv::grid
