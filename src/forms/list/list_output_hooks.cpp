#include "forms/list/list_output_hooks.h"

namespace nv::forms {

StdAdoHooks &stdAdoHooks()
{
    static StdAdoHooks hooks;
    return hooks;
}

StdAdoOutputHooks &stdAdoOutputHooks()
{
    static StdAdoOutputHooks hooks;
    return hooks;
}

} // namespace nv::forms
