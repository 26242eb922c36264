/*
 * Writes the exchange link's records in the main database through helpers that run a batch of
 * statements with a bounded run time and lock wait. beginCommand writes the unsettled command
 * before a check-in or check-out goes out. ended turns each acknowledged or refused sequence into
 * a Pending recording, and retryPending runs those in order, stopping at the first failure.
 * Reservations and wake-up calls stay in the busy sets from beginCommand until their recording
 * succeeds or the sequence ends without an answer; release clears the mark. Wake-up refusals are
 * counted only in memory, while a check-in's or check-out's count comes in with the sequence's RET
 * value and is written back.
 */
#include "pbx/link_records.h"

#include "core/data/fsdm.h"
#include "platform/text/translate.h"
#include "pbx/hotel_link_sql.h"
#include "pbx/hotel_tables.h"
#include "platform/db/connection.h"
#include "platform/error.h"

#include <QPointer>
#include <QSqlQuery>

#include <algorithm>

namespace nv::pbx {

namespace {

// Throws when there is no data module or it holds no connection, so callers never act on a null
// connection.
db::Connection &mainConnection()
{
    if (!core::FSDM || !core::FSDM->DB)
        throw Error(QStringLiteral("Veri modülü yok"));
    return *core::FSDM->DB;
}

// A DbError gives its own kind and any other exception gives Other; callers compare kinds so that
// each distinct failure is logged once.
db::ErrorKind kindOf(const std::exception &e)
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    return dbError ? dbError->kind() : db::ErrorKind::Other;
}

// A statement that waits for another writer's lock waits the connection's busy time-out on
// SQLite (the connect time-out) and the statement time-out on PostgreSQL: the link's
// statements wait only `ms` (PostgreSQL: the short wait, kept on the session).
class ScopedLockWait
{
public:
    // On PostgreSQL the session's lock wait is set to kShortWaitMs whatever `ms` is, and nothing
    // is restored, since m_set stays false. On SQLite the current busy_timeout is read and
    // replaced by `ms`.
    ScopedLockWait(db::Connection &c, int ms) : m_connection(&c)
    {
        if (c.dialect().isPostgres()) {
            // A setting of the session, made once: only this program writes the link's own
            // tables, so the short wait costs nothing while the line is free, and no statement
            // goes out around each write to set and reset it.
            Q_UNUSED(ms);
            c.setLockTimeout(LinkRecords::kShortWaitMs);
            return;
        }
        if (!c.isOpen())
            return;
        QSqlQuery q(c.qsql());
        if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next()) {
            m_saved = q.value(0).toInt();
            // m_set is true only when both the read and the change succeeded, so the destructor
            // restores only a value it changed.
            m_set = QSqlQuery(c.qsql()).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
        }
    }
    ~ScopedLockWait()
    {
        // The QPointer turns null if the connection object is destroyed first, so a guard that
        // outlives it does nothing.
        if (!m_set || !m_connection || !m_connection->isOpen())
            return;
        QSqlQuery(m_connection->qsql())
            .exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_saved));
    }
    ScopedLockWait(const ScopedLockWait &) = delete;
    ScopedLockWait &operator=(const ScopedLockWait &) = delete;

private:
    // Guarded pointer, so the destructor can tell whether the connection still exists.
    QPointer<db::Connection> m_connection;
    int m_saved = 0;
    bool m_set = false;
};

// Runs statements on the main connection within `seconds`, each waiting at most `lockMs` for
// a lock.
void run(int seconds, int lockMs, const QList<std::pair<QString, db::Params>> &statements)
{
    db::Connection &c = mainConnection();
    // The command time-out is restored on both the normal path and the throwing path.
    const int saved = c.commandTimeout();
    c.setCommandTimeout(seconds);
    try {
        // Scoped inside the try, so the busy time-out is restored before the command time-out is.
        ScopedLockWait wait(c, lockMs);
        // A throw stops the loop, and the later statements do not run; the caller is told through
        // the rethrown exception.
        for (const auto &[sql, params] : statements)
            c.execute(sql, params);
    } catch (...) {
        c.setCommandTimeout(saved);
        throw;
    }
    c.setCommandTimeout(saved);
}

QString outcomeText(PbxEndReason reason)
{
    return endReasonText(reason);
}

} // namespace

LinkRecords::LinkRecords(Log log, Clock clock, Busy lineBusy)
    : m_log(std::move(log)), m_clock(std::move(clock)), m_lineBusy(std::move(lineBusy))
{
}

// Example: 0 refusals gives true, and 5 gives false. With 2 refusals, the last at 10:00:00,
// 10:00:30 is 30000 ms, under the 60000 ms pause, so false; 10:01:00 gives true. An invalid `at`
// counts as a pause already over.
bool LinkRecords::mayOfferAgain(int refusals, const QDateTime &at, const QDateTime &now)
{
    if (refusals <= 0)
        return true;
    if (refusals >= kMaxRefusals)
        return false;
    return !at.isValid() || at.msecsTo(now) >= kRefusalPauseMs;
}

int LinkRecords::lockWaitMs() const
{
    // With the default 5 s this is 5000 ms; while the line is busy it drops to min(5000, 250) =
    // 250.
    const int full = m_timeout * 1000;
    return m_lineBusy && m_lineBusy() ? std::min(full, kShortWaitMs) : full;
}

QList<qint64> LinkRecords::busyWakeUps() const
{
    // Calls in flight, followed by refused calls whose pause is still running or that reached
    // kMaxRefusals; the contains check keeps each id once.
    QList<qint64> out = m_busyWakeUps.values();
    const QDateTime t = now();
    for (auto it = m_wakeUpRefusals.cbegin(); it != m_wakeUpRefusals.cend(); ++it)
        if (!mayOfferAgain(it->count, it->at, t) && !m_busyWakeUps.contains(it.key()))
            out << it.key();
    return out;
}

int LinkRecords::refusedWakeUps() const
{
    // An entry is removed when its call is acknowledged, so this counts calls refused and not
    // acknowledged since, given-up ones included.
    return int(std::count_if(m_wakeUpRefusals.cbegin(), m_wakeUpRefusals.cend(),
                             [](const Refusal &r) { return r.count > 0; }));
}

void LinkRecords::logRefusal(const PbxSequenceEnd &end, int refusals)
{
    const QVariantMap &v = end.values;
    const bool wakeUp = end.kind == PbxSequenceKind::WakeUp;
    const QString key = wakeUp ? QStringLiteral("WUPID") : QStringLiteral("KNO");
    const QString what = key + u' ' + QString::number(v.value(key).toLongLong());
    const QString room = v.value(QStringLiteral("ODANO")).toString();
    // At the limit the message says the command will not be sent again; below it, the message
    // gives the count out of kMaxRefusals and the pause.
    if (refusals >= kMaxRefusals) {
        m_log(core::Translate(QStringLiteral("Santral %1 komutunu %2 kez reddetti, artık "
                                             "gönderilmeyecek: Oda %3 (%4)"))
                  .arg(kindName(end.kind))
                  .arg(refusals)
                  .arg(room, what));
    } else {
        m_log(core::Translate(QStringLiteral("Santral %1 komutunu reddetti (%2/%3), en erken "
                                             "%4 sn sonra tekrar gönderilecek: Oda %5 (%6)"))
                  .arg(kindName(end.kind))
                  .arg(refusals)
                  .arg(kMaxRefusals)
                  .arg(kRefusalPauseMs / 1000)
                  .arg(room, what));
    }
}

void LinkRecords::ensureTables()
{
    if (m_tablesReady)
        return;
    EnsureSantralCin(mainConnection());
    // Set only after success, so a failed creation is tried again on the next call.
    m_tablesReady = true;
}

bool LinkRecords::beginCommand(PbxSequenceKind kind, const QVariantMap &values)
{
    // A wake-up call has no row in SANTRALKOMUT; it is only marked busy.
    if (kind == PbxSequenceKind::WakeUp) {
        m_busyWakeUps.insert(values.value(QStringLiteral("WUPID")).toLongLong());
        return true;
    }
    const qint64 kno = values.value(QStringLiteral("KNO")).toLongLong();
    try {
        ensureTables();
        run(m_timeout, lockWaitMs(), {{linksql::writeCommand(),
                         {{QStringLiteral("KNO"), kno},
                          {QStringLiteral("ODANO"), values.value(QStringLiteral("ODANO"))},
                          {QStringLiteral("KOMUT"), kind == PbxSequenceKind::CheckIn
                                                        ? QStringLiteral("CHK1")
                                                        : QStringLiteral("CHK0")}}}});
    } catch (const std::exception &e) {
        const db::ErrorKind failure = kindOf(e);
        // Logged only when the kind of failure changes, so a database that stays down fills no
        // log; a success resets this, so the next failure is logged again.
        if (m_commandFailure != failure) {
            m_commandFailure = failure;
            m_log(core::Translate(QStringLiteral("Komut kaydedilemedi, santrale "
                                                 "gönderilmedi (%1). Hata:"))
                      .arg(kindName(kind))
                  + exceptionText(e));
        }
        return false;
    }
    m_commandFailure.reset();
    // Marked busy only once the command is written, because a false return means the sequence is
    // not sent.
    m_busyReservations.insert(kno);
    return true;
}

void LinkRecords::ended(const PbxSequenceEnd &end)
{
    if (end.reason != PbxEndReason::Acknowledged && end.reason != PbxEndReason::Refused) {
        // The command stays unsettled in SANTRALKOMUT; a wake-up call is found again.
        release(end);
        return;
    }
    if (end.reason == PbxEndReason::Refused) {
        // A wake-up's count comes from memory; a check-in's or check-out's count comes from the
        // RET value the sequence carries. Example: RET 2 gives 3.
        const int refusals = end.kind == PbxSequenceKind::WakeUp
                                 ? m_wakeUpRefusals.value(end.values.value(QStringLiteral("WUPID"))
                                                              .toLongLong())
                                           .count
                                       + 1
                                 : end.values.value(QStringLiteral("RET")).toInt() + 1;
        logRefusal(end, refusals);
        if (end.kind == PbxSequenceKind::WakeUp) {
            // Not marked sent: the call is offered again after the pause, until given up.
            m_wakeUpRefusals[end.values.value(QStringLiteral("WUPID")).toLongLong()] = {refusals,
                                                                                       now()};
            release(end);
            return;
        }
        // Copied with the new count, so recordRefusal writes 3 rather than the 2 that was read.
        PbxSequenceEnd counted = end;
        counted.values.insert(QStringLiteral("RET"), refusals);
        m_pending << Pending{counted, outcomeText(end.reason), std::nullopt};
        return;
    }
    if (end.kind == PbxSequenceKind::WakeUp)
        m_wakeUpRefusals.remove(end.values.value(QStringLiteral("WUPID")).toLongLong());
    // The busy mark stays until retryPending records this and releases it.
    m_pending << Pending{end, outcomeText(end.reason), std::nullopt};
}

void LinkRecords::recordWithoutSending(qint64 reservation, const QString &room)
{
    PbxSequenceEnd end;
    end.kind = PbxSequenceKind::CheckOut;
    end.values = {{QStringLiteral("KNO"), reservation}, {QStringLiteral("ODANO"), room}};
    m_busyReservations.insert(reservation);
    Pending p{end, core::Translate(QStringLiteral("dahili yok, gönderilmedi")), std::nullopt};
    // Tried at once: on success the mark is released here; otherwise the Pending is queued, and
    // retryPending releases it later.
    if (record(p))
        release(end);
    else
        m_pending << p;
}

void LinkRecords::retryPending()
{
    // `i` never advances: removeAt moves the next entry into position i.
    for (qsizetype i = 0; i < m_pending.size();) {
        Pending &p = m_pending[i];
        const bool failedBefore = p.loggedKind.has_value();
        if (!record(p)) {
            // The database refuses one: the others would wait for the same lock.
            break;
        }
        // A success is logged only after an earlier failure of the same recording was logged.
        if (failedBefore)
            m_log(core::Translate(QStringLiteral("Kayıt yapıldı (%1, %2)"))
                      .arg(kindName(p.end.kind), p.outcome));
        // Released before removeAt, while `p` still refers to this entry.
        release(p.end);
        m_pending.removeAt(i);
    }
}

bool LinkRecords::record(Pending &p)
{
    const QVariantMap &v = p.end.values;
    const auto value = [&v](const char *name) { return v.value(QLatin1String(name)); };
    const db::Params kno{{QStringLiteral("KNO"), value("KNO")}};
    QList<std::pair<QString, db::Params>> statements;
    // No clearCommand here, so the command stays in SANTRALKOMUT with its new RET, SEBEP and
    // ZAMAN.
    if (p.end.reason == PbxEndReason::Refused) {
        // Still unsettled: the refusal is counted, the guest is not recorded at the exchange.
        statements = {{linksql::recordRefusal(),
                       {{QStringLiteral("KNO"), value("KNO")},
                        {QStringLiteral("RET"), value("RET")},
                        {QStringLiteral("SEBEP"), p.outcome},
                        {QStringLiteral("ZAMAN"), now()}}}};
    } else switch (p.end.kind) {
    case PbxSequenceKind::CheckIn:
        statements = {{linksql::recordCheckIn(),
                       {{QStringLiteral("KNO"), value("KNO")},
                        {QStringLiteral("ODANO"), value("ODANO")},
                        {QStringLiteral("MADI"), value("MADI")}}},
                      {linksql::clearCommand(), kno}};
        break;
    case PbxSequenceKind::CheckOut:
        statements = {{linksql::recordCheckOut(), kno}, {linksql::clearCommand(), kno}};
        break;
    // A wake-up call has no command row to clear.
    case PbxSequenceKind::WakeUp:
        statements = {{linksql::recordWakeUp(),
                       {{QStringLiteral("WUPID"), value("WUPID")},
                        {QStringLiteral("TARIH"), value("TARIH")},
                        {QStringLiteral("SAAT"), value("SAAT")}}}};
        break;
    }
    try {
        ensureTables();
        // Each statement can run again: a retry after a half-done recording is harmless.
        run(m_timeout, std::min(m_timeout * 1000, kShortWaitMs), statements);
        return true;
    } catch (const std::exception &e) {
        const db::ErrorKind failure = kindOf(e);
        // The kind is kept on the entry, so each recording logs a given failure once, and
        // retryPending can tell that it failed before.
        if (p.loggedKind != failure) {
            p.loggedKind = failure;
            m_log(core::Translate(QStringLiteral("Kayıt yapılamadı (%1, %2). Hata:"))
                      .arg(kindName(p.end.kind), p.outcome)
                  + exceptionText(e));
        }
        return false;
    }
}

void LinkRecords::release(const PbxSequenceEnd &end)
{
    // Clears the busy mark set by beginCommand or recordWithoutSending, keyed by WUPID for a
    // wake-up call and by KNO otherwise.
    if (end.kind == PbxSequenceKind::WakeUp)
        m_busyWakeUps.remove(end.values.value(QStringLiteral("WUPID")).toLongLong());
    else
        m_busyReservations.remove(end.values.value(QStringLiteral("KNO")).toLongLong());
}

} // namespace nv::pbx
