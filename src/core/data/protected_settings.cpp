/*
 * Encrypts and decrypts the values of the protected settings with AES-256-GCM through OpenSSL,
 * under a 32-byte key kept in a file outside the database. Writes go through ProtectSettingValue:
 * keyForWriting reads the key, or makes it when the file is missing, and encrypt adds a fresh
 * nonce. ReadProtectedConfig turns an old plain value into the protected form in place; otherwise
 * it reads the key with readKey and decrypts. Both directions build the associated data with
 * associatedData, so a change there makes every stored value unreadable. Key bytes sit in
 * KeyBytes, which wipes them, and a run-wide set keeps each failed setting to one log entry.
 */
#include "core/data/protected_settings.h"

#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/app_folder.h"
#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/text/turkish.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nv::core {

namespace {

// decrypt strips exactly this many characters before the base64 decoding.
const QLatin1String kProtectedMark("enc1:");
// readKey accepts a file of exactly this many bytes.
constexpr int kSettingsKeyBytes = 32;
// The nonce is stored first in each value and is fresh and random for each encryption.
constexpr int kGcmNonceBytes = 12;
// The tag is stored last, so a value shorter than nonce plus tag (28 bytes) cannot be one.
constexpr int kGcmTagBytes = 16;

struct CipherDeleter
{
    // Lets Cipher free the OpenSSL context on every return and on every throw.
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

// Settings whose failed decryption the error log named in this run.
QSet<QString> &loggedSettings()
{
    static QSet<QString> logged;
    return logged;
}

QByteArray associatedData(const QString &section, const QString &key)
{
    // The zero byte keeps section and key apart, so "AB"/"C" and "A"/"BC" give different data and
    // neither row's value decrypts as the other's.
    return turkish::toUpper(section).toUtf8() + '\0' + turkish::toUpper(key).toUtf8();
}

// Overwrites a key's bytes before the memory goes back.
struct KeyBytes
{
    QByteArray bytes;
    ~KeyBytes()
    {
        // OPENSSL_cleanse is not optimised away; an empty array has nothing to wipe.
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
};

QString modeText(mode_t mode)
{
    // Mode 0100644 masks to 0644, prints as "644" in three octal digits, and gets the "0" in
    // front: "0644".
    return QStringLiteral("0%1").arg(mode & 0777, 3, 8, QLatin1Char('0'));
}

bool fillRandom(char *out, size_t n)
{
    while (n > 0) {
        // getrandom may return fewer bytes than asked for or be interrupted, so the loop retries
        // on EINTR and fails on any other error.
        const ssize_t got = ::getrandom(out, n, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out += got;
        n -= size_t(got);
    }
    return true;
}

// Reads the key; false when the file does not exist. Throws for a file that is refused.
bool readKey(const QString &path, KeyBytes &key)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW makes opening a symbolic link fail, and that error throws below.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // Only a missing file means "no key yet"; every other open error throws.
        if (errno == ENOENT)
            return false;
        throw Error(QStringLiteral("The settings key file \"%1\" cannot be opened: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Closes the descriptor on every exit, including the throws below.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    // fstat on the open descriptor checks the very file that is read, not whatever the path names
    // later.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw Error(QStringLiteral("The settings key file \"%1\" is not a regular file").arg(path));
    // Any group or other bit refuses the file: 0640 and 0604 fail, while 0600 and 0400 pass.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        throw Error(QStringLiteral("The settings key file \"%1\" has mode %2: group and others "
                                   "may not read it (chmod 600); refused")
                        .arg(path, modeText(st.st_mode)));
    // Reading one byte more than the key size lets a single read tell an exact 32-byte file from a
    // longer one, because a 33-byte file reads 33 bytes and is refused.
    key.bytes.resize(kSettingsKeyBytes + 1);
    ssize_t got = 0;
    for (;;) {
        // A single read, retried only after EINTR; got is the byte count or -1.
        got = ::read(fd, key.bytes.data(), size_t(key.bytes.size()));
        if (got >= 0 || errno != EINTR)
            break;
    }
    if (got != kSettingsKeyBytes)
        throw Error(QStringLiteral("The settings key file \"%1\" does not hold a %2-byte key")
                        .arg(path)
                        .arg(kSettingsKeyBytes));
    // Drops the extra byte, leaving exactly the key.
    key.bytes.resize(kSettingsKeyBytes);
    return true;
}

// The key, made when there is none yet.
void keyForWriting(KeyBytes &key)
{
    const QString path = SettingsKeyFilePath();
    // An existing key is always used as it is; a new key is made only when the file is missing.
    if (readKey(path, key))
        return;
    KeyBytes fresh;
    fresh.bytes.resize(kSettingsKeyBytes);
    if (!fillRandom(fresh.bytes.data(), kSettingsKeyBytes))
        throw Error(QStringLiteral("No random bytes for the settings key"));
    // Creates the key file's folder where it does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL: of two programs making the key at once, one makes it and the other reads it.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // A file that appeared since readKey is read rather than replaced; any other failure throws.
    if (fd < 0) {
        if (errno == EEXIST && readKey(path, key))
            return;
        throw Error(QStringLiteral("The settings key file \"%1\" cannot be made: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Both the complete write and the fsync must succeed before the key is used, or values could
    // be encrypted under a key that never reached the disk.
    const bool written = ::write(fd, fresh.bytes.constData(), kSettingsKeyBytes) == kSettingsKeyBytes
                         && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        // Removing a partly written file lets the next write make the key anew instead of readKey
        // refusing its length.
        QFile::remove(path);
        throw Error(QStringLiteral("The settings key file \"%1\" cannot be written").arg(path));
    }
    // The caller gets the key only once it is on disk.
    key.bytes = fresh.bytes;
}

QString encrypt(const KeyBytes &key, const QByteArray &aad, const QString &value)
{
    const QByteArray text = value.toUtf8();
    // The layout is nonce, ciphertext as long as the UTF-8 text (GCM adds no padding), then the
    // tag; for example, a 10-byte value gives 12+10+16 = 38 bytes, which is 52 base64 characters.
    QByteArray out(kGcmNonceBytes + text.size() + kGcmTagBytes, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    // The nonce goes straight into the first 12 bytes of the output and is passed from there as
    // the IV.
    if (!fillRandom(out.data(), kGcmNonceBytes))
        throw Error(QStringLiteral("No random bytes for a protected setting"));
    const auto *k = reinterpret_cast<const unsigned char *>(key.bytes.constData());
    Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    // The chain stops at the first failing step; the associated data is passed with a null output,
    // so it enters only the tag.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceBytes, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, bytes) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                             reinterpret_cast<const unsigned char *>(aad.constData()),
                             int(aad.size()))
               == 1
        && EVP_EncryptUpdate(ctx.get(), bytes + kGcmNonceBytes, &len,
                             reinterpret_cast<const unsigned char *>(text.constData()),
                             int(text.size()))
               == 1
        && (total = len, EVP_EncryptFinal_ex(ctx.get(), bytes + kGcmNonceBytes + total, &len) == 1)
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagBytes,
                               bytes + kGcmNonceBytes + text.size())
               == 1;
    if (!ok)
        throw Error(QStringLiteral("A setting cannot be protected (cipher failure)"));
    // The mark keeps a protected value apart from an old plain one.
    return kProtectedMark + QString::fromLatin1(out.toBase64());
}

// The text, or nothing when it does not decrypt under the key with this row's data.
std::optional<QString> decrypt(const KeyBytes &key, const QByteArray &aad, const QString &stored)
{
    // A value that is not clean base64 fails here instead of decoding to partial bytes.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kProtectedMark.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kGcmNonceBytes + kGcmTagBytes)
        return std::nullopt;
    const QByteArray &in = decoded.decoded;
    const auto *bytes = reinterpret_cast<const unsigned char *>(in.constData());
    const int textSize = int(in.size()) - kGcmNonceBytes - kGcmTagBytes;
    QByteArray text(textSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(text.data());
    // The last 16 bytes; set before the final step, which checks it.
    QByteArray tag = in.right(kGcmTagBytes);
    const auto *k = reinterpret_cast<const unsigned char *>(key.bytes.constData());
    Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceBytes, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, bytes) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                             reinterpret_cast<const unsigned char *>(aad.constData()),
                             int(aad.size()))
               == 1
        && EVP_DecryptUpdate(ctx.get(), out, &len, bytes + kGcmNonceBytes, textSize) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagBytes, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), out + len, &len) == 1;
    // The final step fails when the tag does not match (another key, another row's data, altered
    // bytes), and no partial text is returned.
    if (!ok)
        return std::nullopt;
    return QString::fromUtf8(text);
}

void logOnce(const QString &section, const QString &key, const QString &why)
{
    // Upper-cased as in associatedData, so spellings that differ only in case share one log entry.
    const QString id = turkish::toUpper(section) + QLatin1Char('\n') + turkish::toUpper(key);
    if (loggedSettings().contains(id))
        return;
    loggedSettings().insert(id);
    // The entry names the setting and the reason but never a value.
    SaveErrorLog(QStringLiteral("The protected setting %1 / %2 %3; read as empty")
                     .arg(section, key, why));
}

} // namespace

const QList<SecretSetting> &ProtectedSettings()
{
    static const QList<SecretSetting> settings{
        {QStringLiteral("ftp params"), QStringLiteral("password II")},
        {QStringLiteral("SMS"), QStringLiteral("SMS Şifre")},
        {QStringLiteral("MailServer"), QStringLiteral("Mail Server Password")},
    };
    return settings;
}

bool IsProtectedSetting(const QString &section, const QString &key)
{
    return ListHasSetting(ProtectedSettings(), section, key);
}

bool IsProtectedValue(const QString &stored)
{
    return stored.startsWith(kProtectedMark);
}

QString SettingsKeyFilePath()
{
    const QString named =
        deploymentValue(QStringLiteral("Security"), QStringLiteral("Settings Key File")).trimmed();
    if (named.isEmpty())
        return programPath(QStringLiteral("Secrets.key"));
    // Backslashes become slashes so that a Windows-style path still resolves; a relative path is
    // taken from the program folder.
    const QString native = QString(named).replace(u'\\', u'/');
    return QDir::isAbsolutePath(native) ? native : programPath(native);
}

QString ProtectSettingValue(const QString &section, const QString &key, const QString &value)
{
    // An empty value returns without touching the key file, so a setting can be cleared even when
    // there is no key.
    if (value.isEmpty())
        return {};
    KeyBytes k;
    keyForWriting(k);
    return encrypt(k, associatedData(section, key), value);
}

QString ReadProtectedConfig(const QString &section, const QString &key,
                            const QString &defaultValue, const QString &programCode)
{
    // An empty program code means the module's own.
    const QString code = programCode.isEmpty() ? gv().ModuleCode : programCode;
    const QString stored = ReadConfig(section, key, defaultValue, code);
    // An empty or missing value returns before any key is needed.
    if (stored.isEmpty())
        return {};
    if (!IsProtectedValue(stored)) {
        // An old plain value: protected from now on. The cache then holds the protected form.
        const QString protectedValue = ProtectSettingValue(section, key, stored);
        UncacheConfigValue(section, key);
        WriteConfigRow(section, key, protectedValue, code);
        // The caller gets the plain text it read.
        return stored;
    }
    KeyBytes k;
    // With no key file the value reads as empty and is logged once; a refused key file throws from
    // readKey instead.
    if (!readKey(SettingsKeyFilePath(), k)) {
        logOnce(section, key, QStringLiteral("is stored protected, but there is no key file"));
        return {};
    }
    const std::optional<QString> value = decrypt(k, associatedData(section, key), stored);
    if (!value) {
        logOnce(section, key, QStringLiteral("does not decrypt with this key file"));
        return {};
    }
    return *value;
}

void WriteProtectedConfig(const QString &section, const QString &key, const QString &value)
{
    // A key failure throws inside ProtectSettingValue, before WriteConfig is reached.
    WriteConfig(section, key, ProtectSettingValue(section, key, value));
}

void ResetProtectedSettings()
{
    // After this, the next failure of each setting is logged again.
    loggedSettings().clear();
}

} // namespace nv::core
