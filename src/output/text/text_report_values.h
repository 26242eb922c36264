#pragma once
// What the cells of a text template show: variables, fields found by name or position, and the
// rules on numbers and times both kinds of line share.
#include "platform/db/dataset.h"

#include <QString>
#include <optional>

namespace nv::output
{

// The value of a template variable (fixed lines only); nothing when `name` is none.
std::optional<QString> VariableValue(const QString &name);

// The field a cell names: by zero-based position for a name holding ".", else by name.
struct FieldLookup {
    db::Field *field = nullptr;
    bool byPosition = false;
    bool badPosition = false; // the position is not a number or not a field
};
FieldLookup LookUpField(db::DataSet *ds, const QString &name);

// True when the name asks for the time of day ("SAAT" or "TIME" in it, any case).
bool IsTimeName(const QString &name);
// "HH:MM" of a text: the five characters from two before its first ":"; nothing when there is
// no such place.
std::optional<QString> ClockText(const QString &text);
// A field named with "$" or "€" shows 2 decimals, as a currency field does.
bool IsMoneyField(const db::Field &field);

} // namespace nv::output
