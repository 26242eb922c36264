#pragma once
// The title row of both grid views: each section draws its column's caption, title style and
// alignment, and an indicator on every sorted column (with its place in the sort order when
// several are sorted). A click tells the view with the modifiers held (Shift adds a sorted
// column). The title row is the top part of the header; the filter row, when shown, lies
// below it (filter_row.h).
#include <QHeaderView>
#include <QPointer>

namespace nv::grid
{

class FilterRow;
class GridController;

class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent = nullptr);

    void setController(GridController *controller) { m_controller = controller; }
    GridController *controller() const { return m_controller; }

    FilterRow *filterRow() const { return m_filterRow; }

    // The height of the title row and of the rows below it (the filter row when shown).
    int titleRowHeight() const;
    int rowsBelowHeight() const;
    // The part of a section's rectangle that shows its title.
    QRect titleRect(const QRect &sectionRect) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void drawSortIndicator(QPainter *painter, const QRect &title, int logicalIndex,
                           const QColor &color) const;

    QPointer<GridController> m_controller;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_pressOnTitle = false;
    bool m_pressOnFilterRow = false;
    int m_pressSection = -1;
    QPoint m_pressPos;
    FilterRow *m_filterRow;
};

} // namespace nv::grid
