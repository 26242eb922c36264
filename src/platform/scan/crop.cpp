/*
 * Finds the smallest rectangle that holds every pixel differing from a background colour by more
 * than the tolerance in any channel, and copies it out. The image is converted to 32-bit RGB once,
 * so pixels can be read straight from its scan lines. The sides are trimmed in order: top rows,
 * bottom rows, then left and right columns within the rows that remain.
 */
#include "platform/scan/crop.h"

#include <cstdlib>

namespace nv::scan {

QRect autoCropRect(const QImage &source, const QColor &background, int tolerance)
{
    if (source.isNull())
        return {};
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int r = background.red(), g = background.green(), b = background.blue();
    auto isBackground = [&](int x, int y) {
        const QRgb p = reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
        return std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance
               && std::abs(qBlue(p) - b) <= tolerance;
    };
    auto rowIsBackground = [&](int y, int left, int right) {
        for (int x = left; x <= right; ++x)
            if (!isBackground(x, y))
                return false;
        return true;
    };
    auto columnIsBackground = [&](int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            if (!isBackground(x, y))
                return false;
        return true;
    };
    int top = 0, bottom = image.height() - 1, left = 0, right = image.width() - 1;
    while (top <= bottom && rowIsBackground(top, left, right))
        ++top;
    // When every row is background, top passes bottom and the whole image rect is returned.
    // Otherwise at least one non-background pixel remains, so the loops below stop at it without
    // needing a bound check.
    if (top > bottom)
        return image.rect();
    while (rowIsBackground(bottom, left, right))
        --bottom;
    while (columnIsBackground(left, top, bottom))
        ++left;
    while (columnIsBackground(right, top, bottom))
        --right;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage autoCrop(const QImage &image, const QColor &background, int tolerance)
{
    const QRect r = autoCropRect(image, background, tolerance);
    // When nothing was trimmed, the image itself is returned rather than a copy.
    return r == image.rect() ? image : image.copy(r);
}

} // namespace nv::scan
