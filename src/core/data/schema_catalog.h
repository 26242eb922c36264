#pragma once
// The catalogs of table definitions: the framework tables of every company database, the setup
// database's tables, and the hotel catalogs. A table the program knows only by name (no columns)
// stays in its catalog as a named entry and creates nothing.
#include "core/data/framework_tables.h"

namespace nv::core
{

struct TableCatalog {
    QString name; // the catalog's class name: "TFDMSTDTABLO", "TFDMSETUPTABLO" ...
    QList<TableDef> tables;
    // True for the setup database's catalog (its tables live on DBSetup).
    bool setup = false;

    const TableDef *table(const QString &tableName) const;
};

// The key of a definition: the columns it names, else its identity column, else none.
QStringList KeyOf(const TableDef &table);

const TableCatalog &StdTableCatalog();         // TFDMSTDTABLO: framework tables, 25
const TableCatalog &SetupTableCatalog();       // TFDMSETUPTABLO: setup database, 18
const TableCatalog &FrontOfficeTableCatalog(); // TFDMONTABLO (names only)
const TableCatalog &SalesTableCatalog();       // TFDMONSATISTABLO (names only)
const TableCatalog &PosTableCatalog();         // TFDMPOSTABLO (names only)
const TableCatalog &AccountingTableCatalog();  // TFDMZEBTABLO (module 1024; none known)
const TableCatalog &SpaTableCatalog();         // TFdmSPATable (module 4096; none known)
// The catalog of that class name (any case), or null.
const TableCatalog *CatalogByName(const QString &name);

// The menu tables TDMENU and TDCONNSTR.
const QList<TableDef> &MenuTables();
// The report sentences of the setup database, LANGSENT and LANGSENTD (the legacy designer's
// translations).
const QList<TableDef> &LangSentenceTables();

// The framework definitions as this catalog describes them; FrameworkTables() merges them with
// the entries kept beside it.
QList<TableDef> StdTableDefinitions();

// Each table of `order`, taken from `preferred` when that defines it; then the tables of
// `preferred` that `order` lacks.
QList<TableDef> MergeTableDefs(const QList<TableDef> &order, const QList<TableDef> &preferred);

} // namespace nv::core
