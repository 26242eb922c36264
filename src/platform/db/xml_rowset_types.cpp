/*
 * Holds what the reader and the writer share about types and values. typeOf maps a field kind to
 * the data type, length, precision and scale written in the schema. kindOf maps the schema's type
 * names back to a kind. valueText writes a value as attribute text, and parseValue reads it back.
 * Numbers go through QString's locale-independent conversions and dates through fixed ISO forms,
 * so a file reads back the same whatever the user's locale.
 */
#include "platform/db/xml_rowset_types.h"

#include <QDateTime>
#include <QLocale>

namespace nv::db
{

int XmlRowset::columnOf(const QString &name) const
{
    // Compares the column's name, not its attribute, without case; when two names differ only by
    // case, the first wins.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace xmlrowset
{

namespace {
// parseTime puts every time value on this date, so only the time part of such a QDateTime carries
// meaning.
const QDate kTimeDay(1899, 12, 30); // the day of a time value
}

TypeInfo typeOf(FieldKind kind, int size)
{
    // A text column without a size (0 or less) is given 255 as its length.
    const int text = size > 0 ? size : 255;
    switch (kind) {
    case FieldKind::String:
        return {"string", "str", text};
    case FieldKind::Memo:
        // The braced lists follow TypeInfo's member order (type, dbType, maxLength, precision,
        // scale, fixedLength, isLong): Memo here is a "string" with dbtype "str" flagged long.
        return {"string", "str", 2147483647, 0, -1, false, true};
    case FieldKind::WideMemo:
        return {"string", {}, 1073741823, 0, -1, false, true};
    case FieldKind::Smallint:
        return {"i2", {}, 2, 5, -1, true};
    case FieldKind::Word:
        return {"ui2", {}, 2, 5, -1, true};
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        return {"int", {}, 4, 10, -1, true};
    case FieldKind::Largeint:
        return {"i8", {}, 8, 19, -1, true};
    case FieldKind::Boolean:
        return {"boolean", {}, 2, 0, -1, true};
    case FieldKind::Float:
        return {"float", {}, 8, 15, -1, true};
    case FieldKind::Currency:
        return {"number", "currency", 8, 19, -1, true};
    case FieldKind::BCD:
        return {"number", "numeric", 19, 19, 4, true};
    case FieldKind::FMTBcd:
        return {"number", "decimal", 19, 19, 4, true};
    case FieldKind::Date:
        return {"date", {}, 6, 0, -1, true};
    case FieldKind::Time:
        return {"time", {}, 6, 0, -1, true};
    case FieldKind::DateTime:
        return {"dateTime", "timestamp", 16, 19, 0, true};
    case FieldKind::Blob:
        return {"bin.hex", {}, 2147483647, 0, -1, false, true};
    case FieldKind::Guid:
        return {"uuid", {}, 16, 0, -1, true};
    case FieldKind::WideString:
    case FieldKind::Unknown:
        break;
    }
    // WideString and Unknown get "string" with no dbtype, which kindOf, seeing no "str", turns
    // back into WideString.
    return {"string", {}, text};
}

FieldKind kindOf(const QString &typeName, const QString &dbTypeName, bool isLong,
                 bool autoIncrement)
{
    // Names are lowered, so the "dateTime" that typeOf writes matches "datetime" below.
    const QString t = typeName.toLower();
    const QString db = dbTypeName.toLower();
    // Currency is checked first because a currency column's type is "number", which would
    // otherwise become BCD.
    if (db == QLatin1String("currency") || t == QLatin1String("fixed.14.4"))
        return FieldKind::Currency;
    if (t == QLatin1String("i1") || t == QLatin1String("ui1") || t == QLatin1String("i2"))
        return FieldKind::Smallint;
    if (t == QLatin1String("ui2"))
        return FieldKind::Word;
    if (t == QLatin1String("int") || t == QLatin1String("i4"))
        return autoIncrement ? FieldKind::AutoInc : FieldKind::Integer;
    if (t == QLatin1String("ui4") || t == QLatin1String("i8") || t == QLatin1String("ui8"))
        return FieldKind::Largeint;
    if (t == QLatin1String("boolean"))
        return FieldKind::Boolean;
    if (t == QLatin1String("float") || t == QLatin1String("r8") || t == QLatin1String("r4"))
        return FieldKind::Float;
    if (t == QLatin1String("number"))
        return db == QLatin1String("decimal") ? FieldKind::FMTBcd : FieldKind::BCD;
    if (t == QLatin1String("date"))
        return FieldKind::Date;
    if (t == QLatin1String("time") || t == QLatin1String("time.tz"))
        return FieldKind::Time;
    if (t == QLatin1String("datetime") || t == QLatin1String("datetime.tz"))
        return FieldKind::DateTime;
    if (t == QLatin1String("uuid"))
        return FieldKind::Guid;
    if (t == QLatin1String("bin.hex") || t == QLatin1String("bin.base64"))
        return FieldKind::Blob;
    // Strings, and columns without a type: texts.
    const bool narrow = db == QLatin1String("str");
    if (isLong)
        return narrow ? FieldKind::Memo : FieldKind::WideMemo;
    return narrow ? FieldKind::String : FieldKind::WideString;
}

QString valueText(FieldKind kind, const QVariant &value)
{
    if (isIntegerKind(kind))
        return QString::number(value.toLongLong());
    if (kind == FieldKind::Float) // may take an exponent
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // Other float kinds are written in fixed notation without an exponent, so 0.00001 becomes
    // "0.00001" rather than "1e-05".
    if (isFloatKind(kind))
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    if (kind == FieldKind::Boolean)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isDateKind(kind)) {
        const QDateTime dt = value.toDateTime();
        if (kind == FieldKind::Date)
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        // Milliseconds are written only when non-zero: 12:30:00.250 gives "12:30:00.250", 12:30:00
        // gives "12:30:00".
        const QString time = dt.time().msec() ? QStringLiteral("HH:mm:ss.zzz")
                                              : QStringLiteral("HH:mm:ss");
        if (kind == FieldKind::Time)
            return dt.time().toString(time);
        return dt.toString(QStringLiteral("yyyy-MM-dd'T'") + time);
    }
    if (kind == FieldKind::Blob)
        return QString::fromLatin1(value.toByteArray().toHex());
    return value.toString();
}

namespace {
bool parseDateTime(const QString &s, QDateTime *out)
{
    // Tries a full ISO date and time first, then a date alone, which is taken at midnight.
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid())
            return false;
        dt = QDateTime(d, QTime(0, 0));
    }
    // A time with a zone is shown in local time, as the layer keeps every date.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    *out = dt;
    return true;
}

bool parseTime(const QString &s, QDateTime *out)
{
    QString t = s;
    if (t.contains(u'T')) // a time written as a date and time
        t = t.section(u'T', 1);
    QTime time = QTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid())
        return false;
    *out = QDateTime(kTimeDay, time);
    return true;
}

bool isHex(const QString &s)
{
    // An odd length or any non-hex character fails; an empty text passes and gives an empty array.
    if (s.size() % 2)
        return false;
    for (const QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}
} // namespace

bool parseValue(FieldKind kind, const QString &text, QVariant *value)
{
    // Text kinds keep their spaces, while other kinds are trimmed, so " 42 " reads as the integer
    // 42.
    const QString s = isTextKind(kind) ? text : text.trimmed();
    bool ok = true;
    if (isIntegerKind(kind)) {
        // toLongLong fails on overflow or stray characters, which leaves ok false.
        const qint64 n = s.toLongLong(&ok);
        *value = n;
    } else if (isFloatKind(kind)) {
        const double d = s.toDouble(&ok); // the C locale: '.' before the fraction
        *value = d;
    } else if (kind == FieldKind::Boolean) {
        if (s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            *value = true;
        else if (s == QLatin1String("0") ||
                 s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            *value = false;
        else
            ok = false;
    } else if (isDateKind(kind)) {
        QDateTime dt;
        ok = kind == FieldKind::Time ? parseTime(s, &dt) : parseDateTime(s, &dt);
        // A Date keeps only its day; any time given is dropped to midnight.
        if (ok && kind == FieldKind::Date)
            dt = QDateTime(dt.date(), QTime(0, 0));
        *value = dt;
    } else if (kind == FieldKind::Blob) {
        ok = isHex(s);
        *value = QByteArray::fromHex(s.toLatin1());
    } else {
        *value = text;
    }
    return ok;
}

} // namespace xmlrowset
} // namespace nv::db
