/*
 * Turns filter operators and logics into their SQL-like words and builds the display text of a
 * filter tree. A condition reads as name, operator word and value text. A list wraps each
 * non-empty child in parentheses, joins the children with its logic word and, for a not-logic,
 * wraps the whole in "NOT (...)". FilterList edits only its own level: conditions and nested lists
 * are appended, and lookup and removal compare field names without case and never go into nested
 * lists. References returned by addCondition and addList point into the items vector and hold only
 * until it next grows.
 */
#include "platform/grid/controller/filter_criteria.h"

#include "platform/db/dataset_field.h"
#include "platform/grid/controller/grid_column.h"

namespace nv::grid
{

// Blank and NonBlank share the words of Equal and NotEqual, and TextMatch shares that of Like;
// displayText puts IS NULL and IS NOT NULL in place of the blank pair before this is called.
QString filterOperatorText(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
    case FilterOperator::Blank:
        return QStringLiteral("=");
    case FilterOperator::NotEqual:
    case FilterOperator::NonBlank:
        return QStringLiteral("<>");
    case FilterOperator::Less:
        return QStringLiteral("<");
    case FilterOperator::LessEqual:
        return QStringLiteral("<=");
    case FilterOperator::Greater:
        return QStringLiteral(">");
    case FilterOperator::GreaterEqual:
        return QStringLiteral(">=");
    case FilterOperator::Like:
    case FilterOperator::TextMatch:
        return QStringLiteral("LIKE");
    case FilterOperator::NotLike:
        return QStringLiteral("NOT LIKE");
    case FilterOperator::Between:
        return QStringLiteral("BETWEEN");
    case FilterOperator::NotBetween:
        return QStringLiteral("NOT BETWEEN");
    }
    // Reached only for a value outside the enumerators, which gives an empty text.
    return {};
}

bool isExpressionOperator(FilterOperator op)
{
    return op == FilterOperator::Blank || op == FilterOperator::NonBlank ||
           op == FilterOperator::TextMatch;
}

bool isPairOperator(FilterOperator op)
{
    return op == FilterOperator::Between || op == FilterOperator::NotBetween;
}

QString filterLogicText(FilterLogic logic)
{
    // Any logic other than Or and NotOr, that is And and NotAnd, reads as AND.
    return logic == FilterLogic::Or || logic == FilterLogic::NotOr ? QStringLiteral("OR")
                                                                   : QStringLiteral("AND");
}

bool isNotLogic(FilterLogic logic)
{
    return logic == FilterLogic::NotAnd || logic == FilterLogic::NotOr;
}

namespace
{
// Renders one condition value the way the criteria text shows it.
QString valueText(const QVariant &v)
{
    // A null QVariant of any type reads NULL before its type is looked at.
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QString: {
        QString s = v.toString();
        // Single quotes inside the text are doubled: O'Neil becomes 'O''Neil'.
        return u'\'' + s.replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date equal to timeOnlyDate() marks a time column's value, so only its hours and
        // minutes are shown.
        if (dt.date() == timeOnlyDate())
            return dt.time().toString(QStringLiteral("HH:mm"));
        // Midnight drops the time part: 5 March 2024 at 00:00 shows "05.03.2024", at 14:30
        // "05.03.2024 14:30".
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::Double:
        // Doubles use the float field's text form rather than QVariant's own conversion.
        return db::Field::textOf(db::FieldKind::Float, v);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        // Other types, such as qint64, use QVariant's own conversion to text.
        return v.toString();
    }
}
} // namespace

QString FilterCondition::displayText() const
{
    // The caption is used while the column still exists; the QPointer is nulled when the column is
    // destroyed, and the text then falls back to fieldName.
    const QString name = column ? column->caption() : fieldName;
    if (op == FilterOperator::Blank)
        return name + QStringLiteral(" IS NULL");
    if (op == FilterOperator::NonBlank)
        return name + QStringLiteral(" IS NOT NULL");
    // displayValue replaces only the first value; a pair's second value is always rendered from
    // value2.
    QString shown = displayValue.isEmpty() ? valueText(value) : displayValue;
    // For Between the text reads, for example, "ADET BETWEEN 1 AND 5".
    if (hasPair())
        shown += QStringLiteral(" AND ") + valueText(value2);
    return name + u' ' + filterOperatorText(op) + u' ' + shown;
}

// Copies the condition into a new item at the end of this level.
FilterCondition &FilterList::addCondition(const FilterCondition &condition)
{
    FilterItem item;
    item.condition = condition;
    items.push_back(std::move(item));
    return items.back().condition;
}

FilterCondition &FilterList::addCondition(const QString &fieldName, FilterOperator op,
                                          const QVariant &value, const QVariant &value2)
{
    FilterCondition c;
    c.fieldName = fieldName;
    c.op = op;
    c.value = value;
    c.value2 = value2;
    return addCondition(c);
}

// The new nested list starts empty with the given logic, and callers fill it through the returned
// reference.
FilterList &FilterList::addList(FilterLogic logic)
{
    FilterItem item;
    item.isList = true;
    item.list.logic = logic;
    items.push_back(std::move(item));
    return items.back().list;
}

// Recursive: a nested list counts only when it holds a condition somewhere, so a tree made only of
// empty lists is empty.
bool FilterList::isEmpty() const
{
    for (const FilterItem &i : items)
        if (!i.isList || !i.list.isEmpty())
            return false;
    return true;
}

// Returns the first matching condition of this level; later ones on the same field are not
// reported.
const FilterCondition *FilterList::findCondition(const QString &fieldName) const
{
    for (const FilterItem &i : items)
        if (!i.isList && i.condition.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &i.condition;
    return nullptr;
}

// Removes every condition of this level on the field, not only the first; nested lists stay
// whatever they hold.
bool FilterList::removeConditions(const QString &fieldName)
{
    const auto before = items.size();
    std::erase_if(items, [&](const FilterItem &i) {
        return !i.isList && i.condition.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0;
    });
    return items.size() != before;
}

QString FilterList::displayText() const
{
    QStringList parts;
    for (const FilterItem &i : items) {
        const QString t = i.isList ? i.list.displayText() : i.condition.displayText();
        // Empty nested lists give empty text and are skipped, so they leave no "()" behind.
        if (!t.isEmpty())
            parts << u'(' + t + u')';
    }
    if (parts.isEmpty())
        return {};
    // Items A and (B or C) under And give "(A) AND ((B) OR (C))"; under NotAnd the same text is
    // wrapped as "NOT (...)".
    const QString joined = parts.join(u' ' + filterLogicText(logic) + u' ');
    return isNotLogic(logic) ? QStringLiteral("NOT (") + joined + u')' : joined;
}

} // namespace nv::grid
