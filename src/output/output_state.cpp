#include "output/output_state.h"

namespace nv::output {

namespace {
OutputState g_state;
} // namespace

OutputState &outputState()
{
    return g_state;
}

void resetOutputState()
{
    g_state = OutputState();
}

} // namespace nv::output
