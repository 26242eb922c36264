#pragma once
// The schema follows the program: tables made and completed from their definitions, views,
// functions and procedures made once per version (a CONFIG marker remembers each), columns added
// once, object probes, the menu tables and the Users.Cfg caption list.
#include "core/data/schema_catalog.h"
#include "platform/db/sql_functions.h"

#include <QStringList>

#include <exception>
#include <functional>

namespace nv::core
{

// --- statements ------------------------------------------------------------------------------

// The type of a column as it is declared (the one table of field kinds to column types, plus
// identity for an auto-increment column that is not the key).
QString ColumnTypeSql(const db::Dialect &dialect, const ColumnDef &column);
// Everything that makes a missing table: CREATE TABLE with the key ("PK_" + table) inline, the
// indexes, identity triggers (SQLite) and the table's own extra statements.
QStringList CreateTableStatements(const db::Dialect &dialect, const TableDef &table);
// The statements that add one column to an existing table (nullable; an identity fills the rows).
QStringList AddColumnStatements(const db::Dialect &dialect, const QString &table,
                                const ColumnDef &column);
// The name of an index of `table` on `columns`: "IX_" + table + "_" + columns, at most 63.
QString IndexName(const QString &table, const QStringList &columns);

// --- tables ----------------------------------------------------------------------------------

// Holds the wait window the upkeep's steps show ("... is checked now..."): the outermost scope
// closes it when it ends, on every path (a failure too), once a step inside has shown it.
class WaitWindowScope
{
public:
    WaitWindowScope();
    ~WaitWindowScope();
    WaitWindowScope(const WaitWindowScope &) = delete;
    WaitWindowScope &operator=(const WaitWindowScope &) = delete;
};

enum class UpkeepMode { Continue, StopOnError };

struct UpkeepOutcome {
    QStringList statements; // DDL and counter statements run
    QStringList errors;     // "TABLE: message", one per failure
    QStringList notes;      // what could not be done on this back end (no failure)
    int tablesCreated = 0;
    bool ok() const { return errors.isEmpty(); }
};

// Whether a failure says that one of our objects is there already: another client made it
// meanwhile (42P07, 42710, 42701, 42P06, 42P16, and 23505 from the catalogue's unique keys).
bool MadeMeanwhile(const std::exception &error);
// Upkeep of the schema `connection` works in that other programs may do at the same time:
// when `needed` says so, `work` runs under the schema's lock (SchemaWorkScope), `needed` asked
// again once the lock is held; a failure that says the object was made meanwhile (by a client
// that takes no lock) starts over once. Returns whether `work` ran; its failure is raised.
bool UpkeepUnderSchemaLock(db::Connection &connection, const std::function<bool()> &needed,
                           const std::function<void()> &work);

// Brings one table in line with its definition: made when missing, its key added when missing,
// missing columns added, narrower text columns widened (text only, nullability kept), the
// counter of a 32-bit integer key moved up to the largest key + 1 (never down). What the table
// needs is read first and done under the schema's lock (UpkeepUnderSchemaLock); a table that
// matches takes no lock. A named entry without columns does nothing. Throws the error of a
// failed statement.
void CreateTableFromDataset(db::Connection &connection, const TableDef &table,
                            UpkeepOutcome *outcome = nullptr);
// Every table of the list in turn. A failure is written to the upkeep log and collected; with
// StopOnError it is raised at once (inside a transaction the caller rolls back).
UpkeepOutcome RunTableCatalog(db::Connection &connection, const QList<TableDef> &tables,
                              UpkeepMode mode = UpkeepMode::Continue);
// The module routine over a catalog (null connection: DBSetup for the setup catalog, else DB).
// Each failed table is shown in the information box, then the next is treated.
UpkeepOutcome CheckTableModule(const TableCatalog &catalog, db::Connection *connection = nullptr);
// The framework tables of a company database in one transaction; a failure rolls back and is
// raised. Run when the main connection opens a company database without CONFIG.
UpkeepOutcome CreateCompanyTables(db::Connection &connection);

// SIRANO of `table` := max(SIRANO, largest `keyColumn` + 1), in one statement.
void ResetCounter(db::Connection &connection, const QString &table, const QString &keyColumn);

// Makes the table with its key when it is missing (null connection: DB); errors are raised.
void CreateTableIfMissing(const TableDef &table, db::Connection *connection = nullptr);
// The menu tables TDMENU and TDCONNSTR on DB; a failure is logged.
void CreateMenuTables();

// --- probes ----------------------------------------------------------------------------------

// On the main connection, in its own database: "name", "dbo.name" or "DATABASE.dbo.name".
bool TableExists(const QString &name);
bool IsSqlView(const QString &name);
// "IsUserTable", "IsTable", "IsView"; any other property answers false.
bool SqlObjectProperty(const QString &name, const QString &property);

// --- versioned objects -----------------------------------------------------------------------

enum class VersionedResult { NotNeeded, Created, Failed };

// The marker key of a versioned object: name + " " + version + " Olusturuldu".
QString VersionMarkerKey(const QString &name, const QString &version);
// The body's trailer: CR LF CR LF "/* Ver No:" version "  Created by " user " at " now " */".
QString VersionTrailer(const QString &version,
                       const QString &createdBy = QStringLiteral("  Created by "));

// A view made once per version: drop, create and marker in one transaction; the marker is set
// only when the creation succeeded; a failure is logged (and shown with `showErrors` or the
// per-computer setting) and the old view kept. Null connection: DB.
VersionedResult CreateSqlView(const QString &version, const QString &name, const QString &body,
                              db::Connection *connection = nullptr, bool showErrors = false);

struct SqlFunctionText {
    QString postgres;       // what follows "CREATE OR REPLACE FUNCTION name": arguments, body
    db::SqlFunction native; // the same function in C++ for SQLite
    int argumentCount = -1;
};
// PostgreSQL: a versioned function as above. SQLite: the C++ function registered on the
// connection (nothing stored, so no marker).
VersionedResult CreateSqlFunction(const QString &version, const QString &name,
                                  const SqlFunctionText &function,
                                  db::Connection *connection = nullptr, bool dropFirst = false,
                                  bool showErrors = false);
// PostgreSQL: a versioned procedure (what follows "CREATE OR REPLACE PROCEDURE name"); on
// SQLite procedures are C++ and nothing happens.
VersionedResult CreateSqlProcedure(const QString &version, const QString &name,
                                   const QString &postgresBody,
                                   db::Connection *connection = nullptr, bool dropFirst = false,
                                   bool showErrors = false);
// Keys come from TakeNextKey in one statement: no server object is made and no marker set.
void CreateSpreadIdProcedure(db::Connection *connection = nullptr);

// --- columns ---------------------------------------------------------------------------------

// A column added once: marker "Guncelleme YeniAlanlar" / table + " " + column + " Eklendi", set
// only when the column is there afterwards. Null connection: DB.
VersionedResult AddColumnIfMissing(const QString &table, const ColumnDef &column,
                                   db::Connection *connection = nullptr, bool showErrors = false);
// The same with a T-SQL type text ("INT", "TINYINT", "NVARCHAR(50)", "int NOT NULL IDENTITY
// (1, 1)"), read as a field kind.
VersionedResult AddColumnIfMissing(const QString &table, const QString &column,
                                   const QString &typeText);
// A T-SQL type text as a field kind and size; Unknown when it names none.
db::FieldKind KindOfTypeText(const QString &typeText, int *size = nullptr);

// --- the rest --------------------------------------------------------------------------------

// With FormNameSaveMode on, records the caption in Users.Cfg (AddCaptionToUsersCfg).
void AddToUsersCfg(const QString &caption);
// The caption list of the rights administration: Users.Cfg in the program folder, one caption a
// line, created empty when missing; the caption is appended unless a line holds it in any
// letter case. The file is read in UTF-8, or an older one in the ANSI code page, and written in
// UTF-8. A file that cannot be written is left as it is.
void AddCaptionToUsersCfg(const QString &caption);

// The view LOGLISTESI of the audit table (start-up step 3).
void EnsureLogView();

// A line of the upkeep log (Actions/Bakim).
void UpkeepLog(const QString &line);

// Sets the data module's start-up hooks of the schema upkeep and the setup database (the log
// view, the setup language tables, the menu tables). Called before the main connection opens.
void InstallSchemaHooks();

} // namespace nv::core
