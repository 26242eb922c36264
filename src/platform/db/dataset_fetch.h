#pragma once
// The background fetch of a dataset: a worker thread (fetch_workers.h) with a connection of its
// own reads the rows and hands them to the GUI thread in chunks through a bounded queue.
#include "platform/db/connection.h"
#include "platform/db/postgres/pg_statement.h"
#include "platform/db/row_source.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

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
    bool userText = false; // read in a read-only transaction that is undone, as the twin's
    // The dataset's fields are the statement's columns: dates may come unmade (WallTime), and
    // the dataset makes them as it takes the rows.
    bool datesUnmade = false;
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
    bool stopped = false; // cancelled with a reason: the dataset is told it as the fetch's error
    bool ended = false; // the worker is done with the job: nothing of it calls the dataset again
    QString error;
    int rowsRead = 0;

    // How the GUI thread stops the statement running in the worker.
    postgres::CancelHandle pgCancel;
    void *sqliteHandle = nullptr; // under `lock`

    // Chunks the worker may have waiting before it waits itself.
    static constexpr size_t maxQueued = 8;

    // On the worker: reads the rows on `c`, opened with the settings when there is none yet
    // (a session that dropped while it was kept is opened again once).
    void run(std::unique_ptr<Connection> &c);
    // Whether the connection is fit for the next fetch of the same settings.
    static bool restsForNextFetch(Connection &c);
    // Takes back what the fetch changed in the session (its settings, locks, prepared
    // statements), before the session serves another; false when it could not.
    static bool resetForNextFetch(Connection &c);
    void finish();
    // Stops the fetch; with a reason the dataset still hears its end, with the reason as its
    // error.
    void cancel(const QString &reason = {});
    // Until the worker is done with the job.
    void waitEnded();

private:
    void read(Connection &c, const std::function<void(std::vector<ResultColumn>)> &giveColumns,
              const std::function<bool(std::vector<QVariant> &&)> &take);
    void throwIfCancelled();
};

} // namespace nv::db
