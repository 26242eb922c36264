#pragma once
// The table view of the list windows (the pack's table and banded table views `DBG`, `RDBD`,
// `DBD`): a flat tree view (no root decoration, uniform rows, grid lines drawn by the delegate,
// one band level and no band row), so that group rows can come later without another view. The
// grid control (`cxStdGrid` ...) holds one view and its navigator under it.
#include "platform/grid/views/grid_view.h"

#include <QTreeView>

class QToolButton;

namespace nv::grid
{

class GridIndicator;
class GridNavigator;
class QuickCustomizePopup;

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

    // The indicator column left of the rows (hidden until shown); painted empty it carries no
    // mark.
    GridIndicator *indicator() const { return m_indicator; }
    bool indicatorVisible() const { return m_indicatorOn; }
    void setIndicatorVisible(bool on);
    bool indicatorPaintedEmpty() const;
    void setIndicatorPaintedEmpty(bool on);
    // The button in the corner left of the titles, shown with the controller's quick
    // customisation, and the pop-up it opens.
    QToolButton *quickCustomizeButton() const { return m_cornerButton; }
    QuickCustomizePopup *quickCustomizePopup() const { return m_popup; }
    void showQuickCustomization();

    void setModel(QAbstractItemModel *model) override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Group rows and group footers are drawn across the row; records as the tree draws them.
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    // Room for the group-by box above the titles and the footer under the rows.
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    // The background style fills what the rows leave of the viewport.
    void paintEvent(QPaintEvent *e) override;

private:
    friend class GridControl;
    GridNavigator *m_navigator = nullptr;
    GridIndicator *m_indicator = nullptr;
    bool m_indicatorOn = false;
    QToolButton *m_cornerButton = nullptr;
    QuickCustomizePopup *m_popup = nullptr;
    // Between a model's reset and its end: the geometry waits for the end.
    bool m_resetting = false;
    QMetaObject::Connection m_resetStarts, m_resetEnds;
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
