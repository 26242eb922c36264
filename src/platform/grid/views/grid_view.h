#pragma once
// What both grid views do with their events: each one goes to the view's controller first
// (editing gates, the view's keys, the wheel mode, leaving the view, the empty text, the
// context menu), then to the Qt view. `GridView<V>` puts it on a Qt item view class.
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_header.h"

#include <QContextMenuEvent>
#include <QPainter>

namespace nv::grid
{

template <class V> class GridView : public V
{
public:
    GridController *controller() const { return m_controller; }
    GridHeader *gridHeader() const { return m_header; }

    using V::edit;

protected:
    explicit GridView(QWidget *parent) : V(parent), m_header(new GridHeader(this)) {}

    // The headers are set before the controller sets the model (they reset the selection when
    // the model resets, and the controller sets the focused row after them).
    void makeController(GridController::ViewKind kind)
    {
        m_controller = new GridController(this, m_header, kind);
    }

    bool edit(const QModelIndex &index, typename V::EditTrigger trigger, QEvent *event) override
    {
        return m_controller->canEdit(index) && V::edit(index, trigger, event);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!m_controller->handleKey(e))
            V::keyPressEvent(e);
        m_controller->settleSelection();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (m_controller->viewPressed(e->position().toPoint(), e->modifiers())) {
            e->accept();
            return;
        }
        m_controller->rowsPressed();
        V::mousePressEvent(e);
        m_controller->settleSelection();
    }
    void wheelEvent(QWheelEvent *e) override
    {
        if (!m_controller->handleWheel(e))
            V::wheelEvent(e);
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        V::focusOutEvent(e);
        m_controller->focusLeft();
    }
    void paintEvent(QPaintEvent *e) override
    {
        V::paintEvent(e);
        QPainter p(this->viewport());
        m_controller->paintEmptyText(p);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        V::resizeEvent(e);
        m_controller->viewResized();
    }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        m_controller->showContextMenu(e->globalPos());
        e->accept();
    }

    GridHeader *m_header;
    GridController *m_controller = nullptr;
};

} // namespace nv::grid
