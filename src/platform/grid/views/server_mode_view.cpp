/*
 * Binds a server-mode dataset to a grid controller. Sort changes on the controller become the
 * dataset's sort keys. Filter changes become its filter condition. Footer summaries are asked of
 * the dataset as aggregates. The condition comes from a process-wide routine set by
 * setServerModeCriteriaToSql; without one it is empty. Footer values are fetched when the dataset
 * opens, when the summary changes and once at setup.
 */
#include "platform/grid/views/server_mode_view.h"

#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/ui/guard.h"

namespace nv::grid
{

namespace
{
CriteriaToSql &routine()
{
    // Function-local static, created on first use and replaced by setServerModeCriteriaToSql.
    static CriteriaToSql r;
    return r;
}

// Only conditions on the dataset's own fields reach the routine.
FilterList ownFieldsOnly(const FilterList &list, const db::DataSet &ds)
{
    FilterList out;
    out.logic = list.logic;
    for (const FilterItem &item : list.items) {
        // Nested lists are kept and filtered in turn, even when nothing is left in them. A
        // condition stays only when its field is found in the dataset and is a data field.
        if (item.isList) {
            FilterItem nested;
            nested.isList = true;
            nested.list = ownFieldsOnly(item.list, ds);
            out.items.push_back(std::move(nested));
        } else if (const db::Field *f = ds.findField(item.condition.fieldName);
                   f && f->isDataField()) {
            out.items.push_back(item);
        }
    }
    return out;
}

void giveFooter(GridController *c, db::ServerModeDataSet *ds)
{
    const QList<SummaryItem> items = c->summary()->items(SummaryPosition::Footer);
    if (items.isEmpty() || !ds->isActive())
        return;
    QList<QPair<db::ServerModeDataSet::Aggregate, QString>> asked;
    for (const SummaryItem &s : items) {
        using A = db::ServerModeDataSet::Aggregate;
        // Kinds other than Min, Max, Count and Average are asked as Sum, and a None item is asked
        // with no field name.
        const A kind = s.kind == SummaryKind::Min       ? A::Min
                       : s.kind == SummaryKind::Max     ? A::Max
                       : s.kind == SummaryKind::Count   ? A::Count
                       : s.kind == SummaryKind::Average ? A::Average
                                                        : A::Sum;
        asked << qMakePair(kind, s.kind == SummaryKind::None ? QString() : s.fieldName);
    }
    c->summary()->setGivenFooterValues(ds->aggregates(asked));
}
} // namespace

void setServerModeCriteriaToSql(CriteriaToSql r)
{
    routine() = std::move(r);
}

void showServerMode(GridController *c, db::ServerModeDataSet *ds)
{
    c->setGridMode(true);
    QObject::connect(c, &GridController::sortingChanged, ds,
                     guard([ds](const QList<SortItem> &sorting) {
                         // Each sort item becomes a key holding its field name and a flag that is
                         // set for descending order.
                         QList<db::ServerModeDataSet::SortKey> keys;
                         for (const SortItem &s : sorting)
                             keys << db::ServerModeDataSet::SortKey{
                                 s.fieldName, s.order == SortOrder::Desc};
                         ds->setSorting(keys);
                     }));
    QObject::connect(c->filter(), &GridFilter::beforeChange, ds,
                     guard([ds](const FilterCriteria &criteria, db::DataSet *,
                                      const QString &) {
                         QString condition;
                         db::Params params;
                         // With no routine or a closed dataset the condition stays empty and is
                         // still set, clearing any earlier one.
                         if (routine() && ds->isActive()) {
                             FilterCriteria own = criteria;
                             own.root() = ownFieldsOnly(criteria.root(), *ds);
                             condition = routine()(own, *ds, params);
                         }
                         ds->setFilterCondition(condition, params);
                     }));
    // Giving the values changes the summary too: that change asks for nothing more.
    auto giving = std::make_shared<bool>(false);
    // The flag is shared by the two connections and the first call. So a nested call, made while
    // footer values are being given and the summary reports its change, returns at once.
    auto give = [c, ds, giving] {
        if (*giving)
            return;
        *giving = true;
        struct Reset {
            bool &b;
            // Clears the flag whenever give leaves, by return or by exception.
            ~Reset() { b = false; }
        } reset{*giving};
        giveFooter(c, ds);
    };
    QObject::connect(ds, &db::DataSet::afterOpen, c, guard(give));
    QObject::connect(c->summary(), &GridSummary::changed, ds, guard(give));
    give();
}

} // namespace nv::grid
