/*
 * Lists a table view's columns for quick customisation and shows them in a pop-up frame. fill
 * builds one item per controller column, keeping the column's id under a private role. The list's
 * own mouse handlers tell a click from a drag. A click toggles the item's column. A drag, when the
 * controller allows column moving, sets the column's index and refills the list.
 * QuickCustomizePopup owns one list and refills it on each popupAt before sizing and placing
 * itself.
 */
#include "platform/grid/views/grid_quick_customize.h"

#include "platform/grid/controller/grid_controller.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace nv::grid
{

namespace
{
// The item data role holding a column's id, read back by toggle and moveColumn to find the column
// again.
constexpr int ColumnIdRole = Qt::UserRole + 1;
}

QuickCustomizeList::QuickCustomizeList(GridController *controller, QWidget *parent)
    : QListWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("quickCustomizeList"));
    // No selection, so the press and release handlers below are the only response to the mouse.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
}

void QuickCustomizeList::fill()
{
    // Rebuilt from scratch each time, so after a move the rows follow the controller's new column
    // order.
    clear();
    for (GridColumn *c : m_controller->columns()) {
        auto *item = new QListWidgetItem(c->caption(), this);
        // Checked by our own click handling, so the item itself takes no check clicks.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(c->visible() ? Qt::Checked : Qt::Unchecked);
        item->setData(ColumnIdRole, c->id());
    }
}

int QuickCustomizeList::dropRowAt(const QPoint &pos) const
{
    // Returns the first row whose vertical centre lies below the point. With three 20-pixel rows
    // at y 0, 20 and 40, y 35 gives 2 and y 60 gives 3, the count, meaning a drop after the last
    // item.
    for (int r = 0; r < count(); ++r) {
        const QRect rect = visualItemRect(item(r));
        if (pos.y() < rect.center().y())
            return r;
    }
    return count();
}

void QuickCustomizeList::mousePressEvent(QMouseEvent *e)
{
    const QListWidgetItem *under = itemAt(e->position().toPoint());
    // Only a left press on an item arms a click or a drag; anything else stores -1, so move and
    // release then do nothing.
    m_pressRow = e->button() == Qt::LeftButton && under ? row(under) : -1;
    m_pressPos = e->position().toPoint();
    m_dragging = false;
    m_dropRow = -1;
    // Accepted without calling the base handler, so the list's own press handling never runs.
    e->accept();
}

void QuickCustomizeList::mouseMoveEvent(QMouseEvent *e)
{
    if (m_pressRow < 0 || !(e->buttons() & Qt::LeftButton) || !m_controller->columnMoving())
        return;
    const QPoint pos = e->position().toPoint();
    // A drag starts only once the mouse has moved the platform's drag distance; after that every
    // move updates the drop row and repaints the marker.
    if (!m_dragging &&
        (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    m_dropRow = dropRowAt(pos);
    viewport()->update();
}

void QuickCustomizeList::mouseReleaseEvent(QMouseEvent *e)
{
    // The press state is copied and cleared first, so every release, even an ignored one, ends the
    // drag and removes the marker.
    const int from = m_pressRow;
    const bool dragged = m_dragging;
    m_pressRow = -1;
    m_dragging = false;
    m_dropRow = -1;
    viewport()->update();
    e->accept();
    if (from < 0 || e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    if (dragged) {
        int to = dropRowAt(pos);
        // The dragged item leaves its row, so drop rows after it shift up by one. From 0 dropped
        // at 3 in a list of 3 becomes 2. From 1 dropped at 2 becomes 1, which is no move.
        if (to > from)
            --to;
        if (to != from)
            moveColumn(from, to);
        return;
    }
    const QListWidgetItem *under = itemAt(pos);
    // A click toggles only when it is released over the same item it was pressed on.
    if (under && row(under) == from)
        toggle(from);
}

void QuickCustomizeList::paintEvent(QPaintEvent *e)
{
    QListWidget::paintEvent(e);
    if (!m_dragging || m_dropRow < 0)
        return;
    // The marker sits on the top edge of the drop row, or on the bottom edge of the last item when
    // the drop is after it.
    const int y = m_dropRow < count() ? visualItemRect(item(m_dropRow)).top()
                                      : visualItemRect(item(count() - 1)).bottom();
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawLine(0, y, viewport()->width(), y);
}

void QuickCustomizeList::toggle(int r)
{
    QListWidgetItem *it = item(r);
    GridColumn *c = it ? m_controller->columnById(it->data(ColumnIdRole).toInt()) : nullptr;
    if (!c)
        return;
    c->setVisible(!c->visible());
    // The check mark is set from the column's visible state as read after the change.
    it->setCheckState(c->visible() ? Qt::Checked : Qt::Unchecked);
}

void QuickCustomizeList::moveColumn(int from, int to)
{
    const QListWidgetItem *it = item(from);
    GridColumn *c = it ? m_controller->columnById(it->data(ColumnIdRole).toInt()) : nullptr;
    if (!c)
        return;
    // The list row serves as the column's position because fill lists the columns in order.
    c->setIndex(to);
    fill();
}

QuickCustomizePopup::QuickCustomizePopup(GridController *controller, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_list(new QuickCustomizeList(controller, this))
{
    setObjectName(QStringLiteral("quickCustomizePopup"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_list);
}

void QuickCustomizePopup::popupAt(const QPoint &globalPos)
{
    m_list->fill();
    // Laid out first so that item rectangles can be measured.
    m_list->doItemsLayout();
    // Room for 20 items at most; more scroll.
    const int rows = std::max(1, std::min(m_list->count(), 20));
    // With no items the row height comes from the font. With 30 items of 18 pixels, the list shows
    // 20 rows, 360 pixels, plus frame and margin.
    const int rowHeight = m_list->count() ? m_list->visualItemRect(m_list->item(0)).height()
                                          : fontMetrics().height() + 4;
    const int width = std::max(120, m_list->sizeHintForColumn(0) + 24);
    resize(width + 2, rows * rowHeight + 2 * m_list->frameWidth() + 4);
    QPoint at = globalPos;
    // Clamped to the screen's available area so the pop-up's right and bottom edges stay on
    // screen; a point on no screen is used as given.
    if (const QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        const QRect avail = screen->availableGeometry();
        at.setX(std::min(at.x(), avail.right() - this->width()));
        at.setY(std::min(at.y(), avail.bottom() - height()));
    }
    move(at);
    show();
    m_list->setFocus();
}

} // namespace nv::grid
