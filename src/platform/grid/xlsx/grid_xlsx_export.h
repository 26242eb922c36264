#pragma once
// A grid view to an .xlsx workbook through the export walk: the captions bold in the first
// row, typed cells (numbers, dates and times with their formats, texts, never a formula), group
// rows as bold lines of their caption and value, group footers and the footer as their summary
// values.
#include "platform/grid/export/grid_export.h"

namespace nv::xlsx
{
class Worksheet;
class Workbook;
} // namespace nv::xlsx

namespace nv::grid
{

// The longest text a cell holds; longer texts are cut (and logged).
inline constexpr int workbookCellLimit = 32767;

// Fills `sheet` from its first row; returns the rows written.
int fillWorksheet(xlsx::Workbook &book, xlsx::Worksheet &sheet, const GridController &view,
                  const ExportOptions &options = {});
// Writes the view as a one-sheet workbook to `path` (replaced only once complete); throws
// nv::Error when it cannot.
void exportWorkbook(const GridController &view, const QString &path,
                    const ExportOptions &options = {},
                    const QString &sheetName = QStringLiteral("Sayfa1"));

// Excel's number format of a Delphi display format of a field kind ("dd.mm.yyyy hh:nn" gives
// "dd.mm.yyyy hh:mm"); dates and times without one get "dd.mm.yyyy hh:mm", "dd.mm.yyyy" or
// "hh:mm".
QString excelFormatOf(db::FieldKind kind, const QString &displayFormat);

} // namespace nv::grid
