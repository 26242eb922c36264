#pragma once
// The reporting tool's start-up: its windows registered by class name, its module hooks and the
// hooks it fills in output's module state (the legacy report window's "Yeni Rapor Formatı").

namespace nv::reporting
{

// Registers the windows and installs the hooks; app/main.cpp and the test main call it.
void RegisterReporting();

} // namespace nv::reporting
