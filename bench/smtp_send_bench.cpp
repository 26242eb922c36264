// smtp_send_bench: 200 mails with a 20 KiB body to the plain loopback SMTP stub over one
// reused connection; prints mails per second and the connection count. Fails above 5 s or
// with more than one connection.
#include "platform/net/smtp_client.h"
#include "smtp_stub.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = 200;
    nvtest::SmtpStub stub;
    nv::net::SmtpOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = stub.port();
    o.tls = nv::net::SmtpTls::None;
    nv::net::SmtpClient client(o);
    nv::net::SmtpMessage m;
    m.senderAddress = QStringLiteral("resepsiyon@otel.test");
    m.senderName = QStringLiteral("Kesra Bilişim");
    m.to = {QStringLiteral("misafir@example.test")};
    m.subject = QStringLiteral("Oda Çıkış Raporu");
    m.body = QString(20 * 1024 / 2, QChar(u'ş')); // 20 KiB of UTF-8
    QElapsedTimer t;
    t.start();
    try {
        for (int i = 0; i < count; ++i)
            client.send(m);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "smtp_send_bench: %s\n", e.what());
        return 2;
    }
    const double s = t.nsecsElapsed() / 1e9;
    const int mails = int(stub.mails().size());
    std::printf("smtp_send_bench: %d mails of 20 KiB in %.3f s: %.1f mails/s over %d connection(s)\n",
                mails, s, mails / s, stub.connections());
    return mails == count && s < 5.0 && stub.connections() == 1 ? 0 : 1;
}
