// Sending mail through the settings of "MailServer" to a loopback SMTP stub.
#include "modal_script.h"
#include "nvtest.h"
#include "smtp_stub.h"
#include "window_input.h"

#include "core/data/protected_settings.h"
#include "core/data/settings.h"
#include "forms/base/modal.h"
#include "forms/prompts/wait_window.h"
#include "output/mail/mail.h"
#include "output/mail/mail_form.h"
#include "output/values/output_state.h"
#include "output/output_windows.h"
#include "forms/base/form_registry.h"
#include "platform/error.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

using namespace nv::output;
using nv::net::SmtpTls;
using nv::prompt::Kind;
using nvtest::SmtpStub;

namespace {

// Kind -1 chooses by port: 465 is Implicit, 587 is Tried, and any other port is Required. Kinds 0
// to 3 map to None, Implicit, Required and Tried. Turning off either SSL or TLS gives None, except
// that a login without plainAllowed forces at least Required. With a login, 587 by port becomes
// Required, while an explicit kind 1 or 3 keeps its mode.
TEST(MailTls, DecisionByPortKindAndSwitches)
{
    struct Case
    {
        int port, kind;
        bool ssl, tls, user, plainAllowed;
        SmtpTls mode;
    };
    const Case cases[] = {
        {465, -1, true, true, false, false, SmtpTls::Implicit},
        {587, -1, true, true, false, false, SmtpTls::Tried},
        {2525, -1, true, true, false, false, SmtpTls::Required},
        {587, 0, true, true, false, false, SmtpTls::None},
        {587, 1, true, true, false, false, SmtpTls::Implicit},
        {587, 2, true, true, false, false, SmtpTls::Required},
        {587, 3, true, true, false, false, SmtpTls::Tried},
        {465, 1, false, true, false, false, SmtpTls::None},  // SSL off
        {465, 1, true, false, false, false, SmtpTls::None},  // "TLS Kullan" off
        // A login never in the clear, unless the deployment allows it.
        {465, 1, true, false, true, false, SmtpTls::Required},
        {465, 1, true, false, true, true, SmtpTls::None},
        {587, -1, true, true, true, false, SmtpTls::Required},
        {587, 3, true, true, true, true, SmtpTls::Tried},
        {587, 1, true, true, true, false, SmtpTls::Implicit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.port << " kind " << c.kind << " ssl " << c.ssl
                                        << " tls " << c.tls << " user " << c.user);
        // The braced list fills the settings in field order: port, kind, ssl, tls, user,
        // plainAllowed.
        EXPECT_EQ(MailTlsMode({c.port, c.kind, c.ssl, c.tls, c.user, c.plainAllowed}), c.mode);
    }
}

TEST(MailForm, RegisteredByClassName)
{
    // Registration must run before the class name can be looked up or constructed.
    RegisterOutputWindows();
    ASSERT_TRUE(nv::forms::IsFormClassRegistered("TFMailForm"));
    std::unique_ptr<nv::forms::TFormML> w = nv::forms::ConstructForm("TFMailForm");
    EXPECT_NE(dynamic_cast<TFMailForm *>(w.get()), nullptr);
}

const QString MailSection = QStringLiteral("MailServer");
// The key is the whole text, with the list of kinds in parentheses, exactly as it is stored.
const QString MailKindKey = QStringLiteral(
    "SSL Turu (0=utNoTLSSupport,1=utUseImplicitTLS,2=utUseRequireTLS,3=utUseExplicitTLS)");

// Each test runs once per backend, and every mail goes to a loopback SmtpStub.
class MailTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // The base SetUp may skip or fail. The output state is touched only when it did neither.
        if (IsSkipped() || HasFatalFailure())
            return;
        resetOutputState();
        // The timeouts are in milliseconds: 20 s to connect and 60 s in total.
        outputState().mailConnectTimeoutMs = 20000;
        outputState().mailTotalTimeoutMs = 60000;
    }
    void TearDown() override
    {
        // Resetting here keeps a connection count or timeout from reaching the next test.
        resetOutputState();
        ModuleTest::TearDown();
    }

    // The settings for the stub: plain without a login, unless told.
    void configure(const SmtpStub &stub, bool login, const QString &ssl = "0",
                   const QString &kind = "-1")
    {
        // Deployment.ini in the temporary home is rewritten with only the stub's CA file under
        // [Mail].
        home->writeFile("Deployment.ini", "[Mail]\r\nCA File=" + stub.caFile().toUtf8() + "\r\n");
        nv::core::WriteConfig(MailSection, "Mail Server Host", "127.0.0.1");
        nv::core::WriteConfig(MailSection, "Mail Server Port", QString::number(stub.port()));
        nv::core::WriteConfig(MailSection, "Mail Server UserName", login ? SmtpStub::user() : "");
        // The password goes through WriteProtectedConfig, and an empty one is written when there
        // is no login.
        nv::core::WriteProtectedConfig(MailSection, "Mail Server Password",
                                       login ? SmtpStub::password() : "");
        nv::core::WriteConfig(MailSection, "Standart GÖnderen Email Adresi", "resepsiyon@otel.test");
        // One value sets both "SSL Aktif" and "TLS Kullan", so the ssl and tls switches of
        // MailTlsMode always move together here.
        nv::core::WriteConfig(MailSection, "Mail Server SSL Aktif", ssl);
        nv::core::WriteConfig(MailSection, "TLS Kullan", ssl);
        // The default kind "-1" leaves the TLS choice to the port.
        nv::core::WriteConfig(MailSection, MailKindKey, kind);
    }

    bool send(int number, const QString &subject = "Deneme", bool raise = true,
              const QString &to = "misafir@example.test")
    {
        // Kind 0 with no attachment. number is the mail's running count. When raise is true a
        // failure ends in nv::Abort; otherwise it gives false and an information prompt.
        return SendMail(to, subject, "Merhaba", 0, {}, number, raise);
    }
};

TEST_P(MailTest, EachTlsModeAgainstTheStub)
{
    struct Case
    {
        const char *name;
        SmtpStub::Transport transport;
        bool login;
        const char *ssl, *kind;
        bool encrypted;
    };
    const Case cases[] = {
        {"plain", SmtpStub::Transport::Plain, false, "0", "-1", false},
        {"by port", SmtpStub::Transport::StartTls, true, "1", "-1", true},
        {"required", SmtpStub::Transport::StartTls, true, "1", "2", true},
        {"implicit", SmtpStub::Transport::Implicit, true, "1", "1", true},
    };
    // Each case sets its own stub and settings. It expects one mail, encrypted as the mode says,
    // with the user's login only when one was set.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmtpStub stub(c.transport);
        configure(stub, c.login, c.ssl, c.kind);
        EXPECT_TRUE(send(1));
        const auto mails = stub.mails();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].encrypted, c.encrypted);
        EXPECT_EQ(mails[0].login, c.login ? SmtpStub::user().toUtf8() : QByteArray());
        // No wait window may be left after the send.
        EXPECT_EQ(nv::forms::WaitWindow(), nullptr);
    }
}

TEST_P(MailTest, LoginNeverInTheClear)
{
    SmtpStub stub(SmtpStub::Transport::Plain);
    // With SSL off and a login, MailTlsMode asks for Required, which the plain stub cannot give.
    // The send fails before any AUTH, and the password never appears in a prompt.
    configure(stub, true, "0");
    nvtest::expectPrompt(Kind::Information, "Mail Gönderilemedi. Nedeni:");
    EXPECT_FALSE(send(1, "Deneme", false));
    for (const QByteArray &c : stub.commands())
        EXPECT_FALSE(c.toUpper().startsWith("AUTH")) << c.data();
    EXPECT_TRUE(stub.mails().empty());
    for (const auto &p : nvtest::shownPrompts())
        EXPECT_FALSE(p.text.contains(SmtpStub::password()));
    EXPECT_EQ(nv::forms::WaitWindow(), nullptr);
}

TEST_P(MailTest, RefusedLoginRaisesOrInforms)
{
    SmtpStub stub(SmtpStub::Transport::StartTls);
    configure(stub, true, "1", "2");
    // With a wrong password and raise true, an error prompt is shown and nv::Abort is thrown. With
    // raise false, an information prompt is shown and the send returns false. The wrong password
    // never appears in a prompt.
    nv::core::WriteProtectedConfig(MailSection, "Mail Server Password", "yanlış");
    nvtest::expectPrompt(Kind::Error, "Mail Gönderilemedi. Nedeni:");
    EXPECT_THROW(send(1), nv::Abort);
    nvtest::expectPrompt(Kind::Information, "Mail Gönderilemedi. Nedeni:");
    EXPECT_FALSE(send(1, "Deneme", false));
    for (const auto &p : nvtest::shownPrompts())
        EXPECT_FALSE(p.text.contains("yanlış"));
    EXPECT_TRUE(stub.mails().empty());
    EXPECT_EQ(nv::forms::WaitWindow(), nullptr);
}

TEST_P(MailTest, NoHostNoConnection)
{
    SmtpStub stub;
    configure(stub, false);
    // An empty host stops the send before any connection is made. The prompt is informational or
    // an error depending on raise.
    nv::core::WriteConfig(MailSection, "Mail Server Host", "");
    nvtest::expectPrompt(Kind::Information, "Mail Ayarlarınızı Yapınız");
    EXPECT_FALSE(send(1, "Deneme", false));
    nvtest::expectPrompt(Kind::Error, "Mail Ayarlarınızı Yapınız");
    EXPECT_THROW(send(1), nv::Abort);
    EXPECT_EQ(stub.connections(), 0);
}

TEST_P(MailTest, ConnectionRenewedEveryNMails)
{
    struct Case
    {
        const char *n;
        int mails, connections;
    };
    // A limit of 25 puts the 26th mail on a second connection, and 1 opens a connection for every
    // mail. "abc" and "0" behave like 25: 27 and 26 mails both need two connections.
    for (const Case &c : {Case{"25", 30, 2}, Case{"1", 3, 3}, Case{"abc", 27, 2}, Case{"0", 26, 2}}) {
        SCOPED_TRACE(c.n);
        // Each case starts from a reset output state, so counting starts again.
        resetOutputState();
        SmtpStub stub;
        configure(stub, false);
        nv::core::WriteConfig(MailSection, "Mail Server Max Mail Sayısı", c.n);
        for (int i = 1; i <= c.mails; ++i)
            ASSERT_TRUE(send(i));
        EXPECT_EQ(stub.connections(), c.connections);
        const auto mails = stub.mails();
        ASSERT_EQ(int(mails.size()), c.mails);
        if (c.connections == 2) {
            // Index 25 is the 26th mail, the first one after the limit.
            EXPECT_EQ(mails[25].connection, 2);
        }
    }
}

TEST_P(MailTest, MessageAtTheStub)
{
    SmtpStub stub;
    configure(stub, false);
    const QString pdf = home->path() + "rapor.pdf";
    home->writeFile("rapor.pdf", "%PDF-1.4\n" + QByteArray(500, 'x'));

    // Given lines, the body argument is ignored and the lines are joined with CRLF. The missing
    // attachment is left out, so the mail has one part.
    ASSERT_TRUE(SendMail("misafir@example.test", "Oda Çıkış Raporu", "yok sayılır", 0,
                         home->path() + "eksik.pdf", 1, true, {"satır 1", "satır 2"}));
    // Kind 1 sends the body as HTML. The size 509 is the nine bytes of "%PDF-1.4\n" plus 500 bytes
    // of 'x'.
    ASSERT_TRUE(SendMail("misafir@example.test", "Rapor", "<b>Rapor</b>", 1, pdf, 2, true));
    ASSERT_TRUE(SendMail("misafir@example.test", "Rapor", "<b>Rapor</b>", 1, {}, 3, true));
    // The CRLF and "Bcc:" in the subject must not create a Bcc header or a second recipient.
    ASSERT_TRUE(send(4, "Konu\r\nBcc: x@y"));
    const auto mails = stub.mails();
    ASSERT_EQ(mails.size(), 4u);

    const QJsonObject lines = nvtest::parsedMail(mails[0].data);
    EXPECT_EQ(lines["subject"].toString(), "Oda Çıkış Raporu");
    // The sender shown joins the default sender name with the configured address.
    EXPECT_EQ(lines["from"].toString(), "Kesra Bilişim <resepsiyon@otel.test>");
    ASSERT_EQ(lines["parts"].toArray().size(), 1); // the missing file left out
    // The lines end in CRLF; the date and id parse.
    EXPECT_EQ(lines["parts"][0]["text"].toString().trimmed(), "satır 1\r\nsatır 2");
    EXPECT_TRUE(lines["date"].isDouble());
    // The message id ends in the domain of the sender address.
    EXPECT_TRUE(lines["messageId"].toString().endsWith("@otel.test"));

    const QJsonObject withPdf = nvtest::parsedMail(mails[1].data);
    EXPECT_EQ(withPdf["type"].toString(), "multipart/mixed");
    ASSERT_EQ(withPdf["parts"].toArray().size(), 2);
    EXPECT_EQ(withPdf["parts"][0]["type"].toString(), "text/html");
    EXPECT_EQ(withPdf["parts"][1]["filename"].toString(), "rapor.pdf");
    EXPECT_EQ(withPdf["parts"][1]["size"].toInt(), 509);

    const QJsonObject html = nvtest::parsedMail(mails[2].data);
    EXPECT_EQ(html["type"].toString(), "text/html");

    for (const QJsonValue &h : nvtest::parsedMail(mails[3].data)["headers"].toArray())
        EXPECT_NE(h[0].toString().toLower(), "bcc");
    EXPECT_EQ(mails[3].recipients, QList<QByteArray>{"<misafir@example.test>"});
}

TEST_P(MailTest, EmptyRecipientsAskTheMailForm)
{
    SmtpStub stub;
    configure(stub, false);
    // An empty recipient opens FMailForm. The form's To and CC both become recipients, and its
    // subject and body replace the ones passed in.
    nvtest::expectModal("FMailForm", [](QDialog *d) {
        auto *f = static_cast<TFMailForm *>(d);
        EXPECT_EQ(f->windowTitle(), "Mail Form");
        EXPECT_EQ(f->BtnPost->text(), "&Gönder");
        f->eKime->setText("kime@example.test");
        f->eCC->setText("cc@example.test");
        f->eKonu->setText("Formdan");
        f->eIcerik->setPlainText("Formun metni");
        // Under a real display (xvfb-run, NV_SCREENS=folder) the form is kept as a picture.
        if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty())
            d->grab().save(screens + "/mail-form.png");
        d->done(nv::forms::mrOk);
    });
    ASSERT_TRUE(send(1, "Deneme", true, ""));
    const auto mails = stub.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].recipients,
              (QList<QByteArray>{"<kime@example.test>", "<cc@example.test>"}));
    const QJsonObject m = nvtest::parsedMail(mails[0].data);
    EXPECT_EQ(m["subject"].toString(), "Formdan");
    EXPECT_EQ(m["parts"][0]["text"].toString().trimmed(), "Formun metni");

    // Ok with the form left empty gives an error prompt and nv::Abort.
    nvtest::expectModal("FMailForm", nv::forms::mrOk);
    nvtest::expectPrompt(Kind::Error, "Gönderilecek Kişi Bilgisi Mevcut Değil!");
    EXPECT_THROW(send(2, "Deneme", true, ""), nv::Abort);
    // Cancelled, the send is still tried and fails for want of a recipient.
    nvtest::expectModal("FMailForm", nv::forms::mrCancel);
    nvtest::expectPrompt(Kind::Information, "Mail Gönderilemedi. Nedeni:");
    EXPECT_FALSE(send(3, "Deneme", false, ""));
    // Only the first of the three sends reaches the stub.
    EXPECT_EQ(stub.mails().size(), 1u);
    EXPECT_EQ(nv::forms::WaitWindow(), nullptr);
}

// Typed as a person types, Return in "İçerik" starts a second line of the body (the focus stays
// there; the space that follows is the text's, never the hidden help button's).
TEST_P(MailTest, ReturnInTheBodyStartsASecondLine)
{
    SmtpStub stub;
    configure(stub, false);
    nvtest::expectModal("FMailForm", [](QDialog *d) {
        auto *f = static_cast<TFMailForm *>(d);
        // Typed keys go to the active window, so the dialog must be active first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        nvtest::clickWidget(f->eKime);
        nvtest::typeText(d->windowHandle(), "kime@example.test");
        nvtest::clickWidget(f->eIcerik);
        nvtest::typeText(d->windowHandle(), "Birinci satır");
        // Return in the plain text edit adds a line instead of pressing a button, and the focus
        // stays put.
        QTest::keyClick(d->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f->eIcerik);
        nvtest::typeText(d->windowHandle(), "ikinci satır");
        // "&Gönder": its mnemonic clicks it a moment later, as the platform's button does.
        QTest::keyClick(d->windowHandle(), Qt::Key_G, Qt::AltModifier);
        // If Alt+G sends nothing within 20 s, the dialog is closed with Ok so the test fails
        // instead of hanging.
        if (!QTest::qWaitFor([d] { return !d->isVisible(); }, 20000)) {
            ADD_FAILURE() << "Alt+G did not send";
            d->done(nv::forms::mrOk);
        }
    });
    ASSERT_TRUE(send(1, "Deneme", true, ""));
    const auto mails = stub.mails();
    ASSERT_EQ(mails.size(), 1u);
    const QString body = nvtest::parsedMail(mails[0].data)["parts"][0]["text"].toString();
    // The body lines may end in CRLF, so the text is split on an optional CR before LF.
    EXPECT_EQ(body.trimmed().split(QRegularExpression("\r?\n")),
              (QStringList{"Birinci satır", "ikinci satır"}))
        << body.toStdString();
    EXPECT_EQ(nv::forms::FindForm("FHelp"), nullptr) << "the help window opened";
}

TEST_P(MailTest, PasswordRowNeverPlain)
{
    SmtpStub stub;
    configure(stub, false);
    // An old plain row is stored protected once read.
    nv::core::WriteConfig(MailSection, "Mail Server Password", "eski-düz");
    // Reading the settings rewrites the old plain password row as a protected value.
    ASSERT_TRUE(ConfigureSmtp(true));
    const QString stored = nv::core::ReadConfig(MailSection, "Mail Server Password", {});
    EXPECT_TRUE(nv::core::IsProtectedValue(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains("eski-düz"));
    // The Part's keys are there with their defaults.
    EXPECT_EQ(nv::core::ReadConfig(MailSection, "Standart GÖnderen Adı", "x"), "Kesra Bilişim");
    // The default "x" would show through if the key had not been written.
    EXPECT_EQ(nv::core::ReadConfig(MailSection, "Mail Server SSL Method sslvSSLv2 Aktif", "x"), "1");
    EXPECT_EQ(nv::core::ReadConfig("Rapor Mail", "TLS Kullan", "x"), "0");
}

// The backends come from nvtest::AllBackends, and each run is named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, MailTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
