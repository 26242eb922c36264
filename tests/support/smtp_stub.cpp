/*
 * Runs an SMTP server for tests on a ListenerThread. Each accepted descriptor becomes a QSslSocket
 * carrying the stub certificate, and the socket's byte stream is cut into CRLF command lines, or
 * into a message body after DATA. Each connection keeps its parsing state in its own session.
 * Everything a test reads (mails, command lines, connection and login counts) lives on the Server
 * under its mutex, which the SmtpStub accessors also take, because the listener thread writes it
 * while the test's thread reads it. parsedMail is separate: it pipes a raw message through python3
 * and returns the JSON the script prints.
 */
#include "smtp_stub.h"

#include "http_stub.h"
#include "socket_listener.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QProcess>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace nvtest {

namespace {

// The state of one SMTP session.
struct SmtpSession
{
    // The connection's 1-based order of acceptance, copied into each Mail it sends.
    int number = 0;
    // Bytes received but not yet used: a partial command line, or a body still waiting for its
    // terminating dot line.
    QByteArray buffer;
    // Set by DATA; while true, read() looks for the end-of-data marker instead of command lines.
    bool inData = false;
    bool awaitingAuth = false; // "334" sent, the credentials come on the next line
    // The user accepted by AUTH; MAIL and RSET do not clear it, so every later message on the
    // connection carries it.
    QByteArray login;
    // The transaction being built; MAIL, RSET and NOOP reset it, and the end of DATA stores it and
    // starts a fresh one.
    SmtpStub::Mail mail;
};

} // namespace

class SmtpStub::Server : public ListenerThread
{
public:
    explicit Server(Transport transport) : transport(transport) {}

    const Transport transport;
    // Guards the four members below, which the listener thread writes and SmtpStub reads from the
    // test's thread.
    mutable QMutex mutex;
    std::vector<Mail> mails;
    QList<QByteArray> commands;
    int connections = 0;
    // Counts every credential check, whether accepted or refused.
    int logins = 0;

private:
    void accept(SocketListener &listener, qintptr descriptor) override
    {
        // The readyRead lambda's capture holds the session, so it lasts as long as the socket.
        auto session = std::make_shared<SmtpSession>();
        {
            QMutexLocker lock(&mutex);
            session->number = ++connections;
        }
        // Parented to the listener, so a socket still open at shutdown is destroyed with it on the
        // listener thread.
        auto *socket = new QSslSocket(&listener);
        socket->setLocalCertificate(QSslCertificate(stubCertificatePem()));
        socket->setPrivateKey(QSslKey(stubKeyPem(), QSsl::Ec));
        socket->setSocketDescriptor(descriptor);
        QObject::connect(socket, &QSslSocket::readyRead, socket,
                         [this, socket, session] { read(socket, *session); });
        // A disconnected socket is freed by this thread's event loop, and its captured session
        // goes with it.
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Implicit TLS greets only after the handshake, so the 220 travels encrypted; the other
        // transports greet in plain text at once.
        if (transport == Transport::Implicit) {
            QObject::connect(socket, &QSslSocket::encrypted, socket,
                             [socket] { socket->write("220 127.0.0.1 ESMTP stub\r\n"); });
            socket->startServerEncryption();
        } else {
            socket->write("220 127.0.0.1 ESMTP stub\r\n");
        }
    }

    void read(QSslSocket *socket, SmtpSession &s)
    {
        s.buffer += socket->readAll();
        for (;;) {
            if (s.inData) {
                // A buffer that starts with '.\r\n' ends an empty body; otherwise the end is
                // CRLF.CRLF. For 'Hi\r\n.\r\nQUIT\r\n', end is 2: data is 'Hi\r\n' (end+2 bytes),
                // 7 bytes (end+5) are removed, and 'QUIT\r\n' stays for the command branch.
                const qsizetype end = s.buffer.startsWith(".\r\n") ? 0
                                                                   : s.buffer.indexOf("\r\n.\r\n");
                if (end < 0)
                    return;
                QByteArray data = end == 0 ? QByteArray() : s.buffer.left(end + 2);
                s.buffer.remove(0, end == 0 ? 3 : end + 5);
                // Undoes dot-stuffing. A line sent as '..x' becomes '.x'; the first line has no
                // CRLF before it, so it is checked separately.
                data.replace("\r\n..", "\r\n.");
                if (data.startsWith(".."))
                    data.remove(0, 1);
                s.mail.data = data;
                s.mail.connection = s.number;
                // Whether TLS was active when the body ended, which tells a test that STARTTLS
                // took effect before DATA.
                s.mail.encrypted = socket->isEncrypted();
                s.mail.login = s.login;
                {
                    QMutexLocker lock(&mutex);
                    mails.push_back(s.mail);
                }
                s.mail = Mail{};
                s.inData = false;
                socket->write("250 2.0.0 queued\r\n");
                // The buffer may already hold pipelined commands after the body.
                continue;
            }
            // Without a complete line, the partial line waits in buffer for the next readyRead.
            const qsizetype eol = s.buffer.indexOf("\r\n");
            if (eol < 0)
                return;
            const QByteArray line = s.buffer.left(eol);
            s.buffer.remove(0, eol + 2);
            {
                QMutexLocker lock(&mutex);
                // Logged before handling, so the credential line after a 334 is recorded as well.
                commands.append(line);
            }
            // Stops after STARTTLS or QUIT, so the remaining buffered bytes are not handled as
            // commands.
            if (!command(socket, s, line))
                return;
        }
    }

    void checkLogin(QSslSocket *socket, SmtpSession &s, const QByteArray &b64)
    {
        const QList<QByteArray> parts = QByteArray::fromBase64(b64).split('\0');
        const bool ok = parts.size() == 3 && parts[1] == SmtpStub::user().toUtf8() &&
                        parts[2] == SmtpStub::password().toUtf8();
        {
            QMutexLocker lock(&mutex);
            ++logins;
        }
        if (ok) {
            // Only a successful login is kept; a refused one leaves any earlier login in place.
            s.login = parts[1];
            socket->write("235 2.7.0 Authentication successful\r\n");
        } else {
            socket->write("535 5.7.8 Authentication credentials invalid\r\n");
        }
    }

    // False when the socket stops taking commands (TLS starts, or the session ends).
    bool command(QSslSocket *socket, SmtpSession &s, const QByteArray &line)
    {
        // After a bare 'AUTH PLAIN' is answered with 334, the next line is taken as the
        // credentials, whatever it contains.
        if (s.awaitingAuth) {
            s.awaitingAuth = false;
            checkLogin(socket, s, line);
            return true;
        }
        const qsizetype space = line.indexOf(' ');
        // Verbs match without regard to case; the argument keeps its case and is everything after
        // the first space.
        const QByteArray verb = (space < 0 ? line : line.left(space)).toUpper();
        const QByteArray arg = space < 0 ? QByteArray() : line.mid(space + 1);
        if (verb == "EHLO" || verb == "HELO") {
            QByteArray reply = "250-127.0.0.1\r\n";
            // STARTTLS is offered only before the upgrade, so an EHLO sent after TLS does not list
            // it again.
            if (transport == Transport::StartTls && !socket->isEncrypted())
                reply += "250-STARTTLS\r\n";
            reply += "250-AUTH PLAIN\r\n250 8BITMIME\r\n";
            socket->write(reply);
        } else if (verb == "STARTTLS" && transport == Transport::StartTls &&
                   !socket->isEncrypted()) {
            socket->write("220 2.0.0 Ready to start TLS\r\n");
            // The 220 is flushed so it leaves in plain text before the handshake; bytes pipelined
            // after STARTTLS are dropped because they arrived before TLS.
            socket->flush();
            s.buffer.clear();
            socket->startServerEncryption();
        } else if (verb == "AUTH") {
            const QList<QByteArray> a = arg.split(' ');
            // A bare 'AUTH' gives an empty first word and gets 504.
            if (a.value(0).toUpper() != "PLAIN") {
                socket->write("504 5.5.4 Unrecognized authentication type\r\n");
            } else if (a.size() > 1) {
                checkLogin(socket, s, a[1]);
            } else {
                s.awaitingAuth = true;
                socket->write("334 \r\n");
            }
        } else if (verb == "MAIL") {
            s.mail = Mail{};
            // Keeps everything after the first colon, so 'FROM:<a@b>' records '<a@b>' with its
            // brackets and parameters. Without a colon, indexOf gives -1 and the whole argument is
            // kept.
            s.mail.from = arg.mid(arg.indexOf(':') + 1).trimmed();
            socket->write("250 2.1.0 Ok\r\n");
        } else if (verb == "RCPT") {
            s.mail.recipients.append(arg.mid(arg.indexOf(':') + 1).trimmed());
            socket->write("250 2.1.5 Ok\r\n");
        } else if (verb == "DATA") {
            // Accepted without MAIL or RCPT; the stored Mail then has an empty sender and no
            // recipients.
            s.inData = true;
            socket->write("354 End data with <CR><LF>.<CR><LF>\r\n");
        } else if (verb == "RSET" || verb == "NOOP") {
            s.mail = Mail{};
            socket->write("250 2.0.0 Ok\r\n");
        } else if (verb == "QUIT") {
            socket->write("221 2.0.0 Bye\r\n");
            socket->disconnectFromHost();
            return false;
        } else {
            socket->write("502 5.5.2 Command not recognized\r\n");
        }
        return true;
    }
};

namespace {

// Python's email package reads the mail and says what it makes of it, as JSON.
const char MailDump[] = R"PY("""Reads one mail on stdin and prints what Python's email package makes of it, as JSON."""
import email
import email.policy
import email.utils
import json
import sys

msg = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
out = {
    "headers": [[k, str(v)] for k, v in msg.items()],
    "subject": str(msg.get("subject", "")),
    "from": str(msg.get("from", "")),
    "to": str(msg.get("to", "")),
    "cc": str(msg.get("cc", "")),
    "type": msg.get_content_type(),
    "parts": [],
}
# The date and id as a relay reads them: the date's instant and offset, the id's address.
try:
    when = email.utils.parsedate_to_datetime(str(msg.get("date", "")))
    out["date"] = when.timestamp()
    out["dateOffset"] = int(when.utcoffset().total_seconds() // 60)
except (TypeError, ValueError, AttributeError):
    out["date"] = None
out["messageId"] = email.utils.parseaddr(str(msg.get("message-id", "")))[1]
for part in msg.walk():
    if part.is_multipart():
        continue
    entry = {"type": part.get_content_type(), "filename": part.get_filename() or ""}
    payload = part.get_payload(decode=True) or b""
    entry["size"] = len(payload)
    if part.get_content_maintype() == "text":
        entry["text"] = part.get_content()
    else:
        entry["head"] = payload[:8].decode("latin-1")
    out["parts"].append(entry)
print(json.dumps(out))
)PY";

// One temporary folder for the whole process, removed when static objects are destroyed at exit;
// every stub writes its CA file here.
QTemporaryDir &certificateFolder()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

// begin() returns only after the listener thread has tried to listen, so port is settled by this
// point.
SmtpStub::SmtpStub(Transport transport) : m_server(std::make_unique<Server>(transport))
{
    m_server->begin();
    // Port 0 means listen failed; the test is marked failed, but the stub stays usable.
    if (m_server->port == 0)
        ADD_FAILURE() << "the SMTP stub cannot listen on loopback";
}

SmtpStub::~SmtpStub()
{
    // Ends the thread's event loop and waits, so the listener and its sockets are gone before
    // m_server is freed.
    m_server->quit();
    m_server->wait();
}

quint16 SmtpStub::port() const
{
    return m_server->port;
}

QString SmtpStub::user()
{
    return QStringLiteral("otel@example.test");
}

QString SmtpStub::password()
{
    return QStringLiteral("Gizli-Şifre 42");
}

// Written once per process: later calls from any stub find the file and return the same path. The
// path is returned even if the write failed.
QString SmtpStub::caFile() const
{
    const QString path = certificateFolder().filePath(QStringLiteral("smtp-stub-ca.pem"));
    if (!QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(stubCertificatePem());
    }
    return path;
}

std::vector<SmtpStub::Mail> SmtpStub::mails() const
{
    // Returns a copy taken under the lock, so the server thread can keep appending while the test
    // reads it.
    QMutexLocker lock(&m_server->mutex);
    return m_server->mails;
}

QList<QByteArray> SmtpStub::commands() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->commands;
}

int SmtpStub::connections() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->connections;
}

int SmtpStub::logins() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->logins;
}

QJsonObject parsedMail(const QByteArray &data)
{
    QProcess python;
    // python3 must be found on PATH; the script reads the mail from stdin.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(MailDump)});
    if (!python.waitForStarted(30000)) {
        ADD_FAILURE() << "python3 does not start";
        return {};
    }
    python.write(data);
    // Closing stdin lets the script's read reach its end.
    python.closeWriteChannel();
    python.waitForFinished(60000);
    const QByteArray out = python.readAllStandardOutput();
    // A nonzero exit is reported, but the output is still parsed; empty or invalid JSON yields an
    // empty object.
    if (python.exitCode() != 0)
        ADD_FAILURE() << "email cannot read the mail: " << python.readAllStandardError().data();
    return QJsonDocument::fromJson(out).object();
}

} // namespace nvtest
