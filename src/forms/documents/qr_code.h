#pragma once
// A QR code of a text (UTF-8, error correction M) as a black-on-white image, `scale` pixels a
// module, with a quiet zone of four modules. Null when the text cannot be encoded.
#include <QImage>
#include <QString>

namespace nv::forms {

QImage QrCodeImage(const QString &text, int scale = 4);

} // namespace nv::forms
