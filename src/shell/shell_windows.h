#pragma once
// The windows of the shell in the window registry, opened by class name from the folders below.

namespace nv::shell {

// Registers the sign-in window TFLogin and the dictionary editor TFLangDict. Called by the program body (and the shell's tests).
void RegisterShellWindows();

} // namespace nv::shell
