/*
 * Encodes the text's UTF-8 bytes with libqrencode at the smallest version that fits, which version
 * 0 asks for. Each dark module is painted as a scale × scale black square on a white grayscale
 * image with a four-module margin.
 */
#include "forms/documents/qr_code.h"

#include <qrencode.h>

namespace nv::forms {

QImage QrCodeImage(const QString &text, int scale)
{
    const QByteArray data = text.toUtf8();
    QRcode *code = QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(
                                                           data.constData()),
                                     0, QR_ECLEVEL_M);
    if (!code)
        return {};
    const int quiet = 4;
    // E.g. a 25-module code at scale 4 gives (25 + 8) × 4 = 132 pixels a side.
    const int side = (code->width + 2 * quiet) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each module byte is set for a dark module; the other bits are not read.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                uchar *line = image.scanLine((y + quiet) * scale + dy);
                for (int dx = 0; dx < scale; ++dx)
                    line[(x + quiet) * scale + dx] = 0;
            }
        }
    QRcode_free(code);
    return image;
}

} // namespace nv::forms
