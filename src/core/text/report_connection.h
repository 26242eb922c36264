#pragma once
// The connection report SQL runs on: the read-only twin of a connection.
#include "platform/db/connection.h"

namespace nv::core {

// The twin of `FSDM->DB`, `FSDM->DBSetup`, `FSDM->dbNORVANI` or any other connection, made once
// per connection; on PostgreSQL as Deployment.ini [Report Connection] "Login" and "Password"
// when they are given.
db::Connection &ReportConnectionOf(db::Connection &connection);

} // namespace nv::core
