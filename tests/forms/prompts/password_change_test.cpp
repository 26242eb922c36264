// The password change TFSifreD through modal scripts on both back ends: its checks and messages
// in order, the forced change, the new password stored as a hash and the monthly key.
#include "modal_script.h"
#include "nvtest.h"
#include "qt_print.h"

#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/prompts/password_change.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace nv::forms;
using nv::core::FSDM;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

// Expected once for each attempt to cancel a forced change; AForcedChangeCannotBeCancelled queues
// it as many times as it has cancel actions.
const QString kMustChange = QString::fromUtf8("Şifrenizi Değiştirmelisiniz!");
// The confirmation asked before anything is stored. The check table answers it No, which must
// leave the stored hash as it was. The storing tests answer Yes and then expect kDone.
const QString kQuestion =
    QString::fromUtf8("Şifreniz yeni şifre ile değiştirilecektir. Onaylıyor musunuz?");
const QString kDone = QString::fromUtf8("Şifreniz başarı ile değiştirildi.");

// The four texts that type() enters into the dialog, in the order of its edits.
struct Typed
{
    QString user, oldPassword, newPassword, repeated;
};

// Types into the dialog's edits (the user edit holds FSDM's User until then).
void type(TFSifreD *d, const Typed &t)
{
    // The user edit starts with FSDM->User ("AYSE" from SetUp). Without clearing it, keyClicks
    // would append, giving "AYSEYOK" instead of "YOK".
    d->EUser->clear();
    QTest::keyClicks(d->EUser, t.user);
    QTest::keyClicks(d->EESifre, t.oldPassword);
    QTest::keyClicks(d->EYSifre, t.newPassword);
    QTest::keyClicks(d->EYSifre2, t.repeated);
}

class PasswordChangeTest : public nvtest::ModuleTest
{
protected:
    // Every test starts with the logged-in user AYSE, whose row holds a hash of ESKI1, and with
    // "123" as the temporary password. The table case "the temporary password" refuses "123" as a
    // new password.
    void SetUp() override
    {
        ModuleTest::SetUp();
        // Returns before any database work when the base set-up skipped the back end or failed
        // fatally.
        if (IsSkipped() || HasFatalFailure())
            return;
        FSDM->User = "AYSE";
        addUser("AYSE", nv::core::HashPassword("ESKI1"));
        nv::core::WriteSecretSetting("Login", "Gecici Sifre", "123");
    }
    // Binds code and value as parameters and stores the value as given, so callers pass a hash or
    // an encoded value themselves.
    void addUser(const QString &code, const QString &stored) const
    {
        FSDM->DB->execute("INSERT INTO \"user\" (KODU, SIFRESI) VALUES (:K, :S)",
                          {{"K", code}, {"S", stored}});
    }
    QString stored(const QString &code) const
    {
        // Reads through its own connection on the same connection string, so the result is what
        // the database holds and not what the form's dataset holds. QStringList::value(0) gives an
        // empty string when no row matches.
        nv::db::Connection c;
        c.setConnectionString(database->connectionString());
        return nvtest::firstColumn(c, "SELECT SIFRESI FROM \"user\" WHERE KODU='" + code + "'")
            .value(0);
    }
    // Runs the dialog: `play` works it; the script ends it with Cancel when it is still open.
    int run(const std::function<void(TFSifreD *)> &play)
    {
        // The script runs once the dialog named FSIFRED is shown modally by ShowModal below.
        nvtest::expectModal("FSIFRED", [&](QDialog *w) {
            auto *d = static_cast<TFSifreD *>(w);
            // Fixes the day so the month in the monthly key is known: 03, as checked in the
            // storing test.
            d->Today = [] { return QDate(2026, 3, 15); };
            play(d);
            // A forced change refuses Cancel with kMustChange and stays open. The script therefore
            // clicks Cancel only when the change is not forced, so no unqueued prompt appears.
            if (d->isVisible() && !FSDM->isSifreDegissin)
                QTest::mouseClick(d->BtnVazgec, Qt::LeftButton);
        });
        std::unique_ptr<TFSifreD> d(MakeForm<TFSifreD>());
        const int result = ShowModal(d.get());
        // Checked after every run, whether it ended with mrOk or mrCancel.
        EXPECT_FALSE(FSDM->tUser->isActive()) << "the user dataset is closed again";
        return result;
    }
};

TEST_P(PasswordChangeTest, EachCheckInTurnStopsWithItsMessageAndChangesNothing)
{
    // The hash from SetUp. Every case compares against it at the end, so a check that stopped must
    // not have written anything.
    const QString before = stored("AYSE");
    struct Case
    {
        const char *name;
        Typed typed;
        QString message; // empty: no message
        Kind kind = Kind::Error;
    };
    // The order follows the dialog's checks. A repeat that differs is reported even for the
    // unknown user "YOK", so that check comes before the user lookup. An empty user code shows no
    // prompt but sends focus back to EUser.
    const Case cases[] = {
        {"no user code", {"", "YOK", "A", "B"}, ""},
        {"repeat differs, before the user is looked up",
         {"YOK", "YOK", "YENI2", "YENI3"},
         QString::fromUtf8("Girdiğiniz yeni şifre ile tekrar girilen yeni şifre uyuşmamaktadır! "
                           "Lütfen düzeltiniz.")},
        {"unknown user", {"YOK", "ESKI1", "YENI2", "YENI2"},
         QString::fromUtf8("Kullanıcı kodu geçersiz!")},
        {"wrong old password", {"AYSE", "ESKI2", "YENI2", "YENI2"},
         QString::fromUtf8("Eski şifreniz hatalı!")},
        {"empty new password", {"AYSE", "ESKI1", "", ""},
         QString::fromUtf8("Yeni Şifrenizi Giriniz.!")},
        {"the temporary password", {"AYSE", "ESKI1", "123", "123"},
         QString::fromUtf8("Yeni Şifreniz 123 Olamaz.!")},
        {"the question answered No", {"AYSE", "ESKI1", "YENI2", "YENI2"}, kQuestion,
         Kind::Question},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only cases with a message queue a prompt. The question is answered No, which refuses the
        // change; errors are answered Ok.
        if (!c.message.isEmpty())
            nvtest::expectPrompt(c.kind, c.message, c.kind == Kind::Question ? Answer::No
                                                                             : Answer::Ok);
        // Counting from here proves that each case shows exactly one new prompt, or none for the
        // empty user code.
        const size_t shownBefore = nvtest::shownPrompts().size();
        bool stayed = false;
        bool userFocused = false;
        EXPECT_EQ(run([&](TFSifreD *d) {
                      d->activateWindow();
                      type(d, c.typed);
                      // Focus is moved away on purpose, so the empty-user case proves that the
                      // dialog itself returns focus to EUser.
                      d->EESifre->setFocus();
                      QTest::mouseClick(d->BtnPost, Qt::LeftButton);
                      // Captured inside the script, because the dialog is gone once run() returns.
                      // Every case ends with the script's Cancel, hence mrCancel.
                      stayed = d->isVisible();
                      userFocused = d->focusWidget() == d->EUser;
                  }),
                  mrCancel);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(nvtest::shownPrompts().size(), shownBefore + (c.message.isEmpty() ? 0 : 1));
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(userFocused);
        }
        EXPECT_EQ(stored("AYSE"), before);
    }
}

TEST_P(PasswordChangeTest, TheNewPasswordIsStoredAsAHashAndTheMonthlyKeyWritten)
{
    // Makes the monthly change mandatory, which is what causes the key checked at the end to be
    // written.
    nv::core::WriteConfig("Login", "Aylik Sifre Degistirmek Zorunlu", "1");
    nvtest::expectPrompt(Kind::Question, kQuestion, Answer::Yes);
    nvtest::expectPrompt(Kind::Information, kDone);
    QString shownUser;
    EXPECT_EQ(run([&](TFSifreD *d) {
                  // Read before type() clears it, to prove the edit was prefilled with the
                  // logged-in user.
                  shownUser = d->EUser->text();
                  type(d, {"AYSE", "ESKI1", "YENI2", "YENI2"});
                  QTest::mouseClick(d->BtnPost, Qt::LeftButton);
              }),
              mrOk);
    EXPECT_EQ(shownUser, "AYSE");
    const QString hash = stored("AYSE");
    EXPECT_TRUE(nv::core::IsPasswordHash(hash)) << hash.toStdString();
    EXPECT_TRUE(nv::core::VerifyPasswordHash(hash, "YENI2"));
    EXPECT_FALSE(nv::core::VerifyPasswordHash(hash, "ESKI1"));
    // The key combines the month from the fixed Today (03) with the user AYSE.
    EXPECT_EQ(nv::core::ReadConfig("Login", "03. Ayda AYSE Sifresi Degisti", "0"), "1");
}

TEST_P(PasswordChangeTest, AnOldNumericPasswordIsCheckedAsTheSignInDoesAndReplacedByAHash)
{
    // ALI's row holds an encoded value rather than a hash. The encoded value comes from lower-case
    // "kar5", while "KAR5" is typed in upper case as the edits force. The old password is still
    // accepted.
    nv::core::gv().UserPasswordsEncrypted = true;
    addUser("ALI", nv::core::EncodeNumericPassword("kar5"));
    nvtest::expectPrompt(Kind::Question, kQuestion, Answer::Yes);
    nvtest::expectPrompt(Kind::Information, kDone);
    EXPECT_EQ(run([&](TFSifreD *d) {
                  type(d, {"ALI", "KAR5", "YENI7", "YENI7"});
                  QTest::mouseClick(d->BtnPost, Qt::LeftButton);
              }),
              mrOk);
    EXPECT_TRUE(nv::core::VerifyPasswordHash(stored("ALI"), "YENI7")) << stored("ALI").toStdString();
    EXPECT_EQ(nv::core::ReadConfig("Login", "03. Ayda AYSE Sifresi Degisti", "<none>"), "<none>");
}

TEST_P(PasswordChangeTest, AForcedChangeCannotBeCancelled)
{
    // Makes the change forced for every cancel action below.
    FSDM->isSifreDegissin = true;
    const std::function<void(TFSifreD *)> cancels[] = {
        [](TFSifreD *d) { QTest::mouseClick(d->BtnVazgec, Qt::LeftButton); },
        [](TFSifreD *d) { QTest::keyClick(d->EESifre, Qt::Key_Escape); },
        [](TFSifreD *d) { d->close(); },
    };
    // One kMustChange for each cancel action, then the question and kDone for the post that
    // finally closes the dialog.
    for (size_t i = 0; i < std::size(cancels); ++i)
        nvtest::expectPrompt(Kind::Error, kMustChange);
    nvtest::expectPrompt(Kind::Question, kQuestion, Answer::Yes);
    nvtest::expectPrompt(Kind::Information, kDone);
    std::vector<bool> stayed;
    EXPECT_EQ(run([&](TFSifreD *d) {
                  for (const auto &cancel : cancels) {
                      cancel(d);
                      stayed.push_back(d->isVisible());
                  }
                  type(d, {"AYSE", "ESKI1", "YENI2", "YENI2"});
                  QTest::mouseClick(d->BtnPost, Qt::LeftButton);
              }),
              mrOk);
    // Each of the three cancel actions left the dialog visible.
    EXPECT_EQ(stayed, std::vector<bool>(std::size(cancels), true));
    EXPECT_TRUE(nv::core::VerifyPasswordHash(stored("AYSE"), "YENI2"));
}

// Runs every PasswordChangeTest once for each back end in AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, PasswordChangeTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// --- the window alone --------------------------------------------------------------------------

TEST(PasswordChangeWindow, EnterMovesOnAndShiftEnterBack)
{
    std::unique_ptr<TFSifreD> d(MakeForm<TFSifreD>());
    // Set as in simple_form_test, where it keeps the form when it is closed.
    d->Modal = true;
    d->show();
    d->activateWindow();
    // Focus moves are only reliable in the active window, so the test stops if the window cannot
    // be activated.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->EUser->setFocus();
    QTest::keyClick(d->EUser, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->EESifre);
    QTest::keyClick(d->EESifre, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->EYSifre);
    QTest::keyClick(d->EYSifre, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), d->EESifre);
}

TEST(PasswordChangeWindow, EditsAreUpperCaseAndPasswordsEchoStars)
{
    std::unique_ptr<TFSifreD> d(MakeForm<TFSifreD>());
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Şifre Değiştirme"));
    EXPECT_EQ(d->BtnPost->text(), QString::fromUtf8("&Değiştir"));
    const std::pair<QLabel *, const char *> labels[] = {
        {d->LUser, "Kullanıcı Kodu"},
        {d->LESifre, "Eski Şifre"},
        {d->LYSifre, "Yeni Şifre"},
        {d->LYSifre2, "Yeni Şifre (Tekrar)"}};
    for (const auto &[label, caption] : labels)
        EXPECT_EQ(label->text(), QString::fromUtf8(caption));
    // Lower-case input is shown upper-cased.
    QTest::keyClicks(d->EUser, "ayse");
    EXPECT_EQ(d->EUser->text(), QString::fromUtf8("AYSE"));
    EXPECT_EQ(d->EUser->echoMode(), QLineEdit::Normal);
    for (QLineEdit *e : {d->EESifre, d->EYSifre, d->EYSifre2}) {
        QTest::keyClicks(e, "gizli");
        // Upper-casing follows Turkish rules, so the dotted i becomes İ: "gizli" gives "GİZLİ",
        // while each edit displays five stars for its five letters.
        EXPECT_EQ(e->text(), QString::fromUtf8("GİZLİ"));
        EXPECT_EQ(e->displayText(), "*****");
    }
}

} // namespace
