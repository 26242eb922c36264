/*
 * Drives one libcurl easy handle for the client's whole life. Impl::begin resets its options
 * before each operation but keeps the live connection, and perform runs it and turns a failure
 * into an FtpError of the matching kind. login sends FEAT to learn whether MLSD is offered and
 * records the entry path. The callbacks write into Impl fields that begin clears, so each
 * operation starts with fresh counters, reply lines and buffers. Transfers use URLs built from
 * percent-encoded path parts, while MKD, RNFR/RNTO and DELE go as quote commands on a path built
 * from the entry path.
 */
#include "platform/net/ftp_client.h"

#include "platform/deployment.h"
#include "platform/net/curl_global.h"

#include <curl/curl.h>

#include <QFile>
#include <QUrl>

#include <chrono>

namespace nv::net {

namespace {

using Clock = std::chrono::steady_clock;

// A folder listing is read into memory; none of ours comes near this.
constexpr qint64 MaxListingBytes = 16 * 1024 * 1024;

// Frees the whole chain when its owner goes, including on an exception thrown midway through
// building it.
struct FtpListFree
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using FtpCommandList = std::unique_ptr<curl_slist, FtpListFree>;

// curl_slist_append returns the head of the chain, which after the first line is the pointer
// already held. Releasing first stops reset from freeing that same chain. A null result leaves the
// old chain intact, and the throw frees it through the unique_ptr.
FtpCommandList makeList(const QList<QByteArray> &lines)
{
    FtpCommandList list;
    for (const QByteArray &line : lines) {
        curl_slist *l = curl_slist_append(list.get(), line.constData());
        if (!l)
            throw FtpError(FtpErrorKind::Other, QStringLiteral("libcurl: out of memory"));
        list.release();
        list.reset(l);
    }
    return list;
}

// CR or LF would end an FTP command line and start another, and NUL would cut the text short. The
// message shows the path with CR and LF blanked and NUL dropped.
void checkPath(const QString &path)
{
    for (QChar c : path)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            throw FtpError(FtpErrorKind::Other,
                           QStringLiteral("Bad remote path (control character): %1")
                               .arg(QString(path).replace(u'\r', u' ').replace(u'\n', u' ')
                                        .remove(QChar(0))));
}

// A path below the login folder with "/" separators; a leading "/" still means below it.
QString belowLogin(const QString &path)
{
    // Backslashes become separators and every leading slash is stripped, so "\\a\\b" and "/a/b"
    // both give "a/b".
    checkPath(path);
    QString p = QString(path).replace(u'\\', u'/');
    while (p.startsWith(u'/'))
        p.remove(0, 1);
    return p;
}

// The same, each part percent-encoded for the URL.
QByteArray urlPath(const QString &path)
{
    QByteArrayList parts;
    // Splitting first keeps the separators literal while each part is encoded, so "my dir/a b.txt"
    // becomes "my%20dir/a%20b.txt".
    for (const QString &part : belowLogin(path).split(u'/'))
        parts.append(QUrl::toPercentEncoding(part));
    return parts.join('/');
}

// The kind comes from libcurl's result. Only the three codes at the end also consult the server's
// last reply code; every other code decides on its own.
FtpErrorKind kindOf(CURLcode code, long reply)
{
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return FtpErrorKind::Login;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return FtpErrorKind::NotFound;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return FtpErrorKind::Connection;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return FtpErrorKind::Timeout;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
        return FtpErrorKind::Tls;
    // The server's own code says it: 550 is "no such file or folder", for the listing and the
    // commands that name a path, and for a CWD that libcurl reports as access denied.
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_ACCESS_DENIED:
        if (reply == 550)
            return FtpErrorKind::NotFound;
        if (reply == 530)
            return FtpErrorKind::Login;
        return FtpErrorKind::Other;
    default:
        return FtpErrorKind::Other;
    }
}

} // namespace

// Only the exact text "1", after trimming, allows plain FTP. Any other value, including an empty
// one, keeps TLS required.
FtpSecurity updateServerSecurity()
{
    FtpSecurity s;
    s.caFile = deploymentValue(QStringLiteral("Update"), QStringLiteral("CA File")).trimmed();
    s.plainAllowed =
        deploymentValue(QStringLiteral("Update"), QStringLiteral("Plain FTP Allowed")).trimmed()
        == QLatin1String("1");
    return s;
}

// The state of one client: the handle and its login facts, plus the fields the libcurl callbacks
// fill during one operation.
struct FtpClient::Impl
{
    FtpOptions o;
    CURL *h = nullptr;
    // Only login sets this, and only after its FEAT round succeeds. close clears it, and
    // ensureConnected logs in again whenever it is false.
    bool connected = false;
    // Whether the FEAT answer listed MLST; list() then asks for MLSD instead of LIST.
    bool mlsd = false;
    QByteArray entryPath; // where the login put us, with a trailing "/"
    // libcurl writes its detailed message here through CURLOPT_ERRORBUFFER. begin empties it so
    // that a message left from an earlier operation is never reported.
    char reason[CURL_ERROR_SIZE] = {};

    // What the callbacks see of one operation.
    Clock::time_point lastActivity;
    // The last byte counts onProgress saw. Any change between calls means the transfer moved.
    curl_off_t seenDown = 0;
    curl_off_t seenUp = 0;
    // Set by onProgress when nothing moved for replyTimeoutMs. It makes the failure a Timeout with
    // its own message.
    bool stalled = false;
    QByteArray lastReply;
    // Every reply line of the operation, in order. login searches them for MLST in the FEAT
    // answer.
    QList<QByteArray> replies;
    QFile *out = nullptr;
    QFile *in = nullptr;
    qint64 maxBytes = -1; // of the download into `out`; -1: no limit
    qint64 received = 0;
    // tooLarge and writeFailed are set by onData when it refuses bytes. The short return makes
    // libcurl stop with an error, which perform then explains in these terms.
    bool tooLarge = false;
    bool writeFailed = false;
    // Set by list() only, so perform can read a 501 as a folder that is not there.
    bool listing = false;
    // Listing bytes, gathered when no output file is set.
    QByteArray data;

    ~Impl() { close(); }

    // Safe to call twice: the handle is nulled after cleanup.
    void close()
    {
        if (h)
            curl_easy_cleanup(h); // sends QUIT on a live connection
        h = nullptr;
        connected = false;
    }

    // Every option passes through here, so a refused option fails the operation instead of letting
    // it run with a default.
    template <typename T> void set(CURLoption option, T value)
    {
        if (curl_easy_setopt(h, option, value) != CURLE_OK)
            throw FtpError(FtpErrorKind::Other,
                           QStringLiteral("libcurl: option %1 refused").arg(int(option)));
    }

    // For FTP the header callback receives each server reply line. The trailing CR and LF are cut,
    // and each line counts as activity for the stall check.
    static size_t onReply(char *text, size_t size, size_t count, void *user)
    {
        auto *d = static_cast<Impl *>(user);
        QByteArray line(text, qsizetype(size * count));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        d->lastReply = line;
        d->replies.append(line);
        d->lastActivity = Clock::now();
        return size * count;
    }

    // With an output file the cap is maxBytes, and a negative value means no cap; without a file
    // the data is a listing capped at MaxListingBytes. Returning 0, less than offered, makes
    // libcurl abort. With maxBytes 1000 and chunks of 600, the second chunk brings received to
    // 1200 and is refused before it is written.
    static size_t onData(char *data, size_t size, size_t count, void *user)
    {
        auto *d = static_cast<Impl *>(user);
        const qint64 n = qint64(size * count);
        d->received += n;
        if ((d->out && d->maxBytes >= 0 && d->received > d->maxBytes)
            || (!d->out && d->received > MaxListingBytes)) {
            d->tooLarge = true;
            return 0;
        }
        if (d->out) {
            if (d->out->write(data, n) != n) {
                d->writeFailed = true;
                return 0;
            }
        } else {
            d->data.append(data, n);
        }
        return size * count;
    }

    // A read error aborts the upload. A read of 0 at end of file tells libcurl the body is
    // complete.
    static size_t onRead(char *buffer, size_t size, size_t count, void *user)
    {
        auto *d = static_cast<Impl *>(user);
        const qint64 n = d->in->read(buffer, qint64(size * count));
        return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
    }

    // Watches both directions for a stall. Any change in the byte counts restarts the clock.
    // Otherwise, once replyTimeoutMs (at least 1 ms) passes unchanged, a non-zero return aborts
    // the transfer. With 15000 ms, a download stuck at 4096 bytes stops about 15 s after its last
    // byte.
    static int onProgress(void *user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
    {
        auto *d = static_cast<Impl *>(user);
        const auto now = Clock::now();
        if (down != d->seenDown || up != d->seenUp) {
            d->seenDown = down;
            d->seenUp = up;
            d->lastActivity = now;
            return 0;
        }
        if (now - d->lastActivity >= std::chrono::milliseconds(std::max(1, d->o.replyTimeoutMs))) {
            d->stalled = true;
            return 1;
        }
        return 0;
    }

    // A fresh set of options on the kept handle (its connection stays), for `path` below the
    // login folder.
    void begin(const QByteArray &path)
    {
        // Only the first use makes a handle. Later uses reset every option, and libcurl keeps the
        // open connection for the next request.
        ensureCurl();
        if (!h) {
            h = curl_easy_init();
            if (!h)
                throw FtpError(FtpErrorKind::Other, QStringLiteral("libcurl: cannot start"));
        } else {
            curl_easy_reset(h);
        }
        // The callback state is cleared before each operation, so values from the last one cannot
        // leak into this one's error or data.
        reason[0] = 0;
        lastReply.clear();
        replies.clear();
        data.clear();
        out = nullptr;
        in = nullptr;
        maxBytes = -1;
        received = 0;
        tooLarge = false;
        writeFailed = false;
        listing = false;
        stalled = false;
        seenDown = seenUp = 0;
        lastActivity = Clock::now();

        // Only the host is encoded here. The path arrives already encoded from urlPath, and the
        // credentials stay out of the URL.
        const QByteArray url = "ftp://" + QUrl::toPercentEncoding(o.host) + ':'
                               + QByteArray::number(o.port) + '/' + path;
        const QByteArray user = o.user.toUtf8();
        const QByteArray password = o.password.toUtf8();
        set(CURLOPT_URL, url.constData());
        set(CURLOPT_PROTOCOLS_STR, "ftp");
        // libcurl copies the texts it is given.
        set(CURLOPT_USERNAME, user.constData());
        set(CURLOPT_PASSWORD, password.constData());
        set(CURLOPT_VERBOSE, 0L);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
        set(CURLOPT_PROXY, "");
        set(CURLOPT_TRANSFERTEXT, 0L);
        set(CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, o.connectTimeoutMs)));
        set(CURLOPT_SERVER_RESPONSE_TIMEOUT, long((std::max(1, o.replyTimeoutMs) + 999) / 1000));
        set(CURLOPT_USE_SSL, long(o.security.plainAllowed ? CURLUSESSL_TRY : CURLUSESSL_ALL));
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        // With no CA file the option is left unset and libcurl's default CA store verifies the
        // peer.
        if (!o.security.caFile.isEmpty())
            set(CURLOPT_CAINFO, QFile::encodeName(o.security.caFile).constData());
        set(CURLOPT_ERRORBUFFER, reason);
        set(CURLOPT_HEADERFUNCTION, &Impl::onReply);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_WRITEFUNCTION, &Impl::onData);
        set(CURLOPT_WRITEDATA, this);
        set(CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
        set(CURLOPT_XFERINFODATA, this);
        set(CURLOPT_NOPROGRESS, 0L);
    }

    // A stall is reported with the time-out rather than libcurl's abort text. Otherwise the error
    // buffer is preferred to the generic text for the code. The server's last reply is appended
    // unless the text already holds it.
    QString reasonText(CURLcode code) const
    {
        QString text;
        if (stalled)
            text = QStringLiteral("%1: nothing moved for %2 ms")
                       .arg(QString::fromUtf8(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)))
                       .arg(o.replyTimeoutMs);
        else
            text = reason[0] ? QString::fromUtf8(reason).trimmed()
                             : QString::fromUtf8(curl_easy_strerror(code));
        const QString reply = QString::fromUtf8(lastReply).trimmed();
        if (!reply.isEmpty() && !text.contains(reply))
            text += QStringLiteral(" (") + reply + u')';
        // No server is expected to echo it, but a password never reaches a message.
        if (o.password.size() >= 4)
            text.replace(o.password, QStringLiteral("****"));
        return text;
    }

    // Checks run in order. The size breach comes first, because a refused chunk surfaces as a
    // write error from libcurl. Next the kind is taken from the code and reply, and a failed local
    // write overrides both. Connection, Timeout, Login and Tls close the handle so the next call
    // logs in again; the other kinds keep the connection.
    void perform()
    {
        const CURLcode code = curl_easy_perform(h);
        if (code == CURLE_OK && !writeFailed && !tooLarge)
            return;
        if (tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            throw FtpError(FtpErrorKind::TooLarge,
                           out ? QStringLiteral("The file is larger than %1 bytes").arg(maxBytes)
                               : QStringLiteral("The listing is larger than %1 bytes")
                                     .arg(MaxListingBytes));
        long reply = 0;
        // The last reply code of the server, left at 0 if none came.
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply);
        FtpErrorKind kind = stalled ? FtpErrorKind::Timeout : kindOf(code, reply);
        // MLSD answers 501 for a path that is no folder.
        if (listing && code == CURLE_FTP_COULDNT_RETR_FILE && reply == 501)
            kind = FtpErrorKind::NotFound;
        QString text = reasonText(code);
        if (writeFailed) {
            kind = FtpErrorKind::Other;
            text = QStringLiteral("Cannot write \"%1\": %2").arg(out->fileName(), out->errorString());
        }
        if (kind == FtpErrorKind::Connection || kind == FtpErrorKind::Timeout
            || kind == FtpErrorKind::Login || kind == FtpErrorKind::Tls)
            close();
        throw FtpError(kind, text);
    }

    void ensureConnected()
    {
        if (!connected)
            login();
    }

    // Always starts from a closed handle, so a reconnect sends QUIT on the old session first.
    // NOBODY with an empty path makes libcurl connect, log in and run the quote commands without
    // any transfer.
    void login()
    {
        close();
        begin({});
        set(CURLOPT_NOBODY, 1L);
        // The server's features, for MLSD; a server without FEAT is no failure.
        const FtpCommandList quote = makeList({"*FEAT"});
        set(CURLOPT_QUOTE, quote.get());
        perform();
        mlsd = false;
        // FEAT lists one feature per line. Any line starting with MLST, in any case, turns MLSD
        // on.
        for (const QByteArray &line : std::as_const(replies))
            if (line.trimmed().toUpper().startsWith("MLST"))
                mlsd = true;
        const char *entry = nullptr;
        // libcurl's entry path is the folder after login, falling back to "/" when the server gave
        // none. A trailing slash is added so relative paths can be appended.
        curl_easy_getinfo(h, CURLINFO_FTP_ENTRY_PATH, &entry);
        entryPath = entry ? QByteArray(entry) : QByteArray("/");
        if (!entryPath.endsWith('/'))
            entryPath += '/';
        connected = true;
    }

    // A command on a path, sent as it is (the quote commands do not go through the URL).
    QByteArray absolute(const QString &path) const
    {
        // An entry path "/home/u/" and the path "\\in\\a.txt" give "/home/u/in/a.txt". The result
        // is not percent-encoded, because quote commands are sent as text.
        return entryPath + belowLogin(path).toUtf8();
    }

    // The lines run in order on the connection around a request with no body. A failing command
    // fails the whole call, and perform reports it with the server's reply.
    void commands(const QList<QByteArray> &lines)
    {
        ensureConnected();
        begin({});
        set(CURLOPT_NOBODY, 1L);
        const FtpCommandList quote = makeList(lines);
        set(CURLOPT_QUOTE, quote.get());
        perform();
    }
};

FtpClient::FtpClient(FtpOptions options) : d(std::make_unique<Impl>())
{
    d->o = std::move(options);
}

FtpClient::~FtpClient() = default;

const FtpOptions &FtpClient::options() const
{
    return d->o;
}

// Always logs in anew, even when already connected.
void FtpClient::connect()
{
    d->login();
}

bool FtpClient::isConnected() const
{
    return d->connected;
}

void FtpClient::disconnect()
{
    d->close();
}

// urlPath runs before the local file is opened, so a bad remote path throws before an existing
// local file is truncated.
void FtpClient::get(const QString &remotePath, const QString &localFile, qint64 maxBytes)
{
    d->ensureConnected();
    const QByteArray path = urlPath(remotePath);
    QFile file(localFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FtpError(FtpErrorKind::Other,
                       QStringLiteral("Cannot write \"%1\": %2").arg(localFile, file.errorString()));
    try {
        d->begin(path);
        // One RETR of the whole path: a missing folder on it is "not found", not a refused CWD.
        d->set(CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
        // out points at a QFile local to this call, so it is cleared on both the success and the
        // failure path.
        d->out = &file;
        d->maxBytes = maxBytes;
        if (maxBytes > 0) // a size the server announces is refused before a byte comes (0 is none)
            d->set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
        d->perform();
        d->out = nullptr;
        if (!file.flush())
            throw FtpError(FtpErrorKind::Other, QStringLiteral("Cannot write \"%1\": %2")
                                                    .arg(localFile, file.errorString()));
        file.close();
    } catch (...) {
        d->out = nullptr;
        file.close();
        file.remove();
        throw;
    }
}

// The local file is opened before begin, so an unreadable file fails without touching the
// connection.
void FtpClient::put(const QString &localFile, const QString &remotePath)
{
    d->ensureConnected();
    const QByteArray path = urlPath(remotePath);
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        throw FtpError(FtpErrorKind::Other,
                       QStringLiteral("Cannot read \"%1\": %2").arg(localFile, file.errorString()));
    d->begin(path);
    d->set(CURLOPT_UPLOAD, 1L);
    d->set(CURLOPT_READFUNCTION, &Impl::onRead);
    d->set(CURLOPT_READDATA, d.get());
    // The size is announced up front, and onRead then streams the file in the chunks libcurl asks
    // for.
    d->set(CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    d->set(CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    // in is cleared on both paths because the QFile dies with this call.
    d->in = &file;
    try {
        d->perform();
    } catch (...) {
        d->in = nullptr;
        throw;
    }
    d->in = nullptr;
}

void FtpClient::makeFolder(const QString &remotePath)
{
    d->ensureConnected();
    // The path is built from the entry path, since quote commands do not use the URL.
    d->commands({"MKD " + d->absolute(remotePath)});
}

void FtpClient::rename(const QString &from, const QString &to)
{
    d->ensureConnected();
    // Both commands go in one quote list, so RNTO follows its RNFR on the same connection.
    d->commands({"RNFR " + d->absolute(from), "RNTO " + d->absolute(to)});
}

void FtpClient::remove(const QString &remotePath)
{
    d->ensureConnected();
    d->commands({"DELE " + d->absolute(remotePath)});
}

namespace {

// "type=file;size=3;modify=20240101000000; name"
FtpEntry mlsdEntry(const QByteArray &line)
{
    // The name is everything after the first space, so names with spaces survive. Facts are
    // key=value pairs split on ';' and compared in lower case. A line without a space gives an
    // empty name, which ParseFtpListing drops. "type=dir;perm=el; docs" gives a Folder named
    // "docs" with size -1.
    FtpEntry e;
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return e;
    e.name = QString::fromUtf8(line.mid(space + 1));
    for (const QByteArray &fact : line.left(space).split(';')) {
        const qsizetype eq = fact.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = fact.left(eq).toLower();
        const QByteArray value = fact.mid(eq + 1).toLower();
        if (key == "type")
            e.kind = value == "file" ? FtpEntry::Kind::File
                     : (value == "dir" || value == "cdir" || value == "pdir")
                         ? FtpEntry::Kind::Folder
                         : FtpEntry::Kind::Other;
        else if (key == "size")
            e.size = value.toLongLong();
    }
    return e;
}

// The next run of non-blank characters of `line` from `pos`; pos ends after it.
QByteArray nextField(const QByteArray &line, qsizetype &pos)
{
    // Spaces and tabs both count as blanks. pos stops on the blank after the field, or at the end
    // of the line.
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    const qsizetype start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        ++pos;
    return line.mid(start, pos - start);
}

// "drwxr-xr-x 2 user group 4096 Jan 01 12:00 name" or "01-01-24  10:00AM  <DIR>  name".
std::optional<FtpEntry> listEntry(const QByteArray &line)
{
    // The Unix form needs a file-type letter first and more than ten characters, the length of a
    // permission field. Eight fields are skipped and the fifth is kept as the size. The name is
    // the rest after one separator, so inner spaces stay.
    if (line.isEmpty() || line.startsWith("total "))
        return std::nullopt;
    FtpEntry e;
    qsizetype pos = 0;
    if (QByteArray("-dlcbps").contains(line[0]) && line.size() > 10) {
        const char type = line[0];
        QByteArray size;
        for (int i = 0; i < 8; ++i) {
            const QByteArray f = nextField(line, pos);
            if (f.isEmpty())
                return std::nullopt;
            if (i == 4)
                size = f;
        }
        // Nothing follows the eighth field, so there is no name and the line is left out.
        if (pos >= line.size())
            return std::nullopt;
        QByteArray name = line.mid(pos + 1);
        e.kind = type == 'd' ? FtpEntry::Kind::Folder
                 : type == '-' ? FtpEntry::Kind::File
                               : FtpEntry::Kind::Other;
        // For a symbolic link only the part before " -> " is the name.
        if (type == 'l') {
            const qsizetype arrow = name.indexOf(" -> ");
            if (arrow >= 0)
                name.truncate(arrow);
        }
        if (e.kind == FtpEntry::Kind::File)
            e.size = size.toLongLong();
        e.name = QString::fromUtf8(name);
        return e;
    }
    // The DOS form is date, time, then "<DIR>" or a size. Blanks before the name are skipped. A
    // third field "1234" followed by "  a b.txt" gives a File "a b.txt" of 1234 bytes.
    if (line.size() > 2 && std::isdigit(static_cast<unsigned char>(line[0]))) {
        nextField(line, pos); // date
        nextField(line, pos); // time
        const QByteArray what = nextField(line, pos);
        if (pos >= line.size())
            return std::nullopt;
        qsizetype start = pos;
        while (start < line.size() && line[start] == ' ')
            ++start;
        e.name = QString::fromUtf8(line.mid(start));
        if (what.toUpper() == "<DIR>") {
            e.kind = FtpEntry::Kind::Folder;
        } else {
            e.kind = FtpEntry::Kind::File;
            e.size = what.toLongLong();
        }
        return e;
    }
    return std::nullopt;
}

} // namespace

QList<FtpEntry> ParseFtpListing(const QByteArray &listing, bool mlsd)
{
    QList<FtpEntry> entries;
    // Lines are split on LF and an optional CR is dropped, so both line endings parse.
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (mlsd) {
            FtpEntry e = mlsdEntry(line);
            if (!e.name.isEmpty())
                entries.append(e);
        } else if (auto e = listEntry(line)) {
            entries.append(*e);
        }
    }
    return entries;
}

// A trailing slash makes libcurl treat the path as a folder to list rather than a file to fetch.
// With NOCWD it sends one LIST or MLSD naming that folder; the login folder stays an empty path.
QList<FtpEntry> FtpClient::list(const QString &remoteFolder)
{
    d->ensureConnected();
    QByteArray path = urlPath(remoteFolder);
    if (!path.isEmpty() && !path.endsWith('/'))
        path += '/';
    d->begin(path);
    // One command that names the folder, as for a download.
    d->set(CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    if (d->mlsd)
        d->set(CURLOPT_CUSTOMREQUEST, "MLSD");
    d->listing = true;
    d->perform();
    QList<FtpEntry> entries = ParseFtpListing(d->data, d->mlsd);
    // The buffer is cleared so a large listing is not kept until the next begin.
    d->data.clear();
    return entries;
}

} // namespace nv::net
