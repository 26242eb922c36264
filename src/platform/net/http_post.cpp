/*
 * Runs one HTTP request per call on its own easy handle, driven through a multi handle. This lets
 * the loop enforce two time-outs in milliseconds. The read time-out is restarted by every header
 * line, body chunk or change in bytes sent; the total time-out counts from the moment the
 * connection is ready. The post helpers only fill an HttpRequest and call httpRequest. Setup
 * failures throw Error, while transfer failures come back in HttpReply.error; time-outs and an
 * oversized answer leave the body empty.
 */
#include "platform/net/http_post.h"

#include "platform/error.h"
#include "platform/net/curl_global.h"

#include <curl/curl.h>

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>

namespace nv::net {

namespace {

using Clock = std::chrono::steady_clock;

struct EasyDeleter
{
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter
{
    void operator()(CURLM *h) const { curl_multi_cleanup(h); }
};
struct ListDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

// What the callbacks see of the transfer.
struct Transfer
{
    QByteArray body;
    // The time of the last sign of life. The loop sets it again once connected, so name lookup and
    // connect time do not count against the read time-out.
    Clock::time_point lastByte = Clock::now();
    // The last upload byte count onProgress saw.
    curl_off_t sent = 0;
    // A value of 0 or less means no limit.
    qint64 maxBody = 0;
    bool tooLarge = false;
};

// The check covers the whole body so far. With a limit of 1000, 800 held and 300 offered make
// 1100, which is refused, and nothing of that chunk is kept.
size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->maxBody > 0 && t->body.size() + qint64(size * count) > t->maxBody) {
        // A short count ends the transfer.
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, qsizetype(size * count));
    t->lastByte = Clock::now();
    return size * count;
}

// Header lines only count as activity; they are not stored.
size_t onHeader(char *, size_t size, size_t count, void *user)
{
    static_cast<Transfer *>(user)->lastByte = Clock::now();
    return size * count;
}

// Only the upload count is watched here, since received bytes already mark activity in onBody.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    auto *t = static_cast<Transfer *>(user);
    if (sent != t->sent) {
        t->sent = sent;
        t->lastByte = Clock::now();
    }
    return 0;
}

template <typename T> void setopt(CURL *h, CURLoption option, T value)
{
    if (curl_easy_setopt(h, option, value) != CURLE_OK)
        throw Error(QStringLiteral("libcurl: option %1 refused").arg(int(option)));
}

// True once the connection stands and the request is about to go out.
bool connected(CURL *h)
{
    curl_off_t us = 0;
    return curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &us) == CURLE_OK && us > 0;
}

} // namespace

// Each name and value is percent-encoded on its own, so "a b" and "x&y" become "a%20b=x%26y". An
// empty list gives an empty body.
QByteArray formEncoded(const QList<std::pair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

HttpReply httpPost(const QString &url, const QByteArray &body, const QByteArray &contentType,
                   const HttpOptions &options, bool plainHttp)
{
    HttpRequest request;
    request.url = url;
    request.body = body;
    request.contentType = contentType;
    return httpRequest(request, options, plainHttp);
}

HttpReply httpPostForm(const QString &url, const QList<std::pair<QString, QString>> &fields,
                       const HttpOptions &options, bool plainHttp)
{
    return httpPost(url, formEncoded(fields), "application/x-www-form-urlencoded", options,
                    plainHttp);
}

// Takes the POST path with the method renamed, so the body still goes out.
HttpReply httpGetWithBody(const QString &url, const QByteArray &body,
                          const QByteArray &contentType, const HttpOptions &options,
                          bool plainHttp)
{
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.body = body;
    request.contentType = contentType;
    return httpRequest(request, options, plainHttp);
}

HttpReply httpRequest(const HttpRequest &request, const HttpOptions &options, bool plainHttp)
{
    ensureCurl();
    // Declared before the handles, so they outlive them.
    Transfer transfer;
    transfer.maxBody = options.maxBodyBytes;
    char reason[CURL_ERROR_SIZE] = {};
    const QByteArray address = request.url.toUtf8();
    const QByteArray &body = request.body;
    QList<QByteArray> lines;
    if (!request.contentType.isEmpty())
        lines << QByteArray("Content-Type: ") + request.contentType;
    // no 100-continue round trip before the body
    lines << QByteArray("Expect:");
    for (const auto &[name, value] : request.headers)
        lines << name + ": " + value;
    // Ownership passes by release then reset, because the appended head is the pointer already
    // held; a null result leaves the chain to be freed by the throw.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const QByteArray &line : lines) {
        // A line break in a header would start another header.
        if (line.contains('\r') || line.contains('\n'))
            throw Error(QStringLiteral("HTTP header with a line break refused"));
        curl_slist *l = curl_slist_append(headers.get(), line.constData());
        if (!l)
            throw Error(QStringLiteral("libcurl: out of memory"));
        headers.release();
        headers.reset(l);
    }

    // The easy handle is declared before the multi handle, so it is cleaned up after it. Detach,
    // declared last, goes first and takes the easy handle off the multi.
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        throw Error(QStringLiteral("libcurl: cannot start a transfer"));
    CURL *h = easy.get();

    setopt(h, CURLOPT_URL, address.constData());
    // Without plainHttp only https is allowed, so an http URL fails when the transfer runs.
    setopt(h, CURLOPT_PROTOCOLS_STR, plainHttp ? "http,https" : "https");
    // Redirects are not followed; a 3xx status comes back as the reply.
    setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    setopt(h, CURLOPT_PROXY, "");
    setopt(h, CURLOPT_NOSIGNAL, 1L);
    // POST with POSTFIELDS sends the body straight from request.body's buffer, which the caller
    // holds until this call returns.
    setopt(h, CURLOPT_POST, 1L);
    // Any other method keeps the POST body handling and only changes the verb on the request line.
    if (request.method != "POST")
        setopt(h, CURLOPT_CUSTOMREQUEST, request.method.constData());
    setopt(h, CURLOPT_POSTFIELDS, body.constData());
    setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    setopt(h, CURLOPT_HTTPHEADER, headers.get());
    setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    setopt(h, CURLOPT_ERRORBUFFER, reason);
    setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    setopt(h, CURLOPT_WRITEDATA, &transfer);
    setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    setopt(h, CURLOPT_HEADERDATA, &transfer);
    setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    setopt(h, CURLOPT_XFERINFODATA, &transfer);
    setopt(h, CURLOPT_NOPROGRESS, 0L);

    if (curl_multi_add_handle(multi.get(), h) != CURLM_OK)
        throw Error(QStringLiteral("libcurl: cannot start a transfer"));
    struct Detach
    {
        CURLM *m;
        CURL *e;
        ~Detach() { curl_multi_remove_handle(m, e); }
    } detach{multi.get(), h};

    // The multi loop measures the read time-out itself: libcurl's own time-out counts from the
    // start and its low-speed limit only in whole seconds.
    const auto readTimeout = std::chrono::milliseconds(options.readTimeoutMs);
    const auto totalTimeout = std::chrono::milliseconds(options.totalTimeoutMs);
    Clock::time_point requestAt;
    bool armed = false;
    bool timedOut = false;
    bool pastDeadline = false;
    // Each round lets libcurl work and stops when nothing is running. It then checks both
    // deadlines and waits at most 100 ms, less when a deadline is nearer.
    for (;;) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi.get(), &running);
        if (mc != CURLM_OK)
            throw Error(QString::fromUtf8(curl_multi_strerror(mc)));
        if (!running)
            break;
        const auto now = Clock::now();
        // Both clocks start only once the connection is ready, so connect time is bounded by
        // connectTimeoutMs alone.
        if (!armed && connected(h)) {
            armed = true;
            transfer.lastByte = now;
            requestAt = now;
        }
        int waitMs = 100;
        if (armed && options.totalTimeoutMs > 0) {
            const auto spent = now - requestAt;
            if (spent >= totalTimeout) {
                pastDeadline = true;
                break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(totalTimeout - spent);
            // With a total of 5000 ms and 4970 spent, 30 ms are left and the wait is 31 ms, so the
            // next round finds the deadline passed.
            waitMs = int(std::clamp<long long>(left.count() + 1, 1, waitMs));
        }
        // A read time-out of 0 or less turns the idle check off.
        if (armed && options.readTimeoutMs > 0) {
            const auto idle = now - transfer.lastByte;
            if (idle >= readTimeout) {
                timedOut = true;
                break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(readTimeout - idle);
            waitMs = int(std::clamp<long long>(left.count() + 1, 1, waitMs));
        }
        curl_multi_poll(multi.get(), nullptr, 0, waitMs, nullptr);
    }

    HttpReply reply;
    // The status stays 0 if no response line came.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    // Both time-outs return before the result is read, and the partial body is dropped.
    if (pastDeadline) {
        reply.error = QStringLiteral("%1: no whole answer within %2 ms")
                          .arg(QString::fromUtf8(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)))
                          .arg(options.totalTimeoutMs);
        return reply;
    }
    if (timedOut) {
        reply.error = QStringLiteral("%1: no data for %2 ms")
                          .arg(QString::fromUtf8(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)))
                          .arg(options.readTimeoutMs);
        return reply;
    }
    CURLcode result = CURLE_OK;
    int left = 0;
    // The DONE message for this handle carries its result. The loop reads until the queue is
    // empty.
    while (CURLMsg *msg = curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h)
            result = msg->data.result;
    // Checked before the result, because the refused chunk makes libcurl report a write error that
    // would hide the real reason.
    if (transfer.tooLarge) {
        reply.error = QStringLiteral("The answer is longer than %1 bytes; refused")
                          .arg(options.maxBodyBytes);
        return reply;
    }
    // A failed transfer still returns whatever body arrived, alongside the error text.
    if (result != CURLE_OK)
        reply.error =
            reason[0] ? QString::fromUtf8(reason).trimmed() : QString::fromUtf8(curl_easy_strerror(result));
    reply.body = std::move(transfer.body);
    return reply;
}

} // namespace nv::net
