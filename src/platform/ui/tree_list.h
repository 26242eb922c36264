#pragma once
// An unbound tree list: nodes with named text columns of which one is shown (no header), an
// image per node, editing only on request, moves, finding by a LIKE pattern, and drag and drop
// of a node onto another. A drop onto the node itself or into its own subtree is refused before
// the accept hook is asked: it would cut the subtree out of the tree.
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QTreeWidget>
#include <functional>

namespace nv::ui
{

// How one node's text is painted: the part before the search match, the match, the part after
// it, the colours of the match (invalid: the normal ones) and whether the text is bold.
struct TreePaint {
    QString before;
    QString match;
    QString after;
    QColor matchBackground;
    QColor matchText;
    bool bold = false;
};

// One row for the builder: the node's key, its parent's key, its place among its siblings and
// its column values in column order.
struct TreeRow {
    QString key;
    QString parent;
    int order = 0;
    QStringList values;
    int image = -1;
};

class TreeList : public QTreeWidget
{
    Q_OBJECT
public:
    // Gets the paint of a node with its text split at the search text; `focused` is true for
    // the focused node.
    using PaintHook = std::function<void(QTreeWidgetItem *node, bool focused, TreePaint &paint)>;
    using DropHook = std::function<bool(QTreeWidgetItem *node, QTreeWidgetItem *target)>;

    explicit TreeList(QWidget *parent = nullptr);
    ~TreeList() override;

    // The columns by name, in order; only `shown` is visible.
    void setColumnNames(const QStringList &names, const QString &shown);
    QStringList columnNames() const { return m_columns; }
    int columnIndex(const QString &name) const { return int(m_columns.indexOf(name)); }
    int shownColumn() const { return m_shown; }
    QString value(const QTreeWidgetItem *node, const QString &column) const;
    void setValue(QTreeWidgetItem *node, const QString &column, const QString &text);
    // The shown column's text.
    QString nodeText(const QTreeWidgetItem *node) const;

    void setImages(const QList<QIcon> &images) { m_images = images; }
    // -1 when the node has none.
    int imageIndex(const QTreeWidgetItem *node) const;
    void setImageIndex(QTreeWidgetItem *node, int index);

    // A new node, last child of `parent` (null: at the top level).
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent);
    // The moves keep the node's subtree, its expanded nodes and the focus on it. A move into
    // the node's own subtree is refused (false).
    bool moveBefore(QTreeWidgetItem *node, QTreeWidgetItem *sibling);
    bool moveToLastChild(QTreeWidgetItem *node, QTreeWidgetItem *parent);
    bool moveToFirstChild(QTreeWidgetItem *node, QTreeWidgetItem *parent);
    // Deletes the node with its children.
    void deleteNode(QTreeWidgetItem *node);
    // Whether `node` is `ancestor` or lies below it.
    static bool isInSubtree(const QTreeWidgetItem *node, const QTreeWidgetItem *ancestor);

    // The node's 0-based position counting every node above it, at any level, collapsed or
    // not; -1 for a node of another tree.
    int absoluteIndex(const QTreeWidgetItem *node) const;
    // The node after `node` in that order (null after the last); the first node for null.
    QTreeWidgetItem *nextNode(const QTreeWidgetItem *node) const;
    // From `from` (inclusive; null: the first node) forward, the first node whose shown text is
    // like `pattern`: "%" is any text, the case is folded by Turkish rules.
    QTreeWidgetItem *findNode(const QString &pattern, QTreeWidgetItem *from) const;

    QTreeWidgetItem *focusedNode() const { return currentItem(); }
    void focusNode(QTreeWidgetItem *node);
    // Expands the node's ancestors and scrolls to it.
    void makeVisible(QTreeWidgetItem *node);

    // Edits the focused node's text in place; editing is off again when the edit ends.
    void beginEdit();
    bool isEditing() const;

    // The text whose matches the paint hook gets apart ("%" removed; empty: none).
    void setSearchText(const QString &text);
    QString searchText() const { return m_search; }
    void setPaintHook(PaintHook hook) { m_paintHook = std::move(hook); }
    // The paint of a node's text as the hook gets it.
    TreePaint paintOf(QTreeWidgetItem *node) const;

    void setDropAcceptHook(DropHook hook) { m_dropHook = std::move(hook); }
    // Whether `node` may be dropped onto `target`: never onto itself or its own subtree, and
    // then as the hook says (yes without one).
    bool canDrop(QTreeWidgetItem *node, QTreeWidgetItem *target) const;
    // Drops `node` onto `target` as its last child, when it may be; then `dropped`.
    bool dropNode(QTreeWidgetItem *node, QTreeWidgetItem *target);

    // Fills the tree from rows: siblings by their order (rows of one order as given), a row
    // whose parent is not among the rows at the top level; rows whose parents form a cycle are
    // put at the top level and logged. Returns the nodes by key (the first row of a key).
    QHash<QString, QTreeWidgetItem *> build(const QList<TreeRow> &rows);

signals:
    void edited(QTreeWidgetItem *node);
    void dropped(QTreeWidgetItem *node, QTreeWidgetItem *target);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QTreeWidgetItem *draggedNode(const QMimeData *data) const;
    bool place(QTreeWidgetItem *node, QTreeWidgetItem *parent, int index,
               const QTreeWidgetItem *before);

    QStringList m_columns;
    int m_shown = 0;
    QList<QIcon> m_images;
    QString m_search;
    PaintHook m_paintHook;
    DropHook m_dropHook;
    QByteArray m_dragToken;
    QTreeWidgetItem *m_editing = nullptr;
};

} // namespace nv::ui
