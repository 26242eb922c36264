/*
 * Presents the sorting proxy's rows as a tree of groups and adds up the summary items over each
 * group. rebuild records each sorting-proxy row's dataset row in m_sourceRows. buildLevel then
 * splits the rows into runs of equal grouped values, one Node per run, and lists the leaves in row
 * order in m_leaves. computeSummaries fills each Node's sums from the leaf rows upward. Every
 * model index carries the Node whose child rows it lists as its internal pointer, and its row
 * number tells a record, a group row and a footer apart. Resets, removals and column changes of
 * the source rebuild everything, while appended rows and layout changes keep the existing indexes
 * where they can.
 */
#include "platform/grid/model/grid_group.h"

#include "platform/db/dataset_model.h"
#include "platform/grid/model/grid_sort.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace nv::grid
{

GroupProxy::GroupProxy(SortProxy *source, QObject *parent)
    : QAbstractProxyModel(parent), m_sort(source), m_root(std::make_unique<Node>())
{
    QAbstractProxyModel::setSourceModel(source);
    connect(source, &QAbstractItemModel::modelReset, this, &GroupProxy::rebuildReset);
    connect(source, &QAbstractItemModel::rowsInserted, this, &GroupProxy::rowsInsertedSource);
    // Removals and column changes reset the whole tree; only rows appended at the end take the
    // cheaper path in rowsInsertedSource.
    connect(source, &QAbstractItemModel::rowsRemoved, this, &GroupProxy::rebuildReset);
    connect(source, &QAbstractItemModel::columnsInserted, this, &GroupProxy::rebuildReset);
    connect(source, &QAbstractItemModel::columnsRemoved, this, &GroupProxy::rebuildReset);
    // The persistent indexes are saved before the sorting proxy reorders and mapped onto the
    // rebuilt tree after, so views keep their current row and selection where the row or group
    // still exists.
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &GroupProxy::layoutAboutToChange);
    connect(source, &QAbstractItemModel::layoutChanged, this, &GroupProxy::layoutChangedSource);
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
                // tl and br are rows of the sorting proxy; the bound keeps r within the rows the
                // tree was built from. All summaries are computed again because any changed value
                // may be one that is summed.
                for (int r = tl.row(); r <= br.row() && r < int(m_sourceRows.size()); ++r)
                    Q_EMIT dataChanged(mapFromSource(m_sort->index(r, tl.column())),
                                       mapFromSource(m_sort->index(r, br.column())), roles);
                computeSummaries();
            });
    connect(source, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
    // Builds the first tree without a reset bracket, since no view can be attached during
    // construction.
    rebuild();
}

void GroupProxy::setGroupColumns(const QList<int> &sections)
{
    if (sections == m_groupColumns)
        return;
    m_groupColumns = sections;
    rebuildReset();
}

void GroupProxy::setGroupFooters(Footers footers)
{
    if (footers == m_footers)
        return;
    // Footers change only the row counts and row kinds derived from the tree, not the tree itself,
    // so a reset without a rebuild is enough.
    beginResetModel();
    m_footers = footers;
    endResetModel();
}

void GroupProxy::setSummaryItems(const QList<SummaryItem> items[3])
{
    // The three lists are kept in position order; summaryColumns concatenates them in this order
    // and summaryOf relies on it.
    for (int p = 0; p < 3; ++p)
        m_items[p] = items[p];
    computeSummaries();
}

void GroupProxy::setSummariesEnabled(bool on)
{
    if (on == m_summariesOn)
        return;
    m_summariesOn = on;
    computeSummaries();
}

// --- the tree --------------------------------------------------------------------------------

bool GroupProxy::isLeaf(const Node *node) const
{
    // The root (level -1) is a leaf when nothing is grouped. With two grouped columns, nodes of
    // level 1 are leaves and hold the records.
    return node->level + 1 >= int(m_groupColumns.size());
}

// A footer as the last child of its group.
bool GroupProxy::hasFooter(const Node *node) const
{
    return m_footers == Footers::WhenExpanded && node != m_root.get() && node->level >= 0;
}

int GroupProxy::childCount(const Node *node) const
{
    // Example: a leaf with 4 records and WhenExpanded footers has 5 rows, the last being its
    // footer. With Always footers, a node with 3 subgroups has 6 rows, each group row followed by
    // its footer row.
    if (isLeaf(node))
        return node->count + (hasFooter(node) ? 1 : 0);
    const int groups = int(node->children.size());
    return (siblingFooters() ? 2 * groups : groups) + (hasFooter(node) ? 1 : 0);
}

int GroupProxy::rowOfNode(const Node *node) const
{
    // With sibling footers, group k sits at row 2k and its footer at 2k+1.
    return siblingFooters() ? 2 * node->rowInParent : node->rowInParent;
}

db::FieldKind GroupProxy::kindOf(int section) const
{
    const auto *model = qobject_cast<const db::DataSetModel *>(m_sort->sourceModel());
    const db::Field *f = model ? model->fieldAt(section) : nullptr;
    // Columns without a dataset field compare as text.
    return f ? f->dataType() : db::FieldKind::WideString;
}

QVariant GroupProxy::valueAt(int sortRow, int section) const
{
    const db::DataSet *ds = dataSet();
    // sortRow is a position in the sorting proxy's order; m_sourceRows turns it into the dataset
    // row, which is read from the dataset directly rather than through the models.
    return ds ? ds->fieldValue(m_sourceRows[size_t(sortRow)], section) : QVariant();
}

void GroupProxy::rebuildReset()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

// Rows added after the last row of an ungrouped list (a background fetch's chunks) extend the
// one leaf and its sums, keeping the views' positions; any other insert builds the tree again.
void GroupProxy::rowsInsertedSource(const QModelIndex &parent, int first, int last)
{
    const int before = int(m_sourceRows.size());
    const int added = last - first + 1;
    const int sourceTotal = sourceRowTotal();
    // The cheap path requires no grouping (the root is the only leaf), top-level rows appended
    // right after the last one, a tree that covers all rows so far, and a source that grew by
    // exactly the inserted count.
    bool tail = !isGrouped() && !parent.isValid() && first == before && m_root->count == before
                && sourceTotal - m_sourceTotal == added;
    std::vector<int> rows;
    if (tail) {
        rows.reserve(size_t(added));
        for (int r = first; r <= last && tail; ++r) {
            rows.push_back(m_sort->mapToSource(m_sort->index(r, 0)).row());
            // Each new row must map to a source row at or past the old total, meaning it is itself
            // a new row; otherwise the tree is rebuilt.
            tail = rows.back() >= m_sourceTotal;
        }
    }
    if (!tail) {
        rebuildReset();
        return;
    }
    // The root is the leaf, so the records go in at the top level, at the same rows as in the
    // sorting proxy.
    beginInsertRows({}, first, last);
    m_sourceRows.insert(m_sourceRows.end(), rows.begin(), rows.end());
    m_root->count += added;
    m_sourceTotal = sourceTotal;
    endInsertRows();
    const std::vector<SummaryColumn> items = summaryColumns();
    // When the root's accumulators no longer match the current item list, everything is
    // recomputed; otherwise only the new rows are added to the root's sums.
    if (m_root->sums.size() != items.size()) {
        computeSummaries();
        return;
    }
    if (!items.empty()) {
        const db::DataSet *ds = dataSet();
        for (int src : rows)
            addRow(m_root->sums, items, ds, src);
        // A summing pass is counted only when there were items, the same rule computeSummaries
        // follows.
        ++m_computed;
    }
    Q_EMIT summariesChanged();
}

int GroupProxy::sourceRowTotal() const
{
    return m_sort->sourceModel() ? m_sort->sourceModel()->rowCount() : 0;
}

const db::DataSet *GroupProxy::dataSet() const
{
    const auto *model = qobject_cast<const db::DataSetModel *>(m_sort->sourceModel());
    return model ? model->dataSet() : nullptr;
}

void GroupProxy::rebuild()
{
    // The size is recorded so that rowsInsertedSource can recognise a pure append.
    m_sourceTotal = sourceRowTotal();
    const int n = m_sort->rowCount();
    m_sourceRows.resize(size_t(n));
    // This fast path relies on SortProxy::resort leaving sortColumn at -1 when no keys are set.
    if (m_sort->sortColumn() < 0 && n == m_sourceTotal) {
        // Unsorted and nothing filtered out: each row is the source's row.
        std::iota(m_sourceRows.begin(), m_sourceRows.end(), 0);
    } else {
        for (int r = 0; r < n; ++r)
            m_sourceRows[size_t(r)] = m_sort->mapToSource(m_sort->index(r, 0)).row();
    }
    // The old tree is freed here, so m_leaves, which points into it, is cleared before the new
    // leaves are collected.
    m_root = std::make_unique<Node>();
    m_root->count = n;
    m_leaves.clear();
    buildLevel(m_root.get());
    computeSummaries();
}

// Splits the node's rows into runs of equal values of the next grouped column.
void GroupProxy::buildLevel(Node *node)
{
    if (isLeaf(node)) {
        // Leaves are collected depth first, which is row order because each node's children cover
        // consecutive row ranges; mapFromSource binary-searches this list.
        m_leaves.push_back(node);
        return;
    }
    const int level = node->level + 1;
    const int section = m_groupColumns[level];
    const db::FieldKind kind = kindOf(section);
    Node *run = nullptr;
    // Runs depend on the sorting proxy ordering rows by the grouped columns first. Example: values
    // A, A, B, B, B at rows 0-4 give two children, A (first 0, count 2) and B (first 2, count 3).
    for (int r = node->first; r < node->first + node->count; ++r) {
        QVariant v = valueAt(r, section);
        // Equality uses the same comparison as sorting, so text that differs only by case falls
        // into one group, and the group keeps its first row's value.
        if (!run || compareFieldValues(kind, v, run->value) != 0) {
            auto child = std::make_unique<Node>();
            child->parent = node;
            child->level = level;
            child->rowInParent = int(node->children.size());
            child->first = r;
            child->value = std::move(v);
            run = child.get();
            node->children.push_back(std::move(child));
        }
        ++run->count;
    }
    for (auto &child : node->children)
        buildLevel(child.get());
}

void GroupProxy::addRow(std::vector<SummaryAccumulator> &sums,
                        const std::vector<SummaryColumn> &items, const db::DataSet *ds, int row)
{
    // An item whose field was not found (section -1) adds a null value.
    for (size_t i = 0; i < items.size(); ++i)
        sums[i].add(items[i].kind,
                    items[i].section >= 0 ? ds->fieldValue(row, items[i].section) : QVariant());
}

// The column and kind of each summary item; none while summaries are off (unless grouped: the
// groups read every row) or the set is shut.
std::vector<GroupProxy::SummaryColumn> GroupProxy::summaryColumns() const
{
    std::vector<SummaryColumn> items;
    const db::DataSet *ds = dataSet();
    if ((m_summariesOn || isGrouped()) && ds && ds->isActive())
        for (const auto &list : m_items)
            for (const SummaryItem &item : list) {
                const db::Field *f = ds->findField(item.fieldName);
                // Items are listed position by position, then by index within a position, which is
                // the layout summaryOf uses to find an item's accumulator.
                items.push_back({f ? f->index() : -1, f ? f->dataType() : db::FieldKind::Unknown});
            }
    return items;
}

void GroupProxy::computeSummaries()
{
    const std::vector<SummaryColumn> items = summaryColumns();
    const db::DataSet *ds = dataSet();
    // Leaves sum their own rows, and each inner node merges its children's sums after computing
    // them, so every row is read once however deep the tree is.
    std::function<void(Node *)> walk = [&](Node *node) {
        // Each node's sums are cleared and resized to the item count even when there are no items,
        // so stale sums never survive a recompute.
        node->sums.assign(items.size(), {});
        if (isLeaf(node)) {
            for (int r = node->first; r < node->first + node->count; ++r)
                addRow(node->sums, items, ds, m_sourceRows[size_t(r)]);
            return;
        }
        for (auto &child : node->children) {
            walk(child.get());
            for (size_t i = 0; i < items.size(); ++i)
                node->sums[i].merge(items[i].kind, child->sums[i]);
        }
    };
    if (!items.empty())
        ++m_computed;
    walk(m_root.get());
    Q_EMIT summariesChanged();
}

const SummaryAccumulator *GroupProxy::summaryOf(const Node *node, SummaryPosition position,
                                                int item) const
{
    if (!node || item < 0 || item >= m_items[int(position)].size())
        return nullptr;
    size_t at = size_t(item);
    // Example: with 2 items at position 0 and 3 at position 1, item 1 of position 1 is at 2 + 1 =
    // 3.
    for (int p = 0; p < int(position); ++p)
        at += size_t(m_items[p].size());
    // Null when the sums were computed for fewer items, as when there are none while summaries are
    // off.
    return at < node->sums.size() ? &node->sums[at] : nullptr;
}

QString GroupProxy::pathOf(const Node *node)
{
    QStringList parts;
    // Values are joined from the top level down to the node. A control character stands in for a
    // null value so that null and an empty string give different paths; the root's path is empty.
    for (; node && node->level >= 0; node = node->parent)
        parts.prepend(node->value.isNull() ? QStringLiteral("\x01") : node->value.toString());
    return parts.join(QChar(0x1f));
}

QList<const GroupProxy::Node *> GroupProxy::groups() const
{
    QList<const Node *> out;
    // Preorder: each group comes before its subgroups.
    std::function<void(const Node *)> walk = [&](const Node *node) {
        for (const auto &child : node->children) {
            out << child.get();
            walk(child.get());
        }
    };
    walk(m_root.get());
    return out;
}

// --- keeping indexes over a new order --------------------------------------------------------

void GroupProxy::layoutAboutToChange()
{
    Q_EMIT layoutAboutToBeChanged();
    // Records are kept by the sorting proxy's persistent index, which that proxy moves over its
    // own layout change. Group rows and footers have no source row, so they are kept by the path
    // of their values, prefixed F for a footer and G otherwise.
    m_savedProxy = persistentIndexList();
    m_savedSources.clear();
    m_savedPaths.clear();
    for (const QModelIndex &i : std::as_const(m_savedProxy)) {
        const RowKind kind = kindOf(i);
        m_savedSources << (kind == RowKind::Record ? QPersistentModelIndex(mapToSource(i))
                                                   : QPersistentModelIndex());
        const QString path = pathOf(nodeOf(i));
        m_savedPaths << (kind == RowKind::GroupFooter ? u'F' + path : u'G' + path);
    }
}

void GroupProxy::layoutChangedSource()
{
    // The sorting proxy already has its new order at this point, so the tree is rebuilt from it.
    rebuild();
    QHash<QString, const Node *> byPath;
    for (const Node *g : groups())
        byPath.insert(pathOf(g), g);
    QModelIndexList now;
    for (int i = 0; i < m_savedProxy.size(); ++i) {
        const QModelIndex old = m_savedProxy[i];
        if (m_savedSources[i].isValid()) {
            now << mapFromSource(m_savedSources[i]);
            continue;
        }
        const QString &saved = m_savedPaths[i];
        const Node *g = byPath.value(saved.mid(1));
        // A group whose values no longer occur maps to an invalid index, which drops the
        // persistent index.
        if (!g) {
            now << QModelIndex();
        } else if (saved.startsWith(u'F')) {
            // Footers are found again through their group and keep their column.
            now << footerIndexOf(g, old.column());
        } else {
            now << indexOfNode(g, old.column());
        }
    }
    changePersistentIndexList(m_savedProxy, now);
    m_savedProxy.clear();
    m_savedSources.clear();
    m_savedPaths.clear();
    Q_EMIT layoutChanged();
}

// --- the model -------------------------------------------------------------------------------

GroupProxy::RowKind GroupProxy::kindOf(const QModelIndex &index) const
{
    // The internal pointer is the Node whose child rows the index lists, not the row's own node.
    if (!index.isValid() || index.model() != this)
        return RowKind::None;
    const auto *p = static_cast<const Node *>(index.internalPointer());
    // Under a leaf, rows below count are records and the row after them is the footer.
    if (isLeaf(p))
        return index.row() < p->count ? RowKind::Record : RowKind::GroupFooter;
    if (siblingFooters())
        return index.row() % 2 ? RowKind::GroupFooter : RowKind::Group;
    // Without sibling footers, the only row past the subgroups is the group's own footer.
    return index.row() < int(p->children.size()) ? RowKind::Group : RowKind::GroupFooter;
}

const GroupProxy::Node *GroupProxy::nodeOf(const QModelIndex &index) const
{
    const auto *p = static_cast<const Node *>(index.internalPointer());
    switch (kindOf(index)) {
    case RowKind::Group:
        return p->children[size_t(siblingFooters() ? index.row() / 2 : index.row())].get();
    case RowKind::GroupFooter:
        // A footer kept as the group's last child has the group itself as its parent node.
        return siblingFooters() ? p->children[size_t(index.row() / 2)].get() : p;
    default:
        return nullptr;
    }
}

QModelIndex GroupProxy::indexOfNode(const Node *node, int column) const
{
    if (!node || !node->parent)
        return {};
    // A group's index carries its parent node, the same way index() builds child indexes.
    return createIndex(rowOfNode(node), column, node->parent);
}

QModelIndex GroupProxy::footerIndexOf(const Node *node, int column) const
{
    if (!node || !node->parent)
        return {};
    if (siblingFooters())
        return createIndex(rowOfNode(node) + 1, column, node->parent);
    if (!hasFooter(node))
        return {};
    // The WhenExpanded footer is the group's own last child, so its internal pointer is the group.
    return createIndex(childCount(node) - 1, column, const_cast<Node *>(node));
}

int GroupProxy::sortRowOf(const QModelIndex &index) const
{
    if (kindOf(index) != RowKind::Record)
        return -1;
    // A leaf covers a consecutive range of the sorting proxy. Example: a leaf with first 10 and
    // row 2 gives sorting row 12.
    return static_cast<const Node *>(index.internalPointer())->first + index.row();
}

QModelIndex GroupProxy::index(int row, int column, const QModelIndex &parent) const
{
    const Node *p = parent.isValid() ? nodeOf(parent) : m_root.get();
    // Only group rows have children; records and footers never get child indexes.
    if (!p || (parent.isValid() && kindOf(parent) != RowKind::Group) || row < 0 ||
        row >= childCount(p) || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, const_cast<Node *>(p));
}

QModelIndex GroupProxy::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const auto *p = static_cast<const Node *>(child.internalPointer());
    if (p == m_root.get())
        return {};
    // The parent's index uses column 0, the only column where rowCount reports children.
    return createIndex(rowOfNode(p), 0, p->parent);
}

int GroupProxy::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return childCount(m_root.get());
    return kindOf(parent) == RowKind::Group && parent.column() == 0 ? childCount(nodeOf(parent))
                                                                     : 0;
}

bool GroupProxy::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

int GroupProxy::columnCount(const QModelIndex &) const
{
    return m_sort->columnCount();
}

QModelIndex GroupProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    const int row = sortRowOf(proxyIndex);
    return row < 0 ? QModelIndex() : m_sort->index(row, proxyIndex.column());
}

QModelIndex GroupProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || m_leaves.empty())
        return {};
    const int row = sourceIndex.row();
    // Example: with leaves starting at rows 0, 5 and 9, row 7 finds the leaf at 9 through
    // upper_bound and steps back to the leaf at 5, giving row 2 under it.
    auto at = std::upper_bound(m_leaves.begin(), m_leaves.end(), row,
                               [](int r, const Node *leaf) { return r < leaf->first; });
    if (at == m_leaves.begin())
        return {};
    Node *leaf = *(at - 1);
    // A row beyond the found leaf's rows maps to an invalid index.
    if (row >= leaf->first + leaf->count)
        return {};
    return createIndex(row - leaf->first, sourceIndex.column(), leaf);
}

QModelIndex GroupProxy::sibling(int row, int column, const QModelIndex &idx) const
{
    return idx.isValid() ? index(row, column, idx.parent()) : QModelIndex();
}

QVariant GroupProxy::data(const QModelIndex &index, int role) const
{
    switch (kindOf(index)) {
    case RowKind::Record:
        return mapToSource(index).data(role);
    case RowKind::Group: {
        const Node *g = nodeOf(index);
        if (role == Qt::DisplayRole)
            return m_sort->index(g->first, m_groupColumns[g->level]).data(Qt::DisplayRole);
        if (role == Qt::EditRole)
            return g->value;
        return {};
    }
    default:
        return {};
    }
}

QVariant GroupProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_sort->headerData(section, orientation, role);
}

Qt::ItemFlags GroupProxy::flags(const QModelIndex &index) const
{
    switch (kindOf(index)) {
    case RowKind::Record:
        return m_sort->flags(mapToSource(index));
    case RowKind::Group:
    case RowKind::GroupFooter:
        // Group rows and footer rows are enabled but can be neither selected nor edited.
        return Qt::ItemIsEnabled;
    default:
        return Qt::NoItemFlags;
    }
}

} // namespace nv::grid
