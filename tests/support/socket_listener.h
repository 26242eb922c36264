#pragma once
// A QTcpServer that hands each accepted descriptor to a callback, so the socket made of it can
// be a QSslSocket.
#include <QTcpServer>

#include <functional>

namespace nvtest {

class SocketListener : public QTcpServer
{
public:
    std::function<void(qintptr)> accepted;

protected:
    void incomingConnection(qintptr descriptor) override { accepted(descriptor); }
};

} // namespace nvtest
