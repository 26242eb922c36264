#pragma once
// A QTcpServer that hands each accepted descriptor to a callback, so the socket made of it can
// be a QSslSocket.
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>

#include <functional>

namespace nvtest {

class SocketListener : public QTcpServer
{
public:
    std::function<void(qintptr)> accepted;

protected:
    void incomingConnection(qintptr descriptor) override { accepted(descriptor); }
};

// A thread with its own event loop that listens on a free loopback port and hands each
// connection to accept() on that thread.
class ListenerThread : public QThread
{
public:
    quint16 port = 0;

    void begin()
    {
        start();
        m_ready.acquire();
    }

protected:
    virtual void accept(SocketListener &listener, qintptr descriptor) = 0;

    void run() override
    {
        SocketListener listener;
        listener.accepted = [this, &listener](qintptr descriptor) { accept(listener, descriptor); };
        if (listener.listen(QHostAddress::LocalHost, 0))
            port = listener.serverPort();
        m_ready.release();
        exec();
        // The sockets are children of the listener and go with it, on this thread.
    }

private:
    QSemaphore m_ready;
};

} // namespace nvtest
