/*
 * Parses the XML rowset format in one pass with QXmlStreamReader. readXmlRowset first peeks at the
 * head of the device to refuse input that is not XML. A Reader then walks the stream, with flags
 * that record where it stands (schema, row type, column, data, original, delete), building columns
 * from the schema and rows from the data. The schema must come once and before any data. Each
 * column is indexed by its attribute name and flagged as base64 or not. Changed rows are merged
 * over their originals, deleted rows are dropped, and every refusal throws Error with the source
 * named.
 */
#include "platform/db/xml_rowset_types.h"
#include "platform/error.h"
#include "platform/outside_file.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <cerrno>

namespace nv::db
{

using namespace xmlrowset;

namespace {

QString named(const QString &source)
{
    // Suffix for error texts: empty when there is no source, else the path in parentheses with the
    // platform's separators.
    return source.isEmpty() ? QString()
                            : QStringLiteral(" (") + QDir::toNativeSeparators(source) + u')';
}

// The binary form starts with no markup; an XML file starts with '<' (after a byte-order mark
// and white space). A UTF-16 file has its mark.
void refuseBinary(const QByteArray &head, const QString &source)
{
    // UTF-16 byte-order marks pass at once; the XML reader decodes them itself.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return;
    qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    if (i < head.size() && head[i] == '<')
        return;
    // Not markup: a control byte other than tab or a line end marks the binary form and gets its
    // own message, while other text gets the general one. Example: a head starting with a zero
    // byte hits the first throw, "abc" the second, and an empty head the second.
    for (const char c : head)
        if (uchar(c) < 0x20 && c != '\t' && c != '\r' && c != '\n')
            throw Error(QStringLiteral("İkili (ADTG) biçimindeki kayıt kümesi dosyaları okunamaz; "
                                       "dosya XML biçiminde kaydedilmelidir") +
                        named(source));
    throw Error(QStringLiteral("Dosya bir XML kayıt kümesi değil") + named(source));
}

bool isTrue(const QStringView v)
{
    // Only "true" in any case or "1" count; any other text, the empty one included, is not true,
    // and isFalse below is its mirror, so a value such as "yes" is neither.
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}
bool isFalse(const QStringView v)
{
    return v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || v == QLatin1String("0");
}

// The data type attributes of a column, from its attribute type or its datatype element.
struct TypeAttributes {
    QString type, dbType;
    int maxLength = 0;
    bool isLong = false;
    bool notNull = false;

    // Only attributes that are present are copied, so reading the AttributeType's attributes and
    // then its datatype element lets the inner element override the outer one.
    void read(const QXmlStreamAttributes &a)
    {
        if (a.hasAttribute(kTypeNs, QStringLiteral("type")))
            type = a.value(kTypeNs, QStringLiteral("type")).toString();
        if (a.hasAttribute(kRowsetNs, QStringLiteral("dbtype")))
            dbType = a.value(kRowsetNs, QStringLiteral("dbtype")).toString();
        if (a.hasAttribute(kTypeNs, QStringLiteral("maxLength")))
            maxLength = a.value(kTypeNs, QStringLiteral("maxLength")).toInt();
        if (a.hasAttribute(kRowsetNs, QStringLiteral("long")))
            isLong = isTrue(a.value(kRowsetNs, QStringLiteral("long")));
        if (a.hasAttribute(kRowsetNs, QStringLiteral("maybenull")))
            notNull = isFalse(a.value(kRowsetNs, QStringLiteral("maybenull")));
    }
};

class Reader
{
public:
    Reader(QIODevice &in, const QString &source) : m_xml(&in), m_source(source)
    {
        // With namespace processing, elements are matched by namespace URI rather than by prefix,
        // so any prefixes a writer chose read alike.
        m_xml.setNamespaceProcessing(true);
    }

    XmlRowset run()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            // refuse never returns, so these cases do not fall through to the next one.
            case QXmlStreamReader::DTD:
                refuse(QStringLiteral("DTD içeren XML dosyası okunmaz"));
            case QXmlStreamReader::EntityReference:
                refuse(QStringLiteral("Varlık (entity) başvurusu içeren XML dosyası okunmaz"));
            case QXmlStreamReader::StartElement:
                startElement();
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            default:
                break;
            }
        }
        // A malformed document ends the loop at its first error, which is reported with its line
        // and column.
        if (m_xml.hasError())
            refuse(QStringLiteral("XML dosyası okunamadı, satır %1 sütun %2: %3")
                       .arg(m_xml.lineNumber())
                       .arg(m_xml.columnNumber())
                       .arg(m_xml.errorString()));
        // A document without a Schema element would have no columns and is refused.
        if (!m_schemaSeen)
            refuse(QStringLiteral("Dosyada kayıt kümesi şeması yok"));
        return std::move(m_rowset);
    }

private:
    [[noreturn]] void refuse(const QString &text) { throw Error(text + named(m_source)); }

    bool is(const QString &ns, const char *name) const
    {
        return m_xml.namespaceUri() == ns && m_xml.name() == QLatin1String(name);
    }

    void startElement()
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        // The flags form a nesting: ElementType counts only inside the Schema, AttributeType only
        // inside the row type, datatype only inside an open column, and rows only inside data.
        if (is(kSchemaNs, "Schema")) {
            // One schema, before the data: every row holds a value for each of its columns.
            if (m_schemaSeen)
                refuse(QStringLiteral("Dosyada ikinci bir kayıt kümesi şeması var (satır %1)")
                           .arg(m_xml.lineNumber()));
            m_inSchema = true;
            m_schemaSeen = true;
        } else if (m_inSchema && is(kSchemaNs, "ElementType")) {
            // The row type's name becomes the element name that data rows must carry, in place of
            // the default "row".
            m_rowName = a.value(QStringLiteral("name")).toString();
            m_inRowType = true;
        } else if (m_inRowType && is(kSchemaNs, "AttributeType")) {
            startColumn(a);
        } else if (m_inColumn && is(kSchemaNs, "datatype")) {
            m_type.read(a);
        } else if (is(kRowsetNs, "data")) {
            if (!m_schemaSeen)
                refuse(QStringLiteral("Dosyada kayıt kümesi şeması verilerden önce gelmeli"));
            m_inData = true;
            m_dataSeen = true;
        } else if (m_inData && is(kRowsetNs, "original")) {
            m_inOriginal = true;
        } else if (m_inData && is(kRowsetNs, "delete")) {
            m_inDelete = true;
        } else if (m_inData && m_xml.namespaceUri() == kRowNs && m_xml.name() == m_rowName) {
            row(a);
        }
    }

    void endElement()
    {
        // End tags clear the flags unconditionally; the AttributeType end acts only for an open
        // column, so a stray one cannot add a column.
        if (is(kSchemaNs, "Schema")) {
            m_inSchema = false;
        } else if (is(kSchemaNs, "ElementType")) {
            m_inRowType = false;
        } else if (m_inColumn && is(kSchemaNs, "AttributeType")) {
            endColumn();
        } else if (is(kRowsetNs, "data")) {
            m_inData = false;
        } else if (is(kRowsetNs, "original")) {
            m_inOriginal = false;
        } else if (is(kRowsetNs, "delete")) {
            m_inDelete = false;
        } else if (is(kRowsetNs, "update")) {
            // The end of an update clears the stored original, so the next changed row starts
            // again from all-null values.
            m_original.clear();
        }
    }

    // A column once rows were read would leave them short of a value: the schema comes first.
    void refuseColumnAfterData()
    {
        if (m_dataSeen)
            refuse(QStringLiteral("Kayıt kümesi şemasının bir sütunu verilerden sonra geliyor "
                                  "(satır %1)")
                       .arg(m_xml.lineNumber()));
    }

    void startColumn(const QXmlStreamAttributes &a)
    {
        refuseColumnAfterData();
        XmlColumn c;
        // attribute is the XML name used in the rows, and rs:name, when present, is the real
        // column name: an attribute c3 with rs:name "Order No" names the column "Order No".
        c.attribute = a.value(QStringLiteral("name")).toString();
        c.name = a.hasAttribute(kRowsetNs, QStringLiteral("name"))
                     ? a.value(kRowsetNs, QStringLiteral("name")).toString()
                     : c.attribute;
        if (c.attribute.isEmpty())
            refuse(QStringLiteral("Kayıt kümesinin bir sütununun adı yok (satır %1)")
                       .arg(m_xml.lineNumber()));
        // Duplicates are refused so that each attribute maps to exactly one column index.
        if (m_attributeIndex.contains(c.attribute))
            refuse(QStringLiteral("'%1' sütunu iki kez tanımlı").arg(c.attribute));
        // nullable stays true unless it is given as false.
        if (a.hasAttribute(kRowsetNs, QStringLiteral("nullable")))
            c.nullable = !isFalse(a.value(kRowsetNs, QStringLiteral("nullable")));
        c.key = isTrue(a.value(kRowsetNs, QStringLiteral("keycolumn")));
        // m_autoIncrement and m_type hold the open column's attributes until its end tag, where
        // its kind is decided; m_type is reset so that a previous column's datatype cannot leak
        // in.
        m_autoIncrement = isTrue(a.value(kRowsetNs, QStringLiteral("autoincrement")));
        m_type = {};
        m_type.read(a);
        m_column = c;
        m_inColumn = true;
    }

    void endColumn()
    {
        refuseColumnAfterData();
        m_inColumn = false;
        XmlColumn c = m_column;
        c.kind = kindOf(m_type.type, m_type.dbType, m_type.isLong, m_autoIncrement);
        // Only fixed-size text kinds take maxLength as their size; memos and Guid keep 0.
        if (isTextKind(c.kind) && !isMemoKind(c.kind) && c.kind != FieldKind::Guid)
            c.size = m_type.maxLength;
        if (m_type.notNull)
            c.nullable = false;
        // The index is the size before push_back, so it equals the column's position, and m_base64
        // grows in the same order, so m_base64[i] belongs to column i.
        m_attributeIndex.insert(c.attribute, int(m_rowset.columns.size()));
        // bin.base64 maps to Blob, whose parseValue expects hex, so such columns are decoded
        // separately in row().
        m_base64 << (m_type.type.compare(QLatin1String("bin.base64"), Qt::CaseInsensitive) == 0);
        m_rowset.columns.push_back(c);
    }

    void row(const QXmlStreamAttributes &a)
    {
        // Rows inside a delete element are read past and never stored.
        if (m_inDelete)
            return;
        // A changed row holds only what changed: the rest is its original.
        std::vector<QVariant> values = m_original.empty()
                                           ? std::vector<QVariant>(m_rowset.columns.size())
                                           : m_original;
        for (const QXmlStreamAttribute &attr : a) {
            // Qualified attributes are not column values; only unqualified names are looked up in
            // the schema.
            if (!attr.namespaceUri().isEmpty())
                continue;
            const auto it = m_attributeIndex.constFind(attr.name().toString());
            if (it == m_attributeIndex.cend())
                continue; // not in the schema: left out, as the format says
            const XmlColumn &c = m_rowset.columns[size_t(*it)];
            const QString text = attr.value().toString();
            QVariant v;
            bool ok;
            if (m_base64[*it]) {
                // AbortOnBase64DecodingErrors makes invalid text fail instead of decoding partly,
                // so ok turns false and the row is refused.
                const auto decoded = QByteArray::fromBase64Encoding(
                    text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                ok = bool(decoded);
                v = decoded.decoded;
            } else {
                ok = parseValue(c.kind, text, &v);
            }
            // The error quotes at most the first 40 characters of the bad text.
            if (!ok)
                refuse(QStringLiteral("'%1' sütununun değeri okunamadı (satır %2): '%3'")
                           .arg(c.name)
                           .arg(m_xml.lineNumber())
                           .arg(text.left(40)));
            // Columns that a row leaves out stay null, or keep the original's value for a changed
            // row.
            values[size_t(*it)] = v;
        }
        // Inside original, the row is kept as the base for the next one: an original {1, "a",
        // null} followed by a changed row giving only the second column as "b" yields {1, "b",
        // null}.
        if (m_inOriginal)
            m_original = std::move(values);
        else
            m_rowset.rows.push_back(std::move(values));
    }

    QXmlStreamReader m_xml;
    QString m_source;
    XmlRowset m_rowset;
    QHash<QString, int> m_attributeIndex;
    QList<bool> m_base64;
    QString m_rowName = QStringLiteral("row");
    XmlColumn m_column;
    TypeAttributes m_type;
    bool m_autoIncrement = false;
    std::vector<QVariant> m_original;
    bool m_schemaSeen = false, m_inSchema = false, m_inRowType = false, m_inColumn = false;
    bool m_inData = false, m_inOriginal = false, m_inDelete = false, m_dataSeen = false;
};

} // namespace

XmlRowset readXmlRowset(QIODevice &in, const QString &source)
{
    // peek leaves the bytes in the device, so the Reader still starts from the beginning.
    refuseBinary(in.peek(512), source);
    return Reader(in, source).run();
}

XmlRowset readXmlRowsetFile(const QString &path)
{
    QFile f(path);
    // A refused or unopenable file throws before any byte is read.
    if (!openOutsideFile(f, MaxXmlRowsetFileBytes))
        throw Error(QStringLiteral("Dosya açılamadı: %1 (%2)")
                        .arg(QDir::toNativeSeparators(path), qt_error_string(ENOENT)));
    return readXmlRowset(f, path);
}

} // namespace nv::db
