#pragma once
// What the exchange link writes in the hotel database around each command: the unsettled
// command (SANTRALKOMUT) before it goes out, the recording once the exchange answered it, and
// the recordings that failed, kept here and tried again at every poll until they go through
// (nothing is sent again for them meanwhile). A command the exchange refused is not taken as
// done: it stays unsettled with its refusals counted, offered again no sooner than a minute
// later, and given up after five (a wake-up call's refusals are counted here, in memory).
#include "pbx/protocol/pbx_protocol.h"
#include "platform/db/db_error.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>

namespace nv::pbx {

class LinkRecords
{
public:
    using Log = std::function<void(const QString &line)>;

    using Clock = std::function<QDateTime()>;
    using Busy = std::function<bool()>;

    static constexpr int kMaxRefusals = 5;
    static constexpr qint64 kRefusalPauseMs = 60 * 1000;
    // The lock wait of a statement while a sequence is on the line: the exchange's answer
    // limit must hold.
    static constexpr int kShortWaitMs = 250;

    explicit LinkRecords(Log log, Clock clock = {}, Busy lineBusy = {});

    // Seconds a statement may run or wait for a lock.
    void setStatementTimeout(int seconds) { m_timeout = seconds; }

    // Creates SANTRALCIN and SANTRALKOMUT when missing (once).
    void ensureTables();

    // Before a sequence goes out: a check-in or check-out writes its command; false when that
    // failed (logged once per kind of failure), and the sequence must not be sent. The
    // reservation or the wake-up call counts as busy from here on.
    bool beginCommand(PbxSequenceKind kind, const QVariantMap &values);
    // The sequence ended: what the exchange acknowledged is recorded, a refusal is counted;
    // any other end leaves the command unsettled (a later poll resolves it). The recording
    // is made by retryPending(), called at each sequence end before the next one starts.
    void ended(const PbxSequenceEnd &end);
    // Whether a command refused `refusals` times, the last at `at`, may be offered at `now`.
    static bool mayOfferAgain(int refusals, const QDateTime &at, const QDateTime &now);
    // A departure with nothing to send (the room has no extension): recorded at once.
    void recordWithoutSending(qint64 reservation, const QString &room);
    // Tries the recordings that failed again.
    void retryPending();

    bool isBusy(qint64 reservation) const { return m_busyReservations.contains(reservation); }
    // Wake-up calls not to offer now: waiting for their recording, refused a moment ago, or
    // given up.
    QList<qint64> busyWakeUps() const;
    int pendingCount() const { return int(m_pending.size()); }
    // Wake-up calls the exchange refuses: refused and not acknowledged since (given up ones too).
    int refusedWakeUps() const;

private:
    struct Pending
    {
        PbxSequenceEnd end;
        QString outcome; // for the log: how the exchange answered
        std::optional<db::ErrorKind> loggedKind;
    };

    struct Refusal
    {
        int count = 0;
        QDateTime at;
    };

    // Runs the recording; false (logged once per kind of failure) when it failed.
    bool record(Pending &p);
    void release(const PbxSequenceEnd &end);
    void logRefusal(const PbxSequenceEnd &end, int refusals);
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    // Milliseconds a statement may wait for a lock now.
    int lockWaitMs() const;

    Log m_log;
    Clock m_clock;
    Busy m_lineBusy;
    QHash<qint64, Refusal> m_wakeUpRefusals;
    int m_timeout = 5;
    bool m_tablesReady = false;
    QList<Pending> m_pending;
    QSet<qint64> m_busyReservations;
    QSet<qint64> m_busyWakeUps;
    std::optional<db::ErrorKind> m_commandFailure; // logged failure of writing commands
};

} // namespace nv::pbx
