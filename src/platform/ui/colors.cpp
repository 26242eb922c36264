/*
 * Converts a Windows colour value into a QColor. A value with the top bit set names a system
 * colour by its low byte, which maps to a role of the application's palette; any other value is
 * read with red in the low byte, green next and blue above.
 */
#include "platform/ui/colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace nv::ui
{

namespace
{
QColor systemColor(quint32 index)
{
    const QPalette p = QGuiApplication::palette();
    switch (index) {
    case 5: // window
        return p.color(QPalette::Base);
    case 8: // window text
        return p.color(QPalette::Text);
    case 13: // highlight
        return p.color(QPalette::Highlight);
    case 14: // highlight text
        return p.color(QPalette::HighlightedText);
    case 15: // button face
        return p.color(QPalette::Button);
    case 17: // gray text
        return p.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return p.color(QPalette::ButtonText);
    // Any index not listed falls back to the palette's window background colour.
    default:
        return p.color(QPalette::Window);
    }
}
} // namespace

QColor windowsColor(quint32 value)
{
    if (value & 0x80000000u)
        return systemColor(value & 0xFFu);
    // Red 0x0000FF gives QColor(255, 0, 0); Navy 0x800000 gives QColor(0, 0, 128).
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace nv::ui
