#include "platform/db/dataset.h"

#include <algorithm>

namespace nv::db
{

// --- cached updates --------------------------------------------------------------------------

void DataSet::setCachedUpdates(bool on)
{
    if (on == m_cachedUpdates)
        return;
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

bool DataSet::hasPendingUpdates() const
{
    if (!m_deletedRows.empty())
        return true;
    for (const Row &r : m_rows)
        if (r.status != UpdateStatus::Unmodified)
            return true;
    return false;
}

void DataSet::applyUpdates()
{
    if (!m_active)
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
    if (!hasPendingUpdates())
        return;
    Connection *c = requireConnection();
    std::vector<std::vector<QVariant>> saved;
    saved.reserve(m_rows.size());
    for (const Row &r : m_rows)
        saved.push_back(r.values);
    const int cursor = m_cursor;
    c->beginTrans(TransactionEvents::Quiet);
    try {
        for (Row &r : m_deletedRows)
            writeRowData(UpdateKind::Delete, r);
        for (int i = 0; i < int(m_rows.size()); ++i) {
            Row &r = m_rows[size_t(i)];
            if (r.status == UpdateStatus::Unmodified)
                continue;
            m_cursor = i;
            writeRowData(
                r.status == UpdateStatus::Inserted ? UpdateKind::Insert : UpdateKind::Modify, r);
        }
        m_cursor = cursor;
        c->commitTrans();
    } catch (...) {
        m_cursor = cursor;
        c->rollbackTrans();
        for (size_t i = 0; i < m_rows.size() && i < saved.size(); ++i)
            m_rows[i].values = saved[i];
        throw;
    }
    m_deletedRows.clear();
    for (Row &r : m_rows) {
        r.status = UpdateStatus::Unmodified;
        r.original = r.values;
    }
    resetViews();
}

void DataSet::cancelUpdates()
{
    if (!m_active)
        return;
    cancel();
    std::vector<Row> kept;
    for (Row &r : m_rows) {
        if (r.status == UpdateStatus::Inserted)
            continue;
        if (r.status == UpdateStatus::Modified)
            r.values = r.original;
        r.status = UpdateStatus::Unmodified;
        kept.push_back(std::move(r));
    }
    m_rows = std::move(kept);
    std::sort(m_deletedRows.begin(), m_deletedRows.end(),
              [](const Row &a, const Row &b) { return a.position < b.position; });
    for (Row &r : m_deletedRows) {
        r.values = r.original;
        r.status = UpdateStatus::Unmodified;
        const int at = std::min(r.position, int(m_rows.size()));
        m_rows.insert(m_rows.begin() + at, std::move(r));
    }
    m_deletedRows.clear();
    m_cursor = m_rows.empty() ? -1 : std::clamp(m_cursor, 0, int(m_rows.size()) - 1);
    m_eof = m_rows.empty();
    m_bof = m_cursor <= 0;
    resetViews();
}

} // namespace nv::db
