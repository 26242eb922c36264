#pragma once
// A blocking HTTP POST over libcurl with the old client's two time-outs.
#include <QByteArray>
#include <QString>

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

// Posts `body` to `url` with the given content type. Only https is used unless `plainHttp`;
// peer and host checks stay on, redirects are not followed and no proxy is used.
HttpReply httpPost(const QString &url, const QByteArray &body, const QByteArray &contentType,
                   const HttpOptions &options, bool plainHttp = false);

} // namespace nv::net
