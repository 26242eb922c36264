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
    const auto details = m_details;
    for (const auto &d : details)
        if (d)
            d->masterChanged();
}

void DataSet::masterChanged()
{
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

} // namespace nv::db
