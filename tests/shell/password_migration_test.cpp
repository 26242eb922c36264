// The one-time move of old USER passwords to hashes, on both back ends.
#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "nvtest.h"
#include "platform/db/connection_string.h"
#include "shell/password_migration.h"

#include <QFile>
#include <QSqlQuery>

using namespace nv::core;
using namespace nv::shell;

namespace {

// One row of the migration test: the starting switch and key, the stored value and its flag, and
// the text the resulting hash must accept.
struct MigrationCase
{
    const char *name;
    bool switchOn;          // UserPasswordsEncrypted
    const char *numericKey; // Guncelleme/"User Sifreler Guncellendi"
    QString stored;
    bool flagged;           // SIFRESIFRELI
    QString signsInWith;    // empty: the value stays as it was
};

// Built once with the numeric encoding, so the cases can hold an encoded value without spelling it
// out.
const QString kNumericAbc = [] { return EncodeNumericPassword("abc1"); }();

// With the switch off, an unflagged value is kept as typed, and a flagged numeric one is decoded
// and upper-cased. With the switch on and the numeric key at 0, a plain value is upper-cased. Once
// the key is 1, the stored value is decoded first, flagged or not. A value that does not decode is
// left as it was and is not counted.
const MigrationCase kCases[] = {
    {"PlainAsTyped", false, "0", "Gizli1", false, "Gizli1"},
    {"FlaggedNumericDecodedUpper", false, "0", kNumericAbc, true, "ABC1"},
    {"SwitchOnNumericMigrationToComeUpper", true, "0", "abc1", false, "ABC1"},
    {"SwitchOnAfterNumericMigrationDecoded", true, "1", kNumericAbc, false, "ABC1"},
    {"SwitchOnFlaggedNumeric", true, "1", kNumericAbc, true, "ABC1"},
    {"NumericThatDoesNotDecodeStays", true, "1", "12a", true, ""},
};

class PasswordMigrationTest : public nvtest::ModuleTest
{
protected:
    void addUser(const QString &code, const QString &stored, bool flagged) const
    {
        FSDM->DB->execute("INSERT INTO \"user\" (KODU,ADI,SIFRESI,SIFRESIFRELI) VALUES (:k,:k,:s,:f)",
                          {{"k", code}, {"s", stored}, {"f", flagged}});
    }
    QString stored(const QString &code) const
    {
        return SqlLookup("SELECT SIFRESI FROM \"user\" WHERE KODU='" + code + "'");
    }
    bool flag(const QString &code) const
    {
        auto q = OpenAdHocQuery("SELECT SIFRESIFRELI FROM \"user\" WHERE KODU='" + code + "'");
        return q->fieldByName("SIFRESIFRELI")->asBoolean();
    }
};

TEST_P(PasswordMigrationTest, EachOldValueBecomesTheHashOfWhatTheSignInCompares)
{
    for (const MigrationCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case clears the table and the Hashlendi key so the migration runs again.
        RunSql("DELETE FROM \"user\"");
        WriteConfig("Guncelleme", "User Sifreler Hashlendi", "0");
        WriteConfig("Guncelleme", "User Sifreler Guncellendi", c.numericKey);
        gv().UserPasswordsEncrypted = c.switchOn;
        addUser("U", c.stored, c.flagged);
        // An empty password must stay empty and is not counted in the returned number.
        addUser("BOS", "", false);

        // The return value is the number of rows rewritten: 1 for U, or 0 when U's value stays.
        EXPECT_EQ(MigrateUserPasswords(), c.signsInWith.isEmpty() ? 0 : 1);
        const QString now = stored("U");
        if (c.signsInWith.isEmpty()) {
            EXPECT_EQ(now, c.stored);
        } else {
            EXPECT_TRUE(VerifyPasswordHash(now, c.signsInWith)) << now.toStdString();
            EXPECT_TRUE(flag("U"));
        }
        EXPECT_EQ(stored("BOS"), "");
        // The key is expected to be set even when no row changed.
        EXPECT_EQ(ReadConfig("Guncelleme", "User Sifreler Hashlendi", "0"), "1");
    }
}

TEST_P(PasswordMigrationTest, RunsOnceAndLeavesHashesAlone)
{
    // A row already holding a hash must keep it unchanged while the plain row is rewritten.
    const QString hash = HashPassword("Var1");
    addUser("H", hash, true);
    addUser("P", "eski", false);
    EXPECT_EQ(MigrateUserPasswords(), 1);
    EXPECT_EQ(stored("H"), hash);
    const QString migrated = stored("P");
    EXPECT_TRUE(VerifyPasswordHash(migrated, "eski"));

    // The key is set: a value written the old way afterwards is left to the sign-in's check.
    RunSql("UPDATE \"user\" SET SIFRESI='yeni' WHERE KODU='P'");
    // With the key set, the second run rewrites nothing and returns 0.
    EXPECT_EQ(MigrateUserPasswords(), 0);
    EXPECT_EQ(stored("P"), "yeni");
}

TEST_P(PasswordMigrationTest, TheClearValueIsInNeitherTheFileNorItsLog)
{
    // Only the SQLite back end keeps the data in one file the test can read.
    if (GetParam() != nvtest::Backend::SQLite)
        GTEST_SKIP() << "a file of its own on SQLite only";
    const QByteArray clear = "AcikParola7Qx";
    addUser("P", QString::fromLatin1(clear), false);
    // The clear value reaches the file itself, not only the log.
    {
        // A truncating WAL checkpoint copies the log into the main file and empties the log, so
        // the clear value is known to be in the file before the migration.
        auto q = FSDM->DB->runQuery("PRAGMA wal_checkpoint(TRUNCATE)", {}, true);
        q.next();
    }
    const QString file =
        nv::db::ConnectionString(FSDM->DB->connectionString()).value("Data Source");
    auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ASSERT_TRUE(bytes(file).contains(clear));

    EXPECT_EQ(MigrateUserPasswords(), 1);
    EXPECT_TRUE(VerifyPasswordHash(stored("P"), QString::fromLatin1(clear)));
    // Both the main file and its -wal log must be free of the clear bytes after the migration.
    EXPECT_FALSE(bytes(file).contains(clear));
    EXPECT_FALSE(bytes(file + "-wal").contains(clear));
}

INSTANTIATE_TEST_SUITE_P(Backends, PasswordMigrationTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
