// Grouping, summaries, the footer and the group-by box, hit tests, best fit and the view
// switches of the reporting views.
#include "platform/db/dataset_model.h"
#include "platform/grid/controller/grid_bands.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_delegate.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/text/turkish.h"

#include <QKeyEvent>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QTreeView>

namespace nv::grid
{

// --- view indexes ----------------------------------------------------------------------------

QModelIndex GridController::viewIndex(int row, int section) const
{
    // Rows are counted in the sorting proxy, so a row outside it gives an invalid index even while
    // the grouping proxy, which has more rows, is shown.
    if (row < 0 || row >= m_proxy->rowCount())
        return {};
    const QModelIndex sorted = m_proxy->index(row, section);
    // While grouped, the sorted index is mapped into the grouping proxy so the result always
    // belongs to the model the view shows.
    return m_view->model() == m_group ? m_group->mapFromSource(sorted) : sorted;
}

int GridController::rowOf(const QModelIndex &viewIndex) const
{
    // Gives -1 for an invalid index and for an index of any model other than the two proxies. In
    // the grouping proxy, sortRowOf decides; group rows and footers have no sorting row.
    if (!viewIndex.isValid())
        return -1;
    if (viewIndex.model() == m_group)
        return m_group->sortRowOf(viewIndex);
    return viewIndex.model() == m_proxy ? viewIndex.row() : -1;
}

QModelIndex GridController::modelIndex(const QModelIndex &viewIndex) const
{
    // Walks back through both proxies in turn: grouping proxy to sorting proxy, then sorting proxy
    // to dataset model.
    if (viewIndex.model() == m_group)
        return m_proxy->mapToSource(m_group->mapToSource(viewIndex));
    if (viewIndex.model() == m_proxy)
        return m_proxy->mapToSource(viewIndex);
    // An index that already belongs to the dataset model passes through unchanged; an index of any
    // other model gives an invalid one.
    return viewIndex.model() == m_model ? viewIndex : QModelIndex();
}

// --- grouping --------------------------------------------------------------------------------

QList<GridColumn *> GridController::groupedColumns() const
{
    QList<GridColumn *> out;
    // Columns deleted after they were grouped leave null pointers in m_grouping. They are skipped
    // here, so the result holds only live columns in grouping order.
    for (const QPointer<GridColumn> &c : m_grouping)
        if (c)
            out << c;
    return out;
}

bool GridController::isGrouped() const
{
    // Goes through groupedColumns, so a grouping whose columns have all been deleted counts as
    // ungrouped.
    return !groupedColumns().isEmpty();
}

void GridController::setGrouping(const QList<GridColumn *> &columns)
{
    // Rebuilds the grouping from scratch. Nulls, columns of other controllers and repeats are
    // dropped, and a repeat keeps its first place: [A, B, A] gives [A, B].
    m_grouping.clear();
    for (GridColumn *c : columns)
        if (c && c->controller() == this && !m_grouping.contains(QPointer<GridColumn>(c)))
            m_grouping << c;
    applyGrouping();
}

void GridController::setColumnGroupIndex(GridColumn *column, int index)
{
    if (!column || column->controller() != this)
        return;
    // Works on the live grouping. The column is taken out first and then put back at the clamped
    // index. With [A, B, C] and A moved to 5, the list becomes [B, C], then min(5, 2) = 2 gives
    // [B, C, A]. An index of -1 leaves it out.
    QList<GridColumn *> now = groupedColumns();
    now.removeAll(column);
    if (index >= 0)
        now.insert(std::min<qsizetype>(index, now.size()), column);
    setGrouping(now);
}

QList<int> GridController::groupedSections() const
{
    QList<int> sections;
    // Grouped columns without a section (sectionOf below 0) are left out, so this list can be
    // shorter than groupedColumns.
    for (const GridColumn *c : groupedColumns())
        if (sectionOf(c) >= 0)
            sections << sectionOf(c);
    return sections;
}

void GridController::applyGrouping()
{
    const QList<GridColumn *> grouped = groupedColumns();
    // Every column gets its place in the grouping, or -1 when it is not grouped, because indexOf
    // finds nothing.
    for (GridColumn *c : m_columns)
        c->m_groupIndex = int(grouped.indexOf(c));
    const QList<int> sections = groupedSections();
    // The sorting is applied without telling before the grouping proxy takes its columns. The view
    // model is switched next, and the columns are laid out last, against the model now shown.
    applySorting(false);
    m_group->setGroupColumns(sections);
    // With no grouped column that has a section, the view goes back to the sorting proxy.
    useViewModel(sections.isEmpty() ? static_cast<QAbstractItemModel *>(m_proxy) : m_group);
    applyColumns();
    if (m_box)
        m_box->update();
    Q_EMIT groupingChanged();
    Q_EMIT columnsChanged();
}

// The view shows the sorting proxy while ungrouped and the grouping proxy while grouped; its
// header and selection model come new with the model.
void GridController::useViewModel(QAbstractItemModel *model)
{
    auto *tree = qobject_cast<QTreeView *>(m_view);
    // Set before the early return, so groups are expandable only while the grouping proxy is
    // shown, even when the model itself does not change.
    if (tree)
        tree->setItemsExpandable(model == m_group);
    if (m_view->model() == model)
        return;
    // setModel gives the view a new selection model and does not delete the old one. The old one
    // is deleted only after the view has stopped using it.
    QItemSelectionModel *old = m_view->selectionModel();
    m_view->setModel(model);
    delete old;
    // Each new selection model needs this connection again; without it, focus moves in the view
    // would no longer reach the dataset.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GridController::onViewCurrentChanged);
    // Title clicks are made available again after every model change, so sorting by the titles
    // keeps working.
    m_header->setSectionsClickable(true);
    if (model == m_group)
        restoreExpanded();
    // After the groups are reopened, the view's current row is put back on the dataset's cursor.
    syncFromDataSet();
}

void GridController::restoreExpanded()
{
    auto *tree = qobject_cast<QTreeView *>(m_view);
    // Runs only when a tree view shows the grouping proxy and some paths are remembered.
    if (!tree || m_view->model() != m_group || m_expanded.isEmpty())
        return;
    // Expands each current group whose path is remembered. Remembered paths that match no group
    // stay in m_expanded for a later regrouping.
    for (const GroupProxy::Node *g : m_group->groups())
        if (m_expanded.contains(GroupProxy::pathOf(g)))
            tree->expand(m_group->indexOfNode(g));
}

void GridController::expandAll()
{
    auto *tree = qobject_cast<QTreeView *>(m_view);
    if (!tree || m_view->model() != m_group)
        return;
    // Replaces the remembered set with the path of every group, so a regrouping reopens all of
    // them.
    m_expanded.clear();
    for (const GroupProxy::Node *g : m_group->groups())
        m_expanded.insert(GroupProxy::pathOf(g));
    tree->expandAll();
}

QStringList GridController::expandedGroups() const
{
    // The set has no order, so the paths are sorted to give a stable list.
    QStringList paths(m_expanded.begin(), m_expanded.end());
    paths.sort();
    return paths;
}

void GridController::setExpandedGroups(const QStringList &paths)
{
    // Collapses everything first so that only the given paths end up open. The set is kept even
    // when restoreExpanded finds nothing to do now.
    if (auto *tree = qobject_cast<QTreeView *>(m_view))
        tree->collapseAll();
    m_expanded = QSet<QString>(paths.begin(), paths.end());
    restoreExpanded();
}

void GridController::collapseAll()
{
    // The remembered paths are cleared even for a view that is not a tree.
    m_expanded.clear();
    if (auto *tree = qobject_cast<QTreeView *>(m_view))
        tree->collapseAll();
}

const GroupProxy::Node *GridController::groupOf(const QModelIndex &viewIndex) const
{
    // Only indexes of the grouping proxy have group nodes.
    return viewIndex.model() == m_group ? m_group->nodeOf(viewIndex) : nullptr;
}

void GridController::setGroupFooterMode(GroupFooters mode)
{
    m_groupFooters = mode;
    // Maps the three modes one to one onto the proxy's own footer enum.
    m_group->setGroupFooters(mode == GroupFooters::Always         ? GroupProxy::Footers::Always
                             : mode == GroupFooters::WhenExpanded ? GroupProxy::Footers::WhenExpanded
                                                                  : GroupProxy::Footers::None);
}

void GridController::setGroupByBoxVisible(bool on)
{
    m_groupByBox = on;
    // The box is made on the first call, even one that hides it, and is kept from then on.
    if (!m_box)
        m_box = new GroupByBox(this, m_view);
    m_box->setVisible(on);
    // The call goes by name through the meta-object because updateGeometries is protected; the
    // view then lays out room for the box.
    QMetaObject::invokeMethod(m_view, "updateGeometries");
}

void GridController::dropOnGroupByBox(GridColumn *column, int x)
{
    if (!column || !m_box)
        return;
    // dropIndexAt counts slots with the dragged column still in place, while setColumnGroupIndex
    // removes it first, so a drop past its own slot lands one lower. A at 0 in [A, B, C], dropped
    // at slot 2: to becomes 1, which gives [B, A, C].
    int to = m_box->dropIndexAt(x);
    if (column->groupIndex() >= 0 && to > column->groupIndex())
        --to;
    setColumnGroupIndex(column, to);
}

// --- summaries -------------------------------------------------------------------------------

void GridController::summariesToProxy()
{
    // One list per summary position, 0 to 2, all handed to the grouping proxy together. The footer
    // and the view then lay out again and repaint to match the new items.
    QList<SummaryItem> items[3];
    for (int p = 0; p < 3; ++p)
        items[p] = m_summary->items(SummaryPosition(p));
    m_group->setSummaryItems(items);
    if (m_footerBar)
        m_footerBar->updateGeometry();
    QMetaObject::invokeMethod(m_view, "updateGeometries");
    repaint();
}

void GridController::setGridMode(bool on)
{
    m_gridMode = on;
    // On, the caller sorts and filters (the view tells both); off, the view does it on the rows
    // it holds. A view that does not sort on header clicks keeps that.
    if (m_sortMode != SortMode::None)
        setSortMode(on ? SortMode::Collect : SortMode::Local);
    // The filter follows the same switch as sorting: collect in grid mode, local otherwise.
    m_filter->setMode(on ? GridFilter::Mode::Collect : GridFilter::Mode::Local);
    // Off in grid mode, so the proxy's footer sums over the loaded rows are not used then.
    m_group->setSummariesEnabled(!on);
}

void GridController::setFooterVisible(bool on)
{
    m_footerVisible = on;
    // The footer bar is made on the first call and kept, as the group-by box is.
    if (!m_footerBar)
        m_footerBar = new GridFooterBar(this, m_view);
    m_footerBar->setVisible(on);
    QMetaObject::invokeMethod(m_view, "updateGeometries");
}

QVariant GridController::footerValue(int item) const
{
    const QList<SummaryItem> &items = m_summary->items(SummaryPosition::Footer);
    // An item outside the footer list gives a null value.
    if (item < 0 || item >= items.size())
        return {};
    // Once any values have been given, they win for every item; a given list that is too short
    // gives null for the rest.
    if (!m_summary->givenFooterValues().isEmpty())
        return m_summary->givenFooterValues().value(item);
    const SummaryAccumulator *a = m_group->summaryOf(m_group->root(), SummaryPosition::Footer, item);
    // Otherwise the value comes from the root group's accumulator, and only while summaries are
    // enabled.
    return a && m_group->summariesEnabled() ? a->result(items[item].kind) : QVariant();
}

namespace
{
QString plainOf(const GridController *c, const SummaryItem &item, const QVariant &v)
{
    // Formats a summary value the way the column's field shows it. Without a column on that field,
    // or a column without a field, toString is used.
    const GridColumn *col = c->columnByFieldName(item.fieldName);
    const db::Field *f = col ? col->field() : nullptr;
    return f ? f->displayTextOf(v) : v.toString();
}
} // namespace

QString GridController::footerText(int item) const
{
    const QList<SummaryItem> &items = m_summary->items(SummaryPosition::Footer);
    if (item < 0 || item >= items.size())
        return {};
    // summaryText gets the item, its raw value and a formatter for that value.
    return summaryText(items[item], footerValue(item),
                       [&](const QVariant &v) { return plainOf(this, items[item], v); });
}

QVariant GridController::groupValue(const QModelIndex &groupIndex, SummaryPosition position,
                                    int item) const
{
    const QList<SummaryItem> &items = m_summary->items(position);
    // groupOf gives null for indexes that are not of the grouping proxy; groupText checks the
    // item's range before it calls this.
    const SummaryAccumulator *a = m_group->summaryOf(groupOf(groupIndex), position, item);
    // Groups are built over every row, so their sums are the view's own in grid mode too.
    return a && (m_group->summariesEnabled() || m_group->isGrouped()) ? a->result(items[item].kind)
                                                                       : QVariant();
}

QString GridController::groupText(const QModelIndex &groupIndex, SummaryPosition position,
                                  int item) const
{
    const QList<SummaryItem> &items = m_summary->items(position);
    if (item < 0 || item >= items.size())
        return {};
    return summaryText(items[item], groupValue(groupIndex, position, item),
                       [&](const QVariant &v) { return plainOf(this, items[item], v); });
}

QString GridController::groupRowText(const QModelIndex &groupIndex) const
{
    const GroupProxy::Node *g = groupOf(groupIndex);
    // Empty unless the index is a group node of the grouping proxy the view shows.
    if (!g || m_view->model() != m_group || (g->count == 0 && g->level < 0))
        return {};
    // The level picks the grouped column, and value() gives null past the end, which leaves the
    // caption empty. For example, caption "City", cell "Oslo" and summaries "12" and "3.5" give
    // "City : Oslo (12, 3.5)".
    const GridColumn *col = groupedColumns().value(g->level);
    QString text = (col ? col->caption() : QString()) + QStringLiteral(" : ") +
                   groupIndex.siblingAtColumn(0).data(Qt::DisplayRole).toString();
    QStringList sums;
    const QList<SummaryItem> &items = m_summary->items(SummaryPosition::GroupRow);
    for (int i = 0; i < items.size(); ++i) {
        const QString t = groupText(groupIndex, SummaryPosition::GroupRow, i);
        // Empty summary texts are skipped, so no empty entries appear between the commas.
        if (!t.isEmpty())
            sums << t;
    }
    if (!sums.isEmpty())
        text += QStringLiteral(" (") + sums.join(QStringLiteral(", ")) + u')';
    return text;
}

// --- hit tests -------------------------------------------------------------------------------

GridHitTest GridController::hitTest(const QPoint &viewPos) const
{
    GridHitTest hit;
    // The zones are tried in order (group-by box, titles, footer, then the rows), and the first
    // one that contains the point wins. All of them use the view widget's coordinates.
    if (m_box && m_box->isVisibleTo(m_view) && m_box->geometry().contains(viewPos)) {
        hit.zone = GridHitTest::Zone::GroupByBox;
        return hit;
    }
    if (!m_header->isHidden() && m_header->geometry().contains(viewPos)) {
        hit.zone = GridHitTest::Zone::ColumnHeader;
        // logicalIndexAt takes an x inside the header, so the header's own x is taken off. The
        // section is a field index, which columnAt turns into a column.
        hit.column = columnAt(m_header->logicalIndexAt(viewPos.x() - m_header->x()));
        return hit;
    }
    if (m_footerBar && m_footerBar->isVisibleTo(m_view) &&
        m_footerBar->geometry().contains(viewPos)) {
        hit.zone = GridHitTest::Zone::Footer;
        GridColumn *col = nullptr;
        hit.item = m_footerBar->itemAt(viewPos - m_footerBar->pos(), &col);
        hit.column = col;
        return hit;
    }
    // The rows are tested in viewport coordinates, and points outside the viewport hit nothing.
    const QPoint at = m_view->viewport()->mapFrom(m_view, viewPos);
    if (!m_view->viewport()->rect().contains(at))
        return hit;
    const QModelIndex index = m_view->indexAt(at);
    if (!index.isValid())
        return hit;
    hit.index = index;
    hit.column = columnAt(m_header->logicalIndexAt(at.x()));
    // Indexes of the sorting proxy, and record rows of the grouping proxy, are cells with a row of
    // the sorting proxy.
    if (index.model() != m_group || m_group->kindOf(index) == GroupProxy::RowKind::Record) {
        hit.zone = GridHitTest::Zone::Cell;
        hit.row = rowOf(index);
        return hit;
    }
    const GroupProxy::Node *g = m_group->nodeOf(index);
    hit.level = g ? g->level : -1;
    if (m_group->kindOf(index) == GroupProxy::RowKind::Group) {
        hit.zone = GridHitTest::Zone::GroupRow;
        // A group row is not tied to one column, so the column is cleared.
        hit.column = nullptr;
        return hit;
    }
    hit.zone = GridHitTest::Zone::GroupFooter;
    // The footer item is the first group-footer summary on the hit column's field, compared
    // without case. It stays at its default when no summary matches.
    const QList<SummaryItem> &items = m_summary->items(SummaryPosition::GroupFooter);
    for (int i = 0; i < items.size(); ++i)
        if (hit.column && items[i].fieldName.compare(hit.column->fieldName(),
                                                     Qt::CaseInsensitive) == 0) {
            hit.item = i;
            break;
        }
    return hit;
}

// A press on a group row's button opens or closes the group.
bool GridController::viewPressed(const QPoint &viewportPos, Qt::KeyboardModifiers)
{
    auto *tree = qobject_cast<QTreeView *>(m_view);
    const QModelIndex index = m_view->indexAt(viewportPos);
    const GroupProxy::Node *g = groupOf(index);
    if (!tree || !g || m_group->kindOf(index) != GroupProxy::RowKind::Group)
        return false;
    // The button is the GroupIndent-wide strip at the group's level. At level 2, x from 32 to 47
    // opens or closes the group; other presses go to the view.
    const int x = g->level * GroupIndent;
    if (viewportPos.x() < x || viewportPos.x() >= x + GroupIndent)
        return false;
    const QModelIndex first = index.siblingAtColumn(0);
    const bool open = !tree->isExpanded(first);
    tree->setExpanded(first, open);
    // The remembered set follows the toggle, so a regrouping keeps the group open or closed.
    if (open)
        m_expanded.insert(GroupProxy::pathOf(g));
    else
        m_expanded.remove(GroupProxy::pathOf(g));
    return true;
}

// --- template settings -----------------------------------------------------------------------

void GridController::setQuickCustomization(bool on)
{
    m_quickCustomization = on;
    // The quick-customisation corner changes the header's layout, so the view lays out again.
    QMetaObject::invokeMethod(m_view, "updateGeometries");
}

bool GridController::columnMoving() const
{
    return m_header->sectionsMovable();
}

void GridController::setColumnMoving(bool on)
{
    m_header->setSectionsMovable(on);
}

void GridController::copySettingsFrom(const GridController &o)
{
    // The listed settings are copied; appending, read-only and the other switches keep their
    // present values.
    filterRow()->setVisible(o.filterRow()->isVisible());
    setFooterVisible(o.footerVisible());
    setIncrementalSearch(o.incrementalSearch());
    m_focusCellOnTab = o.m_focusCellOnTab;
    m_focusCellOnCycle = o.m_focusCellOnCycle;
    setQuickCustomization(o.m_quickCustomization);
    setColumnMoving(o.columnMoving());
    setMultiSelect(o.multiSelect());
    setEditing(o.editing());
    setInserting(o.inserting());
    setDeleting(o.deleting());
}

// --- incremental search ----------------------------------------------------------------------

void GridController::setIncrementalSearch(bool on)
{
    m_incSearch = on;
    // Switching either way drops the text typed so far.
    m_searchText.clear();
}

QString GridController::shownText(int row, int section) const
{
    QStyleOptionViewItem option;
    // The delegate fills the text as it would for painting, so searches compare what the user sees
    // in sorting-proxy rows.
    m_delegate->textOf(option, m_proxy->index(row, section));
    return option.text;
}

bool GridController::searchFor(const QString &text)
{
    const QModelIndex current = m_view->currentIndex();
    // Searches the current cell's column, or the first visible one when no cell is current.
    const int section = current.isValid() ? current.column() : firstVisibleSection();
    const int from = std::max(0, focusedRow());
    const QString want = turkish::toUpper(text);
    // With no rows the loop does not run, so the modulo never divides by zero and the result is
    // false.
    const int n = m_proxy->rowCount();
    for (int i = 0; i < n; ++i) {
        // Starts at the focused row (0 when none) and wraps around, trying each row once, the
        // focused row first. With 5 rows and the focus on row 3, the order is 3, 4, 0, 1, 2. The
        // focused row comes first so that an extra letter which still matches keeps the focus in
        // place.
        const int row = (from + i) % n;
        if (turkish::toUpper(shownText(row, section)).startsWith(want)) {
            // The flag is on only while the search itself moves the focus.
            m_searching = true;
            setFocusedRow(row);
            m_searching = false;
            // The text is stored only when a row matched.
            m_searchText = text;
            return true;
        }
    }
    return false;
}

bool GridController::handleSearchKey(QKeyEvent *e)
{
    // Searching does not run while an editor widget is open on the current cell.
    if (!m_incSearch || m_view->indexWidget(m_view->currentIndex()))
        return false;
    // Shift and keypad keys do not count, so capitals and keypad digits still search; Ctrl and Alt
    // combinations go to the view.
    const auto mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::NoModifier)
        return false;
    // Escape is taken only while a search text exists.
    if (e->key() == Qt::Key_Escape && !m_searchText.isEmpty()) {
        m_searchText.clear();
        return true;
    }
    if (e->key() == Qt::Key_Backspace && !m_searchText.isEmpty()) {
        const QString shorter = m_searchText.chopped(1);
        // The shortened text is searched again. When it is empty, or no row has it, it is stored
        // directly and the focus stays where it was; "abc" becomes "ab" either way.
        if (shorter.isEmpty() || !searchFor(shorter))
            m_searchText = shorter;
        return true;
    }
    const QString typed = e->text();
    // Keys without printable text go on to the view.
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return false;
    // The key is taken even when no row matches; the stored text then stays as it was.
    searchFor(m_searchText + typed);
    return true;
}

// --- widths and visibility -------------------------------------------------------------------

void GridController::bestFit(GridColumn *column)
{
    const int section = sectionOf(column);
    if (section < 0)
        return;
    const QFontMetrics title(m_header->font());
    const QFontMetrics cells(m_view->font());
    // The caption adds 24 pixels and each cell text adds 12, and the widest wins. A 60-pixel
    // caption gives 84, and a cell text of 100 pixels then raises it to 112.
    int width = title.horizontalAdvance(column->caption()) + 24;
    // Only the first 2,000 rows of the sorting proxy are read.
    const int rows = std::min(m_proxy->rowCount(), BestFitRows);
    for (int r = 0; r < rows; ++r) {
        QStyleOptionViewItem option;
        option.initFrom(m_view);
        const QModelIndex index = m_proxy->index(r, section);
        m_delegate->textOf(option, index);
        width = std::max(width, cells.horizontalAdvance(option.text) + 12);
    }
    column->setWidth(width);
}

void GridController::bestFitAll()
{
    // Only shown columns are fitted; hidden and grouped ones keep their widths.
    for (GridColumn *c : shownColumns())
        bestFit(c);
}

void GridController::showAllColumns()
{
    // The flags are set directly, so the columns are laid out once and one signal goes out, rather
    // than once per column.
    for (GridColumn *c : m_columns)
        c->m_visible = true;
    applyColumns();
    Q_EMIT columnsChanged();
}

void GridController::hideAllColumns()
{
    for (GridColumn *c : m_columns)
        c->m_visible = false;
    applyColumns();
    Q_EMIT columnsChanged();
}

// --- switches and styles ---------------------------------------------------------------------

void GridController::setCellSelect(bool on)
{
    m_cellSelect = on;
    m_view->setSelectionBehavior(on ? QAbstractItemView::SelectItems
                                    : QAbstractItemView::SelectRows);
}

void GridController::setHideSelection(bool on)
{
    m_hideSelection = on;
    // Without the focus the view paints with the inactive colours.
    QPalette pal = m_view->palette();
    // On, the inactive highlight takes the active base colour and the highlighted text takes the
    // active text colour, so without the focus the selection is painted like plain cells. Off, the
    // inactive colours copy the active ones.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role,
                     on ? pal.color(QPalette::Active, role == QPalette::Highlight
                                                          ? QPalette::Base
                                                          : QPalette::Text)
                        : pal.color(QPalette::Active, role));
    m_view->setPalette(pal);
    repaint();
}

void GridController::setCellAutoHeight(bool on)
{
    m_cellAutoHeight = on;
    if (auto *tree = qobject_cast<QTreeView *>(m_view)) {
        // Only tree views change their row-height and wrap settings; every view then lays out its
        // items again, so rows get new heights.
        tree->setUniformRowHeights(!on);
        tree->setWordWrap(on);
    }
    m_view->doItemsLayout();
}

void GridController::setBandStyle(Band band, GridStyle *style)
{
    assignStyle(m_bandStyles[int(band)], style);
}

void GridController::setGridLines(bool on)
{
    m_gridLines = on;
    // The delegate draws grid lines only for the table view; the plain grid keeps the switch, but
    // the delegate draws no lines for it.
    m_delegate->setDrawGridLines(on && m_kind == ViewKind::TableView);
    repaint();
}

QString GridController::uniqueColumnName(const QString &fieldName) const
{
    QString base;
    // Keeps letters, digits and underscores: "Unit Price" gives "UnitPrice", and a name with none
    // of these gives "Column".
    for (QChar ch : fieldName)
        if (ch.isLetterOrNumber() || ch == u'_')
            base += ch;
    if (base.isEmpty())
        base = QStringLiteral("Column");
    // Unique among the columns of every view in the same window.
    const QObject *owner = m_view->window();
    // Every GridColumn under the window counts, whatever view owns it, and names are compared
    // without case.
    const QList<GridColumn *> taken = owner->findChildren<GridColumn *>();
    auto used = [&](const QString &name) {
        return std::any_of(taken.begin(), taken.end(), [&](const GridColumn *c) {
            return c->objectName().compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    QString name = base;
    // The suffix counts up from 1 until a name is free: "UnitPrice", then "UnitPrice1", then
    // "UnitPrice2".
    for (int n = 1; used(name); ++n)
        name = base + QString::number(n);
    return name;
}

} // namespace nv::grid
