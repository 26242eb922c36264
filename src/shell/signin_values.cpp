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

} // namespace nv::shell
