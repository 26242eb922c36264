#pragma once
// A private CUPS daemon for the test program: its own configuration folder, spool, socket and
// CUPS_SERVER, with raw queues whose device is a TCP listener on loopback that keeps each job's
// bytes. Started on first use, stopped when the program ends. Without cupsd the tests skip; with
// CI=true they fail.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace nvtest {

class RawListener;

class CupsServer
{
public:
    // The queues: the first is the default one.
    static const QStringList &queues();
    // The running server, started when first asked for; null when it cannot run (the reason in
    // `why`).
    static CupsServer *instance(QString *why = nullptr);

    // The jobs the listener received so far, each a connection's bytes, oldest first.
    QList<QByteArray> jobs() const;
    // Waits until `count` jobs are complete (the connection closed); false after `ms`.
    bool waitForJobs(int count, int ms = 30000) const;
    void clearJobs();
    QString folder() const;

    ~CupsServer();

private:
    CupsServer() = default;
    bool start(QString *why);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace nvtest

// Skips or fails (CI=true) the test when the private CUPS daemon cannot run.
#define NV_REQUIRE_CUPS()                                                                      \
    do {                                                                                       \
        QString why_;                                                                          \
        if (!::nvtest::CupsServer::instance(&why_)) {                                          \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                           \
                FAIL() << "CUPS is required on CI: " << why_.toStdString();                    \
            GTEST_SKIP() << "CUPS not available: " << why_.toStdString();                      \
        }                                                                                      \
    } while (0)
