// A scanner's frames: the input split at each 0xfe into up to three, each a geometry of 14
// bytes (kind, depth, then pixels a line, bytes a line and lines as little-endian 32-bit
// numbers) followed by its data. Every frame refused has its reason, and only those.
#include "fuzz_support.h"
#include "platform/scan/scanner.h"

#include <QtEndian>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

namespace {

qint32 number(const char *at)
{
    quint32 v;
    std::memcpy(&v, at, sizeof v);
    return qint32(qFromLittleEndian(v));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<nv::scan::Frame> frames;
    for (const QByteArray &piece : nvfuzz::bytes(data, size).split('\xfe')) {
        if (frames.size() == 3)
            break;
        if (piece.size() < 14)
            continue;
        nv::scan::Frame f;
        f.format = uchar(piece[0]) % 6;
        f.depth = uchar(piece[1]);
        f.pixelsPerLine = number(piece.constData() + 2);
        f.bytesPerLine = number(piece.constData() + 6);
        f.lines = number(piece.constData() + 10);
        f.data = piece.mid(14);
        frames.append(f);
    }
    QString refused;
    const QImage image = nv::scan::imageFromFrames(frames, &refused);
    if (image.isNull() == refused.isEmpty())
        __builtin_trap();
    return 0;
}
