#pragma once
// The bands around the table view's rows: the footer under them (the footer summary items,
// each under its column, scrolling sideways with the columns) and the group-by box above the
// titles (the grouped columns in grouping order; a title dropped on it groups, an item dragged
// out of it ungroups, an item dragged along it moves in the grouping).
#include <QPointer>
#include <QWidget>

namespace nv::grid
{

class GridColumn;
class GridController;

class GridFooterBar : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooterBar(GridController *controller, QWidget *parent);

    int rowHeight() const;
    QSize sizeHint() const override;
    // The footer item at a point (-1 for none) and the column there.
    int itemAt(const QPoint &pos, GridColumn **column = nullptr) const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    GridController *m_controller;
};

class GroupByBox : public QWidget
{
    Q_OBJECT
public:
    explicit GroupByBox(GridController *controller, QWidget *parent);

    QSize sizeHint() const override;
    // Each grouped column's button, in grouping order.
    QList<QRect> itemRects() const;
    // The grouping index a column dropped at x would take.
    int dropIndexAt(int x) const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    GridController *m_controller;
    QPointer<GridColumn> m_dragged;
};

} // namespace nv::grid
