/*
 * Sets a cell's background by row parity before the grid draws it: odd record numbers take the
 * widget's base brush, even ones the fixed grey. Selected cells are left untouched.
 */
#include "forms/ado/grid_zebra.h"

#include <QApplication>
#include <QWidget>

namespace nv::forms {

void DrawGridZebraRow(QStyleOptionViewItem &option, int recordNumber)
{
    if (option.state.testFlag(QStyle::State_Selected))
        return;
    const QPalette grid = option.widget ? option.widget->palette() : QApplication::palette();
    option.backgroundBrush = recordNumber % 2 != 0 ? grid.brush(QPalette::Base)
                                                   : QBrush(ZebraEvenColour);
    option.palette.setColor(QPalette::Text, grid.color(QPalette::Text));
}

} // namespace nv::forms
