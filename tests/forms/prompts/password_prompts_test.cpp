// Passwords that guard actions: the password dialog TFSifreGir behind the seam's password
// requests, and the named and system passwords checked through the password store on both
// back ends.
#include "modal_script.h"
#include "nvtest.h"
#include "qt_print.h"

#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "forms/base/form_globals.h"
#include "forms/prompts/password_prompts.h"
#include "forms/prompts/prompt_windows.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace nv::forms;
using nv::core::FSDM;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

// The information prompt shown whenever a guard refuses, whether after a cancel, a wrong or empty
// password, or an unreadable setting.
const QString kRefusal = QString::fromUtf8("Bu İşlemi Yapmak İçin Yetkiniz Yok !");
// The key of the system password in section Sistem of CONFIG.
const QString kSystemKey = QString::fromUtf8("Sistem Şifresi");
// The keys CheckKeyPassword guards; the first test walks through every one of them.
const QStringList kNamedKeys = {QString::fromUtf8("Liste Çıktı Tasarımı"),
                                "Qkghgcolfja Hukedpgofz Lbdffqru",
                                "Hhvhmyuxq Atgcdbz Mnzfxjnj",
                                QString::fromUtf8("Rapor Tasarıma Giriş Şifresi"),
                                QString::fromUtf8("FR Rapor Tasarım"),
                                QString::fromUtf8("Ek Filitre Şifresi")};

// --- the window ---------------------------------------------------------------------------------

nv::prompt::Request passwordRequest(QString *answer)
{
    // The title becomes both the caption and the header of TFSifreGir, and the text becomes its
    // group title. The typed password is written through answerText.
    nv::prompt::Request r;
    r.kind = Kind::Password;
    r.title = "Kasa Giriniz";
    r.text = QString::fromUtf8("Kasa şifresi");
    r.answerText = answer;
    return r;
}

TEST(PasswordDialog, ShowsTheRequestEchoesStarsAndGivesThePassword)
{
    QString caption, header, group, echoed;
    QWidget *focused = nullptr;
    QLineEdit *edit = nullptr;
    // The values are captured inside the script because the dialog no longer exists when
    // PasswordAnswer returns.
    nvtest::expectModal("FSIFREGIR", [&](QDialog *w) {
        auto *d = static_cast<TFSifreGir *>(w);
        caption = d->windowTitle();
        header = d->Panel2->text();
        group = d->GroupBox1->title();
        focused = d->focusWidget();
        edit = d->ESifre;
        QTest::keyClicks(d->ESifre, "Gizli1");
        echoed = d->ESifre->displayText();
        // Because BtnPost is the default button, Enter in the edit posts as well.
        EXPECT_TRUE(d->BtnPost->isDefault());
        QTest::mouseClick(d->BtnPost, Qt::LeftButton);
    });
    // A sentinel: it changes only when the dialog hands back a password.
    QString answer = "start";
    EXPECT_EQ(PasswordAnswer(passwordRequest(&answer)), Answer::Ok);
    EXPECT_EQ(answer, "Gizli1");
    EXPECT_EQ(caption, "Kasa Giriniz");
    EXPECT_EQ(header, "Kasa Giriniz");
    EXPECT_EQ(group, QString::fromUtf8("Kasa şifresi"));
    // Six stars for the six typed characters.
    EXPECT_EQ(echoed, "******");
    EXPECT_EQ(focused, edit);
}

TEST(PasswordDialog, CancelEscAndTheTitleBarGiveCancel)
{
    // The three ways out: the button, Escape, and closing the window. Each must give Cancel and
    // leave the answer at "start".
    const std::function<void(TFSifreGir *)> ends[] = {
        [](TFSifreGir *d) { QTest::mouseClick(d->BtnVazgec, Qt::LeftButton); },
        [](TFSifreGir *d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](TFSifreGir *d) { d->close(); },
    };
    for (const auto &end : ends) {
        nvtest::expectModal("FSIFREGIR", [&](QDialog *w) {
            auto *d = static_cast<TFSifreGir *>(w);
            QTest::keyClicks(d->ESifre, "Gizli1");
            end(d);
        });
        QString answer = "start";
        EXPECT_EQ(PasswordAnswer(passwordRequest(&answer)), Answer::Cancel);
        EXPECT_EQ(answer, "start");
    }
}

TEST(PasswordDialog, TheWindowHasItsCaptions)
{
    std::unique_ptr<TFSifreGir> d(MakeForm<TFSifreGir>());
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Şifre Giriş"));
    EXPECT_EQ(d->GroupBox1->title(), QString::fromUtf8("Sistem Şifrenizi Giriniz."));
    EXPECT_EQ(d->BtnPost->text(), "&Tamam");
    EXPECT_EQ(d->ESifre->echoMode(), QLineEdit::Password);
    // Before a request fills them in, the window shows its designed captions and no password has
    // been entered.
    EXPECT_FALSE(d->SifreGirildi);
}

// --- the guards on both back ends --------------------------------------------------------------

class PasswordGuardTest : public nvtest::ModuleTest
{
protected:
    // Reads the raw VALUESTR through its own connection. "<no row>" tells a missing row apart from
    // a row with an empty value.
    QString setting(const QString &key) const
    {
        nv::db::Connection c;
        c.setConnectionString(database->connectionString());
        const QStringList v = nvtest::firstColumn(
            c, "SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR='Sistem' AND KEYNAME='" + key + "'");
        return v.isEmpty() ? "<no row>" : v.first();
    }
    // Writes the value as plain text straight into CONFIG under PROGNAME 'SANTRAL', bypassing the
    // password store, so a check meets an unhashed value.
    void setOld(const QString &key, const QString &value) const
    {
        database->exec({"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES "
                        "('SANTRAL','Sistem','" + key + "','" + value + "')"});
    }
    // The password prompt of this try gets `typed`, or is cancelled.
    static void typed(const std::optional<QString> &password)
    {
        // Queues the answer to the next password prompt: Ok with the text, or Cancel when there is
        // none.
        nvtest::expectInput(Kind::Password, "", password.value_or(""),
                            password ? Answer::Ok : Answer::Cancel);
    }
};

TEST_P(PasswordGuardTest, ANamedPasswordNotSetIsSetAtItsFirstUseBeforeAnythingIsAllowed)
{
    for (const QString &key : kNamedKeys) {
        SCOPED_TRACE(key.toStdString());
        // Cancelled, empty, and a repeat that differs: nothing allowed, nothing stored.
        typed(std::nullopt);
        nvtest::expectPrompt(Kind::Information, kRefusal);
        EXPECT_FALSE(CheckKeyPassword(key, ""));
        EXPECT_EQ(setting(key), "") << "the row is inserted, empty";
        typed("");
        nvtest::expectPrompt(Kind::Information, kRefusal);
        EXPECT_FALSE(CheckKeyPassword(key, ""));
        typed("Yeni1");
        typed("Yeni2");
        // A differing repeat shows only this message, not kRefusal, and still allows nothing.
        nvtest::expectPrompt(Kind::Information, QString::fromUtf8("Şifreler birbirini tutmuyor"));
        EXPECT_FALSE(CheckKeyPassword(key, ""));
        EXPECT_EQ(setting(key), "");
        // New and repeat: stored as its hash, and allowed.
        typed("Yeni1");
        typed("Yeni1");
        EXPECT_TRUE(CheckKeyPassword(key, ""));
        EXPECT_TRUE(nv::core::VerifyPasswordHash(setting(key), "Yeni1"));
        // All prompts queued for this key were shown, with no refusal after the matching pair.
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
        // From now on it is asked.
        typed("Yeni1");
        EXPECT_TRUE(CheckKeyPassword(key, ""));
    }
}

TEST_P(PasswordGuardTest, AHashedNamedPasswordRightWrongAndCancelled)
{
    const QString key = kNamedKeys[0];
    // Stores a hash, captured next so the end of the test can prove that no try changed it.
    nv::core::WriteSecretSetting("Sistem", key, "Tasarim1");
    const QString hash = setting(key);

    typed("Tasarim1");
    EXPECT_TRUE(CheckKeyPassword(key, ""));
    // A right password shows exactly one prompt: the question, with no refusal after it.
    ASSERT_EQ(nvtest::shownPrompts().size(), 1u);
    const nvtest::ShownPrompt asked = nvtest::shownPrompts()[0];
    // The title is the key followed by " Giriniz".
    EXPECT_EQ(asked.title, QString::fromUtf8("Liste Çıktı Tasarımı Giriniz"));
    EXPECT_EQ(asked.text, QString::fromUtf8("Sistem Şifrenizi Giriniz."));

    // Differs only in case and is refused, so the comparison is case-sensitive.
    typed("tasarim1");
    nvtest::expectPrompt(Kind::Information, kRefusal);
    EXPECT_FALSE(CheckKeyPassword(key, ""));

    typed(std::nullopt);
    nvtest::expectPrompt(Kind::Information, kRefusal);
    EXPECT_FALSE(CheckKeyPassword(key, ""));

    EXPECT_EQ(setting(key), hash);
    // "asarim1" compared without case matches both Tasarim1 and tasarim1. No recorded prompt may
    // carry either, in its text, its title or its value.
    for (const nvtest::ShownPrompt &p : nvtest::shownPrompts())
        for (const QString &t : {p.text, p.title, p.value})
            EXPECT_FALSE(t.contains("asarim1", Qt::CaseInsensitive)) << t.toStdString();
}

TEST_P(PasswordGuardTest, AnOldValueStaysAfterAWrongTryAndIsHashedOnceItPassed)
{
    const QString key = kNamedKeys[3];
    // An unhashed old value. A wrong try must leave it as plain text, while a right one replaces
    // it by its hash.
    setOld(key, "Eski7");
    typed("eski7");
    nvtest::expectPrompt(Kind::Information, kRefusal);
    EXPECT_FALSE(CheckKeyPassword(key, ""));
    EXPECT_EQ(setting(key), "Eski7");

    typed("Eski7");
    EXPECT_TRUE(CheckKeyPassword(key, ""));
    EXPECT_TRUE(nv::core::VerifyPasswordHash(setting(key), "Eski7")) << setting(key).toStdString();
}

TEST_P(PasswordGuardTest, TheSystemPasswordUnsetEmptyAndTyped)
{
    struct Case
    {
        const char *name;
        std::optional<QString> stored; // nothing: no row
        std::optional<QString> typed;  // nothing: cancelled
        bool passes;
    };
    const Case cases[] = {
        // Not set: the first prompt asks for a new one (repeated below when it passes).
        {"unset, OK empty", std::nullopt, "", false},
        {"unset, a password", std::nullopt, "x", true},
        {"unset, cancelled", std::nullopt, std::nullopt, false},
        {"empty, OK empty", "", "", false},
        {"empty, a password", "", "x", true},
        {"set, right", "Sistem99", "Sistem99", true},
        {"set, wrong", "Sistem99", "Sistem9", false},
        {"set, OK empty", "Sistem99", "", false},
        {"set, cancelled", "Sistem99", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no Sistem rows. ResetCaches is called too, so a value read in the
        // previous case cannot answer.
        FSDM->DB->execute("DELETE FROM CONFIG WHERE SECTIONSTR='Sistem'");
        nv::core::ResetCaches();
        // An empty value is inserted as a raw row, and any other value through WriteSecretSetting.
        if (c.stored && c.stored->isEmpty())
            setOld(kSystemKey, "");
        else if (c.stored)
            nv::core::WriteSecretSetting("Sistem", kSystemKey, *c.stored);
        typed(c.typed);
        // An unset or empty system password makes the first prompt ask for a new one. When that
        // prompt passes, a repeat with the same text follows: "unset, a password" types "x" twice
        // and stores a hash of x.
        const bool toSet = !c.stored || c.stored->isEmpty();
        if (toSet && c.passes)
            typed(c.typed);
        if (!c.passes)
            nvtest::expectPrompt(Kind::Information, kRefusal);
        const size_t before = nvtest::shownPrompts().size();
        EXPECT_EQ(AskSystemPassword(), c.passes);
        if (toSet && c.passes) {
            EXPECT_TRUE(nv::core::VerifyPasswordHash(setting(kSystemKey), *c.typed));
        }
        // Every case shows at least one prompt, and the first one in the case carries the English
        // title.
        ASSERT_GT(nvtest::shownPrompts().size(), before);
        EXPECT_EQ(nvtest::shownPrompts()[before].title, "Please Enter System Password");
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    }
}

TEST_P(PasswordGuardTest, ASettingThatCannotBeReadAllowsNothing)
{
    // Caches are dropped before CONFIG is removed, so the guards must read the missing table.
    nv::core::ResetCaches();
    FSDM->DB->execute("DROP TABLE CONFIG");
    nvtest::expectPrompt(Kind::Information, kRefusal);
    EXPECT_FALSE(CheckKeyPassword(kNamedKeys[0], ""));
    EXPECT_TRUE(nvtest::allExpectedPromptsShown()) << "refused without asking";

    nvtest::expectPrompt(Kind::Information, kRefusal);
    EXPECT_FALSE(AskSystemPassword());
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // Neither guard ever opened a password prompt.
    for (const nvtest::ShownPrompt &p : nvtest::shownPrompts())
        EXPECT_NE(p.kind, Kind::Password) << "refused without asking";
}

// The program's handler: the prompt windows in front of the scripted prompts.
struct ProgramPrompts
{
    // The members are built in declaration order: the hooks are copied first, then the scope is
    // taken from the current handler, and only after that does InstallPromptWindows run. The
    // destructor body restores the hooks before the scope is destroyed.
    ProgramPrompts() : hooks(formHooks()), scope(nv::prompt::handler()) { InstallPromptWindows(); }
    ~ProgramPrompts() { formHooks() = hooks; }
    FormHooks hooks;
    nv::prompt::ScopedHandler scope;
};

TEST_P(PasswordGuardTest, TheProgramAsksInTheDialogAndFillsTheSystemPasswordHook)
{
    ProgramPrompts program;
    nv::core::WriteSecretSetting("Sistem", kSystemKey, "Sistem99");
    nv::core::WriteSecretSetting("Sistem", kNamedKeys[4], "Fr5");
    // Builds one script per password. The script captures the password by value, so it outlives
    // the call that made it.
    const auto typeAndPost = [](const QString &password) {
        return [password](QDialog *w) {
            auto *d = static_cast<TFSifreGir *>(w);
            QTest::keyClicks(d->ESifre, password);
            QTest::mouseClick(d->BtnPost, Qt::LeftButton);
        };
    };
    QString caption;
    nvtest::expectModal("FSIFREGIR", [&](QDialog *w) {
        caption = w->windowTitle();
        typeAndPost("Sistem99")(w);
    });
    // With the program's handler, the request opens TFSifreGir instead of a scripted prompt, under
    // the English title.
    EXPECT_TRUE(CheckSystemPassword());
    EXPECT_EQ(caption, "Please Enter System Password");

    nvtest::expectModal("FSIFREGIR", [&](QDialog *w) {
        caption = w->windowTitle();
        typeAndPost("Fr5")(w);
    });
    EXPECT_TRUE(CheckKeyPassword(kNamedKeys[4], ""));
    EXPECT_EQ(caption, QString::fromUtf8("FR Rapor Tasarım Giriniz"));

    // A wrong password typed into the real dialog still ends with the refusal prompt.
    nvtest::expectModal("FSIFREGIR", typeAndPost("Fr6"));
    nvtest::expectPrompt(Kind::Information, kRefusal);
    EXPECT_FALSE(CheckKeyPassword(kNamedKeys[4], ""));
}

// Runs every PasswordGuardTest once for each back end.
INSTANTIATE_TEST_SUITE_P(Backends, PasswordGuardTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
