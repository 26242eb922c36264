#pragma once
// What the exchange link writes in the hotel database around each command: the unsettled
// command (SANTRALKOMUT) before it goes out, the recording once the exchange answered it, and
// the recordings that failed, kept here and tried again at every poll until they go through
// (nothing is sent again for them meanwhile).
#include "pbx/pbx_protocol.h"
#include "platform/db/db_error.h"

#include <QList>
#include <QSet>

#include <functional>
#include <optional>

namespace nv::pbx {

class LinkRecords
{
public:
    using Log = std::function<void(const QString &line)>;

    explicit LinkRecords(Log log) : m_log(std::move(log)) {}

    // Seconds a statement may run or wait for a lock.
    void setStatementTimeout(int seconds) { m_timeout = seconds; }

    // Creates SANTRALCIN and SANTRALKOMUT when missing (once).
    void ensureTables();

    // Before a sequence goes out: a check-in or check-out writes its command; false when that
    // failed (logged once per kind of failure), and the sequence must not be sent. The
    // reservation or the wake-up call counts as busy from here on.
    bool beginCommand(PbxSequenceKind kind, const QVariantMap &values);
    // The sequence ended: what the exchange acknowledged or refused is recorded; any other end
    // leaves the command unsettled (a later poll resolves it).
    void ended(const PbxSequenceEnd &end);
    // A departure with nothing to send (the room has no extension): recorded at once.
    void recordWithoutSending(qint64 reservation, const QString &room);
    // Tries the recordings that failed again.
    void retryPending();

    bool isBusy(qint64 reservation) const { return m_busyReservations.contains(reservation); }
    QList<qint64> busyWakeUps() const { return m_busyWakeUps.values(); }
    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Pending
    {
        PbxSequenceEnd end;
        QString outcome; // for the log: how the exchange answered
        std::optional<db::ErrorKind> loggedKind;
    };

    // Runs the recording; false (logged once per kind of failure) when it failed.
    bool record(Pending &p);
    void release(const PbxSequenceEnd &end);

    Log m_log;
    int m_timeout = 5;
    bool m_tablesReady = false;
    QList<Pending> m_pending;
    QSet<qint64> m_busyReservations;
    QSet<qint64> m_busyWakeUps;
    std::optional<db::ErrorKind> m_commandFailure; // logged failure of writing commands
};

} // namespace nv::pbx
