#pragma once
// SQLite specifics of a connection: the Turkish collation, like, upper and lower; WAL; busy
// time-out; the statement handle of a query for its declared column types.
#include "platform/db/row_source.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace nv::db::sqlite {

void prepareConnection(QSqlDatabase &db, int busyTimeoutMs);
// The column a table's CREATE statement declares INTEGER PRIMARY KEY AUTOINCREMENT (its name
// quoted or not, the constraint named or not); empty when there is none.
QString autoincrementColumn(const QString &createSql);
// Declared types of the columns of an executed query (empty strings for expressions).
QStringList declaredTypes(const QSqlQuery &query);
// From now on the handle runs only reading statements: SELECT, reading tables, functions and
// recursive CTEs; ATTACH, DETACH, PRAGMA, VACUUM (INTO) and every write are refused.
void allowOnlyReading(QSqlDatabase &db);
// The raw handle, and the stop of the statement running on it (callable from any thread while
// the handle is open).
void *rawHandle(const QSqlDatabase &db);
void interruptRaw(void *handle);

// The statement of an executed query (null when it has none). Qt's driver takes the first step
// itself; once its first row is read, the later rows can be stepped and read here, without the
// driver's UTF-16 copy of every text.
void *statementOf(const QSqlQuery &query);
// The next row of the statement: true on a row; false at the end (error untouched) or when the
// step failed (error set, in the form of the driver's errors).
bool stepRow(void *statement, QSqlError *error);
// A column of the row the statement is on, as the driver gives it.
QVariant columnValue(void *statement, int column, QSql::NumericalPrecisionPolicy policy);

// Reads whole rows of a statement, their texts through RowTexts (a text the column had a
// little before shares that one's string).
class RowReader
{
public:
    // Appends the row's first `columns` values to `row`.
    void read(void *statement, QSql::NumericalPrecisionPolicy policy, size_t columns,
              std::vector<QVariant> &row);
    // From now on the values come as a dataset keeps them: a NULL as an empty QVariant, and a
    // text in the layer's stored date form, in a column marked here, as a WallTime
    // (local_dates.h) for the dataset to make.
    void readForDataSet(std::vector<char> dateColumns)
    {
        m_forDataSet = true;
        m_dates = std::move(dateColumns);
    }

private:
    RowTexts m_texts;
    bool m_forDataSet = false;
    std::vector<char> m_dates; // 1 for a date column
};

// While it lives, the statement run on the handle is interrupted once it has run longer than
// `seconds` (0: no limit). It bounds running a statement (its first step), not the reading of
// its rows afterwards; one at a time per handle, on the handle's own thread.
class StatementDeadline
{
public:
    StatementDeadline(const QSqlDatabase &db, int seconds);
    ~StatementDeadline();
    StatementDeadline(const StatementDeadline &) = delete;
    StatementDeadline &operator=(const StatementDeadline &) = delete;

private:
    void *m_handle = nullptr;
    QDeadlineTimer m_timer;
};

} // namespace nv::db::sqlite
