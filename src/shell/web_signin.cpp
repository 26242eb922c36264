/*
 * Builds the sign-in web service's description from the Login settings: its address, its request
 * text and an application id chosen by the active module. The sign-in and sign-out calls go
 * through net::WebServiceLogin and net::WebServiceLogout, and their success sets or clears
 * WebSignedIn in sv(). setWebSignInOptions replaces the shared options, and each later call works
 * on a copy of them.
 */
#include "shell/web_signin.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "shell/signin_values.h"

namespace nv::shell {

namespace {
const QString kLogin = QStringLiteral("Login");
const QString kServicePath = QStringLiteral("/SabrovaService/loginService.asmx");
const QString kServiceHost = QStringLiteral("https://giris.norvani.com");

// A function-local static: it is built on first use, and callOptions copies it for each call.
net::HttpOptions &options()
{
    static net::HttpOptions o;
    return o;
}

// An answer of the service is a short envelope.
constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

// The options of one call: the read time-out counts from the request as a whole, so a server
// that trickles cannot hold the window, and a long answer is refused.
net::HttpOptions callOptions()
{
    net::HttpOptions o = options();
    // With readTimeoutMs at 10000, the whole request, answer included, may take at most 10000 ms.
    o.totalTimeoutMs = o.readTimeoutMs;
    o.maxBodyBytes = kMaxAnswerBytes;
    return o;
}

QString applicationId()
{
    // Modules 16 and 1024 share one setting; any other module gets an empty id and reads no
    // setting.
    switch (core::gv().ActiveModule) {
    case 1:
        return core::ReadConfig(kLogin, QStringLiteral("Web Servis HOTEL AppId"), QStringLiteral("3"));
    case 8:
        return core::ReadConfig(kLogin, QStringLiteral("Web Servis POS AppId"), QStringLiteral("7"));
    case 16:
    case 1024:
        return core::ReadConfig(kLogin, QStringLiteral("Web Servis ZEB AppId"), QStringLiteral("9"));
    default:
        return {};
    }
}
} // namespace

net::WebService WebSignInService(bool logout)
{
    const QString kind = logout ? QStringLiteral("Logout") : QStringLiteral("Login");
    net::WebService service;
    service.address =
        core::ReadConfig(kLogin, kind + QStringLiteral(" SOAP URL"), kServiceHost + kServicePath);
    service.request =
        core::ReadConfig(kLogin, kind + QStringLiteral(" Request"),
                         logout ? net::DefaultLogoutRequest() : net::DefaultLoginRequest());
    service.appId = applicationId();
    return service;
}

void setWebSignInOptions(const net::HttpOptions &o)
{
    options() = o;
}

const net::HttpOptions &webSignInOptions()
{
    return options();
}

bool SignInAtWebService(const QString &user, const QString &password)
{
    const bool ok = net::WebServiceLogin(WebSignInService(false), user, password, callOptions());
    if (ok)
        sv().WebSignedIn = true;
    return ok;
}

bool SignOutAtWebService(const QString &user)
{
    const bool ok = net::WebServiceLogout(WebSignInService(true), user, callOptions());
    if (ok)
        sv().WebSignedIn = false;
    return ok;
}

void SignOutTypedAndCurrent(const QString &typed)
{
    SignOutAtWebService(typed);
    // With no data module the current user is empty, so only the typed code is signed out; a code
    // equal to the typed one is not signed out twice.
    const QString current = core::FSDM ? core::FSDM->User : QString();
    if (!current.isEmpty() && current != typed)
        SignOutAtWebService(current);
}

} // namespace nv::shell
