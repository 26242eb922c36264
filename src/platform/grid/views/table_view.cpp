/*
 * Builds the table view on a tree view and lays out the parts around its viewport. The group-by
 * box and column titles sit above, and the footer bar below. On the left, a strip holds the
 * indicator, with the quick customisation button above it. updateGeometries sets the viewport
 * margins for these parts and places them, and is held back while the model resets. drawRow paints
 * the group rows and group footers from the controller's group proxy; the tree view paints
 * records. GridControl stacks a table view over a navigator bound to the view's controller.
 */
#include "platform/grid/views/table_view.h"

#include "platform/grid/controller/grid_bands.h"
#include "platform/grid/views/grid_indicator.h"
#include "platform/grid/views/grid_quick_customize.h"
#include "platform/grid/views/navigator.h"
#include "platform/ui/data_aware.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv::grid
{

TableView::TableView(QWidget *parent) : GridView(parent)
{
    ui::markDataAware(this, QStringLiteral("TableView"));
    // The grid header takes the place of the tree view's own before the controller is made, as
    // makeController requires.
    setHeader(m_header);
    // A flat tree: no root decoration, no expanding, no indentation, and uniform row heights.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setIndentation(0);
    makeController(GridController::ViewKind::TableView);
    m_indicator = new GridIndicator(m_controller, this);
    m_cornerButton = new QToolButton(this);
    m_cornerButton->setObjectName(QStringLiteral("quickCustomizeButton"));
    m_cornerButton->setAutoRaise(true);
    m_cornerButton->setArrowType(Qt::DownArrow);
    m_cornerButton->setFocusPolicy(Qt::NoFocus);
    // Hidden until updateGeometries finds quick customisation on and the titles shown.
    m_cornerButton->hide();
    connect(m_cornerButton, &QToolButton::clicked, this, &TableView::showQuickCustomization);
}

void TableView::setIndicatorVisible(bool on)
{
    m_indicatorOn = on;
    // Relaid out so the strip appears or goes at once.
    updateGeometries();
}

bool TableView::indicatorPaintedEmpty() const
{
    return m_indicator->paintedEmpty();
}

void TableView::setIndicatorPaintedEmpty(bool on)
{
    m_indicator->setPaintedEmpty(on);
}

void TableView::showQuickCustomization()
{
    // Does nothing while the controller has quick customisation off; the pop-up is made on first
    // use and reused after that.
    if (!m_controller->quickCustomization())
        return;
    if (!m_popup)
        m_popup = new QuickCustomizePopup(m_controller, this);
    // Opened at the corner button's bottom left corner.
    m_popup->popupAt(m_cornerButton->mapToGlobal(QPoint(0, m_cornerButton->height())));
}

// Left and right move between the visible columns (a flat tree would scroll instead).
QModelIndex TableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // On a group row Left and Right close and open the group.
    if ((action == MoveLeft || action == MoveRight) && m_controller->groupOf(currentIndex())) {
        // Only a group row answers Left and Right this way; other rows go on to the column moves
        // below.
        if (m_controller->groupProxy()->kindOf(currentIndex()) == GroupProxy::RowKind::Group) {
            setExpanded(currentIndex().siblingAtColumn(0), action == MoveRight);
            return currentIndex();
        }
    }
    if (action == MoveLeft || action == MoveRight) {
        // sideIndex is asked for the neighbouring cell, -1 for left and 1 for right; when it gives
        // no valid index the cursor stays.
        const QModelIndex side =
            m_controller->sideIndex(currentIndex(), action == MoveLeft ? -1 : 1);
        return side.isValid() ? side : currentIndex();
    }
    return QTreeView::moveCursor(action, modifiers);
}

void TableView::copySettingsFrom(const TableView &other)
{
    // Settings are copied through the controllers; the navigator's state is copied only when both
    // views have a navigator.
    m_controller->copySettingsFrom(*other.controller());
    const GridNavigator *from = other.navigator();
    if (!from || !m_navigator)
        return;
    m_navigator->setVisible(!from->isHidden());
    m_navigator->setInfoMask(from->infoMask());
    m_navigator->setInfoPanelVisible(from->infoPanelVisible());
    for (int b = 0; b < GridNavigator::ButtonCount; ++b)
        m_navigator->setButtonVisible(b, from->buttonVisible(b));
}

void TableView::setModel(QAbstractItemModel *model)
{
    // The old model's reset connections are dropped and the flag is cleared, so a reset left half
    // done on the old model cannot hold back later layouts.
    disconnect(m_resetStarts);
    disconnect(m_resetEnds);
    m_resetting = false;
    GridView::setModel(model);
    if (!model)
        return;
    // A reset tells the titles first: their new sections would lay out every row, and the
    // view's own reset would then clear the rows to lay them out again. Connected after the
    // view and its titles, the end of the reset comes after both.
    m_resetStarts = connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                            [this] { m_resetting = true; });
    m_resetEnds = connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_resetting = false;
        updateGeometries();
    });
}

void TableView::updateGeometries()
{
    // Skipped between the start and end of a model reset; the end handler then lays out once.
    if (m_resetting)
        return;
    QTreeView::updateGeometries();
    GridController *c = m_controller;
    if (!c)
        return;
    GroupByBox *box = c->groupByBox();
    GridFooterBar *footer = c->footerBar();
    const int boxHeight = box && c->groupByBoxVisible() ? box->sizeHint().height() : 0;
    const int footHeight = footer && c->footerVisible() ? footer->sizeHint().height() : 0;
    // The corner button needs the strip left of the rows as well.
    const bool corner = c->quickCustomization();
    // The strip is GridIndicator::Width, 14 pixels, wide when the indicator or the corner button
    // needs it.
    const int left = m_indicatorOn || corner ? GridIndicator::Width : 0;
    m_indicator->setVisible(left > 0);
    // With no box, footer or strip, the tree view's own layout stands and the corner button is
    // hidden.
    if (boxHeight == 0 && footHeight == 0 && left == 0) {
        m_cornerButton->hide();
        return;
    }
    const int head = header()->isHidden() ? 0 : header()->sizeHint().height();
    // For example, a box of 24, titles of 20, a footer of 22 and a strip of 14 give margins of 14
    // left, 44 top and 22 bottom.
    setViewportMargins(left, boxHeight + head, 0, footHeight);
    const QRect vg = viewport()->geometry();
    // The box spans the strip as well and sits above the titles; the titles and footer span only
    // the viewport's width.
    if (box && boxHeight)
        box->setGeometry(vg.left() - left, vg.top() - head - boxHeight, vg.width() + left,
                         boxHeight);
    if (head)
        header()->setGeometry(vg.left(), vg.top() - head, vg.width(), head);
    if (footer && footHeight)
        footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), footHeight);
    if (left) {
        m_indicator->setGeometry(vg.left() - left, vg.top(), left, vg.height());
        // The corner button takes the strip's cell beside the titles, so it is shown only when the
        // titles are.
        m_cornerButton->setGeometry(vg.left() - left, vg.top() - head, left, head);
    }
    m_cornerButton->setVisible(corner && head > 0);
}

void TableView::paintEvent(QPaintEvent *e)
{
    // An invalid background colour leaves the empty area to the tree view.
    const QColor background = m_controller->partStyle(StylePart::Background).color;
    if (background.isValid()) {
        // Below the last row shown and right of the last column.
        int bottom = 0;
        const QModelIndex top = indexAt(QPoint(0, 0));
        // indexBelow gives the first column, which may be hidden; the one at x 0 is not.
        for (QModelIndex i = top; i.isValid(); i = indexBelow(i)) {
            const QRect r = visualRect(i.siblingAtColumn(top.column()));
            // The walk stops at the first row starting below the viewport. bottom ends one past
            // the bottom edge of the last shown row, or 0 when no row is at the top.
            if (r.top() >= viewport()->height())
                break;
            bottom = r.bottom() + 1;
        }
        QPainter p(viewport());
        // The titles' length less their scroll offset is where the last column ends in the
        // viewport: a length of 500 scrolled by 100 puts it at 400.
        const int right = header()->length() - header()->offset();
        // Two fills that never overlap: the full width below the rows, and the area right of the
        // columns down to that bottom.
        p.fillRect(QRect(0, bottom, viewport()->width(), viewport()->height() - bottom),
                   background);
        p.fillRect(QRect(right, 0, viewport()->width() - right, bottom), background);
    }
    // The base paint comes after the fill and then draws the rows and the empty text.
    GridView::paintEvent(e);
}

void TableView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // Horizontal scrolling repaints the footer bar so its cells follow the columns; vertical
    // scrolling repaints the indicator so its marks follow the rows.
    if (dx && m_controller->footerBar())
        m_controller->footerBar()->update();
    if (dy)
        m_indicator->update();
}

void TableView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
{
    const GroupProxy *groups = m_controller->groupProxy();
    // Rows are told apart only when the view shows the group proxy; any other model's rows are
    // treated as records.
    const GroupProxy::RowKind kind =
        model() == groups ? groups->kindOf(index) : GroupProxy::RowKind::Record;
    if (kind == GroupProxy::RowKind::Record) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const GroupProxy::Node *g = groups->nodeOf(index);
    // Group rows span the whole viewport width rather than a single column.
    const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
    const bool footer = kind == GroupProxy::RowKind::GroupFooter;
    const StyleValues style = m_controller->bandStyle(
        footer ? GridController::Band::GroupFooter : GridController::Band::Group);
    painter->save();
    // Without a band colour, a group row falls back to the palette's button colour and a group
    // footer to its window colour.
    painter->fillRect(row, style.color.isValid() ? style.color
                                                 : palette().color(footer ? QPalette::Window
                                                                          : QPalette::Button));
    painter->setFont(style.fontOver(font()));
    const QColor text =
        style.textColor.isValid() ? style.textColor : palette().color(QPalette::ButtonText);
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    // Each grouping level adds one GroupIndent, so level 2 indents by two steps.
    const int indent = g->level * GridController::GroupIndent;
    if (!footer) {
        // The button, then the caption, the value and the group-row summaries.
        const QRect button(indent + 3, row.center().y() - 4, 9, 9);
        painter->drawRect(button);
        painter->setPen(text);
        painter->drawLine(button.left() + 2, button.center().y(), button.right() - 2,
                          button.center().y());
        // The minus is always drawn; the vertical stroke turns it into a plus while the group is
        // collapsed.
        if (!isExpanded(index.siblingAtColumn(0)))
            painter->drawLine(button.center().x(), button.top() + 2, button.center().x(),
                              button.bottom() - 2);
        // The text starts one GroupIndent past the row's own indent, clear of the button.
        painter->drawText(row.adjusted(indent + GridController::GroupIndent + 2, 0, -4, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, m_controller->groupRowText(index));
    } else {
        painter->setPen(text);
        const QList<SummaryItem> &items =
            m_controller->summary()->items(SummaryPosition::GroupFooter);
        for (int i = 0; i < items.size(); ++i) {
            // Each footer item is drawn right-aligned in the section of the column showing its
            // field; an item whose column has no section, or a hidden one, is skipped.
            const int section = m_controller->sectionOf(m_controller->columnByFieldName(
                items[i].fieldName));
            if (section < 0 || header()->isSectionHidden(section))
                continue;
            const QRect cell(header()->sectionViewportPosition(section), row.y(),
                             header()->sectionSize(section), row.height());
            painter->drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                              m_controller->groupText(index, SummaryPosition::GroupFooter, i));
        }
    }
    painter->restore();
}

GridControl::GridControl(QWidget *parent)
    : QWidget(parent), m_view(new TableView(this)), m_navigator(new GridNavigator(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_navigator);
    // The view is given its navigator so copySettingsFrom can copy navigator settings; the
    // navigator starts hidden.
    m_view->m_navigator = m_navigator;
    m_navigator->setController(m_view->controller());
    m_navigator->hide();
}

} // namespace nv::grid
