#pragma once
// Column facts of one table from the back end's catalogue: key, identity, generated columns and
// defaults, the defaults brought to one shape for both back ends.
#include <QList>
#include <QString>

namespace nv::db
{

class Connection;

enum class DefaultKind { None, Literal, Now, NewGuid, Identity, Other };

struct ColumnDefault {
    DefaultKind kind = DefaultKind::None;
    QString text; // the literal's value for Literal (unquoted), else the catalogue's text
};

struct ColumnInfo {
    QString name;
    QString typeName;
    bool notNull = false;
    bool primaryKey = false;
    bool identity = false;
    bool generated = false;
    QString defaultText; // as the catalogue gives it
    ColumnDefault defaultValue;
};

struct TableInfo {
    QString table;
    QList<ColumnInfo> columns; // empty when the table was not found
    const ColumnInfo *column(const QString &name) const;
    QStringList primaryKey() const;
};

// Reads the columns of `table` ("name" or "schema.name", quotes allowed) in the connection's
// current schema (PostgreSQL) or main file or attached file (SQLite). Throws on a failed query;
// a table that does not exist gives no columns.
TableInfo readTableInfo(Connection &connection, const QString &table);

// A catalogue default brought to one shape: PostgreSQL texts ("0", "'x'::citext", "now()",
// "nextval(...)", "gen_random_uuid()") and SQLite texts ("0", "'x'", "CURRENT_TIMESTAMP").
ColumnDefault normalizeDefault(const QString &catalogueText);

// Splits "schema.name" (with or without double quotes or brackets) into its parts.
QStringList splitQualifiedName(const QString &name);

} // namespace nv::db
