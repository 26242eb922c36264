#pragma once
// The background fetch of a dataset: a worker thread with its own connection reads the rows and
// hands them to the GUI thread in chunks through a bounded queue.
#include "platform/db/connection.h"
#include "platform/db/postgres/pg_statement.h"
#include "platform/db/row_source.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace nv::db
{

struct FetchJob {
    // Set by the GUI thread before the start.
    Connection::Settings settings;
    QString sql;
    Params params;
    int chunk = 1000;
    int maxRows = 0;
    int number = 0;
    QObject *target = nullptr; // the dataset; queued calls to it are dropped when it goes
    std::function<void(int)> deliver; // posts the drain to the GUI thread

    std::mutex lock;
    std::condition_variable changed;
    bool columnsReady = false;
    std::vector<ResultColumn> columns;
    std::deque<std::vector<std::vector<QVariant>>> chunks;
    bool drainPosted = false;
    bool done = false;
    bool cancelled = false;
    QString error;
    int rowsRead = 0;

    // How the GUI thread stops the statement running in the worker.
    postgres::CancelHandle pgCancel;
    void *sqliteHandle = nullptr; // under `lock`

    std::thread worker;

    // Chunks the worker may have waiting before it waits itself.
    static constexpr size_t maxQueued = 8;

    void run();
    void cancel();
};

} // namespace nv::db
