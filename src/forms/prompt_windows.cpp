/*
 * Sends each required text-input prompt to the TFBilgiSor window and every other request to the
 * handler installed before, or to the platform's answer when there was none. It also registers the
 * three prompt windows by class name.
 */
#include "forms/prompt_windows.h"

#include "forms/check_list_pick.h"
#include "forms/form_registry.h"
#include "forms/input_prompts.h"
#include "forms/keypad.h"

namespace nv::forms {

prompt::Answer PromptWindowsAnswer(const prompt::Request &request, const prompt::Handler &next)
{
    if (request.kind == prompt::Kind::TextInput && request.required)
        return AskTextAnswer(request);
    return next ? next(request) : prompt::platformAnswer(request);
}

void InstallPromptWindows()
{
    prompt::setHandler([next = prompt::handler()](const prompt::Request &request) {
        return PromptWindowsAnswer(request, next);
    });
}

void RegisterPromptWindows()
{
    RegisterFormClass<TFBilgiSor>(QStringLiteral("TFBilgiSor"));
    RegisterFormClass<TFRakamGir>(QStringLiteral("TFRakamGir"));
    RegisterFormClass<TFLCSecim>(QStringLiteral("TFLCSecim"));
}

} // namespace nv::forms
