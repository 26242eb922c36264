#include "platform/db/dataset_model.h"

#include "platform/ui/guard.h"

namespace nv::db
{

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

void DataSetModel::setDataSet(DataSet *ds)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    beginResetModel();
    m_ds = ds;
    m_rows = ds && ds->isActive() ? std::max(0, ds->recordCount()) : 0;
    m_columns = ds && ds->isActive() ? ds->fieldCount() : 0;
    endResetModel();
    if (!ds)
        return;
    connect(ds, &DataSet::rowsAboutToReset, this, [this] {
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    connect(ds, &DataSet::rowsReset, this, [this] { reset(); });
    connect(ds, &DataSet::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(ds, &DataSet::rowInserted, this, [this](int) {
        ++m_rows;
        endInsertRows();
    });
    connect(ds, &DataSet::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(ds, &DataSet::rowRemoved, this, [this](int) {
        --m_rows;
        endRemoveRows();
    });
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        if (row >= 0 && row < m_rows && m_columns > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
    });
    connect(ds, &QObject::destroyed, this, [this] { setDataSet(nullptr); });
}

void DataSetModel::reset()
{
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    m_rows = m_ds && m_ds->isActive() ? std::max(0, m_ds->recordCount()) : 0;
    m_columns = m_ds && m_ds->isActive() ? m_ds->fieldCount() : 0;
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid() || index.row() >= m_ds->recordCount() ||
        index.column() >= m_ds->fieldCount())
        return {};
    const Field *f = m_ds->fields(index.column());
    const QVariant v = m_ds->fieldValue(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return Field::textOf(f->dataType(), v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        if (isIntegerKind(f->dataType()) || isFloatKind(f->dataType()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!m_ds || section < 0 || section >= m_ds->fieldCount())
        return {};
    return m_ds->fields(section)->displayName();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_ds && index.isValid() && index.column() < m_ds->fieldCount() && !m_ds->forwardOnly() &&
        !m_ds->fields(index.column())->readOnly && m_ds->fields(index.column())->isDataField())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !m_ds || !index.isValid())
        return false;
    DataSet *ds = m_ds;
    return guarded([&] {
        if (ds->recNo() != index.row() && !ds->moveTo(index.row()))
            return;
        ds->edit();
        try {
            ds->fields(index.column())->setValue(value);
            ds->post();
        } catch (...) {
            ds->cancel();
            throw;
        }
    });
}

} // namespace nv::db
