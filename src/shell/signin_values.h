#pragma once
// Values the sign-in sets for the run, beside the data module's own (SignedIn, UserBranchList,
// UserBranchCode, UserBranchCondition in core/values.h). `resetSignInValues()` restores the
// values a run starts with.
#include <QString>
#include <QVariant>

namespace nv::shell {

struct SignInValues
{
    bool WebSignInOn = false;  // the web-service sign-in is used
    bool WebSignedIn = false;  // the user is signed in at the web service
    QString LastUserCode;      // the last user signed in during this run
    QString UserBranchName;
    QString UserCostCentres;
    QString UserSpecialCodes;
    QString UserJobTitle;
    int UserIdNumber = 0;
    QString CurrentDatabaseName;
    bool IndependentReturnOn = false;
};

SignInValues &sv();
void resetSignInValues();

// A number as the sign-in and the access log read one (a branch, a level, an id): an empty or
// unreadable one is 0.
int NumberOrZero(const QVariant &value);

} // namespace nv::shell
