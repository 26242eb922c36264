#pragma once
// The sign-in web service: SOAP 1.1 over https, its answers a JSON text inside the result
// element.
#include "platform/net/http_post.h"

#include <QHash>
#include <QString>

namespace nv::net {

// Escaped for element text and for attribute values in either quote.
QString XmlEscaped(const QString &text);
// Puts the values, XML-escaped, in place of their "[NAME]" placeholders (every occurrence) in
// one pass, so a value that holds a placeholder's text stays as typed. A placeholder without a
// value stays as written.
QString FillXmlTemplate(const QString &text, const QHash<QString, QString> &values);
// A SOAP 1.1 envelope around the body's content.
QString SoapEnvelope(const QString &content);

// Posts `text` as "text/xml" in UTF-8 and returns the answer's text. Throws nv::Error with
// libcurl's reason when the call fails, and "İşlem gerçekleştirilemedi. URL:" + address for a
// status other than 200. An http address is refused before anything is sent unless
// Deployment.ini allows it (Login / "Plain HTTP Allowed" = "1").
QString PostSoapRequest(const QString &address, const QString &text,
                        const HttpOptions &options = {});

// One call of the service: its address, the request template with "[USER]", "[PSWD]" and
// "[APPID]" in it, and the application id.
struct WebService
{
    QString address;
    QString request;
    QString appId;
};

// The templates used when the settings hold none.
QString DefaultLoginRequest();
QString DefaultLogoutRequest();

// Signs `user` in (out) at the service: true, or nv::Error with the service's description.
bool WebServiceLogin(const WebService &service, const QString &user, const QString &password,
                     const HttpOptions &options = {});
bool WebServiceLogout(const WebService &service, const QString &user,
                      const HttpOptions &options = {});

} // namespace nv::net
