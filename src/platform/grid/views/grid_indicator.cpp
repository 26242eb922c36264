/*
 * Paints the indicator column of a tree-based view as a child widget laid over it. cells walks the
 * visible rows from top to bottom and pairs each row's rectangle with the controller's mark, and
 * paintEvent fills and draws those cells in the header style. The widget repaints on focus and row
 * changes and on expand or collapse, and it starts hidden.
 */
#include "platform/grid/views/grid_indicator.h"

#include "platform/grid/controller/grid_controller.h"

#include <QPainter>
#include <QStyleOptionHeader>
#include <QTreeView>

namespace nv::grid
{

GridIndicator::GridIndicator(GridController *controller, QTreeView *view)
    : QWidget(view), m_controller(controller), m_view(view)
{
    setObjectName(QStringLiteral("indicator"));
    auto update = [this] { this->update(); };
    connect(controller, &GridController::focusedRecordChanged, this, update);
    connect(controller, &GridController::rowsChanged, this, update);
    connect(view, &QTreeView::expanded, this, update);
    connect(view, &QTreeView::collapsed, this, update);
    hide();
}

void GridIndicator::setPaintedEmpty(bool on)
{
    m_empty = on;
    update();
}

QList<GridIndicator::Cell> GridIndicator::cells() const
{
    QList<Cell> out;
    const QWidget *vp = m_view->viewport();
    // top converts viewport coordinates to this widget's coordinates, since the indicator sits
    // beside the viewport, not inside it.
    const int top = vp->mapTo(m_view, QPoint(0, 0)).y() - y();
    // The walk jumps from each row's bottom to the next row, so each row is visited once. It stops
    // at the first point with no row or at a row of zero height.
    for (int y = 0; y < vp->height();) {
        const QModelIndex index = m_view->indexAt(QPoint(0, y));
        if (!index.isValid())
            break;
        const QRect row = m_view->visualRect(index);
        if (row.height() <= 0)
            break;
        // When painted empty, the cells keep their rectangles but show no marks.
        const QString mark = m_empty ? QString() : m_controller->indicatorOf(m_controller->rowOf(index));
        out << Cell{QRect(0, top + row.top(), width(), row.height()), mark};
        y = row.bottom() + 1;
    }
    return out;
}

void GridIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const StyleValues values = m_controller->partStyle(StylePart::Header);
    p.fillRect(rect(), values.color.isValid() ? values.color : palette().color(QPalette::Button));
    QFont small = font();
    // The mark uses three quarters of the font size, but never less than 5 points.
    small.setPointSizeF(std::max(5.0, small.pointSizeF() * 0.75));
    p.setFont(small);
    for (const Cell &cell : cells()) {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = cell.rect;
        opt.orientation = Qt::Vertical;
        // A header style colour replaces the native section look. Without one, each cell is drawn
        // as a vertical header section.
        if (!values.color.isValid())
            style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(cell.rect.bottomLeft(), cell.rect.bottomRight());
        if (cell.mark.isEmpty())
            continue;
        p.setPen(values.textColor.isValid() ? values.textColor
                                           : palette().color(QPalette::ButtonText));
        p.drawText(cell.rect, Qt::AlignCenter, cell.mark);
    }
    p.setPen(palette().color(QPalette::Mid));
    // A line on the right edge separates the column from the rows.
    p.drawLine(rect().topRight(), rect().bottomRight());
}

} // namespace nv::grid
