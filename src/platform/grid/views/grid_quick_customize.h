#pragma once
// The quick customisation of a table view: the button in the corner left of the titles opens a
// pop-up that lists the view's columns by caption, in their order, each with a check box. A
// click on an item shows or hides its column; with column moving on, an item dragged along the
// list moves its column to where it is dropped.
#include <QFrame>
#include <QListWidget>
#include <QPointer>

namespace nv::grid
{

class GridController;

class QuickCustomizeList : public QListWidget
{
    Q_OBJECT
public:
    explicit QuickCustomizeList(GridController *controller, QWidget *parent);

    // One item per column in position order, checked while the column is visible.
    void fill();
    // The row an item dragged to a point of the viewport would take (0 to count).
    int dropRowAt(const QPoint &pos) const;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void toggle(int row);
    void moveColumn(int from, int to);

    GridController *m_controller;
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
    int m_dropRow = -1;
};

class QuickCustomizePopup : public QFrame
{
    Q_OBJECT
public:
    explicit QuickCustomizePopup(GridController *controller, QWidget *parent);

    QuickCustomizeList *list() const { return m_list; }
    // Fills the list and shows the pop-up with its top left corner at a global point.
    void popupAt(const QPoint &globalPos);

private:
    QuickCustomizeList *m_list;
};

} // namespace nv::grid
