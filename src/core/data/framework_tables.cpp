/*
 * Describes the framework's own tables as column, key and index definitions and turns a definition
 * into CREATE TABLE, CREATE INDEX and extra statements for a given SQL dialect.
 * CreateMissingTables decides under the schema lock which tables of a list are absent and creates
 * each of them, followed by its indexes and extra statements. FrameworkTables merges these
 * definitions into the schema catalog's list once, on its first call, and later calls return that
 * same list.
 */
#include "core/data/framework_tables.h"

#include "core/data/schema_catalog.h"
#include "core/data/schema_upkeep.h"

#include "platform/db/dataset.h"

namespace nv::core {

using db::FieldKind;

// An AutoInc column takes the dialect's auto-increment key clause in place of a type and NOT NULL.
// Once a table has such a column, its key list is not written as a PRIMARY KEY. For SAYACLAR the
// result holds TABLENAME with NOT NULL, SIRANO, and PRIMARY KEY over TABLENAME, with every name
// quoted by the dialect.
QString CreateTableSql(const db::Dialect &d, const TableDef &t)
{
    QStringList cols;
    bool autoKey = false;
    for (const ColumnDef &c : t.columns) {
        const QString name = d.quoteIdent(c.name);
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
    if (!autoKey && !t.key.isEmpty()) {
        QStringList k;
        for (const QString &c : t.key)
            k << d.quoteIdent(c);
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(k.join(u','));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(d.quoteIdent(t.name), cols.join(u", "));
}

// Makes one plain, non-unique index per column list, named IX_ plus the table and the columns
// joined by underscores. CONFIG's index, for example, is named
// IX_CONFIG_PROGNAME_SECTIONSTR_KEYNAME.
QStringList CreateIndexSql(const db::Dialect &d, const TableDef &t)
{
    QStringList out;
    for (const QStringList &ix : t.indexes) {
        QStringList k;
        for (const QString &c : ix)
            k << d.quoteIdent(c);
        out << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                   .arg(d.quoteIdent(QStringLiteral("IX_%1_%2").arg(t.name, ix.join(u'_'))),
                        d.quoteIdent(t.name), k.join(u','));
    }
    return out;
}

bool TableExists(db::Connection &c, const QString &table)
{
    return c.tableExists(table);
}

// Statements a table needs beyond its columns and indexes.
QStringList ExtraTableSql(const TableDef &t)
{
    // PTARIH holds one row: a unique index on a constant refuses a second one.
    if (t.name == QLatin1String("PTARIH"))
        return {QStringLiteral("CREATE UNIQUE INDEX UX_PTARIH_ONEROW ON PTARIH ((1))")};
    return {};
}

void CreateMissingTables(db::Connection &c, const QList<TableDef> &tables)
{
    QList<const TableDef *> missing;
    // The first function is the check: it lists the absent tables and reports whether any exist.
    // The second function creates only the tables that the check listed.
    UpkeepUnderSchemaLock(
        c,
        [&] {
            // The list is emptied at each run of the check, so it holds only what that run found.
            missing.clear();
            for (const TableDef &t : tables)
                if (!TableExists(c, t.name))
                    missing << &t;
            return !missing.isEmpty();
        },
        [&] {
            for (const TableDef *t : std::as_const(missing)) {
                // The table has to exist before its indexes and extra statements can refer to it.
                // The unique index on PTARIH is one such statement.
                c.execute(CreateTableSql(c.dialect(), *t));
                for (const QString &s : CreateIndexSql(c.dialect(), *t))
                    c.execute(s);
                for (const QString &s : ExtraTableSql(*t))
                    c.execute(s);
            }
        });
}

const QList<TableDef> &FrameworkTableDefs()
{
    // Each entry gives the table name, its columns, its key columns and its index column lists. A
    // column gives its name, kind, size and a not-null flag. Tables with an AutoInc column leave
    // the key list empty, because CreateTableSql writes no PRIMARY KEY for them.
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
        {QStringLiteral("SAYACLAR"),
         {{"TABLENAME", FieldKind::WideString, 50, true}, {"SIRANO", FieldKind::Integer}},
         {"TABLENAME"},
         {}},
        {QStringLiteral("LOG"),
         {{"LOGID", FieldKind::AutoInc},
          {"TARIH", FieldKind::DateTime},
          {"SAAT", FieldKind::WideString, 11},
          {"USER", FieldKind::WideString, 50},
          {"ISLEM", FieldKind::WideString, 50},
          {"TABLE", FieldKind::WideString, 50},
          {"KAYITNO", FieldKind::WideString, 50},
          {"DEGISIKLIK", FieldKind::WideString, 100},
          {"ICERIK1", FieldKind::WideMemo}},
         {},
         {{"TARIH"}}},
        {QStringLiteral("DOVIZISL"),
         {{"ID", FieldKind::AutoInc},
          {"TARIH", FieldKind::DateTime},
          {"KODU", FieldKind::WideString, 5},
          {"KUR1", FieldKind::Float},
          {"KUR2", FieldKind::Float},
          {"KUR3", FieldKind::Float},
          {"KUR4", FieldKind::Float},
          {"MBDOVSATIS", FieldKind::Float},
          {"MBEFALIS", FieldKind::Float},
          {"MBEFSATIS", FieldKind::Float}},
         {},
         {{"KODU", "TARIH"}}},
        {QStringLiteral("MESAJ"),
         {{"ID", FieldKind::AutoInc},
          {"TARIH", FieldKind::DateTime},
          {"OKUNDU", FieldKind::Boolean},
          {"GONDEREN", FieldKind::WideString, 15},
          {"ALAN", FieldKind::WideString, 15},
          {"MESAJ", FieldKind::WideMemo}},
         {},
         {}},
        {QStringLiteral("SUBELER"),
         {{"SUBEID", FieldKind::Integer, 0, true},
          {"SUBEKODU", FieldKind::WideString, 10},
          {"SUBEADI", FieldKind::WideString, 50},
          {"HOTELCONNSTR", FieldKind::WideString, 500},
          {"PERSONELCONNSTR", FieldKind::WideString, 500},
          {"ZEBCONNSTR", FieldKind::WideString, 500}},
         {"SUBEID"},
         {}},
    };
    return tables;
}

const QList<TableDef> &FrameworkTables()
{
    // The schema catalog's order and definitions; the entries above take their place.
    static const QList<TableDef> tables = MergeTableDefs(StdTableDefinitions(), FrameworkTableDefs());
    return tables;
}

void CreateFrameworkTables(TNorvaniDB &connection)
{
    // The company creation's step for the setup database: made when it is not there (on SQLite
    // the attach has left an empty file), completed when it is. First: a program starting
    // meanwhile takes the company's CONFIG for a sign that both are there.
    CheckTableModule(SetupTableCatalog());
    // This call comes second, after the setup catalog has been checked, so that a company's CONFIG
    // only appears once the setup tables are already there.
    CreateCompanyTables(connection);
}

} // namespace nv::core
