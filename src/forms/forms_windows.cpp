// The windows of every room of the forms folder, registered by class name.
#include "forms/base/form_registry.h"
#include "forms/documents/documents_dialog.h"
#include "forms/list/constants_window.h"
#include "forms/list/field_chooser.h"
#include "forms/list/grid_filter_sql.h"
#include "forms/list/std_list_window.h"
#include "forms/opening/form_opener.h"
#include "forms/prompts/message_box.h"
#include "forms/prompts/prompt_windows.h"
#include "forms/prompts/simple_form.h"
#include "forms/prompts/wait_window.h"
#include "forms/tools/tool_windows.h"

namespace nv::forms {

// Registers the window classes under their class names and also installs the form opener and the
// server-mode filter.
void RegisterFormsWindows()
{
    RegisterFormClass<TFBekle>(QStringLiteral("TFBekle"));
    RegisterFieldChooserWindows();
    RegisterFormClass<TFConfirmMsgForm>(QStringLiteral("TFConfirmMsgForm"));
    InstallFormOpener();
    InstallServerModeFilter();
    RegisterFormClass<TFSimple>(QStringLiteral("TFSimple"));
    RegisterFormClass<TFStdDev>(QStringLiteral("TFStdDev"));
    RegisterConstantsWindow();
    // Adds TFStdBelge, TFBelge and TFStdBelgeTara, the names that CreateForm takes for the
    // documents and scan windows.
    RegisterDocumentWindows();
    RegisterPromptWindows();
    RegisterToolWindows();
}

} // namespace nv::forms
