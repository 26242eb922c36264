#pragma once
// Cells of the CSV files the program writes.
#include <QString>

namespace nv::fmt {

// A text a spreadsheet would take for a formula (it starts with "=", "+", "-" or "@" and is no
// plain number such as "-1.234,50") gets a leading apostrophe, so it opens as the text it is.
QString csvFormulaGuard(const QString &text);

} // namespace nv::fmt
