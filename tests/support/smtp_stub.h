#pragma once
// An SMTP server on a free loopback port for tests, on a thread of its own so a blocking client
// on the test's thread can call it. Plain, STARTTLS offered, or implicit TLS, with the HTTP
// stub's self-signed certificate. It offers AUTH PLAIN for one account and records every
// command, login, recipient, message and connection.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace nvtest {

class SmtpStub
{
public:
    enum class Transport { Plain, StartTls, Implicit };

    struct Mail
    {
        int connection = 0; // 1 for the first accepted connection
        bool encrypted = false;
        QByteArray login; // the user who logged in on that connection; empty for none
        QByteArray from;
        QList<QByteArray> recipients;
        QByteArray data; // the message as sent, dot-stuffing undone
    };

    explicit SmtpStub(Transport transport = Transport::Plain);
    ~SmtpStub();
    SmtpStub(const SmtpStub &) = delete;
    SmtpStub &operator=(const SmtpStub &) = delete;

    quint16 port() const;
    static QString user();
    static QString password();
    // A PEM file of the stub's certificate, for a client's CA file; lives with the stub.
    QString caFile() const;

    std::vector<Mail> mails() const;
    // Every command line as received (AUTH data included), in order.
    QList<QByteArray> commands() const;
    int connections() const;
    // Logins accepted and refused.
    int logins() const;

private:
    class Server;
    std::unique_ptr<Server> m_server;
};

// Python's email package's reading of a mail: "subject", "from", "to", "cc", "type" (of the
// whole), "headers" ([name, value] pairs) and "parts" (each leaf: "type", "filename", "size",
// "text" for text parts, else "head", its first bytes),
// "date" (seconds since 1970, null when it does not parse), "dateOffset" (minutes east of UTC)
// and "messageId" (the address in the Message-ID header, empty when none).
QJsonObject parsedMail(const QByteArray &data);

} // namespace nvtest
