#include "platform/grid/table_view.h"

#include "platform/grid/grid_controller.h"
#include "platform/grid/grid_header.h"
#include "platform/grid/navigator.h"
#include "platform/ui/data_aware.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace nv::grid
{

TableView::TableView(QWidget *parent) : QTreeView(parent), m_header(new GridHeader(this))
{
    ui::markDataAware(this, QStringLiteral("TableView"));
    setHeader(m_header);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setIndentation(0);
    m_controller = new GridController(this, m_header, GridController::ViewKind::TableView);
}

bool TableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!m_controller->canEdit(index))
        return false;
    return QTreeView::edit(index, trigger, event);
}

// Left and right move between the visible columns (a flat tree would scroll instead).
QModelIndex TableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action == MoveLeft || action == MoveRight) {
        const QModelIndex side = m_controller->sideIndex(currentIndex(), action == MoveLeft ? -1 : 1);
        return side.isValid() ? side : currentIndex();
    }
    return QTreeView::moveCursor(action, modifiers);
}

void TableView::keyPressEvent(QKeyEvent *e)
{
    if (!m_controller->handleKey(e))
        QTreeView::keyPressEvent(e);
    m_controller->settleSelection();
}

void TableView::mousePressEvent(QMouseEvent *e)
{
    QTreeView::mousePressEvent(e);
    m_controller->settleSelection();
}

void TableView::wheelEvent(QWheelEvent *e)
{
    if (!m_controller->handleWheel(e))
        QTreeView::wheelEvent(e);
}

void TableView::focusOutEvent(QFocusEvent *e)
{
    QTreeView::focusOutEvent(e);
    m_controller->focusLeft();
}

void TableView::paintEvent(QPaintEvent *e)
{
    QTreeView::paintEvent(e);
    QPainter p(viewport());
    m_controller->paintEmptyText(p);
}

void TableView::resizeEvent(QResizeEvent *e)
{
    QTreeView::resizeEvent(e);
    m_controller->viewResized();
}

void TableView::contextMenuEvent(QContextMenuEvent *e)
{
    m_controller->showContextMenu(e->globalPos());
    e->accept();
}

GridControl::GridControl(QWidget *parent)
    : QWidget(parent), m_view(new TableView(this)), m_navigator(new GridNavigator(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_navigator);
    m_view->m_navigator = m_navigator;
    m_navigator->setController(m_view->controller());
    m_navigator->hide();
}

} // namespace nv::grid
