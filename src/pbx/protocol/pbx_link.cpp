#include "pbx/protocol/pbx_link.h"

#include "platform/text/codec.h"
#include "platform/ui/guard.h"

#include <poll.h>

#include <algorithm>
#include <limits>

namespace nv::pbx {

namespace {
// What one read takes at most before the event loop gets its turn again. The socket buffers
// no more than this either, so a flood waits in the kernel, not in the program's memory.
constexpr qint64 kMaxRead = 64 * 1024;
} // namespace

PbxLink::PbxLink(QObject *parent, Clock clock)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_clock(std::move(clock))
{
    m_elapsed.start();
    if (!m_clock)
        m_clock = [this] { return m_elapsed.elapsed(); };

    // What a receiver of these signals throws stays with it: the protocol's state goes on.
    m_protocol.setCallbacks({
        [this](const QByteArray &bytes) {
            if (m_socket->state() == QAbstractSocket::ConnectedState)
                m_socket->write(bytes);
        },
        [this](const QString &line) { guarded([&] { Q_EMIT logLine(line); }); },
        [this](const PbxSequenceEnd &end) { guarded([&] { Q_EMIT sequenceEnded(end); }); },
        [this](const QByteArray &frame) {
            const QString text = ShowControlChars(codec::fromAnsi(frame));
            guarded([&] { Q_EMIT frameReceived(text); });
        },
    });

    m_socket->setReadBufferSize(kMaxRead);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { guarded([this] { checkDeadlines(); }); });
    connect(m_socket, &QTcpSocket::readyRead, this,
            [this] { guarded([this] { onReadyRead(); }); });
    connect(m_socket, &QTcpSocket::connected, this,
            [this] { guarded([this] { onConnected(); }); });
    connect(m_socket, &QTcpSocket::disconnected, this,
            [this] { guarded([this] { onDisconnected(); }); });
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { guarded([&] { onError(e); }); });
}

PbxLink::~PbxLink()
{
    // Nothing may reach a half-destroyed link from the socket's last signals.
    m_socket->disconnect(this);
    m_timer.stop();
}

void PbxLink::setTimings(const PbxTimings &timings)
{
    m_protocol.setTimings(timings);
    armTimer();
}

void PbxLink::connectToExchange(const QString &host, quint16 port)
{
    m_socket->connectToHost(host, port);
}

void PbxLink::close()
{
    ++m_generation;
    m_socket->abort();
    // Closing while still connecting emits no disconnected(): end the queue here.
    if (m_protocol.isConnected() || m_protocol.queuedCount() > 0)
        m_protocol.linkLost(now());
    armTimer();
}

quint64 PbxLink::enqueue(PbxSequence sequence)
{
    const quint64 id = m_protocol.enqueue(std::move(sequence), now());
    armTimer();
    return id;
}

quint64 PbxLink::startCheckIn(const QString &extension, const QString &name,
                              const QVariantMap &values)
{
    return enqueue(checkInSequence(extension, name, values));
}

quint64 PbxLink::startCheckOut(const QString &extension, const QVariantMap &values)
{
    return enqueue(checkOutSequence(extension, values));
}

quint64 PbxLink::startWakeUp(const QString &extension, const QString &time,
                             const QVariantMap &values)
{
    return enqueue(wakeUpSequence(extension, time, values));
}

void PbxLink::MsgGonder(const QString &text)
{
    m_protocol.MsgGonder(text);
}

void PbxLink::onReadyRead()
{
    readSome();
    armTimer();
}

bool PbxLink::readSome()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState || !m_protocol.isConnected())
        return false;
    const QByteArray chunk = m_socket->read(kMaxRead);
    if (!chunk.isEmpty())
        m_protocol.received(chunk, now());
    if (m_socket->bytesAvailable() > 0 && !m_readQueued) {
        // The rest after the event loop's turn, and only while this connection lasts.
        m_readQueued = true;
        const quint64 generation = m_generation;
        QTimer::singleShot(0, this, [this, generation] {
            m_readQueued = false;
            if (generation == m_generation)
                guarded([this] { onReadyRead(); });
        });
    }
    return !chunk.isEmpty();
}

void PbxLink::readPending()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_socket->bytesAvailable() > 0)
        readSome();
    // Bytes the kernel holds but the event loop has not handed over yet.
    pollfd pfd{int(m_socket->socketDescriptor()), POLLIN, 0};
    if (pfd.fd >= 0 && ::poll(&pfd, 1, 0) > 0 && pfd.revents != 0)
        m_socket->waitForReadyRead(0); // emits readyRead (or disconnected) at once
}

void PbxLink::checkDeadlines()
{
    readPending();
    m_protocol.checkTimeouts(now());
    armTimer();
}

void PbxLink::onConnected()
{
    ++m_generation;
    Q_EMIT connected();
    m_protocol.connected(now());
    armTimer();
}

void PbxLink::onDisconnected()
{
    // What is still unread belongs to the connection that is gone.
    ++m_generation;
    m_socket->skip(m_socket->bytesAvailable());
    Q_EMIT disconnected();
    m_protocol.linkLost(now());
    armTimer();
}

void PbxLink::onError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::SocketTimeoutError)
        return;
    // A connect that failed: sequences queued meanwhile will not be sent on this link.
    if (!m_protocol.isConnected() && m_protocol.queuedCount() > 0) {
        m_protocol.linkLost(now());
        armTimer();
    }
}

void PbxLink::armTimer()
{
    const auto deadline = m_protocol.nextDeadline();
    if (!deadline) {
        m_timer.stop();
        return;
    }
    const qint64 wait = std::clamp<qint64>(*deadline - now(), 0,
                                           std::numeric_limits<int>::max());
    m_timer.start(int(wait));
}

} // namespace nv::pbx
