#pragma once
// The windows of the shell in the window registry, opened by class name from the folders below.

namespace nv::shell {

// Registers the sign-in window TFLogin, the dictionary editor TFLangDict, the rights editor
// TFYetkiTDev and the settings editor TFConfig. Called by the program body (and the shell's
// tests).
void RegisterShellWindows();

} // namespace nv::shell
