#pragma once
// The item model of a dataset for the grids and lists: one row per dataset row, one column per
// field. It shows what the fields show (display labels, display formats, a Boolean field's check
// state and display values, lookup values) and edits the way the platform's grids do: a cell
// written puts its row into edit (a new row stays new) and writes the field; the row is posted
// when the cursor leaves it or by the window's save, never by the cell.
#include "platform/db/dataset.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace nv::db
{

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        // The text an editor edits (get) and the text it hands back (set, read as the field
        // reads an edited text).
        EditTextRole = Qt::UserRole + 1,
        // The row's DataSet::rowId().
        RowIdRole,
    };

    explicit DataSetModel(DataSet *dataSet = nullptr, QObject *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_ds; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes the cell (writeCell); a value the field refuses is shown through the handler guard
    // and gives false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The field shown in `column`; null when there is none.
    Field *fieldAt(int column) const;
    qint64 rowIdAt(int row) const;
    // Moves the dataset to the cell's row (leaving the current row as the cursor does), puts it
    // into edit and writes the value: EditRole the value itself, EditTextRole an edited text,
    // CheckStateRole a check state. A lookup field's value is the key of its lookup row and goes
    // into its key fields (a QVariantList for several). Throws what the dataset throws.
    void writeCell(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole);

    // True from the start of an insert, a removal or a reset until the rows are in place (the
    // end signals come after): a view's own change of its current row meanwhile is no move of
    // the user's.
    bool isChanging() const { return m_changing; }

    // Rows of a background fetch are told to the views at most once in this many milliseconds,
    // longer as the rows grow: each insert lays a tree view out again over all its rows. The end
    // of the fetch tells the rest at once.
    static int fetchedRowsInterval(int rows) { return std::clamp(rows / 100, 100, 2000); }

Q_SIGNALS:
    // Rows of a background fetch were told to the views (after rowsInserted).
    void fetchedRowsInserted();

private:
    void reset();
    // Tells the views the fetched rows held back; forgets them (a reset tells the count anew).
    void reportFetched();
    void forgetFetched();
    bool canWrite(const Field *f) const;

    QPointer<DataSet> m_ds;
    int m_rows = 0;
    int m_columns = 0;
    bool m_resetting = false;
    bool m_changing = false;
    // Fetched rows held back (the dataset's last such row; -1 for none), the timer that tells
    // them and the time the views last heard of fetched rows.
    int m_heldLast = -1;
    QTimer m_heldTimer;
    QElapsedTimer m_fetchedTold;
};

} // namespace nv::db
