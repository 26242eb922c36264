#pragma once
// SQLite specifics of a connection: the Turkish collation, like, upper and lower; WAL; busy
// time-out; the statement handle of a query for its declared column types.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace nv::db::sqlite {

void prepareConnection(QSqlDatabase &db, int busyTimeoutMs);
// Declared types of the columns of an executed query (empty strings for expressions).
QStringList declaredTypes(const QSqlQuery &query);
// Interrupts statements that run longer than `seconds` (0: no limit).
void setStatementTimeout(QSqlDatabase &db, int seconds);

} // namespace nv::db::sqlite
