#pragma once
// The free routines the reporting windows share (`Report.SqlHelper`): a report's SQL wrapped in
// a filter or an order, field probes and SQL tests on the report twin, the grid views that show
// a report's rows (made, refreshed, freed), the grid layout text of a definition written and
// applied, lookup lists, summaries and readable captions.
//
// Views: a server-mode view is a table view over a `db::ServerModeDataSet` (its sort, filter
// and footer go to the dataset's statement); a data-bound view is a table view over a data
// source on a query. All report SQL runs on the read-only twin of its connection.
#include "reporting/definitions/report_designer.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace nv::db
{
class Connection;
class DataSet;
class ServerModeDataSet;
} // namespace nv::db

namespace nv::grid
{
class GridColumn;
class GridController;
class GridNavigator;
class PrintLink;
class TableView;
} // namespace nv::grid

namespace nv::reporting
{

class TNorReportDesigner;

// The filter frame's side the routines need: the one the definition holds.
using FilterFrameLink = ReportFilterFrameLink;

// --- SQL text ----------------------------------------------------------------------------------

// The report's SQL filtered by the frame's condition: "SELECT * FROM (" + SQL + ") T WHERE " +
// condition + " "; the SQL unchanged when the condition is empty (or there is no frame).
QString AddFilterToSql(const QString &Sql, FilterFrameLink *Frame);
QString AddFilterToSql(const QString &Sql, const QString &Condition);
// "SELECT * FROM (" + SQL + ") T ORDER BY " + list; the SQL unchanged for an empty list.
QString AddOrderByToSql(const QString &Sql, const QString &OrderBy);
// The ORDER BY list of the view's sorted columns in sort-index order, each field name followed
// by " DESC " when it sorts descending, joined by ","; empty when nothing is sorted. Names are
// written so that they name the field on the view's back end.
QString GetGridOrderBy(const grid::TableView *View);

// The field names the SQL returns, in order, read by a probe of at most one row on the twin of
// `Cnn`. The database's error reaches the caller; the probe query is gone either way.
QStringList GetSqlFieldNames(const QString &Sql, db::Connection &Cnn);
// True when the SQL runs without error on the twin of `Cnn`; never raises, shows nothing.
bool CheckSql(const QString &Sql, db::Connection &Cnn);

// --- views -------------------------------------------------------------------------------------

// The settings a report view template gives every view of a run: footer, incremental search,
// cell focus on Tab, quick customisation, column moving, multi-select; read-only.
void ApplyReportViewDefaults(grid::GridController *Template);
// The navigator of a report grid: shown with the info panel "[RecordIndex] / [RecordCount]",
// without the delete, edit, post, cancel and bookmark buttons.
void ApplyReportNavigatorDefaults(grid::GridNavigator *Navigator);

// A new server-mode view owned by `Owner`, without a source.
grid::TableView *CreateServerModeView(QWidget *Owner);
// The same with `Source` attached (the source stays the caller's).
grid::TableView *CreateServerModeViewFor(QWidget *Owner, db::ServerModeDataSet *Source);
// Attaches a server-mode source to a server-mode view (null detaches it).
void SetServerModeSource(grid::TableView *View, db::ServerModeDataSet *Source);
// A new data-bound view owned by `Owner` over a new data source (owned by `Owner` too) on
// `Query`.
grid::TableView *CreateDBTableView(QWidget *Owner, db::DataSet *Query);
// Whether the view was made as a server-mode view.
bool IsServerModeView(const grid::TableView *View);

// Adds a column for every field of the view's data that has none (visible as the field is),
// then removes the columns without a field.
void RefreshGridColumns(grid::TableView *View);
// While the view's source (data set) is open: removes, from the last column to the first, the
// columns whose field the data lacks.
void RemoveUnboundServerModeColumns(grid::TableView *View);
void RemoveUnboundDBColumns(grid::TableView *View);

// Releases a view and clears the variable: a server-mode view's source is detached (not
// freed), a data-bound view's own data source is freed. Nothing for a null variable.
void FreeGridView(grid::TableView *&View);

// --- the layout text ---------------------------------------------------------------------------

// Applies the definition's `GridDesign` to the view (nothing for a null view or an empty
// layout). A section that cannot be applied ends the reading with the message "Grid tasarım
// okunurken hata oluştu." + "\n   Alan : " + its name; what was applied stays.
void LoadGridDesign(grid::TableView *View, TNorReportDesigner &Dsg);
// Writes the view's layout into the definition's `GridDesign` as UTF-8 INI text with a
// byte-order mark (nothing for a null view or one without columns).
void SaveGridDesign(grid::TableView *View, TNorReportDesigner &Dsg);
// The print settings of the definition's `PreviewDesign` (when it holds more than 10 bytes)
// put on the printer link; a setting that cannot be read is ignored.
void LoadPreviewDesign(grid::PrintLink &Printer, TNorReportDesigner &Dsg);

// --- lookups, summaries, captions --------------------------------------------------------------

// Prepares the list of every lookup column with a header hint, from the last column to the
// first.
void PrepareLookupColumns(grid::TableView *View, TNorReportDesigner &Dsg);
// The column's lookup query (the definition's, named by field and column identity) gets the
// header hint's source and opens in the background when the SQL is sound; otherwise the
// message names the column's caption and the query stays closed.
void PrepareLookupColumn(grid::GridColumn *Column, TNorReportDesigner &Dsg);
// The definition's summary items put on the view's columns (by component name).
void ApplySummaryItems(grid::TableView *View, TNorReportDesigner &Dsg);

// A readable caption from a field name: "MUSTERI_ADI" gives "Musteri Adi" (only A to Z change
// case; a blank or "_" before the last character becomes a blank and raises the next a to z).
QString CaptionFromFieldName(const QString &FieldName);
// Every field of the source gets the display label of its name.
void SetFieldDisplayLabels(db::ServerModeDataSet *Source);
// Every column whose caption is its field name (and not empty) gets the readable caption.
void SetColumnCaptions(grid::TableView *View);

} // namespace nv::reporting
