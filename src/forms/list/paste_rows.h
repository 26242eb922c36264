#pragma once
// The rows of a spreadsheet's text on the clipboard: cells apart at tabs, rows at line breaks.
#include <QList>
#include <QString>
#include <QStringList>

namespace nv::forms
{

// Splits clipboard text into rows of cells. Lines end at CR LF, LF or CR; the line break after
// the last row ends it (no empty row follows). A cell that begins with a quote and has its
// closing quote is one cell whatever tabs and line breaks it holds: the quotes go, doubled
// quotes inside become one, and text after the closing quote up to the next tab stays. A quote
// that is never closed is an ordinary character. No cell is cut and every cell is kept.
QList<QStringList> PastedRows(const QString &text);

} // namespace nv::forms
