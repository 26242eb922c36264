// Writes and checks the update server's signed manifest of a folder.
//   santral-sign-manifest keygen PRIVATE.pem     a new Ed25519 key pair; prints the public key
//   santral-sign-manifest sign FOLDER PRIVATE.pem [VERSION]
//       writes FOLDER/manifest.txt and manifest.sig; the version is the UTC time as
//       yyyyMMddHHmmss unless given (clients refuse a version older than one they took)
//   santral-sign-manifest verify FOLDER PUBLIC-KEY  "OK", or the first file that fails
// The public key is base64 of its 32 raw bytes, as Deployment.ini [Update] "Public Key" holds it.
#include "platform/net/update_manifest.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

using namespace nv::net;

namespace {

struct PKeyDeleter
{
    // Lets PKey free the key on every return path of keygen and sign.
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyDeleter>;

// Returns 1 so callers can write "return fail(...)". main adds 1 for the usage error.
int fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return 1;
}

QString publicKeyOf(EVP_PKEY *key)
{
    // An Ed25519 public key is 32 raw bytes. Base64 turns them into 44 characters. Any failure
    // gives an empty string.
    unsigned char raw[32];
    size_t len = sizeof(raw);
    if (EVP_PKEY_get_raw_public_key(key, raw, &len) != 1 || len != sizeof(raw))
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<char *>(raw), int(len)).toBase64());
}

// The files below `folder` in a stable order, paths with "/", the manifest's own left out.
QStringList filesOf(const QString &folder)
{
    QStringList files;
    // An absolute root makes relativeFilePath independent of the current directory.
    const QDir root(QFileInfo(folder).absoluteFilePath());
    // Hidden files are included and symlinks are skipped, so sign and verify see the same set of
    // files.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        // Only the manifest and signature at the top level are left out. A file of the same name
        // in a subfolder is still listed.
        if (relative != QLatin1String(kManifestFile)
            && relative != QLatin1String(kManifestSignatureFile))
            files << relative;
    }
    // Sorting gives sign and verify one order, whatever order the directory listing returns.
    files.sort();
    return files;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Opening, writing every byte and flushing must all succeed.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size()
           && f.flush();
}

int keygen(const QString &privateFile)
{
    PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key)
        return fail(QStringLiteral("Cannot make a key"));
    // A umask of 077 makes the new private key readable by its owner only. The old mask is
    // restored right after fopen.
    const mode_t old = ::umask(077);
    // "x" makes fopen fail if the file exists, so an existing key is never overwritten.
    FILE *f = std::fopen(QFile::encodeName(privateFile).constData(), "wx");
    ::umask(old);
    if (!f)
        return fail(QStringLiteral("Cannot make %1 (it must not exist yet)").arg(privateFile));
    // The key is written unencrypted, since no cipher or passphrase is given.
    const bool ok = PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    if (!ok)
        return fail(QStringLiteral("Cannot write %1").arg(privateFile));
    std::printf("%s\n", publicKeyOf(key.get()).toLatin1().constData());
    return 0;
}

int sign(const QString &folder, const QString &privateFile, const QString &versionText)
{
    bool versionOk = false;
    // With no version given, the 14-digit UTC time string is parsed as the number. Text such as
    // "abc", or 0, is refused below.
    const qint64 version =
        (versionText.isEmpty()
             ? QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"))
             : versionText)
            .toLongLong(&versionOk);
    if (!versionOk || version <= 0)
        return fail(QStringLiteral("The version must be a positive number"));
    FILE *f = std::fopen(QFile::encodeName(privateFile).constData(), "r");
    if (!f)
        return fail(QStringLiteral("Cannot read %1").arg(privateFile));
    PKey key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    // Checking the key type keeps a key of another kind from producing a signature that is not 64
    // bytes.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return fail(QStringLiteral("%1 holds no Ed25519 private key").arg(privateFile));

    QByteArray manifest = manifestVersionLine(version);
    for (const QString &relative : filesOf(folder)) {
        ManifestEntry e;
        e.path = relative;
        e.sha256 = sha256OfFile(QDir(folder).filePath(relative), &e.size);
        // An empty hash means the file could not be read, and the manifest is abandoned.
        if (e.sha256.isEmpty())
            return fail(QStringLiteral("Cannot read %1").arg(relative));
        manifest += manifestLine(e);
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char signature[64];
    size_t len = sizeof(signature);
    // Ed25519 needs one-shot DigestSign with no digest, because it hashes the message itself. The
    // signature covers the exact manifest bytes that are written below.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), signature, &len,
                          reinterpret_cast<const unsigned char *>(manifest.constData()),
                          size_t(manifest.size()))
               != 1)
        return fail(QStringLiteral("Cannot sign"));
    if (!writeFile(QDir(folder).filePath(QLatin1String(kManifestFile)), manifest)
        || !writeFile(QDir(folder).filePath(QLatin1String(kManifestSignatureFile)),
                      QByteArray(reinterpret_cast<char *>(signature), int(len))))
        return fail(QStringLiteral("Cannot write the manifest into %1").arg(folder));
    // Prints the public key so it can be compared with the one the clients hold.
    std::printf("%s\n", publicKeyOf(key.get()).toLatin1().constData());
    return 0;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable file gives empty bytes, and the UpdateManifest then reports the failure
    // through verified().
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Three checks in order: the signature, each listed file, and any file on disk that the manifest
// does not list. The first failure is printed and gives exit code 1.
int verify(const QString &folder, const QString &publicKey)
{
    const UpdateManifest m(readAll(QDir(folder).filePath(QLatin1String(kManifestFile))),
                           readAll(QDir(folder).filePath(QLatin1String(kManifestSignatureFile))),
                           publicKey);
    if (!m.verified()) {
        std::printf("%s: %s\n", kManifestFile, m.error().toLocal8Bit().constData());
        return 1;
    }
    QStringList listed;
    for (const ManifestEntry &e : m.entries()) {
        listed << e.path;
        if (!m.CheckDownloadedFile(e.path, QDir(folder).filePath(e.path))) {
            std::printf("%s\n", e.path.toLocal8Bit().constData());
            return 1;
        }
    }
    // An extra file in the folder fails the check even when every listed file matches.
    for (const QString &relative : filesOf(folder))
        if (!listed.contains(relative)) {
            std::printf("%s: not in the manifest\n", relative.toLocal8Bit().constData());
            return 1;
        }
    std::printf("OK\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString usage = QStringLiteral(
        "usage: santral-sign-manifest keygen PRIVATE.pem\n"
        "       santral-sign-manifest sign FOLDER PRIVATE.pem [VERSION]\n"
        "       santral-sign-manifest verify FOLDER PUBLIC-KEY");
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto arg = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
    // Each command needs an exact argument count. Any other count falls through to the usage text.
    if (command == QLatin1String("keygen") && argc == 3)
        return keygen(arg(2));
    if (command == QLatin1String("sign") && (argc == 4 || argc == 5))
        return sign(arg(2), arg(3), argc == 5 ? arg(4) : QString());
    if (command == QLatin1String("verify") && argc == 4)
        return verify(arg(2), arg(3));
    // fail returns 1, so a usage error exits with 2, apart from the 1 that a failed command
    // returns.
    return fail(usage) + 1;
}
