// The filter of server-mode views becomes a condition of their statement through the list
// grid's routine.
#include "forms/list/grid_filter_sql.h"
#include "platform/db/connection.h"
#include "platform/grid/views/server_mode_view.h"

namespace nv::forms {

void InstallServerModeFilter()
{
    grid::setServerModeCriteriaToSql(
        [](const grid::FilterCriteria &criteria, const db::DataSet &ds, db::Params &) {
            GridFilterSql sql{ds.connection()->dialect(), &ds};
            return sql.criteria(criteria);
        });
}

} // namespace nv::forms
