/*
 * Reads, from the PostgreSQL or SQLite catalogue, the foreign keys that point at a table, and uses
 * them to name the table whose rows blocked a delete or update. foreignKeysTo runs one catalogue
 * query, groups its rows into one ForeignKeyRef per constraint, and fills in primary-key columns
 * where SQLite leaves the referred columns out. referencingTable then probes each referencing
 * table with the one-row query that refersTo builds.
 */
#include "platform/db/foreign_keys.h"

#include "platform/db/connection.h"
#include "platform/db/table_info.h"

#include <QSqlQuery>
#include <algorithm>

namespace nv::db
{

namespace {
// Both queries return the child table, constraint id, column position, child column and referred
// column in that order, which foreignKeysTo reads by position. They are sorted so that the columns
// of one constraint come together in key order. The PostgreSQL query pairs the two key arrays
// element by element through unnest and is limited to referred tables in the current schema.
QString catalogSql(const Dialect &d)
{
    if (d.isPostgres())
        return QStringLiteral(
            "SELECT ch.relname, con.oid, k.n, a.attname, pa.attname "
            "FROM pg_constraint con "
            "JOIN pg_class ch ON ch.oid = con.conrelid "
            "JOIN pg_class pt ON pt.oid = con.confrelid "
            "JOIN pg_namespace ns ON ns.oid = pt.relnamespace "
            "CROSS JOIN LATERAL unnest(con.conkey, con.confkey) WITH ORDINALITY AS k(col, pcol, n) "
            "JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.col "
            "JOIN pg_attribute pa ON pa.attrelid = con.confrelid AND pa.attnum = k.pcol "
            "WHERE con.contype = 'f' AND ns.nspname = current_schema() AND pt.relname = :TABLE "
            "ORDER BY ch.relname, con.oid, k.n");
    return QStringLiteral("SELECT m.name, f.id, f.seq, f.\"from\", f.\"to\" "
                          "FROM sqlite_master m, pragma_foreign_key_list(m.name) f "
                          "WHERE m.type = 'table' AND f.\"table\" = :TABLE COLLATE NOCASE "
                          "ORDER BY m.name, f.id, f.seq");
}

// Looks the column up without case by a linear scan, so a row holding two keys that differ only in
// case yields the first in the map's order. `found` tells a missing column apart from a null
// value.
QVariant valueOf(const QVariantMap &row, const QString &column, bool *found)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
            *found = true;
            return it.value();
        }
    *found = false;
    return {};
}

// 1 when `ref` has rows referring to `row`, 0 when not, -1 when `row` lacks a referred column.
int refersTo(Connection &c, const ForeignKeyRef &ref, const QVariantMap &row)
{
    const Dialect &d = c.dialect();
    QStringList conditions;
    Params params;
    // Builds one equality per key column, with the value taken from the row's referred column at
    // the same position. For example, a two-column key gives "c0 = :V0 AND c1 = :V1".
    for (int i = 0; i < ref.columns.size(); ++i) {
        bool found = false;
        const QVariant v = valueOf(row, ref.referenced.value(i), &found);
        if (!found)
            return -1;
        if (v.isNull())
            return 0; // a null key refers to nothing
        const QString name = QStringLiteral("V%1").arg(i);
        conditions << d.catalogIdent(ref.columns[i]) + QStringLiteral(" = :") + name;
        params.insert(name, v);
    }
    // LIMIT 1 stops the probe at the first referring row, since only whether a row came back
    // matters.
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT 1 FROM ") + d.catalogIdent(ref.table) +
                                 QStringLiteral(" WHERE ") +
                                 conditions.join(QStringLiteral(" AND ")) +
                                 QStringLiteral(" LIMIT 1"),
                             params, true);
    return q.next() ? 1 : 0;
}
} // namespace

std::vector<ForeignKeyRef> foreignKeysTo(Connection &c, const QString &table)
{
    const Dialect &d = c.dialect();
    // PostgreSQL keeps unquoted names in lower case.
    const QString name = d.isPostgres() ? table.toLower() : table;
    QSqlQuery q = c.runQuery(catalogSql(d), {{QStringLiteral("TABLE"), name}}, true);
    std::vector<ForeignKeyRef> out;
    QString lastTable;
    qint64 lastId = -1;
    while (q.next()) {
        const QString child = q.value(0).toString();
        const qint64 id = q.value(1).toLongLong();
        // A new ForeignKeyRef starts whenever the child table or the constraint id changes. This
        // relies on the ORDER BY keeping each constraint's rows together.
        if (out.empty() || child != lastTable || id != lastId) {
            out.push_back({child, {}, {}});
            lastTable = child;
            lastId = id;
        }
        out.back().columns << q.value(3).toString();
        out.back().referenced << q.value(4).toString(); // null on SQLite: the primary key
    }
    QStringList primaryKey;
    bool keyRead = false;
    // Only refs with at least one empty referred column are rewritten, and then their whole list
    // becomes the primary key. The table's info is read at most once, and not at all when every
    // ref names its columns.
    for (ForeignKeyRef &ref : out) {
        if (std::all_of(ref.referenced.cbegin(), ref.referenced.cend(),
                        [](const QString &s) { return !s.isEmpty(); }))
            continue;
        if (!keyRead) {
            primaryKey = readTableInfo(c, table).primaryKey();
            keyRead = true;
        }
        ref.referenced = primaryKey;
    }
    return out;
}

QString referencingTable(Connection &c, const DbError &e, const QString &table,
                         const QVariantMap &row)
{
    // A table named by the error itself wins, and no catalogue query runs.
    if (!e.table().isEmpty())
        return e.table();
    const std::vector<ForeignKeyRef> refs = foreignKeysTo(c, table);
    QStringList all;
    QStringList holding;
    for (const ForeignKeyRef &ref : refs) {
        if (!all.contains(ref.table, Qt::CaseInsensitive))
            all << ref.table;
        // Each table is listed once, compared without case. A ref is treated like one with no
        // referring rows when the row lacks its referred columns (refersTo gives -1) or its key is
        // null.
        if (!row.isEmpty() && !holding.contains(ref.table, Qt::CaseInsensitive) &&
            refersTo(c, ref, row) == 1)
            holding << ref.table;
    }
    // With no row given, or no probe finding rows, the result falls back to every referencing
    // table.
    return (holding.isEmpty() ? all : holding).join(QStringLiteral(", "));
}

} // namespace nv::db
