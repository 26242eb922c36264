#include "shell/shell_windows.h"
#include "forms/form_registry.h"
#include "shell/lang_dict_window.h"
#include "shell/login_window.h"
#include "shell/rights_editor.h"
#include "shell/settings_editor.h"

namespace nv::shell {

void RegisterShellWindows()
{
    forms::RegisterFormClass<TFLogin>(QStringLiteral("TFLogin"));
    forms::RegisterFormClass<TFLangDict>(QStringLiteral("TFLangDict"));
    forms::RegisterFormClass<TFYetkiTDev>(QStringLiteral("TFYetkiTDev"));
    forms::RegisterFormClass<TFConfig>(QStringLiteral("TFConfig"));
}

} // namespace nv::shell
