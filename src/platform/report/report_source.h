#pragma once
// The data a report walks: a small row interface, one source in memory and the adapter over
// the dataset layer that hosts bind.
#include "platform/db/dataset.h"
#include "platform/db/field_kind.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace nv::report {

// Rows with named fields and a current row. Field names are compared without case.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;

    virtual QStringList fieldNames() const = 0;
    // The field's index, or -1.
    virtual int fieldIndex(const QString &name) const;
    virtual db::FieldKind fieldKind(int field) const = 0;
    // Value and shown text of the current row; null and empty past the end.
    virtual QVariant value(int field) const = 0;
    virtual QString displayText(int field) const = 0;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual int recordCount() const = 0;
    // The current row, to be put back on after a run; any value restorePosition takes.
    virtual qint64 position() const = 0;
    virtual void restorePosition(qint64 position) = 0;
    // Blocks until a source that reads in the background holds all its rows.
    virtual void waitForAllRows() {}
};

// Rows held in memory; a test's or a host's own rows.
class MemoryDataSource : public ReportDataSource
{
public:
    struct Column {
        QString name;
        db::FieldKind kind = db::FieldKind::String;
    };
    MemoryDataSource() = default;
    MemoryDataSource(std::vector<Column> columns, std::vector<QVariantList> rows = {});

    void setColumns(std::vector<Column> columns) { m_columns = std::move(columns); }
    void setRows(std::vector<QVariantList> rows);
    void appendRow(const QVariantList &row) { m_rows.push_back(row); }
    const std::vector<QVariantList> &rows() const { return m_rows; }
    int row() const { return m_row; }

    QStringList fieldNames() const override;
    db::FieldKind fieldKind(int field) const override;
    QVariant value(int field) const override;
    QString displayText(int field) const override;
    void first() override { m_row = 0; }
    void next() override;
    bool eof() const override { return m_row >= int(m_rows.size()); }
    int recordCount() const override { return int(m_rows.size()); }
    qint64 position() const override { return m_row; }
    void restorePosition(qint64 position) override { m_row = int(position); }

private:
    std::vector<Column> m_columns;
    std::vector<QVariantList> m_rows;
    int m_row = 0;
};

// A dataset of the dataset layer as a report source: its fields (kind, value, display text
// with the field's display format), its cursor and record count. The position is the row id,
// so a run puts the dataset back on the row it was on.
class DataSetSource : public ReportDataSource
{
public:
    explicit DataSetSource(db::DataSet *dataSet = nullptr) : m_ds(dataSet) {}
    void setDataSet(db::DataSet *dataSet) { m_ds = dataSet; }
    db::DataSet *dataSet() const { return m_ds; }
    // A dataset that reads in the background hands the wait for its last row here.
    std::function<void()> waitForRows;

    QStringList fieldNames() const override;
    int fieldIndex(const QString &name) const override;
    db::FieldKind fieldKind(int field) const override;
    QVariant value(int field) const override;
    QString displayText(int field) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    int recordCount() const override;
    qint64 position() const override;
    void restorePosition(qint64 position) override;
    void waitForAllRows() override;

private:
    QPointer<db::DataSet> m_ds;
};

// The text a value shows without a display format: numbers with the decimal comma, dates and
// times in the program's formats.
QString valueText(const QVariant &value);

} // namespace nv::report
