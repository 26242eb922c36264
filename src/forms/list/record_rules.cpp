/*
 * Implements the shared record rules. A copy snapshots the current row with CurrentRowValues,
 * inserts, then writes the snapshot through IsCopyExcluded. A failed delete is turned into text by
 * DeleteFailureText, and ListDeleteFailed also drops the cached deletes and rereads the list.
 * OpenReconnecting retries an open once after reopening the connection.
 */
#include "forms/list/record_rules.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "platform/db/foreign_keys.h"
#include "lang/dictionary.h"
#include "platform/error.h"

namespace nv::forms {

bool IsCopyExcluded(const db::Field &field, const CopyRules &rules)
{
    if (!field.isDataField() || field.isAutoIncrement())
        return true;
    const QString upper = field.fieldName().toUpper();
    if (rules.recordKeys) {
        // "ID" must match exactly, but "OTOID" anywhere counts: "MUSTERI_OTOID" is left out.
        if (upper == QLatin1String("ID") || upper.contains(QLatin1String("OTOID")))
            return true;
        // Only the first field is tested this way: "KARTID" at index 0 is left out, while the same
        // name at index 1 is written.
        if (field.index() == 0 && upper.contains(QLatin1String("ID")))
            return true;
    }
    if (rules.ignored.contains(field.fieldName(), Qt::CaseInsensitive))
        return true;
    // The caller's rule is optional; an empty function leaves the field in.
    return rules.excluded && rules.excluded(field);
}

std::vector<QVariant> CurrentRowValues(const db::DataSet &dataSet)
{
    std::vector<QVariant> values;
    // An empty list signals "no row", and CopyCurrentRecord relies on that to insert nothing.
    if (!dataSet.isActive() || dataSet.isEmpty())
        return values;
    values.reserve(size_t(dataSet.fieldCount()));
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        values.push_back(dataSet.fields(i)->value());
    return values;
}

std::vector<QVariant> NullRowValues(const db::DataSet &dataSet)
{
    // Default-constructed QVariants are null, so WriteCopiedValues skips every one of them.
    return std::vector<QVariant>(size_t(dataSet.fieldCount()));
}

void WriteCopiedValues(db::DataSet &dataSet, const std::vector<QVariant> &values,
                       const CopyRules &rules)
{
    // Auto-increment fields are known from the table's columns.
    if (!dataSet.updateTableName().trimmed().isEmpty())
        dataSet.tableInfo();
    // Values are matched to fields by position, not by name; a snapshot longer or shorter than the
    // field list is cut to the shorter one.
    const int n = std::min(dataSet.fieldCount(), int(values.size()));
    for (int i = 0; i < n; ++i) {
        db::Field *f = dataSet.fields(i);
        // Null values are skipped, so the new row keeps whatever the insert gave those fields.
        if (values[size_t(i)].isNull() || IsCopyExcluded(*f, rules))
            continue;
        f->setValue(values[size_t(i)]);
    }
}

bool CopyCurrentRecord(db::DataSet &dataSet, const CopyRules &rules)
{
    // The snapshot must come before insert, which moves the dataset to the new, empty row.
    const std::vector<QVariant> values = CurrentRowValues(dataSet);
    if (values.empty())
        return false;
    dataSet.insert();
    WriteCopiedValues(dataSet, values, rules);
    return true;
}

db::Field *FirstMissingField(const db::DataSet &dataSet, const QStringList &names,
                             bool emptyTextMissing)
{
    for (const QString &raw : names) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        db::Field *f = dataSet.findField(name);
        if (!f)
            continue;
        // The text is only read when emptyTextMissing is set; otherwise only null counts as
        // missing.
        if (f->isNull() || (emptyTextMissing && f->asString().isEmpty()))
            return f;
    }
    return nullptr;
}

QString DeleteFailureText(const std::exception &e, db::Connection &connection,
                          const QString &table, const QVariantMap &row)
{
    // Anything that is not a database error of the foreign-key kind keeps its own message.
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    if (!dbError || dbError->kind() != db::ErrorKind::ForeignKey)
        return exceptionText(e);
    QString referencing;
    try {
        referencing = db::referencingTable(connection, *dbError, table, row);
    } catch (const std::exception &) {
        // The catalogue could not be read: the failure's own message says what happened.
    }
    if (referencing.isEmpty())
        return exceptionText(e);
    return lang::Tr(QStringLiteral(
               "Silinen kayıtla ilişkili kayıtlar olduğu için kayıt silinemiyor! İlişkili tablo: "))
           + referencing;
}

QString ListDeleteFailed(const std::exception &e, core::TDDSet &list)
{
    // The focused row is read before the refresh below, which can move or replace it.
    QVariantMap row;
    if (list.isActive() && !list.isEmpty())
        for (int i = 0; i < list.fieldCount(); ++i)
            row.insert(list.fields(i)->fieldName(), list.fields(i)->value());
    // A list without a connection of its own is looked up on the main connection.
    db::Connection &c = list.connection() ? *list.connection() : core::MainConnection();
    QString text = DeleteFailureText(e, c, list.TableNameFind(), row);
    try {
        // Cached deletes are dropped first, so the refresh shows the rows the table still holds.
        if (list.cachedUpdates())
            list.cancelUpdates();
        list.refresh();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &again) {
        // A failure of the cleanup is appended after a CR, below the delete's own message.
        text += u'\r' + exceptionText(again);
    }
    return text;
}

bool OpenReconnecting(db::DataSet &dataSet, const std::function<void()> &open,
                      const std::function<void()> &reconnected)
{
    try {
        open();
        return false;
    } catch (const db::DbError &e) {
        // Only a lost connection is retried; any other database error goes straight to the caller.
        if (e.kind() != db::ErrorKind::ConnectionLost)
            throw;
    }
    db::Connection *c = dataSet.connection();
    if (!c)
        c = &core::MainConnection();
    // The dataset's own connection is reopened, or the main one when it has none.
    c->close();
    c->open();
    if (reconnected)
        reconnected();
    // The second open is not guarded, so its failure reaches the caller.
    open();
    return true;
}

} // namespace nv::forms
