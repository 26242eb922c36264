#pragma once
// The texts of one object as slots, read and written the same way whatever holds them: one
// adapter per Qt kind, and the slots of a text holder.
#include "platform/ui/text_holder.h"

class QObject;

namespace nv::lang
{

struct WalkSlot {
    ui::TextSlot slot;
    QObject *store = nullptr; // the object that remembers the slot's source text
    // Display only: a list keeps its number of items, and a combo box its stored values.
    bool displayOnly = false;
};

QList<WalkSlot> textSlotsOf(QObject *object);
// Whether a menu or a bar shows the action (an action on none is neither translated nor
// learned).
bool shownOnBar(const QObject *action);
// A window of its own (a menu or a frame is part of the window that holds it): the walk passes
// it by, as it is translated when it is shown.
bool isOtherWindow(const QObject *object);
// Whether the walk goes on into the object's children: not into another window, nor into the
// inner parts of an editor.
bool walkInto(const QObject *object);

} // namespace nv::lang
