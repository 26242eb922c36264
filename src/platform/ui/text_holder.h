#pragma once
// Texts that live outside Qt's own properties (grid columns, layout items, editor buttons,
// filter-row info texts) are offered to translation as slots. A window walker finds holders
// among a window's children with dynamic_cast and reads and writes their slots.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace nv::ui {

enum class TextSlotKind {
    Caption,       // one text (column, band or layout-item caption)
    ItemsByItem,   // a list translated as one text, put back item by item as far as parts go
    ItemsWhole,    // a list translated as one text, replaced whole by the parts
    EditorButtons, // the captions of an editor's buttons, by position
    InfoText,      // an info text (the filter row's)
};

struct TextSlot
{
    TextSlotKind kind = TextSlotKind::Caption;
    QString key;       // tells the holder's slots apart, stable for the holder's life
    QStringList texts; // what the slot shows now: one text for a caption or an info text
    std::function<void(const QStringList &)> set;
};

class TextHolder
{
public:
    virtual ~TextHolder() = default;
    virtual QList<TextSlot> textSlots() = 0;
};

} // namespace nv::ui
