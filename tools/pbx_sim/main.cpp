// santral-pbx-sim: plays the exchange's side of the property-management link on loopback.
// It answers ENQ and every STX..ETX frame with ACK (or NAK, or nothing, as told) and prints
// each thing it receives, one line with a time stamp.
#include "pbx/protocol/pbx_protocol.h"
#include "platform/text/codec.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace nv::pbx;

namespace {

// Each line is prefixed with the local time to the millisecond, for example "12:03:04.567 ENQ ->
// ACK". Flushing after every line lets a process reading this output through a pipe see each event
// as it happens, not when a buffer fills.
void printLine(const QString &text)
{
    const QByteArray line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8()
                            + ' ' + text.toUtf8() + '\n';
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
}

// The result is used for the log and also as the text that --drop-on, --nak-on and --silent-on
// search. Those options therefore match the decoded, ShowControlChars form of a frame, not its raw
// bytes.
QString readable(const QByteArray &bytes)
{
    return ShowControlChars(nv::codec::fromAnsi(bytes));
}

// NAK the next N, or every Nth, of one kind of request.
struct NakRule
{
    // Refuse every nth request; 0 turns this off.
    int every = 0;
    // Refuse this many requests before the every rule applies; it counts down to 0.
    int next = 0;
    // Counts every call to refuse(), including the ones refused by next. The every rule therefore
    // counts from the first request, not from the end of next.
    int seen = 0;

    // next wins while it lasts. With every=3 and next=1, call 1 is refused by next (seen=1), call
    // 2 is answered, and call 3 is refused because 3 % 3 == 0. answer() calls this only after
    // silentNow() has passed, so silent requests do not advance seen.
    bool refuse()
    {
        ++seen;
        if (next > 0) {
            --next;
            return true;
        }
        return every > 0 && seen % every == 0;
    }
};

// Filled once by main. silentNext and the two rules' counters change while the program runs, so
// these fields are live state and not only settings.
struct Options
{
    NakRule nakEnq;
    NakRule nakMsg;
    bool silent = false;
    // One counter shared by ENQs and messages on all connections.
    int silentNext = 0;
    int answerDelayMs = 0;
    bool split = false;
    // main clamps this to at least 1, so the loop in deliver() always moves forward.
    int splitSize = 1;
    int splitGapMs = 20;
    bool glueAck = false;
    // Bytes that go between STX and ETX, already encoded by toAnsi.
    QByteArray ownFrame;
    int sendEveryMs = 0;
    int dropAfter = 0;
    QString dropOn;   // close the connection at a frame holding this text
    QString silentOn; // leave frames holding this text unanswered
    QString nakOn;    // refuse frames holding this text
    // The count is kept in m_nakOnSeen, which is shared by all connections, so a reconnect does
    // not restart it.
    int nakOnTimes = 0; // ... so many times (0: always)
    int flood = 0;    // ENQs sent in one write as the first connection opens
    bool floodClose = false; // close once the flood is written
    bool noRead = false;     // never read what the program sends
};

// Listens on loopback and gives each accepted socket a Client with its own framer. Incoming data
// takes the path read → answer or the nak-on branch → send → deliver → write. The silentNext,
// NAK-rule and nak-on counters are shared by all connections; only the frame count for
// --drop-after belongs to one connection.
class Simulator
{
public:
    explicit Simulator(Options options) : m_opt(std::move(options)) {}

    // With port 0 the system picks a free port, and port() reports it. The own-frame timer starts
    // here even before anyone connects; sendOwn() then has no clients and sends nothing.
    bool listen(quint16 port)
    {
        if (!m_server.listen(QHostAddress::LocalHost, port))
            return false;
        // m_server is the context object, so the lambda is disconnected when the server is
        // destroyed.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
        if (m_opt.sendEveryMs > 0) {
            m_ownTimer.setInterval(m_opt.sendEveryMs);
            QObject::connect(&m_ownTimer, &QTimer::timeout, &m_server, [this] { sendOwn(); });
            m_ownTimer.start();
        }
        return true;
    }
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private:
    // Held by shared_ptr so the lambdas that capture it keep it alive after it has been erased
    // from m_clients. The QPointer turns null once Qt deletes the socket, and read() and write()
    // check for that.
    struct Client
    {
        QPointer<QTcpSocket> socket;
        // One framer per connection, so the bytes of two peers never mix. Its state lasts across
        // reads.
        PbxFramer framer{1 << 20};
        // Incremented only when --drop-after is set, because of the short-circuit in read().
        int frames = 0; // frames received on this connection
    };

    void accept()
    {
        // One newConnection signal can stand for several pending sockets, so the loop drains all
        // of them.
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            auto client = std::make_shared<Client>();
            client->socket = s;
            m_clients.push_back(client);
            printLine(QStringLiteral("connection from %1:%2")
                          .arg(s->peerAddress().toString())
                          .arg(s->peerPort()));
            // With --no-read nothing is connected, so incoming data stays unread in the socket.
            if (!m_opt.noRead)
                QObject::connect(s, &QTcpSocket::readyRead, s,
                                 [this, client] { read(*client); });
            // m_connections advances only when flood is set. Only the first connection of the
            // process is flooded, not later reconnects.
            if (m_opt.flood > 0 && m_connections++ == 0)
                flood(s);
            // deleteLater is used instead of delete because this runs inside the socket's own
            // signal.
            QObject::connect(s, &QTcpSocket::disconnected, s, [this, client] {
                printLine(QStringLiteral("connection closed"));
                std::erase(m_clients, client);
                if (client->socket)
                    client->socket->deleteLater();
            });
        }
    }

    // A burst of ENQs in one write; with floodClose the connection is closed once all of it
    // has left (the peer may still be reading it).
    void flood(QTcpSocket *s)
    {
        printLine(QStringLiteral("flooding %1 ENQs").arg(m_opt.flood));
        // flood copies of ENQ in one buffer. For example, --flood 5 gives 5 bytes in a single
        // write.
        s->write(QByteArray(m_opt.flood, ENQ));
        if (!m_opt.floodClose)
            return;
        // bytesWritten fires once for each chunk the OS takes. The check waits until nothing is
        // left queued, and disconnectFromHost then closes gracefully, unlike the abort used by
        // --drop-*.
        const auto closeWhenWritten = [s] {
            if (s->bytesToWrite() > 0)
                return;
            printLine(QStringLiteral("flood written, closing"));
            s->disconnectFromHost();
        };
        QObject::connect(s, &QTcpSocket::bytesWritten, s, closeWhenWritten);
    }

    // Whether to stay silent on this request.
    bool silentNow()
    {
        // --silent takes precedence, and silentNext is not used up while it is set. With
        // silentNext=2, an ENQ and then a frame go unanswered, and the next request is answered.
        if (m_opt.silent)
            return true;
        if (m_opt.silentNext > 0) {
            --m_opt.silentNext;
            return true;
        }
        return false;
    }

    void read(Client &client)
    {
        if (!client.socket)
            return;
        // All buffered bytes are taken at once. A frame that arrived across two reads is joined by
        // the persistent framer.
        const QByteArray chunk = client.socket->readAll();
        for (const PbxRxEvent &e : client.framer.feed(chunk, 0)) {
            switch (e.type) {
            case PbxRxEvent::Enq:
                answer(client, QStringLiteral("ENQ"), m_opt.nakEnq, false);
                break;
            case PbxRxEvent::Frame: {
                const QString text = readable(e.bytes);
                // Each connection counts its own frames, so a reconnect gets n frames again.
                const bool dropNow = (m_opt.dropAfter > 0 && ++client.frames >= m_opt.dropAfter)
                                     || (!m_opt.dropOn.isEmpty() && text.contains(m_opt.dropOn));
                if (dropNow) {
                    printLine(QStringLiteral("frame %1 -> dropping the connection").arg(text));
                    // abort discards anything still unsent and closes at once. The return skips
                    // the remaining events of this chunk, which would otherwise be answered on a
                    // closed socket.
                    client.socket->abort();
                    return;
                }
                // The nak-on branch bypasses --silent, --silent-next and the message rule. With
                // --nak-on-times 2, the first two matching frames on any connection get a NAK, and
                // the third falls through to the later checks.
                if (!m_opt.nakOn.isEmpty() && text.contains(m_opt.nakOn)
                    && (m_opt.nakOnTimes == 0 || m_nakOnSeen < m_opt.nakOnTimes)) {
                    ++m_nakOnSeen;
                    printLine(QStringLiteral("frame %1 -> NAK").arg(text));
                    send(client.socket, QByteArray(1, NAK));
                    break;
                }
                // Unlike silentNow(), this does not use up silentNext and does not advance the
                // message rule.
                if (!m_opt.silentOn.isEmpty() && text.contains(m_opt.silentOn)) {
                    printLine(QStringLiteral("frame %1 -> (silent)").arg(text));
                    break;
                }
                answer(client, QStringLiteral("frame ") + text, m_opt.nakMsg, true);
                break;
            }
            // The program's own ACKs and NAKs are only logged; they never get a reply.
            case PbxRxEvent::Ack:
                printLine(QStringLiteral("ACK"));
                break;
            case PbxRxEvent::Nak:
                printLine(QStringLiteral("NAK"));
                break;
            case PbxRxEvent::Stray:
                printLine(QStringLiteral("stray ") + readable(e.bytes));
                break;
            case PbxRxEvent::Broken:
            case PbxRxEvent::Overflow:
                printLine(QStringLiteral("broken ") + readable(e.bytes));
                break;
            }
        }
    }

    // The silent check comes first, so unanswered requests do not count toward the NAK rule. A
    // refusal sends a single NAK byte.
    void answer(Client &client, const QString &what, NakRule &rule, bool message)
    {
        if (silentNow()) {
            printLine(what + QStringLiteral(" -> (silent)"));
            return;
        }
        if (rule.refuse()) {
            printLine(what + QStringLiteral(" -> NAK"));
            send(client.socket, QByteArray(1, NAK));
            return;
        }
        QByteArray reply(1, ACK);
        // Gluing applies only to messages, never to ENQs. With own frame "AB", the reply is ACK,
        // STX, 'A', 'B', ETX: 5 bytes in one buffer.
        if (message && m_opt.glueAck) {
            reply += STX + m_opt.ownFrame + ETX;
            printLine(what + QStringLiteral(" -> ACK + own frame"));
        } else {
            printLine(what + QStringLiteral(" -> ACK"));
        }
        send(client.socket, reply);
    }

    void sendOwn()
    {
        // Built once per tick and sent to every live client, and logged once for each of them.
        // With no clients, nothing happens.
        const QByteArray frame = STX + m_opt.ownFrame + ETX;
        for (const auto &client : m_clients) {
            if (!client->socket)
                continue;
            printLine(QStringLiteral("sending ") + readable(frame));
            send(client->socket, frame);
        }
    }

    // The socket is passed as a QPointer so that a delayed delivery can tell the connection has
    // gone. Each answer waits its own delay, measured from the moment it is made.
    void send(QPointer<QTcpSocket> socket, const QByteArray &data)
    {
        if (m_opt.answerDelayMs > 0) {
            QTimer::singleShot(m_opt.answerDelayMs, &m_server,
                               [this, socket, data] { deliver(socket, data); });
        } else {
            deliver(socket, data);
        }
    }

    void deliver(QPointer<QTcpSocket> socket, const QByteArray &data)
    {
        // Data no longer than one piece is written whole. With the default size 1, a lone ACK or
        // NAK is never split.
        if (!m_opt.split || data.size() <= m_opt.splitSize) {
            write(socket, data);
            return;
        }
        // Pieces in separate packets: each goes out after its own gap.
        int step = 0;
        for (qsizetype i = 0; i < data.size(); i += m_opt.splitSize, ++step) {
            const QByteArray piece = data.mid(i, m_opt.splitSize);
            // Piece k is scheduled at k × gap ms. For 5 bytes with size 2 and gap 20, pieces of 2,
            // 2 and 1 bytes go out at 0, 20 and 40 ms.
            QTimer::singleShot(step * m_opt.splitGapMs, &m_server,
                               [this, socket, piece] { write(socket, piece); });
        }
    }

    static void write(QPointer<QTcpSocket> socket, const QByteArray &data)
    {
        // Data for a socket that has been deleted, aborted or is disconnecting is dropped without
        // notice.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        socket->write(data);
        // flush hands the bytes to the OS now instead of on the next event-loop pass, so each
        // piece leaves as its own write.
        socket->flush();
    }

    Options m_opt;
    QTcpServer m_server;
    QTimer m_ownTimer;
    // The list sendOwn() walks. The disconnected handler erases entries from it.
    std::vector<std::shared_ptr<Client>> m_clients;
    // Counts connections only while --flood is set; used only to flood the first connection.
    int m_connections = 0;
    int m_nakOnSeen = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("santral-pbx-sim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Plays the telephone exchange on 127.0.0.1: answers ENQ and every STX..ETX frame\n"
        "with ACK and prints what it receives, one line with a time stamp each.\n"
        "The first line is \"listening on 127.0.0.1:PORT\"."));
    p.addHelpOption();
    // Registers an option that takes a value named "n" with a default, and returns it so the value
    // can be read after process().
    const auto intOption = [&p](const QString &name, const QString &help, const QString &def) {
        QCommandLineOption o(name, help, QStringLiteral("n"), def);
        p.addOption(o);
        return o;
    };
    const auto port = intOption(QStringLiteral("port"),
                                QStringLiteral("Port to listen on; 0 picks a free one."),
                                QStringLiteral("0"));
    const auto nakEnqEvery = intOption(QStringLiteral("nak-enq-every"),
                                       QStringLiteral("Busy: NAK every nth ENQ."),
                                       QStringLiteral("0"));
    const auto nakEnqNext = intOption(QStringLiteral("nak-enq-next"),
                                      QStringLiteral("Busy: NAK the next n ENQs."),
                                      QStringLiteral("0"));
    const auto nakMsgEvery = intOption(QStringLiteral("nak-msg-every"),
                                       QStringLiteral("Refuse: NAK every nth message."),
                                       QStringLiteral("0"));
    const auto nakMsgNext = intOption(QStringLiteral("nak-msg-next"),
                                      QStringLiteral("Refuse: NAK the next n messages."),
                                      QStringLiteral("0"));
    const QCommandLineOption silent(QStringLiteral("silent"),
                                    QStringLiteral("Never answer ENQs or messages."));
    p.addOption(silent);
    const auto silentNext = intOption(QStringLiteral("silent-next"),
                                      QStringLiteral("Leave the next n ENQs/messages "
                                                     "unanswered."),
                                      QStringLiteral("0"));
    const auto delay = intOption(QStringLiteral("answer-delay"),
                                 QStringLiteral("Answer n ms late."), QStringLiteral("0"));
    const QCommandLineOption split(QStringLiteral("split"),
                                   QStringLiteral("Split what is sent into pieces sent as "
                                                  "separate packets."));
    p.addOption(split);
    const auto splitSize = intOption(QStringLiteral("split-size"),
                                     QStringLiteral("Bytes per piece with --split."),
                                     QStringLiteral("1"));
    const auto splitGap = intOption(QStringLiteral("split-gap"),
                                    QStringLiteral("Milliseconds between pieces with --split."),
                                    QStringLiteral("20"));
    const QCommandLineOption glue(QStringLiteral("glue-ack"),
                                  QStringLiteral("Send the ACK to a message glued to a frame "
                                                 "of its own, in one write."));
    p.addOption(glue);
    const QCommandLineOption ownFrame(QStringLiteral("own-frame"),
                                      QStringLiteral("Text of its own frames (between STX and "
                                                     "ETX)."),
                                      QStringLiteral("text"), QStringLiteral("STS1   101"));
    p.addOption(ownFrame);
    const auto sendEvery = intOption(QStringLiteral("send-every"),
                                     QStringLiteral("Send a frame of its own every n ms."),
                                     QStringLiteral("0"));
    const auto dropAfter = intOption(QStringLiteral("drop-after"),
                                     QStringLiteral("Close the connection when the nth frame "
                                                    "arrives, without answering it."),
                                     QStringLiteral("0"));
    const QCommandLineOption dropOn(QStringLiteral("drop-on"),
                                    QStringLiteral("Close the connection when a frame holding "
                                                   "this text arrives, without answering it."),
                                    QStringLiteral("text"));
    p.addOption(dropOn);
    const QCommandLineOption silentOn(QStringLiteral("silent-on"),
                                      QStringLiteral("Leave every frame holding this text "
                                                     "unanswered."),
                                      QStringLiteral("text"));
    p.addOption(silentOn);
    const QCommandLineOption nakOn(QStringLiteral("nak-on"),
                                   QStringLiteral("Refuse (NAK) every frame holding this text."),
                                   QStringLiteral("text"));
    p.addOption(nakOn);
    const auto nakOnTimes = intOption(QStringLiteral("nak-on-times"),
                                      QStringLiteral("With --nak-on: refuse only the first n "
                                                     "such frames (0: all)."),
                                      QStringLiteral("0"));
    const auto flood = intOption(QStringLiteral("flood"),
                                 QStringLiteral("Send n ENQs in one write as the first "
                                                "connection opens."),
                                 QStringLiteral("0"));
    const QCommandLineOption floodClose(QStringLiteral("flood-close"),
                                        QStringLiteral("Close the connection once the flood "
                                                       "is written."));
    p.addOption(floodClose);
    const QCommandLineOption noRead(QStringLiteral("no-read"),
                                    QStringLiteral("Never read what the program sends."));
    p.addOption(noRead);
    // Handles --help, and stops the program on an unknown option or a missing value.
    p.process(app);

    bool allOk = true;
    // Each bad value is reported and marks allOk false, but the call still returns. Every bad
    // option is therefore listed before main exits.
    const auto num = [&](const QCommandLineOption &o) {
        bool ok = false;
        const int v = p.value(o).toInt(&ok);
        if (!ok || v < 0) {
            std::fprintf(stderr, "santral-pbx-sim: --%s needs a number >= 0\n",
                         qPrintable(o.names().constFirst()));
            allOk = false;
        }
        return v;
    };

    Options opt;
    opt.nakEnq.every = num(nakEnqEvery);
    opt.nakEnq.next = num(nakEnqNext);
    opt.nakMsg.every = num(nakMsgEvery);
    opt.nakMsg.next = num(nakMsgNext);
    opt.silent = p.isSet(silent);
    opt.silentNext = num(silentNext);
    opt.answerDelayMs = num(delay);
    opt.split = p.isSet(split);
    // --split-size 0 becomes 1, so the split loop always advances.
    opt.splitSize = std::max(1, num(splitSize));
    opt.splitGapMs = num(splitGap);
    opt.glueAck = p.isSet(glue);
    opt.ownFrame = nv::codec::toAnsi(p.value(ownFrame));
    opt.sendEveryMs = num(sendEvery);
    opt.dropAfter = num(dropAfter);
    opt.dropOn = p.value(dropOn);
    opt.silentOn = p.value(silentOn);
    opt.nakOn = p.value(nakOn);
    opt.nakOnTimes = num(nakOnTimes);
    opt.flood = num(flood);
    opt.floodClose = p.isSet(floodClose);
    opt.noRead = p.isSet(noRead);
    const int portValue = num(port);
    // Exit code 2 means a bad option, including a port above 65535. Exit code 1 below means the
    // port could not be bound.
    if (!allOk || portValue > 65535)
        return 2;

    Simulator sim(opt);
    if (!sim.listen(quint16(portValue))) {
        std::fprintf(stderr, "santral-pbx-sim: cannot listen: %s\n",
                     qPrintable(sim.errorString()));
        return 1;
    }
    // Printed after listen(), so it shows the real port even when 0 was asked for. It is flushed
    // so a parent process can read it and connect.
    std::printf("listening on 127.0.0.1:%u\n", unsigned(sim.port()));
    std::fflush(stdout);
    return app.exec();
}
