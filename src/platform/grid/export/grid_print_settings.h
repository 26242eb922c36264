#pragma once
// The component printer's print settings of a grid link: paper, orientation, margins, page
// header and footer texts, their distances from the paper's edge, the title and shrinking to
// the page width. Lengths are in thousandths of a millimetre. As text: the marker line
// "NVPRINT 1", then INI (section [PrintSettings]); the same section is what a view state appends.
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

namespace nv::ini
{
class IniFile;
}

namespace nv::grid
{

inline constexpr char printSettingsMarker[] = "NVPRINT 1";

// The platform's paper codes the settings know.
inline constexpr int paperCodeLetter = 1, paperCodeA4 = 9, paperCodeA5 = 11,
                     paperCodeCustom = 256;

struct PrintSettings {
    // Left, centre and right texts of a page header or footer; the band engine's macros
    // ("[Date]", "[Time]", "[Page#]", "[TotalPages#]") are replaced when a page prints.
    struct Parts {
        QString left, centre, right;
        bool operator==(const Parts &) const = default;
    };

    QPageSize::PageSizeId paper = QPageSize::A4; // Custom: paperWidth by paperHeight
    int paperWidth = 0;
    int paperHeight = 0;
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    int marginLeft = 8000, marginTop = 8000, marginRight = 8000, marginBottom = 8000;
    Parts header, footer;
    int headerDistance = 5000, footerDistance = 5000;
    QString title;
    QFont titleFont;
    bool shrinkToPageWidth = false;

    bool operator==(const PrintSettings &) const = default;

    // The page the settings give (a custom paper of a size Qt refuses gives A4).
    QPageLayout pageLayout() const;

    // The platform's code of the paper: 9 A4, 11 A5, 1 Letter, 256 custom; 0 for a paper
    // without one of these codes.
    int paperCode() const;
    // The paper of a platform code; a custom paper (256) takes its width and height in
    // thousandths of a millimetre. False, and the paper kept, for another code or a custom size
    // that is not positive.
    bool setPaperCode(int code, int width = 0, int height = 0);

    // "NVPRINT 1" and the INI of the settings (PreviewDesign).
    QString toText() const;
    // False (the settings as they were) for a text that is not ours or not sound.
    bool fromText(const QString &text);

    // The section alone, as a view state appends it.
    QString toSection() const;
    bool fromSection(const QString &ini);

    void write(ini::IniFile &file) const;
    bool read(const ini::IniFile &file);
};

} // namespace nv::grid
