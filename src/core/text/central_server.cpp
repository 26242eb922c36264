/*
 * Reads the [Central Server] and [Security] values of Deployment.ini through deploymentValue to
 * build the central database's connection string and to check a typed upload code. Both functions
 * read the values again at each call, so nothing is kept between calls.
 */
#include "core/text/central_server.h"

#include "platform/db/connection_string.h"
#include "platform/deployment.h"

#include <QDir>

namespace nv::core {

QString CentralConnectionString(CentralLogin login)
{
    const QString section = QStringLiteral("Central Server");
    // Trims each value it reads; the passwords below are read without it.
    const auto value = [&section](const char *key) {
        return deploymentValue(section, QString::fromLatin1(key)).trimmed();
    };
    const QString provider = value("Provider");
    const QString server = value("Server");
    const QString database = value("Database");
    if (provider.isEmpty() || server.isEmpty() || database.isEmpty())
        return {};
    const bool publish = login == CentralLogin::Publish;
    const QString user = value(publish ? "Publish Login" : "Login");
    // An ordinary login may be empty, and SQLite never uses it, but the publisher must have one.
    if (publish && user.isEmpty())
        return {};
    db::ConnectionString cs;
    cs.set(QStringLiteral("Provider"), provider);
    if (provider.startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
        // For example Server "C:/data" and Database "central.db" give Data Source
        // "C:/data/central.db".
        cs.set(QStringLiteral("Data Source"), QDir(server).filePath(database));
        cs.set(QStringLiteral("Attach Setup"), QStringLiteral("False"));
    } else {
        cs.set(QStringLiteral("Data Source"), server);
        cs.set(QStringLiteral("Initial Catalog"), database);
        cs.set(QStringLiteral("User ID"), user);
        // Passwords keep their blanks.
        cs.set(QStringLiteral("Password"),
               deploymentValue(section, publish ? QStringLiteral("Publish Password")
                                                : QStringLiteral("Password")));
    }
    cs.set(QStringLiteral("Persist Security Info"), QStringLiteral("False"));
    return cs.toString();
}

bool UploadCodeMatches(const QString &typed)
{
    const QByteArray code =
        deploymentValue(QStringLiteral("Security"), QStringLiteral("Report Upload Code")).toUtf8();
    if (code.isEmpty())
        return false;
    const QByteArray given = typed.toUtf8();
    // Every byte of the longer text is looked at, whatever matched before.
    const qsizetype n = std::max(code.size(), given.size());
    // Starting from the length difference keeps texts of unequal length apart even where the
    // shorter one is padded with zero bytes: code "ab" and typed "ab" followed by a NUL byte
    // differ.
    unsigned diff = unsigned(code.size() ^ given.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned a = i < code.size() ? uchar(code[i]) : 0u;
        const unsigned b = i < given.size() ? uchar(given[i]) : 0u;
        diff |= a ^ b;
    }
    return diff == 0;
}

} // namespace nv::core
