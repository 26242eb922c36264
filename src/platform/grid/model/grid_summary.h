#pragma once
// Summaries of a grid view: items at three positions (the footer under the rows, the footer of
// each group, the group row), each on a column with a kind and a Delphi display format. The
// view keeps one list per position; a change between beginUpdate and endUpdate recomputes once.
#include "platform/db/field_kind.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace nv::grid
{

enum class SummaryPosition { Footer = 0, GroupFooter = 1, GroupRow = 2 };
enum class SummaryKind { None = 0, Sum = 1, Min = 2, Max = 3, Count = 4, Average = 5 };

struct SummaryItem {
    QString fieldName; // the column's field
    SummaryKind kind = SummaryKind::Sum;
    QString format;    // Delphi FormatFloat; empty: the field's display text
    bool operator==(const SummaryItem &) const = default;
};

// What the rows of a group (or all rows shown) add up to for one item. Numbers are added as
// whole 1/10,000ths (each value rounded to 4 places first), so decimal amounts sum exactly.
struct SummaryAccumulator {
    qint64 rows = 0;   // rows seen
    qint64 values = 0; // values that were not null
    qint64 ticks = 0;  // sum in 1/10,000
    QVariant min, max;

    void add(db::FieldKind kind, const QVariant &value);
    void merge(db::FieldKind kind, const SummaryAccumulator &other);
    // The item's value: null where there is none (no values for sum, min, max, average).
    QVariant result(SummaryKind kind) const;
};

// The text of a summary value by the item's format (the field's display text without one). A
// format the reader cannot take shows the plain value and is logged.
QString summaryText(const SummaryItem &item, const QVariant &value,
                    const std::function<QString(const QVariant &)> &plain = {});

class GridSummary : public QObject
{
    Q_OBJECT
public:
    explicit GridSummary(QObject *parent = nullptr) : QObject(parent) {}

    const QList<SummaryItem> &items(SummaryPosition position) const
    {
        return m_items[int(position)];
    }
    void setItems(SummaryPosition position, const QList<SummaryItem> &items);
    int addItem(SummaryPosition position, const SummaryItem &item);
    void removeItem(SummaryPosition position, int index);
    void clear(SummaryPosition position);
    bool isEmpty() const;

    // Changes between these tell `changed` once, at the last end.
    void beginUpdate() { ++m_updating; }
    void endUpdate();

    // Values a caller gives for the footer items (grid mode, server mode); empty: computed.
    void setGivenFooterValues(const QVariantList &values);
    const QVariantList &givenFooterValues() const { return m_given; }

Q_SIGNALS:
    void changed();

private:
    void tell();

    QList<SummaryItem> m_items[3];
    QVariantList m_given;
    int m_updating = 0;
    bool m_pending = false;
};

} // namespace nv::grid
