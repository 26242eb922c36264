#pragma once
#include <QSqlDatabase>

namespace nv::db::postgres {

// True when the server connection behind `db` is gone.
bool connectionBad(const QSqlDatabase &db);

} // namespace nv::db::postgres
