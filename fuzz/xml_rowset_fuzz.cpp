// The XML persistence format of datasets.
#include "fuzz_support.h"
#include "platform/db/xml_rowset.h"
#include "platform/error.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input = nvfuzz::bytes(data, size);
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    try {
        // A rowset that reads without error is written back to a memory buffer, so the writer sees
        // every shape the reader accepts; nv::Error from either side ends the input quietly.
        const nv::db::XmlRowset r = nv::db::readXmlRowset(in, QStringLiteral("fuzz.xml"));
        QByteArray written;
        QBuffer out(&written);
        out.open(QIODevice::WriteOnly);
        nv::db::writeXmlRowset(r, out);
    } catch (const nv::Error &) {
    }
    return 0;
}
