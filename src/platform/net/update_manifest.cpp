/*
 * Fetches and checks the update server's signed file list. `fetch` downloads the list and its
 * signature through an FtpClient into a temporary folder. The constructor then verifies the
 * Ed25519 signature over the exact bytes before it parses them. The newest version taken is kept
 * in a record file, and a lower one is refused. Only a verified object answers `entry` and
 * `CheckDownloadedFile`; every failure leaves `m_verified` false, with the reason in `m_error`.
 */
#include "platform/net/update_manifest.h"

#include "platform/app_folder.h"
#include "platform/deployment.h"
#include "platform/net/ftp_client.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace nv::net {

namespace {

// Lets unique_ptr free the OpenSSL key and context on each return path of verifyEd25519.
struct PKeyDeleter
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct MdCtxDeleter
{
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};

// Accepts only '0'-'9' and 'a'-'f', so upper-case hex fails; an empty array passes, which is why
// the caller checks the length first.
bool isLowerHex(const QByteArray &s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Turns backslashes into slashes and strips every leading slash, so "\bin\a.dll" and "/bin/a.dll"
// both become "bin/a.dll"; trailing slashes are kept.
QString normalPath(const QString &path)
{
    QString p = QString(path).replace(u'\\', u'/');
    while (p.startsWith(u'/'))
        p.remove(0, 1);
    return p;
}

} // namespace

QString updatePublicKey()
{
    // Trimmed, so a value of only spaces counts as no key and the constructor refuses the
    // manifest.
    return deploymentValue(QStringLiteral("Update"), QStringLiteral("Public Key")).trimmed();
}

QByteArray sha256OfFile(const QString &path, qint64 *size)
{
    QFile f(path);
    // Empty on an open or read failure; `*size` is set only when the whole file was hashed.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    if (size)
        *size = f.size();
    return hash.result().toHex();
}

QByteArray manifestLine(const ManifestEntry &entry)
{
    // The form parseManifest reads back: the path is everything after the second space, so paths
    // may contain spaces but the hash and the size may not.
    return entry.sha256 + ' ' + QByteArray::number(entry.size) + ' ' + entry.path.toUtf8() + '\n';
}

QByteArray manifestVersionLine(qint64 version)
{
    // For version 42 this gives "version 42\n".
    return "version " + QByteArray::number(version) + '\n';
}

QString manifestVersionRecord()
{
    return programPath(QStringLiteral("Update.version"));
}

bool parseManifest(const QByteArray &text, QList<ManifestEntry> &entries, QString *error,
                   qint64 *version)
{
    entries.clear();
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray first = lines.value(0);
    // The characters after the 8-character prefix "version ".
    const QByteArray number = first.mid(8);
    bool numberOk = false;
    const qint64 v = number.toLongLong(&numberOk);
    // The digit check rejects a sign or spaces that toLongLong would accept, and at most 18 digits
    // always fit in qint64; "version 007" gives 7, while "version 0" and "version +5" fail.
    if (!first.startsWith("version ") || !numberOk || v <= 0 || number.size() > 18
        || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        if (error)
            *error = QStringLiteral("Manifest line 1 is not \"version <number>\"");
        return false;
    }
    if (version)
        *version = v;
    // Each later line is one entry; an empty line anywhere but at the very end fails as malformed.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        // Splitting text that ends in "\n" yields one final empty element; only that one is
        // skipped, and a text without the final "\n" still parses its last line.
        if (line.isEmpty() && i == lines.size() - 1)
            break; // after the last "\n"
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        ManifestEntry e;
        bool sizeOk = false;
        if (second > 0) {
            e.sha256 = line.left(first);
            const QByteArray size = line.mid(first + 1, second - first - 1);
            e.size = size.toLongLong(&sizeOk);
            // toLongLong accepts a leading '+', so it is refused here, as are negative sizes.
            sizeOk = sizeOk && e.size >= 0 && !size.startsWith('+');
            e.path = QString::fromUtf8(line.mid(second + 1));
        }
        if (second < 0 || e.sha256.size() != 64 || !isLowerHex(e.sha256) || !sizeOk
            || e.path.isEmpty()) {
            if (error)
                *error = QStringLiteral("Manifest line %1 is not \"<sha256> <size> <path>\"")
                             .arg(i + 1);
            // Cleared so a caller never sees the entries read before the bad line; `*version` has
            // already been set by then.
            entries.clear();
            return false;
        }
        entries.append(e);
    }
    return true;
}

bool verifyEd25519(const QString &publicKeyBase64, const QByteArray &message,
                   const QByteArray &signature)
{
    // With AbortOnBase64DecodingErrors, a stray character fails the decode instead of being
    // skipped.
    const auto decoded = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Ed25519 uses 32-byte raw public keys and 64-byte signatures; any other length is refused
    // before OpenSSL is called.
    if (!decoded || decoded.decoded.size() != 32 || signature.size() != 64)
        return false;
    const QByteArray &raw = decoded.decoded;
    std::unique_ptr<EVP_PKEY, PKeyDeleter> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(raw.constData()),
        size_t(raw.size())));
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, hence the null digest type, and it verifies in one shot
    // with EVP_DigestVerify instead of Update/Final calls.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL returns 1 only for a valid signature; 0 and negative error codes both give false.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size()))
           == 1;
}

// The order matters: only bytes whose signature verified are parsed. `m_error` keeps its default
// "No manifest" text or a failure reason until the last step clears it.
UpdateManifest::UpdateManifest(const QByteArray &manifest, const QByteArray &signature,
                               const QString &publicKeyBase64)
{
    if (publicKeyBase64.trimmed().isEmpty()) {
        m_error = QStringLiteral("No update public key is configured");
        return;
    }
    if (!verifyEd25519(publicKeyBase64, manifest, signature)) {
        m_error = QStringLiteral("The manifest's signature does not verify");
        return;
    }
    QString error;
    if (!parseManifest(manifest, m_entries, &error, &m_version)) {
        m_error = error;
        return;
    }
    m_verified = true;
    m_error.clear();
}

UpdateManifest UpdateManifest::fetch(FtpClient &client, const QString &remoteRoot,
                                     const QString &publicKeyBase64, const QString &versionRecord)
{
    UpdateManifest m;
    // The temporary folder and the downloaded copies are removed when `dir` goes out of scope, on
    // every return.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        m.m_error = QStringLiteral("No temporary folder for the manifest");
        return m;
    }
    QString root = normalPath(remoteRoot);
    // "/upd" becomes "upd/", while an empty root stays empty, so the names are requested relative
    // to the session's folder.
    if (!root.isEmpty() && !root.endsWith(u'/'))
        root += u'/';
    QByteArray texts[2];
    const char *names[2] = {kManifestFile, kManifestSignatureFile};
    const qint64 limits[2] = {kMaxManifestBytes, kMaxSignatureBytes};
    for (int i = 0; i < 2; ++i) {
        const QString local = dir.filePath(QString::fromLatin1(names[i]));
        try {
            client.get(root + QString::fromLatin1(names[i]), local, limits[i]);
        } catch (const FtpError &e) {
            // The FtpError text is prefixed with the file name, e.g. "manifest.sig: <message>".
            m.m_error = QStringLiteral("%1: %2").arg(QString::fromLatin1(names[i]), e.message());
            return m;
        }
        QFile f(local);
        if (!f.open(QIODevice::ReadOnly)) {
            m.m_error = QStringLiteral("Cannot read %1").arg(local);
            return m;
        }
        // At most the limit is taken, even if the local copy holds more.
        texts[i] = f.read(limits[i]);
    }
    UpdateManifest read(texts[0], texts[1], publicKeyBase64);
    // A failed verification is returned as is, with the constructor's reason.
    if (!read.m_verified)
        return read;
    // The newest version taken so far: an older signed manifest served again is refused.
    QFile record(versionRecord);
    qint64 seen = 0;
    if (record.open(QIODevice::ReadOnly))
        seen = record.read(32).trimmed().toLongLong();
    record.close();
    if (read.m_version < seen) {
        m.m_error = QStringLiteral("The manifest's version %1 is older than version %2 taken before")
                        .arg(read.m_version)
                        .arg(seen);
        return m;
    }
    // An equal version is accepted without rewriting the record.
    if (read.m_version > seen) {
        // QSaveFile replaces the record only on a successful commit, so a failed write leaves the
        // old version in place; the manifest is then returned unverified.
        QSaveFile out(versionRecord);
        const QByteArray text = QByteArray::number(read.m_version) + '\n';
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
            m.m_error = QStringLiteral("Cannot record the manifest's version in %1").arg(versionRecord);
            return m;
        }
    }
    return read;
}

const ManifestEntry *UpdateManifest::entry(const QString &path) const
{
    if (!m_verified)
        return nullptr;
    const QString wanted = normalPath(path);
    // Linear search with an exact, case-sensitive comparison against the paths as the manifest
    // lists them.
    for (const ManifestEntry &e : m_entries)
        if (e.path == wanted)
            return &e;
    return nullptr;
}

bool UpdateManifest::CheckDownloadedFile(const QString &path, const QString &localFile) const
{
    const ManifestEntry *e = entry(path);
    if (!e)
        return false;
    qint64 size = -1;
    // The size first: a file of another size is not hashed.
    if (QFileInfo(localFile).size() != e->size)
        return false;
    // The size seen by the hashing read is compared too, so a file that changed after the first
    // size check fails.
    return sha256OfFile(localFile, &size) == e->sha256 && size == e->size;
}

} // namespace nv::net
