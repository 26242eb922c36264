/*
 * Describes a database's contents from its back end's catalogue, through one of two readers that
 * create picks by the connection's back end. Each reader runs its catalogue queries through the
 * connection's runQuery and turns the rows into name lists or ColumnFacts. The scope (a PostgreSQL
 * schema or a SQLite database name) is fixed at construction and goes into every query. The
 * base-class lookups (tableName, viewName, hasIndex, column) sit on the virtual lists and match
 * names with sameName, so each call reads the catalogue afresh and nothing is cached.
 */
#include "platform/db/schema_reader.h"

#include "platform/db/connection.h"
#include "platform/db/sqlite/sqlite_support.h"

#include <QSqlQuery>

namespace nv::db
{

// Only 'A' to 'Z' are shifted by 32, so 'I' becomes 'i'; every other character, non-ASCII letters
// included, is kept, and the result does not depend on locale.
QString asciiLower(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

// For example, table "Orders" and column "ID" give "identity_orders_id".
QString identityTriggerName(const QString &table, const QString &column)
{
    return QStringLiteral("identity_%1_%2").arg(asciiLower(table), asciiLower(column));
}

// asciiLower keeps the length, so strings of different sizes cannot match, and the size test skips
// both copies.
bool sameName(const QString &a, const QString &b)
{
    return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

namespace
{

// Returns the stored spelling of the first match, or an empty string when nothing matches; callers
// read empty as not found.
QString findName(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (sameName(n, name))
            return n;
    return {};
}

// Collects the first value of every remaining row as text.
QStringList firstColumn(QSqlQuery q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// --- PostgreSQL ------------------------------------------------------------------------------

class PostgresReader final : public SchemaReader
{
public:
    // The schema is lowered once; the nspname tests below compare exactly, so the scope is looked
    // up under its lower-case spelling.
    PostgresReader(Connection &c, const QString &schema)
        : SchemaReader(c), m_schema(asciiLower(schema))
    {
    }

    bool databaseExists() override
    {
        // An empty scope stands for current_schema(), which is taken to exist.
        if (m_schema.isEmpty())
            return true;
        return !firstColumn(
                    m_connection.runQuery(
                        QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname = :S"),
                        {{QStringLiteral("S"), m_schema}}, true))
                    .isEmpty();
    }

    // pg_class relkind letters: r table, p partitioned table, v view, m materialized view, i
    // index.
    QStringList tables() override { return relations(QStringLiteral("'r','p'")); }
    QStringList views() override { return relations(QStringLiteral("'v','m'")); }
    QStringList indexes() override { return relations(QStringLiteral("'i'")); }

    QList<ColumnFacts> columns(const QString &table) override
    {
        QList<ColumnFacts> out;
        // The name is matched in C++ over tables and views alike, so the query below can use the
        // stored spelling exactly.
        QString rel = findName(relations(QStringLiteral("'r','p','v','m'")), table);
        if (rel.isEmpty())
            return out;
        Params p = scopeParams();
        p.insert(QStringLiteral("T"), rel);
        // One row per live user column in declared order: attnum > 0 leaves out system columns,
        // and dropped columns are excluded; ispk is true when the column is in the primary key's
        // index.
        QSqlQuery q = m_connection.runQuery(
            QStringLiteral(
                "SELECT a.attname, t.typname, a.atttypmod, a.attnotnull, "
                "a.attidentity <> '' AS isidentity, a.attgenerated <> '' AS isgenerated, "
                "pg_get_expr(d.adbin, d.adrelid) AS def, "
                "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid AND "
                "i.indisprimary AND a.attnum = ANY (i.indkey)) AS ispk "
                "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                "JOIN pg_namespace n ON n.oid = c.relnamespace "
                "JOIN pg_type t ON t.oid = a.atttypid "
                "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                "WHERE n.nspname = %1 AND c.relname = :T AND a.attnum > 0 AND "
                "NOT a.attisdropped ORDER BY a.attnum")
                .arg(scopeSql()),
            p, true);
        const Dialect &d = m_connection.dialect();
        while (q.next()) {
            ColumnFacts f;
            f.name = q.value(0).toString();
            f.typeName = q.value(1).toString();
            const int typmod = q.value(2).toInt();
            f.nullable = !q.value(3).toBool();
            f.identity = q.value(4).toBool();
            f.generated = q.value(5).toBool();
            f.defaultText = q.value(6).toString();
            f.primaryKey = q.value(7).toBool();
            f.kind = d.kindFromTypeName(f.typeName);
            const QString t = asciiLower(f.typeName);
            // For varchar and bpchar, atttypmod is the length plus a 4-byte header, so varchar(50)
            // has 54 and gets size 50; an unsized column has -1 and keeps 0.
            if ((t == QLatin1String("varchar") || t == QLatin1String("bpchar")) && typmod > 4)
                f.size = typmod - 4;
            // A default that normalizeDefault classes as Identity also marks the column as
            // identity. Identity columns then carry a text-less Identity default. Generated
            // columns carry no default, and since that is set last it wins over both.
            f.defaultValue = normalizeDefault(f.defaultText);
            if (f.defaultValue.kind == DefaultKind::Identity)
                f.identity = true;
            if (f.identity)
                f.defaultValue = {DefaultKind::Identity, QString()};
            if (f.generated)
                f.defaultValue = {};
            out << f;
        }
        return out;
    }

    bool hasPrimaryKey(const QString &table) override
    {
        // Only tables are looked up, so a view always gives false.
        const QString rel = tableName(table);
        if (rel.isEmpty())
            return false;
        Params p = scopeParams();
        p.insert(QStringLiteral("T"), rel);
        return !firstColumn(m_connection.runQuery(
                                QStringLiteral("SELECT c.relname FROM pg_index i "
                                               "JOIN pg_class c ON c.oid = i.indrelid "
                                               "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                               "WHERE i.indisprimary AND n.nspname = %1 AND "
                                               "c.relname = :T")
                                    .arg(scopeSql()),
                                p, true))
                    .isEmpty();
    }

private:
    // scopeSql and scopeParams go together: the :S placeholder appears only when a schema was
    // given, and only then is S bound.
    QString scopeSql() const
    {
        return m_schema.isEmpty() ? QStringLiteral("current_schema()") : QStringLiteral(":S");
    }
    Params scopeParams() const
    {
        if (m_schema.isEmpty())
            return {};
        return {{QStringLiteral("S"), m_schema}};
    }
    QStringList relations(const QString &kinds)
    {
        return firstColumn(m_connection.runQuery(Dialect::pgRelationNamesSql(scopeSql(), kinds),
                                                 scopeParams(), true));
    }

    QString m_schema;
};

// --- SQLite ----------------------------------------------------------------------------------

class SqliteReader final : public SchemaReader
{
public:
    // The name is pasted into SQL as "%1.sqlite_master", so it must pass isPlainIdentifier or
    // construction throws DbError.
    SqliteReader(Connection &c, const QString &attached)
        : SchemaReader(c), m_schema(attached.isEmpty() ? QStringLiteral("main") : attached)
    {
        if (!isPlainIdentifier(m_schema))
            throw DbError(ErrorKind::Other, QStringLiteral("Geçersiz veritabanı adı: ") + attached);
    }

    bool databaseExists() override
    {
        const QStringList names = firstColumn(m_connection.runQuery(
            QStringLiteral("SELECT name FROM pragma_database_list"), {}, true));
        return !findName(names, m_schema).isEmpty();
    }

    QStringList tables() override { return objects(QStringLiteral("table")); }
    QStringList views() override { return objects(QStringLiteral("view")); }
    QStringList indexes() override { return objects(QStringLiteral("index")); }

    QList<ColumnFacts> columns(const QString &table) override
    {
        QList<ColumnFacts> out;
        // A missing attached database gives no columns instead of a failing query.
        if (!databaseExists())
            return out;
        // A table is looked for first; only when none matches is the name tried as a view.
        QString name = tableName(table);
        const bool isView = name.isEmpty();
        if (isView)
            name = viewName(table);
        if (name.isEmpty())
            return out;
        QString createSql;
        // Only a table's CREATE statement is read, to find its AUTOINCREMENT column; for a view
        // createSql stays empty, so autoinc does too.
        if (!isView) {
            QSqlQuery q = m_connection.runQuery(
                QStringLiteral(
                    "SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = :T")
                    .arg(m_schema),
                {{QStringLiteral("T"), name}}, true);
            if (q.next())
                createSql = q.value(0).toString();
        }
        // The triggers are listed once for all columns and then searched by identityTriggerName.
        const QStringList triggers = objects(QStringLiteral("trigger"));
        const QString autoinc = sqlite::autoincrementColumn(createSql);
        const Dialect &d = m_connection.dialect();
        QSqlQuery q = m_connection.runQuery(
            QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden "
                           "FROM pragma_table_xinfo(:T, :S) ORDER BY cid"),
            {{QStringLiteral("T"), name}, {QStringLiteral("S"), m_schema}}, true);
        while (q.next()) {
            const int hidden = q.value(5).toInt();
            if (hidden == 1)
                continue;
            ColumnFacts f;
            f.name = q.value(0).toString();
            f.typeName = q.value(1).toString();
            f.nullable = q.value(2).toInt() == 0;
            f.defaultText = q.value(3).toString();
            f.primaryKey = q.value(4).toInt() > 0;
            f.generated = hidden == 2 || hidden == 3;
            int size = 0;
            f.kind = d.kindFromTypeName(f.typeName, &size);
            // A size is kept only for sized text kinds; memo kinds stay 0.
            if (isTextKind(f.kind) && !isMemoKind(f.kind))
                f.size = size;
            // For example, column "No" of table "Orders" is identity if it is the AUTOINCREMENT
            // column or a trigger "identity_orders_no" exists.
            f.identity = (!autoinc.isEmpty() && f.name.compare(autoinc, Qt::CaseInsensitive) == 0) ||
                         !findName(triggers, identityTriggerName(name, f.name)).isEmpty();
            f.defaultValue = f.identity ? ColumnDefault{DefaultKind::Identity, QString()}
                                        : normalizeDefault(f.defaultText);
            if (f.generated)
                f.defaultValue = {};
            // A rowid alias declared "INTEGER PRIMARY KEY" is never null.
            if (f.primaryKey && asciiLower(f.typeName) == QLatin1String("integer"))
                f.nullable = false;
            out << f;
        }
        return out;
    }

    bool hasPrimaryKey(const QString &table) override
    {
        const QString name = tableName(table);
        if (name.isEmpty())
            return false;
        // This calls columns, which reads the table list and the catalogue again.
        for (const ColumnFacts &f : columns(name))
            if (f.primaryKey)
                return true;
        // An old table without a key gets a unique index named after its key instead.
        QSqlQuery q = m_connection.runQuery(
            QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(:T, :S)"),
            {{QStringLiteral("T"), name}, {QStringLiteral("S"), m_schema}}, true);
        // Needs a unique index named PK_ plus the table, e.g. "PK_Orders", compared without case.
        while (q.next())
            if (q.value(1).toInt() != 0 &&
                sameName(q.value(0).toString(), QStringLiteral("PK_") + name))
                return true;
        return false;
    }

private:
    QStringList objects(const QString &type)
    {
        // main always exists; any other scope is checked first, so a missing one gives an empty
        // list instead of a query against an unknown schema.
        if (m_schema != QLatin1String("main") && !databaseExists())
            return {};
        QStringList names = firstColumn(m_connection.runQuery(
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = :K").arg(m_schema),
            {{QStringLiteral("K"), type}}, true));
        // Drops SQLite's internal objects, such as sqlite_sequence and automatic indexes, whose
        // names start with "sqlite_".
        names.removeIf([](const QString &n) { return n.startsWith(QLatin1String("sqlite_")); });
        return names;
    }

    QString m_schema;
};

} // namespace

std::unique_ptr<SchemaReader> SchemaReader::create(Connection &connection,
                                                         const QString &database)
{
    // The connect event may be what sets the connection string, and with it the back end.
    connection.open();
    // Any back end other than PostgreSQL gets the SQLite reader.
    if (connection.backend() == Backend::PostgreSQL)
        return std::make_unique<PostgresReader>(connection, database);
    return std::make_unique<SqliteReader>(connection, database);
}

QString SchemaReader::tableName(const QString &name)
{
    // Each lookup reads the whole list from the catalogue again.
    return findName(tables(), name);
}

QString SchemaReader::viewName(const QString &name)
{
    return findName(views(), name);
}

bool SchemaReader::hasIndex(const QString &name)
{
    return !findName(indexes(), name).isEmpty();
}

std::optional<ColumnFacts> SchemaReader::column(const QString &table, const QString &name)
{
    // The first column whose name matches without case; an unknown table gives an empty list, so
    // nullopt.
    for (const ColumnFacts &f : columns(table))
        if (sameName(f.name, name))
            return f;
    return std::nullopt;
}

} // namespace nv::db
