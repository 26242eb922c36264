#pragma once
// Functions of the program's own made callable from SQL. PostgreSQL keeps a function in the
// database; SQLite has none stored, so the program registers a C++ function on the connection.
#include <QVariant>
#include <functional>

namespace nv::db
{

class Connection;

using SqlFunction = std::function<QVariant(const QVariantList &arguments)>;

// Registers `function` under `name` with `argumentCount` arguments (-1: any) on the open SQLite
// connection; throws when the connection is no open SQLite connection.
void registerSqliteFunction(Connection &connection, const QString &name, int argumentCount,
                            SqlFunction function);

} // namespace nv::db
