#pragma once
// What the reader and the writer of the XML rowset format share: its namespaces, the one table
// of field kinds to its data types, and the text of a value.
#include "platform/db/xml_rowset.h"

namespace nv::db::xmlrowset
{

inline const QString kSchemaNs = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
inline const QString kTypeNs = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
inline const QString kRowsetNs = QStringLiteral("urn:schemas-microsoft-com:rowset");
inline const QString kRowNs = QStringLiteral("#RowsetSchema");

// The data type of a column as the format writes it.
struct TypeInfo {
    QString type;   // dt:type
    QString dbType; // rs:dbtype, empty when none
    int maxLength = 0;
    int precision = 0;
    int scale = -1;
    bool fixedLength = false;
    bool isLong = false;
};

TypeInfo typeOf(FieldKind kind, int size);
// The kind of a column from its data type; `autoIncrement` turns an integer into AutoInc.
FieldKind kindOf(const QString &type, const QString &dbType, bool isLong, bool autoIncrement);

QString valueText(FieldKind kind, const QVariant &value);
// The value of an attribute's text; false when the kind refuses it.
bool parseValue(FieldKind kind, const QString &text, QVariant *value);

} // namespace nv::db::xmlrowset
