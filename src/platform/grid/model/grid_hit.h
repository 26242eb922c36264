#pragma once
// What lies at a point of a grid view: a record's cell, a column's title, a cell of the footer
// or of a group footer (with the summary item there), a group row, the group-by box, or nothing.
#include <QModelIndex>
#include <QPointer>

namespace nv::grid
{

class GridColumn;

struct GridHitTest {
    enum class Zone { None, Cell, ColumnHeader, Footer, GroupFooter, GroupRow, GroupByBox };
    Zone zone = Zone::None;
    QPointer<GridColumn> column; // cell, title, footer and group-footer cells
    int row = -1;                // the record's row in the view's order (cell)
    QModelIndex index;           // the view's index (cell, group row, group footer)
    int level = -1;              // grouping level (group row, group footer)
    int item = -1;               // the summary item in the footer's or group footer's list
};

} // namespace nv::grid
