#include "http_stub.h"

#include "socket_listener.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace nvtest {

namespace {

// Test-only: a self-signed certificate for 127.0.0.1 and its key.
const char StubCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUcw3WKj+tWLs/uf81WU87tsFcKwkwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNjEyNTkxNloYDzIxMjYxMTIy
MTI1OTE2WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASClzHlDqL64OnbBfRYZYneGurW4waEqdWPVTjSXiAbH+f6eikHKxd4
1NT8F5Qu3vWh5mIzNm9Yafyo2FqUqShAo2QwYjAdBgNVHQ4EFgQUc1mtwWdYIKqN
WOQgnjS5YYFH4XAwHwYDVR0jBBgwFoAUc1mtwWdYIKqNWOQgnjS5YYFH4XAwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IQC0dpIzCU0liBDgyAXUktgLM2elhWgubZUtzjoxzhX2JwIgZHMLBclMR0merI3W
UdHCAf/BsUx1S5+LLZTOc8qLz4E=
-----END CERTIFICATE-----
)";
const char StubKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgQ3Cd5nb0I4vJNQ72
9h3cVS8aYETAjG21kb+SIIRlEL2hRANCAASClzHlDqL64OnbBfRYZYneGurW4waE
qdWPVTjSXiAbH+f6eikHKxd41NT8F5Qu3vWh5mIzNm9Yafyo2FqUqShA
-----END PRIVATE KEY-----
)";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The request read so far on one connection.
struct Incoming
{
    QByteArray buffer;
    qsizetype headerEnd = -1; // index after the blank line
    qsizetype bodyLength = 0;
    bool continued = false;
    bool done = false;
    HttpStub::Request request;
};

// Reads the request line and the headers once they are complete.
void parseHead(Incoming &in)
{
    const QList<QByteArray> lines = in.buffer.left(in.headerEnd - 4).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    in.request.method = start.value(0);
    in.request.path = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        in.request.headers.append(
            {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    in.bodyLength = in.request.header("Content-Length").toLongLong();
}

} // namespace

QByteArray stubCertificatePem()
{
    return QByteArray(StubCertificate);
}

QByteArray stubKeyPem()
{
    return QByteArray(StubKey);
}

QByteArray HttpStub::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

class HttpStub::Server : public ListenerThread
{
public:
    explicit Server(Transport transport) : m_transport(transport) {}
    bool isTls() const { return m_transport == Transport::Tls; }

    mutable QMutex mutex;
    Response response;
    std::vector<Request> requests;
    int connections = 0;

private:
    void accept(SocketListener &listener, qintptr descriptor) override
    {
        {
            QMutexLocker lock(&mutex);
            ++connections;
        }
        QTcpSocket *socket = nullptr;
        if (m_transport == Transport::Tls) {
            auto *ssl = new QSslSocket(&listener);
            ssl->setLocalCertificate(QSslCertificate(QByteArray(StubCertificate)));
            ssl->setPrivateKey(QSslKey(QByteArray(StubKey), QSsl::Ec));
            ssl->setSocketDescriptor(descriptor);
            ssl->startServerEncryption();
            socket = ssl;
        } else {
            socket = new QTcpSocket(&listener);
            socket->setSocketDescriptor(descriptor);
        }
        auto in = std::make_shared<Incoming>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket, in] { read(socket, *in); });
    }

    void read(QTcpSocket *socket, Incoming &in)
    {
        in.buffer += socket->readAll();
        if (in.done)
            return;
        if (in.headerEnd < 0) {
            const qsizetype blank = in.buffer.indexOf("\r\n\r\n");
            if (blank < 0)
                return;
            in.headerEnd = blank + 4;
            parseHead(in);
        }
        const qsizetype have = in.buffer.size() - in.headerEnd;
        if (have < in.bodyLength) {
            if (!in.continued &&
                in.request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
                in.continued = true;
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        in.done = true;
        in.request.body = in.buffer.mid(in.headerEnd, in.bodyLength);
        Response r;
        {
            QMutexLocker lock(&mutex);
            requests.push_back(in.request);
            r = response;
        }
        respond(socket, r);
    }

    static void respond(QTcpSocket *socket, const Response &r)
    {
        if (r.action == Action::Silent)
            return;
        if (r.action == Action::Drop) {
            socket->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' +
                          reasonPhrase(r.status) + "\r\nContent-Type: " + r.contentType +
                          "\r\nContent-Length: " + QByteArray::number(r.body.size()) +
                          "\r\nConnection: close\r\n";
        for (const auto &[name, value] : r.headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        const int pieces = std::max(1, r.pieces);
        const qsizetype part = (r.body.size() + pieces - 1) / pieces;
        socket->write(head + r.body.left(part));
        if (pieces == 1 || part == 0) {
            socket->disconnectFromHost();
            return;
        }
        for (int i = 1; i < pieces; ++i) {
            QTimer::singleShot(r.pauseMs * i, socket, [socket, r, part, i, pieces] {
                socket->write(r.body.mid(part * i, part));
                if (i == pieces - 1)
                    socket->disconnectFromHost();
            });
        }
    }

    Transport m_transport;
};

HttpStub::HttpStub(Transport transport) : m_server(std::make_unique<Server>(transport))
{
    m_server->begin();
    if (m_server->port == 0)
        ADD_FAILURE() << "the HTTP stub cannot listen on loopback";
}

HttpStub::~HttpStub()
{
    m_server->quit();
    m_server->wait();
}

quint16 HttpStub::port() const
{
    return m_server->port;
}

QString HttpStub::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_server->isTls() ? "https" : "http")
        .arg(port())
        .arg(path);
}

void HttpStub::setResponse(const Response &response)
{
    QMutexLocker lock(&m_server->mutex);
    m_server->response = response;
}

void HttpStub::answer(int status, const QByteArray &body)
{
    Response r;
    r.status = status;
    r.body = body;
    setResponse(r);
}

void HttpStub::staySilent()
{
    Response r;
    r.action = Action::Silent;
    setResponse(r);
}

void HttpStub::dropConnections()
{
    Response r;
    r.action = Action::Drop;
    setResponse(r);
}

std::vector<HttpStub::Request> HttpStub::requests() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->requests;
}

int HttpStub::connections() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->connections;
}

quint16 HttpStub::unusedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace nvtest
