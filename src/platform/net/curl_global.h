#pragma once
// libcurl's global state, set up once for the whole program.

namespace nv::net {

// Initialises libcurl on the first call; later calls do nothing. Throws nv::Error when libcurl
// cannot start.
void ensureCurl();

} // namespace nv::net
