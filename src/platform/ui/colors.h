#pragma once
// Windows colour values as the windows and settings give them: $00BBGGRR, blue in the high byte,
// or a system colour ($80000000 + the colour's index, such as clGrayText).
#include <QColor>

namespace nv::ui
{

// The colour of a Windows colour value; a system colour comes from the application's palette.
QColor windowsColor(quint32 value);

// The platform's named colours the windows use.
namespace cl
{
inline constexpr quint32 Black = 0x000000;
inline constexpr quint32 Maroon = 0x000080;
inline constexpr quint32 Green = 0x008000;
inline constexpr quint32 Navy = 0x800000;
inline constexpr quint32 Red = 0x0000FF;
inline constexpr quint32 Blue = 0xFF0000;
inline constexpr quint32 Yellow = 0x00FFFF;
inline constexpr quint32 White = 0xFFFFFF;
inline constexpr quint32 Highlight = 0x8000000D;
inline constexpr quint32 HighlightText = 0x8000000E;
inline constexpr quint32 Window = 0x80000005;
inline constexpr quint32 WindowText = 0x80000008;
inline constexpr quint32 BtnFace = 0x8000000F;
inline constexpr quint32 GrayText = 0x80000011;
} // namespace cl

} // namespace nv::ui
