#pragma once
// The sign-in web service as the sign-in uses it: its address, request and application id from
// the Login settings, the answers setting WebSignedIn.
#include "platform/net/soap.h"

namespace nv::shell {

// The service's calls, filled from the Login settings; the application id by ActiveModule
// (empty for this program's module).
net::WebService WebSignInService(bool logout);

// The time-outs of the service's calls (the old client's 10 s each unless set). A call ends
// when the read time-out has passed since its request, however the answer keeps coming, and
// refuses an answer over 1 MB.
void setWebSignInOptions(const net::HttpOptions &options);
const net::HttpOptions &webSignInOptions();

// Signs in (out) at the service; true, or nv::Error with the service's description. Success
// sets (clears) WebSignedIn.
bool SignInAtWebService(const QString &user, const QString &password);
bool SignOutAtWebService(const QString &user);
// Signs the typed code out, and the data module's user too when it is another one.
void SignOutTypedAndCurrent(const QString &typed);

} // namespace nv::shell
