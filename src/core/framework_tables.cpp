/*
 * Builds CREATE TABLE and CREATE INDEX statements from table definitions through a database
 * dialect, checks which tables already exist, and creates the missing ones inside one transaction.
 * FrameworkTables holds the definitions of the framework's own tables, built once;
 * CreateFrameworkTables passes them to CreateMissingTables. Existence is checked for every table
 * before the transaction opens, and any failing statement rolls the transaction back before the
 * error is raised again.
 */
#include "core/framework_tables.h"

#include "platform/db/dataset.h"

namespace nv::core {

using db::FieldKind;

QString CreateTableSql(const db::Dialect &d, const TableDef &t)
{
    QStringList cols;
    bool autoKey = false;
    for (const ColumnDef &c : t.columns) {
        const QString name = d.quoteIdent(c.name);
        // An auto-increment column gets the dialect's key clause in place of a type and NOT NULL,
        // and it suppresses the separate PRIMARY KEY clause.
        if (c.kind == FieldKind::AutoInc) {
            cols << name + u' ' + d.autoIncrementKey();
            autoKey = true;
            continue;
        }
        QString col = name + u' ' + d.columnType(c.kind, c.size);
        if (c.notNull)
            col += QStringLiteral(" NOT NULL");
        cols << col;
    }
    // The declared key is used only when no column is auto-increment; for DOVIZ this adds PRIMARY
    // KEY on the quoted KODU.
    if (!autoKey && !t.key.isEmpty()) {
        QStringList k;
        for (const QString &c : t.key)
            k << d.quoteIdent(c);
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(k.join(u','));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(d.quoteIdent(t.name), cols.join(u", "));
}

QStringList CreateIndexSql(const db::Dialect &d, const TableDef &t)
{
    QStringList out;
    for (const QStringList &ix : t.indexes) {
        QStringList k;
        for (const QString &c : ix)
            k << d.quoteIdent(c);
        // Each index is named IX_ followed by the table and its columns joined with "_", so
        // CONFIG's index is IX_CONFIG_PROGNAME_SECTIONSTR_KEYNAME.
        out << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                   .arg(d.quoteIdent(QStringLiteral("IX_%1_%2").arg(t.name, ix.join(u'_'))),
                        d.quoteIdent(t.name), k.join(u','));
    }
    return out;
}

// Runs the dialect's table-exists query with the name bound as NAME; any returned row counts as
// the table existing.
bool TableExists(db::Connection &c, const QString &table)
{
    db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(c.dialect().tableExistsSql());
    ds.setParam(QStringLiteral("NAME"), table);
    ds.open();
    return !ds.isEmpty();
}

void CreateMissingTables(db::Connection &c, const QList<TableDef> &tables)
{
    // The pointers refer to elements of `tables`, which stays unchanged throughout the call.
    QList<const TableDef *> missing;
    for (const TableDef &t : tables)
        if (!TableExists(c, t.name))
            missing << &t;
    // When nothing is missing, no transaction is opened at all.
    if (missing.isEmpty())
        return;
    c.beginTrans();
    try {
        for (const TableDef *t : missing) {
            c.execute(CreateTableSql(c.dialect(), *t));
            for (const QString &s : CreateIndexSql(c.dialect(), *t))
                c.execute(s);
        }
        c.commitTrans();
    } catch (...) {
        c.rollbackTrans();
        throw;
    }
}

const QList<TableDef> &FrameworkTables()
{
    // Each entry gives the name, the columns (name, kind, size, not-null), the key columns and the
    // index column lists; PTARIH has one column and neither a key nor an index.
    static const QList<TableDef> tables = {
        {QStringLiteral("CONFIG"),
         {{"CONFIGID", FieldKind::AutoInc},
          {"PROGNAME", FieldKind::WideString, 50},
          {"SECTIONSTR", FieldKind::WideString, 200},
          {"KEYNAME", FieldKind::WideString, 200},
          {"VALUESTR", FieldKind::WideString, 200},
          {"TYPES", FieldKind::Smallint},
          {"ALTERNATIVES", FieldKind::WideString, 255}},
         {},
         {{"PROGNAME", "SECTIONSTR", "KEYNAME"}}},
        {QStringLiteral("DOVIZ"),
         {{"KODU", FieldKind::WideString, 5, true},
          {"ADI", FieldKind::WideString, 25},
          {"TCMBKODU", FieldKind::WideString, 5},
          {"ISONUM", FieldKind::WideString, 3}},
         {"KODU"},
         {}},
        {QStringLiteral("PTARIH"), {{"TARIH", FieldKind::DateTime}}, {}, {}},
    };
    return tables;
}

void CreateFrameworkTables(TNorvaniDB &connection)
{
    CreateMissingTables(connection, FrameworkTables());
}

} // namespace nv::core
