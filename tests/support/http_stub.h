#pragma once
// An HTTP/1.1 server on a free loopback port for tests. It runs on a thread of its own, so a
// blocking client on the test's thread can call it. It records each request and answers as
// told: a status and body, silence, or a dropped connection.
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace nvtest {

// The stubs' self-signed certificate for 127.0.0.1 (PEM; it is its own CA) and its EC key.
QByteArray stubCertificatePem();
QByteArray stubKeyPem();

class HttpStub
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<std::pair<QByteArray, QByteArray>> headers; // in the order sent
        QByteArray body;
        // The first header of that name (ignoring case); empty when missing.
        QByteArray header(const QByteArray &name) const;
    };

    enum class Action { Answer, Silent, Drop };
    struct Response
    {
        Action action = Action::Answer;
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/xml; charset=utf-8";
        QList<std::pair<QByteArray, QByteArray>> headers; // sent besides the usual ones
        // The body goes out in this many parts, with a pause before each later one.
        int pieces = 1;
        int pauseMs = 0;
        // A 200 answer of `body` in `pieces` parts, `pauseMs` apart.
        static Response trickling(const QByteArray &body, int pieces, int pauseMs)
        {
            Response r;
            r.body = body;
            r.pieces = pieces;
            r.pauseMs = pauseMs;
            return r;
        }
    };

    // Tls serves https with a self-signed certificate that no client trusts.
    enum class Transport { Plain, Tls };

    explicit HttpStub(Transport transport = Transport::Plain);
    ~HttpStub();
    HttpStub(const HttpStub &) = delete;
    HttpStub &operator=(const HttpStub &) = delete;

    quint16 port() const;
    // "http://127.0.0.1:PORT" (https with Tls) + path.
    QString url(const QString &path = QStringLiteral("/")) const;

    // How every later request is answered (by default 200 with an empty body).
    void setResponse(const Response &response);
    void answer(int status, const QByteArray &body);
    void staySilent();
    void dropConnections();

    std::vector<Request> requests() const;
    // Connections accepted so far, with or without a request.
    int connections() const;

    // A loopback port that nothing listened on a moment ago.
    static quint16 unusedPort();

private:
    class Server;
    std::unique_ptr<Server> m_server;
};

} // namespace nvtest
