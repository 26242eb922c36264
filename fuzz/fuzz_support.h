#pragma once
// What the fuzz targets share: quiet Qt messages and the input as bytes or text (Qt Core only:
// some targets link no more).
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace nvfuzz {

inline void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace nvfuzz
