// An FTP server's folder listing (the first byte chooses MLSD or LIST), and the folder
// download's check of each name: a name taken for a local file adds one plain part below the
// folder, nothing else.
#include "fuzz_support.h"
#include "platform/app_folder.h"
#include "platform/net/ftp_client.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool mlsd = data[0] & 1;
    const QString folder = QStringLiteral("/srv/santral/Rapor");
    for (const nv::net::FtpEntry &e : nv::net::ParseFtpListing(nvfuzz::bytes(data + 1, size - 1),
                                                                mlsd)) {
        if (!nv::isPlainFileName(e.name))
            continue;
        const QString local = folder + u'/' + e.name;
        if (QDir::cleanPath(local) != local || QDir::cleanPath(local + QStringLiteral("/..")) != folder)
            __builtin_trap();
    }
    return 0;
}
