#pragma once
// Registers the windows of the output folder with the window registry.
namespace nv::output
{

void RegisterOutputWindows();

} // namespace nv::output
