/*
 * Defines the columns of the hotel tables the link reads (RES, REZKISI, ICHAT, WAKEUP) and of its
 * own SANTRALCIN and SANTRALKOMUT, each held in a function-local static so that every caller
 * shares one definition. EnsureSantralCin creates the two link tables and adds any columns an
 * existing SANTRALKOMUT lacks. ensureIndex creates one of the link's indexes under the schema lock
 * when the catalogue does not list it, then looks again to be sure it exists. CreateHotelTables
 * creates every table first and the indexes after, because ensureIndex does nothing for a missing
 * table.
 */
#include "pbx/hotel_tables.h"

#include "core/data/schema_upkeep.h"
#include "pbx/hotel_link_sql.h"
#include "platform/db/connection.h"
#include "platform/error.h"

namespace nv::pbx {

using db::FieldKind;

namespace {
// Room numbers and extensions are short texts; names as the front office keeps them.
constexpr int kRoom = 10;
constexpr int kExtension = 10;
constexpr int kName = 60;
} // namespace

// In each column the fourth value is set on exactly the columns named in the key list that follows
// the columns.
const QList<core::TableDef> &HotelTables()
{
    // Built once, on the first call; the returned reference stays valid for the whole run.
    static const QList<core::TableDef> tables = {
        {QStringLiteral("RES"),
         {{"KNO", FieldKind::Integer, 0, true},
          {"ODA", FieldKind::Integer},
          {"ODANO", FieldKind::WideString, kRoom},
          {"DURUM", FieldKind::WideString, 1},
          {"SANTRAL", FieldKind::Smallint},
          {"MADI1", FieldKind::WideString, kName},
          {"CITARIHI", FieldKind::DateTime},
          {"COUTTARIHI", FieldKind::DateTime},
          {"MUYRUK1", FieldKind::WideString, 30},
          {"MID1", FieldKind::WideString, 30},
          {"CCTYPE", FieldKind::WideString, 10}},
         {"KNO"},
         {{"DURUM"}}},
        {QStringLiteral("REZKISI"),
         {{"KNO", FieldKind::Integer, 0, true},
          {"SIRA", FieldKind::Smallint, 0, true},
          {"SOYAD", FieldKind::WideString, 40},
          {"AD", FieldKind::WideString, 40},
          {"KTIPI", FieldKind::WideString, 10}},
         {"KNO", "SIRA"},
         {}},
        {QStringLiteral("ICHAT"),
         {{"YERI", FieldKind::WideString, kRoom, true},
          {"KODU", FieldKind::WideString, kExtension, true}},
         {"YERI", "KODU"},
         {}},
        {QStringLiteral("WAKEUP"),
         {{"WUPID", FieldKind::Integer, 0, true},
          {"ODANO", FieldKind::WideString, kRoom},
          {"TARIH", FieldKind::Date},
          {"SAAT", FieldKind::Time},
          {"STATU", FieldKind::Smallint}},
         {"WUPID"},
         {{"TARIH"}}},
    };
    return tables;
}

const core::TableDef &SantralCinTable()
{
    static const core::TableDef table = {
        QStringLiteral("SANTRALCIN"),
        {{"KNO", FieldKind::Integer, 0, true},
         {"ODANO", FieldKind::WideString, kRoom},
         {"MADI", FieldKind::WideString, kName}},
        {"KNO"},
        {{"ODANO"}}};
    return table;
}

const core::TableDef &SantralKomutTable()
{
    static const core::TableDef table = {
        QStringLiteral("SANTRALKOMUT"),
        {{"KNO", FieldKind::Integer, 0, true},
         {"ODANO", FieldKind::WideString, kRoom},
         {"KOMUT", FieldKind::WideString, 4},
         // The exchange's refusals of the command: how many, why, and when the last came.
         {"RET", FieldKind::Smallint},
         {"SEBEP", FieldKind::WideString, 60},
         {"ZAMAN", FieldKind::DateTime}},
        {"KNO"},
        {}};
    return table;
}

void EnsureSantralCin(db::Connection &connection)
{
    // Tables that already exist are left as they are, which is why the columns are checked next.
    core::CreateMissingTables(connection, {SantralCinTable(), SantralKomutTable()});
    // A table made by an earlier version lacks the refusal columns.
    const core::TableDef &komut = SantralKomutTable();
    QList<const core::ColumnDef *> missing;
    // The first lambda decides whether any work is needed; the second runs only when it returned
    // true.
    core::UpkeepUnderSchemaLock(
        connection,
        [&] {
            // Cleared first so that, if the check runs again, `missing` holds only what that run
            // found.
            missing.clear();
            const QStringList present = connection.columnNames(komut.name);
            for (const core::ColumnDef &c : komut.columns)
                if (!present.contains(c.name, Qt::CaseInsensitive))
                    missing << &c;
            return !missing.isEmpty();
        },
        [&] {
            for (const core::ColumnDef *c : std::as_const(missing))
                for (const QString &sql :
                     core::AddColumnStatements(connection.dialect(), komut.name, *c))
                    connection.execute(sql);
        });
}

namespace {
// Returns false without touching anything when `table` is missing, and true once the index is
// there, whether it was found or made.
bool ensureIndex(db::Connection &connection, const QString &table, const QString &name,
                 const QString &statement)
{
    if (!connection.tableExists(table))
        return false;
    // Each back end's own catalogue: on PostgreSQL only the current schema is searched, and on
    // SQLite the name is compared without case.
    const QString lookup =
        connection.dialect().isPostgres()
            ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() "
                             "AND indexname = :NAME")
            : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' "
                             "AND name = :NAME COLLATE NOCASE");
    // PostgreSQL keeps the unquoted name in lower case (not the server's Turkish lower case).
    const QString folded = name.toLower();
    const auto there = [&] {
        // A row found means the index is there.
        return connection.runQuery(lookup, {{QStringLiteral("NAME"), folded}}, true).next();
    };
    // Looked up first: the statement itself waits for the front office's writes to the table
    // even when the index is there. Programs starting together make it once.
    const bool made = core::UpkeepUnderSchemaLock(
        connection, [&] { return !there(); }, [&] { connection.execute(statement); });
    // PostgreSQL passes over the statement when a table or view has the name.
    if (made && !there())
        throw Error(QStringLiteral("%1: bu adda başka bir nesne var").arg(name));
    return true;
}
} // namespace

bool EnsureInHouseIndex(db::Connection &connection)
{
    return ensureIndex(connection, QStringLiteral("RES"), linksql::inHouseIndexName(),
                       linksql::createInHouseIndex());
}

bool EnsureWakeUpIndex(db::Connection &connection)
{
    return ensureIndex(connection, QStringLiteral("WAKEUP"), linksql::wakeUpIndexName(),
                       linksql::createWakeUpIndex());
}

void CreateHotelTables(db::Connection &connection)
{
    // Copied so the static list is not changed; the link's two tables are appended after the hotel
    // tables.
    QList<core::TableDef> all = HotelTables();
    all << SantralCinTable() << SantralKomutTable();
    core::CreateMissingTables(connection, all);
    // The tables now exist, so neither call takes the missing-table path; the results are ignored.
    EnsureInHouseIndex(connection);
    EnsureWakeUpIndex(connection);
}

} // namespace nv::pbx
