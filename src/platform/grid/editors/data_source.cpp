/*
 * Keeps a list of field links in step with a dataset. The source listens to the dataset's row,
 * field and state signals and resets, refreshes or hands in its links, and each link calls back
 * into its control through its three hooks. A link registers in setDataSource and unregisters in
 * its destructor, and the source nulls each link's pointer in its own destructor. The dataset asks
 * for pending values through the record updater, which calls updateRecord on every link. A
 * disabled source looks like one over a closed dataset.
 */
#include "platform/grid/editors/data_source.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace nv::grid
{

using db::DataSet;
using db::DataSetState;

// --- DataSource ------------------------------------------------------------------------------

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(DataSet *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    // Removes the record updater so the dataset stops calling handIn on this source.
    if (m_dataSet)
        m_dataSet->removeRecordUpdaters(this);
    for (FieldLink *l : m_links)
        l->m_source = nullptr;
}

void DataSource::setDataSet(DataSet *ds)
{
    if (ds == m_dataSet)
        return;
    if (m_dataSet) {
        disconnect(m_dataSet, nullptr, this, nullptr);
        m_dataSet->removeRecordUpdaters(this);
    }
    m_dataSet = ds;
    // The new dataset is stored and connected before the links reset, so their hooks see it
    // through activeDataSet; only then are the state and the data change told.
    connectDataSet();
    refreshLinks(false);
    tellState();
    Q_EMIT dataChanged();
}

void DataSource::connectDataSet()
{
    DataSet *ds = m_dataSet;
    if (!ds)
        return;
    ds->addRecordUpdater(this, [this] { handIn(); });
    auto whole = [this] {
        if (!m_enabled)
            return;
        refreshLinks(false);
        Q_EMIT dataChanged();
    };
    connect(ds, &DataSet::rowsReset, this, whole);
    connect(ds, &DataSet::currentRowChanged, this, whole);
    connect(ds, &DataSet::rowInserted, this, whole);
    connect(ds, &DataSet::rowRemoved, this, whole);
    // Only a change to the current row is shown again, and refreshLinks(true) lets links holding a
    // typed value keep it.
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        if (!m_enabled || !m_dataSet || row != m_dataSet->recNo())
            return;
        refreshLinks(true);
        Q_EMIT dataChanged();
    });
    connect(ds, &DataSet::fieldChanged, this, [this](db::Field *f) { fieldChanged(f); });
    connect(ds, &DataSet::stateChanged, this, [this](DataSetState s) {
        if (!m_enabled)
            return;
        // Returning to browse or closing drops every pending change by resetting the links.
        // Entering edit or insert only refreshes the read-only look.
        if (s == DataSetState::Browse || s == DataSetState::Inactive)
            refreshLinks(false);
        else
            for (FieldLink *l : std::vector<FieldLink *>(m_links))
                l->stateChanged();
        tellState();
    });
    connect(ds, &QObject::destroyed, this, [this] {
        refreshLinks(false);
        tellState();
        Q_EMIT dataChanged();
    });
}

void DataSource::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    refreshLinks(false);
    tellState();
    Q_EMIT dataChanged();
}

DataSet *DataSource::activeDataSet() const
{
    return m_enabled ? m_dataSet.data() : nullptr;
}

DataSetState DataSource::state() const
{
    const DataSet *ds = activeDataSet();
    return ds ? ds->state() : DataSetState::Inactive;
}

bool DataSource::edit()
{
    DataSet *ds = activeDataSet();
    if (!ds)
        return false;
    // Automatic edit acts only from browse; a dataset already in insert returns true unchanged.
    if (m_autoEdit && ds->state() == DataSetState::Browse)
        ds->edit();
    return ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
}

void DataSource::tellState()
{
    const DataSetState s = state();
    // Sends stateChanged only when the state the controls see really changes, so disabling an
    // inactive source sends none.
    if (s == m_toldState)
        return;
    m_toldState = s;
    Q_EMIT stateChanged(s);
}

void DataSource::addLink(FieldLink *link)
{
    m_links.push_back(link);
}

void DataSource::removeLink(FieldLink *link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

void DataSource::refreshLinks(bool keepModified)
{
    for (FieldLink *l : std::vector<FieldLink *>(m_links))
        if (!keepModified || !l->isModified())
            l->reset();
}

void DataSource::fieldChanged(db::Field *f)
{
    if (!m_enabled)
        return;
    for (FieldLink *l : std::vector<FieldLink *>(m_links))
        if (l->field() == f)
            l->reset();
}

void DataSource::handIn()
{
    if (!m_enabled)
        return;
    for (FieldLink *l : std::vector<FieldLink *>(m_links))
        l->updateRecord();
}

// --- FieldLink -------------------------------------------------------------------------------

FieldLink::FieldLink(QWidget *control) : m_control(control) {}

FieldLink::~FieldLink()
{
    if (m_source)
        m_source->removeLink(this);
}

void FieldLink::setDataSource(DataSource *source)
{
    if (source != m_source) {
        if (m_source)
            m_source->removeLink(this);
        m_source = source;
        if (source)
            source->addLink(this);
    }
    reset();
}

void FieldLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    reset();
}

db::Field *FieldLink::field() const
{
    DataSet *ds = m_source ? m_source->activeDataSet() : nullptr;
    if (!ds || !ds->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return ds->findField(m_fieldName);
}

bool FieldLink::editing() const
{
    const DataSetState s = m_source ? m_source->state() : DataSetState::Inactive;
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

bool FieldLink::canModify() const
{
    const db::Field *f = field();
    if (!f || f->dataSet()->forwardOnly())
        return false;
    // A lookup field is written through its key fields. An empty key list, a missing key or a
    // read-only key refuses.
    if (f->lookup) {
        const QStringList keys = db::Field::nameList(f->keyFields);
        if (keys.isEmpty())
            return false;
        for (const QString &k : keys) {
            const db::Field *key = f->dataSet()->findField(k);
            if (!key || key->readOnly)
                return false;
        }
        return true;
    }
    return !f->readOnly && !f->calculated;
}

bool FieldLink::canChange() const
{
    // canModify is true only when a field was found through m_source, so m_source is set for the
    // rest of the expression.
    return canModify() &&
           (editing() || (m_source->autoEdit() && m_source->state() == DataSetState::Browse));
}

bool FieldLink::edit()
{
    return canModify() && m_source->edit();
}

void FieldLink::updateRecord()
{
    if (!m_modified || !onUpdateData)
        return;
    // If the field refuses the value, m_modified stays set, a queued call gives the control the
    // focus back, and the error propagates. The QPointer skips the focus call if the control is
    // gone by then.
    try {
        onUpdateData();
    } catch (...) {
        QPointer<QWidget> control(m_control);
        QTimer::singleShot(0, m_control, [control] {
            if (control)
                control->setFocus(Qt::OtherFocusReason);
        });
        throw;
    }
    m_modified = false;
}

void FieldLink::reset()
{
    // Clearing the flag before the show hook means the control starts unmodified whatever the hook
    // does.
    m_modified = false;
    if (onDataChange)
        onDataChange();
    stateChanged();
}

void FieldLink::stateChanged()
{
    if (onStateChange)
        onStateChange();
}

} // namespace nv::grid
