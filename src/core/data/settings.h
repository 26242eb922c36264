#pragma once
// The settings store: CONFIG rows by program code, section and key, INI files beside the
// program, and the in-memory caches.
#include <QHash>
#include <QString>
#include <optional>

namespace nv::core {

QString ReadConfig(const QString &section, const QString &key, const QString &defaultValue,
                   const QString &programCode = {});
QString ReadConfigRow(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &programCode = {});
// Like ReadConfigRow, but no value (nullopt) when there is no data module or the table could
// not be read, so that a caller can tell a failed read from a stored empty value.
std::optional<QString> ReadConfigChecked(const QString &section, const QString &key,
                                         const QString &defaultValue,
                                         const QString &programCode = {});
void WriteConfig(const QString &section, const QString &key, const QString &value);
void WriteConfigRow(const QString &section, const QString &key, const QString &value,
                    const QString &programCode = {});
QString ReadPcConfig(const QString &section, const QString &key, const QString &defaultValue);
void WritePcConfig(const QString &section, const QString &key, const QString &value);

std::optional<QString> LookupCachedValue(const QString &section, const QString &key);
void CacheConfigValue(const QString &section, const QString &key, const QString &value);
void UncacheConfigValue(const QString &section, const QString &key);
bool ClearConfigCache();
bool ClearRightsCache();
QHash<QString, QString> &ConfigCache();
QHash<QString, QString> &RightsCache();
// Drops both caches (tests; a new run).
void ResetCaches();

// INI files: name + ".Ini" in the program folder.
QString ReadIniValue(const QString &fileName, const QString &section, const QString &key,
                     const QString &defaultValue);
void WriteIniValue(const QString &fileName, const QString &section, const QString &key,
                   const QString &value);
QString ReadDatabaseIni(const QString &section, const QString &key, const QString &defaultValue);
void WriteDatabaseIni(const QString &section, const QString &key, const QString &value);
// Window layouts: "Tnm\" + name + ".Tnm".
QString ReadTnmIni(const QString &fileName, const QString &section, const QString &key,
                   const QString &defaultValue);
// The machine settings file's name: "Database", or "DataMuh" when ActiveModule is 64.
QString DatabaseIniName();

} // namespace nv::core
