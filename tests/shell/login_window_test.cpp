// The sign-in window's resource, create step, code field, language and closing, offscreen on
// both back ends.
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/prompts/look_and_feel.h"
#include "login_fixture.h"
#include "nvtest.h"
#include "platform/grid/editors/lookup_combo.h"
#include "shell/login_window.h"
#include "shell/qt_texts.h"
#include "shell/signin_values.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

using namespace nv::core;
using namespace nv::shell;

namespace {

using LoginWindowTest = shelltest::LoginTest;

// Each case is checked on a new window made after useLanguage, so the captions read come from that
// case's language source.
TEST_P(LoginWindowTest, CaptionsFollowTheSystemLanguage)
{
    struct Case
    {
        bool turkish;
        QStringList texts;
    };
    // The expected texts are, in order, the code, password and language labels, then the OK and
    // Cancel buttons.
    const Case cases[] = {
        {true, {"Kodu", QString::fromUtf8("Şifre"), "Dil", "&Tamam", QString::fromUtf8("&Vazgeç")}},
        {false, {"User", "Password", "Lang", "&Ok", "&Cancel"}},
    };
    for (const Case &c : cases) {
        useLanguage(c.turkish);
        auto w = makeWindow();
        EXPECT_EQ((QStringList{w->lblKodu->text(), w->lblPwd->text(), w->lblDil->text(),
                               w->BtnOk->text(), w->btnCancel->text()}),
                  c.texts);
        EXPECT_EQ(w->ESifre->echoMode(), QLineEdit::Password);
        // The window is made without a close button in its title bar.
        EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }
}

TEST_P(LoginWindowTest, CreateStepAddsColumnsOnceAndClearsTheUser)
{
    RunSql("INSERT INTO \"user\" (KODU,ADI) VALUES ('A','A')");
    // COKLUCALISMA is cleared so that the create step's update of it can be seen.
    RunSql("UPDATE \"user\" SET COKLUCALISMA=NULL");
    // A user and group are set so the test can see the create step empty them.
    FSDM->User = "A";
    FSDM->UserG = "GENEL";
    auto w = makeWindow();
    // The create step sets COKLUCALISMA to 1 on existing rows and writes 1 under the Guncelleme
    // key.
    EXPECT_EQ(SqlLookup("SELECT COKLUCALISMA FROM \"user\" WHERE KODU='A'"), "1");
    EXPECT_EQ(ReadConfig("Guncelleme", "User Tablosu CokluCalisma", "0"), "1");
    EXPECT_TRUE(FSDM->User.isEmpty());
    EXPECT_TRUE(FSDM->UserG.isEmpty());

    // The key is set: a later window leaves the rows alone.
    RunSql("UPDATE \"user\" SET COKLUCALISMA=NULL");
    auto again = makeWindow();
    EXPECT_EQ(SqlLookup("SELECT COKLUCALISMA FROM \"user\" WHERE KODU='A'"), "");
}

TEST_P(LoginWindowTest, WebServiceCodesInTheCodeField)
{
    struct Case
    {
        const char *name;
        const char *offSetting; // null: the default
        QString typed;
        bool webOnBefore;
        bool webOnAfter;
        QString codeAfter;
    };
    // The default off code matches in lower case too, and it turns web sign-in off and the field
    // into S. Once the setting holds another code, the old default is kept as a plain user code.
    // An empty setting with an empty field changes nothing. The default on code turns web sign-in
    // on and empties the field.
    const Case cases[] = {
        {"DefaultOffCode", nullptr, "plumkestrav", true, false, "S"},
        {"ChangedOffCode", "KAPAT", "KAPAT", true, false, "S"},
        {"OldCodeAfterAChange", "KAPAT", "PLUMKESTRAV", true, true, "PLUMKESTRAV"},
        {"EmptySettingEmptyField", "", "", true, true, ""},
        {"DefaultOnCode", nullptr, "QUORTZIBLEMANDRY", false, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no stored off code, so the cases with a null setting see the
        // default.
        RunSql("DELETE FROM CONFIG WHERE KEYNAME='Web Servis Kapatma Kodu'");
        if (c.offSetting)
            WriteConfig("Login", "Web Servis Kapatma Kodu", c.offSetting);
        auto w = makeWindow();
        sv().WebSignInOn = c.webOnBefore;
        w->EUserKodu->setText(c.typed);
        w->ESifre->setText("X");
        // The exit handler is called directly, as leaving the field would call it.
        w->EUserKoduExit();
        EXPECT_EQ(sv().WebSignInOn, c.webOnAfter);
        EXPECT_EQ(w->EUserKodu->text(), c.codeAfter);
        // The password is expected to be cleared only when the web sign-in state changed.
        if (c.webOnAfter == c.webOnBefore)
            EXPECT_EQ(w->ESifre->text(), "X");
        else
            EXPECT_EQ(w->ESifre->text(), "");
    }
}

TEST_P(LoginWindowTest, TheLanguageChoiceSetsTheLanguageAndTranslation)
{
    struct Case
    {
        QString chosen;
        QString languageBefore;
        QString language;
        bool translation;
    };
    // With nothing chosen, a code already set is kept (EN stays EN with translation on), and tr is
    // used when none is set. TURKISH also gives tr with translation off. Other codes such as EN or
    // de are used as they are, with translation on.
    const Case cases[] = {
        {"", "", "tr", false},        {"TURKISH", "", "tr", false}, {"EN", "tr", "EN", true},
        {"de", "tr", "de", true},     {"", "EN", "EN", true},
    };
    // One window serves all cases, so each result depends only on the LanguageCode set just before
    // it.
    auto w = makeWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        gv().LanguageCode = c.languageBefore;
        w->DBLLang->setEditValue(c.chosen.isEmpty() ? QVariant() : QVariant(c.chosen));
        w->DBLLangPropertiesChange();
        EXPECT_EQ(gv().LanguageCode, c.language);
        EXPECT_EQ(gv().TranslationOn, c.translation);
    }
}

TEST_P(LoginWindowTest, AWindowSystemCloseIsRefusedAndCancelEndsTheProgram)
{
    auto w = makeWindow();
    w->show();
    // close() stands for the window system's close. The window stays shown and the end hook is not
    // called.
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(programEnds, 0);

    // A non-zero level shows that Cancel resets it to 0, besides hiding the window and calling the
    // end hook once.
    gv().UserLevel = 5;
    w->btnCancel->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(gv().UserLevel, 0);
    EXPECT_EQ(programEnds, 1);
}

TEST_P(LoginWindowTest, ShowingLogsTheWindowMovesPasswordsAndFillsTheCode)
{
    // The row holds a plain password, which showing the window is expected to replace with its
    // hash.
    RunSql("INSERT INTO \"user\" (KODU,ADI,SIFRESI) VALUES ('ESKI','ESKI','duz')");
    gv().WindowsUserName = "ahmet";
    // The last user stored under Login for the current Windows user name is what showing fills
    // into the code field.
    WriteConfig("Login", "ahmet Son Kullanici", "ESKI");
    gv().SignedIn = true;
    gv().UserLevel = 7;
    auto w = makeWindow();
    w->show();
    EXPECT_EQ(w->windowTitle(), gv().ApplicationTitle + " Login");
    EXPECT_EQ(w->EUserKodu->text(), "ESKI");
    EXPECT_TRUE(w->ESifre->text().isEmpty());
    // Showing signs out. It also writes an ERISIM row with STATU P for user id 0, which the test
    // reads below.
    EXPECT_FALSE(gv().SignedIn);
    EXPECT_EQ(gv().UserLevel, 0);
    EXPECT_EQ(SqlLookup("SELECT STATU FROM ERISIM WHERE USERID=0"), "P");
    EXPECT_TRUE(nv::core::VerifyPasswordHash(
        SqlLookup("SELECT SIFRESI FROM \"user\" WHERE KODU='ESKI'"), "duz"));

    // The code of the last sign-in of the run comes first.
    w->hide();
    // A last code set in the sign-in values during the run takes the place of the stored one on
    // the next show.
    sv().LastUserCode = "S";
    w->show();
    EXPECT_EQ(w->EUserKodu->text(), "S");
}

TEST_P(LoginWindowTest, ShowingCompletesTheUserTableOnceWhateverFails)
{
    RunSql("INSERT INTO \"user\" (KODU,ADI) VALUES ('A','A')");
    RunSql("UPDATE \"user\" SET ZEB=NULL, ONBURO=NULL, PERSONEL=NULL");
    // Null columns and a dropped column give the completion step something to restore.
    RunSql("ALTER TABLE \"user\" DROP COLUMN ESIFRESI");
    // A statement of the set that fails is passed over.
    RunSql("ALTER TABLE \"user\" DROP COLUMN MUHASEBE");
    auto w = makeWindow();
    w->show();
    EXPECT_TRUE(FSDM->DB->columnExists("USER", "ESIFRESI"));
    EXPECT_EQ(SqlLookup("SELECT ZEB FROM \"user\" WHERE KODU='A'"), "1");
    EXPECT_EQ(SqlLookup("SELECT ONBURO FROM \"user\" WHERE KODU='A'"), "1");
    EXPECT_EQ(SqlLookup("SELECT PERSONEL FROM \"user\" WHERE KODU='A'"), "1");
    // The other statements of the set still run after the failing one, and the Guncelleme key is
    // written afterwards.
    EXPECT_EQ(ReadConfig("Guncelleme", "User Tablosu 6Guncellendi", "0"), "1");

    // Once: a later show leaves the rows alone.
    RunSql("UPDATE \"user\" SET ZEB=NULL");
    w->hide();
    w->show();
    EXPECT_EQ(SqlLookup("SELECT ZEB FROM \"user\" WHERE KODU='A'"), "");
}

// On the server the language list is read again; on a company file the label and the combo
// are hidden and the list is not read.
TEST_P(LoginWindowTest, ShowingReadsTheLanguageListAgain)
{
    auto w = makeWindow();
    // The list is closed first, so the test can see whether showing opens it again.
    FSDM->tLangCode->close();
    w->show();
    // Only the PostgreSQL back end counts as the server here.
    const bool server = GetParam() == nvtest::Backend::PostgreSQL;
    EXPECT_EQ(w->DBLLang->isVisibleTo(w.get()), server);
    EXPECT_EQ(w->lblDil->isVisibleTo(w.get()), server);
    EXPECT_EQ(FSDM->tLangCode->isActive(), server);
    if (server) {
        EXPECT_GT(FSDM->tLangCode->recordCount(), 0);
    }
}

// A setup database of the test's own, so that its language list can go.
class LoginPrivateSetupTest : public nvtest::PrivateModuleTest
{
protected:
    void SetUp() override
    {
        PrivateModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The hook is replaced by one that does nothing, so no end-program call reaches the
        // earlier hook during the test.
        m_previousEnd = setEndProgramHook([] {});
    }
    void TearDown() override
    {
        setEndProgramHook(std::move(m_previousEnd));
        PrivateModuleTest::TearDown();
    }

private:
    EndProgramHook m_previousEnd;
};

TEST_P(LoginPrivateSetupTest, AMissingLanguageListIsLoggedAndTheWindowShown)
{
    // Renaming LANGCODE in the setup database makes reading the language list fail. The database
    // is this test's own, so other tests keep their list.
    FSDM->DBSetup->execute("ALTER TABLE LANGCODE RENAME TO LANGCODE_X");
    std::unique_ptr<TFLogin> w(nv::forms::MakeForm<TFLogin>());
    w->show();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(FSDM->tLangCode->isActive());
    // Only the server's sign-in reads the list.
    EXPECT_EQ(QString::fromUtf8(home.readFile("Actions/Bakim")).contains("LANGCODE"),
              GetParam() == nvtest::Backend::PostgreSQL);
}

INSTANTIATE_TEST_SUITE_P(Backends, LoginPrivateSetupTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

TEST(QtTexts, QtsOwnTextsAreTurkishOnlyWhileInstalled)
{
    // When the Turkish texts cannot be installed, the failure message prints the translations
    // folder.
    ASSERT_TRUE(SetQtTurkishTexts(true)) << QtTranslationsFolder().toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("İptal"));
    // Installing again still returns true. Removing returns false, and Qt's own text goes back to
    // English.
    EXPECT_TRUE(SetQtTurkishTexts(true));
    EXPECT_FALSE(SetQtTurkishTexts(false));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

INSTANTIATE_TEST_SUITE_P(Backends, LoginWindowTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
