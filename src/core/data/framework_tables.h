#pragma once
// The framework tables of a company database, made when the main connection opens a database
// that has no CONFIG table yet.
#include "core/data/norvani_db.h"
#include "platform/db/field_kind.h"

#include <QList>
#include <QString>

namespace nv::core {

struct ColumnDef
{
    QString name;
    db::FieldKind kind;
    int size = 0;
    bool notNull = false;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList key;     // primary key columns (an AutoInc column is the key by itself)
    QList<QStringList> indexes;
};

// The CREATE TABLE statement of `table` for the connection's back end.
QString CreateTableSql(const db::Dialect &dialect, const TableDef &table);
// The index statements of `table`.
QStringList CreateIndexSql(const db::Dialect &dialect, const TableDef &table);
bool TableExists(db::Connection &connection, const QString &table);
// Creates each table that does not exist yet, under the lock of the connection's schema
// (programs starting together make them once).
void CreateMissingTables(db::Connection &connection, const QList<TableDef> &tables);

// Statements a table needs beyond its columns and indexes (PTARIH's one-row index).
QStringList ExtraTableSql(const TableDef &table);
// The framework table entries kept here; they take the place of the schema catalog's own.
const QList<TableDef> &FrameworkTableDefs();
// The framework tables this build knows: the whole framework catalog (TFDMSTDTABLO).
const QList<TableDef> &FrameworkTables();
// Brings the framework tables in line with the catalog, in one transaction, then makes or
// completes the setup database.
void CreateFrameworkTables(TNorvaniDB &connection);

} // namespace nv::core
