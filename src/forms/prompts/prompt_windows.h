#pragma once
// The framework's windows behind the prompt seam: a password is asked in TFSifreGir, a required
// text in TFBilgiSor. Installed by the program after the message box; other requests go on to
// the handler that was there before.
#include "platform/ui/prompt.h"

namespace nv::forms {

// The answer of the prompt windows, or of `next` for a request they do not show.
prompt::Answer PromptWindowsAnswer(const prompt::Request &request, const prompt::Handler &next);
// Puts the prompt windows in front of the installed handler, and the system password prompt
// behind the forms layer's CheckSystemPassword.
void InstallPromptWindows();

// Registers the prompt windows (RegisterFormsWindows calls it).
void RegisterPromptWindows();

} // namespace nv::forms
