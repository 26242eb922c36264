/*
 * One file-level record sits behind gv(); resetValues restores its defaults and the database
 * choice.
 */
#include "core/data/values.h"
#include "core/data/connections.h"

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
