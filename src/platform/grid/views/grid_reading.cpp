/*
 * Takes a snapshot of a controller's layout: grouped columns with their nesting level, shown
 * columns with width and tag, each position's summary items with the column showing their field,
 * each part's style and the grid lines flag.
 */
#include "platform/grid/views/grid_reading.h"

#include "platform/grid/controller/grid_controller.h"

namespace nv::grid
{

GridReading GridReading::of(const GridController &view)
{
    GridReading r;
    const QList<GridColumn *> grouped = view.groupedColumns();
    for (int level = 0; level < grouped.size(); ++level)
        r.groups << Group{grouped[level], level};
    for (GridColumn *c : view.shownColumns())
        r.columns << Column{c, c->width(), c->tag()};
    // The three summary positions are indexed 0 to 2, matching the array in GridReading.
    for (int p = 0; p < 3; ++p) {
        const QList<SummaryItem> &items = view.summary()->items(SummaryPosition(p));
        for (int i = 0; i < items.size(); ++i)
            r.summaries[p] << Summary{items[i], i, view.columnByFieldName(items[i].fieldName)};
    }
    for (int s = 0; s < StylePartCount; ++s)
        r.styles[s] = view.partStyle(StylePart(s));
    r.gridLines = view.gridLines();
    return r;
}

} // namespace nv::grid
