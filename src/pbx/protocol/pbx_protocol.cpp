/*
 * Turns hotel events into the framed texts the exchange accepts, splits the exchange's bytes into
 * events, and runs the ENQ/ACK handshake that delivers them. Each sequence carries four slot
 * texts; startNext copies them into slots 1 to 4, sendSlot sends the slot at the counter, and each
 * ACK moves the counter on until an empty slot or slot 5 ends it as acknowledged. NAKs and silence
 * retry the step up to maxTries, with a busy back-off or a quiet guard between tries. Received
 * chunks pass through PbxFramer::feed, and received() answers its events; checkTimeouts and
 * nextDeadline share the step deadline and the framer's open-frame start with the caller's timer.
 * Only the queue's front runs, and a kind already queued is refused.
 */
#include "pbx/protocol/pbx_protocol.h"

#include "platform/text/translate.h"
#include "platform/text/codec.h"
#include "platform/text/formats.h"

#include <algorithm>

namespace nv::pbx {

namespace {

// sendSlot compares a slot against kEnq: an equal slot is an ENQ step, any other text a message
// step.
const QString kEnq = QString(QChar(ENQ));
const QString kAck = QString(QChar(ACK));

QString readable(const QByteArray &bytes)
{
    return ShowControlChars(codec::fromAnsi(bytes));
}

QString tr(const char *text)
{
    return core::Translate(QString::fromUtf8(text));
}

// The characters of `text`, a surrogate pair kept together.
QStringList characters(const QString &text)
{
    QStringList out;
    // A high surrogate without a following low one is taken alone, so every UTF-16 unit lands in
    // exactly one item.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size()
                          && text[i + 1].isLowSurrogate();
        out << text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
    }
    return out;
}

// Cuts `text` to whole characters of at most `bytes` bytes in the ANSI code page, then fills
// it with blanks to `width` bytes, on the left or on the right.
QString fitBytes(const QString &text, int bytes, int width, bool blanksOnLeft)
{
    const int codePage = codec::ansiCodePage();
    QString kept;
    int used = 0;
    for (const QString &one : characters(text)) {
        const int size = int(codec::encode(one, codePage).size());
        // Stops at the first character that would overflow, so later characters are dropped even
        // if they would fit. For example, with bytes 20, width 21 and a two-byte character
        // starting at byte 19, 19 bytes are kept and two blanks follow.
        if (used + size > bytes)
            break;
        kept += one;
        used += size;
    }
    // Nothing is cut to width: when more than width bytes were kept, no blanks are added and the
    // result is wider than width.
    const QString blanks(std::max(0, width - used), u' ');
    return blanksOnLeft ? blanks + kept : kept + blanks;
}

QString extensionField(const QString &extension, bool blanksOnLeft)
{
    // The byte limit is the whole text's ANSI size, so the extension is only padded, never
    // shortened: "12" right-aligned becomes "   12", and a six-digit extension stays six bytes
    // wide.
    const QString text = exchangeText(extension);
    const int size = int(codec::toAnsi(text).size());
    return fitBytes(text, size, 5, blanksOnLeft);
}

} // namespace

QString FoldTurkishToAscii(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Only ASCII letters are uppercased; other letters outside the six pairs below pass unchanged,
    // and exchangeText decides later whether they survive the code page.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z') {
            out += QChar(char16_t(u - u'a' + u'A'));
            continue;
        }
        switch (u) {
        case u'Ç': case u'ç': out += u'C'; break;
        case u'Ş': case u'ş': out += u'S'; break;
        case u'Ö': case u'ö': out += u'O'; break;
        case u'Ğ': case u'ğ': out += u'G'; break;
        case u'İ': case u'ı': out += u'I'; break;
        case u'Ü': case u'ü': out += u'U'; break;
        default: out += c; break;
        }
    }
    return out;
}

QString exchangeText(const QString &text)
{
    const int codePage = codec::ansiCodePage();
    QString out;
    out.reserve(text.size());
    for (const QString &one : characters(text)) {
        const char32_t c = one.size() == 2 ? QChar::surrogateToUcs4(one[0], one[1])
                                           : char32_t(one[0].unicode());
        // A character the code page cannot carry does not come back from it unchanged.
        const bool carried =
            QChar::isPrint(c) && codec::decode(codec::encode(one, codePage), codePage) == one;
        // One blank per character, whether it took one or two UTF-16 units. Control characters
        // fail isPrint, so an STX, ETX or CR inside guest data can never reach a frame.
        out += carried ? one : QStringLiteral(" ");
    }
    return out;
}

QString ShowControlChars(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    // Each listed code becomes a bracketed tag; every other character, other control codes
    // included, passes unchanged.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 1: out += QLatin1String("<1>"); break;
        case STX: out += QLatin1String("<STX>"); break;
        case ETX: out += QLatin1String("<ETX>"); break;
        case ACK: out += QLatin1String("<ACK>"); break;
        case NAK: out += QLatin1String("<NAK>"); break;
        case '\r': out += QLatin1String("<CR>"); break;
        case '\n': out += QLatin1String("<LF>"); break;
        default: out += c; break;
        }
    }
    return out;
}

QString rightAlignedExtension(const QString &extension)
{
    return extensionField(extension, true);
}

QString leftAlignedExtension(const QString &extension)
{
    return extensionField(extension, false);
}

QString nameField(const QString &name)
{
    // Twenty characters (not UTF-16 units), and no more than twenty bytes of them.
    const QString first20 = characters(name).mid(0, 20).join(QString());
    return fitBytes(exchangeText(FoldTurkishToAscii(first20)), 20, 21, false);
}

static QString framed(const QString &text)
{
    return QChar(STX) + text + QChar(ETX);
}

QString checkInMessage(const QString &extension)
{
    // Extension "101" gives STX, "CHK1   101", ETX.
    return framed(QLatin1String("CHK1 ") + rightAlignedExtension(extension));
}

QString guestNameMessage(const QString &name, const QString &extension)
{
    return framed(QLatin1String("NAM1 ") + nameField(name) + rightAlignedExtension(extension));
}

QString checkOutMessage(const QString &extension)
{
    // Left-aligned, so "101" gives "CHK0 101  ".
    return framed(QLatin1String("CHK0 ") + leftAlignedExtension(extension));
}

QString wakeUpMessage(const QString &time, const QString &extension)
{
    // No blank follows "WKP", and the time is neither padded nor cut.
    return framed(QLatin1String("WKP") + exchangeText(time) + rightAlignedExtension(extension));
}

QString kindName(PbxSequenceKind kind)
{
    switch (kind) {
    case PbxSequenceKind::CheckIn: return QStringLiteral("CheckIn");
    case PbxSequenceKind::CheckOut: return QStringLiteral("CheckOut");
    case PbxSequenceKind::WakeUp: return QStringLiteral("WakeUp");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString endReasonText(PbxEndReason reason)
{
    switch (reason) {
    case PbxEndReason::Acknowledged: return tr("onaylandı");
    case PbxEndReason::Refused: return tr("reddedildi");
    case PbxEndReason::NoAnswer: return tr("cevap gelmedi");
    case PbxEndReason::LinkLost: return tr("bağlantı koptu");
    }
    return {};
}

QString clippedReadable(const QByteArray &bytes, int limit)
{
    // The limit counts raw bytes before they are made readable. For example, 100 bytes with a
    // limit of 64 show the first 64, then the count of the 36 cut.
    if (bytes.size() <= limit)
        return readable(bytes);
    return readable(bytes.left(limit))
           + tr(" ...(%1 bayt kesildi)").arg(bytes.size() - limit);
}

QString countText(qint64 count)
{
    return fmt::formatFloat(QStringLiteral("#,##0"), double(count));
}

PbxSequence checkInSequence(const QString &extension, const QString &name,
                            const QVariantMap &values)
{
    PbxSequence s;
    s.kind = PbxSequenceKind::CheckIn;
    // ENQ, CHK1, ENQ, NAM1: four acknowledged steps in all, ending when the counter reaches 5.
    s.slotTexts = {kEnq, checkInMessage(extension), kEnq, guestNameMessage(name, extension)};
    s.values = values;
    return s;
}

PbxSequence checkOutSequence(const QString &extension, const QVariantMap &values)
{
    PbxSequence s;
    s.kind = PbxSequenceKind::CheckOut;
    // The empty slots end the sequence once the first message is acknowledged (onAck checks for an
    // empty slot).
    s.slotTexts = {kEnq, checkOutMessage(extension), QString(), QString()};
    s.values = values;
    return s;
}

PbxSequence wakeUpSequence(const QString &extension, const QString &time,
                           const QVariantMap &values)
{
    PbxSequence s;
    s.kind = PbxSequenceKind::WakeUp;
    s.slotTexts = {kEnq, wakeUpMessage(time, extension), QString(), QString()};
    s.values = values;
    return s;
}

// ---- framer ----

std::vector<PbxRxEvent> PbxFramer::feed(const QByteArray &chunk, qint64 now)
{
    std::vector<PbxRxEvent> events;
    QByteArray stray;
    // Stray bytes between two events are gathered into one event, which keeps their order relative
    // to the control bytes.
    auto flushStray = [&] {
        if (!stray.isEmpty()) {
            events.push_back({PbxRxEvent::Stray, stray});
            stray.clear();
        }
    };
    auto endOverflow = [&] {
        events.push_back({PbxRxEvent::Overflow, m_overflowHead, m_overflowSize});
        m_skipping = false;
        m_overflowHead.clear();
        m_overflowSize = 0;
    };
    // An STX, ENQ, ACK or NAK inside an open frame drops that frame as Broken. A skip in progress
    // also ends there, with the bytes counted so far.
    auto breakFrame = [&] {
        if (m_inFrame)
            events.push_back({PbxRxEvent::Broken, m_frame});
        if (m_skipping)
            endOverflow();
        m_inFrame = false;
        m_frame.clear();
    };

    for (const char b : chunk) {
        // m_inFrame, m_frame and m_skipping outlive the call, so a frame split over several reads
        // goes on in the next chunk. The start time lets expire drop a frame that never closes.
        if (b == STX) {
            flushStray();
            breakFrame();
            m_inFrame = true;
            m_frame = QByteArray(1, STX);
            m_frameStart = now;
        } else if (b == ENQ || b == ACK || b == NAK) {
            flushStray();
            breakFrame();
            // A run of ENQs is one event: a flood costs one item, not one per byte.
            if (b == ENQ && !events.empty() && events.back().type == PbxRxEvent::Enq)
                ++events.back().count;
            else
                events.push_back({b == ENQ ? PbxRxEvent::Enq
                                  : b == ACK ? PbxRxEvent::Ack : PbxRxEvent::Nak, {}});
        } else if (m_inFrame) {
            m_frame += b;
            // The size includes the STX. For example, with a limit of 4, STX A B C D reaches 5 and
            // starts a skip with those 5 bytes as its head; if the byte that overflows is ETX, the
            // overflow ends at once.
            if (m_frame.size() > m_maxFrameBytes) {
                // Dropped whole, up to its ETX; told once it ends, with every byte counted.
                m_inFrame = false;
                m_skipping = true;
                m_overflowHead = m_frame;
                m_overflowSize = m_frame.size();
                m_frame.clear();
                if (b == ETX)
                    endOverflow();
            } else if (b == ETX) {
                events.push_back({PbxRxEvent::Frame, m_frame});
                m_inFrame = false;
                m_frame.clear();
            }
        } else if (m_skipping) {
            // Counting continues without any limit. m_frameStart still holds the STX's time, so
            // expire ends a skip that never sees its ETX.
            ++m_overflowSize;
            if (b == ETX)
                endOverflow();
        } else if (b != 0) {
            stray += b;
        }
    }
    flushStray();
    return events;
}

std::optional<PbxRxEvent> PbxFramer::expire(qint64 now, qint64 timeoutMs)
{
    // The timeout runs from the STX, not from the last byte received, so a slow but steady frame
    // is still dropped once frameTimeoutMs has passed.
    if ((!m_inFrame && !m_skipping) || now - m_frameStart < timeoutMs)
        return std::nullopt;
    PbxRxEvent e{PbxRxEvent::Broken, m_frame};
    if (m_skipping)
        e = {PbxRxEvent::Overflow, m_overflowHead, m_overflowSize};
    reset();
    return e;
}

std::optional<qint64> PbxFramer::openSince() const
{
    if (!m_inFrame && !m_skipping)
        return std::nullopt;
    return m_frameStart;
}

void PbxFramer::reset()
{
    m_frame.clear();
    m_inFrame = false;
    m_skipping = false;
    m_overflowHead.clear();
    m_overflowSize = 0;
    m_frameStart = 0;
}

// ---- protocol ----

void PbxSlotState::reset()
{
    // Slots 1 to 4 hold a sequence's texts; counter 0 means no step is on the line.
    for (QString &s : PbxMessageSlots)
        s.clear();
    PbxSlotCounter = 0;
}

PbxProtocol::PbxProtocol(PbxCallbacks callbacks, PbxTimings timings)
    : m_cb(std::move(callbacks)), m_timings(timings), m_framer(timings.maxFrameBytes)
{
}

void PbxProtocol::setTimings(const PbxTimings &timings)
{
    m_timings = timings;
    m_framer.setMaxFrameBytes(timings.maxFrameBytes);
}

void PbxProtocol::log(const QString &line)
{
    if (m_cb.log)
        m_cb.log(line);
}

void PbxProtocol::MsgGonder(const QString &text)
{
    log(ShowControlChars(text));
    // PbxLink's send callback writes only while the socket is connected, so this text is logged
    // even when it goes nowhere.
    if (m_cb.send)
        m_cb.send(codec::toAnsi(text));
}

quint64 PbxProtocol::enqueue(PbxSequence sequence, qint64 now)
{
    // The running sequence is the queue's front, so a kind on the line also counts. The caller
    // gets 0 and no sequenceEnded for the refused sequence.
    if (hasQueued(sequence.kind))
        return 0;
    sequence.id = m_nextId++;
    const quint64 id = sequence.id;
    m_queue.push_back(std::move(sequence));
    startNext(now);
    return id;
}

quint64 PbxProtocol::enqueueCheckIn(const QString &extension, const QString &name,
                                    const QVariantMap &values, qint64 now)
{
    return enqueue(checkInSequence(extension, name, values), now);
}

quint64 PbxProtocol::enqueueCheckOut(const QString &extension, const QVariantMap &values,
                                     qint64 now)
{
    return enqueue(checkOutSequence(extension, values), now);
}

quint64 PbxProtocol::enqueueWakeUp(const QString &extension, const QString &time,
                                   const QVariantMap &values, qint64 now)
{
    return enqueue(wakeUpSequence(extension, time, values), now);
}

bool PbxProtocol::hasQueued(PbxSequenceKind kind) const
{
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [kind](const PbxSequence &s) { return s.kind == kind; });
}

void PbxProtocol::connected(qint64 now)
{
    m_connected = true;
    m_silentSince.reset();
    m_framer.reset();
    m_slots.reset();
    // A sequence still marked running restarts from its first slot, because the slots were
    // cleared.
    m_running = false;
    m_wait = Wait::None;
    resetStep();
    startNext(now);
}

void PbxProtocol::linkLost(qint64 now)
{
    Q_UNUSED(now);
    m_connected = false;
    m_silentSince.reset();
    m_framer.reset();
    m_slots.reset();
    m_wait = Wait::None;
    resetStep();
    // Every queued sequence ends as LinkLost, in queue order. Its last field is true only for the
    // front one, and only if that one was on the line.
    const bool wasRunning = m_running;
    m_running = false;
    std::deque<PbxSequence> lost;
    lost.swap(m_queue);
    bool first = true;
    for (PbxSequence &s : lost) {
        log(tr("%1 sonucu: %2").arg(kindName(s.kind), endReasonText(PbxEndReason::LinkLost)));
        if (m_cb.sequenceEnded)
            m_cb.sequenceEnded({s.id, s.kind, PbxEndReason::LinkLost, s.values,
                                first && wasRunning});
        first = false;
    }
}

void PbxProtocol::resetStep()
{
    m_stepFails = 0;
    m_stepRefusals = 0;
}

void PbxProtocol::startNext(qint64 now)
{
    if (!m_connected || m_running || m_queue.empty())
        return;
    const PbxSequence &s = m_queue.front();
    m_slots.reset();
    for (int i = 0; i < 4; ++i)
        m_slots.PbxMessageSlots[i + 1] = s.slotTexts[i];
    m_slots.PbxSlotCounter = 1;
    m_running = true;
    resetStep();
    sendSlot(now);
}

void PbxProtocol::sendSlot(qint64 now)
{
    const QString &text = m_slots.PbxMessageSlots[m_slots.PbxSlotCounter];
    m_wait = text == kEnq ? Wait::EnqAnswer : Wait::MessageAnswer;
    m_deadline = now + m_timings.answerTimeoutMs;
    // An answer later in the same chunk came before this text, so dropUnexpected ignores it.
    if (m_inReceive)
        m_sentInChunk = true;
    MsgGonder(text);
}

void PbxProtocol::finish(PbxEndReason reason, qint64 now)
{
    // The sequence is popped and m_running cleared before sequenceEnded. A receiver that enqueues
    // therefore starts its sequence at once, and the startNext below then does nothing.
    PbxSequence s = std::move(m_queue.front());
    m_queue.pop_front();
    m_running = false;
    m_wait = Wait::None;
    resetStep();
    log(tr("%1 sonucu: %2").arg(kindName(s.kind), endReasonText(reason)));
    if (m_cb.sequenceEnded)
        m_cb.sequenceEnded({s.id, s.kind, reason, s.values, true});
    startNext(now);
}

// An answer that no step waits for. During the guard after a silent wait it is a late answer
// to the step given up: dropped, and the line must be quiet for the whole guard again.
bool PbxProtocol::dropUnexpected(const char *what, qint64 now)
{
    // Each late answer restarts the guard, so a chatty line delays the retry until the line stays
    // quiet for guardMs.
    if (m_wait == Wait::Guard && !m_sentInChunk) {
        log(tr("Geç gelen %1 dikkate alınmadı").arg(QLatin1String(what)));
        m_deadline = now + m_timings.guardMs;
        return true;
    }
    if (m_sentInChunk || (m_wait != Wait::EnqAnswer && m_wait != Wait::MessageAnswer)) {
        log(tr("Beklenmeyen %1 dikkate alınmadı").arg(QLatin1String(what)));
        return true;
    }
    return false;
}

void PbxProtocol::onAck(qint64 now)
{
    if (dropUnexpected("ACK", now))
        return;
    // Check-in walk-through: an ACK at 1 sends CHK1, an ACK at 2 sends the second ENQ, an ACK at 3
    // sends NAM1, and an ACK at 4 makes the counter 5, which finishes the sequence. Check-out
    // finishes when an ACK arrives at 2, because slot 3 is empty.
    int &counter = m_slots.PbxSlotCounter;
    if (m_wait == Wait::EnqAnswer) {
        ++counter;
        sendSlot(now);
        return;
    }
    // The step counts are reset only here, once a message is acknowledged. Busy NAKs and silences
    // on the ENQ before it add up to one count.
    ++counter;
    resetStep();
    if (counter < 5 && !m_slots.PbxMessageSlots[counter].isEmpty())
        sendSlot(now);
    else
        finish(PbxEndReason::Acknowledged, now);
}

void PbxProtocol::onNak(qint64 now)
{
    if (dropUnexpected("NAK", now))
        return;
    // A NAK to an ENQ means busy. checkTimeouts sends the same ENQ again after busyDelayMs.
    if (m_wait == Wait::EnqAnswer) {
        if (++m_stepFails >= m_timings.maxTries) {
            finish(PbxEndReason::NoAnswer, now);
            return;
        }
        log(tr("Santral meşgul, %1 ms sonra tekrar ENQ").arg(m_timings.busyDelayMs));
        m_wait = Wait::BusyBackoff;
        m_deadline = now + m_timings.busyDelayMs;
        return;
    }
    // With maxTries 3, the third refusal of the same message ends the sequence as Refused. Earlier
    // refusals resend its ENQ at once.
    if (++m_stepRefusals >= m_timings.maxTries) {
        finish(PbxEndReason::Refused, now);
        return;
    }
    log(tr("Santral mesajı reddetti, tekrar ENQ"));
    --m_slots.PbxSlotCounter; // back to the ENQ before the message
    sendSlot(now);
}

void PbxProtocol::onSilence(qint64 now)
{
    if (!m_silentSince)
        m_silentSince = now - m_timings.answerTimeoutMs;
    const bool tryAgain = ++m_stepFails < m_timings.maxTries;
    log(tr("Santral %1 ms içinde cevap vermedi").arg(m_timings.answerTimeoutMs)
        + (tryAgain ? tr(", %1 ms sessizlikten sonra tekrar ENQ").arg(m_timings.guardMs)
                    : QString()));
    // A silent message is sent again after a fresh ENQ.
    if (m_wait == Wait::MessageAnswer)
        --m_slots.PbxSlotCounter;
    m_wait = Wait::Guard;
    m_deadline = now + m_timings.guardMs;
}

void PbxProtocol::onGuardOver(qint64 now)
{
    // The last silence still waits out a guard before ending. With maxTries 3, three silences each
    // take an answer wait plus a guard.
    if (m_stepFails >= m_timings.maxTries) {
        finish(PbxEndReason::NoAnswer, now);
        return;
    }
    sendSlot(now);
}

void PbxProtocol::received(const QByteArray &chunk, qint64 now)
{
    log(QLatin1String("[S]") + clippedReadable(chunk, m_timings.maxFrameBytes));
    m_silentSince.reset();
    m_inReceive = true;
    m_sentInChunk = false;
    // The ENQs of one read are answered by one ACK, where the first of them stood.
    bool enqAnswered = false;
    for (const PbxRxEvent &e : m_framer.feed(chunk, now)) {
        switch (e.type) {
        case PbxRxEvent::Enq:
            if (!enqAnswered)
                MsgGonder(kAck);
            enqAnswered = true;
            break;
        case PbxRxEvent::Ack:
            onAck(now);
            break;
        case PbxRxEvent::Nak:
            onNak(now);
            break;
        case PbxRxEvent::Frame:
            // Every complete frame is acknowledged before it is passed on, whatever it holds.
            MsgGonder(kAck);
            if (m_cb.frameReceived)
                m_cb.frameReceived(e.bytes);
            break;
        case PbxRxEvent::Stray:
            log(tr("Çerçeve dışında gelen atıldı: ") + clippedReadable(e.bytes));
            break;
        case PbxRxEvent::Broken:
            log(tr("Yarım kalan çerçeve atıldı: ") + clippedReadable(e.bytes));
            break;
        case PbxRxEvent::Overflow:
            logOverflow(e);
            break;
        }
    }
    m_inReceive = false;
    m_sentInChunk = false;
}

void PbxProtocol::logOverflow(const PbxRxEvent &e)
{
    log(tr("%1 bayttan uzun çerçeve atıldı (%2 bayt): ")
            .arg(m_timings.maxFrameBytes)
            .arg(countText(e.count))
        + readable(e.bytes.left(40)) + QStringLiteral("..."));
}

void PbxProtocol::checkTimeouts(qint64 now)
{
    // An expired frame is dropped even while no sequence runs.
    if (const auto dropped = m_framer.expire(now, m_timings.frameTimeoutMs)) {
        if (dropped->type == PbxRxEvent::Overflow)
            logOverflow(*dropped);
        else
            log(tr("%1 ms içinde kapanmayan çerçeve atıldı: ").arg(m_timings.frameTimeoutMs)
                + clippedReadable(dropped->bytes));
    }
    // BusyBackoff resends the ENQ, Guard retries or gives up, and an answer wait that runs out
    // counts as silence.
    if (!m_running || m_wait == Wait::None || now < m_deadline)
        return;
    if (m_wait == Wait::BusyBackoff)
        sendSlot(now);
    else if (m_wait == Wait::Guard)
        onGuardOver(now);
    else
        onSilence(now);
}

std::optional<qint64> PbxProtocol::nextDeadline() const
{
    std::optional<qint64> next;
    // The earlier of the step's deadline and the open frame's timeout. PbxLink stops its timer
    // when neither exists.
    if (m_running && m_wait != Wait::None)
        next = m_deadline;
    if (const auto since = m_framer.openSince()) {
        const qint64 t = *since + m_timings.frameTimeoutMs;
        next = next ? std::min(*next, t) : t;
    }
    return next;
}

} // namespace nv::pbx
