#pragma once
// What a view shows, walked in order for its exports (workbook, HTML, the list tools' XML, text
// and clipboard): the visible columns as the view shows them, then row by row the records, the
// group rows (every group expanded) with their caption and value, the group footers and the
// footer with their summary values under their columns.
#include "platform/db/field_kind.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace nv::grid
{

class GridColumn;
class GridController;

struct ExportColumn {
    QString fieldName;
    QString caption;
    db::FieldKind kind = db::FieldKind::Unknown;
    QString displayFormat; // Delphi codes; empty: the field's
    int width = 0;         // pixels
};

struct ExportCell {
    // The typed value (null for an empty cell), or the shown text when the walk asks for texts.
    QVariant value;
    QString text; // as the view shows it
};

struct ExportRow {
    enum class Kind { Record, Group, GroupFooter, Footer };
    Kind kind = Kind::Record;
    int level = 0;         // grouping level of group rows and group footers
    qint64 rowId = 0;      // records
    QString caption;       // group rows: "Caption : value" and their group-row summaries
    std::vector<ExportCell> cells; // one per column; empty for group rows
};

struct ExportOptions {
    // Only these rows (the groups holding none of them are left out); unset: all rows.
    std::optional<QList<qint64>> rowIds;
    // Each cell's value is the text shown rather than the typed value.
    bool shownText = false;
    // Records' cells carry their shown text only where the typed value does not stand for
    // itself (a boolean's); for exports that write typed values.
    bool typedCells = false;
};

// The columns exported: the view's shown columns (visible, not grouped) in view order.
QList<ExportColumn> exportColumns(const GridController &view);
// A shown column's width as the view shows it (auto-width spreads the columns over the view),
// in pixels; the designed width while the view has laid out no section for it.
int shownColumnWidth(const GridController &view, const GridColumn *column);
// Calls `row` for each row in the order shown.
void walkExport(const GridController &view, const ExportOptions &options,
                const std::function<void(const ExportRow &)> &row);

// Writes `path` whole through `write`: into a temporary file beside it, renamed over it once
// complete; an error with the reason when it cannot (the old file, if any, is kept).
void replaceFile(const QString &path, const std::function<void(const QString &tempPath)> &write);
// Writes `bytes` as the whole of `path` through replaceFile; throws on failure.
void writeFileWhole(const QString &path, const QByteArray &bytes);

// The view as one HTML page (UTF-8) titled `title`: one table, the captions as header cells,
// group rows ("group"), group footers ("groupfooter") and the footer ("footer") marked by
// class; every text escaped. Written to `path` whole, titled as the view's window (as the file
// is named) or, untitled, as the file; throws on failure.
void exportHtml(const GridController &view, const QString &path, const ExportOptions &options = {});
QString htmlOf(const GridController &view, const QString &title, const ExportOptions &options = {});

} // namespace nv::grid
