#pragma once
// Grouping of the table view: a tree proxy over the sorting proxy. The sorting proxy orders the
// rows by the grouped columns first (then by the view's sort), so each group is one run of its
// rows; the proxy only marks the runs, it copies no row. Under a group come its subgroups, or
// its rows at the last level. A group's footer row is either its last child (shown only while
// the group is open) or, for footers shown always, the sibling right after the group's row
// (under its rows while open, under the group row while closed). The proxy also adds up the
// summary items over each group and over all rows shown.
#include "platform/grid/model/grid_summary.h"

#include <QAbstractProxyModel>
#include <QSet>
#include <memory>
#include <vector>

namespace nv::db
{
class DataSet;
}

namespace nv::grid
{

class SortProxy;

class GroupProxy : public QAbstractProxyModel
{
    Q_OBJECT
public:
    struct Node {
        Node *parent = nullptr;
        int level = -1;      // 0 for the first grouping level; -1 for the root
        int rowInParent = 0;
        int first = 0;       // first row of the sorting proxy under the group
        int count = 0;       // rows under the group
        QVariant value;      // the grouped column's value
        std::vector<std::unique_ptr<Node>> children;
        // One per summary item, by position then index (see summaryIndex).
        std::vector<SummaryAccumulator> sums;
    };
    enum class RowKind { None, Record, Group, GroupFooter };
    // Group footers: none, the last child of an open group, or always after the group.
    enum class Footers { None, WhenExpanded, Always };

    explicit GroupProxy(SortProxy *source, QObject *parent = nullptr);

    // The sections (source columns) grouped, in grouping order.
    void setGroupColumns(const QList<int> &sections);
    const QList<int> &groupColumns() const { return m_groupColumns; }
    bool isGrouped() const { return !m_groupColumns.isEmpty(); }
    void setGroupFooters(Footers footers);
    Footers groupFooters() const { return m_footers; }
    // The items added up (all three positions); empty lists compute nothing.
    void setSummaryItems(const QList<SummaryItem> items[3]);
    // Stops and starts the computing of summaries (grid mode).
    void setSummariesEnabled(bool on);
    bool summariesEnabled() const { return m_summariesOn; }
    // How many times the summaries were added up (for tests of the update bracket).
    int computeCount() const { return m_computed; }

    const Node *root() const { return m_root.get(); }
    RowKind kindOf(const QModelIndex &index) const;
    // The group of a group row or a group footer; null for a record.
    const Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(const Node *node, int column = 0) const;
    // The footer row of a group; invalid without footers.
    QModelIndex footerIndexOf(const Node *node, int column = 0) const;
    // The row of the sorting proxy a record shows; -1 for group rows and footers.
    int sortRowOf(const QModelIndex &index) const;
    // The accumulator of an item over a group (the root for all rows); null when none.
    const SummaryAccumulator *summaryOf(const Node *node, SummaryPosition position,
                                        int item) const;
    // A key of a group by its values, the same after the groups are built again.
    static QString pathOf(const Node *node);
    QList<const Node *> groups() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;

Q_SIGNALS:
    // The summaries were added up again.
    void summariesChanged();

private:
    struct SummaryColumn {
        int section;
        db::FieldKind kind;
    };
    void rebuild();
    void rebuildReset();
    void rowsInsertedSource(const QModelIndex &parent, int first, int last);
    int sourceRowTotal() const;
    const db::DataSet *dataSet() const;
    std::vector<SummaryColumn> summaryColumns() const;
    // Adds the items' values of a dataset row to `sums` (one per item).
    static void addRow(std::vector<SummaryAccumulator> &sums,
                       const std::vector<SummaryColumn> &items, const db::DataSet *ds, int row);
    void buildLevel(Node *node);
    void computeSummaries();
    bool isLeaf(const Node *node) const;
    int childCount(const Node *node) const;
    bool hasFooter(const Node *node) const;
    bool siblingFooters() const { return m_footers == Footers::Always; }
    // The row of a group among its parent's rows.
    int rowOfNode(const Node *node) const;
    QVariant valueAt(int sortRow, int section) const;
    db::FieldKind kindOf(int section) const;
    void layoutAboutToChange();
    void layoutChangedSource();

    SortProxy *m_sort;
    QList<int> m_groupColumns;
    Footers m_footers = Footers::None;
    bool m_summariesOn = true;
    QList<SummaryItem> m_items[3];
    std::unique_ptr<Node> m_root;
    std::vector<Node *> m_leaves; // in row order
    std::vector<int> m_sourceRows; // the dataset row of each row of the sorting proxy
    int m_computed = 0;
    int m_sourceTotal = 0; // the source's rows when the tree was last built or extended
    // Kept over a change of the layout: records by their source index, groups by path.
    QList<QPersistentModelIndex> m_savedSources;
    QStringList m_savedPaths;
    QModelIndexList m_savedProxy;
};

} // namespace nv::grid
