#pragma once
// The sign-in web service: SOAP 1.1 over https, its answers a JSON text inside the result
// element.
#include "platform/net/http_post.h"

#include <QString>

namespace nv::net {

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
