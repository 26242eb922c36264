// The update server's manifest text.
#include "fuzz_support.h"
#include "platform/net/update_manifest.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = nvfuzz::bytes(data, size);
    QList<nv::net::ManifestEntry> entries;
    QString error;
    qint64 version = 0;
    if (nv::net::parseManifest(text, entries, &error, &version))
        for (const nv::net::ManifestEntry &e : entries)
            nv::net::manifestLine(e);
    // A signature that never verifies: the check must refuse before it reads the entries.
    const nv::net::UpdateManifest m(text, text.left(64),
                                    QStringLiteral("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="));
    return m.verified() ? 1 : 0;
}
