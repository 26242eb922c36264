/*
 * Routes prompt requests to the framework's own windows and registers those windows by name. A
 * password request, and a text request marked required, are answered by the form-based prompts;
 * everything else goes to the handler that was installed before, or to the platform's default
 * answer when there was none.
 */
#include "forms/prompts/prompt_windows.h"

#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/prompts/check_list_pick.h"
#include "forms/prompts/input_prompts.h"
#include "forms/prompts/keypad.h"
#include "forms/prompts/password_change.h"
#include "forms/prompts/password_prompts.h"

namespace nv::forms {

prompt::Answer PromptWindowsAnswer(const prompt::Request &request, const prompt::Handler &next)
{
    if (request.kind == prompt::Kind::Password)
        return PasswordAnswer(request);
    // A text request that is not required falls through to `next`, so only required input goes to
    // the form.
    if (request.kind == prompt::Kind::TextInput && request.required)
        return AskTextAnswer(request);
    return next ? next(request) : prompt::platformAnswer(request);
}

void InstallPromptWindows()
{
    // The current handler is captured once, at install time, and becomes `next` for every later
    // request. Installing twice would chain these windows in front of themselves.
    prompt::setHandler([next = prompt::handler()](const prompt::Request &request) {
        return PromptWindowsAnswer(request, next);
    });
    formHooks().checkSystemPassword = AskSystemPassword;
}

void RegisterPromptWindows()
{
    // Each class is registered under its own class name, so forms can be created later from that
    // string.
    RegisterFormClass<TFBilgiSor>(QStringLiteral("TFBilgiSor"));
    RegisterFormClass<TFRakamGir>(QStringLiteral("TFRakamGir"));
    RegisterFormClass<TFLCSecim>(QStringLiteral("TFLCSecim"));
    RegisterFormClass<TFSifreGir>(QStringLiteral("TFSifreGir"));
    RegisterFormClass<TFSifreD>(QStringLiteral("TFSifreD"));
}

} // namespace nv::forms
