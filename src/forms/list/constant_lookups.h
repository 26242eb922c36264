#pragma once
// Lookup combos over the constants table OPTIONS: every data-bound lookup combo of a list
// window whose list comes from the constants dataset lists the active entries of its own
// section, and F3 opens the constants window (TFSabitler) on that section to add, change or
// pick an entry. The section of a combo is its bound dataset's component name, a point and its
// field; OPTIONS keeps it in upper case.
//
// All combos share the one cached constants table (FSDM->TSABITLER, read whole); each lists
// its section through its own filter, and shows a stored value from the whole table, so an
// entry taken out of the lists still shows on the rows that store it.
#include <Qt>
#include <QString>

class QWidget;

namespace nv::core {
class TDDSet;
}

namespace nv::grid {
class DBLookupCombo;
}

namespace nv::forms {

inline constexpr const char *kConstantLookupHint = "Kayıt seçimi için F3 e basınız";

// Wires the constant combos of the window; opens the constants dataset when it wired one
// and the dataset is closed.
void SetupConstantLookups(QWidget &window);
// True when the combo's list source is the constants dataset (its component name holds
// "TSABITLER").
bool IsConstantLookup(const grid::DBLookupCombo &combo);
// The section of the combo, upper-cased.
QString ConstantSectionOf(const grid::DBLookupCombo &combo);
// Sets CurrentConstantSection to the combo's section; answers the condition on OPTIONS that
// selects its listed entries (the section quoted, the back end's Boolean literals).
QString ConstantLookupFilter(grid::DBLookupCombo &combo);
// The enter and pop-up handler of a wired combo.
void ConstantLookupEnter(QWidget *sender);
// The key-down handler of a wired combo: F3 opens the constants window; a pick becomes the
// combo's value.
void ConstantLookupKeyDown(QWidget *sender, int &key, Qt::KeyboardModifiers shift);

} // namespace nv::forms
