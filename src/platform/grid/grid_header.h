#pragma once
// The title row of both grid views: each section draws its column's caption, title style and
// alignment, and an indicator on every sorted column (with its place in the sort order when
// several are sorted). A click tells the view with the modifiers held (Shift adds a sorted
// column). The title row is the top part of the header, so rows can be added below it.
#include <QHeaderView>
#include <QPointer>

namespace nv::grid
{

class GridController;

class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent = nullptr);

    void setController(GridController *controller) { m_controller = controller; }
    GridController *controller() const { return m_controller; }

    // The height of the title row and of the rows below it (none yet).
    int titleRowHeight() const;
    int rowsBelowHeight() const { return m_rowsBelow; }
    // The part of a section's rectangle that shows its title.
    QRect titleRect(const QRect &sectionRect) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void drawSortIndicator(QPainter *painter, const QRect &title, int logicalIndex,
                           const QColor &color) const;

    QPointer<GridController> m_controller;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_pressOnTitle = false;
    int m_rowsBelow = 0;
};

} // namespace nv::grid
