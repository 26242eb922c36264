#pragma once
// The layout store of the grid views: INI text through platform/ini, one section per view named
// by its component name, each column keyed by its field name:
//   [DBG]
//   LayoutVersion=1
//   ColumnAutoWidth=1
//   KODU.Index=0  KODU.Visible=1  KODU.Width=80  KODU.SortOrder=Asc  KODU.SortIndex=0
//   KODU.GroupIndex=-1
// Restoring: a named column takes its values; the other columns keep their designed values and
// come after the named ones; a key naming no column or a value that is no number is skipped;
// a section of another layout version, or a file that cannot be read, leaves the view as
// designed.
#include "platform/grid/model/grid_sort.h"

#include <QList>
#include <QString>
#include <utility>

namespace nv::ini
{
class IniFile;
}

namespace nv::grid
{

class GridController;
class GridColumn;

namespace layout
{

// The section of a view: the component name of the view widget.
QString sectionOf(const GridController &view);

void saveView(ini::IniFile &file, const GridController &view);
// False when the file has no usable section for the view.
bool restoreView(const ini::IniFile &file, GridController &view);

// Puts the stored columns (each with its stored index) first in the order of their indexes, the
// others after them as they were.
void orderColumns(GridController &view, QList<std::pair<int, GridColumn *>> stored);
// Sorts and groups the view by (rank, item) pairs in the order of their ranks; the sorting and
// grouping are set only where they change.
void applySortingAndGrouping(GridController &view, QList<std::pair<int, SortItem>> sorted,
                             QList<std::pair<int, GridColumn *>> grouped);

// Writes the views into the file at `path` (other sections stay); false when it cannot be
// written.
bool save(const QString &path, const QList<const GridController *> &views);
// Restores the views from the file; false when the file is missing or cannot be read.
bool restore(const QString &path, const QList<GridController *> &views);

} // namespace layout
} // namespace nv::grid
