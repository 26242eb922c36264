#pragma once
// FormuCevir: translates every text of a window or a data module. The walk visits the
// object's children in creation order, and their children in turn, but not another window
// (it is translated when it is shown); a frame is always walked. Each text is a slot (see
// text_slots.h) that remembers the source it was translated from: a slot that still shows
// what the walk wrote is translated again from its source, one that shows another text got a
// new source from code. So translated words are never learned as Turkish ones.
#include "platform/ui/text_holder.h"

#include <QString>

class QObject;

namespace nv::lang
{

// The kinds of window the walk treats apart, set by the forms layer on its windows.
enum class WindowKind { Other, ListWindow, SimpleDialog };
void setWindowKind(QObject *window, WindowKind kind);
WindowKind windowKind(const QObject *window);

// A frame: a part of a window made of its own components, walked with the window.
void markFrame(QObject *object);
bool isFrame(const QObject *object);

enum class WalkMode {
    Translate,  // only while translation is on; never throws, runs no statement
    CollectOnly // adds each text to the dictionary as a word (SozlukEkle), changes nothing
};

void FormuCevir(QObject *component, WalkMode mode = WalkMode::Translate);

// The text an object's first slot of a kind shows (its caption); empty when it has none.
QString shownText(QObject *object, ui::TextSlotKind kind = ui::TextSlotKind::Caption);
// Writes a translation into an object's first slot of a kind as the walk writes one: the slot
// keeps its source text, so a later walk neither takes the translation for a new source nor
// learns it as a Turkish word. False when the object has no slot of the kind.
bool showTranslation(QObject *object, ui::TextSlotKind kind, const QString &translation);

} // namespace nv::lang
