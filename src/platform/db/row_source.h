#pragma once
// What a statement's result hands the datasets: its columns with their kinds, then its rows.
// Over a QSqlQuery, or over rows libpq read (the report twin on PostgreSQL).
#include "platform/db/dialect.h"
#include "platform/db/field_kind.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace nv::db {

struct ResultColumn {
    QString name;
    FieldKind kind = FieldKind::Unknown;
    int size = 0;
};

class RowSource
{
public:
    virtual ~RowSource() = default;
    const std::vector<ResultColumn> &columns() const { return m_columns; }
    // Moves to the next row; false at the end. A read that fails throws.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // The row's values in column order; a source may give its own up, so read a row once.
    virtual std::vector<QVariant> takeValues();
    // From now on the values come as a dataset keeps them (normalizeValue makes the same of
    // them): a NULL as an empty QVariant, and with `datesUnmade` the dates of date columns as
    // WallTime values (local_dates.h) for the dataset to make. A source that cannot read so
    // gives its values as before.
    virtual void readForDataSet(bool datesUnmade) {}

protected:
    std::vector<ResultColumn> m_columns;
};

// The texts of a result's rows, made from their UTF-8. A text equal to one its column had a
// little before shares that text's string, so a column whose values repeat (a city, a status,
// the group a sorted report runs by) keeps each value once rather than once a row; a column
// whose texts seldom repeat is looked up only now and then.
class RowTexts
{
public:
    RowTexts();
    ~RowTexts();
    RowTexts(const RowTexts &) = delete;
    RowTexts &operator=(const RowTexts &) = delete;
    QString text(size_t column, const char *utf8, qsizetype bytes);

private:
    struct Column;
    std::vector<Column> m_columns;
};

// The rows of an executed query; SQLite kinds come from the statement's declared types. A step
// that fails calls `failed` with the query and its error, which throws (without it a plain error
// is thrown).
using RowsFailed = std::function<void(const QSqlQuery &, const QSqlError &)>;
std::unique_ptr<RowSource> queryRowSource(QSqlQuery query, Backend backend, RowsFailed failed = {});

// Rows already read, with their columns.
std::unique_ptr<RowSource> bufferedRowSource(std::vector<ResultColumn> columns,
                                             std::vector<std::vector<QVariant>> rows);

// The kind of a PostgreSQL column by its type's oid (the value type when the oid is no known one).
FieldKind kindOfPgType(int oid, QMetaType valueType = QMetaType());
// The kind a value of an undeclared column shows (SQLite expressions).
FieldKind kindOfValue(const QVariant &v);

} // namespace nv::db
