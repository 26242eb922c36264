#pragma once
// What differs between the two back ends, in one record that each driver fills.
#include "platform/db/field_kind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace nv::db {

enum class Backend { PostgreSQL, SQLite };

// A name that may stand in SQL unquoted: an ASCII letter or '_', then letters, digits or '_'.
// Names from data (tables, columns, languages) pass this check before they reach SQL.
bool isPlainIdentifier(const QString &name);

struct Dialect
{
    Backend backend = Backend::SQLite;

    static const Dialect &of(Backend b);

    bool isPostgres() const { return backend == Backend::PostgreSQL; }
    QString name() const { return isPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"); }

    // Identifiers: reserved words used as names are quoted in lower case on both back ends.
    static bool isReservedWord(const QString &name);
    QString quoteIdent(const QString &name) const;
    // Quotes only what must be quoted (reserved words, odd characters).
    QString identifier(const QString &name) const;
    // A name read from the catalogue, written so that it names that object: between double
    // quotes with its spelling kept when it is not a plain name (letters, digits and '_', not
    // starting with a digit), is a reserved word, or on PostgreSQL holds an ASCII capital.
    QString catalogIdent(const QString &name) const;
    // A table of another database (the setup database): "KESRASETUP.TABLE" on both back ends.
    QString crossDatabaseName(const QString &database, const QString &table) const;

    // Literals.
    QString dateLiteral(const QDate &d) const;
    QString dateTimeLiteral(const QDateTime &dt) const;
    // Boolean literals: TRUE and FALSE on PostgreSQL (which refuses 1 and 0 in a Boolean
    // column), 1 and 0 on SQLite (as the layer binds them).
    QString boolLiteral(bool value) const;
    QString trueLiteral() const { return boolLiteral(true); }
    QString falseLiteral() const { return boolLiteral(false); }

    // The one table of field kinds to column types. Text columns on SQLite are declared with
    // the Turkish collation of our own name (never a built-in one, which another tool would
    // order by its own rules).
    QString columnType(FieldKind kind, int size = 0) const;
    // " COLLATE <name>" of the Turkish case-insensitive collation on SQLite; empty on
    // PostgreSQL, whose citext columns compare that way themselves.
    QString textCollation() const;
    static constexpr const char *sqliteCollationName = "TURKCE_CI";
    // The declaration of an auto-increment key column (the column name not included).
    QString autoIncrementKey() const;
    // Reads a declared or native column type back to a field kind.
    FieldKind kindFromTypeName(const QString &typeName, int *size = nullptr) const;

    // Catalogue queries listing names (:TABLE for columns). Names are matched by the caller with
    // ASCII case rules: the back ends' Turkish lower() would turn "I" into a dotless i.
    QString tableNamesSql() const;
    QString viewNamesSql() const;
    QString columnNamesSql() const; // :TABLE
    // PostgreSQL: the names of a schema's relations of the kinds given ("'r','p'"); `schemaSql`
    // is the schema as an SQL expression (current_schema(), or a parameter).
    static QString pgRelationNamesSql(const QString &schemaSql, const QString &kinds);

    // Text expressions: the parts joined ("a || b"; T-SQL writes '+'), and the 1-based
    // position of `needle` in `haystack`, 0 when it is not there (T-SQL's CHARINDEX), letters
    // compared as written.
    QString concat(const QStringList &parts) const;
    QString position(const QString &needle, const QString &haystack) const;

    // A date or time column's time of day as "HH:MM" text, and its date part, which compares
    // with datePartLiteral (both days of a range included whatever the time).
    QString timeOfDayText(const QString &column) const;
    QString datePart(const QString &column) const;
    QString datePartLiteral(const QDate &d) const;

    QString readUncommittedSql() const;
    // Values written by the layer for dates on SQLite: 'YYYY-MM-DD HH:MM:SS' in local time.
    static QString sqliteDateText(const QDateTime &dt);
};

} // namespace nv::db
