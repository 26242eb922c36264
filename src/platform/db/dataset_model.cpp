/*
 * Presents a dataset as a Qt table model. m_rows and m_columns mirror the dataset and change only
 * inside the begin/end pairs driven by its signals, and m_changing is set while a pair is open.
 * Rows appended by a fetch are held and announced in batches, at most about once per
 * fetchedRowsInterval. Any insert, removal, finished fetch or reset first flushes or drops the
 * held batch. Edits go through writeCell, which moves the dataset to the row, starts editing and
 * sets the field.
 */
#include "platform/db/dataset_model.h"

#include "platform/ui/guard.h"

namespace nv::db
{

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent)
{
    m_heldTimer.setSingleShot(true);
    connect(&m_heldTimer, &QTimer::timeout, this, &DataSetModel::reportFetched);
    setDataSet(dataSet);
}

// Announces rows m_rows..m_heldLast as one insert, and returns when nothing is held (m_heldLast
// -1). With 100 rows shown and rows up to 349 fetched, it inserts 100 to 349, sets m_rows to 350
// and restarts the interval clock.
void DataSetModel::reportFetched()
{
    m_heldTimer.stop();
    if (m_heldLast < m_rows)
        return;
    m_changing = true;
    beginInsertRows({}, m_rows, m_heldLast);
    m_rows = m_heldLast + 1;
    m_heldLast = -1;
    m_changing = false;
    endInsertRows();
    m_fetchedTold.start();
    Q_EMIT fetchedRowsInserted();
}

// Drops held rows without announcing them, because a reset recounts every row anyway.
void DataSetModel::forgetFetched()
{
    m_heldTimer.stop();
    m_heldLast = -1;
    m_fetchedTold.invalidate();
}

void DataSetModel::setDataSet(DataSet *ds)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_changing = true;
    beginResetModel();
    forgetFetched();
    m_ds = ds;
    // Counts come only from an active dataset, and a negative record count is taken as 0.
    m_rows = ds && ds->isActive() ? std::max(0, ds->recordCount()) : 0;
    m_columns = ds && ds->isActive() ? ds->fieldCount() : 0;
    m_changing = false;
    endResetModel();
    if (!ds)
        return;
    // A reset begun here is ended by reset() on rowsReset; m_resetting keeps repeated notices from
    // beginning a second reset.
    connect(ds, &DataSet::rowsAboutToReset, this, [this] {
        if (!m_resetting) {
            m_resetting = true;
            m_changing = true;
            beginResetModel();
        }
    });
    connect(ds, &DataSet::rowsReset, this, [this] { reset(); });
    // Held rows are announced first so the model's count agrees with the row number the dataset
    // gives.
    connect(ds, &DataSet::rowAboutToBeInserted, this, [this](int row) {
        reportFetched();
        m_changing = true;
        beginInsertRows({}, row, row);
    });
    connect(ds, &DataSet::rowInserted, this, [this](int) {
        ++m_rows;
        m_changing = false;
        endInsertRows();
    });
    // Fetched rows are the last ones, and the views hear of them only from this count: they are
    // told after the dataset holds them, at once or once the interval since the last telling
    // is over.
    connect(ds, &DataSet::rowsAppended, this, [this](int, int last) {
        m_heldLast = last;
        // If fetchedRowsInterval gives 500 ms and the last telling was 200 ms ago, it waits 300
        // ms. A running timer is not restarted, so later appends are carried by the first wait.
        const qint64 wait = m_fetchedTold.isValid()
                                ? fetchedRowsInterval(m_rows) - m_fetchedTold.elapsed()
                                : 0;
        if (wait <= 0)
            reportFetched();
        else if (!m_heldTimer.isActive())
            m_heldTimer.start(int(wait));
    });
    connect(ds, &DataSet::fetchComplete, this, &DataSetModel::reportFetched);
    connect(ds, &DataSet::rowAboutToBeRemoved, this, [this](int row) {
        reportFetched();
        m_changing = true;
        beginRemoveRows({}, row, row);
    });
    connect(ds, &DataSet::rowRemoved, this, [this](int) {
        --m_rows;
        m_changing = false;
        endRemoveRows();
    });
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        if (row >= 0 && row < m_rows && m_columns > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
    });
    // Dropping the dataset when it is destroyed keeps the model from reading a dead pointer.
    connect(ds, &QObject::destroyed, this, [this] { setDataSet(nullptr); });
}

// Begins the reset only when rowsAboutToReset has not, so each reset is ended exactly once.
void DataSetModel::reset()
{
    if (!m_resetting) {
        m_changing = true;
        beginResetModel();
    }
    m_resetting = false;
    forgetFetched();
    m_rows = m_ds && m_ds->isActive() ? std::max(0, m_ds->recordCount()) : 0;
    m_columns = m_ds && m_ds->isActive() ? m_ds->fieldCount() : 0;
    m_changing = false;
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

Field *DataSetModel::fieldAt(int column) const
{
    if (!m_ds || !m_ds->isActive() || column < 0 || column >= m_ds->fieldCount())
        return nullptr;
    return m_ds->fields(column);
}

qint64 DataSetModel::rowIdAt(int row) const
{
    return m_ds ? m_ds->rowIdAt(row) : 0;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    const Field *f = index.isValid() ? fieldAt(index.column()) : nullptr;
    // A row at or past the dataset's record count gives an empty value.
    if (!f || index.row() >= m_ds->recordCount())
        return {};
    const QVariant v = m_ds->fieldValue(index.row(), index.column());
    const FieldKind kind = f->dataType();
    switch (role) {
    case Qt::DisplayRole:
        return f->displayTextOf(v);
    case Qt::EditRole:
        return v;
    case EditTextRole:
        return f->editTextOf(v);
    case Qt::CheckStateRole:
        if (kind != FieldKind::Boolean)
            return {};
        // A null value shows as unchecked.
        return !v.isNull() && v.toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (isIntegerKind(kind) || isFloatKind(kind))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (kind == FieldKind::Boolean)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case RowIdRole:
        return m_ds->rowIdAt(index.row());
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
    const Field *f = fieldAt(section);
    return f ? QVariant(f->displayName()) : QVariant();
}

// A lookup field is written through its key fields.
bool DataSetModel::canWrite(const Field *f) const
{
    // A forward-only dataset accepts no edits.
    if (m_ds->forwardOnly())
        return false;
    if (f->isDataField())
        return !f->readOnly;
    if (!f->lookup)
        return false;
    // A lookup is writable only when it names at least one key field and every key is a writable
    // data field of this dataset.
    const QStringList keys = Field::nameList(f->keyFields);
    for (const QString &k : keys) {
        const Field *kf = m_ds->findField(k);
        if (!kf || kf->readOnly || !kf->isDataField())
            return false;
    }
    return !keys.isEmpty();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const Field *f = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (f && canWrite(f)) {
        fl |= Qt::ItemIsEditable;
        if (f->dataType() == FieldKind::Boolean)
            fl |= Qt::ItemIsUserCheckable;
    }
    return fl;
}

void DataSetModel::writeCell(const QModelIndex &index, const QVariant &value, int role)
{
    Field *f = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!f)
        return;
    DataSet *ds = m_ds;
    if (!canWrite(f))
        throw Error(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
    // A row id of 0 means there is no row there, and a failed move to the row drops the edit
    // without an error.
    const qint64 id = ds->rowIdAt(index.row());
    if (id == 0)
        return;
    if (ds->rowId() != id && !ds->gotoRowId(id))
        return;
    if (ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert)
        ds->edit();
    if (f->lookup) {
        const QStringList keys = Field::nameList(f->keyFields);
        // With several key fields the value must be a list in key order; a missing part sets that
        // key to null.
        const QVariantList parts = keys.size() > 1 ? value.toList() : QVariantList{value};
        for (int i = 0; i < keys.size(); ++i)
            ds->fieldByName(keys[i])->setValue(parts.value(i));
        return;
    }
    switch (role) {
    case EditTextRole:
        f->setEditText(value.toString());
        break;
    case Qt::CheckStateRole:
        // Only Qt::Checked writes true; partly checked writes false.
        f->setValue(value.toInt() == Qt::Checked);
        break;
    default:
        f->setValue(value);
        break;
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if ((role != Qt::EditRole && role != EditTextRole && role != Qt::CheckStateRole) || !m_ds ||
        !index.isValid())
        return false;
    // An Error thrown by canWrite or by the setters is passed to guarded.
    return guarded([&] { writeCell(index, value, role); });
}

} // namespace nv::db
