/*
 * Links detail datasets to a master and keeps rows of earlier opens. setMaster keeps the master's
 * m_details in step with each detail's m_master. notifyDetails makes each detail close and reopen,
 * or marks the notice pending while controls are disabled. keepRows parks the fields and rows
 * under the open's SQL and parameters, and takeKeptRows restores them for the same pair.
 */
#include "platform/db/dataset.h"

#include <algorithm>

namespace nv::db
{

// --- master-detail ---------------------------------------------------------------------------

void DataSet::setMaster(DataSet *master)
{
    if (master == m_master)
        return;
    if (m_master) {
        auto &list = m_master->m_details;
        list.erase(std::remove(list.begin(), list.end(), QPointer<DataSet>(this)), list.end());
    }
    m_master = master;
    if (master)
        master->m_details.push_back(this);
}

void DataSet::notifyDetails()
{
    if (controlsDisabled()) {
        m_detailsPending = true;
        return;
    }
    m_detailsPending = false;
    // Loops over a copy, so changes to m_details during the reopens don't disturb it; details that
    // have gone null are skipped.
    const auto details = m_details;
    for (const auto &d : details)
        if (d)
            d->masterChanged();
}

void DataSet::masterChanged()
{
    // m_reopening blocks a nested reopen while close and open run; the guard clears it even when
    // open throws.
    if (!m_active || m_reopening)
        return;
    checkBrowseMode();
    m_reopening = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_reopening};
    close();
    open();
}

void DataSet::keepRows()
{
    const qint64 current = rowId();
    mergeFilteredOut();
    // Rows filtered out are merged first so the kept set is complete, and the current row id is
    // stored to place the cursor later.
    KeptRows k{m_openSql, m_openParams, std::move(m_fields), std::move(m_rows),
               std::move(m_deletedRows), current};
    m_fields.clear();
    m_rows.clear();
    m_deletedRows.clear();
    m_keptRows.push_back(std::move(k));
}

bool DataSet::takeKeptRows(const QString &sql, const Params &params)
{
    const auto it = std::find_if(m_keptRows.begin(), m_keptRows.end(), [&](const KeptRows &k) {
        return k.sql == sql && k.params == params;
    });
    if (it == m_keptRows.end())
        return false;
    KeptRows k = std::move(*it);
    m_keptRows.erase(it);
    m_fields = std::move(k.fields);
    m_rows = std::move(k.rows);
    m_deletedRows = std::move(k.deleted);
    m_filteredOut.clear();
    m_tableInfo.reset();
    m_openSql = sql;
    m_openParams = params;
    m_active = true;
    m_state = DataSetState::Browse;
    applyFilter();
    // Returns to the stored row, or to the first row when rowIndexOf gives a negative index.
    m_cursor = m_rows.empty() ? -1 : std::max(rowIndexOf(k.currentId), 0);
    m_eof = m_rows.empty();
    m_bof = m_cursor <= 0;
    return true;
}

} // namespace nv::db
