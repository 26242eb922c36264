#pragma once
// The XML, tab-separated text and clipboard forms of what a view shows, on the export walk
// (every group expanded): the texts as the view shows them.
//
// XML (UTF-8): a root element "Grid" named after the view, one element per row ("Record",
// "Group", "GroupFooter", "Footer") and in it one child per column, named by its field name;
// group rows hold their caption as text. Texts are escaped, so data adds no element or entity.
//
// Text: a captions line, then one line per row, the cells separated by tabs; a group row is its
// caption alone. The clipboard text is the same without group rows and summaries (what a
// spreadsheet pastes as cells). A text holding a tab, a line break or a double quote is
// written quoted, its quotes doubled, as spreadsheets write it.
#include "platform/grid/export/grid_export.h"

namespace nv::grid
{

QString xmlOf(const GridController &view, const ExportOptions &options = {});
// Writes the XML to `path` whole; throws nv::Error on failure.
void exportXml(const GridController &view, const QString &path, const ExportOptions &options = {});

// The text, with group rows and summaries or, `recordsOnly`, the records alone.
QString tabTextOf(const GridController &view, const ExportOptions &options = {},
                  bool recordsOnly = false);
// Writes the text (UTF-8) to `path` whole; throws nv::Error on failure.
void exportText(const GridController &view, const QString &path, const ExportOptions &options = {});

// The records (all, or those of `options`) as tab-separated text on the clipboard.
void copyToClipboard(const GridController &view, const ExportOptions &options = {});

// A cell as a spreadsheet writes it between tabs: quoted when it holds a tab, a line break or a
// double quote.
QString tabCell(const QString &text);
// An element name made of a field name: characters a name cannot hold become "_", and a name
// that cannot start so gets "_" before it.
QString xmlElementName(const QString &fieldName);

} // namespace nv::grid
