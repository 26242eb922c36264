// PostSoapRequest against the loopback HTTP stub.
#include "http_stub.h"
#include "nvtest.h"
#include "platform/error.h"
#include "platform/net/http_post.h"
#include "platform/net/soap.h"

#include <QElapsedTimer>

using nv::net::HttpOptions;
using nv::net::PostSoapRequest;
using nvtest::HttpStub;

namespace {

// Short time-outs for calls meant to fail, room for the ones meant to succeed.
const HttpOptions Roomy{30000, 30000};
const HttpOptions QuickRead{5000, 300};

// Plain http is allowed by the program folder's Deployment.ini.
class PostSoapRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.writeFile("Deployment.ini", "[Login]\r\nPlain HTTP Allowed=1\r\n");
    }

    // The message of the error the call raised; empty when it returned.
    QString failure(const QString &address, const HttpOptions &options = Roomy)
    {
        try {
            PostSoapRequest(address, QStringLiteral("<a/>"), options);
        } catch (const nv::Error &e) {
            return e.message();
        }
        return {};
    }

    nvtest::TempHome home;
    HttpStub stub;
};

TEST_F(PostSoapRequestTest, PostsTheTextAsUtf8XmlAndReturnsTheAnswer)
{
    stub.answer(200, QStringLiteral("<cevap>Şükrü</cevap>").toUtf8());
    const QString text = QStringLiteral("<istek>Şükrü & Çağla</istek>");
    EXPECT_EQ(PostSoapRequest(stub.url("/SabrovaService/loginService.asmx"), text, Roomy),
              QStringLiteral("<cevap>Şükrü</cevap>"));
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/SabrovaService/loginService.asmx");
    EXPECT_EQ(requests[0].header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(requests[0].body, text.toUtf8());
}

TEST_F(PostSoapRequestTest, AStatusOtherThan200NamesTheAddress)
{
    for (int status : {500, 404}) {
        stub.answer(status, "<fault/>");
        EXPECT_EQ(
            failure(stub.url("/svc")).toStdString(),
            (QStringLiteral("İşlem gerçekleştirilemedi. URL:") + stub.url("/svc")).toStdString());
    }
}

TEST_F(PostSoapRequestTest, ARedirectIsNotFollowed)
{
    HttpStub::Response moved;
    moved.status = 302;
    moved.headers = {{"Location", stub.url("/elsewhere").toUtf8()}};
    stub.setResponse(moved);
    EXPECT_EQ(failure(stub.url("/svc")).toStdString(),
              (QStringLiteral("İşlem gerçekleştirilemedi. URL:") + stub.url("/svc")).toStdString());
    EXPECT_EQ(stub.requests().size(), 1u);
}

TEST_F(PostSoapRequestTest, APasswordInTheAddressIsNotShown)
{
    stub.answer(500, {});
    const QString address = QStringLiteral("http://servis:gizli@127.0.0.1:%1/svc").arg(stub.port());
    const QString message = failure(address);
    EXPECT_TRUE(message.startsWith(QStringLiteral("İşlem gerçekleştirilemedi. URL:")))
        << qPrintable(message);
    EXPECT_FALSE(message.contains(QStringLiteral("gizli"))) << qPrintable(message);
}

TEST_F(PostSoapRequestTest, ASilentServerEndsAtTheReadTimeOut)
{
    stub.staySilent();
    QElapsedTimer clock;
    clock.start();
    const QString message = failure(stub.url("/svc"), QuickRead);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Timeout was reached"))) << qPrintable(message);
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 30000) << "it ended at the time-out, not at a hang's";
    EXPECT_EQ(stub.requests().size(), 1u);
}

// The read time-out counts from the last byte: an answer that keeps coming is read whole, even
// when it takes longer than the time-out in all.
TEST_F(PostSoapRequestTest, ASlowAnswerThatKeepsComingIsReadWhole)
{
    HttpStub::Response slow;
    slow.body = QByteArray("<cevap>") + QByteArray(40, 'x') + "</cevap>";
    // Parts 400 ms apart against a time-out of 2.5 s: a loaded machine has 2 s of room.
    slow.pieces = 8;
    slow.pauseMs = 400;
    stub.setResponse(slow);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(PostSoapRequest(stub.url("/svc"), QStringLiteral("<a/>"), {30000, 2500}).toUtf8(),
              slow.body);
    EXPECT_GT(clock.elapsed(), 2500);
}

TEST_F(PostSoapRequestTest, FailuresBeforeAnyStatusGiveLibcurlsReason)
{
    struct Case
    {
        const char *what;
        std::function<QString()> call;
        QString expected;
    };
    HttpStub secure(HttpStub::Transport::Tls);
    const quint16 closedPort = HttpStub::unusedPort();
    const std::vector<Case> cases = {
        {"dropped connection",
         [&] {
             stub.dropConnections();
             return failure(stub.url("/svc"));
         },
         "Empty reply from server"},
        {"closed port",
         [&] { return failure(QStringLiteral("http://127.0.0.1:%1/svc").arg(closedPort)); },
         "Failed to connect to 127.0.0.1 port"},
        {"self-signed certificate", [&] { return failure(secure.url("/svc")); },
         "SSL certificate problem"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = c.call();
        EXPECT_TRUE(message.contains(c.expected)) << qPrintable(message);
    }
    EXPECT_EQ(secure.connections(), 1);
    EXPECT_TRUE(secure.requests().empty());
}

TEST(PostSoapRequestScheme, OnlyHttpsUnlessTheDeploymentAllowsPlainHttp)
{
    struct Case
    {
        const char *deployment; // Deployment.ini, nullptr for none
        const char *scheme;
        bool sent;
    };
    const Case cases[] = {
        {nullptr, "http", false},
        {"[Login]\r\nPlain HTTP Allowed=0\r\n", "http", false},
        {"[Other]\r\nPlain HTTP Allowed=1\r\n", "http", false},
        {"[Login]\r\nPlain HTTP Allowed=1\r\n", "http", true},
        {"[Login]\r\nPlain HTTP Allowed=1\r\n", "ftp", false},
        {"[login]\r\nplain http allowed=1\r\n", "HTTP", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.deployment ? c.deployment : "(none)") + c.scheme);
        nvtest::TempHome home;
        if (c.deployment)
            home.writeFile("Deployment.ini", c.deployment);
        HttpStub stub;
        stub.answer(200, "<ok/>");
        const QString address =
            QStringLiteral("%1://127.0.0.1:%2/svc").arg(c.scheme).arg(stub.port());
        QString message;
        try {
            EXPECT_EQ(PostSoapRequest(address, QStringLiteral("<a/>"), Roomy), "<ok/>");
        } catch (const nv::Error &e) {
            message = e.message();
        }
        if (c.sent) {
            EXPECT_EQ(message.toStdString(), "");
            EXPECT_EQ(stub.connections(), 1);
        } else {
            EXPECT_EQ(message.toStdString(),
                      (QStringLiteral("Web servis adresi https olmalıdır. URL:") + address)
                          .toStdString());
            EXPECT_EQ(stub.connections(), 0);
        }
    }
}

// The request shapes beside the plain post: a form, extra headers, a GET with a body.
TEST(HttpRequestShapes, FormFieldsHeadersAndAGetWithABodyGoOutAsGiven)
{
    HttpStub stub;
    stub.answer(200, "ok");
    const auto reply = nv::net::httpPostForm(
        stub.url("/form"),
        {{"a b", "x&y=z"}, {"mesaj", QStringLiteral("Şükrü 100%")}, {"bos", ""}}, Roomy, true);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "ok");

    nv::net::HttpRequest get;
    get.method = "GET";
    get.url = stub.url("/gw");
    get.body = "<a>1</a>";
    get.contentType = "text/xml; charset=utf-8";
    get.headers = {{"SOAPAction", "\"urn:x#y\""}};
    EXPECT_TRUE(nv::net::httpRequest(get, Roomy, true).error.isEmpty());

    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, "a%20b=x%26y%3Dz&mesaj=%C5%9E%C3%BCkr%C3%BC%20100%25&bos=");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, "/gw");
    EXPECT_EQ(requests[1].body, "<a>1</a>");
    EXPECT_EQ(requests[1].header("SOAPAction"), "\"urn:x#y\"");
    EXPECT_EQ(requests[1].header("Content-Type"), "text/xml; charset=utf-8");
}

TEST(HttpRequestShapes, AHeaderWithALineBreakIsRefusedBeforeAnythingIsSent)
{
    HttpStub stub;
    nv::net::HttpRequest request;
    request.url = stub.url("/x");
    request.headers = {{"SOAPAction", "a\r\nX-Extra: 1"}};
    EXPECT_THROW(nv::net::httpRequest(request, Roomy, true), nv::Error);
    EXPECT_EQ(stub.connections(), 0);
}

TEST(HttpRequestShapes, PlainHttpIsNotUsedUnlessAllowed)
{
    HttpStub stub;
    const auto reply = nv::net::httpGetWithBody(stub.url("/gw"), "<a/>", "text/xml", Roomy);
    EXPECT_FALSE(reply.error.isEmpty());
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(stub.connections(), 0);
}

} // namespace
