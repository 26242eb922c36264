#pragma once
// Drives PbxProtocol over a TCP socket to the exchange: reads go to the protocol, its bytes go
// out, one single-shot timer follows the protocol's next deadline.
#include "pbx/protocol/pbx_protocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace nv::pbx {

class PbxLink : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;

    // Without a clock, a monotonic one (milliseconds since the link was made) is used.
    explicit PbxLink(QObject *parent = nullptr, Clock clock = {});
    ~PbxLink() override;

    QTcpSocket *socket() { return m_socket; }
    void connectToExchange(const QString &host, quint16 port);
    void close();
    QAbstractSocket::SocketState state() const { return m_socket->state(); }
    // Connected, or on the way (the poll connects only when the link is not active).
    bool isActive() const { return state() != QAbstractSocket::UnconnectedState; }

    // The answer limit and the busy back-off (3 s each by default) can be shortened for tests.
    const PbxTimings &timings() const { return m_protocol.timings(); }
    void setTimings(const PbxTimings &timings);

    // Queued sequences start once the link is connected; see PbxProtocol::enqueue.
    quint64 enqueue(PbxSequence sequence);
    quint64 startCheckIn(const QString &extension, const QString &name,
                         const QVariantMap &values = {});
    quint64 startCheckOut(const QString &extension, const QVariantMap &values = {});
    quint64 startWakeUp(const QString &extension, const QString &time,
                        const QVariantMap &values = {});
    bool hasQueued(PbxSequenceKind kind) const { return m_protocol.hasQueued(kind); }

    void MsgGonder(const QString &text);
    void resetSlots() { m_protocol.resetSlots(); }
    const PbxProtocol &protocol() const { return m_protocol; }
    qint64 now() const { return m_clock(); }

public Q_SLOTS:
    // Reads what the socket already holds, then acts on every wait that is due.
    void checkDeadlines();

Q_SIGNALS:
    void logLine(const QString &line);
    void sequenceEnded(const nv::pbx::PbxSequenceEnd &end);
    // A frame of the exchange's own (already acknowledged), in readable form.
    void frameReceived(const QString &frame);
    // Emitted before the protocol starts its queue / ends it "link lost".
    void connected();
    void disconnected();

private:
    void onReadyRead();
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void readPending();
    // Hands at most one bounded read to the protocol; the rest is read after the event loop's
    // turn. True when something was read.
    bool readSome();
    void armTimer();

    QTcpSocket *m_socket;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    Clock m_clock;
    PbxProtocol m_protocol;
    quint64 m_generation = 0; // one per connection: late reads of an old one are dropped
    bool m_readQueued = false;
};

} // namespace nv::pbx
