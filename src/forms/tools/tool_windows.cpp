/*
 * Registers the six tool windows with the form registry under their class names, so each can be
 * created by name. A lookup by one of these names finds its class only after RegisterToolWindows
 * has run.
 */
#include "forms/tools/tool_windows.h"

#include "forms/base/form_registry.h"
#include "forms/tools/form_list_window.h"
#include "forms/tools/help_window.h"
#include "forms/tools/lira_conversion.h"
#include "forms/tools/log_window.h"
#include "forms/tools/manual_window.h"
#include "forms/tools/report_form_choice.h"

namespace nv::forms {

void RegisterToolWindows()
{
    RegisterFormClass<TFLog>(QStringLiteral("TFLog"));
    RegisterFormClass<TFHelp>(QStringLiteral("TFHelp"));
    RegisterFormClass<TFManual>(QStringLiteral("TFManual"));
    RegisterFormClass<TFFormList>(QStringLiteral("TFFormList"));
    RegisterFormClass<TFYTLCevir>(QStringLiteral("TFYTLCevir"));
    RegisterFormClass<TFRPFSec>(QStringLiteral("TFRPFSec"));
}

} // namespace nv::forms
