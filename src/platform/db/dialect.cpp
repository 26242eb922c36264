/*
 * Builds the SQL text that differs between PostgreSQL and SQLite: identifier quoting, literals,
 * column types, catalogue queries, and text and date expressions. Each method branches on the
 * record's backend, and of() hands out one shared instance per back end. identifier quotes only
 * names that are not plain or that are reserved; quoteIdent lower-cases what it quotes, while
 * catalogIdent keeps the spelling. columnType maps field kinds to declared types, and
 * kindFromTypeName reads declared or native types back to kinds.
 */
#include "platform/db/dialect.h"

#include <QRegularExpression>
#include <QSet>

namespace nv::db {

const Dialect &Dialect::of(Backend b)
{
    // Built once on first call; any backend other than PostgreSQL gets the SQLite record.
    static const Dialect pg{Backend::PostgreSQL};
    static const Dialect lite{Backend::SQLite};
    return b == Backend::PostgreSQL ? pg : lite;
}

bool Dialect::isReservedWord(const QString &name)
{
    static const QSet<QString> words = {
        "USER",   "TABLE",  "ORDER",  "GROUP",   "SELECT", "FROM",   "WHERE", "INDEX",
        "KEY",    "DEFAULT", "CHECK", "COLUMN",  "PRIMARY", "UNIQUE", "LIMIT", "OFFSET",
        "ALL",    "AND",    "OR",     "NOT",     "NULL",   "AS",     "ON",    "TO",
        "DESC",   "ASC",    "CASE",   "WHEN",    "THEN",   "ELSE",   "END",   "IN",
        "IS",     "LIKE",   "BETWEEN", "JOIN",   "UNION",  "CREATE", "DROP",  "ALTER",
        "GRANT",  "REFERENCES", "FOREIGN", "CONSTRAINT", "DISTINCT", "HAVING", "INTO",
        "VALUES", "SET",    "UPDATE", "DELETE",  "INSERT", "CURRENT_USER", "SESSION_USER",
        "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "ANALYSE", "ANALYZE", "ONLY",
        "WITH",   "WINDOW", "RETURNING", "TRANSACTION", "VIEW", "TRIGGER", "PLACING",
    };
    // Looked up upper-cased, so "order", "Order" and "ORDER" are all reserved.
    return words.contains(name.toUpper());
}

QString Dialect::quoteIdent(const QString &name) const
{
    QString n = name;
    // Embedded double quotes are doubled before the name is wrapped.
    n.replace(u'"', QLatin1String("\"\""));
    // Upper-case names are folded to lower case by PostgreSQL when unquoted: quote the folded
    // form so quoted and unquoted uses meet.
    return u'"' + n.toLower() + u'"';
}

bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        // Letters are ASCII only and digits are allowed after the first character, so "1a" and any
        // name with a non-ASCII letter fail.
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

QString Dialect::identifier(const QString &name) const
{
    // "KOD" comes back as is; "user" and "Ad Soyad" go through quoteIdent as "user" and "ad
    // soyad".
    if (isPlainIdentifier(name) && !isReservedWord(name))
        return name;
    return quoteIdent(name);
}

QString Dialect::catalogIdent(const QString &name) const
{
    // An empty name is always quoted, as "".
    bool quote = name.isEmpty() || isReservedWord(name);
    for (qsizetype i = 0; i < name.size() && !quote; ++i) {
        const QChar c = name.at(i);
        const bool digit = c >= u'0' && c <= u'9';
        // Both back ends take non-ASCII letters unquoted; PostgreSQL folds only ASCII capitals.
        quote = !(c == u'_' || c.isLetter() || (digit && i > 0)) ||
                (isPostgres() && c >= u'A' && c <= u'Z');
    }
    if (!quote)
        return name;
    QString n = name;
    n.replace(u'"', QLatin1String("\"\""));
    return u'"' + n + u'"';
}

QString Dialect::crossDatabaseName(const QString &database, const QString &table) const
{
    // Database and table are each passed through identifier on their own.
    return identifier(database) + u'.' + identifier(table);
}

QString Dialect::sqliteDateText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Dialect::dateLiteral(const QDate &d) const
{
    if (isPostgres())
        return u'\'' + d.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
    // SQLite gets a midnight time appended, matching the 'yyyy-MM-dd HH:mm:ss' text the layer
    // writes for dates.
    return u'\'' + d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00'");
}

QString Dialect::dateTimeLiteral(const QDateTime &dt) const
{
    return u'\'' + dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\'';
}

QString Dialect::timeOfDayText(const QString &column) const
{
    // Both forms give 24-hour "HH:MM" text.
    if (isPostgres())
        return QStringLiteral("to_char(") + column + QStringLiteral(",'HH24:MI')");
    return QStringLiteral("strftime('%H:%M',") + column + u')';
}

QString Dialect::datePart(const QString &column) const
{
    if (isPostgres())
        return QStringLiteral("CAST(") + column + QStringLiteral(" AS date)");
    return QStringLiteral("date(") + column + u')';
}

QString Dialect::datePartLiteral(const QDate &d) const
{
    return u'\'' + d.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
}

QString Dialect::boolLiteral(bool value) const
{
    if (isPostgres())
        return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString Dialect::columnType(FieldKind kind, int size) const
{
    const bool pg = isPostgres();
    switch (kind) {
    case FieldKind::String:
    case FieldKind::WideString:
    case FieldKind::Guid:
        // PostgreSQL strings are citext whatever the size; SQLite uses the size, or 255 when it is
        // zero or less.
        if (pg)
            return QStringLiteral("citext");
        return QStringLiteral("VARCHAR(%1)").arg(size > 0 ? size : 255) + textCollation();
    case FieldKind::Memo:
    case FieldKind::WideMemo:
        return pg ? QStringLiteral("citext") : QStringLiteral("TEXT") + textCollation();
    case FieldKind::Smallint:
    case FieldKind::Word:
        return QStringLiteral("SMALLINT");
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldKind::Largeint:
        return QStringLiteral("BIGINT");
    case FieldKind::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldKind::Float:
    case FieldKind::Currency:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("DOUBLE");
    case FieldKind::BCD:
    case FieldKind::FMTBcd:
        return QStringLiteral("NUMERIC(19,4)");
    case FieldKind::Date:
        // On PostgreSQL every date kind is TIMESTAMP, and kindFromTypeName reads DATE back as
        // DateTime there.
        return pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATE");
    case FieldKind::Time:
        return pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("TIME");
    case FieldKind::DateTime:
        return pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME");
    case FieldKind::Blob:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    case FieldKind::Unknown:
        break;
    }
    // Unknown and any kind not listed fall back to a text column.
    return pg ? QStringLiteral("citext") : QStringLiteral("TEXT") + textCollation();
}

QString Dialect::textCollation() const
{
    if (isPostgres())
        return {};
    return QStringLiteral(" COLLATE ") + QLatin1String(sqliteCollationName);
}

QString Dialect::autoIncrementKey() const
{
    return isPostgres() ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                        : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

FieldKind Dialect::kindFromTypeName(const QString &typeName, int *size) const
{
    QString t = typeName.trimmed().toUpper();
    int sz = 0;
    // "VARCHAR(40)" gives VARCHAR with size 40; "NUMERIC(19,4)" gives NUMERIC with size 19.
    static const QRegularExpression withSize(QStringLiteral("^([A-Z ]+)\\s*\\((\\d+)"));
    const auto m = withSize.match(t);
    if (m.hasMatch()) {
        sz = m.captured(2).toInt();
        t = m.captured(1).trimmed();
    } else {
        // Without a size only the first word counts: "DOUBLE PRECISION" gives DOUBLE, "TIMESTAMP
        // WITHOUT TIME ZONE" gives TIMESTAMP.
        t = t.section(u' ', 0, 0) == QLatin1String("DOUBLE") ? QStringLiteral("DOUBLE")
                                                              : t.section(u' ', 0, 0);
    }
    // The size is written even when it is 0.
    if (size)
        *size = sz;
    if (t.isEmpty())
        return FieldKind::Unknown;
    if (t == "VARCHAR" || t == "NVARCHAR" || t == "CHAR" || t == "NCHAR" || t == "CHARACTER"
        || t == "BPCHAR")
        return FieldKind::WideString;
    // CITEXT is always WideString; the other text types are WideString only with a size and
    // WideMemo otherwise.
    if (t == "CITEXT" || t == "TEXT" || t == "CLOB" || t == "MEMO" || t == "NTEXT")
        return sz > 0 ? FieldKind::WideString : (t == "CITEXT" ? FieldKind::WideString : FieldKind::WideMemo);
    if (t == "SMALLINT" || t == "INT2" || t == "TINYINT")
        return FieldKind::Smallint;
    if (t == "INTEGER" || t == "INT" || t == "INT4" || t == "SERIAL")
        return FieldKind::Integer;
    if (t == "BIGINT" || t == "INT8" || t == "BIGSERIAL")
        return FieldKind::Largeint;
    if (t == "BOOLEAN" || t == "BOOL" || t == "BIT")
        return FieldKind::Boolean;
    if (t == "DOUBLE" || t == "FLOAT" || t == "REAL" || t == "FLOAT8" || t == "FLOAT4")
        return FieldKind::Float;
    if (t == "NUMERIC" || t == "DECIMAL" || t == "MONEY")
        return FieldKind::BCD;
    // DATE reads as DateTime on PostgreSQL, matching columnType's TIMESTAMP for date kinds.
    if (t == "DATE")
        return isPostgres() ? FieldKind::DateTime : FieldKind::Date;
    if (t == "TIME")
        return FieldKind::Time;
    if (t == "DATETIME" || t == "TIMESTAMP" || t == "TIMESTAMPTZ")
        return FieldKind::DateTime;
    if (t == "BLOB" || t == "BYTEA" || t == "IMAGE" || t == "VARBINARY")
        return FieldKind::Blob;
    if (t == "UUID")
        return FieldKind::Guid;
    return FieldKind::Unknown;
}

QString Dialect::pgRelationNamesSql(const QString &schemaSql, const QString &kinds)
{
    // schemaSql and kinds are pasted in as SQL text, not bound.
    return QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON "
                          "n.oid = c.relnamespace WHERE n.nspname = %1 AND c.relkind IN (%2)")
        .arg(schemaSql, kinds);
}

QString Dialect::tableNamesSql() const
{
    if (isPostgres())
        return pgRelationNamesSql(QStringLiteral("current_schema()"), QStringLiteral("'r','p'"));
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
}

QString Dialect::viewNamesSql() const
{
    if (isPostgres())
        return pgRelationNamesSql(QStringLiteral("current_schema()"), QStringLiteral("'v'"));
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'");
}

QString Dialect::columnNamesSql() const
{
    if (isPostgres())
        return QStringLiteral("SELECT a.attname FROM pg_attribute a "
                              "JOIN pg_class c ON c.oid = a.attrelid "
                              "JOIN pg_namespace n ON n.oid = c.relnamespace "
                              "WHERE n.nspname = current_schema() AND c.relname = :TABLE "
                              "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
    return QStringLiteral("SELECT name FROM pragma_table_info(:TABLE)");
}

QString Dialect::concat(const QStringList &parts) const
{
    return parts.join(QStringLiteral(" || "));
}

QString Dialect::position(const QString &needle, const QString &haystack) const
{
    // Both functions take the haystack first and the needle second.
    return (isPostgres() ? QStringLiteral("strpos(") : QStringLiteral("instr(")) + haystack
           + QStringLiteral(", ") + needle + u')';
}

QString Dialect::readUncommittedSql() const
{
    if (isPostgres())
        return QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL "
                              "READ UNCOMMITTED");
    return QStringLiteral("PRAGMA read_uncommitted = 1");
}

} // namespace nv::db
