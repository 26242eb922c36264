/*
 * Keeps several named columns of which one is shown. A delegate paints that column's text in three
 * parts from paintOf, so a search match stands out, and an optional hook may change those parts.
 * Every move goes through place, which keeps the moved node's expansion and focus. Drag and drop
 * only moves nodes within this same tree: the drag carries a per-tree token and the node's
 * pre-order index, and a drop always makes the node the target's last child. build replaces the
 * whole tree with nodes made from flat keyed rows, breaking parent cycles. beginEdit opens editing
 * for one node at a time.
 */
#include "platform/ui/tree_list.h"

#include "platform/text/turkish.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <QUuid>
#include <algorithm>
#include <vector>

namespace nv::ui
{

namespace
{

Q_LOGGING_CATEGORY(lcTreeList, "nv.ui.tree")

constexpr int kImageRole = Qt::UserRole + 1;
const QString kNodeMime = QStringLiteral("application/x-nv-tree-node");

// Paints the shown column's text in the three parts the tree list's paint gives.
class TreeListDelegate : public QStyledItemDelegate
{
public:
    explicit TreeListDelegate(TreeList *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QTreeWidgetItem *node = m_tree->itemFromIndex(index);
        if (!node || index.column() != m_tree->shownColumn()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The item is drawn with its text removed, so the style paints background, selection,
        // focus and icon. The text rectangle is taken first, while the text is still set, and the
        // three parts are drawn inside it.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const TreePaint p = m_tree->paintOf(node);
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

        const QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        const QColor normal = opt.palette.color(
            group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
        QFont font = opt.font;
        font.setBold(p.bold);
        const QFontMetrics fm(font);
        painter->save();
        painter->setFont(font);
        painter->setClipRect(textRect);
        // Starts past the focus frame margin plus one pixel. Each part moves x on by its width, so
        // the parts sit side by side, and parts without their own colours use the palette's text
        // colour.
        int x = textRect.left() + style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        auto part = [&](const QString &text, const QColor &back, const QColor &fore) {
            if (text.isEmpty())
                return;
            const QRect r(x, textRect.top(), fm.horizontalAdvance(text), textRect.height());
            if (back.isValid())
                painter->fillRect(r, back);
            painter->setPen(fore.isValid() ? fore : normal);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            x = r.right() + 1;
        };
        part(p.before, QColor(), QColor());
        part(p.match, p.matchBackground, p.matchText);
        part(p.after, QColor(), QColor());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QTreeWidgetItem *node = m_tree->itemFromIndex(index);
        // Only bold text needs a wider measure; other nodes and columns keep the plain size.
        if (!node || index.column() != m_tree->shownColumn() || !m_tree->paintOf(node).bold)
            return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt(option);
        opt.font.setBold(true);
        return QStyledItemDelegate::sizeHint(opt, index);
    }

private:
    TreeList *m_tree;
};

// Takes a node out of its parent (or the top level); its subtree goes with it.
void takeOut(QTreeWidget *tree, QTreeWidgetItem *node)
{
    if (QTreeWidgetItem *parent = node->parent())
        parent->takeChild(parent->indexOfChild(node));
    else
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
}

// A drag over the tree is a move, or no drop here.
void answerDrag(QDragMoveEvent *event, bool accept)
{
    if (accept) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Collects every expanded node in the subtree, the node itself included, using a stack. Order does
// not matter, since each node is only expanded again.
QList<QTreeWidgetItem *> expandedIn(QTreeWidgetItem *node)
{
    QList<QTreeWidgetItem *> out;
    QList<QTreeWidgetItem *> todo{node};
    while (!todo.isEmpty()) {
        QTreeWidgetItem *n = todo.takeLast();
        if (n->isExpanded())
            out << n;
        for (int i = 0; i < n->childCount(); ++i)
            todo << n->child(i);
    }
    return out;
}

} // namespace

TreeList::TreeList(QWidget *parent)
    : QTreeWidget(parent), m_dragToken(QUuid::createUuid().toByteArray(QUuid::WithoutBraces))
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setItemDelegate(new TreeListDelegate(this));
}

TreeList::~TreeList() = default;

void TreeList::setColumnNames(const QStringList &names, const QString &shown)
{
    m_columns = names;
    // Keeps at least one column. A shown name that columnIndex answers with a negative value falls
    // back to column 0, and all other columns are hidden.
    setColumnCount(std::max<int>(1, int(names.size())));
    m_shown = std::max(0, columnIndex(shown));
    for (int c = 0; c < columnCount(); ++c)
        setColumnHidden(c, c != m_shown);
}

QString TreeList::value(const QTreeWidgetItem *node, const QString &column) const
{
    const int c = columnIndex(column);
    return node && c >= 0 ? node->text(c) : QString();
}

void TreeList::setValue(QTreeWidgetItem *node, const QString &column, const QString &text)
{
    const int c = columnIndex(column);
    if (node && c >= 0)
        node->setText(c, text);
}

QString TreeList::nodeText(const QTreeWidgetItem *node) const
{
    return node ? node->text(m_shown) : QString();
}

int TreeList::imageIndex(const QTreeWidgetItem *node) const
{
    const QVariant v = node ? node->data(m_shown, kImageRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void TreeList::setImageIndex(QTreeWidgetItem *node, int index)
{
    if (!node)
        return;
    node->setData(m_shown, kImageRole, index);
    node->setIcon(m_shown, m_images.value(index));
}

QTreeWidgetItem *TreeList::addNode(QTreeWidgetItem *parent)
{
    auto *node = new QTreeWidgetItem;
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    return node;
}

bool TreeList::isInSubtree(const QTreeWidgetItem *node, const QTreeWidgetItem *ancestor)
{
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        if (n == ancestor)
            return true;
    return false;
}

// Puts `node` under `parent` (null: the top level) at `index`, or before `before` when given,
// or at the end when `index` is negative.
bool TreeList::place(QTreeWidgetItem *node, QTreeWidgetItem *parent, int index,
                     const QTreeWidgetItem *before)
{
    // Refuses a node of another tree, and a parent that is the node itself or lies beneath it,
    // since that would form a cycle.
    if (!node || node->treeWidget() != this || (parent && isInSubtree(parent, node)))
        return false;
    const bool focused = currentItem() == node;
    // Focus and expansion are saved before the node is taken out and put back after it is in
    // again.
    const QList<QTreeWidgetItem *> expanded = expandedIn(node);
    takeOut(this, node);
    // Counted after the node is out, so positions refer to the remaining siblings. Moving A before
    // C in A, B, C finds C at 1 and gives B, A, C.
    const int count = parent ? parent->childCount() : topLevelItemCount();
    if (before)
        index = parent ? parent->indexOfChild(const_cast<QTreeWidgetItem *>(before))
                       : indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(before));
    // A negative index, or a 'before' node that is not under this parent (index -1), puts the node
    // at the end.
    if (index < 0 || index > count)
        index = count;
    if (parent)
        parent->insertChild(index, node);
    else
        insertTopLevelItem(index, node);
    for (QTreeWidgetItem *n : expanded)
        n->setExpanded(true);
    if (focused)
        setCurrentItem(node);
    return true;
}

bool TreeList::moveBefore(QTreeWidgetItem *node, QTreeWidgetItem *sibling)
{
    // Moving a node before itself succeeds with no change; a null sibling fails.
    if (!sibling || node == sibling)
        return node == sibling;
    return place(node, sibling->parent(), -1, sibling);
}

bool TreeList::moveToLastChild(QTreeWidgetItem *node, QTreeWidgetItem *parent)
{
    return place(node, parent, -1, nullptr);
}

bool TreeList::moveToFirstChild(QTreeWidgetItem *node, QTreeWidgetItem *parent)
{
    return place(node, parent, 0, nullptr);
}

void TreeList::deleteNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // Forgets the edited node when it goes with this subtree, so closeEditor never touches a
    // deleted node.
    if (m_editing && isInSubtree(m_editing, node))
        m_editing = nullptr;
    delete node;
}

int TreeList::absoluteIndex(const QTreeWidgetItem *node) const
{
    int i = 0;
    // Pre-order position over all nodes, collapsed ones included, and -1 when the node is not
    // here. This is the same order nextNode walks and draggedNode counts.
    for (QTreeWidgetItemIterator it(const_cast<TreeList *>(this)); *it; ++it, ++i)
        if (*it == node)
            return i;
    return -1;
}

QTreeWidgetItem *TreeList::nextNode(const QTreeWidgetItem *node) const
{
    // Pre-order successor. Null starts at the first top-level node; a node with children goes to
    // its first child; otherwise it goes to the next sibling of the nearest node on the way up
    // that has one. After the last node the result is null.
    if (!node)
        return topLevelItem(0);
    if (node->childCount() > 0)
        return node->child(0);
    for (const QTreeWidgetItem *n = node; n; n = n->parent()) {
        QTreeWidgetItem *parent = n->parent();
        const int i = parent ? parent->indexOfChild(const_cast<QTreeWidgetItem *>(n))
                             : indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(n));
        const int count = parent ? parent->childCount() : topLevelItemCount();
        if (i + 1 < count)
            return parent ? parent->child(i + 1) : topLevelItem(i + 1);
    }
    return nullptr;
}

QTreeWidgetItem *TreeList::findNode(const QString &pattern, QTreeWidgetItem *from) const
{
    // Only "%" is a wildcard: "_" and the escape character stand for themselves.
    const QChar esc = u'\\';
    QString p = pattern;
    // Backslashes are doubled and each '_' is escaped, so 'a_b%' matches a literal 'a_b' followed
    // by anything.
    p.replace(esc, QStringLiteral("\\\\")).replace(u'_', QStringLiteral("\\_"));
    // Starts at `from` itself, not after it, and runs in pre-order to the end without wrapping
    // round.
    for (QTreeWidgetItem *n = from ? from : topLevelItem(0); n; n = nextNode(n))
        if (turkish::like(p, nodeText(n), esc))
            return n;
    return nullptr;
}

void TreeList::focusNode(QTreeWidgetItem *node)
{
    if (node)
        setCurrentItem(node);
}

void TreeList::makeVisible(QTreeWidgetItem *node)
{
    if (!node)
        return;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    scrollToItem(node);
}

void TreeList::beginEdit()
{
    QTreeWidgetItem *node = currentItem();
    if (!node || isEditing())
        return;
    // The node is editable only for this edit. m_editing is set before editItem so closeEditor can
    // find the node.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    m_editing = node;
    editItem(node, m_shown);
    if (!isEditing()) { // the view refused to edit: editing off again
        node->setFlags(node->flags() & ~Qt::ItemIsEditable);
        m_editing = nullptr;
    }
}

bool TreeList::isEditing() const
{
    return state() == QAbstractItemView::EditingState;
}

void TreeList::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidget::closeEditor(editor, hint);
    // Whatever the hint, even for a cancelled edit, the node loses its editable flag and edited is
    // emitted once.
    QTreeWidgetItem *node = m_editing;
    m_editing = nullptr;
    if (!node)
        return;
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
    emit edited(node);
}

void TreeList::setSearchText(const QString &text)
{
    QString t = text;
    // '%' is dropped because the highlight matches the text literally. An unchanged text skips the
    // repaint.
    t.remove(u'%');
    if (t == m_search)
        return;
    m_search = t;
    viewport()->update();
}

TreePaint TreeList::paintOf(QTreeWidgetItem *node) const
{
    TreePaint p;
    const QString text = nodeText(node);
    p.before = text;
    const bool focused = node && node == currentItem();
    if (!m_search.isEmpty()) {
        // Turkish upper case keeps every character in its place.
        const qsizetype at = turkish::toUpper(text).indexOf(turkish::toUpper(m_search));
        // Example: 'Ankara' searched for 'KAR' gives the parts 'An', 'kar' and 'a'. Only the first
        // match is marked.
        if (at >= 0) {
            p.before = text.left(at);
            p.match = text.mid(at, m_search.size());
            p.after = text.mid(at + m_search.size());
            // The current node's match is white on blue; other nodes' matches are black on yellow.
            p.matchBackground = focused ? QColor(Qt::blue) : QColor(Qt::yellow);
            p.matchText = focused ? QColor(Qt::white) : QColor(Qt::black);
        }
    }
    // The hook sees the parts last and may change any of them.
    if (m_paintHook && node)
        m_paintHook(node, focused, p);
    return p;
}

bool TreeList::canDrop(QTreeWidgetItem *node, QTreeWidgetItem *target) const
{
    // A drop needs a node under the cursor; empty space is refused.
    if (!node || !target || node->treeWidget() != this || target->treeWidget() != this)
        return false;
    // Never onto the dragged node itself or anything beneath it.
    if (isInSubtree(target, node))
        return false;
    return !m_dropHook || m_dropHook(node, target);
}

bool TreeList::dropNode(QTreeWidgetItem *node, QTreeWidgetItem *target)
{
    // The node always becomes the target's last child, and the target is expanded so the node
    // stays in view.
    if (!canDrop(node, target) || !moveToLastChild(node, target))
        return false;
    target->setExpanded(true);
    emit dropped(node, target);
    return true;
}

QStringList TreeList::mimeTypes() const
{
    return {kNodeMime};
}

// A drag carries this tree's token and the node's absolute index: only a node of this very
// tree can be dropped on it.
QMimeData *TreeList::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // Only the first dragged node travels, as the token, a colon and its pre-order index.
    data->setData(kNodeMime, m_dragToken + ':' + QByteArray::number(absoluteIndex(items.first())));
    return data;
}

QTreeWidgetItem *TreeList::draggedNode(const QMimeData *data) const
{
    if (!data || !data->hasFormat(kNodeMime))
        return nullptr;
    const QByteArray raw = data->data(kNodeMime);
    const qsizetype colon = raw.lastIndexOf(':');
    // Splits at the last colon; any token other than this tree's own is refused.
    if (colon < 0 || raw.left(colon) != m_dragToken)
        return nullptr;
    bool ok = false;
    const int index = raw.mid(colon + 1).toInt(&ok);
    if (!ok || index < 0)
        return nullptr;
    QTreeWidgetItemIterator it(const_cast<TreeList *>(this));
    // An index past the last node runs the iterator off the end, which gives null.
    for (int i = 0; *it && i < index; ++i)
        ++it;
    return *it;
}

void TreeList::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering only checks that the payload names a node of this tree; the target is judged on
    // each move.
    answerDrag(event, draggedNode(event->mimeData()) != nullptr);
}

void TreeList::dragMoveEvent(QDragMoveEvent *event)
{
    answerDrag(event, canDrop(draggedNode(event->mimeData()), itemAt(event->position().toPoint())));
}

void TreeList::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *node = draggedNode(event->mimeData());
    if (!dropNode(node, itemAt(event->position().toPoint()))) {
        event->ignore();
        return;
    }
    // Moved here already: the drag's source must not remove the node as a moved one.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

QHash<QString, QTreeWidgetItem *> TreeList::build(const QList<TreeRow> &rows)
{
    const int n = int(rows.size());
    QHash<QString, int> byKey;
    for (int i = 0; i < n; ++i)
        byKey.insert(rows[i].key, byKey.value(rows[i].key, i));
    QList<int> parent(n, -1);
    for (int i = 0; i < n; ++i)
        parent[i] = byKey.value(rows[i].parent, -1);

    // Follow each row's parents once; a walk that comes back to a row of its own path has met
    // a cycle, whose rows go to the top level.
    std::vector<unsigned char> state(rows.size(), 0); // 0 not seen, 1 on the path, 2 placed
    QStringList cycleKeys;
    for (int i = 0; i < n; ++i) {
        QList<int> path;
        int j = i;
        // Walks up, marking rows as on the path, until it reaches the top or a row already seen.
        while (j >= 0 && state[j] == 0) {
            state[j] = 1;
            path << j;
            j = parent[j];
        }
        // Stopping on a row of this path means that row to the path's end is a cycle. Example: A
        // under B and B under A gives the walk A, B, then A again, so both go to the top level. A
        // row that is its own parent is a cycle of one, and a row that only leads into an earlier
        // cycle keeps its parent.
        if (j >= 0 && state[j] == 1)
            for (qsizetype k = path.indexOf(j); k < path.size(); ++k) {
                cycleKeys << rows[path[k]].key;
                parent[path[k]] = -1;
            }
        for (int p : path)
            state[p] = 2;
    }
    if (!cycleKeys.isEmpty())
        qCWarning(lcTreeList).noquote()
            << "Rows whose parents form a cycle are put at the top level:"
            << cycleKeys.join(QStringLiteral(", "));

    QList<QList<int>> children(n + 1); // the last list holds the top level
    for (int i = 0; i < n; ++i)
        children[parent[i] >= 0 ? parent[i] : n] << i;
    for (QList<int> &c : children)
        std::stable_sort(c.begin(), c.end(),
                         [&rows](int a, int b) { return rows[a].order < rows[b].order; });

    // Updates are off during the rebuild. clear deletes every node, so the edited-node pointer is
    // dropped as well.
    setUpdatesEnabled(false);
    clear();
    m_editing = nullptr;
    QHash<QString, QTreeWidgetItem *> nodes;
    QList<std::pair<int, QTreeWidgetItem *>> todo{{n, nullptr}};
    for (qsizetype t = 0; t < todo.size(); ++t) {
        const auto [from, under] = todo[t];
        for (int i : children[from]) {
            QTreeWidgetItem *node = addNode(under);
            const TreeRow &r = rows[i];
            // Values go by column position; a row with fewer values leaves the remaining columns
            // empty.
            for (int c = 0; c < columnCount(); ++c)
                node->setText(c, r.values.value(c));
            if (r.image >= 0)
                setImageIndex(node, r.image);
            // For a duplicate key, the first node made is the one returned.
            if (!nodes.contains(r.key))
                nodes.insert(r.key, node);
            todo.append({i, node});
        }
    }
    setUpdatesEnabled(true);
    return nodes;
}

} // namespace nv::ui
