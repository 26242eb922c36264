#pragma once
// Protected settings: the CONFIG rows of the passwords the program must send on (FTP, SMS,
// mail). VALUESTR holds "enc1:" + base64 of AES-256-GCM (a 12-byte nonce, the text, the 16-byte
// tag) with the section and key, upper-cased by the Turkish rules, as associated data, so a row's
// value copied under another key does not decrypt, while a row whose spelling differs only in
// case (CONFIG compares without case) still does.
//
// The 32-byte key is kept outside the database: the file Deployment.ini [Security] "Settings Key
// File" names (relative to the program folder unless absolute), else "Secrets.key" in the
// program folder. It is made on the first write from the system's random source with mode 0600;
// a key file that group or others may read is refused (nv::Error naming it and its mode). The
// key and the values never reach the database in the clear, a log or an error text.
//
// These are not the Argon2 secret settings of password_store.h (passwords the program checks):
// those are hashes, these must be read back.
#include "core/data/password_store.h"

#include <QList>
#include <QString>

namespace nv::core {

// "ftp params"/"password II", "SMS"/"SMS Şifre", "Mail"/"Mail Server Password". The settings
// editor masks their values and stores a typed one protected.
const QList<SecretSetting> &ProtectedSettings();
// Section and key compared without case by the Turkish rules.
bool IsProtectedSetting(const QString &section, const QString &key);

// As ReadConfig. An empty value stays empty. A value without the "enc1:" mark is an old plain
// one: returned as it is and stored protected at once. A value that does not decrypt (another
// key, another row, damaged) reads as empty, and the error log says so once per setting and
// run. The settings cache only ever holds the stored, protected form. Throws nv::Error when the
// key file is refused or cannot be read.
QString ReadProtectedConfig(const QString &section, const QString &key,
                            const QString &defaultValue, const QString &programCode = {});
// Stores `value` protected (an empty value as empty: none set), as WriteConfig. Throws
// nv::Error when there is no usable key file; nothing is written then.
void WriteProtectedConfig(const QString &section, const QString &key, const QString &value);

// The stored form of `value` for the row (section, key); empty for an empty value. For writers
// of CONFIG rows other than WriteProtectedConfig (the settings editor).
QString ProtectSettingValue(const QString &section, const QString &key, const QString &value);
bool IsProtectedValue(const QString &stored);

// The key file's path (it need not exist).
QString SettingsKeyFilePath();

// Forgets which settings the log already named (a new run; tests).
void ResetProtectedSettings();

} // namespace nv::core
