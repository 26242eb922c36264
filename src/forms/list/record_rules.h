#pragma once
// Record rules the two list windows share: what a copied record leaves out, the mandatory-field
// check, and the list's opening again after a lost connection. Value snapshots are as long as
// the dataset has fields.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <vector>

namespace nv::core {
class TDDSet;
} // namespace nv::core

namespace nv::db {
class Connection;
class DataSet;
class Field;
} // namespace nv::db

namespace nv::forms {

// What a copy writes into the new row.
struct CopyRules
{
    // A whole record: besides the fields no copy writes, also "ID", names holding "OTOID" and a
    // first field whose name holds "ID" (names in upper case). Off for a detail row.
    bool recordKeys = true;
    // Further names left out (compared without case, as SQL names are).
    QStringList ignored;
    // A further rule of the caller; true leaves the field out.
    std::function<bool(const db::Field &)> excluded;
};

// No copy writes calculated, lookup or auto-increment fields.
bool IsCopyExcluded(const db::Field &field, const CopyRules &rules = {});

// The current row's values, one per field; an empty list when the dataset has no row.
std::vector<QVariant> CurrentRowValues(const db::DataSet &dataSet);
// One null per field.
std::vector<QVariant> NullRowValues(const db::DataSet &dataSet);

// Copies the current row: takes its values, inserts a row and writes into it every value that
// is not null and whose field the rules do not leave out. False (and nothing inserted) when the
// dataset has no row.
bool CopyCurrentRecord(db::DataSet &dataSet, const CopyRules &rules = {});
// Writes taken values into the row being inserted or edited, by the same rules.
void WriteCopiedValues(db::DataSet &dataSet, const std::vector<QVariant> &values,
                       const CopyRules &rules = {});

// The first of `names`, in order, that is a field of the dataset and holds no value (null, or
// with `emptyTextMissing` also an empty text); null when every named field has one. Names are
// trimmed; one that names no field is passed over.
db::Field *FirstMissingField(const db::DataSet &dataSet, const QStringList &names,
                             bool emptyTextMissing = false);

// The message of a failed delete of `table`'s rows on the connection: a reference conflict
// (told by the error's kind) names the table whose rows still refer to them, "Silinen kayıtla
// ilişkili kayıtlar olduğu için kayıt silinemiyor! İlişkili tablo: " translated and the table;
// `row` (the deleted row's values by column name) narrows the tables looked at. Any other
// failure, or a conflict no table accounts for, gives its own message.
QString DeleteFailureText(const std::exception &e, db::Connection &connection,
                          const QString &table, const QVariantMap &row = {});

// After a failed delete of a list's rows: the failure's text (DeleteFailureText, with the
// focused row), the cached deletes dropped and the list read again, so that it shows what the
// table holds; a failure of that is added to the text.
QString ListDeleteFailed(const std::exception &e, core::TDDSet &list);

// Runs `open`; when it fails because the connection was lost (told by the error's kind), the
// dataset's connection is closed and opened again, `reconnected` runs and `open` runs once more;
// any other failure, and a failure of the second run, goes to the caller. True when it
// reconnected.
bool OpenReconnecting(db::DataSet &dataSet, const std::function<void()> &open,
                      const std::function<void()> &reconnected = {});

} // namespace nv::forms
