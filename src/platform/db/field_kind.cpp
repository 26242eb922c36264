/*
 * Translates FieldKind values to and from their "ft" names through one table of pairs, and sorts
 * kinds into text, integer, floating, date and memo groups. Both name look-ups scan that table in
 * order, so the table is the only place a kind's spelling lives.
 */
#include "platform/db/field_kind.h"

#include <array>
#include <utility>

namespace nv::db {

namespace {
// There is one pair for each of the twenty enumerators. A kind added to the enum without a pair
// here is named "ftUnknown".
constexpr std::array<std::pair<FieldKind, const char *>, 20> kNames = {{
    {FieldKind::Unknown, "ftUnknown"},   {FieldKind::String, "ftString"},
    {FieldKind::WideString, "ftWideString"}, {FieldKind::Smallint, "ftSmallint"},
    {FieldKind::Integer, "ftInteger"},   {FieldKind::Word, "ftWord"},
    {FieldKind::Boolean, "ftBoolean"},   {FieldKind::Float, "ftFloat"},
    {FieldKind::Currency, "ftCurrency"}, {FieldKind::BCD, "ftBCD"},
    {FieldKind::Date, "ftDate"},         {FieldKind::Time, "ftTime"},
    {FieldKind::DateTime, "ftDateTime"}, {FieldKind::AutoInc, "ftAutoInc"},
    {FieldKind::Blob, "ftBlob"},         {FieldKind::Memo, "ftMemo"},
    {FieldKind::WideMemo, "ftWideMemo"}, {FieldKind::Largeint, "ftLargeint"},
    {FieldKind::Guid, "ftGuid"},         {FieldKind::FMTBcd, "ftFMTBcd"},
}};
} // namespace

// A kind found in no pair falls through to "ftUnknown", the same name that Unknown itself has.
QString fieldKindName(FieldKind kind)
{
    for (const auto &[k, n] : kNames)
        if (k == kind)
            return QString::fromLatin1(n);
    return QStringLiteral("ftUnknown");
}

// Matches without case, so "FTINTEGER" gives Integer. Any name found in no pair gives Unknown.
FieldKind fieldKindFromName(const QString &name)
{
    for (const auto &[k, n] : kNames)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return k;
    return FieldKind::Unknown;
}

// Memo, WideMemo and Guid count as text too. Boolean, Blob and Unknown belong to none of these
// groups.
bool isTextKind(FieldKind k)
{
    return k == FieldKind::String || k == FieldKind::WideString || k == FieldKind::Memo
           || k == FieldKind::WideMemo || k == FieldKind::Guid;
}

bool isIntegerKind(FieldKind k)
{
    return k == FieldKind::Smallint || k == FieldKind::Integer || k == FieldKind::Word
           || k == FieldKind::AutoInc || k == FieldKind::Largeint;
}

bool isFloatKind(FieldKind k)
{
    return k == FieldKind::Float || k == FieldKind::Currency || k == FieldKind::BCD
           || k == FieldKind::FMTBcd;
}

bool isDateKind(FieldKind k)
{
    return k == FieldKind::Date || k == FieldKind::Time || k == FieldKind::DateTime;
}

bool isMemoKind(FieldKind k)
{
    return k == FieldKind::Memo || k == FieldKind::WideMemo;
}

} // namespace nv::db
