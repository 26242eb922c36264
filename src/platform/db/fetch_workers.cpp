#include "platform/db/fetch_workers.h"

#include "platform/db/dataset_fetch.h"

#include <QCoreApplication>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace nv::db::fetchWorkers
{

namespace
{

using Clock = std::chrono::steady_clock;

// Idle workers beyond this many stop, the longest idle first.
constexpr int kMaxIdle = 4;

struct Worker {
    std::thread thread;
    // Under the pool's lock.
    std::shared_ptr<FetchJob> job; // given, not yet finished
    bool stop = false;
    bool ended = false;         // the thread is about to return
    bool holdsConnection = false;
    Connection::Settings settings; // of the connection held
    Clock::time_point idleSince = Clock::now();
};

// Whether a session opened with `a` serves a fetch of `b`: the time-outs are not the session's
// (the command time-out is set for each statement).
bool sameSession(const Connection::Settings &a, const Connection::Settings &b)
{
    return a.connectionString == b.connectionString && a.reportTwin == b.reportTwin
           && a.login == b.login && a.password == b.password;
}

class Pool
{
public:
    ~Pool() { stopAll(); }

    void run(std::shared_ptr<FetchJob> job)
    {
        std::vector<std::thread> finished;
        {
            std::lock_guard<std::mutex> g(m_lock);
            takeEnded(finished);
            if (!m_cleanupSet) {
                // Before QCoreApplication's end takes the database drivers with it.
                qAddPostRoutine([] { pool().stopAll(); });
                m_cleanupSet = true;
            }
            Worker *chosen = nullptr;
            for (auto &w : m_workers) {
                if (w->job || w->stop || w->ended)
                    continue;
                if (w->holdsConnection && sameSession(w->settings, job->settings)) {
                    chosen = w.get();
                    break;
                }
                if (!w->holdsConnection && !chosen)
                    chosen = w.get();
            }
            if (!chosen) {
                m_workers.push_back(std::make_unique<Worker>());
                chosen = m_workers.back().get();
                chosen->job = std::move(job);
                chosen->thread = std::thread([this, chosen] { loop(*chosen); });
            } else {
                chosen->job = std::move(job);
            }
        }
        m_wake.notify_all();
        for (auto &t : finished)
            t.join();
    }

    void stopAll()
    {
        std::list<std::unique_ptr<Worker>> workers;
        std::vector<std::shared_ptr<FetchJob>> running;
        {
            std::lock_guard<std::mutex> g(m_lock);
            for (auto &w : m_workers) {
                w->stop = true;
                if (w->job)
                    running.push_back(w->job);
            }
            workers.swap(m_workers);
            m_cleanupSet = false;
        }
        m_wake.notify_all();
        for (const auto &job : running)
            job->cancel(QStringLiteral("program kapanıyor"));
        // A job given meanwhile runs cancelled and ends; each worker closes its connection.
        for (auto &w : workers)
            if (w->thread.joinable())
                w->thread.join();
    }

    void setIdleTime(std::chrono::milliseconds idle)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_idle = idle;
        }
        m_wake.notify_all();
    }

    std::chrono::milliseconds idleTime()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_idle;
    }

    int count(bool busy)
    {
        std::lock_guard<std::mutex> g(m_lock);
        int n = 0;
        for (const auto &w : m_workers)
            if (!w->ended
                && (busy ? w->job != nullptr : !w->job && !w->stop && w->holdsConnection))
                ++n;
        return n;
    }

    static Pool &pool()
    {
        static Pool p;
        return p;
    }

private:
    // Under the lock: the threads of workers that ended, to be joined outside it.
    void takeEnded(std::vector<std::thread> &threads)
    {
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if ((*it)->ended) {
                threads.push_back(std::move((*it)->thread));
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Under the lock: the idle workers past the limit are told to stop, the longest idle first;
    // whether any was.
    bool trimIdle()
    {
        for (bool any = false;; any = true) {
            int idle = 0;
            Worker *oldest = nullptr;
            for (auto &w : m_workers) {
                if (w->job || w->stop || w->ended)
                    continue;
                ++idle;
                if (!oldest || w->idleSince < oldest->idleSince)
                    oldest = w.get();
            }
            if (idle <= kMaxIdle || !oldest)
                return any;
            oldest->stop = true;
        }
    }

    void loop(Worker &w)
    {
        // Made, used and closed on this thread only.
        std::unique_ptr<Connection> connection;
        std::unique_lock<std::mutex> g(m_lock);
        for (;;) {
            if (!w.job) {
                const Clock::time_point until = w.idleSince + m_idle;
                if (w.stop || Clock::now() >= until) {
                    w.stop = true; // no job is given to it from here on
                    break;
                }
                m_wake.wait_until(g, until);
                continue;
            }
            const std::shared_ptr<FetchJob> job = w.job;
            g.unlock();
            job->run(connection);
            // Only a PostgreSQL session back at rest is kept; SQLite opens in no time and a
            // file replaced meanwhile is read anew.
            if (connection && !FetchJob::restsForNextFetch(*connection))
                connection.reset();
            g.lock();
            w.holdsConnection = connection != nullptr;
            w.settings = job->settings;
            w.idleSince = Clock::now();
            w.job.reset();
            const bool trimmed = trimIdle();
            g.unlock();
            if (trimmed)
                m_wake.notify_all();
            // Told last: the worker is idle again before the one waiting for the job goes on.
            job->finish();
            // Nothing the fetch left in the session reaches the next one (a job given
            // meanwhile waits for this).
            if (connection && !FetchJob::resetForNextFetch(*connection))
                connection.reset();
            g.lock();
            w.holdsConnection = connection != nullptr;
        }
        g.unlock();
        connection.reset();
        g.lock();
        w.holdsConnection = false;
        w.ended = true;
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::list<std::unique_ptr<Worker>> m_workers;
    std::chrono::milliseconds m_idle{60000};
    bool m_cleanupSet = false;
};

} // namespace

void run(std::shared_ptr<FetchJob> job)
{
    Pool::pool().run(std::move(job));
}

void stopAll()
{
    Pool::pool().stopAll();
}

void setIdleTime(std::chrono::milliseconds idle)
{
    Pool::pool().setIdleTime(idle);
}

std::chrono::milliseconds idleTime()
{
    return Pool::pool().idleTime();
}

int busyCount()
{
    return Pool::pool().count(true);
}

int keptCount()
{
    return Pool::pool().count(false);
}

} // namespace nv::db::fetchWorkers
