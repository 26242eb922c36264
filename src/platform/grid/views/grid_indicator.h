#pragma once
// The indicator column of the table view: a strip left of the rows, one cell per row shown,
// the focused record's cell marked by the dataset's state (browse, edit, insert). Painted
// empty, its cells carry no mark.
#include <QWidget>

class QTreeView;

namespace nv::grid
{

class GridController;

class GridIndicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 14;

    GridIndicator(GridController *controller, QTreeView *view);

    bool paintedEmpty() const { return m_empty; }
    void setPaintedEmpty(bool on);
    // The rectangles of the rows shown (in the strip), with the mark each carries.
    struct Cell {
        QRect rect;
        QString mark;
    };
    QList<Cell> cells() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    GridController *m_controller;
    QTreeView *m_view;
    bool m_empty = false;
};

} // namespace nv::grid
