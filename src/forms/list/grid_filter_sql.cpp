/*
 * Turns a grid's filter tree into SQL condition text for the dataset's dialect. criteria() walks
 * the root list; list() and nested() join each item's conditions with the list's logic, wrapping
 * groups in parentheses or "NOT (". condition() chooses a form from the field's kind (lookup
 * subquery, Boolean, date, float or text), or from the value's type when the dataset has no such
 * field. A condition that cannot be expressed is recorded in refused with its field name and
 * reason, and yields empty text, which the joins drop, so the rest of the filter still applies.
 */
#include "forms/list/grid_filter_sql.h"

#include "core/data/ddset.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"

#include <QLocale>

namespace nv::forms {

using grid::FilterCondition;
using grid::FilterList;
using grid::FilterOperator;

namespace {

// The kind a condition's value stands for, when the dataset has no such field.
db::FieldKind kindOfValue(const QVariant &v)
{
    // Used only when the dataset has no usable field: a QVariant's type stands in for the field
    // kind, and every type not listed is handled as text.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return db::FieldKind::Float;
    case QMetaType::Bool: return db::FieldKind::Boolean;
    case QMetaType::QDate:
    case QMetaType::QDateTime: return db::FieldKind::DateTime;
    case QMetaType::Int:
    case QMetaType::LongLong: return db::FieldKind::Integer;
    default: return db::FieldKind::String;
    }
}

// A float typed or given with a decimal comma ("1,5", "1.234,5") or point; nullopt when it is
// no number.
std::optional<QString> floatText(const QVariant &v)
{
    // Numeric variants are formatted directly. Strings are parsed with the C locale after cleanup:
    // if the text has a comma, dots are taken as thousands separators and removed, and the comma
    // becomes the decimal point, so "1.234,5" becomes 1234.5; "1.5" has no comma and is parsed as
    // it stands.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float
        || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return core::FloatToDotText(d);
    }
    QString s = v.toString().trimmed();
    if (s.contains(u',')) {
        s.remove(u'.');
        s.replace(u',', u'.');
    }
    bool ok = false;
    const double d = QLocale::c().toDouble(s, &ok);
    // NaN and infinity are refused as well as text that does not parse, so no non-numeric word
    // reaches the SQL.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return core::FloatToDotText(d);
}

// A date of a condition value; invalid when it is none.
QDateTime dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // ParseDateDMY reports bad text by throwing; the exception is turned into an invalid date,
    // which callers refuse.
    try {
        return core::ParseDateDMY(v.toString().trimmed()).startOfDay();
    } catch (const std::exception &) {
        return {};
    }
}

bool isNullValue(const QVariant &v)
{
    // An empty string counts the same as a null value, so an empty filter box means "is null" for
    // Boolean and date equality.
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString withWildcard(QString v)
{
    if (!v.endsWith(grid::filterWildcard))
        v += grid::filterWildcard;
    return v;
}

// Whether a date field's display format shows a time of day.
bool showsTime(const db::Field *field)
{
    // With no field to look at, a time of day is assumed.
    if (!field)
        return true;
    if (field->dataType() == db::FieldKind::Date)
        return false;
    const QString f = field->displayFormat.toUpper();
    if (f.isEmpty())
        return field->dataType() != db::FieldKind::Date;
    return f.contains(u'H') || f.contains(u'N') || f.contains(u'C') || f.contains(u'T');
}

} // namespace

bool GuestNameContainsSetting()
{
    const auto value = core::ReadConfigChecked(
        QStringLiteral("Rezervasyon"),
        QStringLiteral("Misafir adi filtresinde otomatik iceren aramasi kullan"), QStringLiteral("1"));
    // A missing or unreadable setting counts as "1", so the contains-search is on by default.
    return value.value_or(QStringLiteral("1")) == QLatin1String("1");
}

QString GridFilterSql::criteria(const grid::FilterCriteria &criteria)
{
    // An inactive filter yields no condition at all, even when its tree has items.
    if (!criteria.isActive())
        return {};
    const QString s = list(criteria.root());
    if (s.trimmed().isEmpty())
        return {};
    // Only the root's own NOT logic is applied here; nested lists apply theirs in nested().
    return grid::isNotLogic(criteria.root().logic) ? QStringLiteral("NOT (") + s + u')' : s;
}

QString GridFilterSql::list(const FilterList &l)
{
    QStringList parts;
    for (const grid::FilterItem &item : l.items) {
        // Empty parts, from refused or blank conditions, are left out before joining, so no stray
        // AND or OR is left behind.
        const QString part = item.isList ? nested(item.list) : condition(item.condition);
        if (!part.trimmed().isEmpty())
            parts << part;
    }
    return parts.join(u' ' + grid::filterLogicText(l.logic) + u' ');
}

QString GridFilterSql::nested(const FilterList &l)
{
    const QString s = list(l);
    if (s.trimmed().isEmpty())
        return {};
    // An empty group gives no text at all instead of "()".
    return (grid::isNotLogic(l.logic) ? QStringLiteral("NOT (") : QStringLiteral("(")) + s + u')';
}

QString GridFilterSql::refuse(const FilterCondition &c, const QString &why)
{
    // The reason is recorded and empty text is returned, so callers can both drop the condition
    // and report it.
    refused << QStringLiteral("%1: %2").arg(c.fieldName, why);
    return {};
}

QString GridFilterSql::condition(const FilterCondition &c)
{
    if (c.fieldName.isEmpty())
        return {};
    // The field name is passed through the dialect's identifier before it is put into any
    // condition text.
    const QString f = dialect.identifier(c.fieldName);
    const QString o = grid::filterOperatorText(c.op);

    // The grid's expression operators.
    switch (c.op) {
    // These three operators are handled without looking at the field's kind; TextMatch always
    // appends the wildcard.
    case FilterOperator::Blank: return QStringLiteral(" (") + f + QStringLiteral(" IS NULL)");
    case FilterOperator::NonBlank: return QStringLiteral(" (") + f + QStringLiteral(" IS NOT NULL)");
    case FilterOperator::TextMatch:
        return QStringLiteral(" (") + f + QStringLiteral(" LIKE ")
               + core::SqlQuote(c.value.toString() + grid::filterWildcard) + u')';
    default: break;
    }

    // The field's declared type is used when it is known; otherwise the value's QVariant type
    // decides.
    const db::Field *field = dataSet ? dataSet->findField(c.fieldName) : nullptr;
    const db::FieldKind kind = field && field->dataType() != db::FieldKind::Unknown
                                   ? field->dataType()
                                   : kindOfValue(c.value);
    const bool like = o.toUpper().contains(QLatin1String("LIKE"));
    // A value that ends with the wildcard turns the operator into LIKE, so Equal with "AB" plus
    // the wildcard matches prefixes. NotEqual and NotLike keep their own text, so negation is not
    // lost.
    const auto op = [&](const QString &first) {
        if (first.endsWith(grid::filterWildcard) && c.op != FilterOperator::NotEqual
            && c.op != FilterOperator::NotLike)
            return QStringLiteral(" LIKE ");
        return o;
    };

    // A lookup field: its keys among the lookup table's rows whose result matches.
    if (field && field->lookup) {
        // Every name that goes into the subquery unquoted must pass isPlainIdentifier; a lookup
        // without a TDDSet gives an empty table name and is refused.
        const auto *lookup = qobject_cast<const core::TDDSet *>(field->lookupDataSet.data());
        const QString table = lookup ? lookup->TableNameFind() : QString();
        const QStringList names{field->keyFields, field->lookupKeyFields, field->lookupResultField};
        for (const QString &n : names)
            if (!db::isPlainIdentifier(n))
                return refuse(c, QStringLiteral("arama alanı"));
        if (!db::isPlainIdentifier(table))
            return refuse(c, QStringLiteral("arama tablosu"));
        QString v = c.value.toString();
        if (like)
            v = withWildcard(v);
        QString value = core::SqlQuote(v);
        if (c.hasPair())
            value += QStringLiteral(" AND ") + core::SqlQuote(like ? withWildcard(c.value2.toString())
                                                                   : c.value2.toString());
        // The key field is matched against the keys of the lookup rows whose result field matches
        // the value, so the filter works on the shown text, not on the stored key.
        return u'(' + field->keyFields + QStringLiteral(" IN (SELECT ") + field->lookupKeyFields
               + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE  (")
               + field->lookupResultField + u' ' + op(v) + u' ' + value + QStringLiteral(")) ) ");
    }

    if (kind == db::FieldKind::Boolean)
        return boolCondition(f, c);

    if (db::isDateKind(kind)) {
        const QString format = field ? field->displayFormat.toUpper() : QString();
        // A field is treated as time of day only when its format is exactly "HH:MM", or when it is
        // a Time field with no format.
        const bool timeOfDay = format == QLatin1String("HH:MM")
                               || (kind == db::FieldKind::Time && format.isEmpty());
        // Whole-day ranges apply when datesByDay is set or the field shows no time, but never to a
        // time-of-day field.
        return dateCondition(f, c, (datesByDay || !showsTime(field)) && !timeOfDay, timeOfDay);
    }

    QString value;
    QString first;
    if (db::isFloatKind(kind)) {
        const auto v1 = floatText(c.value);
        // Without a pair, the second value is a present empty string, so only a real second value
        // can fail the number check.
        const auto v2 = c.hasPair() ? floatText(c.value2) : std::optional<QString>(QString());
        if (!v1 || !v2)
            return refuse(c, QStringLiteral("sayı değil"));
        first = *v1;
        value = c.hasPair() ? *v1 + QStringLiteral(" AND ") + *v2 : *v1;
    } else if (c.hasPair()) {
        QString v1 = c.value.toString(), v2 = c.value2.toString();
        if (like) {
            v1 = withWildcard(v1);
            v2 = withWildcard(v2);
        }
        first = v1;
        value = core::SqlQuote(v1) + QStringLiteral(" AND ") + core::SqlQuote(v2);
    } else {
        QString v = c.value.toString();
        if (like) {
            v = withWildcard(v);
            const QString name = c.fieldName.toUpper();
            // For the guest-name fields MADI1 and VNO, a leading % is added as well, so LIKE finds
            // the text anywhere: "ali" becomes "%ali" followed by the wildcard.
            if (guestNameContains && (name == QLatin1String("MADI1") || name == QLatin1String("VNO")))
                v = u'%' + v;
        }
        first = v;
        value = core::SqlQuote(v);
    }
    return QStringLiteral(" (") + f + u' ' + op(first) + u' ' + value + u')';
}

QString GridFilterSql::boolCondition(const QString &f, const FilterCondition &c)
{
    bool on = false;
    // A Bool variant is used as it is; text is read as true/1 or false/0, ignoring case and
    // surrounding spaces.
    if (c.value.typeId() == QMetaType::Bool) {
        on = c.value.toBool();
    } else {
        const QString t = c.value.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            on = true;
        else if (t == QLatin1String("false") || t == QLatin1String("0"))
            on = false;
        else if (isNullValue(c.value) && (c.op == FilterOperator::Equal || c.op == FilterOperator::NotEqual))
            return QStringLiteral(" (") + f
                   + (c.op == FilterOperator::Equal ? QStringLiteral(" IS NULL)")
                                                   : QStringLiteral(" IS NOT NULL)"));
        else
            return refuse(c, QStringLiteral("mantıksal değer değil"));
    }
    bool equal;
    if (c.op == FilterOperator::Equal)
        equal = true;
    else if (c.op == FilterOperator::NotEqual)
        equal = false;
    else
        return refuse(c, QStringLiteral("mantıksal alanda bu işlem yok"));
    // True is "not false", so any non-zero value counts.
    const bool isFalse = on != equal;
    return QStringLiteral(" (") + f + (isFalse ? QStringLiteral(" = ") : QStringLiteral(" <> "))
           + dialect.falseLiteral() + u')';
}

QString GridFilterSql::dateCondition(const QString &f, const FilterCondition &c, bool wholeDays,
                                     bool timeOfDay)
{
    const QString o = grid::filterOperatorText(c.op);
    const auto lit = [&](const QDate &d) { return dialect.dateLiteral(d); };
    const auto cond = [&](const QString &inner) { return QStringLiteral(" (") + inner + u')'; };

    if (c.hasPair()) {
        const QDateTime d1 = dateOf(c.value), d2 = dateOf(c.value2);
        if (!d1.isValid() || !d2.isValid())
            return refuse(c, QStringLiteral("tarih değil"));
        const bool negated = c.op == FilterOperator::NotBetween;
        // The end day is moved one day on and compared with <, so 1st to 3rd matches any time up
        // to, but not including, midnight at the start of the 4th.
        if (wholeDays) {
            const QString from = lit(d1.date()), to = lit(d2.date().addDays(1));
            return negated ? cond(f + QStringLiteral(" < ") + from + QStringLiteral(" OR ") + f
                                  + QStringLiteral(" >= ") + to)
                           : cond(f + QStringLiteral(" >= ") + from + QStringLiteral(" AND ") + f
                                  + QStringLiteral(" < ") + to);
        }
        // Without whole days, the pair uses the grid's own operator on the plain day literals.
        return cond(f + u' ' + o + u' ' + lit(d1.date()) + QStringLiteral(" AND ")
                    + lit(d2.date()));
    }

    if (isNullValue(c.value)) {
        if (c.op == FilterOperator::Equal)
            return cond(f + QStringLiteral(" IS NULL"));
        if (c.op == FilterOperator::NotEqual)
            return cond(f + QStringLiteral(" IS NOT NULL"));
        // A blank value with any operator other than = or <> yields no condition and is not
        // refused.
        return {};
    }
    const QDateTime d = dateOf(c.value);
    if (!d.isValid())
        return refuse(c, QStringLiteral("tarih değil"));

    if (timeOfDay) {
        const QString t = d.time().toString(QStringLiteral("HH:mm"));
        // "00:00" is also what a date with no time gives, so it yields no condition at all.
        if (t == QLatin1String("00:00"))
            return {};
        return QStringLiteral(" ( ") + dialect.timeOfDayText(f) + o + u' ' + core::SqlQuote(t)
               + u')';
    }
    // Each comparison is shifted to day bounds: for the 5th, = becomes from the 5th up to the 6th,
    // <= becomes before the 6th, and > becomes from the 6th on.
    if (wholeDays) {
        const QString day = lit(d.date()), next = lit(d.date().addDays(1));
        switch (c.op) {
        case FilterOperator::Equal:
            return cond(f + QStringLiteral(" >= ") + day + QStringLiteral(" AND ") + f
                        + QStringLiteral(" < ") + next);
        case FilterOperator::NotEqual:
            return cond(f + QStringLiteral(" < ") + day + QStringLiteral(" OR ") + f
                        + QStringLiteral(" >= ") + next);
        case FilterOperator::Less: return cond(f + QStringLiteral(" < ") + day);
        case FilterOperator::LessEqual: return cond(f + QStringLiteral(" < ") + next);
        case FilterOperator::Greater: return cond(f + QStringLiteral(" >= ") + next);
        case FilterOperator::GreaterEqual: return cond(f + QStringLiteral(" >= ") + day);
        default: break;
        }
    }
    // LIKE has no meaning on a date literal, so it is refused rather than passed on.
    if (c.op == FilterOperator::Like || c.op == FilterOperator::NotLike)
        return refuse(c, QStringLiteral("tarihte bu işlem yok"));
    return QStringLiteral(" (") + f + o + u' ' + lit(d.date()) + u')';
}

} // namespace nv::forms
