#pragma once
// The table view of the list windows (the pack's table and banded table views `DBG`, `RDBD`,
// `DBD`): a flat tree view (no root decoration, uniform rows, grid lines drawn by the delegate,
// one band level and no band row), so that group rows can come later without another view. The
// grid control (`cxStdGrid` ...) holds one view and its navigator under it.
#include <QTreeView>

namespace nv::grid
{

class GridController;
class GridHeader;
class GridNavigator;

class TableView : public QTreeView
{
    Q_OBJECT
public:
    explicit TableView(QWidget *parent = nullptr);

    GridController *controller() const { return m_controller; }
    GridHeader *gridHeader() const { return m_header; }
    // The navigator of the grid control that holds the view; null outside one.
    GridNavigator *navigator() const { return m_navigator; }

    using QTreeView::edit;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    friend class GridControl;
    GridHeader *m_header;
    GridController *m_controller;
    GridNavigator *m_navigator = nullptr;
};

class GridControl : public QWidget
{
    Q_OBJECT
public:
    explicit GridControl(QWidget *parent = nullptr);

    TableView *view() const { return m_view; }
    // Hidden until a window shows it.
    GridNavigator *navigator() const { return m_navigator; }

private:
    TableView *m_view;
    GridNavigator *m_navigator;
};

} // namespace nv::grid
