// The handshake, the framer and the sequence queue, driven with an injected clock.
#include "platform/text/translate.h"
#include "pbx/protocol/pbx_protocol.h"
#include "pbx_test_print.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

#include <map>

using namespace nv::pbx;

namespace {

// Single-byte answers that the tests feed in and expect out.
const QByteArray kEnq(1, ENQ);
const QByteArray kAck(1, ACK);
const QByteArray kNak(1, NAK);

QByteArray bytes(const QString &text)
{
    // The messages compared through this helper hold only ASCII after folding, so Latin-1 yields
    // the same bytes that go out.
    return text.toLatin1();
}

// One protocol with everything it hands out collected.
class Harness
{
public:
    // Wires the four callbacks in this order: bytes to send, log lines, sequence ends and received
    // frames. By default it reports a connection at time 0, so an enqueued sequence starts at
    // once.
    explicit Harness(PbxTimings timings = {}, bool connect = true)
        : p(PbxCallbacks{[this](const QByteArray &b) { sent += b; },
                         [this](const QString &line) { log << line; },
                         [this](const PbxSequenceEnd &e) { ends.push_back(e); },
                         [this](const QByteArray &f) { frames << f; }},
            timings)
    {
        if (connect)
            p.connected(0);
    }

    QByteArray takeSent()
    {
        // Returns the sent bytes and clears them, so each check sees only what the last step
        // produced.
        const QByteArray out = sent;
        sent.clear();
        return out;
    }
    void rx(const QByteArray &chunk, qint64 at)
    {
        // Records the time in now before handing the chunk over, so a callback that enqueues
        // during received can read the current time.
        now = at;
        p.received(chunk, at);
    }
    void tick(qint64 at)
    {
        now = at;
        p.checkTimeouts(at);
    }
    // The slot counter: 1 after the first ENQ, then one higher for each acknowledged slot.
    int counter() const { return p.slotState().PbxSlotCounter; }
    bool logHas(const QString &part) const
    {
        return std::any_of(log.begin(), log.end(),
                           [&](const QString &l) { return l.contains(part); });
    }

    PbxProtocol p;
    QByteArray sent;
    QStringList log;
    QList<QByteArray> frames;
    std::vector<PbxSequenceEnd> ends;
    // The time of the last rx or tick, for callbacks that need a clock.
    qint64 now = 0;
};

// The expected bytes of each message, built once with the same builders the protocol uses.
const QByteArray kCheckIn12 = bytes(checkInMessage("12"));
const QByteArray kName12 = bytes(guestNameMessage("Öz,SN Ali", "12"));
const QByteArray kCheckOut12 = bytes(checkOutMessage("12"));
const QByteArray kWakeUp12 = bytes(wakeUpMessage("0630", "12"));

// ---- a check-in run to its end ----

struct Step
{
    // One answer from the exchange, the bytes it must cause to go out, and the counter after it.
    QByteArray received;
    QByteArray expectSent;
    int expectCounter;
};

TEST(PbxProtocol, CheckInRunsToItsEndAndCarriesItsValues)
{
    Harness h;
    const QVariantMap values{{"KNO", 42}, {"ODANO", "101"}};
    const quint64 id = h.p.enqueueCheckIn("12", "Öz,SN Ali", values, 0);
    // A non-zero id means the sequence was accepted; the same id comes back with its end.
    ASSERT_NE(id, 0u);
    EXPECT_EQ(h.takeSent(), kEnq);
    EXPECT_EQ(h.counter(), 1);

    // The check-in walks four slots: ENQ, CHK1, ENQ, NAM1. Each ACK sends the next slot and raises
    // the counter, and the fourth ACK ends the check-in at 5.
    const Step steps[] = {
        {kAck, kCheckIn12, 2},
        {kAck, kEnq, 3},
        {kAck, kName12, 4},
        {kAck, "", 5},
        {kAck, "", 5}, // a fifth ACK changes nothing
    };
    qint64 t = 0;
    for (const Step &s : steps) {
        h.rx(s.received, t += 100);
        EXPECT_EQ(h.takeSent(), s.expectSent) << "at " << t;
        EXPECT_EQ(h.counter(), s.expectCounter) << "at " << t;
    }
    ASSERT_EQ(h.ends.size(), 1u);
    EXPECT_EQ(h.ends[0].id, id);
    EXPECT_EQ(h.ends[0].kind, PbxSequenceKind::CheckIn);
    EXPECT_EQ(h.ends[0].reason, PbxEndReason::Acknowledged);
    EXPECT_EQ(h.ends[0].values, values);
    EXPECT_FALSE(h.p.hasQueued(PbxSequenceKind::CheckIn));
    EXPECT_FALSE(h.p.nextDeadline().has_value());
    // The fifth ACK finds no step waiting and is logged as unexpected.
    EXPECT_TRUE(h.logHas("Beklenmeyen ACK dikkate alınmadı"));
}

TEST(PbxProtocol, LogsWhatGoesOutAndWhatArrivesReadably)
{
    Harness h;
    h.p.enqueueCheckOut("12", {}, 0);
    h.rx(kAck, 10);
    // The outgoing ENQ is logged as the raw character, since ShowControlChars leaves ENQ as it is.
    // The incoming chunk gets the [S] prefix, and the message appears in its readable form.
    const QStringList expected{QString(QChar(ENQ)), "[S]<ACK>", "<STX>CHK0 12   <ETX>"};
    EXPECT_EQ(h.log, expected);
}

// The link's own lines pass through translation, with their values filled in afterwards.
TEST(PbxProtocol, OwnLogLinesPassThroughTranslation)
{
    const QMap<QString, QString> english{{"%1 sonucu: %2", "%1 ended: %2"},
                                         {"onaylandı", "acknowledged"},
                                         {"Santral meşgul, %1 ms sonra tekrar ENQ",
                                          "exchange busy, ENQ again in %1 ms"}};
    // Templates are looked up before their placeholders are filled, which is why the map holds the
    // %1 forms.
    nv::core::setTranslator([&](const QString &t) { return english.value(t, t); });
    Harness h;
    h.p.enqueueCheckOut("12", {}, 0);
    // A NAK to the ENQ means busy. After the 3000 ms back-off a new ENQ goes out at 3001, and two
    // ACKs then end the check-out.
    h.rx(kNak, 1);
    h.tick(3001);
    h.rx(kAck, 3002);
    h.rx(kAck, 3003);
    // Clears the translator so that later tests log untranslated text.
    nv::core::setTranslator({});
    EXPECT_TRUE(h.logHas("exchange busy, ENQ again in 3000 ms"));
    EXPECT_TRUE(h.logHas("CheckOut ended: acknowledged"));
}

TEST(PbxProtocol, MessagesGoOutInTheAnsiCodePage)
{
    Harness h;
    // é and € are not folded; they go out as single bytes of the ANSI code page, E9 and 80 here.
    h.p.enqueueCheckIn("7", QString::fromUtf8("René,SN €"), {}, 0);
    h.rx(kAck, 1);
    h.rx(kAck, 2);
    // Drops the ENQ and the check-in message, so only the name frame is compared.
    h.takeSent();
    h.rx(kAck, 3);
    QByteArray expected = "\x02NAM1 REN\xE9,SN \x80";
    // "REN\xE9,SN \x80" fills 9 bytes of the 21-byte name field; 12 spaces and the right-aligned
    // extension follow.
    expected += QByteArray(21 - 9, ' ') + "    7\x03";
    EXPECT_EQ(h.takeSent(), expected);
}

TEST(PbxProtocol, CheckOutAndWakeUpEndWhenTheirMessageIsAcknowledged)
{
    struct Case
    {
        PbxSequence seq;
        QByteArray message;
    };
    // Both are two-slot sequences: an ENQ, then one message whose ACK ends the sequence at counter
    // 3.
    const Case cases[] = {{checkOutSequence("12"), kCheckOut12},
                          {wakeUpSequence("12", "0630"), kWakeUp12}};
    for (const Case &c : cases) {
        Harness h;
        h.p.enqueue(c.seq, 0);
        EXPECT_EQ(h.takeSent(), kEnq);
        h.rx(kAck, 1);
        EXPECT_EQ(h.takeSent(), c.message);
        h.rx(kAck, 2);
        EXPECT_EQ(h.takeSent(), "");
        EXPECT_EQ(h.counter(), 3);
        ASSERT_EQ(h.ends.size(), 1u);
        EXPECT_EQ(h.ends[0].reason, PbxEndReason::Acknowledged);
    }
}

// ---- a busy exchange: NAK to ENQ ----

TEST(PbxProtocol, BusyExchangeGetsEnqAgainAfterTheBackOff)
{
    struct Case
    {
        int busyNaks;
        bool expectEnd; // gave up "no answer"
    };
    // One or two NAKs are waited out. The third failed try of the step gives up as NoAnswer
    // without a new ENQ.
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}}) {
        Harness h;
        h.p.enqueueCheckOut("12", {}, 0);
        h.takeSent();
        qint64 t = 0;
        for (int i = 0; i < c.busyNaks; ++i) {
            h.rx(kNak, t += 100);
            // The third NAK ends the sequence at once, so the back-off checks are skipped.
            if (i == 2)
                break;
            EXPECT_EQ(h.takeSent(), "") << "no ENQ before the back-off";
            // The back-off deadline is 3000 ms after the NAK. An ACK that arrives meanwhile is
            // logged as unexpected and does not move the step.
            ASSERT_EQ(h.p.nextDeadline(), t + 3000);
            h.rx(kAck, t + 10); // nothing waits during the back-off
            EXPECT_TRUE(h.logHas("Beklenmeyen ACK dikkate alınmadı"));
            h.tick(t + 2999);
            EXPECT_EQ(h.takeSent(), "");
            h.tick(t += 3000);
            EXPECT_EQ(h.takeSent(), kEnq);
        }
        if (c.expectEnd) {
            ASSERT_EQ(h.ends.size(), 1u);
            EXPECT_EQ(h.ends[0].reason, PbxEndReason::NoAnswer);
            EXPECT_EQ(h.takeSent(), "");
            continue;
        }
        h.rx(kAck, t += 100);
        EXPECT_EQ(h.takeSent(), kCheckOut12);
        h.rx(kAck, t += 100);
        ASSERT_EQ(h.ends.size(), 1u) << c.busyNaks;
        EXPECT_EQ(h.ends[0].reason, PbxEndReason::Acknowledged);
    }
}

// ---- a refusing exchange: NAK to a message ----

TEST(PbxProtocol, RefusedMessageIsSentAgainAfterAFreshEnq)
{
    for (const int refusals : {1, 2}) {
        Harness h;
        h.p.enqueueCheckIn("12", "Öz,SN Ali", {}, 0);
        h.rx(kAck, 1);
        h.rx(kAck, 2);
        h.rx(kAck, 3);
        ASSERT_EQ(h.takeSent(), kEnq + kCheckIn12 + kEnq + kName12);
        for (int i = 0; i < refusals; ++i) {
            // A NAK to the name message brings an ENQ at once with the counter back at 3. The ACK
            // to that ENQ resends the same name at counter 4.
            h.rx(kNak, 10 + i * 10);
            EXPECT_EQ(h.takeSent(), kEnq) << "ENQ at once";
            EXPECT_EQ(h.counter(), 3);
            h.rx(kAck, 15 + i * 10);
            EXPECT_EQ(h.takeSent(), kName12) << "the same message, not the next slot";
            EXPECT_EQ(h.counter(), 4);
        }
        h.rx(kAck, 100);
        ASSERT_EQ(h.ends.size(), 1u);
        EXPECT_EQ(h.ends[0].reason, PbxEndReason::Acknowledged);
    }
}

TEST(PbxProtocol, ThreeNaksToOneMessageEndRefusedAndTheNextStarts)
{
    Harness h;
    h.p.enqueueCheckOut("12", {{"KNO", 7}}, 0);
    h.p.enqueueWakeUp("12", "0630", {}, 0);
    h.rx(kAck, 1);
    h.takeSent();
    // Each NAK to the message is followed by a fresh ENQ and its ACK. The third NAK ends the
    // check-out as Refused, and the queued wake-up starts from counter 1.
    h.rx(kNak, 2);
    h.rx(kAck, 3);
    h.rx(kNak, 4);
    h.rx(kAck, 5);
    EXPECT_EQ(h.takeSent(), kEnq + kCheckOut12 + kEnq + kCheckOut12);
    EXPECT_TRUE(h.ends.empty());
    h.rx(kNak, 6);
    ASSERT_EQ(h.ends.size(), 1u);
    EXPECT_EQ(h.ends[0].reason, PbxEndReason::Refused);
    EXPECT_EQ(h.ends[0].values.value("KNO"), 7);
    EXPECT_EQ(h.takeSent(), kEnq) << "the wake-up starts";
    EXPECT_EQ(h.counter(), 1);
}

// ---- silence ----

TEST(PbxProtocol, SilenceGetsEnqAgainAfterAQuietGuardAndThreeSilentTriesGiveUp)
{
    struct Case
    {
        const char *what;
        int acksBefore; // 0: silent after ENQ, 1: silent after the message
    };
    const Case cases[] = {{"after ENQ", 0}, {"after the message", 1}};
    for (const Case &c : cases) {
        Harness h;
        h.p.enqueueCheckOut("12", {}, 0);
        qint64 t = 0;
        for (int i = 0; i < c.acksBefore; ++i)
            h.rx(kAck, t += 10);
        h.takeSent();
        // Silence is judged 3000 ms after the last send. When acksBefore is 1, that send is the
        // message at 10, so the deadline is 3010.
        const qint64 deadline = t + 3000;
        EXPECT_EQ(h.p.nextDeadline(), deadline) << c.what;
        h.tick(deadline - 1);
        EXPECT_EQ(h.takeSent(), "") << c.what;
        // At the deadline nothing goes out. The 1000 ms quiet guard starts, and the counter falls
        // back to 1 for the new ENQ.
        h.tick(deadline);
        EXPECT_EQ(h.takeSent(), "") << c.what << ": the line stays quiet for the guard";
        EXPECT_EQ(h.counter(), 1) << c.what;
        EXPECT_EQ(h.p.nextDeadline(), deadline + 1000) << c.what;
        h.tick(deadline + 999);
        EXPECT_EQ(h.takeSent(), "") << c.what;
        h.tick(deadline + 1000);
        EXPECT_EQ(h.takeSent(), kEnq) << c.what;
        // The second silence is judged at +4000 and its ENQ goes out after the guard at +5000. The
        // third silence is judged at +8000, and only when its guard ends at +9000 does the
        // sequence end as NoAnswer.
        h.tick(deadline + 4000);
        h.tick(deadline + 5000);
        EXPECT_EQ(h.takeSent(), kEnq) << c.what;
        EXPECT_TRUE(h.ends.empty()) << c.what;
        h.tick(deadline + 8000);
        EXPECT_TRUE(h.ends.empty()) << c.what << ": the last silence has its guard too";
        h.tick(deadline + 9000);
        EXPECT_EQ(h.takeSent(), "") << c.what;
        ASSERT_EQ(h.ends.size(), 1u) << c.what;
        EXPECT_EQ(h.ends[0].reason, PbxEndReason::NoAnswer) << c.what;
        EXPECT_TRUE(h.logHas("Santral 3000 ms içinde cevap vermedi, 1000 ms sessizlikten "
                             "sonra tekrar ENQ"));
    }
}

TEST(PbxProtocol, BusyAndSilentTriesOfOneStepCountTogether)
{
    Harness h;
    h.p.enqueueCheckOut("12", {}, 0);
    // The NAK and the two silences are three failed tries of the same ENQ step, so the sequence
    // ends when the last guard runs out at 11010.
    h.rx(kNak, 10);         // busy
    h.tick(3010);           // ENQ again
    h.tick(6010);           // silent
    h.tick(7010);           // quiet guard over: ENQ again
    EXPECT_TRUE(h.ends.empty());
    h.tick(10010);          // silent: third failed try
    h.tick(11010);
    ASSERT_EQ(h.ends.size(), 1u);
    EXPECT_EQ(h.ends[0].reason, PbxEndReason::NoAnswer);
}

TEST(PbxProtocol, AnAcknowledgedMessageStartsTheNextStepWithFreshTries)
{
    Harness h;
    h.p.enqueueCheckIn("12", "A", {}, 0);
    // Silent at 3000, ENQ at 4000, silent at 7000, ENQ at 8000: two failed tries. The ACKs at 8100
    // and 8200 move to the name's ENQ, whose count starts from zero, so it can absorb two more
    // silences.
    for (const qint64 t : {3000, 4000, 7000, 8000}) // two silent tries of the first step
        h.tick(t);
    h.rx(kAck, 8100);
    h.rx(kAck, 8200); // first message acknowledged
    for (const qint64 t : {11200, 12200, 15200, 16200}) // two silent tries of the second step
        h.tick(t);
    EXPECT_TRUE(h.ends.empty());
    h.rx(kAck, 16300);
    h.rx(kAck, 16400);
    ASSERT_EQ(h.ends.size(), 1u);
    EXPECT_EQ(h.ends[0].reason, PbxEndReason::Acknowledged);
}

// ---- late answers ----

TEST(PbxProtocol, AnAnswerReadBeforeTheDeadlineIsCheckedCounts)
{
    Harness h;
    h.p.enqueueCheckOut("12", {}, 0);
    h.takeSent();
    // An ACK read at 3000 counts, although the deadline is also 3000. It moves the step before the
    // tick, and the new deadline is 3000 ms later.
    h.rx(kAck, 3000); // read first, at the very deadline
    h.tick(3000);
    EXPECT_EQ(h.takeSent(), kCheckOut12);
    EXPECT_EQ(h.p.nextDeadline(), 6000);
}

TEST(PbxProtocol, AnswersReadWithTheOneThatMovedTheStepAreNotPairedWithIt)
{
    struct Case
    {
        QByteArray chunk;
        QByteArray expectSent;
        const char *logPart;
    };
    const Case cases[] = {
        {kAck + kAck, kCheckOut12, "Beklenmeyen ACK"},
        {kAck + kNak, kCheckOut12, "Beklenmeyen NAK"},
    };
    for (const Case &c : cases) {
        Harness h;
        h.p.enqueueCheckOut("12", {}, 0);
        h.takeSent();
        // The first ACK in the chunk moves the step and sends the message. The second answer in
        // the same read is not paired with that message and is logged as unexpected.
        h.rx(c.chunk, 10);
        EXPECT_EQ(h.takeSent(), c.expectSent);
        EXPECT_EQ(h.counter(), 2);
        EXPECT_TRUE(h.ends.empty());
        EXPECT_TRUE(h.logHas(c.logPart));
    }
}

// An exchange that answers each ENQ and each message it receives from a script of
// (delay, answer) pairs, run against the protocol on the injected clock. It keeps its own view:
// every message it got and the answer it gave it.
class ScriptedExchange
{
public:
    struct Answer
    {
        qint64 delayMs;
        char byte; // ACK or NAK
    };
    struct Verdict
    {
        QByteArray message;
        char answer;
        qint64 at; // when the answer reached the program
    };

    // Holds a reference to the harness, which must outlive it.
    ScriptedExchange(Harness &h, std::vector<Answer> script) : m_h(h), m_script(std::move(script))
    {
    }

    // Runs until nothing is due any more or `until` is reached.
    void run(qint64 until)
    {
        // Picks up what was sent before run, namely the first ENQ, and schedules its answer from
        // time 0.
        take(0);
        while (true) {
            const auto deadline = m_h.p.nextDeadline();
            // An answer due at or before the next deadline is delivered first, so an answer that
            // lands exactly on a deadline is read before the deadline is judged.
            const bool answerFirst = !m_pending.empty()
                                     && (!deadline || m_pending.begin()->first <= *deadline);
            if (answerFirst) {
                const auto [at, byte] = *m_pending.begin();
                m_pending.erase(m_pending.begin());
                // An answer due after until is dropped, and the run stops.
                if (at > until)
                    return;
                m_h.rx(QByteArray(1, byte), at);
                // Whatever the answer caused to go out has its own answers scheduled from that
                // time.
                take(at);
            } else if (deadline && *deadline <= until) {
                m_h.tick(*deadline);
                take(*deadline);
            } else {
                // No pending answer and no deadline within until: the run is over.
                return;
            }
        }
    }

    std::vector<Verdict> verdicts; // messages only, in order

private:
    // Reads what the program sent and schedules the scripted answers.
    void take(qint64 now)
    {
        for (const char b : m_h.takeSent()) {
            m_open += b;
            // Bytes are gathered until an ENQ or an ETX closes a unit. An ENQ alone is a
            // handshake; anything else is a message.
            if (b != ENQ && b != ETX)
                continue;
            const QByteArray got = m_open;
            m_open.clear();
            // Once the script is used up, each further unit gets no answer.
            if (m_next >= m_script.size())
                continue; // out of answers: silent
            const Answer a = m_script[m_next++];
            // A multimap keeps answers due at the same time in the order they were scheduled.
            m_pending.emplace(now + a.delayMs, a.byte);
            if (got != kEnq)
                verdicts.push_back({got, a.byte, now + a.delayMs});
        }
    }

    Harness &m_h;
    std::vector<Answer> m_script;
    // Index of the next scripted answer; each ENQ or message uses one.
    size_t m_next = 0;
    // Answers on their way to the program, keyed by the time they arrive.
    std::multimap<qint64, char> m_pending;
    // The unit being gathered from sent bytes until an ENQ or ETX closes it.
    QByteArray m_open;
};

// The soak's timings: answers in time at 2.9 s and late at 3.3 s. A late answer is never taken
// for the next step's, and a sequence ends "acknowledged" only on an in-time ACK to its last
// message.
TEST(PbxProtocol, LateAnswersAreDroppedAndNeverCreditedToTheNextStep)
{
    // 2900 ms falls inside the 3000 ms answer limit, and 3300 ms falls after it.
    constexpr qint64 inTime = 2900;
    constexpr qint64 late = 3300;
    struct Case
    {
        const char *what;
        PbxSequence sequence;
        std::vector<ScriptedExchange::Answer> script;
        PbxEndReason end;
        int messagesSeen; // messages that reached the exchange
    };
    const Case cases[] = {
        {"every answer at 2.9 s", wakeUpSequence("12", "0630"),
         {{inTime, ACK}, {inTime, ACK}}, PbxEndReason::Acknowledged, 1},
        {"every answer at 3.3 s", wakeUpSequence("12", "0630"),
         {{late, ACK}, {late, ACK}, {late, ACK}}, PbxEndReason::NoAnswer, 0},
        // The ENQ is answered late, the next in time; the wake-up is refused late, then
        // acknowledged: the late NAK is not read as anything.
        {"a refusal that came late", wakeUpSequence("12", "0630"),
         {{late, ACK}, {inTime, ACK}, {late, NAK}, {inTime, ACK}, {inTime, ACK}},
         PbxEndReason::Acknowledged, 2},
        // The same, but the exchange refuses every wake-up: never "acknowledged".
        {"refused, late and in time", wakeUpSequence("12", "0630"),
         {{late, ACK}, {inTime, ACK}, {late, NAK}, {inTime, ACK}, {inTime, NAK}, {inTime, ACK},
          {inTime, NAK}, {inTime, ACK}, {inTime, NAK}},
         PbxEndReason::Refused, 4},
        // The ENQ before the name is answered late: the name goes out after a fresh ENQ, and
        // the check-in ends when the exchange acknowledged the name itself.
        {"a check-in whose second ENQ is answered late", checkInSequence("12", "A"),
         {{inTime, ACK}, {inTime, ACK}, {late, ACK}, {inTime, ACK}, {inTime, ACK}},
         PbxEndReason::Acknowledged, 2},
        {"a check-in whose name is answered late every time", checkInSequence("12", "A"),
         {{inTime, ACK}, {inTime, ACK}, {inTime, ACK}, {late, ACK}, {inTime, ACK}, {late, ACK},
          {inTime, ACK}, {late, ACK}},
         PbxEndReason::NoAnswer, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ScriptedExchange exchange(h, c.script);
        h.p.enqueue(c.sequence, 0);
        // 120 s leaves room for every retry these scripts can cause.
        exchange.run(120000);
        ASSERT_EQ(h.ends.size(), 1u);
        EXPECT_EQ(h.ends[0].reason, c.end);
        EXPECT_EQ(int(exchange.verdicts.size()), c.messagesSeen);
        if (c.end == PbxEndReason::Acknowledged) {
            // The exchange's last word on the last message was an ACK that came in time.
            const QByteArray last = c.sequence.slotTexts[c.sequence.slotTexts[3].isEmpty() ? 1 : 3]
                                        .toLatin1();
            ASSERT_FALSE(exchange.verdicts.empty());
            EXPECT_EQ(exchange.verdicts.back().message, last);
            EXPECT_EQ(exchange.verdicts.back().answer, ACK);
        }
        // The late-answer log line must appear exactly when the script holds a delay above 3000
        // ms.
        const bool anyLate = std::any_of(c.script.begin(), c.script.end(),
                                         [](const auto &a) { return a.delayMs > 3000; });
        EXPECT_EQ(h.logHas("Geç gelen"), anyLate);
    }
}

TEST(PbxProtocol, ALateAnswerRestartsTheQuietGuard)
{
    Harness h;
    h.p.enqueueCheckOut("12", {}, 0);
    h.takeSent();
    h.tick(3000); // silent
    // The silence was judged at 3000. The late ACK at 3300 is logged and restarts the 1000 ms
    // guard, so the next ENQ waits until 4300. A late NAK at 4200 pushes it again, to 5200.
    h.rx(kAck, 3300);
    EXPECT_TRUE(h.logHas("Geç gelen ACK dikkate alınmadı"));
    EXPECT_EQ(h.p.nextDeadline(), 4300);
    h.rx(kNak, 4200);
    EXPECT_EQ(h.p.nextDeadline(), 5200);
    h.tick(5199);
    EXPECT_EQ(h.takeSent(), "");
    h.tick(5200);
    EXPECT_EQ(h.takeSent(), kEnq);
    // The ENQ starts the step over at counter 1.
    EXPECT_EQ(h.counter(), 1);
}

// After a sequence gave up on silence, the next one starts only once the line was quiet.
TEST(PbxProtocol, TheNextSequenceWaitsForTheGuardOfTheOneThatGaveUp)
{
    PbxTimings t;
    // With one try, a single silence ends the sequence, but only once its guard has run out. The
    // late ACK at 3500 restarts the guard, so the end and the wake-up's ENQ come at 4500.
    t.maxTries = 1;
    Harness h(t);
    h.p.enqueueCheckOut("12", {}, 0);
    h.p.enqueueWakeUp("12", "0630", {}, 0);
    h.takeSent();
    h.tick(3000);
    h.rx(kAck, 3500); // the late answer to the check-out's ENQ
    EXPECT_TRUE(h.ends.empty());
    EXPECT_EQ(h.takeSent(), "");
    h.tick(4500);
    ASSERT_EQ(h.ends.size(), 1u);
    EXPECT_EQ(h.ends[0].reason, PbxEndReason::NoAnswer);
    EXPECT_EQ(h.takeSent(), kEnq) << "the wake-up's ENQ";
    h.rx(kAck, 4600);
    EXPECT_EQ(h.takeSent(), kWakeUp12);
}

// ---- framing ----

struct FramingCase
{
    const char *what;
    QList<QByteArray> chunks;
    int acks;                 // ACKs the program sends
    QList<QByteArray> frames; // frames handed on
    QString logPart;          // a line that must be logged ("" = none)
};

// Names each parameter by its label in gtest's output.
void PrintTo(const FramingCase &c, std::ostream *os)
{
    *os << c.what;
}

class Framing : public ::testing::TestWithParam<FramingCase>
{
};

TEST_P(Framing, AnswersEachEnqAndFrameOnce)
{
    const FramingCase &c = GetParam();
    Harness h;
    qint64 t = 0;
    for (const QByteArray &chunk : c.chunks)
        h.rx(chunk, t += 10);
    EXPECT_EQ(h.takeSent(), QByteArray(c.acks, ACK)) << c.what;
    EXPECT_EQ(h.frames, c.frames) << c.what;
    if (c.logPart.isEmpty()) {
        // With no expected line, the log holds exactly one [S] line per chunk and one line per ACK
        // sent.
        EXPECT_EQ(h.log.count(), c.chunks.size() + c.acks) << "only [S] and <ACK> lines";
    } else {
        EXPECT_TRUE(h.logHas(c.logPart)) << c.what << " " << h.log.join('|').toStdString();
    }
    EXPECT_TRUE(h.ends.empty());
}

// Each ENQ and each complete frame earns one ACK, however the reads split or glue them. Bytes
// outside a frame, and frames cut by ENQ or STX, are dropped with a log line. An ACK or NAK with
// no step waiting is logged as unexpected. A lone character 0 adds no line beyond the [S] one.
INSTANTIATE_TEST_SUITE_P(
    Received, Framing,
    ::testing::Values(
        FramingCase{"ENQ", {kEnq}, 1, {}, ""},
        FramingCase{"frame", {"\x02STS1 101\x03"}, 1, {"\x02STS1 101\x03"}, ""},
        FramingCase{"frame split over three reads",
                    {"\x02ST", "S1 1", "01\x03"}, 1, {"\x02STS1 101\x03"}, ""},
        FramingCase{"two frames and ENQ glued",
                    {"\x02" "A\x03\x02" "B\x03" "\x05"}, 3, {"\x02" "A\x03", "\x02" "B\x03"}, ""},
        FramingCase{"ENQ split from its frame", {kEnq, "\x02" "A", "\x03"}, 2,
                    {"\x02" "A\x03"}, ""},
        FramingCase{"ACK with no step", {kAck}, 0, {}, "Beklenmeyen ACK dikkate alınmadı"},
        FramingCase{"NAK with no step", {kNak}, 0, {}, "Beklenmeyen NAK dikkate alınmadı"},
        FramingCase{"ACK and character 0", {QByteArray("\x06\x00", 2)}, 0, {},
                    "Beklenmeyen ACK"},
        FramingCase{"character 0 alone", {QByteArray(1, '\0')}, 0, {}, ""},
        FramingCase{"lone ETX", {"\x03"}, 0, {}, "Çerçeve dışında gelen atıldı: <ETX>"},
        FramingCase{"CR LF", {"\r\n"}, 0, {}, "Çerçeve dışında gelen atıldı: <CR><LF>"},
        FramingCase{"text around a frame", {"ab\x02" "C\x03" "d"}, 1, {"\x02" "C\x03"},
                    "Çerçeve dışında gelen atıldı: ab"},
        FramingCase{"frame cut by ENQ", {"\x02" "AB\x05"}, 1, {},
                    "Yarım kalan çerçeve atıldı: <STX>AB"},
        FramingCase{"frame cut by STX", {"\x02" "AB", "\x02" "C\x03"}, 1, {"\x02" "C\x03"},
                    "Yarım kalan çerçeve atıldı: <STX>AB"}));

TEST(PbxProtocol, ReceivedChunkIsLoggedWhole)
{
    Harness h;
    h.rx("\x02" "A\r\x03\x05", 1);
    ASSERT_FALSE(h.log.isEmpty());
    // The whole chunk is one line with its control characters named; ENQ stays a raw character.
    EXPECT_EQ(h.log.first(), QString("[S]<STX>A<CR><ETX>") + QChar(ENQ));
}

// A chatty or broken exchange cannot fill the log with one endless line.
TEST(PbxProtocol, LogsAtMost512BytesOfAReceivedChunkPerLine)
{
    Harness h;
    // Of the 2000 bytes, the first 512 are logged with a note that 1488 were cut. The
    // outside-frame line is cut the same way.
    h.rx(QByteArray(2000, 'x'), 1);
    ASSERT_GE(h.log.size(), 2);
    const QString cut = QString(512, u'x') + " ...(1488 bayt kesildi)";
    EXPECT_EQ(h.log[0], "[S]" + cut);
    EXPECT_EQ(h.log[1], QString::fromUtf8("Çerçeve dışında gelen atıldı: ") + cut);
    h.log.clear();
    // Exactly 512 bytes are logged whole, with no note.
    h.rx(QByteArray(512, 'y'), 2);
    EXPECT_EQ(h.log[0], "[S]" + QString(512, u'y'));
}

// A flood costs one answer per read: the ENQs of one read get one ACK where the first stood.
TEST(PbxProtocol, TheEnqsOfOneReadAreAnsweredByOneAck)
{
    Harness h;
    // 20000 ENQs in one read get a single ACK and two log lines: the chunk and the ACK.
    h.rx(QByteArray(20000, ENQ), 1);
    EXPECT_EQ(h.takeSent(), kAck);
    EXPECT_EQ(h.log.size(), 2) << h.log.join('|').toStdString();
    // ENQs before and after a frame in one read share one ACK, and the frame gets its own.
    h.rx(QByteArray("\x05\x05\x02STS1 1\x03\x05"), 2);
    EXPECT_EQ(h.takeSent(), kAck + kAck) << "the ENQs once, the frame once";
}

// An overlong frame is told once it ends, with every byte it dropped.
TEST(PbxProtocol, AnOverlongFrameIsToldWithTheBytesItDropped)
{
    // 1 << 20 X's plus STX and ETX make 1,048,578 bytes; the log writes the size with dots between
    // thousands.
    const QByteArray frame = STX + QByteArray(1 << 20, 'X') + ETX; // 1,048,578 bytes
    for (const int pieces : {1, 3}) {
        Harness h;
        // The step is size / pieces + 1, so the pieces cover the whole frame: either one piece, or
        // three of 349,527 bytes with the last one shorter.
        const qsizetype step = frame.size() / pieces + 1;
        for (qsizetype i = 0; i < frame.size(); i += step)
            h.rx(frame.mid(i, step), 1);
        EXPECT_TRUE(h.logHas("512 bayttan uzun çerçeve atıldı (1.048.578 bayt)")) << pieces;
        // One line is logged, however many reads carried the frame.
        EXPECT_EQ(h.log.filter("bayttan uzun").size(), 1);
    }
    // One never closed is told when it expires.
    Harness h;
    h.rx(STX + QByteArray(2000, 'X'), 100);
    // An unclosed 2001-byte frame opened at 100 expires at 3100 and is reported with its size at
    // that point.
    h.tick(3100);
    EXPECT_TRUE(h.logHas("512 bayttan uzun çerçeve atıldı (2.001 bayt)"));
}

TEST(PbxProtocol, GluedAckAndFrameMoveTheStepAndAnswerTheFrame)
{
    struct Case
    {
        const char *what;
        QByteArray chunk;
        QByteArray expectSent;
    };
    // Each case moves the step once, to counter 2, and answers any complete frame or exchange ENQ.
    // The sent bytes follow the order of the chunk.
    const Case cases[] = {
        {"ACK then frame", QByteArray("\x06\x02STS1 1\x03"), kCheckOut12 + kAck},
        {"frame then ACK", QByteArray("\x02STS1 1\x03\x06"), kAck + kCheckOut12},
        {"ACK then character 0", QByteArray("\x06\x00", 2), kCheckOut12},
        {"ENQ of the exchange then ACK", QByteArray("\x05\x06"), kAck + kCheckOut12},
    };
    for (const Case &c : cases) {
        Harness h;
        h.p.enqueueCheckOut("12", {}, 0);
        h.takeSent();
        h.rx(c.chunk, 10);
        EXPECT_EQ(h.takeSent(), c.expectSent) << c.what;
        EXPECT_EQ(h.counter(), 2) << c.what;
    }
}

TEST(PbxProtocol, FrameNotClosedInTimeIsDropped)
{
    Harness h;
    h.rx("\x02STS", 100);
    // A frame opened at 100 must close within 3000 ms, so its deadline is 3100. A byte arriving at
    // 3099 does not extend it.
    EXPECT_EQ(h.p.nextDeadline(), 3100);
    h.tick(3099);
    h.rx("1", 3099);
    EXPECT_TRUE(h.log.filter("kapanmayan").isEmpty());
    h.tick(3100);
    EXPECT_TRUE(h.logHas("3000 ms içinde kapanmayan çerçeve atıldı: <STX>STS1"));
    // Once the frame is dropped no deadline is left, and a later ETX counts as outside a frame.
    EXPECT_FALSE(h.p.nextDeadline().has_value());
    h.rx("\x03", 3200);
    EXPECT_EQ(h.takeSent(), "") << "the late ETX is outside a frame";
    EXPECT_TRUE(h.logHas("Çerçeve dışında gelen atıldı: <ETX>"));
}

TEST(PbxProtocol, FramesLongerThan512BytesAreDropped)
{
    struct Case
    {
        int total; // bytes from STX to ETX
        bool answered;
    };
    // 512 bytes from STX to ETX is the largest frame that is answered; 513 is dropped. Splitting
    // at 300 makes the limit apply across reads.
    for (const Case c : {Case{512, true}, Case{513, false}, Case{2000, false}}) {
        Harness h;
        const QByteArray frame = STX + QByteArray(c.total - 2, 'X') + ETX;
        h.rx(frame.left(300), 1);
        h.rx(frame.mid(300), 2);
        EXPECT_EQ(h.takeSent(), c.answered ? kAck : "") << c.total;
        EXPECT_EQ(h.frames.size(), c.answered ? 1 : 0) << c.total;
        EXPECT_EQ(h.logHas("512 bayttan uzun çerçeve atıldı"), !c.answered) << c.total;
        // The bytes past the limit belong to the dropped frame and are not logged again as outside
        // a frame.
        EXPECT_FALSE(h.logHas("Çerçeve dışında")) << "its tail is dropped with it";
        h.rx(kEnq, 3);
        EXPECT_EQ(h.takeSent(), kAck) << "the framer goes on";
    }
}

// ---- the queue ----

TEST(PbxProtocol, ThreeKindsQueuedInOnePollAreSentInOrder)
{
    Harness h;
    const quint64 a = h.p.enqueueCheckIn("12", "Öz,SN Ali", {{"n", 1}}, 0);
    const quint64 b = h.p.enqueueCheckOut("12", {{"n", 2}}, 0);
    const quint64 c = h.p.enqueueWakeUp("12", "0630", {{"n", 3}}, 0);
    // All three share one link: only the first sends its ENQ, and the others wait their turn.
    EXPECT_EQ(h.takeSent(), kEnq) << "only the first starts";
    EXPECT_EQ(h.p.queuedCount(), 3);
    for (const auto kind :
         {PbxSequenceKind::CheckIn, PbxSequenceKind::CheckOut, PbxSequenceKind::WakeUp})
        EXPECT_TRUE(h.p.hasQueued(kind));
    // A second check-out while one is queued is refused with id 0.
    EXPECT_EQ(h.p.enqueueCheckOut("99", {}, 0), 0u) << "one of each kind";
    EXPECT_EQ(h.p.queuedCount(), 3);

    qint64 t = 0;
    // Eight ACKs carry all three sequences to their ends: four for the check-in and two each for
    // the check-out and the wake-up.
    for (int i = 0; i < 8; ++i)
        h.rx(kAck, t += 10);
    EXPECT_EQ(h.takeSent(), kCheckIn12 + kEnq + kName12 + kEnq + kCheckOut12 + kEnq + kWakeUp12
                                + QByteArray());
    h.rx(kAck, t += 10);
    ASSERT_EQ(h.ends.size(), 3u);
    const quint64 ids[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h.ends[i].id, ids[i]);
        EXPECT_EQ(h.ends[i].reason, PbxEndReason::Acknowledged);
        // Each end carries back the values given at enqueue, in queue order.
        EXPECT_EQ(h.ends[i].values.value("n"), i + 1);
    }
    EXPECT_EQ(h.p.queuedCount(), 0);
}

TEST(PbxProtocol, HasQueuedFollowsEachKindUntilItEnds)
{
    Harness h;
    h.p.enqueueCheckOut("12", {}, 0);
    EXPECT_TRUE(h.p.hasQueued(PbxSequenceKind::CheckOut));
    EXPECT_FALSE(h.p.hasQueued(PbxSequenceKind::CheckIn));
    EXPECT_FALSE(h.p.hasQueued(PbxSequenceKind::WakeUp));
    h.rx(kAck, 1);
    EXPECT_TRUE(h.p.hasQueued(PbxSequenceKind::CheckOut)) << "running counts as queued";
    h.rx(kAck, 2);
    EXPECT_FALSE(h.p.hasQueued(PbxSequenceKind::CheckOut));
    // Once its sequence has ended, the kind can be queued again.
    EXPECT_NE(h.p.enqueueCheckOut("13", {}, 3), 0u);
}

TEST(PbxProtocol, ASequenceQueuedAtItsEndWaitsItsTurn)
{
    Harness h;
    // The end callback queues a new check-out while the first one's end is being reported; it goes
    // behind the queued wake-up. It reads h.now, which rx set. The log and frame callbacks are
    // left empty.
    h.p.setCallbacks({[&](const QByteArray &b) { h.sent += b; }, {},
                      [&](const PbxSequenceEnd &e) {
                          h.ends.push_back(e);
                          if (e.kind == PbxSequenceKind::CheckOut)
                              h.p.enqueueCheckOut("13", {}, h.now);
                      },
                      {}});
    h.p.enqueueCheckOut("12", {}, 0);
    h.p.enqueueWakeUp("12", "0630", {}, 0);
    h.rx(kAck, 1);
    h.rx(kAck, 2);
    h.rx(kAck, 3);
    EXPECT_EQ(h.takeSent(), kEnq + kCheckOut12 + kEnq + kWakeUp12);
    h.rx(kAck, 4);
    EXPECT_EQ(h.takeSent(), kEnq) << "the new check-out, after the wake-up";
    h.rx(kAck, 5);
    EXPECT_EQ(h.takeSent(), bytes(checkOutMessage("13")));
}

TEST(PbxProtocol, LinkLossEndsTheWholeQueueAndTheNextLinkStartsAfresh)
{
    Harness h;
    h.p.enqueueCheckIn("12", "A", {{"KNO", 1}}, 0);
    h.p.enqueueCheckOut("13", {{"KNO", 2}}, 0);
    h.p.enqueueWakeUp("14", "0630", {{"WUPID", 3}}, 0);
    h.rx(kAck, 1);
    h.rx(kAck, 2);
    // A frame left open when the link is lost must not carry over into the next link.
    h.rx("\x02STS", 3); // an open frame of the exchange
    h.takeSent();
    // linkLost ends all three sequences in queue order, resets the counter to 0 and leaves no
    // deadline.
    h.p.linkLost(4);
    ASSERT_EQ(h.ends.size(), 3u);
    const PbxSequenceKind kinds[] = {PbxSequenceKind::CheckIn, PbxSequenceKind::CheckOut,
                                     PbxSequenceKind::WakeUp};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h.ends[i].kind, kinds[i]);
        EXPECT_EQ(h.ends[i].reason, PbxEndReason::LinkLost);
    }
    EXPECT_EQ(h.ends[2].values.value("WUPID"), 3);
    EXPECT_EQ(h.p.queuedCount(), 0);
    EXPECT_EQ(h.counter(), 0);
    EXPECT_FALSE(h.p.nextDeadline().has_value());

    // Queued with no link, the check-out waits for connected and then starts at counter 1.
    h.p.enqueueCheckOut("15", {}, 5);
    EXPECT_EQ(h.takeSent(), "") << "nothing goes out without a link";
    h.p.connected(6);
    EXPECT_EQ(h.takeSent(), kEnq);
    EXPECT_EQ(h.counter(), 1);
    // The old frame's tail arrives on the new link, is dropped as outside a frame and gets no ACK.
    h.rx("1\x03", 7);
    EXPECT_EQ(h.takeSent(), "") << "the old frame's tail is outside a frame";
    h.rx(kAck, 8);
    EXPECT_EQ(h.takeSent(), bytes(checkOutMessage("15")));
}

TEST(PbxProtocol, NoTimeoutsWhileIdle)
{
    Harness h;
    EXPECT_FALSE(h.p.nextDeadline().has_value());
    // With nothing queued and no frame open, a tick far in the future sends and logs nothing.
    h.tick(100000);
    EXPECT_EQ(h.takeSent(), "");
    EXPECT_TRUE(h.log.isEmpty());
}

TEST(PbxProtocol, TimingsCanBeShortened)
{
    PbxTimings t;
    t.answerTimeoutMs = 200;
    t.busyDelayMs = 50;
    Harness h(t);
    h.p.enqueueCheckOut("12", {}, 1000);
    // The 200 ms answer limit gives a deadline of 1200 from 1000; a NAK at 1100 moves it to the 50
    // ms back-off deadline, 1150.
    EXPECT_EQ(h.p.nextDeadline(), 1200);
    h.rx(kNak, 1100);
    EXPECT_EQ(h.p.nextDeadline(), 1150);
}

TEST(PbxProtocol, ResetSlotsClearsSlotsAndCounter)
{
    Harness h;
    h.p.enqueueCheckIn("12", "A", {}, 0);
    // Index 2 of PbxMessageSlots holds the message that slotTexts keeps at index 1, so resetSlots
    // has something to clear.
    EXPECT_EQ(h.p.slotState().PbxMessageSlots[2], checkInMessage("12"));
    h.p.resetSlots();
    EXPECT_EQ(h.counter(), 0);
    for (const QString &s : h.p.slotState().PbxMessageSlots)
        EXPECT_TRUE(s.isEmpty());
}

} // namespace
