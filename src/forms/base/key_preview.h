#pragma once
// Key preview: one application event filter hands each key press and release to the nearest
// framework window with key preview, once, on the key's first delivery to the widget that has
// the focus (not to the QWindow, not to the copies propagated to parents). A press is handed
// over at its shortcut-override step, so a key the window consumes fires no QAction shortcut
// and never reaches the control. Auto-repeated releases are not handed over.
namespace nv::forms {

// Installs the filter on the application once (every TFormML does it when it is made).
void installKeyPreview();

} // namespace nv::forms
