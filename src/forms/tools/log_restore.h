#pragma once
// Putting a deleted record back from its LOG row: the content text (one "NAME : value" line per
// field, as the dataset's audit and the second window's LogTut write it) becomes one INSERT.
#include <QString>

namespace nv::db {
class Connection;
}

namespace nv::forms {

// The INSERT that restores the record of `content` into `table` on `connection`. The table must
// be one of the connection's tables (its stored spelling is used, quoted); its columns come
// from the catalogue. Auto-increment and generated columns, empty values and masked secrets
// are left out. Throws nv::Error with the reason when the table is unknown or a value cannot
// be read for its column.
QString RestoreInsertStatement(db::Connection &connection, const QString &table,
                               const QString &content);

} // namespace nv::forms
