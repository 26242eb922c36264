#pragma once
// The exchange's property-management link: messages, framing of what the exchange sends, and the
// queue of command sequences paced by the ENQ/ACK/NAK handshake. No sockets and no timers here:
// the driver feeds received bytes and the time (milliseconds of a monotonic clock) and arms a
// timer to nextDeadline().
#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace nv::pbx {

// Control characters of the link.
inline constexpr char STX = 0x02;
inline constexpr char ETX = 0x03;
inline constexpr char ENQ = 0x05;
inline constexpr char ACK = 0x06;
inline constexpr char NAK = 0x15;

// Upper-cases a-z and maps the Turkish letters to C, S, O, G, I, U; all else unchanged.
QString FoldTurkishToAscii(const QString &text);
// What a field of a message may hold: every character that is not printable, or that the ANSI
// code page cannot carry, becomes a blank.
QString exchangeText(const QString &text);
// The readable form of a line for the log: "<STX>", "<ETX>", "<ACK>", "<NAK>", "<CR>", "<LF>",
// "<1>" for character 1; ENQ and every other character stay as they are.
QString ShowControlChars(const QString &text);

// Widths are counted in bytes of the text in the ANSI code page, so that every frame keeps its
// layout whatever the characters; the fields hold only what exchangeText() lets through.
// Extension field of check-in, guest-name and wake-up messages: blanks on the left to five.
QString rightAlignedExtension(const QString &extension);
// Extension field of check-out messages: blanks on the right to five.
QString leftAlignedExtension(const QString &extension);
// Name field: the first 20 characters (at most 20 bytes), folded, blanks on the right to 21.
QString nameField(const QString &name);

// The messages, STX..ETX, as texts (they go out in the ANSI code page).
QString checkInMessage(const QString &extension);
QString guestNameMessage(const QString &name, const QString &extension);
QString checkOutMessage(const QString &extension);
QString wakeUpMessage(const QString &time, const QString &extension);

enum class PbxSequenceKind { CheckIn, CheckOut, WakeUp };
enum class PbxEndReason { Acknowledged, Refused, NoAnswer, LinkLost };

// "CheckIn", "CheckOut", "WakeUp", as the link's log names them.
QString kindName(PbxSequenceKind kind);
// "onaylandı", "reddedildi", "cevap gelmedi", "bağlantı koptu" (translated).
QString endReasonText(PbxEndReason reason);
// The readable form of received bytes for one log line: at most `limit` bytes, then the
// count of what was cut.
QString clippedReadable(const QByteArray &bytes, int limit = 512);
// A count as the log writes it: thousands with a dot ("1.234").
QString countText(qint64 count);

// One command sequence: the texts of slots 1 to 4 (an empty slot ends it) and the values the
// caller carries with it (reservation, room ...), handed back when it ends.
struct PbxSequence
{
    PbxSequenceKind kind = PbxSequenceKind::CheckIn;
    std::array<QString, 4> slotTexts;
    QVariantMap values;
    quint64 id = 0;
};

// ENQ, check-in, ENQ, guest name.
PbxSequence checkInSequence(const QString &extension, const QString &name,
                            const QVariantMap &values = {});
// ENQ, check-out (also used for the old room of a move).
PbxSequence checkOutSequence(const QString &extension, const QVariantMap &values = {});
// ENQ, wake-up; `time` is already formatted ("0630").
PbxSequence wakeUpSequence(const QString &extension, const QString &time,
                           const QVariantMap &values = {});

struct PbxSequenceEnd
{
    quint64 id = 0;
    PbxSequenceKind kind = PbxSequenceKind::CheckIn;
    PbxEndReason reason = PbxEndReason::Acknowledged;
    QVariantMap values;
    // It was the sequence on the line (not one waiting behind it) when it ended.
    bool wasRunning = false;
};

// One item of what arrived, in order.
struct PbxRxEvent
{
    enum Type {
        Enq,
        Ack,
        Nak,
        Frame,    // STX..ETX, both included
        Stray,    // bytes outside a frame (a lone ETX, CR, LF ...)
        Broken,   // an open frame cut by STX, ENQ, ACK or NAK
        Overflow, // a frame that grew past the limit, dropped whole
    };
    Type type;
    QByteArray bytes;
    // Enq: how many came in a row. Overflow: the bytes dropped (`bytes` holds their head).
    qint64 count = 1;
};

// Splits the received byte stream into ENQ, ACK, NAK and STX..ETX frames whatever the packet
// boundaries. Character 0 outside a frame is dropped without a word.
class PbxFramer
{
public:
    explicit PbxFramer(int maxFrameBytes = 512) : m_maxFrameBytes(maxFrameBytes) {}
    void setMaxFrameBytes(int maxFrameBytes) { m_maxFrameBytes = maxFrameBytes; }

    std::vector<PbxRxEvent> feed(const QByteArray &chunk, qint64 now);
    // When the open frame started at least `timeoutMs` before `now`, drops it and returns it as
    // Broken (or as Overflow when it had grown past the limit).
    std::optional<PbxRxEvent> expire(qint64 now, qint64 timeoutMs);
    // When the open frame started, if one is open.
    std::optional<qint64> openSince() const;
    void reset();

private:
    int m_maxFrameBytes;
    QByteArray m_frame;
    qint64 m_frameStart = 0;
    bool m_inFrame = false;
    bool m_skipping = false; // the rest of an overlong frame, up to its ETX
    QByteArray m_overflowHead;
    qint64 m_overflowSize = 0;
};

struct PbxTimings
{
    qint64 answerTimeoutMs = 3000; // wait for ACK/NAK after ENQ or a message
    qint64 busyDelayMs = 3000;     // after a NAK to ENQ, before ENQ again
    qint64 frameTimeoutMs = 3000;  // an STX not closed by then is dropped
    // After a wait that went unanswered the line must stay quiet this long before the next
    // ENQ: an answer that comes late is dropped then, never taken for the next step's.
    qint64 guardMs = 1000;
    int maxFrameBytes = 512;
    int maxTries = 3; // silent or busy tries of one step; NAKs to one message
};

// The module-level values of the link: slots 1 to 5 (index 0 unused, slot 5 never filled) and
// the number of the slot last sent or passed.
struct PbxSlotState
{
    std::array<QString, 6> PbxMessageSlots;
    int PbxSlotCounter = 0;
    void reset();
};

struct PbxCallbacks
{
    std::function<void(const QByteArray &bytes)> send;
    std::function<void(const QString &line)> log;
    std::function<void(const PbxSequenceEnd &end)> sequenceEnded;
    std::function<void(const QByteArray &frame)> frameReceived;
};

class PbxProtocol
{
public:
    explicit PbxProtocol(PbxCallbacks callbacks = {}, PbxTimings timings = {});

    void setCallbacks(PbxCallbacks callbacks) { m_cb = std::move(callbacks); }
    const PbxTimings &timings() const { return m_timings; }
    void setTimings(const PbxTimings &timings);

    // Queues a sequence; it starts at once when the link is up and nothing runs. Returns its id,
    // or 0 when a sequence of the same kind is already queued (nothing is queued then).
    quint64 enqueue(PbxSequence sequence, qint64 now);
    quint64 enqueueCheckIn(const QString &extension, const QString &name,
                           const QVariantMap &values, qint64 now);
    quint64 enqueueCheckOut(const QString &extension, const QVariantMap &values, qint64 now);
    quint64 enqueueWakeUp(const QString &extension, const QString &time,
                          const QVariantMap &values, qint64 now);
    // True while a sequence of this kind waits or runs.
    bool hasQueued(PbxSequenceKind kind) const;
    int queuedCount() const { return int(m_queue.size()); }
    bool isRunning() const { return m_running; }
    bool isConnected() const { return m_connected; }
    // Since when the exchange has left a wait unanswered, while it has sent nothing since.
    std::optional<qint64> silentSince() const { return m_silentSince; }

    // The link is up: framer and counters start afresh, the first queued sequence starts.
    void connected(qint64 now);
    // The link is gone: every queued sequence ends "link lost", in queue order.
    void linkLost(qint64 now);
    // One read of the socket, whole.
    void received(const QByteArray &chunk, qint64 now);
    // Acts on every wait that is due at `now` (silence, busy back-off, unfinished frame).
    void checkTimeouts(qint64 now);
    // The earliest time checkTimeouts() has something to do.
    std::optional<qint64> nextDeadline() const;

    // Logs the readable form of `text` and sends it as ANSI bytes.
    void MsgGonder(const QString &text);

    const PbxSlotState &slotState() const { return m_slots; }
    // Clears slots and counter, as when the main window is shown.
    void resetSlots() { m_slots.reset(); }

private:
    enum class Wait { None, EnqAnswer, MessageAnswer, BusyBackoff, Guard };

    void log(const QString &line);
    void startNext(qint64 now);
    void sendSlot(qint64 now);
    void onAck(qint64 now);
    void onNak(qint64 now);
    void onSilence(qint64 now);
    void onGuardOver(qint64 now);
    bool dropUnexpected(const char *what, qint64 now);
    void logOverflow(const PbxRxEvent &e);
    void finish(PbxEndReason reason, qint64 now);
    void resetStep();

    PbxCallbacks m_cb;
    PbxTimings m_timings;
    PbxFramer m_framer;
    PbxSlotState m_slots;
    std::deque<PbxSequence> m_queue; // front() runs when m_running
    bool m_running = false;
    bool m_connected = false;
    Wait m_wait = Wait::None;
    qint64 m_deadline = 0;
    int m_stepFails = 0;      // silent or busy tries of the current step
    int m_stepRefusals = 0;   // NAKs to the current message
    bool m_inReceive = false;
    bool m_sentInChunk = false; // a step went out while this chunk was handled
    quint64 m_nextId = 1;
    std::optional<qint64> m_silentSince;
};

} // namespace nv::pbx

Q_DECLARE_METATYPE(nv::pbx::PbxSequenceEnd)
