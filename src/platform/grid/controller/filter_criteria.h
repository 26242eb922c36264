#pragma once
// The filter criteria of a grid view: a tree whose root is a list of items joined by one logic
// (and, or, not-and, not-or); an item is a condition on a column's field or a nested list.
// The view's filter row and code edit it; a local view filters its rows by it, a collecting
// view hands it on (the window turns it into its SQL).
//
// Operator texts, as the criteria show them and the SQL translation reads them:
//   Equal "=", NotEqual "<>", Less "<", LessEqual "<=", Greater ">", GreaterEqual ">=",
//   Like "LIKE", NotLike "NOT LIKE", Between "BETWEEN", NotBetween "NOT BETWEEN",
//   Blank "=" and NonBlank "<>" (no value), TextMatch "LIKE" (the value's start).
// Blank, NonBlank and TextMatch are the grid's expression operators: they carry no value to
// compare by the field's kind (blank and non-blank none at all, the text match a text whose
// start must match). A LIKE value holds its own wildcards: "%" any run, "_" one character.
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <vector>

namespace nv::grid
{

class GridColumn;

// The grid's wildcard of LIKE values.
inline constexpr QChar filterWildcard = u'%';

enum class FilterOperator {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Like,
    NotLike,
    Between,
    NotBetween,
    Blank,
    NonBlank,
    TextMatch,
};

enum class FilterLogic { And, Or, NotAnd, NotOr };

// "=", "<>", ... as in the table above.
QString filterOperatorText(FilterOperator op);
// Blank, NonBlank and TextMatch.
bool isExpressionOperator(FilterOperator op);
// Between and NotBetween take a pair of values.
bool isPairOperator(FilterOperator op);
// "AND" for And and NotAnd, "OR" for Or and NotOr.
QString filterLogicText(FilterLogic logic);
bool isNotLogic(FilterLogic logic);

struct FilterCondition {
    // The column the condition was made on (null when code made it without one, or the column
    // went); fieldName is what the condition filters.
    QPointer<GridColumn> column;
    QString fieldName;
    FilterOperator op = FilterOperator::Equal;
    // The value, a value of the field's kind (text, qint64, double, bool, QDateTime; a time
    // column's QDateTime carries the time of day); value2 is the second of a pair.
    QVariant value;
    QVariant value2;
    // The value as shown (a lookup column's text); empty: the value's own text.
    QString displayValue;

    bool hasPair() const { return isPairOperator(op); }
    // "AD LIKE 'ank%'", "ADET BETWEEN 1 AND 5", "TARIH = 05.03.2024", "AD IS NULL"; the
    // column's caption in place of the field's name when the column is there.
    QString displayText() const;
};

struct FilterItem;

struct FilterList {
    FilterLogic logic = FilterLogic::And;
    std::vector<FilterItem> items;

    FilterCondition &addCondition(const FilterCondition &condition);
    FilterCondition &addCondition(const QString &fieldName, FilterOperator op,
                                  const QVariant &value = {}, const QVariant &value2 = {});
    FilterList &addList(FilterLogic logic);
    // True when no condition stands anywhere in the list.
    bool isEmpty() const;
    // Conditions of this level only (nested lists not looked into), fields without case.
    const FilterCondition *findCondition(const QString &fieldName) const;
    // Removes this level's conditions on the field; true when one went.
    bool removeConditions(const QString &fieldName);
    // "(A) AND ((B) OR (C))"; a not-list "NOT (...)"; empty for an empty list.
    QString displayText() const;
};

struct FilterItem {
    bool isList = false;
    FilterCondition condition; // when !isList
    FilterList list;           // when isList
};

// The view's whole filter: the root list and whether the filter is in force.
class FilterCriteria
{
public:
    FilterList &root() { return m_root; }
    const FilterList &root() const { return m_root; }
    // A filter that is not active filters nothing; the conditions are kept.
    bool isActive() const { return m_active; }
    void setActive(bool on) { m_active = on; }
    bool isEmpty() const { return m_root.isEmpty(); }
    // The display text of the whole filter (empty when it holds no condition).
    QString filterText() const { return m_root.displayText(); }
    void clear() { m_root = FilterList{}; }

private:
    FilterList m_root;
    bool m_active = true;
};

} // namespace nv::grid

Q_DECLARE_METATYPE(nv::grid::FilterCriteria)
