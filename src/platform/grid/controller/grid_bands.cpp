/*
 * Draws and hit-tests the bands around the grid's rows, reading everything from the GridController
 * on each call and keeping no copy of the summary or grouping. The footer gives each footer
 * summary item a line under its column's header section; items on the same field name
 * (case-insensitive) stack onto later lines. The group-by box lays out one button per grouped
 * column, staggered by level. A drag inside the box is a press that remembers the column and a
 * release that moves or ungroups it. Both bands send context menus to the controller.
 */
#include "platform/grid/controller/grid_bands.h"

#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_header.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace nv::grid
{

namespace
{
constexpr int BoxMargin = 6;
constexpr int BoxStep = 12;

// Empty when the column has no section or its section is hidden. Taking x from
// sectionViewportPosition makes the rectangle follow column moves and horizontal scrolling.
QRect sectionRect(const GridController *c, const GridColumn *column, int height)
{
    const int section = c->sectionOf(column);
    if (section < 0 || c->header()->isSectionHidden(section))
        return {};
    return QRect(c->header()->sectionViewportPosition(section), 0,
                 c->header()->sectionSize(section), height);
}
} // namespace

// --- footer ----------------------------------------------------------------------------------

GridFooterBar::GridFooterBar(GridController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("footer"));
    hide();
}

int GridFooterBar::rowHeight() const
{
    return fontMetrics().height() + 6;
}

// One line per item on the same column.
QSize GridFooterBar::sizeHint() const
{
    // Counts items per upper-cased field name. For example, two items on "Price" and one on "QTY"
    // give 2 lines and a height of 2 * rowHeight + 2.
    QHash<QString, int> perColumn;
    int lines = 1;
    for (const SummaryItem &item : m_controller->summary()->items(SummaryPosition::Footer))
        lines = std::max(lines, ++perColumn[item.fieldName.toUpper()]);
    return QSize(100, lines * rowHeight() + 2);
}

// Gives items their lines in the same order as paintEvent, so the hit rectangles match what is
// drawn.
int GridFooterBar::itemAt(const QPoint &pos, GridColumn **column) const
{
    const QList<SummaryItem> &items = m_controller->summary()->items(SummaryPosition::Footer);
    QHash<QString, int> line;
    for (int i = 0; i < items.size(); ++i) {
        GridColumn *c = m_controller->columnByFieldName(items[i].fieldName);
        const int at = line[items[i].fieldName.toUpper()]++;
        QRect r = sectionRect(m_controller, c, rowHeight());
        r.translate(0, 1 + at * rowHeight());
        if (r.contains(pos)) {
            if (column)
                *column = c;
            return i;
        }
    }
    // When no item is hit, the column comes from the section under x alone, whatever the y.
    if (column) {
        const int section = m_controller->header()->logicalIndexAt(pos.x());
        *column = m_controller->columnAt(section);
    }
    return -1;
}

void GridFooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const StyleValues style = m_controller->bandStyle(GridController::Band::Footer);
    // Invalid style colors fall back to the palette's button colors.
    p.fillRect(rect(), style.color.isValid() ? style.color : palette().color(QPalette::Button));
    p.setFont(style.fontOver(font()));
    p.setPen(style.textColor.isValid() ? style.textColor : palette().color(QPalette::ButtonText));
    const QList<SummaryItem> &items = m_controller->summary()->items(SummaryPosition::Footer);
    QHash<QString, int> line;
    for (int i = 0; i < items.size(); ++i) {
        const GridColumn *c = m_controller->columnByFieldName(items[i].fieldName);
        const int at = line[items[i].fieldName.toUpper()]++;
        QRect r = sectionRect(m_controller, c, rowHeight());
        if (r.isEmpty())
            continue;
        // The 1 px offset and line spacing must stay equal to itemAt's, or clicks land on the
        // wrong item.
        r.translate(0, 1 + at * rowHeight());
        p.save();
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(1, 1, -2, -2));
        p.restore();
        p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                   m_controller->footerText(i));
    }
}

void GridFooterBar::contextMenuEvent(QContextMenuEvent *e)
{
    m_controller->showContextMenu(e->globalPos());
    e->accept();
}

// --- group-by box ----------------------------------------------------------------------------

GroupByBox::GroupByBox(GridController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("groupByBox"));
    hide();
}

QSize GroupByBox::sizeHint() const
{
    return QSize(100, fontMetrics().height() * 2 + 2 * BoxMargin);
}

// Items sit left to right, with widths of caption advance + 16 and gaps of BoxStep. Odd levels
// drop by half a row. For example, captions 50 and 30 px wide give rectangles at x=6 (w=66) and
// x=84 (w=46), the second placed h/2 lower.
QList<QRect> GroupByBox::itemRects() const
{
    QList<QRect> out;
    int x = BoxMargin;
    int level = 0;
    const int h = fontMetrics().height() + 6;
    for (const GridColumn *c : m_controller->groupedColumns()) {
        const int w = fontMetrics().horizontalAdvance(c->caption()) + 16;
        out << QRect(x, BoxMargin + (level % 2) * (h / 2), w, h);
        x += w + BoxStep;
        ++level;
    }
    return out;
}

// Returns the first item whose centre lies right of x, or the item count past the last one.
int GroupByBox::dropIndexAt(int x) const
{
    const QList<QRect> rects = itemRects();
    for (int i = 0; i < rects.size(); ++i)
        if (x < rects[i].center().x())
            return i;
    return int(rects.size());
}

void GroupByBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const QList<GridColumn *> grouped = m_controller->groupedColumns();
    if (grouped.isEmpty()) {
        p.setPen(palette().color(QPalette::BrightText));
        p.drawText(rect().adjusted(BoxMargin, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Gruplamak için bir kolon başlığını buraya sürükleyiniz"));
        return;
    }
    const QList<QRect> rects = itemRects();
    for (int i = 0; i < rects.size(); ++i) {
        p.fillRect(rects[i], palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(rects[i].adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rects[i], Qt::AlignCenter, grouped[i]->caption());
    }
}

void GroupByBox::mousePressEvent(QMouseEvent *e)
{
    const QList<QRect> rects = itemRects();
    const QList<GridColumn *> grouped = m_controller->groupedColumns();
    // A press outside every button clears the drag, so the following release does nothing.
    m_dragged = nullptr;
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(e->position().toPoint()))
            m_dragged = grouped[i];
    e->accept();
}

// Released in the box: the item moves there; elsewhere: it is ungrouped.
void GroupByBox::mouseReleaseEvent(QMouseEvent *e)
{
    GridColumn *c = m_dragged;
    m_dragged = nullptr;
    if (!c)
        return;
    const QPoint pos = e->position().toPoint();
    if (!rect().contains(pos)) {
        m_controller->setColumnGroupIndex(c, -1);
        return;
    }
    // The dragged column leaves its own place before it is put back in, so targets after it shift
    // left by one. From index 0, dropping past item 1's centre gives 2, which becomes 1. A drop on
    // the column's own button gives its own index back, and nothing changes.
    int to = dropIndexAt(pos.x());
    if (to > c->groupIndex())
        --to;
    if (to != c->groupIndex())
        m_controller->setColumnGroupIndex(c, to);
}

void GroupByBox::contextMenuEvent(QContextMenuEvent *e)
{
    m_controller->showContextMenu(e->globalPos());
    e->accept();
}

} // namespace nv::grid
