// The sign-in's OK button on both back ends, offscreen, with scripted prompts and the password
// change as a modal script.
#include "core/data/connections.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_registry.h"
#include "forms/opening/form_opener.h"
#include "forms/prompts/hint_balloon.h"
#include "forms/prompts/password_change.h"
#include "login_fixture.h"
#include "modal_script.h"
#include "platform/app_folder.h"
#include "platform/grid/editors/lookup_combo.h"
#include "shell/qt_texts.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace nv::core;
using namespace nv::shell;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

// These messages are compared both with the shown prompts and with the failure log's lines.
const QString WrongCode = QString::fromUtf8("Kullanıcı Kodu Hatalı !");
const QString WrongPassword = QString::fromUtf8("Kullanıcı Şifresi Hatalı !");
const QString ChangeDone = QString::fromUtf8("Şifreniz başarı ile değiştirildi.");

// Builds on LoginTest, which supplies makeWindow, signIn, addUser, addGroup, column, home and the
// programEnds counter used here.
class SignInTest : public shelltest::LoginTest
{
protected:
    // The forced change, played as the user would: the old password, the new one twice, then
    // "&Değiştir" and its question.
    void expectForcedChange(const QString &oldPassword, const QString &newPassword)
    {
        // The script runs when the password change dialog opens. It first checks that the data
        // module still marks the change as pending.
        nvtest::expectModal("FSIFRED", [=](QDialog *w) {
            auto *d = static_cast<nv::forms::TFSifreD *>(w);
            EXPECT_TRUE(FSDM->isSifreDegissin);
            d->EESifre->setText(oldPassword);
            d->EYSifre->setText(newPassword);
            d->EYSifre2->setText(newPassword);
            // The question and the success notice are queued before the click, in the order the
            // click raises them. The question is answered Yes.
            nvtest::expectPrompt(Kind::Question, QString::fromUtf8("Onaylıyor musunuz?"),
                                 Answer::Yes);
            nvtest::expectPrompt(Kind::Information, ChangeDone);
            QTest::mouseClick(d->BtnPost, Qt::LeftButton);
        });
    }
    // The run log of failed sign-ins.
    QString failureLog() const
    {
        // The failure log is a plain file under the test's home folder.
        return QString::fromUtf8(home->readFile("Actions/Giris"));
    }
};

TEST_P(SignInTest, AnEmptyUserTableGetsGroupAndSupervisorAndTheFirstOkForcesAChange)
{
    struct Case
    {
        bool turkish;
        QString message;
        QString language;
    };
    // Each case pairs the window's language with its first-user message and the DIL value stored
    // for S.
    const Case cases[] = {
        {true, QString::fromUtf8("İlk Kullanıcı Kodu S Olarak Eklenmiştir !"), "TR"},
        {false, "As the first User Code \"S\" Added!", "EN"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.turkish ? "Turkish" : "English");
        // With no rows in the user table, the first OK has to create both the GENEL group and the
        // supervisor S.
        RunSql("DELETE FROM \"user\"");
        useLanguage(c.turkish);
        auto w = makeWindow();
        w->show();
        // The prompts are expected in this order: the first-user notice, the demand to change the
        // password, and then the change dialog with an empty old password.
        nvtest::expectPrompt(Kind::Information, c.message);
        nvtest::expectPrompt(Kind::Information, QString::fromUtf8("Şifrenizi Değiştirmelisiniz!"));
        expectForcedChange("", "YENI1");
        signIn(*w, "S", "");
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
        EXPECT_TRUE(gv().SignedIn);
        // A successful sign-in hides the window and does not end the program.
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(FSDM->isSifreDegissin);
        EXPECT_EQ(FSDM->User, "S");
        // S is put in GENEL with level 7, and MUHONAY and the group's YETKISI are both stored as
        // 7.
        EXPECT_EQ(FSDM->UserG, "GENEL");
        EXPECT_EQ(gv().UserLevel, 7);
        EXPECT_EQ(column("S", "DIL"), c.language);
        EXPECT_EQ(column("S", "MUHONAY"), "7");
        EXPECT_EQ(column("GENEL", "YETKISI"), "7");
        // The password chosen in the forced change is what gets stored, as a hash.
        EXPECT_TRUE(VerifyPasswordHash(column("S", "SIFRESI"), "YENI1"));
        EXPECT_EQ(programEnds, 0);
    }
}

TEST_P(SignInTest, AFailedCountMakesNoUser)
{
    // USER becomes a view whose every read fails, while writes would still reach the table.
    RunSql("ALTER TABLE \"user\" RENAME TO user_rows");
    // abs of the smallest 64-bit integer overflows, so any read that evaluates the view's
    // condition fails.
    RunSql("CREATE VIEW \"user\" AS SELECT * FROM user_rows WHERE abs(-9223372036854775807 - 1) > 0");
    // A SQLite view takes no INSERT without an INSTEAD OF trigger. This one forwards only KODU to
    // the table.
    if (GetParam() == nvtest::Backend::SQLite)
        RunSql("CREATE TRIGGER user_insert INSTEAD OF INSERT ON \"user\" BEGIN "
               "INSERT INTO user_rows (KODU) VALUES (NEW.KODU); END");
    auto w = makeWindow();
    nvtest::expectPrompt(Kind::Error, "");
    signIn(*w, "S", "");
    // Exactly one prompt appears, the error, so no first-user notice follows the failed count.
    ASSERT_EQ(nvtest::shownPrompts().size(), 1u);
    EXPECT_FALSE(gv().SignedIn);
    // Although the count failed, no user row was written to the table.
    EXPECT_EQ(SqlLookup("SELECT COUNT(*) FROM user_rows"), "0");
    // A write through the view would have reached the table.
    RunSql("INSERT INTO \"user\" (KODU) VALUES ('X')");
    EXPECT_EQ(SqlLookup("SELECT COUNT(*) FROM user_rows"), "1");
}

TEST_P(SignInTest, RefusalsKeepTheWindowAndAreLoggedWithoutThePassword)
{
    addUser("AHMET", HashPassword("GIZLI1"));
    addUser("KAPALI", HashPassword("GIZLI2"));
    addGroup("MUDUR", 5);
    // The PASIF column is added only for this test, and only KAPALI is marked closed.
    RunSql("ALTER TABLE \"user\" ADD PASIF SMALLINT");
    RunSql("UPDATE \"user\" SET PASIF=1 WHERE KODU='KAPALI'");
    struct Case
    {
        const char *name;
        QString code, password, message;
        bool turkish = true;
    };
    // MUDUR exists only as a group, so signing in with it is refused as a wrong code. The English
    // cases change only the language.
    const Case cases[] = {
        {"unknown code", "YOK", "GIZLI1", WrongCode},
        {"unknown code, English", "YOK", "GIZLI1", "Wrong User Code !", false},
        {"a group is no user", "MUDUR", "", WrongCode},
        {"closed user", "KAPALI", "GIZLI2", QString::fromUtf8("Kullanıcının Sisteme Girişi Kapatılmış")},
        {"wrong password", "AHMET", "GIZLI9", WrongPassword},
        {"wrong password, English", "AHMET", "GIZLI9", "Wrong User Password !", false},
        {"no code", "", "GIZLI1", QString::fromUtf8("Kullanıcı Kodunu Giriniz")},
    };
    // One window serves every case, since each refusal must leave it shown and usable.
    auto w = makeWindow();
    w->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useLanguage(c.turkish);
        nvtest::expectPrompt(Kind::Error, c.message);
        signIn(*w, c.code, c.password);
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(gv().SignedIn);
        EXPECT_TRUE(FSDM->User.isEmpty());
        EXPECT_EQ(gv().UserLevel, 0);
        // The log is appended to on each refusal, so every case's message has to be in it.
        EXPECT_TRUE(failureLog().contains(c.message));
    }
    // The log names the code AHMET, but none of the typed passwords GIZLI1, GIZLI2 or GIZLI9
    // appears in it.
    EXPECT_TRUE(failureLog().contains("AHMET"));
    EXPECT_FALSE(failureLog().contains("GIZLI"));
    EXPECT_EQ(programEnds, 0);
}

TEST_P(SignInTest, AnUnknownCodeIsLoggedWithoutItsTextInALogOnlyItsOwnerReads)
{
    addUser("AHMET", HashPassword("GIZLI1"));
    // The log is removed so that the sign-in creates it afresh, which makes the permissions
    // checked below its own.
    QFile::remove(home->path() + "Actions/Giris");
    auto w = makeWindow();
    w->show();
    // The password typed into the code field, then a known code with a wrong password.
    nvtest::expectPrompt(Kind::Error, WrongCode);
    // A password typed into the code field is an unknown code. It is logged only as "(bilinmeyen
    // kod)", never as its text.
    signIn(*w, "GIZLI1", "");
    nvtest::expectPrompt(Kind::Error, WrongPassword);
    signIn(*w, "AHMET", "x");
    const QString log = failureLog();
    EXPECT_FALSE(log.contains("GIZLI1")) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8("(bilinmeyen kod) - ") + WrongCode));
    EXPECT_TRUE(log.contains(QString::fromUtf8("AHMET - ") + WrongPassword));
    // The file must have no group or other read or write bits and no owner execute bit, while the
    // owner can still read it.
    const QFileDevice::Permissions mode = QFile(home->path() + "Actions/Giris").permissions();
    EXPECT_EQ(int(mode & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                          | QFileDevice::WriteOther | QFileDevice::ExeOwner)),
              0);
    EXPECT_TRUE(mode.testFlag(QFileDevice::ReadOwner));
}

TEST_P(SignInTest, AUserWithoutGroupTakesHisOwnRow)
{
    // TEK has no group and its own level 3. UYE has its own level 1 but belongs to MUDUR, which
    // has level 5.
    addUser("TEK", HashPassword("A1"), {}, 3);
    addUser("UYE", HashPassword("B1"), "MUDUR", 1);
    addGroup("MUDUR", 5);
    struct Case
    {
        QString code, password, group;
        int level;
    };
    // A user with no group takes his own row as the group, so TEK's group is TEK with level 3. UYE
    // gets MUDUR's 5, not his own 1.
    const Case cases[] = {{"TEK", "A1", "TEK", 3}, {"UYE", "B1", "MUDUR", 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        auto w = makeWindow();
        w->show();
        signIn(*w, c.code, c.password);
        EXPECT_TRUE(gv().SignedIn);
        EXPECT_EQ(FSDM->UserG, c.group);
        EXPECT_EQ(gv().UserLevel, c.level);
        // The code is remembered in the session values and in the PC's Login settings, and a
        // folder Users/<code>/ is created under the program folder.
        EXPECT_EQ(sv().LastUserCode, c.code);
        EXPECT_EQ(FSDM->UserID, column(c.code, "USERID"));
        EXPECT_EQ(gv().UserFolder, nv::programFolder() + "Users/" + c.code + "/");
        EXPECT_TRUE(QDir(gv().UserFolder).exists());
        EXPECT_EQ(ReadPcConfig("Login", "Son Kullanici", ""), c.code);
    }
}

TEST_P(SignInTest, ModuleEntryAndModuleLevelsWithTheirOneTimeCopies)
{
    addGroup("MUDUR", 5);
    addUser("AHMET", HashPassword("A1"), "MUDUR");
    addUser("AYSE", HashPassword("B1"));
    // ONBURO is emptied for every row and YETKISI is set to 2, except the group, which is set to
    // 5. YETKISIOTEL starts as an empty column.
    RunSql("UPDATE \"user\" SET ONBURO=NULL, YETKISI=2");
    RunSql("UPDATE \"user\" SET YETKISI=5 WHERE KODU='MUDUR'");
    RunSql("ALTER TABLE \"user\" ADD YETKISIOTEL SMALLINT");
    WriteConfig("Yetkilendirme", "Modul Bazinda Giris Sinirlamasi Devrede", "1");
    WriteConfig("Yetkilendirme", "Modul Bazinda Yetki Seviyeleri Devrede", "1");
    // Both module switches are on for module 1, and neither one-time step has been done yet.
    gv().ActiveModule = 1;

    // Nobody may enter the front office yet: the one-time step lets everybody in, and the
    // level of the module is copied from YETKISI before it is read.
    {
        auto w = makeWindow();
        w->show();
        signIn(*w, "AHMET", "A1");
        EXPECT_TRUE(gv().SignedIn);
        EXPECT_EQ(gv().UserLevel, 5);
        // The one-time step opened the module to all three rows: AHMET, AYSE and the MUDUR group
        // row.
        EXPECT_EQ(SqlLookup("SELECT COUNT(*) FROM \"user\" WHERE ONBURO=1"), "3");
        // The module level column was filled from YETKISI before it was read, so AHMET gets his
        // group's 5.
        EXPECT_EQ(column("MUDUR", "YETKISIOTEL"), "5");
        // Both one-time steps are recorded as done, so a later sign-in does not repeat them.
        EXPECT_EQ(ReadConfig("Yetkilendirme", "Modul Bazinda Giris Yetkisi On Hazirlik Yapildi v2", "0"), "1");
        EXPECT_EQ(ReadConfig("Yetkilendirme", "Modul Bazinda Yetki Seviyesi On Hazirlik Yapildi v1", "0"), "1");
    }
    // Done once: a group closed to the module now stays closed, and the level column is read.
    RunSql("UPDATE \"user\" SET ONBURO=0 WHERE KODU='MUDUR'");
    RunSql("UPDATE \"user\" SET YETKISIOTEL=4, YETKISI=2 WHERE KODU='AYSE'");
    {
        auto w = makeWindow();
        w->show();
        // AHMET is refused through his group's ONBURO=0. The same window then lets AYSE in with
        // level 4 from YETKISIOTEL, not 2 from YETKISI.
        nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Bu Programa Giriş İzniniz Yok!."));
        signIn(*w, "AHMET", "A1");
        EXPECT_FALSE(gv().SignedIn);
        EXPECT_TRUE(w->isVisible());
        signIn(*w, "AYSE", "B1");
        EXPECT_TRUE(gv().SignedIn);
        EXPECT_EQ(gv().UserLevel, 4);
    }
    // This program's module is let in and takes YETKISI.
    gv().ActiveModule = 4;
    {
        auto w = makeWindow();
        w->show();
        signIn(*w, "AHMET", "A1");
        EXPECT_TRUE(gv().SignedIn);
        EXPECT_EQ(gv().UserLevel, 5);
    }
}

TEST_P(SignInTest, TheBranchComesFromSubelerAndAMissingOneIsCleared)
{
    // Branch 3 exists. YOK points to branch 9, which has no row in SUBELER.
    RunSql("INSERT INTO SUBELER (SUBEID,SUBEKODU,SUBEADI) VALUES (3,'MRK','Merkez')");
    addUser("VAR", HashPassword("A1"));
    addUser("YOK", HashPassword("B1"));
    // SKODU becomes the user's branch list as written.
    RunSql("UPDATE \"user\" SET SUBEID=3, SKODU='3,4' WHERE KODU='VAR'");
    RunSql("UPDATE \"user\" SET SUBEID=9 WHERE KODU='YOK'");
    auto w = makeWindow();
    w->show();
    signIn(*w, "VAR", "A1");
    ASSERT_TRUE(gv().SignedIn);
    EXPECT_EQ(gv().UserBranchId, "3");
    EXPECT_EQ(FSDM->DB->eSUBEID, "3");
    EXPECT_EQ(gv().UserBranchCode, "MRK");
    EXPECT_EQ(sv().UserBranchName, "Merkez");
    EXPECT_EQ(gv().UserBranchList, "3,4");
    // With a branch list set, the condition stays the trivially true "1=1".
    EXPECT_EQ(gv().UserBranchCondition, "1=1");

    auto again = makeWindow();
    again->show();
    signIn(*again, "YOK", "B1");
    ASSERT_TRUE(gv().SignedIn);
    EXPECT_TRUE(gv().UserBranchId.isEmpty());
    EXPECT_TRUE(gv().UserBranchCode.isEmpty());
    // Only the missing branch is cleared in the table. VAR keeps SUBEID 3.
    EXPECT_EQ(column("YOK", "SUBEID"), "");
    EXPECT_EQ(column("VAR", "SUBEID"), "3");
}

TEST_P(SignInTest, OldPlainAndNumericPasswordsPassAndAreHashed)
{
    struct Case
    {
        const char *name;
        bool encrypted;
        QString stored;
        bool flagged;
    };
    // In every case ABC1 is typed. The switch case stores the encoding of lowercase "abc1", yet it
    // still passes.
    const Case cases[] = {
        {"as typed", false, "ABC1", false},
        {"numeric by the switch", true, EncodeNumericPassword("abc1"), false},
        {"numeric by its flag", false, EncodeNumericPassword("ABC1"), true},
    };
    auto w = makeWindow();
    w->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a single fresh row. The per-user flag is bound as a boolean.
        RunSql("DELETE FROM \"user\"");
        addUser("ESKI", c.stored);
        FSDM->DB->execute("UPDATE \"user\" SET SIFRESIFRELI=:f", {{"f", c.flagged}});
        gv().UserPasswordsEncrypted = c.encrypted;
        // The window is shown again because the previous case's success hid it.
        w->show();
        signIn(*w, "ESKI", "ABC1");
        EXPECT_TRUE(gv().SignedIn);
        // Whichever old form was stored, it is replaced by a hash of the typed password, and the
        // data module keeps that same hash.
        EXPECT_TRUE(VerifyPasswordHash(column("ESKI", "SIFRESI"), "ABC1"));
        EXPECT_EQ(FSDM->UserSifre, column("ESKI", "SIFRESI"));
    }
}

TEST_P(SignInTest, TheTemporaryPasswordForcesTheChangeBeforeTheSessionStarts)
{
    // The temporary password is a secret setting, and AYSE's own password is the same text.
    WriteSecretSetting("Login", "Gecici Sifre", "123");
    addUser("AYSE", HashPassword("123"));
    auto w = makeWindow();
    w->show();
    nvtest::expectPrompt(Kind::Information,
                         QString::fromUtf8("Geçiçi olarak verilmiş şifreyi değiştirmek zorundasınız."));
    // The flag starts true, so a false value proves the dialog ran before the session started.
    bool signedInDuringChange = true;
    nvtest::expectModal("FSIFRED", [&](QDialog *dialog) {
        signedInDuringChange = gv().SignedIn;
        auto *d = static_cast<nv::forms::TFSifreD *>(dialog);
        d->EESifre->setText("123");
        d->EYSifre->setText("456");
        d->EYSifre2->setText("456");
        nvtest::expectPrompt(Kind::Question, QString::fromUtf8("Onaylıyor musunuz?"), Answer::Yes);
        nvtest::expectPrompt(Kind::Information, ChangeDone);
        QTest::mouseClick(d->BtnPost, Qt::LeftButton);
    });
    signIn(*w, "AYSE", "123");
    EXPECT_FALSE(signedInDuringChange);
    EXPECT_TRUE(gv().SignedIn);
    EXPECT_FALSE(FSDM->isSifreDegissin);
    EXPECT_TRUE(VerifyPasswordHash(column("AYSE", "SIFRESI"), "456"));

    // Any other password signs in without the change.
    auto again = makeWindow();
    again->show();
    signIn(*again, "AYSE", "456");
    EXPECT_TRUE(gv().SignedIn);
}

TEST_P(SignInTest, TheAccessLogShowsTheWindowThenTheSignInOneRowPerUser)
{
    addUser("AHMET", HashPassword("A1"));
    const QString id = column("AHMET", "USERID");
    for (int round = 0; round < 2; ++round) {
        auto w = makeWindow();
        // Now is fixed so that the access rows do not depend on the clock.
        w->Now = [] { return QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)); };
        w->show();
        signIn(*w, "AHMET", "A1");
        ASSERT_TRUE(gv().SignedIn);
        // After both rounds AHMET has one row with STATU "A", so the second sign-in updated his
        // row rather than adding one.
        EXPECT_EQ(SqlLookup("SELECT STATU FROM ERISIM WHERE USERID=" + id), "A");
        EXPECT_EQ(SqlLookup("SELECT COUNT(*) FROM ERISIM WHERE USERID=" + id), "1");
    }
    // The window shown with nobody signed in writes user 0's row.
    EXPECT_EQ(SqlLookup("SELECT STATU FROM ERISIM WHERE USERID=0"), "P");
}

TEST_P(SignInTest, LanguageTranslationAndReportFolders)
{
    addUser("AHMET", HashPassword("A1"));
    struct Case
    {
        QString chosen;
        QString defaultLanguage; // Sistem / "Varsayilan Program Dili"
        QString language;
        bool translation;
        QString rpr;
    };
    // A blank, "TURKISH" or "TR" choice gives tr without translation. Any other choice, or a blank
    // choice with an EN default, turns translation on and picks the RPR_<code> folders.
    const Case cases[] = {
        {"", "TR", "tr", false, "RPR"},        {"TURKISH", "TR", "tr", false, "RPR"},
        {"TR", "TR", "tr", false, "RPR"},      {"EN", "TR", "EN", true, "RPR_en"},
        {"de", "TR", "de", true, "RPR_de"},    {"", "EN", "EN", true, "RPR_en"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.chosen + "/" + c.defaultLanguage).toStdString());
        WriteConfig("Sistem", "Varsayilan Program Dili", c.defaultLanguage);
        // The language is cleared so that a case cannot inherit the one before it.
        gv().LanguageCode.clear();
        auto w = makeWindow();
        w->show();
        // The widgets are set by hand instead of through signIn, so that the language combo can be
        // set before OK.
        w->EUserKodu->setText("AHMET");
        w->ESifre->setText("A1");
        w->DBLLang->setEditValue(c.chosen.isEmpty() ? QVariant() : QVariant(c.chosen));
        w->BtnOk->click();
        ASSERT_TRUE(gv().SignedIn);
        EXPECT_EQ(gv().LanguageCode, c.language);
        EXPECT_EQ(gv().TranslationOn, c.translation);
        EXPECT_EQ(FSDM->DB->eUserLang, c.language);
        EXPECT_EQ(gv().RprFolderName, c.rpr);
        // The suffix is what follows "RPR". For example, "RPR_en" gives "_en", so FR3_en and
        // FRF_en are expected, while "RPR" gives "" and plain FR3 and FRF.
        const QString suffix = c.rpr.mid(3);
        EXPECT_EQ(gv().Fr3FolderName, "FR3" + suffix);
        EXPECT_EQ(gv().FrfFolderName, "FRF" + suffix);
        for (const QString &folder : {gv().RprFolderName, gv().Fr3FolderName, gv().FrfFolderName})
            EXPECT_TRUE(QDir(nv::programFolder() + folder).exists()) << folder.toStdString();
        // Qt's own texts are Turkish while the program is not translated.
        EXPECT_EQ(QtTurkishTextsInstalled(), !c.translation);
    }
    // Qt's Turkish texts are global state that outlives the test, so they are turned off here.
    SetQtTurkishTexts(false);
}

TEST_P(SignInTest, TheSessionEndsWithItsSettingsMessagesAndTheMainWindowsLabels)
{
    addUser("AHMET", HashPassword("A1"));
    // The Windows user name prefixes the Login key checked below, as in "ahmet Son Kullanici".
    gv().WindowsUserName = "ahmet";
    WriteConfig("Mesaj", QString::fromUtf8("Login Yaptığında Mesajları Kontrol Et"), "1");
    WriteConfig("Sistem", "Semsi Takvim Aktif", "1");
    // AHMET has two unread messages and one read, and AYSE's unread message is not his, so the
    // balloon must count 2.
    FSDM->DB->execute("INSERT INTO MESAJ (ALAN,OKUNDU) VALUES ('AHMET',:no),('AHMET',:no),"
                      "('AHMET',:yes),('AYSE',:no)",
                      {{"no", false}, {"yes", true}});
    // The sign-in writes into labels with these object names on the widget named FMain, as the
    // checks on user and time show.
    QWidget main;
    main.setObjectName("FMain");
    auto *user = new QLabel(&main);
    user->setObjectName("LBLGirisKullanici");
    auto *time = new QLabel(&main);
    time->setObjectName("LBLLoginSaati");
    main.show();
    // The rights cache is filled beforehand so that its clearing by the sign-in can be seen.
    RightsCache().insert("eski", "1");

    auto w = makeWindow();
    w->Now = [] { return QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)); };
    w->show();
    signIn(*w, "AHMET", "A1");
    ASSERT_TRUE(gv().SignedIn);
    EXPECT_EQ(user->text(), QString::fromUtf8("Kullanıcı : AHMET"));
    // The time comes from the injected Now, 07:08:09.
    EXPECT_EQ(time->text(), "Login Saati : 07:08:09");
    ASSERT_NE(nv::forms::CurrentHintBalloon(), nullptr);
    EXPECT_EQ(nv::forms::CurrentHintBalloon()->Text->text(),
              QString::fromUtf8("2 Adet Okunmamış Mesajınız Var"));
    EXPECT_TRUE(RightsCache().isEmpty());
    EXPECT_EQ(ReadConfig("Login", "ahmet Son Kullanici", ""), "AHMET");
    EXPECT_TRUE(gv().SolarCalendarOn);
    // The current database name is the connection's default database.
    EXPECT_EQ(sv().CurrentDatabaseName, FSDM->DB->defaultDatabase());
    SetQtTurkishTexts(false);
}

TEST_P(SignInTest, TheRegistryOpensTheWindowByClassNameWithoutARightsCheck)
{
    addUser("AHMET", HashPassword("A1"));
    // The rights check is on, yet the registry opens TFLogin without it and returns mrOk.
    gv().RightsCheckOn = true;
    ASSERT_TRUE(nv::forms::IsFormClassRegistered("TFLogin"));
    // The sign-in happens inside the modal window opened through the registry.
    nvtest::expectModal("FLOGIN", [this](QDialog *dialog) {
        signIn(*static_cast<TFLogin *>(dialog), "AHMET", "A1");
    });
    EXPECT_EQ(nv::forms::ShowFormModalWithRights("TFLogin", nullptr), nv::forms::mrOk);
    EXPECT_TRUE(gv().SignedIn);
    SetQtTurkishTexts(false);
}

// In module 1, Cancel asks first. No keeps the window and the program, while Yes hides it and ends
// the program once.
TEST_P(SignInTest, CancelInAnotherModuleAsksFirst)
{
    gv().ActiveModule = 1;
    auto w = makeWindow();
    w->show();
    nvtest::expectPrompt(Kind::Question, QString::fromUtf8("Program Kapanacaktır"), Answer::No);
    w->btnCancel->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(programEnds, 0);
    nvtest::expectPrompt(Kind::Question, QString::fromUtf8("Program Kapanacaktır"), Answer::Yes);
    w->btnCancel->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(programEnds, 1);
}

TEST_P(SignInTest, TheMainWindowsIdleTimerRestsWhileTheWindowIsShown)
{
    addUser("AHMET", HashPassword("A1"));
    QWidget main;
    main.setObjectName("FMain");
    // An hour's interval keeps the timer from firing during the test. Only its active state
    // matters here.
    auto *idle = new QTimer(&main);
    idle->setObjectName("TimerIdle");
    idle->setInterval(3600 * 1000);
    idle->start();
    main.show();
    struct Case
    {
        QString setting;
        bool runsAfter;
    };
    for (const Case &c : {Case{"0", false}, Case{"1", true}}) {
        WriteConfig("Login", "Uzun Sure Kullanilmadiginda LOGIN ekrani gelsin", c.setting);
        auto w = makeWindow();
        w->show();
        // Showing the window stops the main window's idle timer.
        EXPECT_FALSE(idle->isActive());
        signIn(*w, "AHMET", "A1");
        // After the sign-in, the timer runs again only if the Login setting is "1".
        EXPECT_EQ(idle->isActive(), c.runsAfter);
    }
    SetQtTurkishTexts(false);
}

// Every test in the suite runs once per back end.
INSTANTIATE_TEST_SUITE_P(Backends, SignInTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
