#pragma once
// A loopback FTP server for tests: Debian's pyftpdlib on 127.0.0.1 at a free port, serving a
// temporary root to one test account, plain or with explicit TLS under a certificate of the test
// CA (made once per test program with the openssl tool). Switches make it refuse every login,
// drop or stall a download after some bytes, or list given names for a folder (names a real
// folder cannot hold). The server is stopped by its process id when the object goes.
#include "platform/net/ftp_client.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace nvtest {

class FtpServer
{
public:
    enum class Transport { Plain, Tls };
    struct Entry
    {
        QString name;
        bool folder = false;
    };
    struct Options
    {
        Transport transport = Transport::Plain;
        bool refuseLogin = false;
        // Offers no MLSD, so that clients read LIST.
        bool noMlsd = false;
        // A download sends this many bytes, then closes its data and control connections.
        qint64 dropAfterBytes = -1;
        // A download sends this many bytes, then sends nothing more.
        qint64 stallAfterBytes = -1;
        // The listing of a folder below the root (made when missing) by its path ("hostile"):
        // these names in place of the folder's own; a name the server cannot stat (one with
        // NUL) it leaves out, as it would a real one.
        QMap<QString, QList<Entry>> listings;
    };

    explicit FtpServer(const Options &options);
    FtpServer() : FtpServer(Options{}) {}
    ~FtpServer();
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    quint16 port() const;
    // The served folder, with a trailing '/'.
    QString root() const;
    static QString user();
    static QString password();
    // The test CA's certificate (PEM) that signed the server's certificate.
    static QString caFile();

    // Options for a client of this server: its account, the test CA, and plain FTP allowed
    // when the server speaks no TLS.
    nv::net::FtpOptions clientOptions() const;

    // Writes a file below the root (folders made); reads one back.
    void putFile(const QString &relative, const QByteArray &content) const;
    QByteArray fileContent(const QString &relative) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace nvtest
