#pragma once
// Sorting of the grid views: the sorted columns a view tells (field, order, kind, in sort
// order), and the proxy that sorts a record or detail view locally by the Turkish collation.
#include "platform/db/field_kind.h"

#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace nv::grid
{

enum class SortOrder { None, Asc, Desc };

// "None", "Asc", "Desc"; a text that is none of them gives nothing.
QString sortOrderName(SortOrder order);
std::optional<SortOrder> sortOrderFromName(const QString &name);

struct SortItem {
    QString fieldName;
    SortOrder order = SortOrder::Asc;
    db::FieldKind kind = db::FieldKind::Unknown;
    bool operator==(const SortItem &) const = default;
};

// Orders two values of a field kind: null first, texts by the Turkish alphabet without case,
// numbers, dates and Booleans by value. Negative, zero or positive.
int compareFieldValues(db::FieldKind kind, const QVariant &a, const QVariant &b);

// Sorts the source rows by a list of source columns, each ascending or descending; rows that
// compare equal keep the source order. It sorts when told (after a change of the keys, a reset
// or a post), so a row does not jump away while it is being edited. A row filter, when set,
// leaves out the source rows it refuses (again when told: refilter).
class SortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    struct Key {
        int column = -1;
        SortOrder order = SortOrder::Asc;
        bool operator==(const Key &) const = default;
    };

    explicit SortProxy(QObject *parent = nullptr);

    void setKeys(const QList<Key> &keys);
    const QList<Key> &keys() const { return m_keys; }
    // Sorts again by the keys (the source order when there are none).
    void resort();

    // Takes a source row number; false leaves the row out.
    void setRowFilter(std::function<bool(int sourceRow)> accepts);
    void refilter();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QList<Key> m_keys;
    std::function<bool(int)> m_accepts;
    // The keys' values of every source row, read once for a sort (empty outside one).
    std::vector<QVariant> m_values;
    std::vector<db::FieldKind> m_kinds;
};

} // namespace nv::grid
