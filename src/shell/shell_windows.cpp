/*
 * Adds each shell window class to the form registry under a string equal to its class name, so the
 * rest of the program can open any of these windows by that name alone.
 */
#include "shell/shell_windows.h"
#include "forms/base/form_registry.h"
#include "shell/company_list.h"
#include "shell/company_login.h"
#include "shell/database_choice.h"
#include "shell/lang_dict_window.h"
#include "shell/login_window.h"
#include "shell/rights_editor.h"
#include "shell/settings_editor.h"

namespace nv::shell {

// Each call pairs a template class with a string spelled the same, so a lookup by that string
// builds that class.
void RegisterShellWindows()
{
    forms::RegisterFormClass<TFLogin>(QStringLiteral("TFLogin"));
    forms::RegisterFormClass<TFLangDict>(QStringLiteral("TFLangDict"));
    forms::RegisterFormClass<TFYetkiTDev>(QStringLiteral("TFYetkiTDev"));
    forms::RegisterFormClass<TFConfig>(QStringLiteral("TFConfig"));
    forms::RegisterFormClass<TFDYSec>(QStringLiteral("TFDYSec"));
    forms::RegisterFormClass<TFLogin2>(QStringLiteral("TFLogin2"));
    forms::RegisterFormClass<TFSIRKETLER>(QStringLiteral("TFSIRKETLER"));
}

} // namespace nv::shell
