/*
 * Turns the values of filter rows into SQL condition texts and joins them, with a free condition
 * and a hotel list, into one WHERE fragment. FilterConditionKindOf picks a row's comparison from
 * its field kind. FilterRowCondition writes that row's condition through the dialect's quoting and
 * date helpers. FilterWhere then chains the non-empty conditions with their operators inside one
 * outer bracket.
 */
#include "reporting/routines/filter_where.h"

#include "core/data/sql_helpers.h"
#include "platform/grid/editors/number_edits.h"

#include <QDateTime>
#include <cmath>
#include <optional>

namespace nv::reporting
{

// Text is tested before dates and numbers; a kind that is none of these gets None, so its rows add
// no condition.
FilterConditionKind FilterConditionKindOf(db::FieldKind kind)
{
    if (db::isTextKind(kind))
        return FilterConditionKind::Text;
    if (db::isDateKind(kind))
        return FilterConditionKind::Date;
    if (db::isIntegerKind(kind) || db::isFloatKind(kind))
        return FilterConditionKind::Number;
    return FilterConditionKind::None;
}

namespace
{

QString valueText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return {};
}

// A number as SQL writes it; nothing for what is no valid number.
std::optional<QString> numberText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toString();
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Infinities and NaN have no SQL spelling, so such a double drops the row.
        if (!std::isfinite(d))
            return std::nullopt;
        return core::FloatToDotText(d);
    }
    // Typed text counts only if parseNumberText reads it; when it is also a whole number it is
    // written as that integer ("12" gives "12"), otherwise through FloatToDotText.
    default: {
        const auto d = grid::parseNumberText(valueText(v));
        if (!d)
            return std::nullopt;
        if (const auto whole = grid::parseWholeNumberText(valueText(v)))
            return QString::number(*whole);
        return core::FloatToDotText(*d);
    }
    }
}

} // namespace

QString FilterRowCondition(const FilterRowValues &row, const db::Dialect &dialect)
{
    // The name as the result spells it, quoted where it must be to name that column.
    const QString n = dialect.catalogIdent(row.fieldName);
    switch (row.kind) {
    case FilterConditionKind::None:
        return {};
    case FilterConditionKind::Text: {
        // Null values read as empty texts, so a text row with no first value adds nothing,
        // whatever its last value holds.
        const QString f = valueText(row.first), l = valueText(row.last);
        if (f.isEmpty())
            return {};
        // The user's own "%" and "_" act as wildcards.
        if (l.isEmpty())
            return n + QStringLiteral(" like ") + core::SqlQuote(f);
        return n + QStringLiteral(" between ") + core::SqlQuote(f) + QStringLiteral(" and ") +
               core::SqlQuote(l);
    }
    case FilterConditionKind::Date: {
        // Whole days, whatever time of day the column holds.
        const QDate f = dateOf(row.first);
        if (!f.isValid())
            return {};
        QDate l = dateOf(row.last);
        // An empty last value makes a one-day range: first 05.03 gives day >= 05.03 and day <
        // 06.03.
        if (!l.isValid())
            l = f;
        // The date part, so that SQLite's texts with and without a time compare alike.
        const QString day = dialect.datePart(n);
        return day + QStringLiteral(" >= ") + dialect.datePartLiteral(f) + QStringLiteral(" and ") +
               day + QStringLiteral(" < ") + dialect.datePartLiteral(l.addDays(1));
    }
    case FilterConditionKind::Number: {
        const auto f = numberText(row.first);
        if (!f)
            return {};
        if (valueText(row.last).isEmpty())
            return n + QStringLiteral(" = ") + *f;
        // A last value that is present but no valid number drops the whole row rather than leaving
        // a one-sided range.
        const auto l = numberText(row.last);
        if (!l)
            return {};
        return n + QStringLiteral(" between ") + *f + QStringLiteral(" and ") + *l;
    }
    case FilterConditionKind::Check: {
        if (row.first.isNull())
            return {};
        const auto state = Qt::CheckState(row.first.toInt());
        if (state == Qt::PartiallyChecked)
            return {};
        // Cleared compares "= 0" and ticked "<> 0", with the dialect's false literal standing for
        // zero on Boolean columns.
        const QString zero =
            row.fieldKind == db::FieldKind::Boolean ? dialect.falseLiteral() : QStringLiteral("0");
        return n + (state == Qt::Checked ? QStringLiteral(" <> ") : QStringLiteral(" = ")) + zero;
    }
    }
    return {};
}

QString HotelListLiterals(const QString &hotels)
{
    // "X,Y,Z," loses its closing comma, is quoted whole as "'X,Y,Z'", and each comma becomes
    // "','", giving "'X','Y','Z'". "A,," keeps one comma and gives "'A',''".
    QString list = hotels;
    if (list.endsWith(u','))
        list.chop(1);
    return core::SqlQuote(list).replace(u',', QStringLiteral("','"));
}

QString FilterWhere(const FilterWhereParts &parts)
{
    QString w;
    // Row 0's condition replaces w, and the others append. When row 0 is empty, the first later
    // row opens with its own operator: only row 2 holding "a=1" gives "  ( 1=1 AND (a=1) )".
    for (int n = 0; n < FilterRowCount; ++n) {
        const QString &c = parts.conditions[size_t(n)];
        if (c.isEmpty())
            continue;
        // Row 0 opens with a lower-case " and ("; the others follow their operator.
        if (n == 0)
            w = QStringLiteral(" and (") + c + u')';
        else
            w += parts.operators[size_t(n)] + QStringLiteral(" (") + c + u')';
    }
    if (!parts.freeCondition.isEmpty()) {
        // With earlier conditions the free condition joins with freeOperator; on its own it always
        // opens with " AND ", whatever freeOperator says.
        if (!w.trimmed().isEmpty())
            w += u' ' + parts.freeOperator;
        else
            w = QStringLiteral(" AND ");
        w += QStringLiteral(" (") + parts.freeCondition + u')';
    }
    // The hotel restriction is always ANDed on the OTEL column, after every other part.
    if (!parts.hotels.isEmpty())
        w += QStringLiteral(" AND ( OTEL IN(") + HotelListLiterals(parts.hotels) +
             QStringLiteral(") )");
    if (w.trimmed().isEmpty())
        return {};
    return QStringLiteral("  ( 1=1 ") + w + QStringLiteral(" )");
}

} // namespace nv::reporting
