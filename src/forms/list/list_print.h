#pragma once
// The print preview of a list window's grid: the paper of the per-computer setting and the
// preview itself, which a higher folder may take over.
#include <functional>

class QWidget;

namespace nv::grid {
class GridPrintLink;
struct PrintSettings;
} // namespace nv::grid

namespace nv::forms {

// The paper codes of the setting Sistem/"Liste Yazdir Kagit Boyutu(A4,A5,Letter,Custom)".
enum ListPaperCode {
    PaperDesigned = 0,
    PaperLetter = 1, // the print settings' paper codes
    PaperA4 = 9,
    PaperA5 = 11,
    PaperCustom = 256,
};

// The designed paper of the list link: landscape, custom 210.82 x 297.18 mm.
inline constexpr int kDesignedPaperWidth = 210820;
inline constexpr int kDesignedPaperHeight = 297180;

// Puts a paper code on the settings; a custom paper takes `width` by `height` in thousandths of
// a millimetre; PaperDesigned, another code or a size that is not positive the designed paper.
// The orientation stays.
void ApplyPaperCode(grid::PrintSettings &settings, int code, int width = 0, int height = 0);

// Shows the link's pages modally over `window`. Unset: the link's print preview.
using ListPreview = std::function<void(grid::GridPrintLink &link, QWidget *window)>;
ListPreview &listPreview();
void RunListPreview(grid::GridPrintLink &link, QWidget *window);

} // namespace nv::forms
