// The password store: Argon2id hashes in the library's encoded form, old values compared the old
// way and hashed once they passed, in CONFIG and in USER rows on both back ends.
#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "nvtest.h"

#include <QSqlQuery>

using namespace nv::core;

namespace {

// The cost the program runs with, for the scope (the test programs lower it).
class ProductionCost
{
public:
    // The constructor saves the lowered cost in use before raising it to the production cost, and
    // the destructor puts the saved cost back. This keeps the later tests on the lowered cost.
    ProductionCost() : m_previous(PasswordCostInUse()) { SetPasswordCostForTests(kProductionPasswordCost); }
    ~ProductionCost() { SetPasswordCostForTests(m_previous); }

private:
    PasswordHashCost m_previous;
};

// The text with the character at `index` replaced by another one of the same kind.
QString changedAt(QString text, qsizetype index)
{
    const QChar c = text.at(index);
    // The result always differs from the original character: an 'A' becomes 'B' and any other
    // character becomes 'A'.
    text[index] = c == u'A' ? u'B' : u'A';
    return text;
}

TEST(PasswordHash, ProductionCostGivesTheLibrarysEncodedFormThatVerifies)
{
    ProductionCost cost;
    const QString password = QString::fromUtf8("Gizli Şifre 1");
    const QString hash = HashPassword(password);
    // 97 is 31 characters for the prefix checked below plus 66. That fits an unpadded base64
    // 16-byte salt (22 characters), a '$' and a 32-byte tag (43 characters).
    EXPECT_EQ(hash.size(), 97);
    EXPECT_TRUE(hash.startsWith("$argon2id$v=19$m=65536,t=3,p=1$")) << hash.toStdString();
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_TRUE(VerifyPasswordHash(hash, password));

    // One changed character: of the password (first, middle, last) and of the stored tag.
    for (qsizetype i : {qsizetype(0), password.size() / 2, password.size() - 1})
        EXPECT_FALSE(VerifyPasswordHash(hash, changedAt(password, i))) << i;
    EXPECT_FALSE(VerifyPasswordHash(hash, password + u'1'));
    // Case matters for a hash: the upper-cased password must fail.
    EXPECT_FALSE(VerifyPasswordHash(hash, password.toUpper()));
    // Five characters from the end lies inside the encoded tag, so the stored value is changed and
    // not the password.
    EXPECT_FALSE(VerifyPasswordHash(changedAt(hash, hash.size() - 5), password));
}

TEST(PasswordHash, EachHashHasItsOwnSalt)
{
    // These run at the cost the test program set. Two hashes of the same password differ, yet each
    // one verifies.
    const QString a = HashPassword("ayni");
    const QString b = HashPassword("ayni");
    EXPECT_NE(a, b);
    EXPECT_TRUE(VerifyPasswordHash(a, "ayni"));
    EXPECT_TRUE(VerifyPasswordHash(b, "ayni"));
}

TEST(PasswordHash, ValuesThatAreNoSoundHashNeverVerify)
{
    // An empty value, plain text, a bare prefix, short or malformed fields and a different variant
    // all have to be rejected, and none of them may throw.
    for (const QString &stored : {QString(), QString("ayni"), QString("$argon2id$"),
                                  QString("$argon2id$v=19$m=8,t=1,p=1$AAAA$AAAA"),
                                  QString("$argon2i$v=19$m=8,t=1,p=1$c2FsdHNhbHRzYWx0$AAAA")})
        EXPECT_FALSE(VerifyPasswordHash(stored, "ayni")) << stored.toStdString();
}

// form says how a stored value that is not a hash is read. rehashed says whether CheckPassword
// must hand back a new hash to store.
struct CheckCase
{
    const char *name;
    QString stored;
    QString typed;
    OldPasswordForm form;
    bool passes;
    bool rehashed;
};

TEST(PasswordCheck, OldValuesAreComparedTheOldWayAndHashedOnceTheyPassed)
{
    const QString hash = HashPassword("YENI");
    // This is the old numeric encoding of a lower-case password. Only the Turkish upper-case form
    // of it passes.
    const QString numeric = EncodeNumericPassword(QString::fromUtf8("şifre"));
    const CheckCase cases[] = {
        {"plain, right", "Gizli", "Gizli", OldPasswordForm::Plain, true, true},
        {"plain, other case", "Gizli", "GIZLI", OldPasswordForm::Plain, false, false},
        {"plain, wrong", "Gizli", "Gizl", OldPasswordForm::Plain, false, false},
        // The numeric form is compared upper-cased by the Turkish rules.
        {"numeric, upper case", numeric, QString::fromUtf8("ŞİFRE"), OldPasswordForm::Numeric,
         true, true},
        {"numeric, as stored", numeric, QString::fromUtf8("şifre"), OldPasswordForm::Numeric,
         false, false},
        {"numeric read as plain", numeric, QString::fromUtf8("ŞİFRE"), OldPasswordForm::Plain,
         false, false},
        {"hash, right", hash, "YENI", OldPasswordForm::Numeric, true, false},
        {"hash, wrong", hash, "yeni", OldPasswordForm::Plain, false, false},
        // No password set: only an empty one passes, and nothing is hashed.
        {"empty, empty", "", "", OldPasswordForm::Plain, true, false},
        {"empty, typed", "", "x", OldPasswordForm::Numeric, false, false},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        const PasswordCheck check = CheckPassword(c.stored, c.typed, c.form);
        EXPECT_EQ(check.passed, c.passes);
        // A pass on an old value must return a non-empty hash. A hash, a failure or an empty
        // password must return none.
        EXPECT_EQ(!check.rehashed.isEmpty(), c.rehashed);
        if (c.rehashed) {
            // The returned hash has to verify the text that was typed, not the stored value.
            EXPECT_TRUE(VerifyPasswordHash(check.rehashed, c.typed));
        }
    }
}

TEST(SecretSettings, TheSecretsAreNamedWithoutCase)
{
    // The count pins the list at 8 names. Section and key are matched without case by the Turkish
    // rules, so "SİSTEM" matches but "SISTEM", with a dotless I, does not.
    EXPECT_EQ(SecretSettings().size(), 8);
    EXPECT_TRUE(IsSecretSetting("Sistem", QString::fromUtf8("Sistem Şifresi")));
    EXPECT_TRUE(IsSecretSetting("SİSTEM", QString::fromUtf8("SİSTEM ŞİFRESİ")));
    EXPECT_TRUE(IsSecretSetting("sistem", QString::fromUtf8("ek filitre şifresi")));
    EXPECT_TRUE(IsSecretSetting("Sistem", "Qkghgcolfja Hukedpgofz Lbdffqru"));
    EXPECT_TRUE(IsSecretSetting("login", "gecici sifre"));
    // A key counts only in its own section. "Sistem Şifresi" under Login is not a secret.
    EXPECT_FALSE(IsSecretSetting("Login", QString::fromUtf8("Sistem Şifresi")));
    EXPECT_FALSE(IsSecretSetting("Sistem", "Gecici Sifre"));
    // Dotless and dotted i are different letters.
    EXPECT_FALSE(IsSecretSetting("SISTEM", QString::fromUtf8("Sistem Şifresi")));
}

// --- in the database -------------------------------------------------------------------------

class PasswordStoreTest : public nvtest::ModuleTest
{
protected:
    // Each read uses a fresh connection, so it sees what the code under test committed. "<no row>"
    // keeps a missing row apart from an empty value.
    QVariant value(const QString &sql) const
    {
        nv::db::Connection c;
        c.setConnectionString(database->connectionString());
        QSqlQuery q = c.runQuery(sql, {}, true);
        return q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
    }
    QString stored(const QString &sql) const { return value(sql).toString(); }
    QString setting(const QString &section, const QString &key) const
    {
        return stored("SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR='" + section
                      + "' AND KEYNAME='" + key + "'");
    }
    QString userPassword(const QString &code) const
    {
        return stored("SELECT SIFRESI FROM \"user\" WHERE KODU='" + code + "'");
    }
    bool userFlag(const QString &code) const
    {
        return value("SELECT SIFRESIFRELI FROM \"user\" WHERE KODU='" + code + "'").toBool();
    }
    void setSetting(const QString &section, const QString &key, const QString &value) const
    {
        database->exec({"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES "
                        "('SANTRAL','" + section + "','" + key + "','" + value + "')"});
    }
    // The user's row, current in the data module's user dataset.
    TDDSet &userRow(const QString &code)
    {
        // Reopening reloads tUser, so it sees rows inserted straight into the table. The located
        // row becomes the current one for the check.
        FSDM->tUser->close();
        FSDM->tUser->open();
        EXPECT_TRUE(FSDM->tUser->locate("KODU", code));
        return *FSDM->tUser;
    }
};

TEST_P(PasswordStoreTest, AnOldSettingPassesOnceAndComesBackHashed)
{
    const QString key = QString::fromUtf8("Rapor Tasarıma Giriş Şifresi");
    setSetting("Sistem", key, "Tasarim1");

    // A wrong case fails and must leave the old plain value untouched.
    EXPECT_FALSE(CheckSecretSetting("Sistem", key, "", "tasarim1"));
    EXPECT_EQ(setting("Sistem", key), "Tasarim1");

    // The right password passes once against the plain value, and the setting comes back as a hash
    // of it.
    EXPECT_TRUE(CheckSecretSetting("Sistem", key, "", "Tasarim1"));
    const QString hash = setting("Sistem", key);
    EXPECT_TRUE(IsPasswordHash(hash)) << hash.toStdString();
    EXPECT_TRUE(VerifyPasswordHash(hash, "Tasarim1"));

    // From now on the hash is what is checked, and it stays as it is.
    EXPECT_TRUE(CheckSecretSetting("Sistem", key, "", "Tasarim1"));
    EXPECT_FALSE(CheckSecretSetting("Sistem", key, "", "Tasarim2"));
    // Checks against the hash never rewrite it, whether they pass or fail.
    EXPECT_EQ(setting("Sistem", key), hash);
}

TEST_P(PasswordStoreTest, AMissingSettingIsInsertedEmptyAndAWrittenOneIsAHash)
{
    const QString key = QString::fromUtf8("Sistem Şifresi");
    // A missing setting counts as an empty password: the empty check passes and inserts the row
    // with an empty value.
    EXPECT_TRUE(CheckSecretSetting("Sistem", key, "", ""));
    EXPECT_EQ(setting("Sistem", key), "");
    EXPECT_FALSE(CheckSecretSetting("Sistem", key, "", "x"));

    WriteSecretSetting("Sistem", key, "Sistem99");
    const QString hash = setting("Sistem", key);
    EXPECT_TRUE(VerifyPasswordHash(hash, "Sistem99"));
    EXPECT_TRUE(CheckSecretSetting("Sistem", key, "", "Sistem99"));
    EXPECT_FALSE(CheckSecretSetting("Sistem", key, "", ""));

    // Writing an empty password stores an empty value and no hash, which brings back the
    // no-password case.
    WriteSecretSetting("Sistem", key, "");
    EXPECT_EQ(setting("Sistem", key), "");
}

TEST_P(PasswordStoreTest, AnOldNumericUserPasswordPassesOnceAndComesBackHashed)
{
    // With encrypted user passwords switched on, a stored value that is not a hash is read in the
    // numeric form.
    gv().UserPasswordsEncrypted = true;
    database->exec({"INSERT INTO \"user\" (KODU, SIFRESI, SIFRESIFRELI) VALUES ('AYSE', '"
                    + EncodeNumericPassword("gul12") + "', TRUE)"});
    const QString old = userPassword("AYSE");

    // The lower-case password fails against the numeric form and leaves the row as it was.
    EXPECT_FALSE(CheckUserPassword(userRow("AYSE"), "gul12"));
    EXPECT_EQ(userPassword("AYSE"), old);

    EXPECT_TRUE(CheckUserPassword(userRow("AYSE"), "GUL12"));
    const QString hash = userPassword("AYSE");
    EXPECT_TRUE(VerifyPasswordHash(hash, "GUL12")) << hash.toStdString();
    // The flag stays set after the hash is written.
    EXPECT_TRUE(userFlag("AYSE"));
    EXPECT_TRUE(CheckUserPassword(userRow("AYSE"), "GUL12"));
    EXPECT_EQ(userPassword("AYSE"), hash);
}

TEST_P(PasswordStoreTest, AnOldPlainUserPasswordPassesOnceAndComesBackHashedAndFlagged)
{
    database->exec({"INSERT INTO \"user\" (KODU, SIFRESI) VALUES ('ALI', 'KAR5')"});
    EXPECT_FALSE(userFlag("ALI"));
    // A row without the flag is read as plain text. Passing stores the hash and sets the flag.
    EXPECT_TRUE(CheckUserPassword(userRow("ALI"), "KAR5"));
    EXPECT_TRUE(VerifyPasswordHash(userPassword("ALI"), "KAR5"));
    // The flag keeps the numeric migration away from the hash.
    EXPECT_TRUE(userFlag("ALI"));

    StoreUserPassword(userRow("ALI"), "YENI7");
    EXPECT_TRUE(VerifyPasswordHash(userPassword("ALI"), "YENI7"));
    // After a new password is stored, the old one no longer passes.
    EXPECT_FALSE(CheckUserPassword(userRow("ALI"), "KAR5"));
}

INSTANTIATE_TEST_SUITE_P(Backends, PasswordStoreTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
