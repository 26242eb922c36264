/*
 * Runs a dataset's query on a worker thread and streams the rows back to the GUI thread in chunks.
 * FetchJob::run reads on its own connection and packs rows into chunks of job->chunk. It queues
 * them under job->lock, blocks while maxQueued are waiting, and posts one drain at a time through
 * deliver. On the GUI thread startFetch waits for the columns and the first chunk before it
 * returns, takeFetched drains the queue into rows, and stopFetch cancels the job and waits for it.
 * done marks the worker's last chunk, and ended, set by finish, that the worker has let go of the
 * job.
 */
#include "platform/db/dataset_fetch.h"

#include "platform/db/dataset.h"
#include "platform/db/fetch_workers.h"
#include "platform/db/local_dates.h"
#include "platform/db/sqlite/sqlite_support.h"

#include <QMetaObject>
#include <libpq-fe.h>

namespace nv::db
{

void FetchJob::run(std::unique_ptr<Connection> &c)
{
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(size_t(chunk));
    // Publishes the result's columns under the lock for startFetch to build fields from.
    auto giveColumns = [this](std::vector<ResultColumn> cols) {
        std::lock_guard<std::mutex> g(lock);
        columns = std::move(cols);
        columnsReady = true;
    };
    // Hands the rows so far on; false once the fetch is cancelled (a stopped one still tells
    // its end).
    auto hand = [this, &rows](bool last) {
        std::unique_lock<std::mutex> g(lock);
        if (!last)
            changed.wait(g, [this] { return cancelled || chunks.size() < maxQueued; });
        // A cancelled fetch drops its rows, except on the final hand of a stop with a reason,
        // which still marks done so the dataset hears the end.
        if (cancelled && !(last && stopped))
            return false;
        // An empty chunk is queued only while no columns are published, so a query with no rows
        // still wakes startFetch.
        if (!rows.empty() || !columnsReady) {
            rowsRead += int(rows.size());
            chunks.push_back(std::move(rows));
            columnsReady = true;
        }
        rows = {};
        rows.reserve(size_t(chunk));
        if (last)
            done = true;
        // At most one drain is queued at a time; takeFetched clears drainPosted, so the next hand
        // posts again.
        const bool post = !drainPosted;
        drainPosted = true;
        g.unlock();
        changed.notify_all();
        if (post)
            deliver(number);
        return true;
    };
    auto take = [&](std::vector<QVariant> &&row) {
        rows.push_back(std::move(row));
        // Returns false to stop reading. Example: with a chunk of 1000, rows 1 to 999 return true
        // at once, and row 1000 hands the chunk on and returns hand's answer.
        return int(rows.size()) < chunk || hand(false);
    };
    try {
        for (int attempt = 0;; ++attempt) {
            try {
                if (!c) {
                    c = std::make_unique<Connection>();
                    c->applySettings(settings);
                }
                c->open();
                read(*c, giveColumns, take);
                break;
            } catch (const DbError &e) {
                if (e.kind() != ErrorKind::ConnectionLost)
                    throw;
                // A session gone before a row was handed on (a kept one that dropped while it
                // waited) is opened again and the statement sent once more: the rows so far
                // were read inside a transaction that ended with it.
                c.reset();
                rows.clear();
                // Only the first attempt, with nothing handed on yet, is retried; a drop after the
                // first chunk fails the fetch.
                if (attempt > 0 || rowsRead > 0)
                    throw;
                throwIfCancelled();
            }
        }
    } catch (const std::exception &e) {
        // A failure becomes the job's error unless the fetch was cancelled; the final hand below
        // still runs.
        std::lock_guard<std::mutex> g(lock);
        if (!cancelled)
            error = QString::fromUtf8(e.what());
    }
    hand(true);
    // Set again here because hand(true) returns early on a plain cancel, and startFetch's wait
    // must still end.
    std::lock_guard<std::mutex> g(lock);
    done = true;
    columnsReady = true;
    changed.notify_all();
}

void FetchJob::read(Connection &c,
                    const std::function<void(std::vector<ResultColumn>)> &giveColumns,
                    const std::function<bool(std::vector<QVariant> &&)> &take)
{
    if (c.backend() == Backend::PostgreSQL) {
        postgres::StatementOptions o;
        // A statement of the twin, or one with a user's text, reads only and is undone; one
        // of the connection's own commits.
        o.readOnly = settings.reportTwin || userText;
        o.reportQuery = settings.reportTwin;
        o.maxRows = maxRows;
        // The server cursor pages by the chunk size, and pgCancel lets cancel() stop the statement
        // from the GUI thread.
        o.cursorRows = chunk;
        o.timeoutSeconds = settings.commandTimeout;
        o.cancel = &pgCancel;
        o.datesUnmade = datesUnmade;
        throwIfCancelled();
        postgres::streamStatement(postgres::connectionOf(c.qsql()), sql,
                                  bindValues(Backend::PostgreSQL, params), o, giveColumns, take);
        return;
    }
    {
        // The SQLite handle is published under the lock so that cancel can interrupt it; a cancel
        // that came first ends the read here.
        std::lock_guard<std::mutex> g(lock);
        if (cancelled)
            throw Error(QString());
        sqliteHandle = sqlite::rawHandle(c.qsql());
    }
    // Forget clears the handle on every exit, so cancel never interrupts a connection the job has
    // stopped using.
    struct Forget {
        FetchJob *job;
        ~Forget()
        {
            std::lock_guard<std::mutex> g(job->lock);
            job->sqliteHandle = nullptr;
        }
    } forget{this};
    auto source = c.openRows(sql, params, true);
    source->readForDataSet(datesUnmade);
    giveColumns(source->columns());
    int read = 0;
    // maxRows 0 means no limit; with 500 the read stops after the 500th row.
    while ((maxRows == 0 || read < maxRows) && source->next()) {
        ++read;
        if (!take(source->takeValues()))
            break;
    }
}

void FetchJob::throwIfCancelled()
{
    std::lock_guard<std::mutex> g(lock);
    if (cancelled)
        throw Error(QString());
}

bool FetchJob::restsForNextFetch(Connection &c)
{
    // Only an open PostgreSQL session that is connected and outside any transaction is kept for
    // the next fetch.
    if (c.backend() != Backend::PostgreSQL || !c.isOpen())
        return false;
    pg_conn *conn = postgres::connectionOf(c.qsql());
    return conn && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
}

bool FetchJob::resetForNextFetch(Connection &c)
{
    // Any exception from the reset is reported as false.
    try {
        c.resetSession();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void FetchJob::finish()
{
    {
        std::lock_guard<std::mutex> g(lock);
        ended = true;
    }
    changed.notify_all();
}

void FetchJob::waitEnded()
{
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [this] { return ended; });
}

void FetchJob::cancel(const QString &reason)
{
    {
        std::lock_guard<std::mutex> g(lock);
        cancelled = true;
        // A reason is kept only if no error is set yet, and it makes the cancel a stop that still
        // reports done.
        if (!reason.isEmpty() && error.isEmpty()) {
            stopped = true;
            error = reason;
        }
        // Interrupted under the lock, the same lock under which read clears sqliteHandle.
        sqlite::interruptRaw(sqliteHandle);
    }
    pgCancel.cancel();
    changed.notify_all();
}

// --- DataSet ---------------------------------------------------------------------------------

bool DataSet::fetching() const
{
    return m_fetch != nullptr;
}

void DataSet::startFetch(Connection *c, const QString &sql, const Params &params)
{
    // Each fetch gets a new number, and takeFetched ignores drains carrying another number, such
    // as those still queued from an earlier fetch.
    auto job = std::make_shared<FetchJob>();
    job->settings = c->settings();
    job->sql = sql;
    job->params = params;
    job->chunk = m_fetchChunk;
    job->maxRows = m_maxRecords;
    job->number = ++m_fetchNo;
    job->userText = m_userText;
    // With no field definitions the fields follow the columns, so dates may arrive unmade and are
    // made as rows are taken.
    job->datesUnmade = m_fieldDefs.empty();
    QPointer<DataSet> self(this);
    // deliver queues takeFetched on the dataset's thread, and the QPointer drops the call if the
    // dataset has been destroyed.
    job->deliver = [self, raw = this](int number) {
        QMetaObject::invokeMethod(raw, [self, number] {
            if (self)
                self->takeFetched(number);
        }, Qt::QueuedConnection);
    };
    fetchWorkers::run(job);

    // The fields and the first chunk (or the end, or the failure) before open returns.
    std::vector<std::vector<QVariant>> first;
    {
        std::unique_lock<std::mutex> g(job->lock);
        // Blocks the GUI thread until the first chunk or the end; the notify below tells a waiting
        // worker that a chunk left the queue.
        job->changed.wait(g, [&] { return job->done || !job->chunks.empty(); });
        if (!job->chunks.empty()) {
            first = std::move(job->chunks.front());
            job->chunks.pop_front();
        }
    }
    job->changed.notify_all();
    QString error;
    {
        std::lock_guard<std::mutex> g(job->lock);
        error = job->error;
    }
    // An error fails the open only when no rows came; waitEnded holds on until the worker is
    // through with the job.
    if (!error.isEmpty() && first.empty()) {
        job->waitEnded();
        throw DbError(ErrorKind::Other, error);
    }
    m_rows.clear();
    m_deletedRows.clear();
    m_filteredOut.clear();
    m_tableInfo.reset();
    m_fetchError.clear();
    {
        std::lock_guard<std::mutex> g(job->lock);
        // A buffered row source over the columns lets readFields define the fields, and it is
        // reset once they exist.
        m_query = bufferedRowSource(job->columns, {});
    }
    try {
        readFields();
        checkLookupDefinitions();
    } catch (...) {
        m_fields.clear();
        m_query.reset();
        job->cancel();
        job->waitEnded();
        throw;
    }
    m_query.reset();
    // The width is taken before the rows are moved from (the first row goes first).
    const size_t width = first.empty() ? 0 : first.front().size();
    const bool sameOrder = width > 0 && fieldsInColumnOrder(width);
    m_rows.reserve(first.size());
    // Each row is moved whole only when it has the first row's width and the fields follow the
    // column order.
    for (auto &values : first)
        m_rows.push_back(rowOf(std::move(values), sameOrder && values.size() == width));
    finishRowsRead();
    m_fetch = job;
    finishOpen();
    // finishOpen can replace or clear m_fetch, so progress is sent only while the same job is
    // running.
    if (m_fetch == job)
        Q_EMIT fetchProgress(int(m_rows.size()), int(m_rows.size()) + job->chunk);
}

// Builds a row in field order from values in column order. In the same order the vector is moved
// and padded or cut to the field count. Otherwise each field takes the value at its m_column, and
// -1 or a column past the row leaves it null. Example: fields with m_column 2, 0, -1 over [a, b,
// c] give [c, a, null].
DataSet::Row DataSet::rowOf(std::vector<QVariant> &&values, bool sameOrder)
{
    Row r;
    r.id = m_nextRowId++;
    if (sameOrder) {
        r.values = std::move(values);
        r.values.resize(m_fields.size());
        return r;
    }
    r.values.resize(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const int col = m_fields[i]->m_column;
        if (col >= 0 && size_t(col) < values.size())
            r.values[i] = std::move(values[size_t(col)]);
    }
    return r;
}

bool DataSet::fieldsInColumnOrder(size_t columns) const
{
    // Fields must sit at their own column index, and any extra fields must have no column: with 3
    // columns, fields 0, 1, 2, -1 pass, and 0, 2, 1 fail.
    if (m_fields.size() < columns)
        return false;
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->m_column != (i < columns ? int(i) : -1))
            return false;
    return true;
}

void DataSet::appendFetched(std::vector<std::vector<QVariant>> &&rows)
{
    std::vector<Row> added;
    added.reserve(rows.size());
    bool calculated = false;
    for (const auto &f : m_fields)
        calculated = calculated || f->calculated || f->lookup;
    // Filtering applies only with a non-blank filter text or a filter hook.
    const bool filtering = m_filtered && (!m_filterText.trimmed().isEmpty() || onFilterRecord);
    const size_t width = rows.empty() ? 0 : rows.front().size();
    const bool sameOrder = width > 0 && fieldsInColumnOrder(width);
    // Only these kinds ever change a value read; the others stay as the driver gave them.
    std::vector<char> convert(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const FieldKind k = m_fields[i]->dataType();
        convert[i] = isDateKind(k) || isIntegerKind(k) || isFloatKind(k) || k == FieldKind::Boolean;
    }
    LocalDates dates;
    for (auto &values : rows) {
        // Each value of a converting kind is normalized in place, sharing one LocalDates across
        // the chunk.
        Row r = rowOf(std::move(values), sameOrder && values.size() == width);
        for (size_t i = 0; i < r.values.size(); ++i)
            if (convert[i])
                normalizeInPlace(m_fields[i]->dataType(), r.values[i], dates);
        r.asStored = true;
        if (calculated || filtering) {
            // The new row stands in as the current row through m_rowOverride, so lookups,
            // calculated fields and the filter read and write it. Reset clears the pointer on
            // every exit, including continue and exceptions.
            m_rowOverride = &r;
            struct Reset {
                Row *&p;
                ~Reset() { p = nullptr; }
            } reset{m_rowOverride};
            fillLookups(r);
            if (calculated && onCalcFields)
                onCalcFields(*this);
            if (filtering && !passesFilter()) {
                // Filtered-out rows are kept in m_filteredOut and never reach views.
                m_filteredOut.push_back(std::move(r));
                continue;
            }
        }
        added.push_back(std::move(r));
    }
    if (added.empty())
        return;
    const int first = int(m_rows.size());
    const int last = first + int(added.size()) - 1;
    if (!controlsDisabled())
        Q_EMIT rowsAboutToBeAppended(first, last);
    // Room for several chunks at a time, not a reallocation of every row at each.
    if (m_rows.capacity() < m_rows.size() + added.size())
        m_rows.reserve(m_rows.size() + std::max(m_rows.size() / 2, added.size() * 16));
    // The reserve above grows by the larger of half the current rows and sixteen times the chunk:
    // 10000 rows plus a chunk of 1000 reserve room for 26000.
    for (auto &r : added)
        m_rows.push_back(std::move(r));
    // The first appended rows put a cursor with no row on row 0.
    if (m_cursor < 0) {
        m_cursor = 0;
        m_eof = false;
    }
    if (!controlsDisabled())
        Q_EMIT rowsAppended(first, last);
}

void DataSet::takeFetched(int fetchNo)
{
    // A chunk of an earlier fetch (closed or reopened since) is not this dataset's.
    const std::shared_ptr<FetchJob> job = m_fetch;
    if (!job || job->number != fetchNo)
        return;
    std::deque<std::vector<std::vector<QVariant>>> chunks;
    bool done;
    int read;
    {
        std::lock_guard<std::mutex> g(job->lock);
        // The queue is swapped out and drainPosted cleared under the lock, so the worker posts
        // again for later chunks; the notify wakes a worker blocked on a full queue.
        chunks.swap(job->chunks);
        job->drainPosted = false;
        done = job->done;
        read = job->rowsRead;
    }
    job->changed.notify_all();
    for (auto &rows : chunks)
        appendFetched(std::move(rows));
    // Appending may run handlers that stop or restart the fetch; the rest then no longer belongs
    // to this job.
    if (m_fetch != job)
        return;
    if (!done) {
        Q_EMIT fetchProgress(read, read + job->chunk);
        return;
    }
    // Waiting for ended makes the job's error final before it is read.
    job->waitEnded();
    {
        std::lock_guard<std::mutex> g(job->lock);
        // The fetch error text is built from the count of rows read and the worker's error.
        if (!job->error.isEmpty())
            m_fetchError =
                QStringLiteral("Rapor %1 satırdan sonra durdu: %2").arg(read).arg(job->error);
    }
    m_fetch.reset();
    m_lookupIndex.clear();
    Q_EMIT fetchProgress(read, read);
    Q_EMIT fetchComplete();
}

void DataSet::waitForFetched()
{
    // Drains until the fetch ends; the last takeFetched resets m_fetch.
    while (m_fetch) {
        const std::shared_ptr<FetchJob> job = m_fetch;
        {
            std::unique_lock<std::mutex> g(job->lock);
            job->changed.wait(g, [&] { return job->done || !job->chunks.empty(); });
        }
        takeFetched(job->number);
    }
}

void DataSet::stopFetch()
{
    // m_fetch is cleared and the number bumped first, so any drain still queued is ignored.
    const std::shared_ptr<FetchJob> job = std::move(m_fetch);
    m_fetch.reset();
    ++m_fetchNo;
    if (!job)
        return;
    m_lookupIndex.clear();
    job->cancel();
    job->waitEnded();
}

} // namespace nv::db
