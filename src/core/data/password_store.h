#pragma once
// The password store: secrets are kept as Argon2id hashes in the library's encoded form
// ("$argon2id$v=19$m=65536,t=3,p=1$<salt>$<tag>", 97 characters at the production cost, so it
// fits USER.SIFRESI and CONFIG.VALUESTR). A stored value not in that form is an old one, kept as
// typed or in the numeric form; it is compared the old way and replaced by its hash once it
// passed. An empty stored value means that no password is set and is never hashed.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace nv::db {
class DataSet;
}

namespace nv::core {

struct PasswordHashCost
{
    quint32 iterations;
    quint32 memoryKiB;
    quint32 lanes;
};
inline constexpr PasswordHashCost kProductionPasswordCost{3, 64 * 1024, 1};

// The cost new hashes get. Only the test programs lower it; a hash keeps its own cost, so
// verifying never depends on this.
PasswordHashCost PasswordCostInUse();
void SetPasswordCostForTests(const PasswordHashCost &cost);

// A new salt from the system's random source on every call; throws nv::Error when the library
// fails (memory).
QString HashPassword(const QString &password);
bool IsPasswordHash(const QString &stored);
// Through the library only; false for a value that is no hash or is damaged.
bool VerifyPasswordHash(const QString &hash, const QString &password);

// How an old stored value is compared: as typed (exactly), or in the numeric form (decoded and
// upper-cased, as the sign-in and the password change compare it with `UserPasswordsEncrypted`).
enum class OldPasswordForm { Plain, Numeric };

struct PasswordCheck
{
    bool passed = false;
    // The hash to store in place of an old value that passed; empty otherwise.
    QString rehashed;
};
PasswordCheck CheckPassword(const QString &stored, const QString &typed, OldPasswordForm oldForm);

// --- secret settings (CONFIG) ----------------------------------------------------------------

struct SecretSetting
{
    QString section;
    QString key;
};
// The settings that hold passwords: the system password, the named passwords of
// CheckKeyPassword and the temporary password. The settings editor masks their values.
const QList<SecretSetting> &SecretSettings();
// Whether `list` has the setting: section and key compared without case by the Turkish rules,
// as the back ends compare them.
bool ListHasSetting(const QList<SecretSetting> &list, const QString &section, const QString &key);
bool IsSecretSetting(const QString &section, const QString &key);

// Reads the setting (a missing row is inserted with the default, which is normally empty) and
// checks the typed password against it (old values as typed); an old value that passed is
// written back as its hash. An empty stored value passes an empty password only; a setting that
// cannot be read passes nothing.
bool CheckSecretSetting(const QString &section, const QString &key, const QString &defaultValue,
                        const QString &typed);
// Stores the hash of `password`; an empty password clears the setting (none set).
void WriteSecretSetting(const QString &section, const QString &key, const QString &password);

// --- USER rows -------------------------------------------------------------------------------

// The old form of USER.SIFRESI: numeric when `UserPasswordsEncrypted` is on.
OldPasswordForm UserPasswordOldForm();
// Checks the typed password against SIFRESI of the dataset's current row (an old value in the
// numeric form when the switch is on or the row's SIFRESIFRELI says so); an old value that
// passed is replaced by its hash and the row posted.
bool CheckUserPassword(db::DataSet &user, const QString &typed);
// Puts the hash of `password` into SIFRESI of the current row (SIFRESIFRELI set where the
// dataset has it, so that the numeric migration leaves the row alone) and posts it.
void StoreUserPassword(db::DataSet &user, const QString &password);

} // namespace nv::core
