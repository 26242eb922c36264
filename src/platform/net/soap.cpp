/*
 * Builds SOAP 1.1 requests from templates, posts them and reads the sign-in service's answer.
 * Login and logout fill the service's template with the user, password and application id.
 * PostSoapRequest checks the scheme against the deployment setting and posts through httpPost.
 * readAnswer finds the result element, reads its text as JSON and takes Success and Description
 * from it. A call succeeds only when Success is the JSON boolean true; otherwise nv::Error carries
 * the failure text followed by the service's description.
 */
#include "platform/net/soap.h"

#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/net/answer_reader.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace nv::net {

namespace {

// The address as shown in messages: a password in it is left out.
QString shownAddress(const QString &address)
{
    const QUrl url(address);
    return url.password().isEmpty() ? address : url.toDisplayString(QUrl::RemovePassword);
}

// Its defaults, false and empty, are what any unreadable answer yields.
struct ServiceAnswer
{
    bool success = false;
    QString description;
};

// The text of the first `element` (any namespace) of the answer, read as JSON. A document with
// a DTD, one that is not well-formed, or a result that is no JSON object counts as no result.
ServiceAnswer readAnswer(const QString &answer, QLatin1String element)
{
    AnswerXml xml(answer);
    QString result;
    bool found = false;
    // Reading goes on to the end after the match, so an error anywhere in the document makes the
    // answer count as none.
    while (xml.nextElement()) {
        if (!found && xml.name() == element) {
            result = xml.plainText();
            found = true;
        }
    }
    if (xml.hasError() || !found)
        return {};

    const std::optional<QJsonDocument> json = readAnswerJson(result.toUtf8());
    if (!json || !json->isObject())
        return {};
    const QJsonObject object = json->object();
    const QJsonValue success = object.value(QLatin1String("Success"));
    const QJsonValue description = object.value(QLatin1String("Description"));
    ServiceAnswer out;
    // Only the JSON boolean true counts; the string "true" or the number 1 is a failure.
    out.success = success.isBool() && success.toBool();
    // A number turns into its text (5 gives "5"), null into an empty string; an object or an array
    // is left out.
    if (!description.isObject() && !description.isArray())
        out.description = description.toVariant().toString();
    return out;
}

bool callService(const WebService &service, const QHash<QString, QString> &values,
                 QLatin1String resultElement, const QString &failure, const HttpOptions &options)
{
    const QString answer =
        PostSoapRequest(service.address, FillXmlTemplate(service.request, values), options);
    const ServiceAnswer result = readAnswer(answer, resultElement);
    // The description follows the failure text directly, as in "Web Servis Hata : " followed by
    // the description.
    if (!result.success)
        throw Error(failure + result.description);
    return true;
}

} // namespace

QString XmlEscaped(const QString &text)
{
    // toHtmlEscaped() covers &, <, > and the double quote; the apostrophe is added, so "a'b<"
    // becomes "a&apos;b&lt;".
    return text.toHtmlEscaped().replace(u'\'', QLatin1String("&apos;"));
}

QString FillXmlTemplate(const QString &text, const QHash<QString, QString> &values)
{
    // Only upper-case letters between brackets match: "[USER]" does, "[user]" does not.
    static const QRegularExpression placeholder(QStringLiteral("\\[([A-Z]+)\\]"));
    QString out;
    qsizetype done = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const auto value = values.constFind(m.captured(1));
        // `done` stays where it was, so the unmatched placeholder is copied later with the text
        // around it.
        if (value == values.constEnd())
            continue;
        // The text before the placeholder is copied unchanged and the value is never scanned
        // again.
        out += QStringView(text).mid(done, m.capturedStart() - done);
        out += XmlEscaped(*value);
        done = m.capturedEnd();
    }
    out += QStringView(text).mid(done);
    return out;
}

// The content goes in as given, so it must end its own last line; the default templates end in
// CRLF.
QString SoapEnvelope(const QString &content)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
                          "  <soap:Body>\r\n") +
           content + QStringLiteral("  </soap:Body>\r\n</soap:Envelope>");
}

QString PostSoapRequest(const QString &address, const QString &text, const HttpOptions &options)
{
    const QString scheme = QUrl(address).scheme().toLower();
    const bool plainHttp =
        deploymentValue(QStringLiteral("Login"), QStringLiteral("Plain HTTP Allowed")) == "1";
    if (scheme != QLatin1String("https") && !(plainHttp && scheme == QLatin1String("http")))
        throw Error(QStringLiteral("Web servis adresi https olmalıdır. URL:") +
                    shownAddress(address));

    const HttpReply reply =
        httpPost(address, text.toUtf8(), "text/xml; charset=utf-8", options, plainHttp);
    // Status 0 means no status line came, so that case is left to the error check below; a status
    // other than 200 throws the generic message even when an error is also set.
    if (reply.status != 0 && reply.status != 200)
        throw Error(QStringLiteral("İşlem gerçekleştirilemedi. URL:") + shownAddress(address));
    if (!reply.error.isEmpty())
        throw Error(reply.error);
    return QString::fromUtf8(reply.body);
}

QString DefaultLoginRequest()
{
    return SoapEnvelope(QStringLiteral("    <Login xmlns=\"http://tempuri.org/\">\r\n"
                                       "      <kullaniciadi>[USER]</kullaniciadi>\r\n"
                                       "      <sifre>[PSWD]</sifre>\r\n"
                                       "      <uygulamaid>[APPID]</uygulamaid>\r\n"
                                       "    </Login>\r\n"));
}

QString DefaultLogoutRequest()
{
    return SoapEnvelope(QStringLiteral("    <LogOut xmlns=\"http://tempuri.org/\">\r\n"
                                       "      <kullaniciadi>[USER]</kullaniciadi>\r\n"
                                       "      <uygulamaid>[APPID]</uygulamaid>\r\n"
                                       "    </LogOut>\r\n"));
}

bool WebServiceLogin(const WebService &service, const QString &user, const QString &password,
                     const HttpOptions &options)
{
    // The password is filled in only here; logout's template gets the user and the application id.
    return callService(service,
                       {{QStringLiteral("USER"), user},
                        {QStringLiteral("PSWD"), password},
                        {QStringLiteral("APPID"), service.appId}},
                       QLatin1String("LoginResult"),
                       QStringLiteral("Sisteme Giriş Yapılamadı.\r\nWeb Servis Hata : "), options);
}

bool WebServiceLogout(const WebService &service, const QString &user, const HttpOptions &options)
{
    return callService(service,
                       {{QStringLiteral("USER"), user}, {QStringLiteral("APPID"), service.appId}},
                       QLatin1String("LogOutResult"),
                       QStringLiteral("Sisteme Çıkış Yapılamadı.\r\nWeb Servis Hata :"), options);
}

} // namespace nv::net
