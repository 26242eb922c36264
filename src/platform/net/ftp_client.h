#pragma once
// A blocking FTP client over libcurl. One easy handle serves the client's whole life, so the
// control connection made by connect() carries every later command. Passive, binary, IPv4, no
// proxy; explicit TLS with peer and host verified unless plain FTP is allowed.
//
// Remote paths are relative to the folder the server logs the account into and use "/"; a
// path holding CR, LF or NUL is refused before anything is sent. Names that come back from a
// listing are data: they are returned exactly as the server sent them, and a caller that makes
// local paths of them must check them itself (isPlainFileName in platform/app_folder.h).
//
// The password goes to libcurl only through CURLOPT_PASSWORD: it is in no URL, no error text
// and no log, and libcurl's verbose output stays off.
#include "platform/error.h"

#include <QList>
#include <QString>

#include <memory>

namespace nv::net {

// What a failure was, from libcurl's result codes (never from the server's message text).
enum class FtpErrorKind {
    Login,      // the server refused the user or the password
    NotFound,   // no such remote file or folder
    Connection, // no connection, or it broke off
    Timeout,    // no reply, or a transfer that stalled, for the time-out
    Tls,        // TLS refused or failed, the peer not verified, or plain FTP not allowed
    TooLarge,   // a download past the size it may have, or a listing past its limit
    Other,
};

// Every failure of the client. message() is the reason for a memo line: libcurl's text, and the
// server's last reply where it adds to it.
class FtpError : public Error
{
public:
    FtpError(FtpErrorKind kind, QString reason) : Error(std::move(reason)), m_kind(kind) {}
    FtpErrorKind kind() const { return m_kind; }

private:
    FtpErrorKind m_kind;
};

struct FtpSecurity
{
    // Empty: the system's CA store.
    QString caFile;
    // Without TLS when the server offers none; with it the peer is still verified.
    bool plainAllowed = false;
};
// Deployment.ini [Update]: "CA File" and "Plain FTP Allowed" ("1" allows).
FtpSecurity updateServerSecurity();

struct FtpOptions
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    FtpSecurity security;
    int connectTimeoutMs = 15000;
    // How long a reply may take, and how long a transfer may go without a byte moving.
    int replyTimeoutMs = 15000;
};

struct FtpEntry
{
    enum class Kind { File, Folder, Other };
    Kind kind = Kind::Other;
    QString name; // as the server sent it
    qint64 size = -1; // -1 when the listing gave none
};

// The entries of a folder listing: MLSD facts ("type=file;size=3; name"), or LIST lines in the
// Unix or the DOS form; lines in neither form are left out.
QList<FtpEntry> ParseFtpListing(const QByteArray &listing, bool mlsd);

class FtpClient
{
public:
    explicit FtpClient(FtpOptions options);
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    const FtpOptions &options() const;

    // Connects and logs in; throws FtpError. Connecting again first drops the old connection.
    void connect();
    bool isConnected() const;
    // Closes the control connection (QUIT); the client can connect again.
    void disconnect();

    // Fetches `remotePath` into `localFile` (made or overwritten). On any failure the local
    // file is removed, so a broken transfer never leaves a partial file behind. With
    // `maxBytes` >= 0 a file larger than that fails (FtpErrorKind::TooLarge) as soon as it is.
    void get(const QString &remotePath, const QString &localFile, qint64 maxBytes = -1);
    // Stores `localFile` as `remotePath` (overwriting), making missing folders on the way.
    void put(const QString &localFile, const QString &remotePath);
    void makeFolder(const QString &remotePath);
    void rename(const QString &from, const QString &to);
    void remove(const QString &remotePath);
    // The entries of a folder ("" is the login folder): MLSD when the server offers it, else
    // LIST read in the Unix or the DOS form.
    QList<FtpEntry> list(const QString &remoteFolder);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace nv::net
