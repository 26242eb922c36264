#pragma once
// A grid view's state as text, saved under a name (a window's VIEWn) and restored by it: the
// marker line "NVGRIDVIEW 1", then INI:
//   [Columns]  Count=n, then the layout store's keys per field (AD.Index, AD.Visible, AD.Width,
//              AD.SortOrder, AD.SortIndex, AD.GroupIndex) and AD.Caption
//   [Filter]   Active, Logic, Count, then per item by its path ("1", "2.1"): Kind (Condition or
//              List), Logic and Count of a list, Field, Op, Value, Value2 and their types
//   [Summaries] Footer.Count, Footer.0.Field, Footer.0.Kind, Footer.0.Format; GroupFooter.*,
//              GroupRow.*
//   [Options]  Footer, GroupFooters, Expanded.Count, Expanded.0 ...
//   [ViewEnd]
// A caller's own sections follow [ViewEnd] and come back as they were written. A restore reads
// the whole view's part first and changes the view only when all of it is sound.
#include <QString>

namespace nv::grid
{

class GridController;

inline constexpr char viewStateMarker[] = "NVGRIDVIEW 1";

// The state of `view`, with `appended` (INI sections of the caller's) after the view's part.
QString saveViewState(const GridController &view, const QString &appended = {});
// Restores the view from a state; false (the view untouched) for a text without the marker
// (old installations' binary views), one cut short, or one whose values are not sound.
// `appended` receives the caller's sections.
bool restoreViewState(GridController &view, const QString &state, QString *appended = nullptr);

} // namespace nv::grid
