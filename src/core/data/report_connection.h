#pragma once
// The connection report SQL runs on: the read-only twin of a connection.
#include "platform/db/connection.h"

namespace nv::core {

// Lets the report twins run one query (`SELECT` or `WITH ... SELECT`) and nothing else; until
// it is installed they run no text at all. Called once at start-up.
void InstallReportQueryCheck();

// The twin of `FSDM->DB`, `FSDM->DBSetup`, `FSDM->dbNORVANI` or any other connection, made once
// per connection; on PostgreSQL as Deployment.ini [Report Connection] "Login" and "Password"
// when they are given.
db::Connection &ReportConnectionOf(db::Connection &connection);

} // namespace nv::core
