// What the exchange sends: the byte stream split at every 0xFF of the input into reads, each
// read a little later than the one before, while sequences wait for their answers.
#include "fuzz_support.h"
#include "pbx/protocol/pbx_protocol.h"

using namespace nv::pbx;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PbxCallbacks callbacks;
    callbacks.send = [](const QByteArray &) {};
    callbacks.log = [](const QString &) {};
    callbacks.sequenceEnded = [](const PbxSequenceEnd &) {};
    callbacks.frameReceived = [](const QByteArray &) {};
    PbxProtocol protocol(callbacks);
    qint64 now = 0;
    // Made once: their texts go through the code page, character by character.
    static const PbxSequence sequences[] = {
        checkInSequence(QStringLiteral("101"), QStringLiteral("Şükrü Öztürk")),
        wakeUpSequence(QStringLiteral("102"), QStringLiteral("0630")),
        checkOutSequence(QStringLiteral("103"))};
    for (const PbxSequence &s : sequences)
        protocol.enqueue(s, now);
    protocol.connected(now);
    for (const QByteArray &chunk : nvfuzz::bytes(data, size).split('\xff')) {
        now += chunk.isEmpty() ? 1000 : 7 * qint64(uchar(chunk.front()));
        protocol.received(chunk, now);
        protocol.checkTimeouts(now);
    }
    protocol.linkLost(now);

    PbxFramer framer(64);
    framer.feed(nvfuzz::bytes(data, size), 0);
    framer.expire(5000, 3000);
    return 0;
}
