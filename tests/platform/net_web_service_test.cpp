// Sign-in and sign-out at the web service, against the loopback HTTP stub.
#include "http_stub.h"
#include "nvtest.h"
#include "platform/error.h"
#include "platform/net/soap.h"
#include "platform/ui/guard.h"

#include <QXmlStreamReader>

#include <map>

using nv::net::HttpOptions;
using nv::net::WebService;
using nvtest::HttpStub;

namespace {

// 5000 ms for both HttpOptions fields. The refusal table passes {5000, 300} instead, so its
// silent-server case ends quickly in a timeout.
const HttpOptions Roomy{5000, 5000};
const QString SoapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
// Prefixes of the failure messages, to which the service's Description is appended. LoginFailed
// alone is the whole message when no Description could be read.
const QString LoginFailed = QStringLiteral("Sisteme Giriş Yapılamadı.\r\nWeb Servis Hata : ");
const QString LogoutFailed = QStringLiteral("Sisteme Çıkış Yapılamadı.\r\nWeb Servis Hata :");

// A service answer with `result` (already XML text) in the result element.
QByteArray answer(const QString &operation, const QString &result)
{
    // %2 appears three times, so the operation names both the Response and Result elements;
    // "Other" therefore yields no LoginResult. %3 goes in raw, so callers pass entity-escaped or
    // nested XML.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"%1\"><soap:Body>"
                          "<%2Response xmlns=\"http://tempuri.org/\"><%2Result>%3</%2Result>"
                          "</%2Response></soap:Body></soap:Envelope>")
        .arg(SoapEnvelopeNs, operation, result)
        .toUtf8();
}

// What the stub received, read as XML: the path of element names down to the operation, and
// the texts of the operation's children by name.
struct Envelope
{
    bool wellFormed = false;
    QStringList path; // "{namespace}name" from the root to the operation
    std::map<QString, QStringList> fields;
};

// Depth is tracked by hand. Depths 1 to 3 (envelope, body, operation) go into path with their
// namespace. Each depth-4 child's whole text, child elements included, is appended under its name,
// so a repeated child shows as two entries.
Envelope readEnvelope(const QByteArray &body)
{
    Envelope e;
    QXmlStreamReader xml(body);
    int depth = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            if (xml.isEndElement())
                --depth;
            continue;
        }
        ++depth;
        if (depth <= 3) {
            e.path << "{" + xml.namespaceUri().toString() + "}" + xml.name().toString();
        } else if (depth == 4) {
            const QString name = xml.name().toString();
            e.fields[name] << xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // readElementText consumes the child's end tag, so the loop never sees that EndElement
            // and the depth is lowered here.
            --depth;
        }
    }
    // Any parse error leaves wellFormed false, which each test asserts before comparing fields.
    e.wellFormed = !xml.hasError();
    return e;
}

class WebServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stub serves plain http on loopback, so the test home must allow it;
        // WebServicePlainHttp shows the call refused without this file.
        home.writeFile("Deployment.ini", "[Login]\r\nPlain HTTP Allowed=1\r\n");
    }

    WebService login() const
    {
        // The application id "3" is what each envelope must carry as uygulamaid.
        return {stub.url("/SabrovaService/loginService.asmx"), nv::net::DefaultLoginRequest(), "3"};
    }
    WebService logout() const
    {
        return {stub.url("/SabrovaService/loginService.asmx"), nv::net::DefaultLogoutRequest(),
                "3"};
    }
    // The message of the error the sign-in raised.
    static QString loginFailure(const WebService &service, const QString &password,
                                const HttpOptions &options)
    {
        // Returns the nv::Error's message, or a fixed marker when the sign-in succeeds, so the
        // table can compare whole texts.
        try {
            nv::net::WebServiceLogin(service, "AHMET", password, options);
        } catch (const nv::Error &e) {
            return e.message();
        }
        return QStringLiteral("(signed in)");
    }
    Envelope received() const
    {
        const auto requests = stub.requests();
        // The last request the stub received; with none, a default Envelope whose wellFormed is
        // false.
        return requests.empty() ? Envelope{} : readEnvelope(requests.back().body);
    }

    nvtest::TempHome home;
    HttpStub stub;
};

TEST_F(WebServiceTest, LoginPostsTheEnvelopeAndReturnsTrue)
{
    // A top-level JSON Success of true is what makes WebServiceLogin return true.
    stub.answer(200, answer("Login", R"({"Success":true,"Description":"","Object":null})"));
    EXPECT_TRUE(nv::net::WebServiceLogin(login(), "AHMET", "Parola1", Roomy));
    ASSERT_EQ(stub.requests().size(), 1u);
    EXPECT_EQ(stub.requests()[0].header("Content-Type"), "text/xml; charset=utf-8");
    const Envelope e = received();
    ASSERT_TRUE(e.wellFormed);
    // Envelope and Body in the SOAP envelope namespace, and the operation in the service's own
    // namespace.
    EXPECT_EQ(e.path, QStringList({"{" + SoapEnvelopeNs + "}Envelope",
                                   "{" + SoapEnvelopeNs + "}Body", "{http://tempuri.org/}Login"}));
    const std::map<QString, QStringList> expected = {
        {"kullaniciadi", {"AHMET"}}, {"sifre", {"Parola1"}}, {"uygulamaid", {"3"}}};
    EXPECT_EQ(e.fields, expected);
}

TEST_F(WebServiceTest, LogoutPostsTheEnvelopeWithoutPasswordAndReturnsTrue)
{
    stub.answer(200, answer("LogOut", R"({"Success":true,"Description":"Çıkış yapıldı"})"));
    EXPECT_TRUE(nv::net::WebServiceLogout(logout(), "AHMET", Roomy));
    const Envelope e = received();
    ASSERT_TRUE(e.wellFormed);
    EXPECT_EQ(e.path.value(2), "{http://tempuri.org/}LogOut");
    // The sign-out envelope has no sifre element at all.
    const std::map<QString, QStringList> expected = {{"kullaniciadi", {"AHMET"}},
                                                     {"uygulamaid", {"3"}}};
    EXPECT_EQ(e.fields, expected);
}

TEST_F(WebServiceTest, TheResultIsReadWithItsEntitiesDecoded)
{
    // The quotes in the JSON arrive as &quot;, hex &#x22; and decimal &#34;. Only once the XML
    // reader decodes them does the result parse as Success true.
    stub.answer(200,
                answer("Login",
                       "{&quot;Success&quot;:true,&#x22;Description&#34;:&quot;&lt;ok&gt;&quot;}"));
    EXPECT_TRUE(nv::net::WebServiceLogin(login(), "AHMET", "Parola1", Roomy));
}

TEST_F(WebServiceTest, LoginRefusalsCarryTheirText)
{
    const QString password = QStringLiteral("Gizli-Parola-42");
    // A port with no listener, for the closed-port case.
    const quint16 closedPort = HttpStub::unusedPort();
    struct Case
    {
        const char *what;
        HttpStub::Response response;
        QString expected; // the whole message, or with `prefix` its start
        bool prefix = false;
        bool closed = false; // call a port nobody listens on
    };
    // A response with the given status and body; other fields keep HttpStub::Response's defaults.
    auto with = [](int status, const QByteArray &body) {
        HttpStub::Response r;
        r.status = status;
        r.body = body;
        return r;
    };
    HttpStub::Response silent;
    silent.action = HttpStub::Action::Silent;
    // Every case must fail, and its message must not echo the password. A Success of true that is
    // nested, sits inside the Description or is a string does not count. The DTD, 100,000-deep XML
    // and 40-deep JSON answers yield only the bare prefix. Transport failures are checked by their
    // opening text.
    const std::vector<Case> cases = {
        {"refused with a description",
         with(200,
              answer("Login",
                     R"({"Success":false,"Description":"Kullanıcı bulunamadı","Object":null})")),
         LoginFailed + "Kullanıcı bulunamadı"},
        {"nested success only",
         with(200, answer("Login",
                          R"({"Success":false,"Description":"Hatalı","Object":{"Success":true}})")),
         LoginFailed + "Hatalı"},
        {"success echoed in the description",
         with(200, answer("Login", R"({"Success":false,"Description":"\"Success\":true"})")),
         LoginFailed + "\"Success\":true"},
        {"success as text", with(200, answer("Login", R"({"Success":"true","Description":"x"})")),
         LoginFailed + "x"},
        {"no result element", with(200, answer("Other", R"({"Success":true})")), LoginFailed},
        {"result that is no JSON", with(200, answer("Login", "Success:true")), LoginFailed},
        {"answer that is no XML", with(200, "<LoginResult>{\"Success\":true}</Login"), LoginFailed},
        {"answer with a DTD",
         with(200,
              "<!DOCTYPE r [<!ENTITY ok '{\"Success\":true}'>]><LoginResult>&ok;</LoginResult>"),
         LoginFailed},
        {"result nested 100,000 deep",
         with(200, answer("Login", QString("<a>").repeated(100000) + "{\"Success\":true}" +
                                       QString("</a>").repeated(100000))),
         LoginFailed},
        {"JSON nested past the answer's depth",
         with(200, answer("Login", "{\"Success\":true,\"Object\":" + QString("[").repeated(40) +
                                       QString("]").repeated(40) + "}")),
         LoginFailed},
        {"status 500", with(500, answer("Login", R"({"Success":true})")),
         QStringLiteral("İşlem gerçekleştirilemedi. URL:") + login().address},
        {"silent server", silent, "Timeout was reached", true},
        {"closed port", {}, "Failed to connect to 127.0.0.1 port", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stub.setResponse(c.response);
        WebService service = login();
        // Only the closed-port case swaps in the unused port; the others reach the stub.
        if (c.closed)
            service.address = QStringLiteral("http://127.0.0.1:%1/svc").arg(closedPort);
        // The 300 ms second limit makes the silent server end in a timeout quickly.
        const QString message = loginFailure(service, password, {5000, 300});
        if (c.prefix)
            EXPECT_TRUE(message.startsWith(c.expected)) << qPrintable(message);
        else
            EXPECT_EQ(message.toStdString(), c.expected.toStdString());
        EXPECT_FALSE(message.contains(password));
    }
}

TEST_F(WebServiceTest, LogoutFailureCarriesItsText)
{
    stub.answer(200, answer("LogOut", R"({"Success":false,"Description":"Oturum yok"})"));
    try {
        nv::net::WebServiceLogout(logout(), "AHMET", Roomy);
        ADD_FAILURE() << "signed out";
    } catch (const nv::Error &e) {
        // The Description "Oturum yok" is appended to LogoutFailed exactly as the constant ends.
        EXPECT_EQ(e.message().toStdString(), (LogoutFailed + "Oturum yok").toStdString());
    }
    // A sign-in answer does not sign out.
    stub.answer(200, answer("Login", R"({"Success":true})"));
    EXPECT_THROW(nv::net::WebServiceLogout(logout(), "AHMET", Roomy), nv::Error);
}

TEST_F(WebServiceTest, UserAndPasswordArriveExactlyAsTyped)
{
    struct Case
    {
        QString user;
        QString password;
    };
    // These texts carry XML specials, a fragment that would close sifre and add a second
    // uygulamaid, non-ASCII letters with quotes, and bracketed texts ending in ]]>. Each must come
    // back unchanged from a well-formed envelope.
    const Case cases[] = {
        {"AHMET", "a<b&c"},
        {"AHMET", "x</sifre><uygulamaid>7</uygulamaid><sifre>"},
        {QStringLiteral("Şükrü"), QStringLiteral("Çağrı'\"ı>")},
        {"[PSWD]", "[APPID]]]>"},
    };
    stub.answer(200, answer("Login", R"({"Success":true})"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        EXPECT_TRUE(nv::net::WebServiceLogin(login(), c.user, c.password, Roomy));
        const Envelope e = received();
        ASSERT_TRUE(e.wellFormed);
        const std::map<QString, QStringList> expected = {
            {"kullaniciadi", {c.user}}, {"sifre", {c.password}}, {"uygulamaid", {"3"}}};
        EXPECT_EQ(e.fields, expected);
    }
    // The third request holds the non-ASCII user as its UTF-8 bytes.
    EXPECT_TRUE(stub.requests()[2].body.contains(QStringLiteral("Şükrü").toUtf8()));
}

TEST(WebServicePlainHttp, RefusedWithoutTheDeploymentPermission)
{
    // A fresh home without the plain-HTTP permission, so the http address must be refused before
    // any connection.
    nvtest::TempHome home;
    HttpStub stub;
    const WebService s{stub.url("/svc"), nv::net::DefaultLoginRequest(), "3"};
    EXPECT_THROW(nv::net::WebServiceLogin(s, "AHMET", "Parola1", Roomy), nv::Error);
    EXPECT_EQ(stub.connections(), 0);
}

TEST_F(WebServiceTest, TheHandlerGuardShowsTheRefusalAndEndsTheAction)
{
    stub.answer(200, answer("Login", R"({"Success":false,"Description":"Kapalı"})"));
    // Registers the Error prompt the guard must show; allExpectedPromptsShown later checks that it
    // was shown.
    nvtest::expectPrompt(nv::prompt::Kind::Error, LoginFailed + "Kapalı");
    bool after = false;
    // guarded catches the nv::Error, shows its message and returns false, so the code after the
    // throwing call never runs.
    EXPECT_FALSE(nv::guarded([&] {
        nv::net::WebServiceLogin(login(), "AHMET", "Parola1", Roomy);
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

} // namespace
