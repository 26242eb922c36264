#pragma once
// The WHERE text of a filter frame, from the values of its rows, its free condition and its
// hotel list: the rules without the widgets.
#include "platform/db/dialect.h"
#include "platform/db/field_kind.h"

#include <QString>
#include <QVariant>
#include <array>

namespace nv::reporting
{

inline constexpr int FilterRowCount = 7;

// How a row compares its field.
enum class FilterConditionKind {
    None,   // the field's type gives no condition
    Text,   // like / between on quoted texts
    Date,   // whole days: [first, first + 1) or [first, last + 1)
    Number, // = / between on numbers written with "."
    Check,  // a tri-state check box: ticked <> 0, cleared = 0, grey nothing
};

// The condition kind of a field's data type (Check only comes with a check-box editor).
FilterConditionKind FilterConditionKindOf(db::FieldKind kind);

struct FilterRowValues {
    QString fieldName; // as the result names it
    FilterConditionKind kind = FilterConditionKind::None;
    // The field's own kind: a check row on a Boolean column compares with the back end's
    // Boolean literal.
    db::FieldKind fieldKind = db::FieldKind::Unknown;
    // Text: the texts; Date: QDate (or a date-time); Number: a number or its text as typed;
    // Check: a Qt::CheckState in `first`. Null or empty: no value.
    QVariant first;
    QVariant last;
};

// The condition of one row; empty when the row adds none (no first value, an invalid number, a
// grey check box, a field type without conditions).
QString FilterRowCondition(const FilterRowValues &row, const db::Dialect &dialect);

struct FilterWhereParts {
    std::array<QString, FilterRowCount> conditions; // empty: the row adds nothing
    // The captions of the rows' operator buttons (row 0 has none) and the free condition's.
    std::array<QString, FilterRowCount> operators{{{}, "AND", "AND", "AND", "AND", "AND", "AND"}};
    QString freeOperator = QStringLiteral("AND");
    QString freeCondition; // SQL as the user typed it
    QString hotels;        // names separated by commas, ending with a comma
};

// "  ( 1=1 " + the parts + " )", or empty when nothing restricts.
QString FilterWhere(const FilterWhereParts &parts);

// The hotel list as SQL literals: "A,B'C," gives "'A','B''C'". Only a closing comma is dropped.
QString HotelListLiterals(const QString &hotels);

} // namespace nv::reporting
