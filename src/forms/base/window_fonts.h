#pragma once
// The fonts of the windows as designed: a family and a height in pixels (the platform's
// negative heights). A family the machine lacks falls back to the desktop's like it.
#include <QFont>

namespace nv::forms {

inline QFont DesignFont(const char *family, int pixels, bool bold = false)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace nv::forms
