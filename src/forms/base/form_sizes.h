#pragma once
class QWidget;

namespace nv::forms {

// Saves a window's state (0 normal, 1 minimized, 2 maximized), size and position into its
// FORMLAR row, keyed by the window's unqualified class name (found without regard to case,
// inserted when missing), through the data module's TFORMLAR. Nothing without a data module.
void FormBoyutlariniKaydet(QWidget *form);

} // namespace nv::forms
