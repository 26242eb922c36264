#pragma once
// The threads that run background fetches, one fetch at a time each. A PostgreSQL connection a
// worker opened stays open for the next fetch with the same settings until it has been idle a
// while; a fetch that finds every worker busy gets a new one, so no fetch waits for another.
#include <chrono>
#include <memory>

namespace nv::db
{

struct FetchJob;

namespace fetchWorkers
{

// Runs the job on an idle worker (one holding a connection of the job's settings first).
void run(std::shared_ptr<FetchJob> job);
// Cancels what runs, stops every worker and closes its connections; run at the application's
// end (before the database drivers go) and callable before it.
void stopAll();
// How long an idle worker keeps its connection (a minute unless set).
void setIdleTime(std::chrono::milliseconds idle);
std::chrono::milliseconds idleTime();
// Workers running a fetch, and idle workers holding an open connection.
int busyCount();
int keptCount();

} // namespace fetchWorkers
} // namespace nv::db
