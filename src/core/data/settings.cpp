/*
 * Reads and writes settings kept in the CONFIG table of the main connection and in INI files in
 * the program folder, with one in-memory cache in front of both. A CONFIG read looks in the cache,
 * then queries the shared qConfig dataset, and inserts the default as a row when none exists. A
 * write replaces the row by a delete and an insert in one transaction. Values reach the cache only
 * once the main connection's transaction commits. An INI read writes the default into the file
 * when the key is missing, and files whose names begin with DATA bypass the cache.
 */
#include "core/data/settings.h"

#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/protected_settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"

#include <memory>

namespace nv::core {

namespace {

// Held as pointers so that a missing cache means one not made yet: ClearConfigCache and
// ClearRightsCache then answer false, and ResetCaches can drop both caches entirely.
std::unique_ptr<QHash<QString, QString>> g_configCache;
std::unique_ptr<QHash<QString, QString>> g_rightsCache;

QString cacheKey(const QString &section, const QString &key)
{
    // The cache key is section and key joined by a space, e.g. section "Genel", key "Dil" gives
    // "Genel Dil". It holds no program code or file name, so a CONFIG value and an INI value with
    // the same section and key share one entry.
    return section + QLatin1Char(' ') + key;
}

QString programCodeOr(const QString &programCode)
{
    // An empty code falls back to gv().ModuleCode.
    return programCode.isEmpty() ? gv().ModuleCode : programCode;
}

QString tripleCondition(const QString &programCode, const QString &section, const QString &key)
{
    // Each value goes through SqlQuote, e.g. PROGNAME='X' AND SECTIONSTR='Genel' AND KEYNAME='Dil'
    // when SqlQuote adds single quotes.
    return QStringLiteral("PROGNAME=") + SqlQuote(programCode)
           + QStringLiteral(" AND SECTIONSTR=") + SqlQuote(section)
           + QStringLiteral(" AND KEYNAME=") + SqlQuote(key);
}

void closeQuietly(db::DataSet *ds)
{
    // A failed close is ignored so that cleanup never hides the caller's result; Abort is still
    // passed on.
    try {
        ds->close();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
    }
}

// INI operations never take an empty section or key.
QString iniName(const QString &name)
{
    // E.g. an empty section is read and written as section "XXX".
    return name.isEmpty() ? QStringLiteral("XXX") : name;
}

// Values of files whose name begins with "DATA" (the machine settings) are never cached, so a
// change made in the file is seen at once.
bool iniCacheable(const QString &fileName)
{
    // The comparison is done on the upper-cased name, so "Database" and "DataMuh" match too and
    // are never cached.
    return !fileName.toUpper().startsWith(QLatin1String("DATA"));
}

// The machine settings files hold the database password.
bool holdsSecrets(const QString &fileName)
{
    // Case-insensitive; for these files each write marks the file owner-only.
    return fileName.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0
           || fileName.compare(QLatin1String("DataMuh"), Qt::CaseInsensitive) == 0;
}

QString iniPath(const QString &fileName)
{
    // E.g. "Database" becomes programPath("Database.Ini").
    return programPath(fileName + QStringLiteral(".Ini"));
}

} // namespace

// --- caches ----------------------------------------------------------------------------------

QHash<QString, QString> &ConfigCache()
{
    // Made on first use, including after ResetCaches has dropped it.
    if (!g_configCache)
        g_configCache = std::make_unique<QHash<QString, QString>>();
    return *g_configCache;
}

QHash<QString, QString> &RightsCache()
{
    if (!g_rightsCache)
        g_rightsCache = std::make_unique<QHash<QString, QString>>();
    return *g_rightsCache;
}

void ResetCaches()
{
    // Dropping, not clearing: the next ConfigCache or RightsCache call starts from an empty map.
    g_configCache.reset();
    g_rightsCache.reset();
    ResetProtectedSettings();
}

bool ClearConfigCache()
{
    // Never creates the cache; false tells the caller there was nothing to clear.
    if (!g_configCache)
        return false;
    g_configCache->clear();
    return true;
}

bool ClearRightsCache()
{
    if (!g_rightsCache)
        return false;
    g_rightsCache->clear();
    return true;
}

std::optional<QString> LookupCachedValue(const QString &section, const QString &key)
{
    // With ConfigCacheOn off nothing is found, even when the cache holds entries.
    if (!gv().ConfigCacheOn)
        return std::nullopt;
    const auto &cache = ConfigCache();
    const auto it = cache.constFind(cacheKey(section, key));
    if (it == cache.cend())
        return std::nullopt;
    return it.value();
}

void CacheConfigValue(const QString &section, const QString &key, const QString &value)
{
    auto &cache = ConfigCache();
    const QString k = cacheKey(section, key);
    // An existing entry is kept, so a read never overwrites a cached value; a written value is
    // stored with insert instead.
    if (!cache.contains(k))
        cache.insert(k, value);
}

namespace {
// A value read or written inside a transaction of the main connection reaches the cache only
// once that transaction commits: a rollback leaves the cache as the table is. A written value
// replaces a cached one; a read one does not.
void cacheWhenCommitted(const QString &section, const QString &key, const QString &value,
                        bool written)
{
    // Captures by value because it may run later, after the commit, when the caller's strings are
    // gone.
    auto cache = [section, key, value, written] {
        if (written)
            ConfigCache().insert(cacheKey(section, key), value);
        else
            CacheConfigValue(section, key, value);
    };
    // Without a main connection the value is cached at once.
    if (FSDM && FSDM->DB)
        FSDM->DB->afterCommit(cache);
    else
        cache();
}
} // namespace

void UncacheConfigValue(const QString &section, const QString &key)
{
    // A failure is only reported, asking the user to restart the program.
    try {
        ConfigCache().remove(cacheKey(section, key));
    } catch (const std::exception &) {
        ShowMsg(QStringLiteral("Hafızadan Silinemedi ; Programı Açıp Kapatınız : ") + section
                + QLatin1Char(' ') + key);
    }
}

// --- CONFIG ----------------------------------------------------------------------------------

std::optional<QString> ReadConfigChecked(const QString &section, const QString &key,
                                         const QString &defaultValue,
                                         const QString &programCode)
{
    // Without the data module the answer is nullopt, which ReadConfigRow turns into an empty
    // string.
    if (!FSDM)
        return std::nullopt;
    // The cache is consulted here whether or not ConfigCacheOn is set, unlike LookupCachedValue.
    const QString k = cacheKey(section, key);
    {
        const auto &cache = ConfigCache();
        const auto it = cache.constFind(k);
        if (it != cache.cend())
            return it.value();
    }
    const QString code = programCodeOr(programCode);
    TDDSet *q = FSDM->qConfig;
    try {
        // qConfig is shared, so it is closed and its parameters cleared before it is reused.
        q->close();
        q->params().clear();
        q->setForwardOnly(true);
        q->setCommandText(
            QStringLiteral("SELECT SECTIONSTR,KEYNAME,VALUESTR FROM CONFIG WHERE ")
            + tripleCondition(code, section, key));
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        ShowStatus(exceptionText(e));
        // A failure while preparing the query returns the default, which is not cached.
        return defaultValue;
    }

    bool found = false;
    QString value;
    try {
        q->open();
        // Only the first matching row is read.
        if (!q->eof()) {
            found = true;
            value = q->fieldByName(QStringLiteral("VALUESTR"))->asString();
        }
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
        // A failed read is not cached: the next read asks the table again.
        closeQuietly(q);
        return std::nullopt;
    }
    closeQuietly(q);

    // A missing row is created with the default so that later reads find it in the table.
    if (!found) {
        try {
            FSDM->DB->execute(
                QStringLiteral("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
                               "VALUES (")
                + SqlQuote(code) + QLatin1Char(',') + SqlQuote(section) + QLatin1Char(',')
                + SqlQuote(key) + QLatin1Char(',') + SqlQuote(defaultValue) + QLatin1Char(')'));
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            // Not cached either, so that the row is created by a later read.
            ShowStatus(QStringLiteral("Config tablosuna yazilamadi: ") + exceptionText(e));
            return defaultValue;
        }
        value = defaultValue;
    }
    // Cached as a read value, so it never replaces an entry already in the cache.
    cacheWhenCommitted(section, key, value, false);
    return value;
}

QString ReadConfigRow(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &programCode)
{
    // A failed read gives an empty string, not the default.
    return ReadConfigChecked(section, key, defaultValue, programCode).value_or(QString());
}

QString ReadConfig(const QString &section, const QString &key, const QString &defaultValue,
                   const QString &programCode)
{
    return ReadConfigRow(section, key, defaultValue, programCodeOr(programCode));
}

namespace {
// `cache`: the value goes to the cache once it is committed.
void writeConfigRow(const QString &section, const QString &key, const QString &value,
                    const QString &programCode, bool cache)
{
    const QString code = programCodeOr(programCode);
    if (!FSDM || !FSDM->DB)
        throw Error(QStringLiteral("Config tablosuna yazilamadi: ") + section + QLatin1Char(' ')
                    + key);
    TNorvaniDB &db = *FSDM->DB;
    // The delete and the insert go together, so that a failed insert never loses the setting.
    // Inside a caller's transaction a savepoint keeps a failure from spoiling the caller's work.
    try {
        // The delete and the insert commit together or not at all.
        db::TransactionScope scope(db);
        db.execute(QStringLiteral("DELETE FROM CONFIG WHERE ")
                   + tripleCondition(code, section, key));
        // Uncached between the delete and the insert, so that no stale value is served while the
        // row is replaced.
        UncacheConfigValue(section, key);
        db.execute(QStringLiteral("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
                                  "VALUES (")
                   + SqlQuote(code) + QStringLiteral(" , ") + SqlQuote(section)
                   + QStringLiteral(", ") + SqlQuote(key) + QStringLiteral(", ")
                   + SqlQuote(value) + QLatin1Char(')'));
        scope.commit();
    } catch (const Abort &) {
        // Uncached on every failure path too, so that the next read asks the table.
        UncacheConfigValue(section, key);
        throw;
    } catch (const std::exception &e) {
        UncacheConfigValue(section, key);
        ShowMsg(exceptionText(e));
        // Other failures are shown and swallowed; the caller sees no error and nothing is cached.
        return;
    }
    if (cache)
        cacheWhenCommitted(section, key, value, true);
}
} // namespace

void WriteConfigRow(const QString &section, const QString &key, const QString &value,
                    const QString &programCode)
{
    writeConfigRow(section, key, value, programCode, true);
}

void WriteConfig(const QString &section, const QString &key, const QString &value)
{
    // Always written under the current module's code.
    WriteConfigRow(section, key, value, gv().ModuleCode);
}

QString ReadPcConfig(const QString &section, const QString &key, const QString &defaultValue)
{
    // The section is prefixed with the computer name, e.g. computer "PC1" and section "Yazici"
    // give "PC1-Yazici".
    return ReadConfig(ComputerName() + QLatin1Char('-') + section, key, defaultValue);
}

void WritePcConfig(const QString &section, const QString &key, const QString &value)
{
    const QString pcSection = ComputerName() + QLatin1Char('-') + section;
    // Written with caching off: the entry is only removed, so the next ReadPcConfig reads the
    // table.
    writeConfigRow(pcSection, key, value, gv().ModuleCode, false);
}

// --- INI files -------------------------------------------------------------------------------

QString ReadIniValue(const QString &fileName, const QString &section, const QString &key,
                     const QString &defaultValue)
{
    const QString sec = iniName(section);
    const QString k = iniName(key);
    const bool cacheable = iniCacheable(fileName);
    try {
        if (cacheable) {
            // LookupCachedValue finds nothing while ConfigCacheOn is off, so the file is read
            // every time.
            if (auto cached = LookupCachedValue(sec, k))
                return *cached;
        }
        ini::IniFile ini(iniPath(fileName));
        // A present key is taken as it is, even empty; only a missing one gets the default.
        std::optional<QString> value = ini.value(sec, k);
        if (!value) {
            value = defaultValue;
            ini.writeString(sec, k, defaultValue);
            // The file is written only when the key is missing, and is then marked owner-only for
            // the secrets files.
            ini.setOwnerOnly(holdsSecrets(fileName));
            ini.flush();
        }
        if (gv().ConfigCacheOn && cacheable)
            CacheConfigValue(sec, k, *value);
        return *value;
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
        // Any failure, reading or writing the file, returns the default.
        return defaultValue;
    }
}

void WriteIniValue(const QString &fileName, const QString &section, const QString &key,
                   const QString &value)
{
    const QString sec = iniName(section);
    const QString k = iniName(key);
    ini::IniFile ini(iniPath(fileName));
    ini.writeString(sec, k, value);
    ini.setOwnerOnly(holdsSecrets(fileName));
    // A file that cannot be written raises an Error naming its path.
    if (!ini.flush())
        throw Error(QStringLiteral("Cannot create file \"%1\"").arg(ini.path()));
    // The next read sees the value just written, not an older cached one.
    if (iniCacheable(fileName))
        UncacheConfigValue(sec, k);
}

QString DatabaseIniName()
{
    // DataMuh when ActiveModule is 64, else Database.
    return gv().ActiveModule == 64 ? QStringLiteral("DataMuh") : QStringLiteral("Database");
}

QString ReadDatabaseIni(const QString &section, const QString &key, const QString &defaultValue)
{
    return ReadIniValue(DatabaseIniName(), section, key, defaultValue);
}

void WriteDatabaseIni(const QString &section, const QString &key, const QString &value)
{
    WriteIniValue(DatabaseIniName(), section, key, value);
}

QString ReadTnmIni(const QString &fileName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    const QString sec = iniName(section);
    const QString k = iniName(key);
    try {
        // E.g. file "Rapor" gives "Tnm/Rapor.Tnm" in the program folder; these files never use the
        // cache.
        const QString relative = QStringLiteral("Tnm/") + fileName + QStringLiteral(".Tnm");
        const QString path = programPath(relative);
        QString value = ini::IniFile(path).readString(sec, k);
        // Unlike ReadIniValue, an empty value counts as missing here and is replaced by the
        // default.
        if (value.isEmpty()) // read once more: the file may have been rewritten meanwhile
            value = ini::IniFile(path).readString(sec, k);
        if (!value.isEmpty())
            return value;
        // The Tnm folder is made first so that writing the default can succeed.
        ensureProgramFolder(QStringLiteral("Tnm"));
        ini::IniFile ini(programPath(relative)); // the folder may have just been made
        ini.writeString(sec, k, defaultValue);
        ini.flush();
        return defaultValue;
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
        return defaultValue;
    }
}

} // namespace nv::core
