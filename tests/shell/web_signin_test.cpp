// The sign-in through the web service, against the loopback HTTP stub, on both back ends.
#include "core/data/settings.h"
#include "core/data/values.h"
#include "http_stub.h"
#include "login_fixture.h"
#include "shell/qt_texts.h"
#include "shell/web_signin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QXmlStreamReader>

using namespace nv::core;
using namespace nv::shell;
using nv::prompt::Kind;
using nvtest::HttpStub;

namespace {

// An answer holding both results, so that one answer serves sign-in and sign-out.
QByteArray serviceAnswer(bool success, const QString &description = {})
{
    // The description is inserted raw into the JSON, so tests pass only plain text such as
    // "Kilitli".
    const QString json = QStringLiteral("{\"Success\":%1,\"Description\":\"%2\",\"Object\":null}")
                             .arg(success ? "true" : "false", description);
    // The JSON is HTML-escaped to sit as text in both result elements, so one answer serves a
    // Login call and a LogOut call alike.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<soap:Body><Answer xmlns=\"http://tempuri.org/\">"
                          "<LoginResult>%1</LoginResult><LogOutResult>%1</LogOutResult>"
                          "</Answer></soap:Body></soap:Envelope>")
        .arg(json.toHtmlEscaped())
        .toUtf8();
}

// The operation of a request and its fields by name.
struct Call
{
    QString operation;
    QMap<QString, QString> fields;
};
// Counts nesting: the envelope is level 1, the body 2, the operation 3 and its fields 4.
Call readCall(const QByteArray &body)
{
    Call call;
    QXmlStreamReader xml(body);
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // End elements are counted before the start check, so that depth matches the next start
        // element.
        if (xml.isEndElement())
            --depth;
        if (!xml.isStartElement())
            continue;
        ++depth;
        if (depth == 3) {
            call.operation = xml.name().toString();
        } else if (depth == 4) {
            call.fields[xml.name().toString()] = xml.readElementText();
            // readElementText consumes the field's end element, which the loop then never sees, so
            // the depth is restored here.
            --depth;
        }
    }
    return call;
}

class WebSignInTest : public shelltest::LoginTest
{
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // A skipped or failed base setup leaves nothing to configure.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Plain HTTP must be allowed, since the stub serves only over HTTP.
        home->writeFile("Deployment.ini", "[Login]\r\nPlain HTTP Allowed=1\r\n");
        WriteConfig("Login", "Login SOAP URL", stub.url("/SabrovaService/loginService.asmx"));
        WriteConfig("Login", "Logout SOAP URL", stub.url("/SabrovaService/loginService.asmx"));
        WriteConfig("Login", "Sisteme Giris Web Servis Kullan Aktif", "1");
        // The second number is the limit that the later messages quote in milliseconds.
        setWebSignInOptions({5000, 5000});
    }
    void TearDown() override
    {
        // The options and Qt's texts are global, so they are reset before the base teardown.
        setWebSignInOptions({});
        SetQtTurkishTexts(false);
        LoginTest::TearDown();
    }
    std::vector<Call> calls() const
    {
        std::vector<Call> out;
        // One Call per request received by the stub, in arrival order.
        for (const HttpStub::Request &r : stub.requests())
            out.push_back(readCall(r.body));
        return out;
    }

    HttpStub stub;
};

TEST_P(WebSignInTest, AKnownUserTheServiceAcceptsSignsInAndTheLocalHashIsRenewed)
{
    addUser("AHMET", HashPassword("eski"));
    stub.answer(200, serviceAnswer(true));
    auto w = makeWindow();
    w->show();
    // The password holds < and &. Reading it back as element text shows it arrives unchanged.
    signIn(*w, "AHMET", "Yeni<&1");
    ASSERT_TRUE(gv().SignedIn);
    EXPECT_TRUE(sv().WebSignedIn);
    // The local hash now verifies the password the service accepted, not the old "eski".
    EXPECT_TRUE(VerifyPasswordHash(column("AHMET", "SIFRESI"), "Yeni<&1"));
    const std::vector<Call> sent = calls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].operation, "Login");
    EXPECT_EQ(sent[0].fields.value("kullaniciadi"), "AHMET");
    EXPECT_EQ(sent[0].fields.value("sifre"), "Yeni<&1");
    // This program's module has no application id.
    EXPECT_EQ(sent[0].fields.value("uygulamaid"), "");
}

// GENEL must exist with level 7 for the new user to take its level.
TEST_P(WebSignInTest, AnUnknownUserGetsALocalRowWithAHashInTheGeneralGroup)
{
    addGroup("GENEL", 7);
    stub.answer(200, serviceAnswer(true));
    auto w = makeWindow();
    w->show();
    signIn(*w, "Mehmet", "Parola1");
    ASSERT_TRUE(gv().SignedIn);
    EXPECT_TRUE(VerifyPasswordHash(column("Mehmet", "SIFRESI"), "Parola1"));
    EXPECT_EQ(column("Mehmet", "GRUBU"), "GENEL");
    EXPECT_EQ(column("Mehmet", "DIL"), "TR");
    EXPECT_EQ(FSDM->UserG, "GENEL");
    EXPECT_EQ(gv().UserLevel, 7);
}

TEST_P(WebSignInTest, ARefusalAFailedCallOrSilenceKeepsTheWindow)
{
    addUser("AHMET", HashPassword("A1"));
    struct Case
    {
        const char *name;
        QString code;
        std::function<void()> serve;
        QString message;
    };
    // A refused unknown code gets the longer message, a refused known user only the service's
    // text, status 500 a failure naming the URL, and silence an error when the limit expires.
    const Case cases[] = {
        {"refused", "YENI", [this] { stub.answer(200, serviceAnswer(false, "Kilitli")); },
         QString::fromUtf8("Sisteme Giriş Yapılamadı.\r\nWeb Servis Hata : Kilitli")},
        {"refused, known user", "AHMET",
         [this] { stub.answer(200, serviceAnswer(false, "Kilitli")); },
         QString::fromUtf8("Web Servis Hata : Kilitli")},
        {"status 500", "AHMET", [this] { stub.answer(500, "x"); },
         QString::fromUtf8("İşlem gerçekleştirilemedi. URL:")},
        {"no answer", "AHMET", [this] { stub.staySilent(); }, ""},
    };
    // The 300 ms limit keeps the silent case short.
    setWebSignInOptions({5000, 300});
    auto w = makeWindow();
    w->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        nvtest::expectPrompt(Kind::Error, c.message);
        signIn(*w, c.code, "A1");
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
        EXPECT_FALSE(gv().SignedIn);
        EXPECT_FALSE(sv().WebSignedIn);
        EXPECT_TRUE(w->isVisible());
        // No case may leave a local row for YENI, not even the refused unknown code.
        EXPECT_EQ(column("YENI", "KODU"), "");
    }
}

// Both answers would sign in if they were read whole.
TEST_P(WebSignInTest, ALongAnswerAndATricklingServerEndTheCallWithinItsLimits)
{
    addUser("AHMET", HashPassword("A1"));
    // Room enough for the first megabyte on a loaded machine: the length ends this call.
    setWebSignInOptions({5000, 30000});
    auto w = makeWindow();
    w->show();

    HttpStub::Response huge;
    // A valid answer is followed by 64 MiB of spaces.
    huge.body = serviceAnswer(true) + QByteArray(64 * 1024 * 1024, ' ');
    stub.setResponse(huge);
    // The prompt names the cap of 1048576 bytes, which is 1024 × 1024.
    nvtest::expectPrompt(Kind::Error, "1048576");
    signIn(*w, "AHMET", "A1");
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_FALSE(gv().SignedIn);

    // Each piece comes well within the read time-out; the whole takes twelve times as long.
    setWebSignInOptions({5000, 1000});
    // 60 pieces at 200 ms take 12000 ms in all, twelve times the 1000 ms limit, while each single
    // gap stays under it.
    stub.setResponse(HttpStub::Response::trickling(serviceAnswer(true), 60, 200));
    QElapsedTimer clock;
    clock.start();
    nvtest::expectPrompt(Kind::Error, "no whole answer within 1000 ms");
    signIn(*w, "AHMET", "A1");
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // Ending below 9000 ms shows the whole-answer limit stopped the call instead of waiting for
    // the last piece.
    EXPECT_LT(clock.elapsed(), 9000);
    EXPECT_FALSE(gv().SignedIn);
    EXPECT_FALSE(sv().WebSignedIn);
}

TEST_P(WebSignInTest, TheCodeFieldAndANewWindowSignTheOldSessionsOut)
{
    stub.answer(200, serviceAnswer(true));
    // With web sign-in on and a user in the data module, just making a window sends LogOut for
    // that user.
    sv().WebSignInOn = true;
    FSDM->User = "ESKI";
    auto w = makeWindow();
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].operation, "LogOut");
    EXPECT_EQ(calls()[0].fields.value("kullaniciadi"), "ESKI");

    // Entering the code field while signed in at the service signs the typed code out, and the
    // data module's user when that is another one.
    sv().WebSignedIn = true;
    FSDM->User = "AYSE";
    w->EUserKodu->setText("AHMET");
    w->EUserKoduEnter();
    ASSERT_EQ(calls().size(), 3u);
    EXPECT_EQ(calls()[1].fields.value("kullaniciadi"), "AHMET");
    EXPECT_EQ(calls()[2].fields.value("kullaniciadi"), "AYSE");
    EXPECT_FALSE(sv().WebSignedIn);

    // A service that cannot be reached shows its box; the window is made all the same.
    stub.dropConnections();
    FSDM->User = "ESKI";
    nvtest::expectPrompt(Kind::Error, "");
    auto another = makeWindow();
    EXPECT_NE(another, nullptr);
    EXPECT_TRUE(FSDM->User.isEmpty());
}

TEST_P(WebSignInTest, TheServiceComesFromTheLoginSettingsAndTheModule)
{
    // Without Login rows, and with the caches reset, the service falls back to a built-in https
    // address and the default requests.
    RunSql("DELETE FROM CONFIG WHERE SECTIONSTR='Login'");
    ResetCaches();
    EXPECT_TRUE(WebSignInService(false).address.endsWith("/SabrovaService/loginService.asmx"));
    EXPECT_TRUE(WebSignInService(false).address.startsWith("https://"));
    EXPECT_EQ(WebSignInService(false).request, nv::net::DefaultLoginRequest());
    EXPECT_EQ(WebSignInService(true).request, nv::net::DefaultLogoutRequest());
    struct Case
    {
        int module;
        QString appId;
    };
    // The modules map to app ids 1→3, 8→7, 16→9 and 1024→9. Modules 4 and 128 send none.
    for (const Case &c : {Case{1, "3"}, Case{8, "7"}, Case{16, "9"}, Case{1024, "9"}, Case{4, ""},
                          Case{128, ""}}) {
        gv().ActiveModule = c.module;
        EXPECT_EQ(WebSignInService(false).appId, c.appId) << c.module;
    }
    // The POS AppId setting replaces the built-in id for module 8, here for the LogOut service
    // too.
    WriteConfig("Login", "Web Servis POS AppId", "12");
    gv().ActiveModule = 8;
    EXPECT_EQ(WebSignInService(true).appId, "12");
}

INSTANTIATE_TEST_SUITE_P(Backends, WebSignInTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
