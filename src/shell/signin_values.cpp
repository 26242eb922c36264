/*
 * Keeps one SignInValues for the whole run, reached through sv().
 */
#include "shell/signin_values.h"

namespace nv::shell {

namespace {
SignInValues g_values;
}

SignInValues &sv()
{
    return g_values;
}

void resetSignInValues()
{
    g_values = SignInValues{};
}

int NumberOrZero(const QVariant &value)
{
    bool ok = false;
    // " 12 " reads as 12; "12a" as 0.
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace nv::shell
