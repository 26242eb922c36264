#pragma once
// What a database holds, read from its back end's catalogue: tables, views, indexes and the
// columns of a table with kind, size, nullability, default and identity. One reader per back
// end, scoped to one database: a PostgreSQL schema, or the main or an attached SQLite file.
// Names are matched without case by ASCII rules, in C++ (the back ends' lower() is Turkish).
#include "platform/db/field_kind.h"
#include "platform/db/table_info.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace nv::db
{

class Connection;

struct ColumnFacts {
    QString name;
    QString typeName; // as the catalogue names it ("varchar", "citext", "VARCHAR(50)" ...)
    FieldKind kind = FieldKind::Unknown;
    int size = 0; // characters of a sized text column; 0 for unsized ones and other kinds
    bool nullable = true;
    bool primaryKey = false;
    bool identity = false;
    bool generated = false;
    QString defaultText;
    ColumnDefault defaultValue;
};

// ASCII case-insensitive name comparison.
bool sameName(const QString &a, const QString &b);
// ASCII lower case (no Turkish dotless i).
QString asciiLower(const QString &name);
// SQLite has identity only on an INTEGER PRIMARY KEY; another identity column is filled by an
// AFTER INSERT trigger of this name, by which the reader knows it.
QString identityTriggerName(const QString &table, const QString &column);

class SchemaReader
{
public:
    virtual ~SchemaReader() = default;

    // `database`: the PostgreSQL schema (empty: the connection's current schema), or the SQLite
    // attached name (empty: "main").
    static std::unique_ptr<SchemaReader> create(Connection &connection,
                                                   const QString &database = {});

    // Whether the scope itself exists (the schema, the attached file).
    virtual bool databaseExists() = 0;
    virtual QStringList tables() = 0;
    virtual QStringList views() = 0;
    virtual QStringList indexes() = 0;
    // The columns of a table or view in their order; empty when there is none of that name.
    virtual QList<ColumnFacts> columns(const QString &table) = 0;
    virtual bool hasPrimaryKey(const QString &table) = 0;

    // The stored spelling of a table (or view) name, empty when there is none.
    QString tableName(const QString &name);
    QString viewName(const QString &name);
    bool hasTable(const QString &name) { return !tableName(name).isEmpty(); }
    bool hasView(const QString &name) { return !viewName(name).isEmpty(); }
    bool hasIndex(const QString &name);
    std::optional<ColumnFacts> column(const QString &table, const QString &column);
    bool hasColumn(const QString &table, const QString &name)
    {
        return column(table, name).has_value();
    }

protected:
    explicit SchemaReader(Connection &c) : m_connection(c) {}
    Connection &m_connection;
};

} // namespace nv::db
