#include "core/values.h"
#include "core/connections.h"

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
    ResetDatabaseChoice();
}

} // namespace nv::core
