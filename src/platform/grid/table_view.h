#pragma once
// The table view of the list windows (the pack's table and banded table views `DBG`, `RDBD`,
// `DBD`): a flat tree view (no root decoration, uniform rows, grid lines drawn by the delegate,
// one band level and no band row), so that group rows can come later without another view. The
// grid control (`cxStdGrid` ...) holds one view and its navigator under it.
#include "platform/grid/grid_view.h"

#include <QTreeView>

namespace nv::grid
{

class GridNavigator;

class TableView : public GridView<QTreeView>
{
    Q_OBJECT
public:
    explicit TableView(QWidget *parent = nullptr);

    // The navigator of the grid control that holds the view; null outside one.
    GridNavigator *navigator() const { return m_navigator; }
    // The template settings of another view (GridController::copySettingsFrom) and its
    // navigator's: shown or not, the info mask and the buttons hidden.
    void copySettingsFrom(const TableView &other);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Group rows and group footers are drawn across the row; records as the tree draws them.
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    // Room for the group-by box above the titles and the footer under the rows.
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class GridControl;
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
