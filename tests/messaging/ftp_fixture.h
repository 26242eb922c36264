#pragma once
// A test on each back end with the loopback FTP server as the configured update server, the
// manifest key of the test in Deployment.ini, a fixed clock and no pauses.
#include "core/data/protected_settings.h"
#include "core/data/settings.h"
#include "ftp_server.h"
#include "messaging/ftp_values.h"
#include "nvtest.h"

#include <QProcess>

namespace nvtest {

inline const QString kFtpRoot = QStringLiteral("Delvo/Delvo/");
inline const QString kFtpStamp = QStringLiteral("04_03_2026__05_06_07");

// Returns only the trimmed standard output, after waiting at most 60 seconds for the program.
inline QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class FtpModuleTest : public ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        using namespace nv::messaging;
        resetFtpValues();
        FtpValues &v = ftpValues();
        v.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        v.pause = [](int) {};
        v.online = [] { return true; };
        v.clientOptions = [this](const QString &h, const QString &u, const QString &p) {
            nv::net::FtpOptions o = server->clientOptions();
            o.host = h;
            o.user = u;
            o.password = p;
            return o;
        };
        nv::core::WriteConfig("ftp params", "host II", "127.0.0.1");
        nv::core::WriteConfig("ftp params", "username II", FtpServer::user());
        nv::core::WriteProtectedConfig("ftp params", "password II", FtpServer::password());
        key = runTool(NV_SIGN_MANIFEST_PATH, {"keygen", home->file("anahtar.pem")});
        ASSERT_EQ(QByteArray::fromBase64(key.toLatin1()).size(), 32);
        home->writeFile("Deployment.ini", "[Update]\r\nPublic Key=" + key.toLatin1() + "\r\n");
        startServer({});
    }
    void TearDown() override
    {
        server.reset();
        nv::messaging::resetFtpValues();
        ModuleTest::TearDown();
    }
    void startServer(const FtpServer::Options &options)
    {
        server = std::make_unique<FtpServer>(options);
    }
    // Signs the remote root as it stands now.
    void sign()
    {
        runTool(NV_SIGN_MANIFEST_PATH, {"sign", server->root() + kFtpRoot, home->file("anahtar.pem")});
    }

    std::unique_ptr<FtpServer> server;
    QString key;
};

} // namespace nvtest
