/*
 * Converts field values between the forms drivers return, the typed forms the dataset keeps and
 * the texts shown to users. normalized turns text, date and flag values into typed ones, using a
 * date maker chosen by the caller: plain QDateTime here, LocalDates for a fetch. sameValue
 * compares by field kind on top of it. Field's accessors read through the owning dataset's current
 * row, and they write through setCurrentValue after coerce has checked and converted the input.
 * Display texts put the day first in dates and use a comma as the decimal separator.
 */
#include "platform/db/dataset.h"

#include "platform/db/local_dates.h"
#include "platform/text/formats.h"

namespace nv::db
{

namespace
{
// The local date-time of a date and a time: Qt's own, or the maker's of a read.
struct PlainDates {
    QDateTime make(QDate d, QTime t) const { return QDateTime(d, t); }
};

template <class Dates>
QDateTime parseDateText(const QString &s, Dates &dates)
{
    // The layer's own form, what every date of a SQLite file holds, read directly: the format
    // parser costs more than reading the row.
    if (WallTime w; readStoredForm(s, &w))
        return dates.make(w.date, w.time);
    const QString t = s.trimmed();
    // The remaining forms are tried in order and the first valid parse wins; text of only
    // year-month-day fails the three date-time forms and becomes midnight of that day.
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) {
        // A time alone gets the fixed date 1899-12-30, the same date normalized gives a QTime.
        const QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        if (tm.isValid())
            dt = QDateTime(QDate(1899, 12, 30), tm);
    }
    return dt;
}

template <class Dates>
QVariant normalized(FieldKind kind, const QVariant &raw, Dates &dates)
{
    if (raw.isNull())
        return QVariant();
    // A date a fetch read without making it.
    if (raw.metaType() == QMetaType::fromType<WallTime>()) {
        const auto *w = static_cast<const WallTime *>(raw.constData());
        return dates.make(w->date, w->time);
    }
    if (isDateKind(kind)) {
        if (raw.typeId() == QMetaType::QDateTime)
            return raw;
        if (raw.typeId() == QMetaType::QDate)
            return dates.make(raw.toDate(), QTime(0, 0));
        if (raw.typeId() == QMetaType::QTime)
            return dates.make(QDate(1899, 12, 30), raw.toTime());
        const QDateTime dt = parseDateText(raw.toString(), dates);
        // Unparseable text is returned unchanged, not as null.
        return dt.isValid() ? QVariant(dt) : raw;
    }
    // A non-bool value is true only as '1', 'true' in any case, or a lowercase 't'; 'T' and 2 give
    // false.
    if (kind == FieldKind::Boolean && raw.typeId() != QMetaType::Bool)
        return raw.toString() == QLatin1String("1") ||
               raw.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               raw.toString() == QLatin1String("t");
    // Text that is not a whole number stays text: '12.5' for an integer field is kept as a string.
    if (isIntegerKind(kind) && raw.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = raw.toString().toLongLong(&ok);
        return ok ? QVariant(n) : raw;
    }
    if (isFloatKind(kind) && raw.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = raw.toString().toDouble(&ok);
        return ok ? QVariant(d) : raw;
    }
    return raw;
}
} // namespace

QVariant normalizeValue(FieldKind kind, const QVariant &raw)
{
    // Without a LocalDates, dates are built by Qt directly.
    PlainDates dates;
    return normalized(kind, raw, dates);
}

QVariant normalizeValue(FieldKind kind, const QVariant &raw, LocalDates &dates)
{
    return normalized(kind, raw, dates);
}

void normalizeInPlace(FieldKind kind, QVariant &value, LocalDates &dates)
{
    // What normalized() returns as it came: nulls, dates made, numbers and flags as numbers.
    const int t = value.typeId();
    // Example: an integer field holding a qint64 returns at once while one holding '42' is
    // converted; a date field holding a QDate still goes through.
    if (isDateKind(kind) ? t == QMetaType::QDateTime
                         : kind == FieldKind::Boolean ? t == QMetaType::Bool
                                                      : t != QMetaType::QString)
        return;
    if (value.isNull())
        return;
    value = normalized(kind, value, dates);
}

bool sameValue(FieldKind kind, const QVariant &a, const QVariant &b)
{
    // Two nulls are equal, and null never equals a value.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isIntegerKind(kind))
        return a.toLongLong() == b.toLongLong();
    if (isFloatKind(kind))
        return a.toDouble() == b.toDouble();
    if (kind == FieldKind::Boolean)
        return a.toBool() == b.toBool();
    // Dates compare after normalizing, so a QDate equals the date-time at its midnight.
    if (isDateKind(kind))
        return normalizeValue(kind, a).toDateTime() == normalizeValue(kind, b).toDateTime();
    if (kind == FieldKind::Blob)
        return a.toByteArray() == b.toByteArray();
    // Every other kind compares as text.
    return a.toString() == b.toString();
}

// --- Field -----------------------------------------------------------------------------------

namespace
{
// The texts of a Boolean field's display values "true;false"; without a ';' false is empty.
std::pair<QString, QString> booleanTexts(const QString &displayValues)
{
    // Example: 'On;Off' gives On and Off, and 'On' alone gives On and an empty text.
    const int at = int(displayValues.indexOf(u';'));
    if (at < 0)
        return {displayValues, QString()};
    return {displayValues.left(at), displayValues.mid(at + 1)};
}
} // namespace

QString Field::displayName() const
{
    return displayLabel.isEmpty() ? m_name : displayLabel;
}

QString Field::displayTextOf(const QVariant &v) const
{
    return displayTextOf(v, displayFormat);
}

QString Field::displayTextOf(const QVariant &v, const QString &format) const
{
    if (v.isNull())
        return {};
    // Boolean display values take precedence over any format.
    if (m_kind == FieldKind::Boolean && !displayValues.isEmpty()) {
        const auto [yes, no] = booleanTexts(displayValues);
        return normalizeValue(m_kind, v).toBool() ? yes : no;
    }
    if (!format.isEmpty()) {
        if (isDateKind(m_kind)) {
            const QVariant dt = normalizeValue(m_kind, v);
            // A value that will not normalize to a date-time falls through to the plain text.
            if (dt.typeId() == QMetaType::QDateTime)
                return fmt::formatDateTime(format, dt.toDateTime());
        } else if (isIntegerKind(m_kind) || isFloatKind(m_kind)) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok)
                return fmt::formatFloat(format, d);
        }
    }
    return textOf(m_kind, v);
}

QString Field::editText() const
{
    return editTextOf(value());
}

QString Field::editTextOf(const QVariant &v) const
{
    // Booleans with display values are edited in the same texts they show, so setEditText can read
    // them back.
    if (m_kind == FieldKind::Boolean && !displayValues.isEmpty())
        return displayTextOf(v);
    return textOf(m_kind, v);
}

void Field::setEditText(const QString &text)
{
    if (m_kind == FieldKind::Boolean && !displayValues.isEmpty()) {
        const auto [yes, no] = booleanTexts(displayValues);
        const QString t = text.trimmed();
        // Matched case-insensitively after trimming, and an empty text clears the field. Any other
        // text goes to setAsString, where coerce takes true, false, 1, 0, t or f, or throws.
        if (!t.isEmpty() && t.compare(yes, Qt::CaseInsensitive) == 0) {
            setValue(true);
            return;
        }
        if (!t.isEmpty() && t.compare(no, Qt::CaseInsensitive) == 0) {
            setValue(false);
            return;
        }
        if (t.isEmpty()) {
            clear();
            return;
        }
    }
    setAsString(text);
}

QStringList Field::nameList(const QString &names)
{
    QStringList out;
    // Example: ' a; ;b;' gives a and b.
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            out << n.trimmed();
    return out;
}

QString Field::componentName() const
{
    // Joined with no separator between the two names.
    return (m_owner ? m_owner->objectName() : QString()) + m_name;
}

QVariant Field::value() const
{
    // Reads through the owning dataset, so the value follows the cursor or the override row.
    return m_owner->currentValue(m_index);
}

QVariant Field::oldValue() const
{
    return m_owner->currentOldValue(m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::textOf(FieldKind kind, const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        // A Time field shows only the time, and a date-time at midnight shows only the date.
        if (kind == FieldKind::Time)
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::Double) {
        // 15 significant digits with a comma separator: 1234.5 shows as 1234,5.
        QString s = QString::number(v.toDouble(), 'g', 15);
        s.replace(u'.', u',');
        return s;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

QString Field::asString() const
{
    return textOf(m_kind, value());
}

int Field::asInteger() const
{
    return int(asLargeInt());
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Null reads as 0. A value that is not an integer is read as text with the comma taken as the
    // decimal point, then truncated: '12,7' becomes 12.
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (!ok) {
        const double d = v.toString().replace(u',', u'.').toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        n = qint64(d);
    }
    return n;
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    // Falls back to the text with the comma read as a point, so '3,5' gives 3.5.
    if (!ok)
        d = v.toString().replace(u',', u'.').toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    // Text is true only as '1' or 'true' in any case; unlike normalized, 't' gives false here.
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("1") ||
               v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QDateTime Field::asDateTime() const
{
    // Normalized as DateTime whatever the field's kind; a value that will not parse gives an
    // invalid QDateTime.
    const QVariant v = normalizeValue(FieldKind::DateTime, value());
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

QVariant Field::coerce(FieldKind kind, const QVariant &v)
{
    if (v.isNull())
        return QVariant();
    const int t = v.typeId();
    const bool text = t == QMetaType::QString;
    const QString s = text ? v.toString().trimmed() : QString();
    // Text kinds take dates, doubles and flags in their display text, so 2.5 becomes '2,5'.
    if (isTextKind(kind))
        return t == QMetaType::QDateTime || t == QMetaType::Double || t == QMetaType::Bool
                   ? QVariant(textOf(kind, v))
                   : QVariant(v.toString());
    if (isIntegerKind(kind)) {
        // Blank text means null for numbers.
        if (text && s.isEmpty())
            return QVariant();
        if (t == QMetaType::Bool)
            return qint64(v.toBool() ? 1 : 0);
        // Doubles round to the nearest integer: 2.5 becomes 3.
        if (t == QMetaType::Double)
            return qint64(qRound64(v.toDouble()));
        bool ok = false;
        const qint64 n = text ? s.toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return n;
    }
    if (isFloatKind(kind)) {
        if (text && s.isEmpty())
            return QVariant();
        bool ok = false;
        double d = 0;
        if (text) {
            QString n = s;
            // With a comma present, points are treated as grouping and dropped: '1.234,5' gives
            // 1234.5, while '1.5' without a comma gives 1.5.
            if (n.contains(u','))
                n.remove(u'.').replace(u',', u'.');
            d = n.toDouble(&ok);
        } else {
            d = v.toDouble(&ok);
        }
        if (!ok)
            throw Error(
                QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return d;
    }
    if (kind == FieldKind::Boolean) {
        if (!text)
            return v.toBool();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1") ||
            s.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)
            return true;
        // For Boolean, blank text means false, not null.
        if (s.isEmpty() || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            s == QLatin1String("0") || s.compare(QLatin1String("f"), Qt::CaseInsensitive) == 0)
            return false;
        throw Error(QStringLiteral("'%1' is not a valid boolean value").arg(s));
    }
    if (isDateKind(kind)) {
        if (!text)
            return normalizeValue(kind, v);
        if (s.isEmpty())
            return QVariant();
        // Day-first forms are tried before the forms normalizeValue knows, so text of the form
        // dd.MM.yyyy is read day first.
        for (const char *f : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy"}) {
            const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
            if (dt.isValid())
                return dt;
        }
        const QVariant n = normalizeValue(kind, s);
        if (n.typeId() == QMetaType::QDateTime)
            return n;
        throw Error(QStringLiteral("'%1' is not a valid date and time").arg(s));
    }
    if (kind == FieldKind::Blob)
        return v.toByteArray();
    return v;
}

void Field::setValue(const QVariant &v)
{
    m_owner->setCurrentValue(this, v);
}

void Field::setAsString(const QString &text)
{
    // Text goes through setValue, so coerce parses it for the field's kind.
    setValue(text);
}

} // namespace nv::db
