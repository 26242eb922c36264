#pragma once
// The automatic crop of a scanned page: outer rows and columns whose every pixel is within
// `tolerance` (per channel) of the background are trimmed. A page that is background through
// and through is kept whole.
#include <QColor>
#include <QImage>

namespace nv::scan {

QRect autoCropRect(const QImage &image, const QColor &background, int tolerance);
QImage autoCrop(const QImage &image, const QColor &background = Qt::white, int tolerance = 0);

} // namespace nv::scan
