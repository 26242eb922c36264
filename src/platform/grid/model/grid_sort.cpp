/*
 * Orders and filters the dataset's rows for the grid. compareFieldValues ranks two values by their
 * field kind, and SortProxy uses it to sort by a list of keys and filters rows by a predicate.
 * resort reads every key value once into a row-by-key table, runs the proxy's sort, then frees the
 * table. lessThan reads from the table while the table covers both rows, and from the model
 * otherwise. Dynamic sorting is off, so a source change does not reorder rows by itself; callers
 * call resort or refilter.
 */
#include "platform/grid/model/grid_sort.h"

#include "platform/db/dataset_model.h"
#include "platform/text/turkish.h"

#include <QDateTime>

namespace nv::grid
{

using db::FieldKind;

QString sortOrderName(SortOrder order)
{
    switch (order) {
    case SortOrder::Asc:
        return QStringLiteral("Asc");
    case SortOrder::Desc:
        return QStringLiteral("Desc");
    case SortOrder::None:
        break;
    }
    return QStringLiteral("None");
}

std::optional<SortOrder> sortOrderFromName(const QString &name)
{
    // Names match without regard to case after trimming; unknown names give nullopt.
    for (SortOrder o : {SortOrder::None, SortOrder::Asc, SortOrder::Desc})
        if (name.trimmed().compare(sortOrderName(o), Qt::CaseInsensitive) == 0)
            return o;
    return std::nullopt;
}

int compareFieldValues(FieldKind kind, const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (db::isIntegerKind(kind) || db::isFloatKind(kind))
        return sign(a.toDouble(), b.toDouble());
    if (db::isDateKind(kind))
        return sign(a.toDateTime(), b.toDateTime());
    if (kind == FieldKind::Boolean)
        return sign(a.toBool(), b.toBool());
    // All other kinds, text among them, compare as text ignoring case by Turkish rules.
    return turkish::compareNoCase(a.toString(), b.toString());
}

SortProxy::SortProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(false);
}

void SortProxy::setKeys(const QList<Key> &keys)
{
    if (keys == m_keys)
        return;
    m_keys = keys;
    resort();
}

void SortProxy::resort()
{
    if (m_keys.isEmpty()) {
        // Unsorted rows stay in the source's order: only a sort in force needs undoing.
        if (sortColumn() >= 0)
            sort(-1);
        return;
    }
    // Each value is read once, not at every comparison.
    const auto *model = qobject_cast<const db::DataSetModel *>(sourceModel());
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    const size_t n = size_t(m_keys.size());
    m_kinds.clear();
    for (const Key &k : m_keys) {
        const db::Field *f = model ? model->fieldAt(k.column) : nullptr;
        m_kinds.push_back(f ? f->dataType() : FieldKind::WideString);
    }
    // The table is row-major: the value of key k for source row r is at r * keys + k. Example:
    // with 2 keys, row 3's second key is at index 7.
    m_values.assign(size_t(rows) * n, QVariant());
    for (int r = 0; r < rows; ++r)
        for (size_t k = 0; k < n; ++k)
            m_values[size_t(r) * n + k] =
                sourceModel()->index(r, m_keys[int(k)].column).data(Qt::EditRole);
    // The column passed only starts the sort, which always runs ascending; lessThan applies each
    // key's direction. sortColumn becomes 0, which turns off GroupProxy's unsorted fast path.
    sort(0, Qt::AscendingOrder);
    m_values.clear();
    m_values.shrink_to_fit();
}

void SortProxy::setRowFilter(std::function<bool(int)> accepts)
{
    m_accepts = std::move(accepts);
    refilter();
}

void SortProxy::refilter()
{
    invalidateFilter();
}

bool SortProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // With no predicate, every row is accepted.
    return !m_accepts || m_accepts(sourceRow);
}

bool SortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const size_t n = size_t(m_keys.size());
    // left and right are source indexes, so their rows index the table directly; the bound checks
    // that both rows lie within it.
    if (!m_values.empty() && size_t(std::max(left.row(), right.row()) + 1) * n <= m_values.size()) {
        for (size_t k = 0; k < n; ++k) {
            const int c = compareFieldValues(m_kinds[k], m_values[size_t(left.row()) * n + k],
                                             m_values[size_t(right.row()) * n + k]);
            if (c != 0)
                return m_keys[int(k)].order == SortOrder::Desc ? c > 0 : c < 0;
        }
        return false;
    }
    const auto *model = qobject_cast<const db::DataSetModel *>(sourceModel());
    for (const Key &k : m_keys) {
        const QModelIndex l = left.sibling(left.row(), k.column);
        const QModelIndex r = right.sibling(right.row(), k.column);
        const db::Field *f = model ? model->fieldAt(k.column) : nullptr;
        const FieldKind kind = f ? f->dataType() : FieldKind::WideString;
        const int c = compareFieldValues(kind, l.data(Qt::EditRole), r.data(Qt::EditRole));
        if (c != 0)
            return k.order == SortOrder::Desc ? c > 0 : c < 0;
    }
    return false;
}

} // namespace nv::grid
