/*
 * Keeps each post and delete as a status on its row, with deleted rows held apart, until they are
 * written or dropped. applyUpdates finishes any open edit, then writes in one quiet transaction.
 * Row sets kept aside by a master's move are written first, through forEachKeptRows, which briefly
 * swaps each one in as the dataset's fields, rows and deleted rows; the rows in hand follow.
 * cancelUpdates drops inserted rows, restores read values and puts deleted rows back near where
 * they stood.
 */
#include "platform/db/dataset.h"

#include <algorithm>
#include <functional>

namespace nv::db
{

// --- cached updates --------------------------------------------------------------------------

void DataSet::setCachedUpdates(bool on)
{
    if (on == m_cachedUpdates)
        return;
    // Turning cached updates off with changes still pending would leave them neither written nor
    // dropped, so it is refused.
    if (!on && hasPendingUpdates())
        throw Error(
            QStringLiteral("%1: apply or cancel the cached updates first").arg(objectName()));
    m_cachedUpdates = on;
}

UpdateStatus DataSet::updateStatus() const
{
    return updateStatus(m_cursor);
}

UpdateStatus DataSet::updateStatus(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return UpdateStatus::Unmodified;
    return m_rows[size_t(row)].status;
}

bool DataSet::rowsPending() const
{
    if (!m_deletedRows.empty())
        return true;
    for (const Row &r : m_rows)
        if (r.status != UpdateStatus::Unmodified)
            return true;
    return false;
}

bool DataSet::hasPendingUpdates() const
{
    return !m_keptRows.empty() || rowsPending();
}

void DataSet::applyUpdates()
{
    // An inactive dataset can still hold rows kept aside, and those are written too.
    if (!m_active && m_keptRows.empty())
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
    if (!hasPendingUpdates())
        return;
    Connection *c = requireConnection();
    using Values = std::vector<std::vector<QVariant>>;
    const auto valuesOf = [](const RowSet &rows) {
        Values out;
        out.reserve(rows.size());
        for (const Row &r : rows)
            out.push_back(r.values);
        return out;
    };
    const auto writeDeletes = [this] {
        for (Row &r : m_deletedRows)
            writeRowData(UpdateKind::Delete, r);
    };
    const auto writeRows = [this] {
        for (int i = 0; i < int(m_rows.size()); ++i) {
            Row &r = m_rows[size_t(i)];
            if (r.status == UpdateStatus::Unmodified)
                continue;
            m_cursor = i;
            writeRowData(
                r.status == UpdateStatus::Inserted ? UpdateKind::Insert : UpdateKind::Modify, r);
        }
    };
    // The values are copied first because a write puts the values its statement returns back into
    // the row. After a rollback, the copies restore the rows to match the database again.
    const Values saved = valuesOf(m_rows);
    std::vector<Values> keptSaved;
    forEachKeptRows([&] { keptSaved.push_back(valuesOf(m_rows)); });
    const int cursor = m_cursor;
    c->beginTrans(TransactionEvents::Quiet);
    try {
        // Deletes of every row set are written first, then the inserts and updates of every row
        // set.
        forEachKeptRows(writeDeletes);
        writeDeletes();
        forEachKeptRows(writeRows);
        writeRows();
        // writeRows moved the cursor to each row it wrote, so that the row being written is the
        // current one. The cursor is put back here.
        m_cursor = cursor;
        c->commitTrans();
    } catch (...) {
        m_cursor = cursor;
        c->rollbackTrans();
        const auto putBack = [](RowSet &rows, const Values &values) {
            for (size_t i = 0; i < rows.size() && i < values.size(); ++i)
                rows[i].values = values[i];
        };
        putBack(m_rows, saved);
        size_t i = 0;
        forEachKeptRows([&] { putBack(m_rows, keptSaved[i++]); });
        throw;
    }
    // Once committed, every row counts as stored: the next edit makes a fresh original copy
    // through keepOriginal.
    m_keptRows.clear();
    m_deletedRows.clear();
    for (Row &r : m_rows) {
        r.status = UpdateStatus::Unmodified;
        r.original.clear();
        r.asStored = true;
    }
    resetViews();
}

void DataSet::forEachKeptRows(const std::function<void()> &fn)
{
    for (KeptRows &k : m_keptRows) {
        // The destructor swaps back and restores the cursor even when fn throws, so the rows in
        // hand always return.
        struct Swap {
            DataSet &d;
            KeptRows &k;
            int cursor;
            void swap()
            {
                std::swap(d.m_fields, k.fields);
                std::swap(d.m_rows, k.rows);
                std::swap(d.m_deletedRows, k.deleted);
            }
            ~Swap()
            {
                swap();
                d.m_cursor = cursor;
            }
        } s{*this, k, m_cursor};
        s.swap();
        fn();
    }
}

void DataSet::cancelUpdates()
{
    m_keptRows.clear();
    if (!m_active)
        return;
    cancel();
    // Inserted rows are dropped. A modified row gets its original values back only when the copy
    // was made, since a row still asStored holds its read values.
    std::vector<Row> kept;
    for (Row &r : m_rows) {
        if (r.status == UpdateStatus::Inserted)
            continue;
        if (r.status == UpdateStatus::Modified && !r.asStored)
            r.values = r.original;
        r.status = UpdateStatus::Unmodified;
        kept.push_back(std::move(r));
    }
    m_rows = std::move(kept);
    // Rows are put back in ascending position, each clamped to the current row count, so a
    // position past the end appends.
    std::sort(m_deletedRows.begin(), m_deletedRows.end(),
              [](const Row &a, const Row &b) { return a.position < b.position; });
    for (Row &r : m_deletedRows) {
        if (!r.asStored)
            r.values = r.original;
        r.status = UpdateStatus::Unmodified;
        const int at = std::min(r.position, int(m_rows.size()));
        m_rows.insert(m_rows.begin() + at, std::move(r));
    }
    m_deletedRows.clear();
    // The cursor stays on its index when it can. For example, cursor 5 with 3 rows left becomes 2.
    m_cursor = m_rows.empty() ? -1 : std::clamp(m_cursor, 0, int(m_rows.size()) - 1);
    m_eof = m_rows.empty();
    m_bof = m_cursor <= 0;
    resetViews();
}

} // namespace nv::db
