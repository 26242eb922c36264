/*
 * Drives SmtpClient against the local SmtpStub listener and checks what the stub records: its
 * commands, logins, connections and accepted mails. The tests cover each TLS mode against the
 * listener transport it must work with, and refusals that must stop before any AUTH command. They
 * also cover one connection kept until renew(), and the MIME form of the delivered mail as
 * nvtest::parsedMail reads it. The helpers build options aimed at a stub's port and CA file and a
 * reusable message. They also turn a thrown nv::Error into its message, so a send can be checked
 * as a string.
 */
#include "platform/error.h"
#include "platform/net/smtp_client.h"
#include "smtp_stub.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using nv::net::SmtpClient;
using nv::net::SmtpMessage;
using nv::net::SmtpOptions;
using nv::net::SmtpTls;
using nvtest::SmtpStub;

namespace {

// Aims the options at the stub on loopback with its port and CA file. With login false, user and
// password keep SmtpOptions' defaults, which the message-format tests use against an
// unauthenticated listener.
SmtpOptions smtpOptionsFor(const SmtpStub &stub, SmtpTls tls, bool login = true)
{
    SmtpOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = stub.port();
    o.tls = tls;
    if (login) {
        o.user = SmtpStub::user();
        o.password = SmtpStub::password();
    }
    // The CA file lets the client verify the stub's certificate; SelfSignedPeerNeedsTheCaFile
    // clears it to see the handshake refused.
    o.caFile = stub.caFile();
    // Room for a loaded machine; a refusal comes at once anyway.
    o.connectTimeoutMs = 20000;
    o.totalTimeoutMs = 60000;
    return o;
}

// The message most tests reuse: one To recipient and a body with a bare LF that must reach the
// reader as CRLF.
SmtpMessage smtpMessage(const QString &subject = QStringLiteral("Deneme"))
{
    SmtpMessage m;
    m.senderAddress = QStringLiteral("resepsiyon@otel.test");
    m.senderName = QStringLiteral("Kesra Bilişim");
    m.to = {QStringLiteral("misafir@example.test")};
    m.subject = subject;
    m.body = QStringLiteral("Merhaba,\nçıkış raporu ektedir.");
    return m;
}

// An empty string means send returned; a non-empty one is the nv::Error's message. Exceptions of
// any other type propagate to the test.
QString smtpErrorOf(SmtpClient &client, const SmtpMessage &m)
{
    try {
        client.send(m);
    } catch (const nv::Error &e) {
        return e.message();
    }
    return {};
}

// True when any recorded command starts with AUTH in any letter case, the sign that credentials
// were sent; an empty list gives false.
bool smtpAnyAuth(const QList<QByteArray> &commands)
{
    for (const QByteArray &c : commands)
        if (c.toUpper().startsWith("AUTH"))
            return true;
    return false;
}

} // namespace

TEST(SmtpClient, EachTlsModeAgainstItsListener)
{
    struct Case
    {
        const char *name;
        SmtpStub::Transport transport;
        SmtpTls tls;
        bool encrypted;
    };
    // Each row pairs a client mode with a listener transport and whether the stub must record the
    // mail as encrypted. Tried goes unencrypted only against a listener that offers no STARTTLS.
    const Case cases[] = {
        {"plain", SmtpStub::Transport::Plain, SmtpTls::None, false},
        {"tried without STARTTLS", SmtpStub::Transport::Plain, SmtpTls::Tried, false},
        {"tried with STARTTLS", SmtpStub::Transport::StartTls, SmtpTls::Tried, true},
        {"required", SmtpStub::Transport::StartTls, SmtpTls::Required, true},
        {"implicit", SmtpStub::Transport::Implicit, SmtpTls::Implicit, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stub per case, so mails() holds only this case's mail.
        SmtpStub stub(c.transport);
        SmtpClient client(smtpOptionsFor(stub, c.tls));
        EXPECT_EQ(smtpErrorOf(client, smtpMessage()), QString());
        const auto mails = stub.mails();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].encrypted, c.encrypted);
        EXPECT_EQ(mails[0].login, SmtpStub::user().toUtf8());
        // Envelope addresses arrive in angle brackets with the display name dropped.
        EXPECT_EQ(mails[0].from, "<resepsiyon@otel.test>");
        EXPECT_EQ(mails[0].recipients, QList<QByteArray>{"<misafir@example.test>"});
    }
}

TEST(SmtpClient, RequiredTlsWithoutStartTlsSendsNoLogin)
{
    // A plain listener offers no STARTTLS, so Required must fail before any AUTH, and the
    // credentials never cross the connection unencrypted.
    SmtpStub stub(SmtpStub::Transport::Plain);
    SmtpClient client(smtpOptionsFor(stub, SmtpTls::Required));
    EXPECT_FALSE(smtpErrorOf(client, smtpMessage()).isEmpty());
    EXPECT_FALSE(smtpAnyAuth(stub.commands()));
    EXPECT_TRUE(stub.mails().empty());
}

TEST(SmtpClient, SelfSignedPeerNeedsTheCaFile)
{
    // Both ways into TLS: a connection encrypted from the start, and an upgrade by STARTTLS.
    for (auto [transport, tls] : {std::pair{SmtpStub::Transport::Implicit, SmtpTls::Implicit},
                                  std::pair{SmtpStub::Transport::StartTls, SmtpTls::Required}}) {
        SmtpStub stub(transport);
        SmtpOptions o = smtpOptionsFor(stub, tls);
        // Without the CA file the stub's certificate cannot be verified, so the handshake must
        // fail before any login or mail.
        o.caFile.clear();
        SmtpClient refused(o);
        EXPECT_FALSE(smtpErrorOf(refused, smtpMessage()).isEmpty());
        EXPECT_FALSE(smtpAnyAuth(stub.commands()));
        EXPECT_TRUE(stub.mails().empty());
        // The same stub with its CA file accepts the mail, so the refusal came only from the
        // missing CA.
        SmtpClient accepted(smtpOptionsFor(stub, tls));
        EXPECT_EQ(smtpErrorOf(accepted, smtpMessage()), QString());
        EXPECT_EQ(stub.mails().size(), 1u);
    }
}

TEST(SmtpClient, RefusedLoginNamesTheReplyButNotThePassword)
{
    SmtpStub stub(SmtpStub::Transport::StartTls);
    SmtpOptions o = smtpOptionsFor(stub, SmtpTls::Required);
    // A wrong password makes the stub refuse the login with 535, the SMTP reply for failed
    // authentication.
    o.password = QStringLiteral("yanlış-şifre");
    SmtpClient client(o);
    const QString error = smtpErrorOf(client, smtpMessage());
    EXPECT_TRUE(error.contains(QLatin1String("535"))) << error.toStdString();
    EXPECT_FALSE(error.contains(o.password));
    // Neither the password nor its base64 text, the form SMTP AUTH exchanges carry, may appear in
    // the message.
    EXPECT_FALSE(error.contains(QString::fromLatin1(o.password.toUtf8().toBase64())));
    // One attempt only: the client does not retry a refused login.
    EXPECT_EQ(stub.logins(), 1);
    EXPECT_TRUE(stub.mails().empty());
}

TEST(SmtpClient, ConnectionKeptUntilRenewed)
{
    SmtpStub stub(SmtpStub::Transport::StartTls);
    SmtpClient client(smtpOptionsFor(stub, SmtpTls::Required));
    // Three sends share one connection and one login, because the client keeps the session open
    // between sends.
    for (int i = 0; i < 3; ++i)
        client.send(smtpMessage());
    EXPECT_EQ(stub.connections(), 1);
    // renew() drops the kept session, so the next send opens a second connection and logs in
    // again. The fourth and fifth mails therefore carry connection 2.
    client.renew();
    client.send(smtpMessage());
    client.send(smtpMessage());
    EXPECT_EQ(stub.connections(), 2);
    const auto mails = stub.mails();
    ASSERT_EQ(mails.size(), 5u);
    EXPECT_EQ(mails[3].connection, 2);
    EXPECT_EQ(mails[4].connection, 2);
    EXPECT_EQ(stub.logins(), 2);
}

TEST(SmtpClient, NoServerGivesAnError)
{
    // Options built by hand with no stub behind them; the failed connect must surface as nv::Error
    // from send.
    SmtpOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = 1; // nothing listens there
    o.tls = SmtpTls::None;
    SmtpClient client(o);
    EXPECT_FALSE(smtpErrorOf(client, smtpMessage()).isEmpty());
}

TEST(SmtpClient, MessageAsTheMailReaderSeesIt)
{
    QTemporaryDir dir;
    // A file name with non-ASCII letters and a space, which must come back intact as the
    // attachment's filename.
    const QString pdf = dir.filePath(QStringLiteral("Oda Çıkış.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A 9-byte header plus 3000 bytes outside ASCII: 9 + 3000 = 3009, the size the parsed
        // attachment must report.
        f.write("%PDF-1.4\n" + QByteArray(3000, '\x9c'));
    }
    SmtpStub stub;
    // No TLS and no login, since this test is only about the form of the message.
    SmtpClient client(smtpOptionsFor(stub, SmtpTls::None, false));

    SmtpMessage text = smtpMessage(QStringLiteral("Oda Çıkış Raporu"));
    text.cc = {QStringLiteral("muhasebe@otel.test")};
    client.send(text);
    SmtpMessage html = smtpMessage();
    html.html = true;
    html.body = QStringLiteral("<p>Güle güle</p>");
    client.send(html);
    // The same HTML message again, now with the attachment, as the third mail.
    html.attachment = pdf;
    client.send(html);
    // A subject carrying CRLF and a Bcc line, which must not become a header of its own.
    client.send(smtpMessage(QStringLiteral("Konu\r\nBcc: x@y")));

    const auto mails = stub.mails();
    ASSERT_EQ(mails.size(), 4u);
    // Cc addresses join the envelope recipients after To.
    EXPECT_EQ(mails[0].recipients,
              (QList<QByteArray>{"<misafir@example.test>", "<muhasebe@otel.test>"}));

    const QJsonObject t = nvtest::parsedMail(mails[0].data);
    EXPECT_EQ(t["subject"].toString(), QStringLiteral("Oda Çıkış Raporu"));
    EXPECT_EQ(t["from"].toString(), QStringLiteral("Kesra Bilişim <resepsiyon@otel.test>"));
    EXPECT_EQ(t["cc"].toString(), QStringLiteral("muhasebe@otel.test"));
    // Even without an attachment, the text mail goes as multipart/mixed with a single text/plain
    // part. The HTML mail below is a bare text/html body.
    EXPECT_EQ(t["type"].toString(), QStringLiteral("multipart/mixed"));
    ASSERT_EQ(t["parts"].toArray().size(), 1);
    EXPECT_EQ(t["parts"][0]["type"].toString(), QStringLiteral("text/plain"));
    // The line break goes as CRLF, which the reader keeps.
    EXPECT_EQ(t["parts"][0]["text"].toString().trimmed(),
              QStringLiteral("Merhaba,\r\nçıkış raporu ektedir."));

    const QJsonObject h = nvtest::parsedMail(mails[1].data);
    EXPECT_EQ(h["type"].toString(), QStringLiteral("text/html"));
    ASSERT_EQ(h["parts"].toArray().size(), 1);
    EXPECT_EQ(h["parts"][0]["text"].toString().trimmed(), QStringLiteral("<p>Güle güle</p>"));

    const QJsonObject f = nvtest::parsedMail(mails[2].data);
    EXPECT_EQ(f["type"].toString(), QStringLiteral("multipart/mixed"));
    const QJsonArray parts = f["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0]["type"].toString(), QStringLiteral("text/html"));
    EXPECT_EQ(parts[1]["filename"].toString(), QStringLiteral("Oda Çıkış.pdf"));
    EXPECT_EQ(parts[1]["size"].toInt(), 3009);
    EXPECT_EQ(parts[1]["head"].toString(), QStringLiteral("%PDF-1.4"));

    const QJsonObject b = nvtest::parsedMail(mails[3].data);
    // No header named Bcc in any letter case, and only the To recipient in the envelope. The CRLF
    // in the subject made neither a header nor a recipient.
    for (const QJsonValue &header : b["headers"].toArray())
        EXPECT_NE(header[0].toString().toLower(), QStringLiteral("bcc"));
    EXPECT_EQ(mails[3].recipients, QList<QByteArray>{"<misafir@example.test>"});
}

// The Date header in RFC 5322's form in any time zone, a Message-ID, and body lines in CRLF,
// as Python's email package reads them.
TEST(SmtpClient, DateMessageIdAndLineEndsARelayAccepts)
{
    // TZ is saved along with whether it was set at all, so it can be put back or unset afterwards.
    // Otherwise later tests would run in the last zone tried here.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    struct Case {
        const char *zone;
        int offset; // minutes east of UTC in December
    };
    SmtpStub stub;
    SmtpClient client(smtpOptionsFor(stub, SmtpTls::None, false));
    // Offsets in minutes east of UTC: +03:00 gives 180 and -03:30 gives -210. The half-hour zone
    // catches an offset formatted from whole hours only.
    const Case cases[] = {{"Europe/Istanbul", 180}, {"UTC", 0}, {"America/St_Johns", -210}};
    for (const Case &c : cases) {
        qputenv("TZ", c.zone);
        // tzset makes the C library reread TZ, so local time follows the new zone for this send.
        tzset();
        SmtpMessage m = smtpMessage();
        // Bare LF, CRLF and bare CR in one body, each of which must go out as CRLF.
        m.body = QStringLiteral("satir 1\nsatir 2\r\nsatir 3\rsatir 4");
        client.send(m);
    }
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();

    const auto mails = stub.mails();
    ASSERT_EQ(mails.size(), 3u);
    QStringList ids;
    for (size_t i = 0; i < mails.size(); ++i) {
        SCOPED_TRACE(cases[i].zone);
        const QJsonObject p = nvtest::parsedMail(mails[i].data);
        ASSERT_TRUE(p["date"].isDouble()) << mails[i].data.left(400).constData();
        // The parsed date must lie within 600 seconds of now, whatever the zone.
        EXPECT_LT(std::abs(p["date"].toDouble() - QDateTime::currentSecsSinceEpoch()), 600);
        EXPECT_EQ(p["dateOffset"].toInt(), cases[i].offset);
        const QString id = p["messageId"].toString();
        EXPECT_TRUE(id.endsWith("@otel.test")) << id.toStdString();
        ids << id;
        const QByteArray &data = mails[i].data;
        EXPECT_TRUE(data.contains("satir 1\r\nsatir 2\r\nsatir 3\r\nsatir 4")) << data.constData();
        // Line breaks must travel as real line ends, not as quoted-printable =0A or =0D escapes.
        EXPECT_FALSE(data.contains("=0A") || data.contains("=0D"));
        EXPECT_EQ(p["parts"][0]["text"].toString().trimmed(),
                  QStringLiteral("satir 1\r\nsatir 2\r\nsatir 3\r\nsatir 4"));
    }
    // Three distinct IDs after removing duplicates, so each send made its own Message-ID.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);
}

TEST(SmtpClient, BadAddressesRefusedBeforeSending)
{
    SmtpStub stub;
    SmtpClient client(smtpOptionsFor(stub, SmtpTls::None, false));
    // The addresses tried are one with CRLF and a second RCPT command, a comma list, one starting
    // with a hyphen, and one without an at sign.
    for (const QString &bad : {QStringLiteral("a@b\r\nRCPT TO:<c@d>"), QStringLiteral("a@b, c@d"),
                               QStringLiteral("-x@y"), QStringLiteral("kimse")}) {
        SmtpMessage m = smtpMessage();
        m.to = {bad};
        EXPECT_FALSE(smtpErrorOf(client, m).isEmpty()) << bad.toStdString();
    }
    // Zero connections: every bad address was refused before the client opened the network.
    EXPECT_EQ(stub.connections(), 0);
}
