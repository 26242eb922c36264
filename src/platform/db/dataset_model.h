#pragma once
// A table model over a dataset for the grids: one row per dataset row, one column per field.
// Editing a cell edits and posts the row; a failure is shown through the handler guard.
#include "platform/db/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace nv::db
{

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *dataSet = nullptr, QObject *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_ds; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void reset();

    QPointer<DataSet> m_ds;
    int m_rows = 0;
    int m_columns = 0;
    bool m_resetting = false;
};

} // namespace nv::db
