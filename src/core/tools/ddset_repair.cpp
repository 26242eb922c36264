/*
 * Builds table definitions from a TDDSet's field definitions and repairs the dataset's table. It
 * creates the table, adds columns that the fields have but the table lacks, and on PostgreSQL
 * widens text columns narrower than their fields. columnKindOf maps each field kind to the kind of
 * column stored for it. missingColumnStatements compares the fields against the live schema read
 * through a SchemaReader. OpenFix ties these together: it opens the dataset, widens columns on
 * success and adds columns on failure, and the column repairs end by closing and reopening the
 * dataset.
 */
#include "core/tools/ddset_repair.h"

#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/schema_upkeep.h"
#include "core/data/sql_helpers.h"
#include "platform/text/translate.h"
#include "platform/db/schema_reader.h"
#include "platform/ui/prompt.h"

#include <optional>

namespace nv::core {

using db::FieldKind;

namespace {
// The kind a missing column is added with; none for a field kind that has no column.
std::optional<FieldKind> columnKindOf(FieldKind k, bool autoIncAsInteger)
{
    switch (k) {
    case FieldKind::String:
    case FieldKind::WideString:
        return FieldKind::WideString;
    case FieldKind::Guid:
        return FieldKind::Guid;
    case FieldKind::Memo:
    case FieldKind::WideMemo:
        return FieldKind::WideMemo;
    case FieldKind::Blob:
        return FieldKind::Blob;
    case FieldKind::AutoInc:
        // The caller chooses the kind: AlterTable keeps AutoInc, while AddMissingFields asks for a
        // plain Integer.
        return autoIncAsInteger ? FieldKind::Integer : FieldKind::AutoInc;
    case FieldKind::Smallint:
    case FieldKind::Word:
    case FieldKind::Integer:
        return FieldKind::Integer; // never a 16-bit column
    case FieldKind::Largeint:
        return FieldKind::Largeint;
    case FieldKind::Float:
    case FieldKind::Currency:
        return FieldKind::Float;
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        return FieldKind::DateTime;
    case FieldKind::Boolean:
        return FieldKind::Boolean;
    case FieldKind::BCD:
    case FieldKind::FMTBcd:
        return FieldKind::BCD;
    // Unknown has no column. Calculated and lookup fields are filtered out by the callers instead.
    case FieldKind::Unknown:
        break;
    }
    return std::nullopt;
}

QString tableOf(const TDDSet &ds)
{
    // An explicit eTableName wins over the name TableNameFind gives; a name of only whitespace
    // counts as none.
    return ds.eTableName.trimmed().isEmpty() ? ds.TableNameFind() : ds.eTableName.trimmed();
}

// The data fields whose columns the table lacks, with the statements that add them.
// `unmapped` gets the names of fields that have no column kind.
QStringList missingColumnStatements(TDDSet &ds, bool autoIncAsInteger, QStringList &unmapped)
{
    // Uses the dataset's own connection, or the data module's DB when it has none.
    db::Connection *c = ds.connection() ? ds.connection() : FSDM->DB;
    auto inspector = db::SchemaReader::create(*c);
    // tableName gives the name as the server holds it. Empty means the table does not exist, which
    // raises.
    const QString table = inspector->tableName(tableOf(ds));
    if (table.isEmpty())
        throw Error(QStringLiteral("Tablo bulunamadı: ") + tableOf(ds));
    QStringList statements;
    for (const db::FieldDef &f : ds.fieldDefs()) {
        // Calculated and lookup fields have no column, and columns that already exist are left as
        // they are.
        if (f.calculated || f.lookup || inspector->hasColumn(table, f.name))
            continue;
        const auto kind = columnKindOf(f.kind, autoIncAsInteger);
        if (!kind) {
            unmapped << f.name;
            continue;
        }
        // Each column's statements are appended in field order.
        statements << AddColumnStatements(c->dialect(), table, ColumnDef{f.name, *kind, f.size});
    }
    return statements;
}
} // namespace

TableDef TableDefOf(const TDDSet &ds)
{
    TableDef t;
    t.name = tableOf(ds);
    for (const db::FieldDef &f : ds.fieldDefs()) {
        if (f.calculated || f.lookup)
            continue;
        // columnKindOf only filters here; the column keeps the field's own kind, not the mapped
        // one.
        if (columnKindOf(f.kind, false))
            t.columns << ColumnDef{f.name, f.kind, f.size, t.columns.isEmpty()};
    }
    // Field 0 becomes the key unless its kind is AutoInc, in which case no key is set here.
    if (!t.columns.isEmpty() && t.columns.first().kind != FieldKind::AutoInc)
        t.key = QStringList{t.columns.first().name};
    return t;
}

bool TDDSet::OpenFix()
{
    // An open dataset is left alone and reported as not repaired.
    if (isActive())
        return false;
    try {
        // Any std::exception from open or ModifyTable leads to AlterTable, which adds the missing
        // columns and reopens the dataset; the result is still false.
        open();
        return ModifyTable();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
        AlterTable();
        return false;
    }
}

bool TDDSet::ModifyTable()
{
    db::Connection *c = connection() ? connection() : FSDM->DB;
    auto inspector = db::SchemaReader::create(*c);
    const QString table = inspector->tableName(tableOf(*this));
    if (table.isEmpty())
        throw Error(QStringLiteral("Tablo bulunamadı: ") + tableOf(*this));
    const QList<db::ColumnFacts> facts = inspector->columns(table);
    const db::Dialect &d = c->dialect();
    for (const db::FieldDef &f : fieldDefs()) {
        // Only non-memo text fields have a length to compare.
        if (f.calculated || f.lookup || !db::isTextKind(f.kind) || db::isMemoKind(f.kind))
            continue;
        for (const db::ColumnFacts &col : facts) {
            // Only a sized text column narrower than its field is widened.
            if (!db::sameName(col.name, f.name) || col.size <= 0 || col.size >= f.size)
                continue;
            if (d.isPostgres())
                c->execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                               .arg(d.quoteIdent(table), d.quoteIdent(col.name),
                                    d.columnType(f.kind, f.size)));
            // SQLite does not hold declared lengths: nothing to widen there.
        }
    }
    // Reopened so the fields see the new column types. The result is true even when nothing was
    // widened.
    close();
    open();
    return true;
}

bool TDDSet::AlterTable()
{
    QStringList unmapped;
    const QStringList statements = missingColumnStatements(*this, false, unmapped);
    // Each field without a column kind is reported in its own information box before any statement
    // runs.
    for (const QString &name : unmapped)
        prompt::show(prompt::Kind::Information,
                     QStringLiteral("Bu Alan Tipi Bulunamadı; Field Name :") + name);
    db::Connection *c = connection() ? connection() : FSDM->DB;
    // A failing statement raises, so the later statements do not run and the dataset is not
    // reopened.
    for (const QString &s : statements)
        c->execute(s);
    close();
    open();
    return true;
}

void AddMissingFields(TDDSet &ds)
{
    QStringList unmapped;
    // Unlike AlterTable, AutoInc fields are added as Integer columns, and the statements run
    // through RunSqlQ3.
    const QStringList statements = missingColumnStatements(ds, true, unmapped);
    for (const QString &name : unmapped)
        ShowMsg(Translate(QStringLiteral("Bu Alan Tipi Bulunamadı; FieldName :")) + name);
    for (const QString &s : statements)
        RunSqlQ3(s);
    ds.close();
    ds.open();
}

void CreateTableFromDataset(TDDSet &ds)
{
    try {
        // The dataset is closed first and is not reopened afterwards.
        ds.close();
        const TableDef t = TableDefOf(ds);
        // There is nothing to create without a table name or at least one mappable column.
        if (t.name.isEmpty() || t.columns.isEmpty())
            return;
        db::Connection *c = ds.connection() ? ds.connection() : FSDM->DB;
        // Calls the overload that takes a connection and a TableDef.
        CreateTableFromDataset(*c, t);
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        const QString message = exceptionText(e);
        // An error whose text contains "expecting:" is dropped without a message.
        if (!message.contains(QLatin1String("expecting:"), Qt::CaseInsensitive))
            ShowMsg(message);
    }
}

} // namespace nv::core
