#pragma once
// The zebra rows of plain data grids: odd record numbers in the window colour, even ones in
// RGB(230, 230, 230), the text in the window-text colour; a selected row keeps the grid's own
// drawing.
#include <QStyleOptionViewItem>

namespace nv::forms {

// Styles one cell of the row with that record number (1 for the first row) before the grid
// draws it; the cell's state and widget come with the option.
void DrawGridZebraRow(QStyleOptionViewItem &option, int recordNumber);

// The even rows' colour.
inline const QColor ZebraEvenColour{230, 230, 230};

} // namespace nv::forms
