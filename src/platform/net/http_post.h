#pragma once
// A blocking HTTP POST over libcurl with the old client's two time-outs.
#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace nv::net {

struct HttpOptions
{
    // Until the connection (TLS included) stands.
    int connectTimeoutMs = 10000;
    // From the last byte sent or received, so a slow answer that keeps coming is not cut off;
    // 0 waits without end.
    int readTimeoutMs = 10000;
    // From the request on, however the answer keeps coming; 0: no such limit.
    int totalTimeoutMs = 0;
    // An answer body longer than this is refused; 0: any length.
    qint64 maxBodyBytes = 0;
};

struct HttpReply
{
    long status = 0; // 0 when no status line came
    QByteArray body;
    QString error; // libcurl's reason when the transfer failed; empty when it completed
};

struct HttpRequest
{
    // Sent with the body whatever the method ("GET" with a body included).
    QByteArray method = "POST";
    QString url;
    QByteArray body;
    QByteArray contentType; // none when empty
    // Sent after the content type; a line break in a name or value is refused.
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// Sends the request. Only https is used unless `plainHttp`; peer and host checks stay on,
// redirects are not followed and no proxy is used. A failed transfer comes back with its
// reason in `error`; throws nv::Error only when the request cannot be started.
HttpReply httpRequest(const HttpRequest &request, const HttpOptions &options,
                      bool plainHttp = false);

// Posts `body` to `url` with the given content type. Only https is used unless `plainHttp`;
// peer and host checks stay on, redirects are not followed and no proxy is used.
HttpReply httpPost(const QString &url, const QByteArray &body, const QByteArray &contentType,
                   const HttpOptions &options, bool plainHttp = false);

// "name=value&..." with names and values percent-encoded in UTF-8.
QByteArray formEncoded(const QList<std::pair<QString, QString>> &fields);
// Posts the fields as "application/x-www-form-urlencoded".
HttpReply httpPostForm(const QString &url, const QList<std::pair<QString, QString>> &fields,
                       const HttpOptions &options, bool plainHttp = false);
// A GET that carries a body (a gateway that reads its request from the body).
HttpReply httpGetWithBody(const QString &url, const QByteArray &body,
                          const QByteArray &contentType, const HttpOptions &options,
                          bool plainHttp = false);

} // namespace nv::net
