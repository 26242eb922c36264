/*
 * Turns passwords into Argon2id hashes with a fresh salt and checks typed passwords against stored
 * values, which may be such a hash, empty, or an old value kept as typed or in the numeric form.
 * CheckPassword does the deciding: CheckSecretSetting applies it to a CONFIG row read through
 * ReadConfigChecked, and CheckUserPassword applies it to SIFRESI of a USER dataset's current row.
 * Both write back the rehash it returns when an old value passed. Every new hash takes the
 * file-wide cost, and the password's UTF-8 bytes are overwritten once each call ends.
 */
#include "core/data/password_store.h"

#include "core/data/connections.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/db/dataset.h"
#include "platform/error.h"
#include "platform/text/turkish.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <argon2.h>
#include <string.h>

namespace nv::core {

namespace {
// Salt length in bytes; HashPassword sizes its salt array from it in 32-bit words, so 16 bytes
// give 4 words.
constexpr int kSaltBytes = 16;
// Length of the raw Argon2 tag; together with the salt and cost it fixes the encoded length.
constexpr int kTagBytes = 32;
// IsPasswordHash looks only at this prefix, so any other stored text counts as an old value.
const QString kHashPrefix = QStringLiteral("$argon2id$");

// The cost for hashes made from now on; SetPasswordCostForTests replaces it and PasswordCostInUse
// reads it.
PasswordHashCost g_cost = kProductionPasswordCost;

// The password's bytes, wiped when they go.
class SecretBytes
{
public:
    explicit SecretBytes(const QString &text) : m_bytes(text.toUtf8()) {}
    // explicit_bzero is not removed by the optimiser, so the UTF-8 copy of the password is
    // overwritten before the array frees it.
    ~SecretBytes() { explicit_bzero(m_bytes.data(), size_t(m_bytes.size())); }
    // Without copies, the bytes stay in the one buffer the destructor wipes.
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    const char *data() const { return m_bytes.constData(); }
    size_t size() const { return size_t(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

// In the numeric form the stored text is decoded and upper-cased by the Turkish rules, and the
// typed text must equal that result exactly, because it is not upper-cased here; in the plain form
// both must match exactly, case included.
bool oldValuePasses(const QString &stored, const QString &typed, OldPasswordForm form)
{
    if (form == OldPasswordForm::Numeric)
        return typed == turkish::toUpper(DecodeNumericPassword(stored));
    return typed == stored;
}
} // namespace

PasswordHashCost PasswordCostInUse()
{
    return g_cost;
}

void SetPasswordCostForTests(const PasswordHashCost &cost)
{
    g_cost = cost;
}

QString HashPassword(const QString &password)
{
    quint32 salt[kSaltBytes / sizeof(quint32)];
    // Fills the four words from the system's secure source; they are handed on below as kSaltBytes
    // bytes.
    QRandomGenerator::system()->fillRange(salt);
    const SecretBytes pwd(password);
    // The size of the encoded text for these parameters, closing zero included, so the buffer fits
    // the result exactly.
    const size_t length = argon2_encodedlen(g_cost.iterations, g_cost.memoryKiB, g_cost.lanes,
                                            kSaltBytes, kTagBytes, Argon2_id);
    QByteArray encoded(qsizetype(length), '\0');
    // The cost and salt are written into the encoded text, which is why verifying needs neither
    // the salt nor g_cost.
    const int rc = argon2id_hash_encoded(g_cost.iterations, g_cost.memoryKiB, g_cost.lanes,
                                         pwd.data(), pwd.size(), salt, kSaltBytes, kTagBytes,
                                         encoded.data(), length);
    if (rc != ARGON2_OK)
        throw Error(QStringLiteral("Şifre saklanamadı: ")
                    + QString::fromLatin1(argon2_error_message(rc)));
    // The length counts the closing zero.
    return QString::fromLatin1(encoded.constData());
}

bool IsPasswordHash(const QString &stored)
{
    return stored.startsWith(kHashPrefix);
}

bool VerifyPasswordHash(const QString &hash, const QString &password)
{
    // A value without the prefix never reaches the library.
    if (!IsPasswordHash(hash))
        return false;
    // The encoded hash is ASCII, so Latin-1 keeps it byte for byte.
    const QByteArray encoded = hash.toLatin1();
    const SecretBytes pwd(password);
    // The library takes the salt, cost and tag from the encoded text and recomputes; any error
    // code, a malformed hash included, gives false.
    return argon2id_verify(encoded.constData(), pwd.data(), pwd.size()) == ARGON2_OK;
}

PasswordCheck CheckPassword(const QString &stored, const QString &typed, OldPasswordForm oldForm)
{
    // No password set: only an empty typed value passes, and nothing is rehashed.
    if (stored.isEmpty())
        return {typed.isEmpty(), {}};
    if (IsPasswordHash(stored))
        return {VerifyPasswordHash(stored, typed), {}};
    // A failed old comparison returns the default: not passed and no rehash.
    if (!oldValuePasses(stored, typed, oldForm))
        return {};
    // The hash is made from the typed text that just passed, so the next check of this value goes
    // through the hash branch.
    return {true, HashPassword(typed)};
}

// --- secret settings -------------------------------------------------------------------------

const QList<SecretSetting> &SecretSettings()
{
    // Built on the first call; the returned reference stays valid for the rest of the run.
    static const QList<SecretSetting> settings = [] {
        const QString sistem = QStringLiteral("Sistem");
        return QList<SecretSetting>{
            {sistem, QStringLiteral("Sistem Şifresi")},
            {sistem, QStringLiteral("Liste Çıktı Tasarımı")},
            {sistem, QStringLiteral("Qkghgcolfja Hukedpgofz Lbdffqru")},
            {sistem, QStringLiteral("Hhvhmyuxq Atgcdbz Mnzfxjnj")},
            {sistem, QStringLiteral("Rapor Tasarıma Giriş Şifresi")},
            {sistem, QStringLiteral("FR Rapor Tasarım")},
            {sistem, QStringLiteral("Ek Filitre Şifresi")},
            {QStringLiteral("Login"), QStringLiteral("Gecici Sifre")},
        };
    }();
    return settings;
}

bool ListHasSetting(const QList<SecretSetting> &list, const QString &section, const QString &key)
{
    // Both the section and the key must compare equal (0) for a match.
    for (const SecretSetting &s : list)
        if (turkish::compareNoCase(s.section, section) == 0
            && turkish::compareNoCase(s.key, key) == 0)
            return true;
    return false;
}

bool IsSecretSetting(const QString &section, const QString &key)
{
    return ListHasSetting(SecretSettings(), section, key);
}

bool CheckSecretSetting(const QString &section, const QString &key, const QString &defaultValue,
                        const QString &typed)
{
    // A setting that cannot be read lets nothing pass (read as empty it would pass "").
    const std::optional<QString> stored = ReadConfigChecked(section, key, defaultValue);
    if (!stored)
        return false;
    const PasswordCheck check = CheckPassword(*stored, typed, OldPasswordForm::Plain);
    // Only an old value that passed brings a rehash, so a failed check or a stored hash never
    // writes.
    if (!check.rehashed.isEmpty())
        WriteConfig(section, key, check.rehashed);
    return check.passed;
}

void WriteSecretSetting(const QString &section, const QString &key, const QString &password)
{
    // An empty value stays empty, which CheckPassword treats as no password set.
    WriteConfig(section, key, password.isEmpty() ? QString() : HashPassword(password));
}

// --- USER rows -------------------------------------------------------------------------------

OldPasswordForm UserPasswordOldForm()
{
    return gv().UserPasswordsEncrypted ? OldPasswordForm::Numeric : OldPasswordForm::Plain;
}

namespace {
// SIFRESI := value; SIFRESIFRELI marks a hash, so that the numeric migration leaves the row alone.
void writeUserPassword(db::DataSet &user, const QString &value)
{
    user.edit();
    user.fieldByName(QStringLiteral("SIFRESI"))->setValue(value);
    // The flag is set only for a non-empty value and only where the dataset has the field;
    // clearing the password leaves the flag as it was.
    if (db::Field *flag = user.findField(QStringLiteral("SIFRESIFRELI")); flag && !value.isEmpty())
        flag->setAsBoolean(true);
    user.post();
}
} // namespace

bool CheckUserPassword(db::DataSet &user, const QString &typed)
{
    // A row flagged as encoded holds the numeric form whatever the switch says.
    const db::Field *flag = user.findField(QStringLiteral("SIFRESIFRELI"));
    // A set flag forces the numeric form; a missing or false flag leaves the choice to the global
    // switch.
    const OldPasswordForm form =
        flag && flag->asBoolean() ? OldPasswordForm::Numeric : UserPasswordOldForm();
    const PasswordCheck check =
        CheckPassword(user.fieldByName(QStringLiteral("SIFRESI"))->asString(), typed, form);
    // The row is only edited and posted when an old value is upgraded.
    if (!check.rehashed.isEmpty())
        writeUserPassword(user, check.rehashed);
    return check.passed;
}

void StoreUserPassword(db::DataSet &user, const QString &password)
{
    writeUserPassword(user, password.isEmpty() ? QString() : HashPassword(password));
}

} // namespace nv::core
