/*
 * Closes the list and its connection, or the main connection, then reopens the list so it
 * reconnects.
 */
#include "forms/list_reopen.h"

#include "core/ddset.h"
#include "core/fsdm.h"

namespace nv::forms {

void ReopenAfterLostConnection(core::TDDSet &list)
{
    db::Connection *c = list.connection() ? list.connection() : &core::MainConnection();
    list.close();
    c->close();
    list.open();
}

} // namespace nv::forms
