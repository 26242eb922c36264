/*
 * Datasets without a connection use FSDM's DB, or null while FSDM is null.
 */
#include "core/ddset.h"

#include "core/fsdm.h"

namespace nv::core {

db::Connection *TDDSet::defaultConnection()
{
    return FSDM ? FSDM->DB : nullptr;
}

} // namespace nv::core
