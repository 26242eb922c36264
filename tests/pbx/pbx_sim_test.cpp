// PbxLink against the exchange simulator process over loopback.
#include "pbx/protocol/pbx_link.h"
#include "pbx_test_print.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace nv::pbx;

namespace {

// The simulator on a free port, with everything it printed collected.
class Simulator
{
public:
    // Starts the simulator with "--port 0" followed by the case's own flags, and gathers its
    // standard output into m_out as it arrives, which port() and frames() parse. Standard error
    // goes to the test's own error stream, so it never lands in m_out.
    explicit Simulator(const QStringList &args)
    {
        m_proc.setProgram(QStringLiteral(NV_PBX_SIM_PATH));
        m_proc.setArguments(QStringList{"--port", "0"} + args);
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // This fires only while the event loop runs, so m_out grows during the qWaitFor calls
        // below and not otherwise.
        QObject::connect(&m_proc, &QProcess::readyReadStandardOutput, [this] {
            m_out += QString::fromUtf8(m_proc.readAllStandardOutput());
        });
        m_proc.start();
    }
    ~Simulator()
    {
        // Waiting after the kill lets the process finish before m_proc is destroyed.
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }

    // The port from the first line, "listening on 127.0.0.1:PORT"; 0 when it did not come.
    quint16 port()
    {
        // A whole first line must be in before parsing. After 15 s without one it returns 0, which
        // every test asserts against.
        if (!QTest::qWaitFor([this] { return m_out.contains('\n'); }, 15000))
            return 0;
        static const QRegularExpression re(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)"));
        const auto m = re.match(m_out);
        return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
    }
    QStringList lines() const { return m_out.split('\n', Qt::SkipEmptyParts); }
    // The frames it printed, in order, with its answer ("<STX>CHK0 12   <ETX> -> ACK").
    QStringList frames() const
    {
        QStringList out;
        // A line such as "sim frame <STX>CHK0 12   <ETX> -> ACK" keeps what follows its first word
        // and " frame ".
        static const QRegularExpression re(QStringLiteral("^\\S+ frame (.*)$"));
        for (const QString &l : lines()) {
            const auto m = re.match(l);
            if (m.hasMatch())
                out << m.captured(1);
        }
        return out;
    }
    bool waitForFrames(int n)
    {
        // Each poll parses all of the output again. It returns false after 15 s.
        return QTest::qWaitFor([&] { return frames().size() >= n; }, 15000);
    }

private:
    QProcess m_proc;
    QString m_out;
};

struct SimCase
{
    const char *what;
    QStringList simArgs;
    // One end per sequence, in the order the test starts them: check-in, check-out, wake-up.
    std::vector<PbxEndReason> expectEnds;
    // Resent frames appear once per sending. An empty list means the simulator prints no frame.
    QStringList expectFrames; // as printed by the simulator
};

// gtest names each parameter by its description in failure messages.
void PrintTo(const SimCase &c, std::ostream *os)
{
    *os << c.what;
}

QString shown(const QString &message)
{
    // Control characters are turned into the readable form the simulator prints, so the constants
    // below compare as text.
    return ShowControlChars(message);
}

class AgainstSimulator : public ::testing::TestWithParam<SimCase>
{
};

// Every case sends one check-in, one check-out and one wake-up, queued in one go.
TEST_P(AgainstSimulator, SequencesEndAsTheExchangeAnswers)
{
    const SimCase &c = GetParam();
    Simulator sim(c.simArgs);
    const quint16 port = sim.port();
    ASSERT_NE(port, 0) << sim.lines().join('\n').toStdString();

    PbxLink link;
    // Answer limits a loaded machine meets; a silent exchange needs no margin.
    PbxTimings t;
    // In the silent case sequences end only by time-out, so a short limit keeps all three well
    // inside the 30 s wait below.
    t.answerTimeoutMs = c.simArgs.contains("--silent") ? 300 : 2000;
    t.busyDelayMs = 50;
    t.guardMs = 100;
    link.setTimings(t);
    std::vector<PbxSequenceEnd> ends;
    QObject::connect(&link, &PbxLink::sequenceEnded,
                     [&](const PbxSequenceEnd &e) { ends.push_back(e); });
    link.connectToExchange(QStringLiteral("127.0.0.1"), port);
    // The check-in sends two frames, the check-in and the guest name. Each "n" value comes back in
    // its sequence's end and ties that end to its sequence (checked below).
    link.startCheckIn("12", "Öz,SN Ali", {{"n", 1}});
    link.startCheckOut("13", {{"n", 2}});
    link.startWakeUp("14", "0630", {{"n", 3}});

    ASSERT_TRUE(QTest::qWaitFor([&] { return ends.size() == 3; }, 30000))
        << sim.lines().join('\n').toStdString();
    for (size_t i = 0; i < 3; ++i) {
        // Ends are compared by index, so they must arrive in the order the sequences were started.
        EXPECT_EQ(ends[i].reason, c.expectEnds[i]) << c.what << " #" << i;
        EXPECT_EQ(ends[i].values.value("n"), int(i) + 1);
    }
    // Its result is not checked. A shortfall shows up in the comparison below, together with the
    // simulator's output.
    sim.waitForFrames(c.expectFrames.size());
    EXPECT_EQ(sim.frames(), c.expectFrames) << sim.lines().join('\n').toStdString();
}

const QString kIn = shown(checkInMessage("12"));
const QString kName = shown(guestNameMessage("Öz,SN Ali", "12"));
const QString kOut = shown(checkOutMessage("13"));
const QString kWake = shown(wakeUpMessage("0630", "14"));
const QString kAcked = QStringLiteral(" -> ACK");
const QString kNaked = QStringLiteral(" -> NAK");
const auto kOk = PbxEndReason::Acknowledged;

// The expected frames show how the link answers. After one NAK the refused check-in frame is sent
// again and then acknowledged. When every message is refused, each one is sent three times, and
// the guest name frame never follows the refused check-in. A dropped line ends all three sequences
// as LinkLost after two frames.
INSTANTIATE_TEST_SUITE_P(
    Simulator, AgainstSimulator,
    ::testing::Values(
        SimCase{"plain", {}, {kOk, kOk, kOk},
                {kIn + kAcked, kName + kAcked, kOut + kAcked, kWake + kAcked}},
        SimCase{"busy for two ENQs", {"--nak-enq-next", "2"}, {kOk, kOk, kOk},
                {kIn + kAcked, kName + kAcked, kOut + kAcked, kWake + kAcked}},
        SimCase{"first message refused", {"--nak-msg-next", "1"}, {kOk, kOk, kOk},
                {kIn + kNaked, kIn + kAcked, kName + kAcked, kOut + kAcked, kWake + kAcked}},
        SimCase{"refuses everything", {"--nak-msg-every", "1"},
                {PbxEndReason::Refused, PbxEndReason::Refused, PbxEndReason::Refused},
                {kIn + kNaked, kIn + kNaked, kIn + kNaked, kOut + kNaked, kOut + kNaked,
                 kOut + kNaked, kWake + kNaked, kWake + kNaked, kWake + kNaked}},
        SimCase{"silent", {"--silent"},
                {PbxEndReason::NoAnswer, PbxEndReason::NoAnswer, PbxEndReason::NoAnswer}, {}},
        SimCase{"answers late but in time", {"--answer-delay", "100"}, {kOk, kOk, kOk},
                {kIn + kAcked, kName + kAcked, kOut + kAcked, kWake + kAcked}},
        SimCase{"glued and split answers", {"--glue-ack", "--split", "--split-gap", "5"},
                {kOk, kOk, kOk},
                {kIn + " -> ACK + own frame", kName + " -> ACK + own frame",
                 kOut + " -> ACK + own frame", kWake + " -> ACK + own frame"}},
        SimCase{"drops the line at the second frame", {"--drop-after", "2"},
                {PbxEndReason::LinkLost, PbxEndReason::LinkLost, PbxEndReason::LinkLost},
                {kIn + kAcked, kName + " -> dropping the connection"}}));

TEST(AgainstSimulatorDrop, EachConnectionCountsItsOwnFrames)
{
    Simulator sim({"--drop-after", "2"});
    const quint16 port = sim.port();
    ASSERT_NE(port, 0);
    // Each round uses a new link against the same simulator process. The drop count starts again
    // on each connection, so every round gets one ACK and then the drop.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PbxLink link;
        std::vector<PbxSequenceEnd> ends;
        QObject::connect(&link, &PbxLink::sequenceEnded,
                         [&](const PbxSequenceEnd &e) { ends.push_back(e); });
        link.connectToExchange(QStringLiteral("127.0.0.1"), port);
        link.startCheckIn("12", "Öz,SN Ali", {});
        // The first frame is taken, the second drops the line, on every connection.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ends.empty(); }, 15000));
        EXPECT_EQ(ends[0].reason, PbxEndReason::LinkLost);
        ASSERT_TRUE(sim.waitForFrames(2 * (round + 1)));
        // The simulator's output keeps every round's frames, so mid(2 * round) takes only this
        // round's two.
        EXPECT_EQ(sim.frames().mid(2 * round), QStringList({kIn + kAcked,
                                                             kName + " -> dropping the connection"}));
    }
}

TEST(AgainstSimulatorOwnFrames, FramesOfItsOwnAreAcknowledged)
{
    // The simulator sends a frame of its own at the interval given by --send-every. The link
    // reports it through frameReceived, wrapped in the <STX> and <ETX> markers.
    Simulator sim({"--send-every", "50", "--own-frame", "STS1   101"});
    const quint16 port = sim.port();
    ASSERT_NE(port, 0);
    PbxLink link;
    QStringList frames;
    QObject::connect(&link, &PbxLink::frameReceived, [&](const QString &f) { frames << f; });
    link.connectToExchange(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 2; }, 15000));
    EXPECT_EQ(frames[0], "<STX>STS1   101<ETX>");
    // Two lines ending in " ACK" show that the link acknowledged more than the first of these
    // frames.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.lines().filter(QRegularExpression(" ACK$"))
                                                  .size() >= 2; }, 15000));
}

} // namespace
