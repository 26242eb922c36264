#pragma once
// What a layout generator reads of a table view, in one place: the grouped columns in grouping
// order with their levels, the columns shown with their widths and tags, the summary items of
// each position with their columns, and the values each part of the view is drawn with.
#include "platform/grid/model/grid_style_sheet.h"
#include "platform/grid/model/grid_summary.h"

#include <QList>
#include <QPointer>

namespace nv::grid
{

class GridColumn;
class GridController;

struct GridReading {
    struct Group {
        QPointer<GridColumn> column;
        int level = 0; // 0 for the outermost grouping
    };
    struct Column {
        QPointer<GridColumn> column;
        int width = 0; // the designed width in pixels
        int tag = 0;
    };
    struct Summary {
        SummaryItem item;
        int index = 0;               // in the position's list
        QPointer<GridColumn> column; // null when no column shows the item's field
    };

    QList<Group> groups;
    // The visible columns that are not grouped, left to right.
    QList<Column> columns;
    // By position: footer, group footer (every grouping level has them), group row.
    QList<Summary> summaries[3];
    // By StylePart; an empty value: the part has no style (neither its own nor the sheet's).
    StyleValues styles[StylePartCount];
    bool gridLines = true;

    const QList<Summary> &summariesAt(SummaryPosition position) const
    {
        return summaries[int(position)];
    }
    const StyleValues &style(StylePart part) const { return styles[int(part)]; }

    static GridReading of(const GridController &view);
};

} // namespace nv::grid
