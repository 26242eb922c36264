#pragma once
// Texts the second standard window reads as values, shared by its filter and its search.
#include <QDateTime>
#include <optional>

namespace nv::forms {

// A short date text: a day and month of this year ("15.03"), or a time ("10:30") on the day
// the back ends keep plain times on.
std::optional<QDateTime> ShortDateTime(const QString &text);

} // namespace nv::forms
