#pragma once
// Foreign keys that refer to a table, from the back end's catalogue, and the table whose rows
// stopped a write with a foreign-key error.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace nv::db
{

class Connection;
class DbError;

struct ForeignKeyRef {
    QString table;         // the referencing table, as the catalogue spells it
    QStringList columns;   // its columns, in key order
    QStringList referenced; // the columns of the referred table they match
};

// The foreign keys of the connection's tables (current schema or main file) that refer to
// `table`; names match without case (ASCII rules).
std::vector<ForeignKeyRef> foreignKeysTo(Connection &c, const QString &table);

// The table whose rows still refer to a row of `table` that a foreign-key error kept from being
// deleted or changed. PostgreSQL names it with the error; otherwise it comes from the foreign
// keys that refer to `table`: those with rows referring to `row` (the row's values by column
// name) when `row` holds their referred columns, else all of them. Several tables are joined by
// ", "; empty when no table refers to `table`.
QString referencingTable(Connection &c, const DbError &e, const QString &table,
                         const QVariantMap &row = {});

} // namespace nv::db
