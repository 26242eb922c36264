/*
 * Computes summary values and their texts, and keeps a view's summary items. SummaryAccumulator
 * gathers one item over rows with add, joins partial results with merge and gives the value with
 * result; summaryText formats that value. GridSummary keeps one item list per position and emits
 * changed after each edit. Edits made between beginUpdate and endUpdate emit it once, at the
 * outermost endUpdate.
 */
#include "platform/grid/model/grid_summary.h"

#include "platform/grid/model/grid_log.h"
#include "platform/grid/model/grid_sort.h"
#include "platform/text/formats.h"

#include <cmath>

namespace nv::grid
{

namespace
{
// There are ten thousand ticks per unit: 12.345 adds llround(123450.0) = 123450 ticks, while
// 0.00004 rounds to 0 and adds nothing.
constexpr double TicksPerUnit = 10000.0;
}

void SummaryAccumulator::add(db::FieldKind kind, const QVariant &value)
{
    // Rows include nulls, so Count gives every row while Sum and Average depend only on non-null
    // values.
    ++rows;
    if (value.isNull() || !value.isValid())
        return;
    ++values;
    if (db::isIntegerKind(kind) || db::isFloatKind(kind)) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // An unreadable or non-finite number is left out of the sum. It is still counted in values
        // and still considered for min and max.
        if (ok && std::isfinite(v))
            ticks += std::llround(v * TicksPerUnit);
    }
    // Min and max start from the first non-null value and then follow compareFieldValues, so texts
    // and dates get a min and max as well as numbers.
    if (min.isNull() || compareFieldValues(kind, value, min) < 0)
        min = value;
    if (max.isNull() || compareFieldValues(kind, value, max) > 0)
        max = value;
}

void SummaryAccumulator::merge(db::FieldKind kind, const SummaryAccumulator &o)
{
    rows += o.rows;
    values += o.values;
    ticks += o.ticks;
    // An empty other leaves min and max as they are. The counts and ticks are added either way.
    if (!o.min.isNull() && (min.isNull() || compareFieldValues(kind, o.min, min) < 0))
        min = o.min;
    if (!o.max.isNull() && (max.isNull() || compareFieldValues(kind, o.max, max) > 0))
        max = o.max;
}

QVariant SummaryAccumulator::result(SummaryKind kind) const
{
    switch (kind) {
    case SummaryKind::Count:
        return rows;
    case SummaryKind::Sum:
        return values ? QVariant(double(ticks) / TicksPerUnit) : QVariant();
    case SummaryKind::Average:
        // For example, 150000 ticks over 4 values gives 15.0 / 4 = 3.75.
        return values ? QVariant(double(ticks) / TicksPerUnit / double(values)) : QVariant();
    case SummaryKind::Min:
        return min;
    case SummaryKind::Max:
        return max;
    case SummaryKind::None:
        break;
    }
    return {};
}

QString summaryText(const SummaryItem &item, const QVariant &value,
                    const std::function<QString(const QVariant &)> &plain)
{
    if (value.isNull() || !value.isValid() || item.kind == SummaryKind::None)
        return {};
    const auto plainText = [&] {
        // Count always shows as a whole number and ignores the plain-text function.
        if (item.kind == SummaryKind::Count)
            return QString::number(value.toLongLong());
        return plain ? plain(value) : value.toString();
    };
    bool numeric = false;
    const double v = value.toDouble(&numeric);
    // Dates and date-times are excluded even when they convert to a number, so a number format is
    // never applied to them.
    if (item.format.isEmpty() || !numeric || value.typeId() == QMetaType::QDateTime ||
        value.typeId() == QMetaType::QDate)
        return plainText();
    // A format with neither 0 nor # has no digit placeholder, so it is logged and the plain text
    // is used instead.
    if (!item.format.contains(u'0') && !item.format.contains(u'#')) {
        qCWarning(lcGrid) << "summary format" << item.format << "cannot be read";
        return plainText();
    }
    return fmt::formatFloat(item.format, v);
}

void GridSummary::setItems(SummaryPosition position, const QList<SummaryItem> &items)
{
    m_items[int(position)] = items;
    tell();
}

int GridSummary::addItem(SummaryPosition position, const SummaryItem &item)
{
    m_items[int(position)] << item;
    tell();
    // The returned index is the position of the item just appended.
    return int(m_items[int(position)].size()) - 1;
}

void GridSummary::removeItem(SummaryPosition position, int index)
{
    QList<SummaryItem> &list = m_items[int(position)];
    if (index < 0 || index >= list.size())
        return;
    list.removeAt(index);
    tell();
}

void GridSummary::clear(SummaryPosition position)
{
    m_items[int(position)].clear();
    tell();
}

bool GridSummary::isEmpty() const
{
    return m_items[0].isEmpty() && m_items[1].isEmpty() && m_items[2].isEmpty();
}

void GridSummary::endUpdate()
{
    // An endUpdate without a matching beginUpdate does nothing. Only the outermost end emits, and
    // only if a change arrived in between.
    if (m_updating > 0 && --m_updating == 0 && m_pending)
        tell();
}

void GridSummary::setGivenFooterValues(const QVariantList &values)
{
    m_given = values;
    tell();
}

void GridSummary::tell()
{
    if (m_updating > 0) {
        m_pending = true;
        return;
    }
    m_pending = false;
    Q_EMIT changed();
}

} // namespace nv::grid
