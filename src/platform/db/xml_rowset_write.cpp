/*
 * Writes a rowset in the XML rowset format with QXmlStreamWriter. The schema declares one
 * AttributeType per column, with its datatype from typeOf. The data element then holds one empty
 * row element per record, whose attributes carry the non-null values as valueText gives them. Each
 * column gets an attribute name that is an XML name and unique in the schema, with the real name
 * in rs:name when the two differ, which the reader turns back into the column's name.
 * writeXmlRowsetFile goes through QSaveFile, so a failed write leaves an existing file as it was.
 */
#include "platform/db/xml_rowset_types.h"
#include "platform/error.h"

#include <QDir>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace nv::db
{

using namespace xmlrowset;

namespace {
// A column name that may stand as an attribute name; others get an alias.
bool isXmlName(const QString &name)
{
    // Names starting with "xml" in any case are reserved by XML and not used.
    if (name.isEmpty() || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool start = c.isLetter() || c == u'_';
        // A letter or underscore may start the name, and digits, '-' and '.' may follow; so
        // "Order_No" passes while "Order No" or "2nd" fails.
        if (!start && !(i > 0 && (c.isDigit() || c == u'-' || c == u'.')))
            return false;
    }
    return true;
}

QString attributeName(const XmlColumn &c, int index)
{
    // Prefers the stored attribute, then the name, then c plus the index: column 3 named "Order
    // No" with no attribute gets "c3".
    if (!c.attribute.isEmpty() && isXmlName(c.attribute))
        return c.attribute;
    return isXmlName(c.name) ? c.name : QStringLiteral("c%1").arg(index);
}
} // namespace

void writeXmlRowset(const XmlRowset &rowset, QIODevice &out)
{
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeNamespace(kSchemaNs, QStringLiteral("s"));
    w.writeNamespace(kTypeNs, QStringLiteral("dt"));
    w.writeNamespace(kRowsetNs, QStringLiteral("rs"));
    w.writeNamespace(kRowNs, QStringLiteral("z"));
    w.writeStartElement(QStringLiteral("xml"));
    w.writeStartElement(kSchemaNs, QStringLiteral("Schema"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    w.writeStartElement(kSchemaNs, QStringLiteral("ElementType"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    w.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    QStringList attributes;
    for (size_t i = 0; i < rowset.columns.size(); ++i) {
        const XmlColumn &c = rowset.columns[i];
        QString attr = attributeName(c, int(i));
        // A name already given, such as two columns that carry the same stored attribute, is
        // replaced by c plus the index.
        if (attributes.contains(attr))
            attr = QStringLiteral("c%1").arg(i);
        attributes << attr;
        w.writeStartElement(kSchemaNs, QStringLiteral("AttributeType"));
        w.writeAttribute(QStringLiteral("name"), attr);
        if (attr != c.name)
            w.writeAttribute(kRowsetNs, QStringLiteral("name"), c.name);
        // rs:number is the column's position counted from 1.
        w.writeAttribute(kRowsetNs, QStringLiteral("number"), QString::number(i + 1));
        if (c.nullable)
            w.writeAttribute(kRowsetNs, QStringLiteral("nullable"), QStringLiteral("true"));
        if (c.key)
            w.writeAttribute(kRowsetNs, QStringLiteral("keycolumn"), QStringLiteral("true"));
        // The autoincrement flag lets the reader's kindOf turn an "int" back into AutoInc.
        if (c.kind == FieldKind::AutoInc)
            w.writeAttribute(kRowsetNs, QStringLiteral("autoincrement"), QStringLiteral("true"));
        w.writeAttribute(kRowsetNs, QStringLiteral("write"), QStringLiteral("true"));
        const TypeInfo t = typeOf(c.kind, c.size);
        w.writeEmptyElement(kSchemaNs, QStringLiteral("datatype"));
        w.writeAttribute(kTypeNs, QStringLiteral("type"), t.type);
        if (!t.dbType.isEmpty())
            w.writeAttribute(kRowsetNs, QStringLiteral("dbtype"), t.dbType);
        w.writeAttribute(kTypeNs, QStringLiteral("maxLength"), QString::number(t.maxLength));
        if (t.scale >= 0)
            w.writeAttribute(kRowsetNs, QStringLiteral("scale"), QString::number(t.scale));
        if (t.precision > 0)
            w.writeAttribute(kRowsetNs, QStringLiteral("precision"), QString::number(t.precision));
        if (t.fixedLength)
            w.writeAttribute(kRowsetNs, QStringLiteral("fixedlength"), QStringLiteral("true"));
        if (t.isLong)
            w.writeAttribute(kRowsetNs, QStringLiteral("long"), QStringLiteral("true"));
        // maybenull false is written alongside the omitted nullable; the reader takes either as
        // not nullable.
        if (!c.nullable)
            w.writeAttribute(kRowsetNs, QStringLiteral("maybenull"), QStringLiteral("false"));
        w.writeEndElement(); // AttributeType
    }
    w.writeEmptyElement(kSchemaNs, QStringLiteral("extends"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    w.writeEndElement(); // ElementType
    w.writeEndElement(); // Schema
    w.writeStartElement(kRowsetNs, QStringLiteral("data"));
    for (const auto &row : rowset.rows) {
        w.writeEmptyElement(kRowNs, QStringLiteral("row"));
        // A row shorter than the columns stops at its end, and null values are left out, which the
        // reader reads back as null.
        for (size_t i = 0; i < rowset.columns.size() && i < row.size(); ++i)
            if (!row[i].isNull())
                w.writeAttribute(attributes[qsizetype(i)],
                                 valueText(rowset.columns[i].kind, row[i]));
    }
    w.writeEndElement(); // data
    w.writeEndElement(); // xml
    w.writeEndDocument();
    // A failed write to the device shows up only here, as the writer's error state.
    if (w.hasError())
        throw Error(QStringLiteral("XML kayıt kümesi yazılamadı"));
}

void writeXmlRowsetFile(const XmlRowset &rowset, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit; if
    // writeXmlRowset throws, f is destroyed without commit and the target stays untouched.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Dosya yazılamadı: %1 (%2)")
                        .arg(QDir::toNativeSeparators(path), f.errorString()));
    writeXmlRowset(rowset, f);
    if (!f.commit())
        throw Error(QStringLiteral("Dosya yazılamadı: %1 (%2)")
                        .arg(QDir::toNativeSeparators(path), f.errorString()));
}

} // namespace nv::db
