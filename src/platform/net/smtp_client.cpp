/*
 * Sends one mail per send() call over a libcurl easy handle that the SmtpClient keeps for its
 * whole life, so the connection can carry several mails. send() checks the addresses, strips line
 * ends from header texts and builds the headers. It then either uploads a hand-built text/html
 * message through a read callback, or gives libcurl a MIME tree holding the text part and an
 * optional file. Impl holds the options, the handle, the flag renew() sets and each transfer
 * clears, libcurl's error buffer and the last server reply line. After the transfer the per-call
 * lists are taken off the handle, and a failure is thrown with the password cut out.
 */
#include "platform/net/smtp_client.h"

#include "platform/error.h"
#include "platform/net/curl_global.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <curl/curl.h>

namespace nv::net {

namespace {

struct SmtpListDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
struct SmtpMimeDeleter
{
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};
using SmtpList = std::unique_ptr<curl_slist, SmtpListDeleter>;

// Appends one line to the list; on failure the list keeps what it had and nv::Error is thrown.
void smtpAppend(SmtpList &list, const QByteArray &line)
{
    curl_slist *l = curl_slist_append(list.get(), line.constData());
    if (!l)
        throw Error(QStringLiteral("libcurl: out of memory"));
    // curl_slist_append hands back the head of the same list, so reset() alone would free the list
    // the new pointer still heads; release() first.
    list.release();
    list.reset(l);
}

// Header texts lose their line ends, so data cannot add a header.
QString smtpOneLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// One bare address: no blanks, brackets, commas or line ends.
QByteArray smtpAddress(const QString &text)
{
    const QString a = text.trimmed();
    static const QString bad = QStringLiteral(" \t\r\n<>,;\"()");
    bool ok = a.count(QLatin1Char('@')) == 1 && !a.startsWith(QLatin1Char('-'));
    for (QChar c : a)
        ok = ok && !bad.contains(c) && c.unicode() >= 0x20;
    if (!ok)
        throw Error(QStringLiteral("Geçersiz e-posta adresi: %1").arg(smtpOneLine(a)));
    return a.toUtf8();
}

// RFC 5322's date of a local time: "Thu, 17 Dec 2026 17:00:36 +0300".
QByteArray smtpDate(const QDateTime &local)
{
    // offsetFromUtc() is in seconds: 10800 gives 180 minutes and "+0300", and -16200 gives -270, a
    // = 270 and "-0430". The C locale keeps day and month names in English.
    const int minutes = local.offsetFromUtc() / 60;
    const int a = std::abs(minutes);
    return QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           (minutes < 0 ? '-' : '+') + QByteArray::number(a / 60).rightJustified(2, '0') +
           QByteArray::number(a % 60).rightJustified(2, '0');
}

// A unique id in the sender's domain.
QByteArray smtpMessageId(const QByteArray &from)
{
    // `from` has passed smtpAddress, so it holds exactly one '@' and the domain is what follows
    // it; Id128 gives the uuid as bare hex.
    return "<" + QUuid::createUuid().toByteArray(QUuid::Id128) + "@" + from.mid(from.indexOf('@') + 1) +
           ">";
}

// Text lines end in CRLF on the wire.
QByteArray smtpText(QString text)
{
    // CRLF and lone CR become LF first, so "a\r\nb\rc" ends as "a\r\nb\r\nc" with no doubled CR.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text.replace(u'\n', QStringLiteral("\r\n")).toUtf8();
}

// Base64 cut into lines of 76 characters, each ending in CRLF: 100 bytes give 136 characters, a
// line of 76 and one of 60.
QByteArray smtpBase64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

// The hand-built message and how much of it libcurl has already read.
struct SmtpUpload
{
    QByteArray data;
    qsizetype at = 0;
};

// Copies as much as fits into libcurl's buffer; once `at` reaches the end it returns 0, which ends
// the upload.
size_t onSmtpRead(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<SmtpUpload *>(user);
    const size_t n = std::min<size_t>(size * count, size_t(u->data.size() - u->at));
    memcpy(buffer, u->data.constData() + u->at, n);
    u->at += qsizetype(n);
    return n;
}

} // namespace

// Plain printable ASCII without "=?" goes out as it is, since only "=?" could make it read as an
// encoded word.
QByteArray encodedWord(const QString &text)
{
    bool plain = true;
    for (QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (plain && !text.contains(QLatin1String("=?")))
        return text.toLatin1();
    // Words of at most 45 bytes (60 in base64), cut between characters.
    QByteArray out;
    QByteArray word;
    // Each full word becomes one encoded word; words after the first go on a folded line (CRLF and
    // a blank).
    auto flush = [&] {
        if (word.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
        word.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character, so no UTF-8 sequence is split between two
        // words.
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray c = text.mid(i, len).toUtf8();
        i += len - 1;
        // 45 bytes make exactly 60 base64 characters. With "ğ" (2 bytes), 22 of them fill 44 bytes
        // and the 23rd would make 46, so a new word starts.
        if (word.size() + c.size() > 45)
            flush();
        word += c;
    }
    flush();
    return out;
}

struct SmtpClient::Impl
{
    SmtpOptions o;
    CURL *h = nullptr;
    // Set by renew(); the next transfer asks for a fresh connection, and send() clears it after
    // the transfer whatever its result.
    bool renew = false;
    // libcurl's error buffer, emptied before each transfer so an old reason is never reported.
    char reason[CURL_ERROR_SIZE] = {};
    QByteArray lastReply;

    // Keeps the last non-empty line handed to the header callback. Returning the full size tells
    // libcurl every byte was taken; any other count would abort the transfer.
    static size_t onReply(char *text, size_t size, size_t count, void *user)
    {
        auto *d = static_cast<Impl *>(user);
        const QByteArray line = QByteArray(text, qsizetype(size * count)).trimmed();
        if (!line.isEmpty())
            d->lastReply = line;
        return size * count;
    }

    // A refused option throws with its number, before anything is sent.
    template <typename T> void set(CURLoption option, T value)
    {
        if (curl_easy_setopt(h, option, value) != CURLE_OK)
            throw Error(QStringLiteral("libcurl: option %1 refused").arg(int(option)));
    }

    // The text with the password and its base64 forms cut out.
    QString scrub(QString text) const
    {
        // With no password nothing is secret. Otherwise the password, its base64 form and the
        // base64 of the two PLAIN login forms ("\0user\0pass" and "user\0user\0pass") are all
        // replaced.
        if (o.password.isEmpty())
            return text;
        const QByteArray pass = o.password.toUtf8();
        const QByteArray user = o.user.toUtf8();
        for (const QByteArray &secret :
             {pass, pass.toBase64(), (QByteArray(1, '\0') + user + '\0' + pass).toBase64(),
              (user + '\0' + user + '\0' + pass).toBase64()})
            text.replace(QString::fromUtf8(secret), QStringLiteral("***"));
        return text;
    }
};

SmtpClient::SmtpClient(SmtpOptions options) : d(std::make_unique<Impl>())
{
    // ensureCurl() runs before curl_easy_init().
    ensureCurl();
    d->o = std::move(options);
    d->h = curl_easy_init();
    if (!d->h)
        throw Error(QStringLiteral("libcurl: cannot start a transfer"));
}

SmtpClient::~SmtpClient()
{
    curl_easy_cleanup(d->h);
}

const SmtpOptions &SmtpClient::options() const
{
    return d->o;
}

void SmtpClient::renew()
{
    d->renew = true;
}

void SmtpClient::send(const SmtpMessage &m)
{
    const SmtpOptions &o = d->o;
    // A host that is blank after trimming stops the mail before any address is checked.
    if (smtpOneLine(o.host).isEmpty())
        throw Error(QStringLiteral("Mail Ayarlarınızı Yapınız"));
    const QByteArray from = smtpAddress(m.senderAddress);
    SmtpList rcpt;
    QByteArrayList to, cc;
    // Blank entries are skipped; any other invalid address throws before a connection is made.
    for (const QString &r : m.to)
        if (!r.trimmed().isEmpty())
            to << smtpAddress(r);
    for (const QString &r : m.cc)
        if (!r.trimmed().isEmpty())
            cc << smtpAddress(r);
    for (const QByteArray &a : to + cc)
        smtpAppend(rcpt, "<" + a + ">");
    // The list stays null when no recipient was appended.
    if (!rcpt)
        throw Error(QStringLiteral("Alıcı yok"));

    QList<QByteArray> headers;
    const QString name = smtpOneLine(m.senderName);
    headers << "From: " + (name.isEmpty() ? from : encodedWord(name) + " <" + from + ">");
    headers << "To: " + to.join(", ");
    if (!cc.isEmpty())
        headers << "Cc: " + cc.join(", ");
    headers << "Subject: " + encodedWord(smtpOneLine(m.subject));
    headers << "Date: " + smtpDate(QDateTime::currentDateTime());
    headers << "Message-ID: " + smtpMessageId(from);
    const QByteArray bodyType =
        m.html ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8";
    const QByteArray body = smtpText(m.body);

    std::unique_ptr<curl_mime, SmtpMimeDeleter> mime;
    SmtpList headerList;
    SmtpUpload upload;
    // Only an html mail without an attachment takes the hand-built path; plain text and any mail
    // with a file go through curl_mime.
    if (m.html && m.attachment.isEmpty()) {
        // A single text/html part: curl_mime would wrap it in multipart/mixed.
        QByteArray data;
        for (const QByteArray &line : headers)
            data += line + "\r\n";
        data += "MIME-Version: 1.0\r\nContent-Type: " + bodyType +
                "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + smtpBase64Lines(body);
        upload.data = data;
    } else {
        mime.reset(curl_mime_init(d->h));
        curl_mimepart *text = curl_mime_addpart(mime.get());
        if (!text || curl_mime_data(text, body.constData(), size_t(body.size())) != CURLE_OK ||
            curl_mime_type(text, bodyType.constData()) != CURLE_OK ||
            curl_mime_encoder(text, "quoted-printable") != CURLE_OK)
            throw Error(QStringLiteral("libcurl: cannot build the message"));
        if (!m.attachment.isEmpty()) {
            // encodeName() gives the local path in the file system's encoding; the name shown in
            // the mail is an encoded word without line ends.
            const QByteArray path = QFile::encodeName(m.attachment);
            const QByteArray fileName = encodedWord(smtpOneLine(QFileInfo(m.attachment).fileName()));
            curl_mimepart *file = curl_mime_addpart(mime.get());
            if (!file || curl_mime_filedata(file, path.constData()) != CURLE_OK ||
                curl_mime_filename(file, fileName.constData()) != CURLE_OK ||
                curl_mime_type(file, "application/octet-stream") != CURLE_OK ||
                curl_mime_encoder(file, "base64") != CURLE_OK)
                throw Error(QStringLiteral("Dosya eklenemedi: %1").arg(m.attachment));
        }
        // In the MIME branch the header lines go to libcurl as a list, which it writes above the
        // MIME message.
        for (const QByteArray &line : headers)
            smtpAppend(headerList, line);
    }

    const bool implicit = o.tls == SmtpTls::Implicit;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicit ? "smtps" : "smtp", smtpOneLine(o.host))
                               .arg(o.port)
                               .toUtf8();
    // None and Implicit keep CURLUSESSL_NONE; for Implicit the TLS comes from the smtps scheme,
    // not from STARTTLS.
    long useSsl = CURLUSESSL_NONE;
    if (o.tls == SmtpTls::Tried)
        useSsl = CURLUSESSL_TRY;
    else if (o.tls == SmtpTls::Required)
        useSsl = CURLUSESSL_ALL;
    const QByteArray user = o.user.toUtf8();
    const QByteArray pass = o.password.toUtf8();
    const QByteArray ca = QFile::encodeName(o.caFile);
    const QByteArray mailFrom = "<" + from + ">";

    CURL *h = d->h;
    d->set(CURLOPT_URL, url.constData());
    d->set(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    d->set(CURLOPT_USE_SSL, useSsl);
    d->set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    d->set(CURLOPT_SSL_VERIFYPEER, 1L);
    d->set(CURLOPT_SSL_VERIFYHOST, 2L);
    d->set(CURLOPT_CAINFO, o.caFile.isEmpty() ? nullptr : ca.constData());
    // An empty proxy string keeps libcurl from using any proxy, including one set in the
    // environment.
    d->set(CURLOPT_PROXY, "");
    d->set(CURLOPT_NOSIGNAL, 1L);
    // One connection kept: a fresh one closes the old.
    d->set(CURLOPT_MAXCONNECTS, 1L);
    d->set(CURLOPT_FRESH_CONNECT, d->renew ? 1L : 0L);
    // Without a user there is no login, and the password is withheld as well.
    d->set(CURLOPT_USERNAME, user.isEmpty() ? nullptr : user.constData());
    d->set(CURLOPT_PASSWORD, user.isEmpty() ? nullptr : pass.constData());
    d->set(CURLOPT_MAIL_FROM, mailFrom.constData());
    d->set(CURLOPT_MAIL_RCPT, rcpt.get());
    d->set(CURLOPT_CONNECTTIMEOUT_MS, long(o.connectTimeoutMs));
    d->set(CURLOPT_TIMEOUT_MS, long(o.totalTimeoutMs));
    d->set(CURLOPT_ERRORBUFFER, d->reason);
    d->set(CURLOPT_HEADERFUNCTION, &Impl::onReply);
    d->set(CURLOPT_HEADERDATA, d.get());
    d->set(CURLOPT_VERBOSE, 0L);
    // The handle outlives each mail, so each branch also resets the other branch's options: after
    // a hand-built html mail, UPLOAD would otherwise stay at 1 for a MIME mail.
    if (mime) {
        d->set(CURLOPT_UPLOAD, 0L);
        d->set(CURLOPT_READFUNCTION, nullptr);
        d->set(CURLOPT_HTTPHEADER, headerList.get());
        d->set(CURLOPT_MIMEPOST, mime.get());
    } else {
        d->set(CURLOPT_MIMEPOST, nullptr);
        d->set(CURLOPT_HTTPHEADER, nullptr);
        d->set(CURLOPT_READFUNCTION, &onSmtpRead);
        d->set(CURLOPT_READDATA, &upload);
        // Tells libcurl the exact size of the upload before it starts.
        d->set(CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
        d->set(CURLOPT_UPLOAD, 1L);
    }
    // Both are emptied so a failure reports only this transfer's reason and reply.
    d->reason[0] = 0;
    d->lastReply.clear();
    const CURLcode rc = curl_easy_perform(h);
    d->renew = false;
    // Nothing of this call's lists may stay behind in the handle.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(h, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
    if (rc != CURLE_OK) {
        // libcurl's own text when it wrote one, else the generic text for the code. The server's
        // last reply is appended unless already contained, and the result is scrubbed.
        QString text = d->reason[0] ? QString::fromUtf8(d->reason).trimmed()
                                    : QString::fromUtf8(curl_easy_strerror(rc));
        const QString reply = QString::fromUtf8(d->lastReply);
        if (!reply.isEmpty() && !text.contains(reply))
            text += QStringLiteral(" (") + reply + QLatin1Char(')');
        throw Error(d->scrub(text));
    }
}

} // namespace nv::net
