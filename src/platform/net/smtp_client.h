#pragma once
// A blocking SMTP client over libcurl. One easy handle serves the client's life, so libcurl
// keeps the connection open between mails until renew() asks for a fresh one. TLS 1.2 at least,
// peer and host verified against the system's CA store or the CA file given.
//
// The password goes to libcurl only through CURLOPT_PASSWORD and is cut out of every error
// text; libcurl's verbose output stays off.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace nv::net {

enum class SmtpTls {
    None,     // smtp://, no STARTTLS
    Tried,    // smtp://, STARTTLS when the server offers it
    Required, // smtp://, STARTTLS or the mail is refused
    Implicit, // smtps://
};

struct SmtpOptions
{
    QString host;
    int port = 587;
    QString user;
    QString password;
    SmtpTls tls = SmtpTls::Required;
    QString caFile; // empty: the system's CA store
    int connectTimeoutMs = 15000;
    int totalTimeoutMs = 60000; // one mail, from its start; 0: no limit
};

struct SmtpMessage
{
    QString senderAddress;
    QString senderName;
    QStringList to;
    QStringList cc;
    QString subject;
    QString body;
    bool html = false;
    QString attachment; // a file path; empty for none
};

// "=?UTF-8?B?...?=" for a text that is not plain printable ASCII, else the text.
QByteArray encodedWord(const QString &text);

class SmtpClient
{
public:
    explicit SmtpClient(SmtpOptions options);
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    const SmtpOptions &options() const;
    // Sends one mail; throws nv::Error with libcurl's reason and the server's last reply.
    void send(const SmtpMessage &message);
    // The next mail goes over a new connection; the old one is closed.
    void renew();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace nv::net
