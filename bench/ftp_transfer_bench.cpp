// ftp_transfer_bench: puts and gets a 200 MB file (a size in MB on the command line takes its
// place) over loopback to the pyftpdlib test server, with our FTP client and with the curl
// command-line tool, and prints both rates. The run fails when the client reaches less than 80%
// of curl's rate in either direction. Each side runs three times; the best run counts.
#include "ftp_server.h"
#include "platform/net/ftp_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double bestSeconds(const std::function<bool()> &run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        if (!run())
            return -1;
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

bool curl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("curl"), QStringList{"-s", "-S", "--ipv4", "--noproxy", "*"} + args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mb = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qint64 i = 0; i < mb; ++i) {
            for (int j = 0; j < block.size(); ++j)
                block[j] = char((i * 131 + j * 7) & 0xff);
            f.write(block);
        }
    }
    nvtest::FtpServer server;
    const nv::net::FtpOptions o = server.clientOptions();
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/").arg(server.port());
    const QString account = o.user + u':' + o.password;
    const QString target = dir.filePath(QStringLiteral("target.bin"));

    nv::net::FtpClient client(o);
    client.connect();
    const double ourPut = bestSeconds([&] {
        client.put(source, QStringLiteral("ours.bin"));
        return true;
    });
    const double ourGet = bestSeconds([&] {
        client.get(QStringLiteral("ours.bin"), target);
        return true;
    });
    // The curl tool's account on its command line: a test account on a loopback server.
    const double curlPut =
        bestSeconds([&] { return curl({"-u", account, "-T", source, url + "curl.bin"}); });
    const double curlGet =
        bestSeconds([&] { return curl({"-u", account, "-o", target, url + "curl.bin"}); });
    if (ourPut < 0 || ourGet < 0 || curlPut < 0 || curlGet < 0) {
        std::printf("a transfer failed\n");
        return 2;
    }
    const auto rate = [mb](double s) { return double(mb) / s; };
    std::printf("put %lld MB: client %.1f MB/s, curl %.1f MB/s (%.0f%%)\n", mb, rate(ourPut),
                rate(curlPut), 100.0 * curlPut / ourPut);
    std::printf("get %lld MB: client %.1f MB/s, curl %.1f MB/s (%.0f%%)\n", mb, rate(ourGet),
                rate(curlGet), 100.0 * curlGet / ourGet);
    return (curlPut / ourPut >= 0.8 && curlGet / ourGet >= 0.8) ? 0 : 1;
}
