#pragma once
// The data-access layer's XML persistence format of datasets: a schema part (one attribute type
// per column: name, data type, length, nullability) and a data part (one row element per
// record, values as attributes, a null as a missing attribute). Read without DTDs or entities;
// the binary form of the same layer is refused.
#include "platform/db/field_kind.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QIODevice;

namespace nv::db
{

class DataSet;

struct XmlColumn {
    QString name;      // the column's name
    QString attribute; // the attribute that holds its values in the rows (an XML name)
    FieldKind kind = FieldKind::WideString;
    int size = 0; // the length of a text column
    bool nullable = true;
    bool key = false;
};

struct XmlRowset {
    std::vector<XmlColumn> columns;
    std::vector<std::vector<QVariant>> rows; // one value per column, null where none
    // The column of that name (without case); -1 when there is none.
    int columnOf(const QString &name) const;
};

// Reads a rowset; `source` names it in errors (the file's path). Throws nv::Error with a clear
// text for a file in the binary form, with a DTD or an entity reference, not in this format,
// or with a value its column's type refuses.
XmlRowset readXmlRowset(QIODevice &in, const QString &source = {});
// The rowset of a file; a path that is no regular file (a folder, a device, a FIFO) or a file
// larger than MaxXmlRowsetFileBytes is refused (nv::FileRefused).
XmlRowset readXmlRowsetFile(const QString &path);

// Writes the rowset as UTF-8.
void writeXmlRowset(const XmlRowset &rowset, QIODevice &out);
// Writes the file whole or not at all.
void writeXmlRowsetFile(const XmlRowset &rowset, const QString &path);

// The data fields and rows of an open dataset (the rows its filter lets through, with the
// values they hold now).
XmlRowset rowsetOf(const DataSet &ds);
void saveDataSetXml(const DataSet &ds, const QString &path);

// Appends the rows to the open dataset: each row's values go into the dataset's writable data
// fields of the same name (without case), except auto-increment fields and those named in
// `keep` (values the dataset gives itself, such as a detail's master key); the rowset's other
// columns are left out. Each row is posted (kept as a change under cached updates). All or
// nothing: when a row fails, the rows added are taken back and the error is raised. Returns
// the number of rows added.
int appendXmlRowset(DataSet &ds, const XmlRowset &rowset, const QStringList &keep = {});
// Reads the file and appends its rows; a file that is refused changes nothing.
int loadDataSetXml(DataSet &ds, const QString &path, const QStringList &keep = {});

} // namespace nv::db
