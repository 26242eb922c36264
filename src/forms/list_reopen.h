#pragma once
// A list that failed on a lost connection: the connection is closed and the list opened again,
// which connects anew.
namespace nv::core {
class TDDSet;
}

namespace nv::forms {

// Closes the list's connection (the main one when it has none) and opens the list again; the
// failure of that opening goes to the caller.
void ReopenAfterLostConnection(core::TDDSet &list);

} // namespace nv::forms
