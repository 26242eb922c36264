/*
 * One process-wide DataModuleValues, reached through gv and reset to defaults by resetValues.
 */
#include "core/values.h"

namespace nv::core {

namespace {
DataModuleValues g_values;
}

DataModuleValues &gv()
{
    return g_values;
}

void resetValues()
{
    g_values = DataModuleValues();
}

} // namespace nv::core
