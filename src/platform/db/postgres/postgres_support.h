#pragma once
#include <QSqlDatabase>

class QSqlQuery;

namespace nv::db::postgres {

// True when the server connection behind `db` is gone.
bool connectionBad(const QSqlDatabase &db);

// The table and constraint the server named with the failure of `q`; left as they are when it
// named none.
void errorObjects(const QSqlQuery &q, QString *table, QString *constraint);

} // namespace nv::db::postgres
