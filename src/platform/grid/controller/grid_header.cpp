/*
 * A horizontal header with a title row on top and, while shown, a FilterRow below it, with its
 * height added to the header's. Presses are split by their height: one on the filter row goes to
 * the FilterRow and never reaches QHeaderView, so sections are moved, resized and clicked from the
 * title row only. A title click goes to the controller's titleClicked with the modifiers of the
 * press, and a title dragged onto the group-by box is put back and handed to the controller as a
 * grouping. Each section is painted here with the controller's title style, the column caption,
 * its own sort arrow and, when several columns sort, the column's place in the sort.
 */
#include "platform/grid/controller/grid_header.h"

#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_bands.h"
#include "platform/grid/controller/grid_controller.h"

#include <QHelpEvent>
#include <QToolTip>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

namespace nv::grid
{

GridHeader::GridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_filterRow(new FilterRow(this))
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    // The style's indicator stays off because drawSortIndicator draws its own.
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QHeaderView::sectionClicked, this, [this](int logical) {
        // Only a press on the title row counts, so a release that ended as a group-by drop does
        // not also sort.
        if (m_controller && m_pressOnTitle)
            m_controller->titleClicked(logical, m_pressModifiers);
    });
    connect(m_filterRow, &FilterRow::heightChanged, this, [this] {
        // geometriesChanged lets the view lay itself out again for the new header height.
        updateGeometry();
        Q_EMIT geometriesChanged();
        viewport()->update();
    });
}

int GridHeader::rowsBelowHeight() const
{
    return m_filterRow->isVisible() ? m_filterRow->height() : 0;
}

int GridHeader::titleRowHeight() const
{
    // The base size hint is the title row alone; sizeHint adds the filter row on top of it.
    return QHeaderView::sizeHint().height();
}

QRect GridHeader::titleRect(const QRect &sectionRect) const
{
    QRect r = sectionRect;
    // Example: a 44-pixel section with a 24-pixel title row keeps its top 24 pixels as title,
    // leaving 20 for the filter row.
    r.setHeight(std::min(sectionRect.height(), titleRowHeight()));
    return r;
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.rheight() += rowsBelowHeight();
    return s;
}

// A press on the filter row opens the editor under it; sections are moved, resized and
// clicked on the title row only.
void GridHeader::mousePressEvent(QMouseEvent *e)
{
    m_pressModifiers = e->modifiers();
    m_pressOnTitle = e->position().y() < titleRowHeight();
    // A press below the title row while the filter row is hidden counts as neither.
    m_pressOnFilterRow = !m_pressOnTitle && m_filterRow->isVisible();
    if (m_pressOnFilterRow) {
        if (e->button() == Qt::LeftButton)
            m_filterRow->pressedAt(e->position().toPoint().x());
        e->accept();
        return;
    }
    // Only a left press records a section for a group-by drop.
    m_pressSection = e->button() == Qt::LeftButton ? logicalIndexAt(e->position().toPoint())
                                                   : -1;
    m_pressPos = e->position().toPoint();
    QHeaderView::mousePressEvent(e);
}

void GridHeader::mouseMoveEvent(QMouseEvent *e)
{
    // A drag begun on the filter row never reaches QHeaderView, so it moves and resizes nothing.
    if (m_pressOnFilterRow && e->buttons())
        return;
    QHeaderView::mouseMoveEvent(e);
}

// A title released over the group-by box groups by its column; the header puts a section it
// was moving back where it was.
void GridHeader::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_pressOnFilterRow) {
        m_pressOnFilterRow = false;
        return;
    }
    const int section = m_pressSection;
    m_pressSection = -1;
    GroupByBox *box = m_controller ? m_controller->groupByBox() : nullptr;
    if (section >= 0 && box && m_controller->groupByBoxVisible()) {
        const QPoint inBox = box->mapFromGlobal(e->globalPosition().toPoint());
        if (box->rect().contains(inBox)) {
            m_pressOnTitle = false;
            // The release is rebuilt at the press point, so QHeaderView sees no movement and
            // leaves a dragged section where it was. m_pressOnTitle is already false, so the click
            // this release may emit is ignored. The drop then gets x in the box's coordinates.
            QMouseEvent back(e->type(), QPointF(m_pressPos), viewport()->mapToGlobal(QPointF(m_pressPos)),
                             e->button(), e->buttons(), e->modifiers());
            QHeaderView::mouseReleaseEvent(&back);
            m_controller->dropOnGroupByBox(m_controller->columnAt(section), inBox.x());
            return;
        }
    }
    QHeaderView::mouseReleaseEvent(e);
}

bool GridHeader::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip && m_controller) {
        auto *help = static_cast<QHelpEvent *>(e);
        const GridColumn *c = m_controller->columnAt(logicalIndexAt(help->pos()));
        if (c && !c->headerHint().isEmpty())
            QToolTip::showText(help->globalPos(), c->headerHint(), this);
        else
            QToolTip::hideText();
        // The event is taken either way, so QHeaderView shows no tooltip of its own.
        return true;
    }
    return QHeaderView::viewportEvent(e);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent *e)
{
    // A double click on the filter row is ignored.
    if (e->position().y() >= titleRowHeight() && m_filterRow->isVisible())
        return;
    QHeaderView::mouseDoubleClickEvent(e);
}

void GridHeader::resizeEvent(QResizeEvent *e)
{
    QHeaderView::resizeEvent(e);
    // The filter row's editors follow the sections' new geometry.
    m_filterRow->layoutEditors();
}

// The filter row's cells under the titles; its info text across the row while it shows one.
void GridHeader::paintEvent(QPaintEvent *e)
{
    QHeaderView::paintEvent(e);
    if (!m_filterRow->infoTextShown() || m_filterRow->infoText().isEmpty())
        return;
    QPainter p(viewport());
    // The text is drawn after the sections, over the whole filter row, centred 4 pixels in from
    // each side.
    const QRect row(0, titleRowHeight(), viewport()->width(), m_filterRow->height());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(row.adjusted(4, 0, -4, 0), Qt::AlignCenter, m_filterRow->infoText());
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const GridColumn *column = m_controller ? m_controller->columnAt(logicalIndex) : nullptr;
    // Without a controller the title uses default style values.
    const StyleValues ts = m_controller ? m_controller->titleStyle(column) : StyleValues{};
    const QRect title = titleRect(rect);
    // Each section draws its own cell of the filter row: the base colour with a right and a bottom
    // line.
    if (m_filterRow->isVisible()) {
        const QRect below(rect.left(), title.bottom() + 1, rect.width(), rowsBelowHeight());
        painter->fillRect(below, palette().color(QPalette::Base));
        painter->save();
        painter->setPen(palette().color(QPalette::Midlight));
        painter->drawLine(below.topRight(), below.bottomRight());
        painter->drawLine(below.bottomLeft(), below.bottomRight());
        painter->restore();
    }

    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = title;
    if (column) {
        opt.text = column->caption();
        // An alignment of zero keeps the header's default.
        if (column->titleAlignment())
            opt.textAlignment = column->titleAlignment();
    }
    opt.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    // A title colour gives a flat fill with Mid lines in place of the style's section.
    if (ts.color.isValid()) {
        painter->fillRect(title, ts.color);
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(title.topRight(), title.bottomRight());
        painter->drawLine(title.bottomLeft(), title.bottomRight());
    } else {
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    }
    if (ts.textColor.isValid())
        opt.palette.setColor(QPalette::ButtonText, ts.textColor);
    painter->setFont(ts.fontOver(font()));
    opt.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
    const bool sorted = column && column->sortOrder() != SortOrder::None;
    if (sorted)
        opt.rect.setRight(opt.rect.right() - (m_controller->sorting().size() > 1 ? 24 : 14));
    style()->drawControl(QStyle::CE_HeaderLabel, &opt, painter, this);
    painter->restore();
    if (sorted)
        drawSortIndicator(painter, title, logicalIndex,
                          ts.textColor.isValid() ? ts.textColor
                                                 : palette().color(QPalette::ButtonText));
}

void GridHeader::drawSortIndicator(QPainter *painter, const QRect &title, int logicalIndex,
                                   const QColor &color) const
{
    const GridColumn *column = m_controller->columnAt(logicalIndex);
    const bool asc = column->sortOrder() == SortOrder::Asc;
    // The arrow is 8 pixels wide, centred 9 pixels in from the title's right edge, and points up
    // for ascending.
    const int cx = title.right() - 9;
    const int cy = title.center().y();
    QPainterPath arrow;
    if (asc) {
        arrow.moveTo(cx - 4, cy + 2);
        arrow.lineTo(cx + 4, cy + 2);
        arrow.lineTo(cx, cy - 3);
    } else {
        arrow.moveTo(cx - 4, cy - 2);
        arrow.lineTo(cx + 4, cy - 2);
        arrow.lineTo(cx, cy + 3);
    }
    arrow.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(arrow, color);
    painter->setPen(color);
    if (m_controller->sorting().size() > 1) {
        QFont small = font();
        // The number uses 70% of the font's point size, at least 5 (9pt gives 6.3), inside a
        // 10-pixel box left of the arrow.
        small.setPointSizeF(std::max(5.0, small.pointSizeF() * 0.7));
        painter->setFont(small);
        painter->drawText(QRect(cx - 16, title.top(), 10, title.height()), Qt::AlignCenter,
                          QString::number(column->sortIndex() + 1));
    }
    painter->restore();
}

} // namespace nv::grid
