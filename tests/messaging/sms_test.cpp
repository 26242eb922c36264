// The SMS window against the loopback HTTP stub: the path choice, each path's request, the
// replies, the checks, the logs and the refused transports.
#include "sms_fixture.h"

#include <QElapsedTimer>

#include "core/data/settings.h"
#include "forms/base/form_registry.h"
#include "messaging/send_sms.h"
#include "messaging/sms_requests.h"
#include "platform/error.h"
#include "platform/net/soap.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <QXmlStreamReader>

using namespace nv::messaging;
using nv::prompt::Kind;
using nvtest::HttpStub;

namespace
{

// The element names and texts below the first element `parent` of an XML body, in order.
QList<std::pair<QString, QString>> children(const QByteArray &body, const QString &parent)
{
    // Returns only the direct children of the first `parent` element. readElementText reads a
    // child's whole text and moves the reader to that child's end. Its default mode makes a child
    // with child elements an error, which the check below reports.
    QXmlStreamReader xml(body);
    QList<std::pair<QString, QString>> out;
    // depth is only ever 0 or 1: 1 once the reader is inside `parent`.
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (depth > 0) {
                const QString name = xml.name().toString();
                // For <sendSingleSMS><username>u</username></sendSingleSMS> this appends
                // {"username", "u"}. name() is the local name, so namespace prefixes do not
                // matter.
                out.append({name, xml.readElementText()});
                continue;
            }
            if (xml.name() == parent)
                depth = 1;
        } else if (xml.isEndElement() && depth > 0 && xml.name() == parent) {
            // Stops at the parent's end, so later elements elsewhere in the body are not listed.
            break;
        }
    }
    // A parse error fails the calling test, but the pairs read so far are still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// The first element of that name anywhere in the body, with its text.
QString elementText(const QByteArray &body, const QString &name)
{
    QXmlStreamReader xml(body);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
            return xml.readElementText();
    // A missing element records a failure and returns an empty string, so the caller's comparison
    // fails too.
    ADD_FAILURE() << "no element " << name.toStdString() << " in " << body.toStdString();
    return {};
}

// Splits a url-encoded body into fully decoded (name, value) pairs, keeping their order and any
// repeated names.
QList<std::pair<QString, QString>> formFields(const QByteArray &body)
{
    QList<std::pair<QString, QString>> out;
    for (const auto &[name, value] :
         QUrlQuery(QString::fromLatin1(body)).queryItems(QUrl::FullyDecoded))
        out.append({name, value});
    return out;
}

class SmsTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // If the base fixture skipped or failed, no Deployment.ini or SMS values are written.
        if (IsSkipped() || HasFailure())
            return;
        // stub.url(QString()) is the stub's base address. All three provider hosts point there,
        // with plain http allowed.
        nvtest::writeSmsDeployment(*home, stub.url(QString()));
        nvtest::setUpSmsValues();
    }
    void TearDown() override
    {
        // The window is freed first, before the SMS values are reset and the base fixture is torn
        // down.
        window.reset();
        resetSmsValues();
        ModuleTest::TearDown();
    }

    // The window after its create step, over the settings written before.
    TFSendSMS *open()
    {
        // reset frees any previous window through FreeWindow before keeping the new one. Each
        // open() therefore gives a fresh window over the settings written so far.
        window.reset(nv::forms::MakeForm<TFSendSMS>());
        return window.get();
    }
    void setting(const char *key, const QString &value)
    {
        // All SMS settings live in the CRMSMS section, so each call changes what the next open()
        // reads.
        nv::core::WriteConfig(QStringLiteral("CRMSMS"), QString::fromUtf8(key), value);
    }
    // Everything a single send asks for.
    void fill(const QString &message = QStringLiteral("Merhaba"),
              const QString &number = QStringLiteral("905551112233"))
    {
        window->txtUser->setText(QStringLiteral("kullanici"));
        window->txtPw->setText(QStringLiteral("gizli"));
        window->txtCompany->setText(QStringLiteral("FIRMA"));
        // Credit and originator are needed only on the non-XML paths, as the missing-input tests
        // below show.
        window->txtCredit->setText(QStringLiteral("150"));
        window->cmbOriginator->setEditText(QStringLiteral("OTEL"));
        window->memMsg->setPlainText(message);
        window->txtGSMNu->setText(number);
    }
    QStringList runLog() const { return nvtest::smsLogLines(*home, nvtest::kSmsRunLog); }
    QStringList dailyLog() const { return nvtest::smsLogLines(*home, nvtest::kSmsDailyLog); }
    // Expects exactly one request. With none, it returns an empty array after the failed
    // expectation.
    QByteArray onlyBody()
    {
        const auto requests = stub.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? QByteArray() : requests.back().body;
    }

    // stub is declared before window, so members are destroyed in reverse: the window goes before
    // the stub it talks to.
    HttpStub stub;
    std::unique_ptr<TFSendSMS, nvtest::FreeWindow> window;
};

// Opening alone stores the defaults. Both switches become "0", both addresses become the stub's
// api-center path built from URL Post Host, and the templates get their defaults. The "?" fallback
// shows a key that was never written.
TEST_P(SmsTest, TheSettingsAndTheirDefaultsAreReadWhenTheWindowIsMade)
{
    open();
    const auto stored = [](const char *key) {
        return nv::core::ReadConfig(QStringLiteral("CRMSMS"), QString::fromUtf8(key),
                                    QStringLiteral("?"));
    };
    EXPECT_EQ(stored("URL Post SMS Aktif"), "0");
    EXPECT_EQ(stored("XML Post SMS Aktif"), "0");
    EXPECT_EQ(stored("URL Post SMS Adresi"), stub.url("/kurecellapiV2/api-center/"));
    EXPECT_EQ(stored("URL Bakiye SMS Adresi"), stub.url("/kurecellapiV2/api-center/"));
    EXPECT_EQ(stored("SMS Mesaj XML Sablon"), DefaultMessageTemplate());
    EXPECT_EQ(stored("SMS Get Kredit XML Sablon"), DefaultCreditTemplate());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Mobilus SMS"));
    EXPECT_TRUE(window->cmbOriginator->isEditable());
    EXPECT_EQ(window->txtPw->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(nv::forms::IsFormClassRegistered(QStringLiteral("TFSendSMS")));
}

// With no URL Post Host the stored address stays empty. The error therefore shows "<>", the empty
// address in brackets, and no connection is made.
TEST_P(SmsTest, WithoutAProviderHostTheAddressIsEmptyAndTheUrlFormSendFailsWithItsText)
{
    home->writeFile("Deployment.ini", "[SMS]\r\nPlain HTTP Allowed=1\r\n");
    setting("URL Post SMS Aktif", "1");
    open();
    EXPECT_EQ(smsValues().urlPostAddress, QString());
    fill();
    nvtest::expectPrompt(Kind::Error, QStringLiteral("<> Sayfa Açılamadı."));
    window->btnSend->click();
    EXPECT_EQ(stub.connections(), 0);
}

// A lower-case firma picks the SOAP path whatever the switches. Otherwise URL Post wins over XML
// Post, and with both off the gateway is asked by GET. The upper-case row shows the firma match
// does not ignore case.
TEST_P(SmsTest, ThePathIsChosenByTheTwoSwitchesAndSmsFirma)
{
    struct Case {
        const char *firma, *urlPost, *xmlPost;
        const char *method, *path, *contentType;
    };
    const Case cases[] = {
        {"ttmesaj", "1", "1", "POST", "/service1.asmx", "text/xml; charset=utf-8"},
        {"ttmesaj", "0", "0", "POST", "/service1.asmx", "text/xml; charset=utf-8"},
        {"", "1", "1", "POST", "/kurecellapiV2/api-center/", "application/x-www-form-urlencoded"},
        {"TTMESAJ", "1", "0", "POST", "/kurecellapiV2/api-center/",
         "application/x-www-form-urlencoded"},
        {"", "0", "1", "POST", "/kurecellapiV2/api-center/", "text/xml; charset=utf-8"},
        {"", "0", "0", "GET", "/com.mobilus", "text/xml; charset=utf-8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.firma) + c.urlPost + c.xmlPost);
        setting("SMS Firma", QString::fromLatin1(c.firma));
        setting("URL Post SMS Aktif", QString::fromLatin1(c.urlPost));
        setting("XML Post SMS Aktif", QString::fromLatin1(c.xmlPost));
        // One answer serves every path; it also holds a result element the SOAP path can read.
        stub.answer(200, "<sendSingleSMSResult>*OK*1</sendSingleSMSResult>");
        // Requests pile up across cases, so the count is taken before each send.
        const size_t before = stub.requests().size();
        open();
        fill();
        window->btnSend->click();
        const auto requests = stub.requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().method, c.method);
        EXPECT_EQ(requests.back().path, c.path);
        EXPECT_EQ(requests.back().header("Content-Type"), c.contentType);
        EXPECT_FALSE(requests.back().body.isEmpty());
    }
}

TEST_P(SmsTest, TheSoapSendPostsSendSingleSmsWithItsSevenElementsInOrder)
{
    setting("SMS Firma", "ttmesaj");
    open();
    // The & and < in the message check escaping: the decoded element text must equal the raw
    // message.
    fill(QStringLiteral("a&b<c"));
    stub.answer(200,
                nv::net::SoapEnvelope(
                    "<sendSingleSMSResponse xmlns=\"http://tempuri.org/\"><sendSingleSMSResult>"
                    "*OK*4711</sendSingleSMSResult></sendSingleSMSResponse>")
                    .toUtf8());
    window->btnSend->click();
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("SOAPAction"), "\"http://tempuri.org/sendSingleSMS\"");
    // origin carries the company field, not the originator. sd and ed are both "0".
    const QList<std::pair<QString, QString>> expected = {
        {"username", "kullanici"},
        {"password", "gizli"},
        {"numbers", "905551112233"},
        {"message", "a&b<c"},
        {"origin", "FIRMA"},
        {"sd", "0"},
        {"ed", "0"},
    };
    EXPECT_EQ(children(requests[0].body, "sendSingleSMS"), expected);
    // The run log line is the number, a space, then the id after "*OK*": 4711 here.
    EXPECT_EQ(runLog(), QStringList{"905551112233 4711"});
}

TEST_P(SmsTest, SoapResultsAreLoggedAfterTheNumberAndFailuresAreErrors)
{
    setting("SMS Firma", "ttmesaj");
    struct Case {
        int status;
        const char *result; // the result element's text; null: the body is `body`
        const char *body;
        const char *logged; // null: an error whose text holds `error`
        const char *error;
    };
    // "WP:123" has no "*OK*" prefix, and the number is still logged, followed only by a space. A
    // fault gives its faultstring after "SOAP Hatası: ", an empty 500 gives "HTTP 500", and a 200
    // with no result element names the missing element.
    const Case cases[] = {
        {200, "WP:123", nullptr, "905551112233 ", nullptr},
        {200, "*OK*4711", nullptr, "905551112233 4711", nullptr},
        {500, nullptr,
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
         "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Kullanici hatali"
         "</faultstring></soap:Fault></soap:Body></soap:Envelope>",
         nullptr, "SOAP Hatası: Kullanici hatali"},
        {500, nullptr, "", nullptr, "HTTP 500"},
        {200, nullptr, "<bos/>", nullptr, "sendSingleSMSResult yok"},
    };
    // Every send logs to one run log named by the fixed clock, so the expected lines grow case by
    // case.
    QStringList logged;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        const QByteArray body =
            c.result ? nv::net::SoapEnvelope(QStringLiteral("<sendSingleSMSResult>") +
                                             QLatin1String(c.result) +
                                             QStringLiteral("</sendSingleSMSResult>"))
                           .toUtf8()
                     : QByteArray(c.body);
        stub.answer(c.status, body);
        open();
        fill();
        if (c.error)
            nvtest::expectPrompt(Kind::Error, QString::fromUtf8(c.error));
        else
            logged << QString::fromUtf8(c.logged);
        window->btnSend->click();
        EXPECT_EQ(runLog(), logged);
    }
    // No prompt shown in any case may contain the password "gizli" that fill() enters.
    for (const auto &shown : nvtest::shownPrompts())
        EXPECT_FALSE(shown.text.contains("gizli")) << shown.text.toStdString();
}

// An answer nesting 100,000 elements in its result or in a fault's text (700 KB, within the
// answer's cap) ends the send with an error; the next send reads a good answer.
TEST_P(SmsTest, ADeeplyNestedSoapAnswerEndsTheSendWithAnError)
{
    setting("SMS Firma", "ttmesaj");
    // Each level is 3 + 4 bytes, so 100,000 levels plus "x" come to 700,001 bytes. The assertion
    // below keeps that under the answer cap, so the depth limit and not the size ends the send.
    const QByteArray deep =
        QByteArray("<a>").repeated(100000) + "x" + QByteArray("</a>").repeated(100000);
    const QByteArray result = nv::net::SoapEnvelope(
        "<sendSingleSMSResponse xmlns=\"http://tempuri.org/\"><sendSingleSMSResult>%1"
        "</sendSingleSMSResult></sendSingleSMSResponse>").toUtf8();
    const QByteArray fault =
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>%1</faultstring></soap:Fault>"
        "</soap:Body></soap:Envelope>";
    // The same nesting goes once inside the result of a 200 answer and once inside the faultstring
    // of a 500 answer.
    const std::pair<int, QByteArray> answers[] = {{200, QByteArray(result).replace("%1", deep)},
                                                  {500, QByteArray(fault).replace("%1", deep)}};
    for (const auto &[status, body] : answers) {
        SCOPED_TRACE(status);
        ASSERT_LT(body.size(), SmsValues::MaxAnswerBytes);
        stub.answer(status, body);
        open();
        fill();
        nvtest::expectPrompt(Kind::Error, "SOAP cevabı okunamadı: iç içe öğeler 32 düzeyi aşıyor");
        window->btnSend->click();
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    }
    EXPECT_TRUE(runLog().isEmpty());
    // No open() here: the window from the last failed send is reused and must still send and log.
    stub.answer(200, QByteArray(result).replace("%1", "*OK*4711"));
    window->btnSend->click();
    EXPECT_EQ(runLog(), QStringList{"905551112233 4711"});
}

TEST_P(SmsTest, TheUrlFormPostsItsSixFieldsAndLogsNothing)
{
    setting("URL Post SMS Aktif", "1");
    open();
    fill(QStringLiteral("Şükrü & Çağla = 100%"));
    // The originator is set again after fill(); the form's baslik field must carry it.
    window->cmbOriginator->setEditText(QStringLiteral("OTEL"));
    stub.answer(200, "ok");
    window->btnSend->click();
    // apiNo "1" marks a send; the credit query below uses "2". The Ş, ü, & and % in the message
    // must survive encoding and decoding.
    const QList<std::pair<QString, QString>> expected = {
        {"apiNo", "1"},
        {"user", "kullanici"},
        {"pass", "gizli"},
        {"mesaj", QStringLiteral("Şükrü & Çağla = 100%")},
        {"numaralar", "905551112233"},
        {"baslik", "OTEL"},
    };
    EXPECT_EQ(formFields(onlyBody()), expected);
    // The url form path writes no run log.
    EXPECT_TRUE(runLog().isEmpty());
}

TEST_P(SmsTest, TheUrlFormWithASilentPeerEndsWithThePageMessageAndTheReason)
{
    setting("URL Post SMS Aktif", "1");
    open();
    fill();
    // The stub accepts the connection but never answers. The short url-form options from
    // setUpSmsValues bound the wait.
    stub.staySilent();
    const QString address = stub.url("/kurecellapiV2/api-center/");
    nvtest::expectPrompt(Kind::Error, "<" + address + "> Sayfa Açılamadı.");
    window->btnSend->click();
    ASSERT_FALSE(nvtest::shownPrompts().empty());
    const QString shown = nvtest::shownPrompts().back().text;
    EXPECT_TRUE(shown.startsWith("<" + address + "> Sayfa Açılamadı."));
    // The prompt must go on past the page text, carrying the reason the send failed.
    EXPECT_GT(shown.size(), ("<" + address + "> Sayfa Açılamadı.").size()) << "with the reason";
    EXPECT_TRUE(runLog().isEmpty());
}

TEST_P(SmsTest, XmlPostValuesAreTextOfTheirElementsAndTheLogMasksThePassword)
{
    setting("XML Post SMS Aktif", "1");
    open();
    // The number holds closing and opening tags; it must stay text of its element, not change the
    // document's structure.
    fill(QStringLiteral("a&b<c"), QStringLiteral("</alicilar><alicilar>905000000000"));
    // A password that is also part of the number.
    window->txtPw->setText(QStringLiteral("1"));
    stub.answer(200, "<sonuc>tamam</sonuc>");
    window->btnSend->click();
    const QByteArray body = onlyBody();
    EXPECT_EQ(elementText(body, "metin"), "a&b<c");
    EXPECT_EQ(elementText(body, "alicilar"), "</alicilar><alicilar>905000000000");
    EXPECT_EQ(elementText(body, "sifre"), "1");
    EXPECT_EQ(elementText(body, "baslik"), "FIRMA");
    const QStringList daily = dailyLog();
    // The daily log holds two lines for the send: the request, with the password masked, and the
    // answer.
    ASSERT_EQ(daily.size(), 2);
    EXPECT_TRUE(daily[0].startsWith(QStringLiteral("Gönderilen :<SMS>")));
    EXPECT_TRUE(daily[0].contains("<sifre>***</sifre>"));
    // Masking touches only the sifre element; the number must still appear whole, escaped.
    EXPECT_TRUE(daily[0].contains("&lt;/alicilar&gt;&lt;alicilar&gt;905000000000"))
        << "the number kept whole";
    EXPECT_EQ(daily[1], QStringLiteral("Sms Sonuç:<sonuc>tamam</sonuc>"));
    // The run log keeps the number raw, unescaped.
    EXPECT_EQ(runLog(), QStringList{"</alicilar><alicilar>905000000000"});
}

// An answer longer than a megabyte, and one that trickles in past the deadline, end the send
// with an error; neither is read whole nor holds the window.
TEST_P(SmsTest, ALongOrTricklingAnswerEndsTheSendWithAnError)
{
    // With the defaults back, both option sets cap bodies at 1 MiB and set total and read
    // time-outs to the same positive value. The test values are restored afterwards.
    resetSmsValues();
    for (const nv::net::HttpOptions &o : {smsValues().httpOptions, smsValues().urlFormOptions}) {
        EXPECT_EQ(o.maxBodyBytes, 1024 * 1024);
        EXPECT_EQ(o.totalTimeoutMs, o.readTimeoutMs);
        EXPECT_GT(o.totalTimeoutMs, 0);
    }
    nvtest::setUpSmsValues();
    setting("XML Post SMS Aktif", "1");
    open();
    fill();

    // Room enough for the first megabyte on a loaded machine: the length ends this send.
    smsValues().httpOptions = SmsValues::smsHttpOptions(30000);
    HttpStub::Response huge;
    huge.body = "<sonuc>tamam</sonuc>" + QByteArray(64 * 1024 * 1024, ' ');
    stub.setResponse(huge);
    nvtest::expectPrompt(Kind::Error, "1048576");
    window->btnSend->click();
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());

    // Each piece comes well within the time-out; the whole takes twelve times as long.
    smsValues().httpOptions = SmsValues::smsHttpOptions(1000);
    // 60 pieces 200 ms apart take about 12 s, twelve times the 1000 ms deadline, though no single
    // gap reaches it.
    stub.setResponse(HttpStub::Response::trickling("<sonuc>tamam</sonuc>", 60, 200));
    QElapsedTimer clock;
    clock.start();
    nvtest::expectPrompt(Kind::Error, "no whole answer within 1000 ms");
    window->btnSend->click();
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // Well under 12 s: the deadline, not the stub's last piece, ends the read.
    EXPECT_LT(clock.elapsed(), 9000);
    EXPECT_TRUE(runLog().isEmpty());
}

TEST_P(SmsTest, EveryPlaceholderOfAConfiguredTemplateIsFilled)
{
    setting("XML Post SMS Aktif", "1");
    setting("SMS Mesaj XML Sablon", "<m><a>[TELNO]</a><b>[TELNO]</b><c>[MESAJ][UNAME]</c></m>");
    open();
    fill(QStringLiteral("[TELNO]"));
    window->btnSend->click();
    // Every [TELNO] in the template is filled. The message's own "[TELNO]" stays literal, so a
    // filled value is not scanned again for placeholders.
    EXPECT_EQ(onlyBody(), "<m><a>905551112233</a><b>905551112233</b><c>[TELNO]kullanici</c></m>");
}

TEST_P(SmsTest, TheGatewaySendIsAGetWithABodyAndItsCodesAreShown)
{
    open();
    fill(QStringLiteral("a&b"));
    // "02" is a gateway code; its text is shown as information, not as an error.
    stub.answer(200, "02");
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Yetersiz kredi"));
    window->btnSend->click();
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The body is compared raw. UserName is user and company joined by '-', & becomes &amp;, and
    // Originator stays empty even though an originator was entered.
    EXPECT_EQ(requests[0].body,
              "<MainmsgBody><UserName>kullanici-FIRMA</UserName><PassWord>gizli</PassWord>"
              "<Action>0</Action><Mesgbody>a&amp;b</Mesgbody><Numbers>905551112233</Numbers>"
              "<Originator></Originator><SDate></SDate></MainmsgBody>");
    EXPECT_EQ(runLog(), QStringList{"905551112233"}) << "the number only, no result";
}

TEST_P(SmsTest, GatewayFailuresShowTheirStepTexts)
{
    struct Case {
        const char *deployment; // the gateway host line, or null for the stub
        int status;
        const char *error;
    };
    // unusedPort gives a loopback port with nothing listening, so a connection there is refused.
    const QByteArray refused = "127.0.0.1:" + QByteArray::number(HttpStub::unusedPort());
    // Each failing step has its own text and number: 287 for a bad reply status, 285 for a refused
    // connection, 283 for an empty host. The stub-host case must come first, since the later cases
    // rewrite Deployment.ini and nothing restores it.
    const Case cases[] = {
        {nullptr, 500, "Dönüş bilgisi alınamadı. (287)"},
        {"http://REFUSED", 200, "Sorgu bilgisi gönderilemedi. (285)"},
        {"", 200, "HTTP isteği yapılamadı. (283)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        if (c.deployment) {
            QByteArray host = c.deployment;
            host.replace("REFUSED", refused);
            home->writeFile("Deployment.ini",
                            "[SMS]\r\nPlain HTTP Allowed=1\r\nGateway Host=" + host + "\r\n");
        }
        stub.answer(c.status, "x");
        open();
        fill();
        nvtest::expectPrompt(Kind::Error, QString::fromUtf8(c.error));
        window->btnSend->click();
    }
    EXPECT_TRUE(runLog().isEmpty());
}

TEST_P(SmsTest, PlainHttpIsRefusedUnlessDeploymentAllowsIt)
{
    // Without the plain-http line, both the gateway and the url form refuse the stub's http
    // address; no connection count shows they refuse before connecting.
    nvtest::writeSmsDeployment(*home, stub.url(QString()), false);
    open();
    fill();
    nvtest::expectPrompt(Kind::Error, QStringLiteral("HTTP isteği yapılamadı. (283)"));
    window->btnSend->click();
    setting("URL Post SMS Aktif", "1");
    open();
    fill();
    nvtest::expectPrompt(Kind::Error,
                         "<" + stub.url("/kurecellapiV2/api-center/") + "> Sayfa Açılamadı.");
    window->btnSend->click();
    EXPECT_EQ(stub.connections(), 0);
}

TEST_P(SmsTest, ACertificateNoClientTrustsIsRefused)
{
    // A TLS stub whose certificate the client does not trust.
    HttpStub tls(HttpStub::Transport::Tls);
    // The host without a scheme: https.
    home->writeFile("Deployment.ini",
                    "[SMS]\r\nGateway Host=127.0.0.1:" + QByteArray::number(tls.port()) + "\r\n");
    open();
    fill();
    nvtest::expectPrompt(Kind::Error, QStringLiteral("Sorgu bilgisi gönderilemedi. (285)"));
    window->btnSend->click();
    // The handshake fails before any request reaches the stub.
    EXPECT_TRUE(tls.requests().empty());
    EXPECT_TRUE(runLog().isEmpty());
}

TEST_P(SmsTest, EachMissingInputGivesItsTextAndSendsNothing)
{
    const QString userText = QStringLiteral("Lütfen kullanıcı bilgilerinizi tam olarak giriniz");
    const QString creditText = QStringLiteral("Lütfen \"Bilgileri İste\" butonuna basarak\n"
                                              "Kredi ve Originator bilgilerinizi ayarlayınız");
    struct Case {
        QLineEdit *TFSendSMS::*edit; // emptied; null: the memo or the originator
        int other;                   // 1: the memo, 2: the originator
        QString text;
    };
    // User, password and company share one text; credit and originator share another. The rows run
    // in check order, each on a freshly filled window.
    const Case cases[] = {
        {&TFSendSMS::txtUser, 0, userText},
        {&TFSendSMS::txtPw, 0, userText},
        {&TFSendSMS::txtCompany, 0, userText},
        {&TFSendSMS::txtCredit, 0, creditText},
        {nullptr, 2, creditText},
        {nullptr, 1, QStringLiteral("Lütfen mesajınızı giriniz")},
        {&TFSendSMS::txtGSMNu, 0, QStringLiteral("Lütfen telefon numarasını giriniz")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        open();
        fill();
        if (c.edit)
            (window.get()->*c.edit)->clear();
        else if (c.other == 1)
            window->memMsg->clear();
        else
            window->cmbOriginator->setEditText(QString());
        nvtest::expectPrompt(Kind::Information, c.text);
        window->btnSend->click();
        // The last prompt shown is this case's text, so no further prompt followed it.
        EXPECT_EQ(nvtest::shownPrompts().back().text, c.text);
    }
    // No case opens a connection.
    EXPECT_EQ(stub.connections(), 0);
}

TEST_P(SmsTest, WithTheXmlPostNeitherCreditNorOriginatorNorCompanyIsNeeded)
{
    setting("XML Post SMS Aktif", "1");
    open();
    fill();
    window->txtCredit->clear();
    window->cmbOriginator->setEditText(QString());
    window->txtCompany->clear();
    window->btnSend->click();
    // Exactly one request goes out and no prompt appears, although all three fields are empty.
    EXPECT_EQ(stub.requests().size(), 1u);
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(SmsTest, TheGatewayCreditFillsTheCreditAndTheOriginatorsEndedByLineFeeds)
{
    struct Case {
        const char *reply;
        const char *credit;
        QStringList originators;
    };
    // The first reply line is the credit. Each later line ended by a line feed is an originator,
    // so an unterminated last line is dropped and "\r\n" endings leave no carriage return.
    const Case cases[] = {
        {"150\nOTEL\nINFO\n", "150", {"OTEL", "INFO"}},
        {"150\nOTEL\nINFO", "150", {"OTEL"}},
        {"150\r\nOTEL\r\n", "150", {"OTEL"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        stub.answer(200, c.reply);
        open();
        fill();
        window->txtCredit->clear();
        window->btnGetCreditOriginator->click();
        EXPECT_EQ(window->txtCredit->text(), c.credit);
        QStringList items;
        for (int i = 0; i < window->cmbOriginator->count(); ++i)
            items << window->cmbOriginator->itemText(i);
        EXPECT_EQ(items, c.originators);
        // value(0) gives the first originator, or an empty string when the list is empty.
        EXPECT_EQ(window->cmbOriginator->currentText(), c.originators.value(0));
    }
    // Checked after the loop, on the last case's request: Action 4 in the report body.
    EXPECT_EQ(stub.requests().back().method, "GET");
    EXPECT_EQ(stub.requests().back().body,
              "<MainReportRoot><UserName>kullanici-FIRMA</UserName><PassWord>gizli</PassWord>"
              "<Action>4</Action></MainReportRoot>");
}

TEST_P(SmsTest, CreditFailuresAndMissingParameters)
{
    open();
    fill();
    // Without the company the query stops with a prompt before any connection.
    window->txtCompany->clear();
    nvtest::expectPrompt(
        Kind::Information,
        QStringLiteral("Bağlantı parametreleri eksik.Lütfen bilgilerinizi kontrol ediniz"));
    window->btnGetCreditOriginator->click();
    EXPECT_EQ(stub.connections(), 0);

    // Refills the company on the same window. A reply of only "150" with no originator line gives
    // 397, and a 503 gives 393.
    fill();
    stub.answer(200, "150");
    nvtest::expectPrompt(Kind::Error, QStringLiteral("Rapor bilgisi işlenemiyor. (397)"));
    window->btnGetCreditOriginator->click();

    stub.answer(503, "");
    nvtest::expectPrompt(Kind::Error, QStringLiteral("Sunucudan bilgi alınamıyor. (393)"));
    window->btnGetCreditOriginator->click();

    // A gateway code reply shows its text and leaves the credit field empty.
    stub.answer(200, "01");
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Hatalı Kullanıcı Adı/Parola"));
    window->txtCredit->clear();
    window->btnGetCreditOriginator->click();
    EXPECT_EQ(window->txtCredit->text(), QString());
}

TEST_P(SmsTest, TheUrlFormAndXmlCreditQueriesTakeTheReplyAsTheCredit)
{
    setting("URL Post SMS Aktif", "1");
    open();
    fill();
    stub.answer(200, "321");
    window->btnGetCreditOriginator->click();
    EXPECT_EQ(window->txtCredit->text(), "321");
    const QList<std::pair<QString, QString>> expected = {
        {"apiNo", "2"}, {"user", "kullanici"}, {"pass", "gizli"}};
    EXPECT_EQ(formFields(stub.requests().back().body), expected);

    setting("URL Post SMS Aktif", "0");
    setting("XML Post SMS Aktif", "1");
    // The XML credit query goes to the URL Bakiye address, here a separate stub path.
    setting("URL Bakiye SMS Adresi", stub.url("/bakiye"));
    open();
    fill();
    stub.answer(200, "654");
    window->btnGetCreditOriginator->click();
    EXPECT_EQ(window->txtCredit->text(), "654");
    EXPECT_EQ(stub.requests().back().path, "/bakiye");
    EXPECT_EQ(
        stub.requests().back().body,
        "<RAPOR><oturum><kullanici>kullanici</kullanici><sifre>gizli</sifre></oturum></RAPOR>");
    // The daily log's first line masks the password of the RAPOR body.
    EXPECT_TRUE(dailyLog().value(0).contains("<sifre>***</sifre>"));
}

TEST_P(SmsTest, ASingleSendBeforeABulkSendLogsUnderTheNameABulkSendWouldGiveNow)
{
    open();
    fill();
    stub.answer(200, "OK");
    window->btnSend->click();
    // A single send leaves runLogName empty, yet logs to the name the fixed clock gives, the one a
    // bulk send would use.
    EXPECT_EQ(smsValues().runLogName, QString()) << "only a bulk send names the log";
    EXPECT_EQ(runLog(), QStringList{"905551112233"});
}

TEST_P(SmsTest, TheDeliveryQueryAsksGetSmsDetailFromId)
{
    open();
    fill();
    stub.answer(
        200, nv::net::SoapEnvelope("<getSmsDetailFromIDResponse xmlns=\"http://tempuri.org/\">"
                                   "<getSmsDetailFromIDResult>iletildi</getSmsDetailFromIDResult>"
                                   "</getSmsDetailFromIDResponse>")
                 .toUtf8());
    // The delivery query posts to the SOAP service path and returns the result element's text.
    EXPECT_EQ(window->TTMesajSMSDurum("4711"), "iletildi");
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/service1.asmx");
    EXPECT_EQ(requests[0].header("SOAPAction"), "\"http://tempuri.org/getSmsDetailFromID\"");
    const QList<std::pair<QString, QString>> expected = {
        {"username", "kullanici"}, {"password", "gizli"}, {"msgid", "4711"}};
    EXPECT_EQ(children(requests[0].body, "getSmsDetailFromID"), expected);
}

TEST_P(SmsTest, WithoutTheAddressBookTheSendServesAnOpenFrontOfficeWindow)
{
    open();
    fill();
    // With no widget named FOnburoI open, the click sends nothing.
    window->BitBtn1->click();
    EXPECT_EQ(stub.connections(), 0) << "no front-office window: nothing";
    QWidget frontOffice;
    // A plain QWidget with that object name, alive until the test ends, is enough for the next
    // click to send.
    frontOffice.setObjectName(QStringLiteral("FOnburoI"));
    stub.answer(200, "OK");
    nvtest::expectPrompt(Kind::Information,
                         QStringLiteral("SMS Gönderim İsteği Operatöre Gönderildi."));
    window->BitBtn1->click();
    EXPECT_EQ(stub.requests().size(), 1u);
    // The window ends with mrOk after the request is handed on.
    EXPECT_EQ(window->result(), nv::forms::mrOk);
}

TEST(SmsTextTest, RunLogNamesFollowTheDayNumberFormula)
{
    struct Case {
        QDateTime at;
        const char *name;
    };
    // The name is SMS, the day number, then the first three digits of the day's fraction. 12:00 is
    // 0.5, giving 500. 86.4 s is exactly a thousandth of a day, so 0:01:26.400 gives 001 and one
    // millisecond less gives 000: the fraction is cut, not rounded.
    const Case cases[] = {
        {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), "SMS36526000.Txt"},
        {QDateTime(QDate(2000, 1, 1), QTime(12, 0)), "SMS36526500.Txt"},
        {QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59, 999)), "SMS36526999.Txt"},
        {QDateTime(QDate(2000, 1, 1), QTime(0, 1, 26, 400)), "SMS36526001.Txt"},
        {QDateTime(QDate(2000, 1, 1), QTime(0, 1, 26, 399)), "SMS36526000.Txt"},
        {nvtest::kSmsNow, "SMS46085212.Txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SmsRunLogName(c.at), c.name) << c.at.toString().toStdString();
    EXPECT_EQ(SmsDailyLogName(QDate(2026, 3, 4)), nvtest::kSmsDailyLog);
}

TEST(SmsTextTest, GatewayCodesAreTheSixteenTwoDigitReplies)
{
    EXPECT_EQ(GatewayCodeText("01"), QStringLiteral("Hatalı Kullanıcı Adı/Parola"));
    EXPECT_EQ(GatewayCodeText("16"), QStringLiteral("User başarıyla eklendi"));
    // Anything but the two-digit codes 01 to 16 yields an empty text: 00, 17, a single digit, a
    // longer number, nothing, or a non-digit.
    for (const char *other : {"00", "17", "1", "150", "", "0x"})
        EXPECT_EQ(GatewayCodeText(other), QString()) << other;
}

TEST(SmsTextTest, ProviderAddressesComeFromTheDeploymentHosts)
{
    nvtest::TempHome home;
    home.writeFile("Deployment.ini", "[SMS]\r\nGateway Host=gw.example\r\n"
                                     "SOAP Host=http://127.0.0.1:81/\r\n");
    // A host without a scheme gets https and the gateway path. A host with a scheme keeps it, and
    // service1.asmx follows the trailing slash. With no URL Post Host the default address is
    // empty.
    EXPECT_EQ(GatewayAddress(), "https://gw.example/com.mobilus");
    EXPECT_EQ(SoapServiceAddress(), "http://127.0.0.1:81/service1.asmx");
    EXPECT_EQ(DefaultUrlPostAddress(), QString());
    EXPECT_EQ(GetService1Soap(true)->client().endpoint(), "http://127.0.0.1:81/service1.asmx");
    EXPECT_EQ(GetService1Soap(true)->client().port, "Service1Soap");
    // An address passed in overrides the deployment's SOAP host.
    EXPECT_EQ(GetService1Soap(false, "https://x/y.asmx")->client().endpoint(), "https://x/y.asmx");
    home.writeFile("Deployment.ini", "[SMS]\r\n");
    // Once the SOAP Host line is gone, the call with no arguments throws nv::Error.
    EXPECT_THROW(GetService1Soap(), nv::Error);
}

TEST(SmsTextTest, TheDeliveryQueryEnvelopeHoldsItsThreeElements)
{
    // The values hold & and <. The envelope must escape them so they read back unchanged, and the
    // method element must sit in kService1Namespace.
    const QString text = Service1Soap::envelope(
        "getSmsDetailFromID", {{"username", "u"}, {"password", "p&"}, {"msgid", "<9>"}});
    const QList<std::pair<QString, QString>> expected = {
        {"username", "u"}, {"password", "p&"}, {"msgid", "<9>"}};
    EXPECT_EQ(children(text.toUtf8(), "getSmsDetailFromID"), expected);
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("getSmsDetailFromID")) {
            EXPECT_EQ(xml.namespaceUri(), QLatin1String(kService1Namespace));
        }
    }
}

// The SMS tests run only on the SQLite backend.
INSTANTIATE_TEST_SUITE_P(Backends, SmsTest, ::testing::Values(nvtest::Backend::SQLite),
                         nvtest::BackendParamName());

} // namespace
