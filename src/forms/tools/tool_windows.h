#pragma once
// The framework's small tool windows: the change-log viewer, help, manual, form list, the
// TL-YTL conversion and the print template choice.
namespace nv::forms {

// Registers TFLog, TFHelp, TFManual, TFFormList, TFYTLCevir and TFRPFSec by class name.
void RegisterToolWindows();

} // namespace nv::forms
