#pragma once
// The update server's signed manifest. The remote root holds "manifest.txt": a first line
// "version <number>" (the signing tool writes the UTC time as yyyyMMddHHmmss; a client refuses a
// manifest older than one it took before), then one line per file ("<SHA-256 in lower-case hex>
// <size in bytes> <path below the root with />"), "\n" after each,
// and "manifest.sig", the detached Ed25519 signature of manifest.txt's bytes. The public key is
// Deployment.ini [Update] "Public Key": base64 of its 32 raw bytes. A downloaded file may replace
// a local one only when CheckDownloadedFile says so; without a key nothing passes.
#include <QByteArray>
#include <QList>
#include <QString>

namespace nv::net {

class FtpClient;

inline constexpr char kManifestFile[] = "manifest.txt";
inline constexpr char kManifestSignatureFile[] = "manifest.sig";
// What a manifest and its signature may be; a larger download stops when it passes this.
inline constexpr qint64 kMaxManifestBytes = 4 * 1024 * 1024;
inline constexpr qint64 kMaxSignatureBytes = 1024;

struct ManifestEntry
{
    QByteArray sha256; // lower-case hex, 64 characters
    qint64 size = 0;
    QString path;
};

// Deployment.ini [Update] "Public Key".
QString updatePublicKey();

// SHA-256 of a file in lower-case hex, and its size; empty when it cannot be read.
QByteArray sha256OfFile(const QString &path, qint64 *size = nullptr);
// One manifest line, with its "\n".
QByteArray manifestLine(const ManifestEntry &entry);
// The manifest's first line, with its "\n".
QByteArray manifestVersionLine(qint64 version);
// The version and the entries of a manifest text; false (and `error` set) for a line not in the
// form.
bool parseManifest(const QByteArray &text, QList<ManifestEntry> &entries, QString *error = nullptr,
                   qint64 *version = nullptr);
// The file in the program folder that keeps the newest manifest version taken.
QString manifestVersionRecord();
// Ed25519 through OpenSSL's EVP: true only for a good signature of `message` under the key
// (base64 of its 32 raw bytes).
bool verifyEd25519(const QString &publicKeyBase64, const QByteArray &message,
                   const QByteArray &signature);

class UpdateManifest
{
public:
    // Not verified: every check fails.
    UpdateManifest() = default;
    // Verifies `signature` of `manifest` under the key (base64; empty: no key configured).
    UpdateManifest(const QByteArray &manifest, const QByteArray &signature,
                   const QString &publicKeyBase64);
    // Fetches both files from the remote root of a connected client (into a temporary folder,
    // each stopped past its size limit) and verifies them under `publicKeyBase64`; a version
    // older than the one in `versionRecord` is refused, a newer one is written there. A fetch
    // that fails gives an unverified manifest, whose error() says why.
    static UpdateManifest fetch(FtpClient &client, const QString &remoteRoot,
                                const QString &publicKeyBase64 = updatePublicKey(),
                                const QString &versionRecord = manifestVersionRecord());

    bool verified() const { return m_verified; }
    // Why the manifest is not verified; empty when it is.
    QString error() const { return m_error; }
    const QList<ManifestEntry> &entries() const { return m_entries; }
    qint64 version() const { return m_version; }
    // The entry of a path (below the remote root, "\" read as "/"); null when the manifest is
    // not verified or does not list it.
    const ManifestEntry *entry(const QString &path) const;

    // True only when the manifest verified and an entry has this path (below the remote root,
    // "\" read as "/"), the local file's size and its SHA-256.
    bool CheckDownloadedFile(const QString &path, const QString &localFile) const;

private:
    bool m_verified = false;
    QString m_error = QStringLiteral("No manifest");
    QList<ManifestEntry> m_entries;
    qint64 m_version = 0;
};

} // namespace nv::net
