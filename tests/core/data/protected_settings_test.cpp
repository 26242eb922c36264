// Protected settings: passwords the program sends on, kept in CONFIG under a key file.
#include "core/data/connections.h"
#include "core/data/protected_settings.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "nvtest.h"
#include "platform/error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>

#include <sys/stat.h>

using namespace nv::core;

namespace {

const QString kSms = QStringLiteral("SMS");
const QString kSmsKey = QStringLiteral("SMS Şifre");

// Each back end gets its own run of this fixture. Its helpers read and write CONFIG directly,
// without the protected-setting functions, so a test can see the raw stored form of a value.
class ProtectedSettingsTest : public nvtest::ModuleTest
{
protected:
    // Opens a separate connection on the same connection string, so the value comes from the table
    // and not from the config cache. Returns "<no row>" when nothing matches, which keeps a
    // missing row apart from an empty value.
    QString stored(const QString &section, const QString &key) const
    {
        nv::db::Connection c;
        c.setConnectionString(database->connectionString());
        QSqlQuery q = c.runQuery(QStringLiteral("SELECT VALUESTR FROM CONFIG WHERE "
                                                "SECTIONSTR=:S AND KEYNAME=:K"),
                                 {{"S", section}, {"K", key}}, true);
        return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
    }
    // Deletes and then inserts, so exactly one row holds the value, with every part passed through
    // SqlQuote. The cache is cleared afterwards, so the next read goes to the table and cannot
    // return a value cached earlier.
    void store(const QString &section, const QString &key, const QString &value) const
    {
        database->exec({QStringLiteral("DELETE FROM CONFIG WHERE SECTIONSTR=%1 AND KEYNAME=%2")
                            .arg(SqlQuote(section), SqlQuote(key)),
                        QStringLiteral("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
                                       "VALUES (%1,%2,%3,%4)")
                            .arg(SqlQuote(gv().ModuleCode), SqlQuote(section), SqlQuote(key),
                                 SqlQuote(value))});
        ClearConfigCache();
    }
    // Every line of the error log that names the setting.
    int logLines(const QString &what) const
    {
        // The log is decoded as UTF-8, so key names with Turkish letters are found.
        const QString log = QString::fromUtf8(home->readFile("Errors/ErrorLog.Txt"));
        return int(log.count(what));
    }
    // Default key-file location under the test home. DeploymentNamesTheKeyFile shows that a
    // Deployment.ini entry moves it elsewhere.
    QString keyFile() const { return home->file("Secrets.key"); }
};

TEST_P(ProtectedSettingsTest, ARoundTripLeavesNoPlainTextInTheRowAndMakesAnOwnerOnlyKey)
{
    // The key file is created by the first protected write and not before.
    EXPECT_FALSE(QFile::exists(keyFile()));
    const QString password = QStringLiteral("Çok-Gizli Şifre 42");
    WriteProtectedConfig(kSms, kSmsKey, password);
    const QString row = stored(kSms, kSmsKey);
    EXPECT_TRUE(row.startsWith("enc1:")) << row.toStdString();
    EXPECT_FALSE(row.contains("Gizli"));
    EXPECT_FALSE(QByteArray::fromBase64(row.mid(5).toLatin1()).contains(password.toUtf8()));
    // The cache holds the stored form, not the password.
    EXPECT_EQ(LookupCachedValue(kSms, kSmsKey).value_or(row), row);

    // The key file's permission bits must be exactly owner read and write (0600), with no group or
    // other bits, and the file must be 32 bytes long.
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    EXPECT_EQ(ReadProtectedConfig(kSms, kSmsKey, {}), password);
    ClearConfigCache();
    EXPECT_EQ(ReadProtectedConfig(kSms, kSmsKey, {}), password);
    // A row spelt in another case decrypts too (CONFIG compares without case).
    EXPECT_EQ(ReadProtectedConfig("sms", "SMS ŞİFRE", {}), password);
    // Two writes of one value give two texts (a fresh nonce each time).
    WriteProtectedConfig(kSms, kSmsKey, password);
    // The new row must differ from the first one for the same password, so equal passwords cannot
    // be recognised by equal stored text.
    EXPECT_NE(stored(kSms, kSmsKey), row);
    // Empty is "none set".
    WriteProtectedConfig(kSms, kSmsKey, {});
    // An empty value is stored as an empty VALUESTR, not encrypted. Reading it gives empty without
    // a decryption failure.
    EXPECT_EQ(stored(kSms, kSmsKey), QString());
    EXPECT_EQ(ReadProtectedConfig(kSms, kSmsKey, {}), QString());
}

TEST_P(ProtectedSettingsTest, AnOldPlainValueIsReadThenFoundProtected)
{
    // A plain, unencrypted row, as a value written before protection existed would look.
    store("ftp params", "password II", "eski-parola");
    EXPECT_EQ(ReadProtectedConfig("ftp params", "password II", {}), "eski-parola");
    EXPECT_TRUE(stored("ftp params", "password II").startsWith("enc1:"));
    EXPECT_FALSE(LookupCachedValue("ftp params", "password II").value_or(QString()).contains("eski"));
    ClearConfigCache();
    // With the cache cleared, the value now comes from decrypting the rewritten row.
    EXPECT_EQ(ReadProtectedConfig("ftp params", "password II", {}), "eski-parola");
}

TEST_P(ProtectedSettingsTest, WhatDoesNotDecryptReadsAsEmptyWithOneLogLine)
{
    WriteProtectedConfig(kSms, kSmsKey, "sms-parola");
    const QString smsRow = stored(kSms, kSmsKey);

    // The row's value copied under another key.
    store("MailServer", "Mail Server Password", smsRow);
    // A value encrypted for the SMS key does not decrypt under another section and key. The read
    // gives empty instead of throwing, and exactly one log line names that key.
    EXPECT_EQ(ReadProtectedConfig("MailServer", "Mail Server Password", {}), QString());
    EXPECT_EQ(logLines("Mail Server Password"), 1);

    // A damaged value.
    store("ftp params", "password II", "enc1:bm90IGEgdmFsdWU=");
    // A value with the prefix whose body does not decrypt also reads as empty.
    EXPECT_EQ(ReadProtectedConfig("ftp params", "password II", {}), QString());

    // The key file of another installation: empty, and one log line however often it is read.
    QFile::remove(keyFile());
    WriteProtectedConfig("Başka", "Anahtar", "yeni anahtar yapılsın");
    for (int i = 0; i < 3; ++i) {
        ClearConfigCache();
        EXPECT_EQ(ReadProtectedConfig(kSms, kSmsKey, {}), QString());
    }
    EXPECT_EQ(logLines(kSmsKey), 1);
    // The log names neither the value nor the key's bytes.
    const QByteArray log = home->readFile("Errors/ErrorLog.Txt");
    // The log must hold neither the plain value nor the stored encrypted row.
    EXPECT_FALSE(log.contains("sms-parola"));
    EXPECT_FALSE(log.contains(smsRow.toUtf8()));
}

TEST_P(ProtectedSettingsTest, AKeyFileOthersMayReadIsRefusedByNameAndMode)
{
    WriteProtectedConfig(kSms, kSmsKey, "sms-parola");
    // Mode 0644 makes the key file readable by group and others.
    ASSERT_EQ(::chmod(QFile::encodeName(keyFile()).constData(), 0644), 0);
    // Both a read and a write must be refused with an nv::Error naming the key-file path and its
    // mode. The cache is cleared before each step, so the read cannot be answered without touching
    // the key.
    for (const auto &step : std::vector<std::function<void()>>{
             [] { ReadProtectedConfig(kSms, kSmsKey, {}); },
             [] { WriteProtectedConfig(kSms, kSmsKey, "yeni"); }}) {
        ClearConfigCache();
        try {
            step();
            // Reached only when step() returned without throwing.
            ADD_FAILURE() << "not refused";
        } catch (const nv::Error &e) {
            EXPECT_TRUE(e.message().contains(keyFile())) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("0644")) << e.message().toStdString();
        }
    }
    // The refused write left the earlier encrypted row unchanged.
    EXPECT_TRUE(stored(kSms, kSmsKey).startsWith("enc1:"));
}

TEST_P(ProtectedSettingsTest, DeploymentNamesTheKeyFile)
{
    home->writeFile("Deployment.ini", "[Security]\r\nSettings Key File=Gizli\\santral.key\r\n");
    EXPECT_EQ(SettingsKeyFilePath(), home->file("Gizli/santral.key"));
    WriteProtectedConfig(kSms, kSmsKey, "sms-parola");
    EXPECT_TRUE(QFile::exists(home->file("Gizli/santral.key")));
    // When the deployment names another key file, the default Secrets.key is not created.
    EXPECT_FALSE(QFile::exists(keyFile()));
    EXPECT_EQ(ReadProtectedConfig(kSms, kSmsKey, {}), "sms-parola");
}

TEST_P(ProtectedSettingsTest, TheListsAreApartAndMatchWithoutCase)
{
    struct Case
    {
        QString section, key;
        bool isProtected, isSecret;
    };
    // Protected and secret answers per setting, matched regardless of case; none of these cases is
    // in both lists, and username II is in neither.
    const Case cases[] = {
        {"ftp params", "password II", true, false},
        {"FTP PARAMS", "PASSWORD II", true, false},
        {"sms", "sms şifre", true, false},
        {"MailServer", "Mail Server Password", true, false},
        {"Sistem", "Sistem Şifresi", false, true},
        {"ftp params", "username II", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.section + " / " + c.key).toStdString());
        EXPECT_EQ(IsProtectedSetting(c.section, c.key), c.isProtected);
        EXPECT_EQ(IsSecretSetting(c.section, c.key), c.isSecret);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ProtectedSettingsTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
