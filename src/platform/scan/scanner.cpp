/*
 * Wraps the SANE library: a process-wide start guarded by one mutex, device listing, an opened
 * device with its options, a background acquisition, and the conversion of received frames into a
 * QImage. g_started and g_open are shared under g_lock, and the library is restarted to list
 * devices only when no device is open. An Acquisition holds a reference to its Device, reads
 * frames on its own thread, and hands progress and the result back through queued calls to its
 * object's thread. Failures arrive either as nv::Error or as the status text passed with finished.
 */
#include "platform/scan/scanner.h"

#include "platform/error.h"

#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <cstring>
#include <pthread.h>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace nv::scan {

namespace {

// g_started is true from a successful sane_init until sane_exit; g_open counts devices opened and
// not yet closed. All three are read and written only with g_lock held.
QMutex g_lock;
bool g_started = false;
int g_open = 0;

QString statusText(SANE_Status status)
{
    return QString::fromUtf8(sane_strstatus(status));
}

// Backends run their readers in threads with asynchronous cancellation, and end them with
// pthread_cancel. The first thread exit or cancel in a process makes the C library load its
// unwinder; a reader cancelled in the middle of that load dies holding the loader's locks, and
// the next thread start or library load waits for ever. One thread of ours exits first, so the
// unwinder is loaded before any backend thread runs.
void loadTheUnwinder()
{
    // The static initialiser runs the thread once per process, however often this is called; a
    // failed pthread_create is ignored.
    static const bool loaded = [] {
        pthread_t t;
        if (pthread_create(&t, nullptr, [](void *) -> void * { pthread_exit(nullptr); }, nullptr)
            == 0)
            pthread_join(t, nullptr);
        return true;
    }();
    (void)loaded;
}

// The caller holds g_lock. SANE is initialised once; a failed init throws with the status text and
// leaves g_started false, so the next call tries again.
void startLocked()
{
    if (g_started)
        return;
    loadTheUnwinder();
    SANE_Int version = 0;
    const SANE_Status st = sane_init(&version, nullptr);
    if (st != SANE_STATUS_GOOD)
        throw Error(statusText(st));
    g_started = true;
}

const SANE_Option_Descriptor *descriptor(void *handle, int index)
{
    return sane_get_option_descriptor(static_cast<SANE_Handle>(handle), index);
}

// Option 0 holds the option count, option 0 included. A failed read gives 0, and the device then
// lists no options.
int optionCount(void *handle)
{
    SANE_Int count = 0;
    if (sane_control_option(static_cast<SANE_Handle>(handle), 0, SANE_ACTION_GET_VALUE, &count,
                            nullptr)
        != SANE_STATUS_GOOD)
        return 0;
    return count;
}

// Copies a descriptor into an Option, reading null strings as empty. size is in bytes for strings
// and in words for the other types, so a single Int has size 1.
Option optionOf(const SANE_Option_Descriptor *d, int index)
{
    Option o;
    o.index = index;
    o.name = QString::fromUtf8(d->name ? d->name : "");
    o.title = QString::fromUtf8(d->title ? d->title : "");
    o.description = QString::fromUtf8(d->desc ? d->desc : "");
    switch (d->type) {
    case SANE_TYPE_BOOL: o.type = OptionType::Bool; break;
    case SANE_TYPE_INT: o.type = OptionType::Int; break;
    case SANE_TYPE_FIXED: o.type = OptionType::Fixed; break;
    case SANE_TYPE_STRING: o.type = OptionType::String; break;
    case SANE_TYPE_BUTTON: o.type = OptionType::Button; break;
    case SANE_TYPE_GROUP: o.type = OptionType::Group; break;
    }
    o.size = d->type == SANE_TYPE_STRING ? d->size : int(d->size / sizeof(SANE_Word));
    o.active = SANE_OPTION_IS_ACTIVE(d->cap);
    o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
    const bool fixed = d->type == SANE_TYPE_FIXED;
    // Fixed-point words are unfixed to doubles, so ranges, steps and choices of a Fixed option
    // come out as plain numbers.
    auto number = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        o.hasRange = true;
        o.minimum = number(d->constraint.range->min);
        o.maximum = number(d->constraint.range->max);
        o.step = number(d->constraint.range->quant);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        const SANE_Word *list = d->constraint.word_list;
        // The first word of a word list is its length, so the values are list[1] through
        // list[list[0]].
        for (int i = 1; i <= list[0]; ++i)
            o.choices.append(fixed ? QVariant(SANE_UNFIX(list[i])) : QVariant(int(list[i])));
    } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
        // A string list ends at a null pointer.
        for (const SANE_String_Const *s = d->constraint.string_list; *s; ++s)
            o.choices.append(QString::fromUtf8(*s));
    }
    return o;
}

// A value option with one value (arrays, buttons and groups have none we set).
bool isSingleValue(const Option &o)
{
    switch (o.type) {
    case OptionType::String: return true;
    case OptionType::Bool:
    case OptionType::Int:
    case OptionType::Fixed: return o.size == 1;
    default: return false;
    }
}

} // namespace

QList<Source> reloadSources()
{
    QMutexLocker lock(&g_lock);
    // SANE restarts to look for devices anew only while no device is open, because the open
    // handles depend on the running library.
    if (g_started && g_open == 0) {
        sane_exit();
        g_started = false;
    }
    startLocked();
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    const SANE_Status st = sane_get_devices(&list, SANE_FALSE);
    if (st != SANE_STATUS_GOOD)
        throw Error(statusText(st));
    QList<Source> sources;
    for (int i = 0; list && list[i]; ++i) {
        const SANE_Device *d = list[i];
        // Each source pairs the device name used to open it with the vendor and model joined by a
        // space.
        sources.append({QString::fromUtf8(d->name),
                        QString::fromUtf8(d->vendor) + u' ' + QString::fromUtf8(d->model)});
    }
    return sources;
}

void reloadSourcesInBackground(
    QObject *context, std::function<void(const QList<Source> &, const QString &failure)> done)
{
    // The answer is posted to an object of our own that outlives the worker, then handed to
    // `done` when `context` is still there.
    auto *relay = new QObject;
    QPointer<QObject> target(context);
    // The worker runs reloadSources on the global pool under g_lock, like any other caller. An
    // exception becomes failure text with an empty list.
    QThreadPool::globalInstance()->start([relay, target, done = std::move(done)] {
        QList<Source> sources;
        QString failure;
        try {
            sources = reloadSources();
        } catch (const std::exception &e) {
            failure = exceptionText(e);
        }
        QMetaObject::invokeMethod(
            relay,
            [relay, target, done, sources, failure] {
                // The relay deletes itself after its one call, whether or not the context is still
                // there.
                relay->deleteLater();
                if (target)
                    done(sources, failure);
            },
            Qt::QueuedConnection);
    });
}

// --- Device ----------------------------------------------------------------------------------

Device::Device(const QString &name) : m_name(name)
{
    {
        // Opening under the lock means a concurrent reloadSources cannot exit SANE between the
        // start and the rise of the open count.
        QMutexLocker lock(&g_lock);
        startLocked();
        SANE_Handle h = nullptr;
        const SANE_Status st = sane_open(name.toUtf8().constData(), &h);
        if (st != SANE_STATUS_GOOD)
            throw Error(statusText(st));
        m_handle = h;
        ++g_open;
    }
    // After opening, the current value of each active, settable, single-valued option is kept as
    // the default that resetDefaults returns to.
    for (const Option &o : options())
        if (o.active && o.settable && isSingleValue(o))
            m_defaults.append({o.name, value(o.name)});
}

// Closes the handle and lowers the open count; once it reaches zero, reloadSources may restart the
// library.
Device::~Device()
{
    QMutexLocker lock(&g_lock);
    sane_close(static_cast<SANE_Handle>(m_handle));
    --g_open;
}

// Options are read fresh from the handle on each call, from index 1, so option 0 and any index
// without a descriptor are skipped; groups are listed.
QList<Option> Device::options() const
{
    QList<Option> list;
    const int count = optionCount(m_handle);
    for (int i = 1; i < count; ++i)
        if (const SANE_Option_Descriptor *d = descriptor(m_handle, i))
            list.append(optionOf(d, i));
    return list;
}

// Matches the UTF-8 name exactly and never returns a group.
std::optional<Option> Device::option(const QString &name) const
{
    const int count = optionCount(m_handle);
    const QByteArray key = name.toUtf8();
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = descriptor(m_handle, i);
        if (d && d->name && key == d->name && d->type != SANE_TYPE_GROUP)
            return optionOf(d, i);
    }
    return std::nullopt;
}

// Null for unknown, inactive or multi-valued options and for a failed read. The buffer is at least
// one word plus a zero byte, so a string that fills its full size still ends in a terminator; for
// the other types, the first word is the value.
QVariant Device::value(const QString &name) const
{
    const std::optional<Option> o = option(name);
    if (!o || !o->active || !isSingleValue(*o))
        return {};
    const SANE_Option_Descriptor *d = descriptor(m_handle, o->index);
    QByteArray buffer(qMax<int>(d->size, sizeof(SANE_Word)) + 1, '\0');
    if (sane_control_option(static_cast<SANE_Handle>(m_handle), o->index, SANE_ACTION_GET_VALUE,
                            buffer.data(), nullptr)
        != SANE_STATUS_GOOD)
        return {};
    const SANE_Word w = *reinterpret_cast<const SANE_Word *>(buffer.constData());
    switch (o->type) {
    case OptionType::Bool: return bool(w);
    case OptionType::Int: return int(w);
    case OptionType::Fixed: return SANE_UNFIX(w);
    case OptionType::String: return QString::fromUtf8(buffer.constData());
    default: return {};
    }
}

// Returns false without calling the device for unknown, inactive, read-only or multi-valued
// options, and for strings that do not fit with their terminating zero: with a size of 8, a 7-byte
// UTF-8 text is sent and an 8-byte one is refused. Ints are rounded from a double, so 2.6 becomes
// 3. Otherwise the result is whether the device accepted the set.
bool Device::setValue(const QString &name, const QVariant &value)
{
    const std::optional<Option> o = option(name);
    if (!o || !o->active || !o->settable || !isSingleValue(*o))
        return false;
    const SANE_Option_Descriptor *d = descriptor(m_handle, o->index);
    QByteArray buffer(qMax<int>(d->size, sizeof(SANE_Word)) + 1, '\0');
    SANE_Word w = 0;
    switch (o->type) {
    case OptionType::Bool: w = value.toBool() ? SANE_TRUE : SANE_FALSE; break;
    case OptionType::Int: w = SANE_Word(qRound(value.toDouble())); break;
    case OptionType::Fixed: w = SANE_FIX(value.toDouble()); break;
    case OptionType::String: {
        const QByteArray text = value.toString().toUtf8();
        if (text.size() >= d->size)
            return false;
        memcpy(buffer.data(), text.constData(), size_t(text.size()));
        break;
    }
    default: return false;
    }
    if (o->type != OptionType::String)
        memcpy(buffer.data(), &w, sizeof w);
    SANE_Int info = 0;
    return sane_control_option(static_cast<SANE_Handle>(m_handle), o->index,
                               SANE_ACTION_SET_VALUE, buffer.data(), &info)
           == SANE_STATUS_GOOD;
}

// Sets each remembered default back, skipping values already equal. A refused set is ignored in
// the first pass and tried again in the second.
void Device::resetDefaults()
{
    // Twice: a value may be refused until another one (the mode, say) is back.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto &[name, v] : m_defaults)
            if (this->value(name) != v)
                setValue(name, v);
}

// The combined resolution is set when has reports it. The x and y resolutions are always tried,
// and on a device without them setValue just returns false.
void Device::setResolution(int dpi)
{
    if (has(QStringLiteral(SANE_NAME_SCAN_RESOLUTION)))
        setValue(QStringLiteral(SANE_NAME_SCAN_RESOLUTION), dpi);
    setValue(QStringLiteral(SANE_NAME_SCAN_X_RESOLUTION), dpi);
    setValue(QStringLiteral(SANE_NAME_SCAN_Y_RESOLUTION), dpi);
}

// Each of the two options is set only where the device has it as an active, settable option;
// elsewhere setValue returns false and nothing happens.
void Device::setAutoBorderAndDeskew(bool on)
{
    for (const char *name : {"swcrop", "swdeskew"})
        setValue(QString::fromLatin1(name), on);
}

// --- Acquisition -----------------------------------------------------------------------------

Acquisition::Acquisition(Device &device, QObject *parent) : QObject(parent), m_device(device) {}

// Cancels any running scan and waits for the thread before deleting it, so the worker does not run
// on after the object is gone.
Acquisition::~Acquisition()
{
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

// Does nothing while a scan runs. A thread left from an earlier scan is waited for and deleted
// before a new one is made, and the flags are reset on the calling thread before the worker
// starts.
void Acquisition::start()
{
    if (m_running)
        return;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_running = true;
    m_cancelled = false;
    m_progress = 0;
    auto handle = static_cast<SANE_Handle>(m_device.handle());
    // The worker reads frames until the last one: each frame is started, its parameters are read,
    // and its data is read in 64 KiB chunks until EOF. A colour device may send one frame per
    // colour.
    m_thread = QThread::create([this, handle] {
        QList<Frame> frames;
        SANE_Status st = SANE_STATUS_GOOD;
        bool overflowed = false;
        for (;;) {
            st = sane_start(handle);
            if (st != SANE_STATUS_GOOD)
                break;
            SANE_Parameters p{};
            st = sane_get_parameters(handle, &p);
            if (st != SANE_STATUS_GOOD)
                break;
            Frame f;
            f.format = p.format;
            f.bytesPerLine = p.bytes_per_line;
            f.pixelsPerLine = p.pixels_per_line;
            f.depth = p.depth;
            // The total is known only when the height is; for example, 1000 lines of 2550 bytes
            // give 2,550,000 bytes, reserved up front when within MaxImageBytes. An unknown height
            // leaves the percent at -1.
            const qint64 total = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : -1;
            if (total > 0 && total <= MaxImageBytes)
                f.data.reserve(qsizetype(total));
            QByteArray chunk(64 * 1024, '\0');
            SANE_Int got = 0;
            int lastShown = -2;
            while ((st = sane_read(handle, reinterpret_cast<SANE_Byte *>(chunk.data()),
                                   SANE_Int(chunk.size()), &got))
                   == SANE_STATUS_GOOD) {
                // A device that keeps sending is stopped before it fills the memory.
                if (got < 0 || f.data.size() + got > MaxImageBytes) {
                    overflowed = true;
                    break;
                }
                f.data.append(chunk.constData(), got);
                // The percent is capped at 100 and posted only when it differs from the last value
                // posted for this frame.
                const int percent = total > 0 ? int(qMin<qint64>(100, f.data.size() * 100 / total))
                                              : -1;
                m_progress = percent;
                if (percent != lastShown) {
                    lastShown = percent;
                    QMetaObject::invokeMethod(this, [this, percent] {
                        emit progressChanged(percent);
                    }, Qt::QueuedConnection);
                }
            }
            // Any status but EOF ends the scan with that status. After EOF the status is set back
            // to good, and the frame's height is counted from the data received.
            if (overflowed || st != SANE_STATUS_EOF)
                break;
            st = SANE_STATUS_GOOD;
            // Only whole lines count: 5100 bytes at 2550 bytes per line give 2 lines.
            f.lines = f.bytesPerLine > 0 ? int(f.data.size() / f.bytesPerLine) : 0;
            frames.append(std::move(f));
            if (p.last_frame)
                break;
        }
        // The handle is cancelled once the loop ends, whether it ended by completion, by error or
        // by overflow.
        sane_cancel(handle);
        // A cancel that arrived after the last read still reports as cancelled.
        if (m_cancelled && st == SANE_STATUS_GOOD)
            st = SANE_STATUS_CANCELLED;
        QImage image;
        QString status;
        // Overflow wins over the status. Only a good status builds the image, and a refusal from
        // imageFromFrames becomes the status text with a null image.
        if (overflowed) {
            status = QString::fromUtf8("Tarayıcının gönderdiği görüntü okunamadı: %1 baytı aşan "
                                       "görüntü.")
                         .arg(MaxImageBytes);
        } else if (st == SANE_STATUS_GOOD) {
            image = imageFromFrames(frames, &status);
        } else {
            status = statusText(st);
        }
        const bool endedCancelled = st == SANE_STATUS_CANCELLED;
        // The result comes back by a queued call, so m_running, m_endedCancelled and finished are
        // handled on the object's thread.
        QMetaObject::invokeMethod(this, [this, image, status, endedCancelled] {
            m_running = false;
            m_endedCancelled = endedCancelled;
            emit finished(image, status);
        }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void Acquisition::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    // Sets the flag, then cancels the handle from the calling thread while the worker may be
    // waiting in sane_read; that read then ends with a status other than good, which ends the
    // worker's loop.
    sane_cancel(static_cast<SANE_Handle>(m_device.handle()));
}

// Runs a local event loop until finished arrives, so the queued progress and result calls are
// delivered in the meantime. If a scan was already running, start does nothing and the caller gets
// that scan's result.
QImage Acquisition::runBlocking(QString *status)
{
    QEventLoop loop;
    QImage result;
    QString text;
    const auto c = connect(this, &Acquisition::finished, &loop,
                           [&](const QImage &image, const QString &s) {
                               result = image;
                               text = s;
                               loop.quit();
                           });
    start();
    if (m_running)
        loop.exec();
    disconnect(c);
    if (status)
        *status = text;
    return result;
}

// --- frames to an image ----------------------------------------------------------------------

namespace {

// Sample `index` of a line, scaled to 16 bits; 1-bit grey counts 1 as black. A 16-bit sample
// may start at an odd address (an odd bytes_per_line).
quint16 sample(const char *line, int index, int depth, bool grey)
{
    switch (depth) {
    case 1: {
        // Bits run from the most significant: index 10 is bit 5 of byte 1.
        const bool bit = (uchar(line[index / 8]) >> (7 - index % 8)) & 1;
        return (grey ? !bit : bit) ? 0xffff : 0;
    }
    case 16: {
        quint16 v;
        // A 16-bit sample is copied as it lies in memory, in host byte order.
        std::memcpy(&v, line + qsizetype(index) * 2, sizeof v);
        return v;
    }
    // An 8-bit sample is multiplied by 0x101, so 255 becomes 0xffff and the high byte gives back
    // the original value.
    default: return quint16(uchar(line[index]) * 0x101);
    }
}

QString unreadable(const QString &why)
{
    return QString::fromUtf8("Tarayıcının gönderdiği görüntü okunamadı: ") + why + u'.';
}

// The lines of a frame: those its data holds whole when the height was not known.
qint64 frameLines(const Frame &f)
{
    return f.lines < 0 && f.bytesPerLine > 0 ? f.data.size() / f.bytesPerLine : f.lines;
}

// Why the frame cannot give `lines` lines of `width` pixels; empty when it can.
QString frameFault(const Frame &f, int width, qint64 lines)
{
    const int samples = f.format == SANE_FRAME_RGB ? 3 : 1;
    // A line needs width times samples times depth bits, rounded up to whole bytes: 1000 RGB
    // pixels at 8 bits need 3000 bytes, and 1000 one-bit grey pixels need 125.
    const qint64 needed = (qint64(width) * samples * f.depth + 7) / 8;
    if (f.bytesPerLine < needed)
        return unreadable(QString::fromUtf8("%1 baytlık satır %2 noktaya yetmiyor")
                              .arg(f.bytesPerLine)
                              .arg(width));
    if (frameLines(f) < lines)
        return unreadable(QString::fromUtf8("%1 satır yerine %2 satır geldi")
                              .arg(lines)
                              .arg(frameLines(f)));
    // A declared height passes the check above on its own, so the data size is checked separately
    // against the lines wanted.
    if (f.data.size() / f.bytesPerLine < lines)
        return unreadable(QString::fromUtf8("%1 satır için %2 bayt gerekirken %3 bayt geldi")
                              .arg(lines)
                              .arg(lines * f.bytesPerLine)
                              .arg(f.data.size()));
    return {};
}

} // namespace

// Checks the first frame's depth, width and height against the limits, then builds a grey or a
// colour image. Every refusal returns a null image and, when refused is given, the reason.
QImage imageFromFrames(const QList<Frame> &frames, QString *refused)
{
    const auto refuse = [refused](const QString &why) {
        if (refused)
            *refused = why;
        return QImage();
    };
    if (frames.isEmpty())
        return refuse(QString::fromUtf8("Tarayıcıdan görüntü gelmedi."));
    const Frame &first = frames.first();
    const int w = first.pixelsPerLine;
    const qint64 lines = frameLines(first);
    const int depth = first.depth;
    if (depth != 1 && depth != 8 && depth != 16)
        return refuse(unreadable(QString::fromUtf8("%1 bitlik örnekler").arg(depth)));
    if (w <= 0 || w > MaxPixelsPerLine)
        return refuse(unreadable(QString::fromUtf8("satırı %1 nokta").arg(w)));
    if (lines <= 0 || lines > MaxLines)
        return refuse(unreadable(QString::fromUtf8("%1 satır").arg(lines)));
    const int h = int(lines);
    const bool deep = depth == 16;
    const QString tooLarge = unreadable(
        QString::fromUtf8("%1 x %2 noktalık görüntüye bellek yetmiyor").arg(w).arg(h));
    // Grey uses the first frame only: 1-bit and 8-bit data go into Grayscale8 and 16-bit data into
    // Grayscale16, with a 1 bit shown as black.
    if (first.format == SANE_FRAME_GRAY) {
        if (const QString fault = frameFault(first, w, h); !fault.isEmpty())
            return refuse(fault);
        // The size is checked before allocating, and a null image from the QImage constructor is
        // also treated as out of memory.
        if (qint64(w) * h * (deep ? 2 : 1) > MaxImageBytes)
            return refuse(tooLarge);
        QImage image(w, h, deep ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
        if (image.isNull())
            return refuse(tooLarge);
        for (int y = 0; y < h; ++y) {
            const char *line = first.data.constData() + qsizetype(y) * first.bytesPerLine;
            uchar *out = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const quint16 v = sample(line, x, depth, true);
                if (deep)
                    reinterpret_cast<quint16 *>(out)[x] = v;
                else
                    out[x] = uchar(v >> 8);
            }
        }
        return image;
    }
    // Colour: one RGB frame, or one frame per colour.
    const Frame *planes[3] = {nullptr, nullptr, nullptr};
    const bool interleaved = first.format == SANE_FRAME_RGB;
    const QString mismatch = unreadable(QString::fromUtf8("renk kareleri birbirine uymuyor"));
    if (interleaved && frames.size() != 1)
        return refuse(mismatch);
    // Each frame must match the first in width, in depth and in being RGB or not. Planar frames
    // are placed by colour, and a repeated colour keeps the last frame.
    for (const Frame &f : frames) {
        if (f.pixelsPerLine != w || f.depth != depth || (f.format == SANE_FRAME_RGB) != interleaved)
            return refuse(mismatch);
        switch (f.format) {
        case SANE_FRAME_RGB:
        case SANE_FRAME_RED: planes[0] = &f; break;
        case SANE_FRAME_GREEN: planes[1] = &f; break;
        case SANE_FRAME_BLUE: planes[2] = &f; break;
        default: return refuse(mismatch);
        }
        if (const QString fault = frameFault(f, w, h); !fault.isEmpty())
            return refuse(fault);
    }
    if (!interleaved && (!planes[0] || !planes[1] || !planes[2]))
        return refuse(mismatch);
    // Deep colour takes 8 bytes per pixel (RGBX64), otherwise 3 (RGB888).
    if (qint64(w) * h * (deep ? 8 : 3) > MaxImageBytes)
        return refuse(tooLarge);
    QImage image(w, h, deep ? QImage::Format_RGBX64 : QImage::Format_RGB888);
    if (image.isNull())
        return refuse(tooLarge);
    for (int y = 0; y < h; ++y) {
        uchar *out = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            quint16 c[3];
            for (int k = 0; k < 3; ++k) {
                const Frame *f = interleaved ? planes[0] : planes[k];
                const char *line = f->data.constData() + qsizetype(y) * f->bytesPerLine;
                // An interleaved line holds R, G and B for each pixel, so the sample index is
                // x*3+k; a planar line holds one colour, at index x.
                c[k] = sample(line, interleaved ? x * 3 + k : x, depth, false);
            }
            if (deep) {
                auto *px = reinterpret_cast<quint16 *>(out) + x * 4;
                px[0] = c[0];
                px[1] = c[1];
                px[2] = c[2];
                // The unused fourth channel is set to full.
                px[3] = 0xffff;
            } else {
                out[x * 3] = uchar(c[0] >> 8);
                out[x * 3 + 1] = uchar(c[1] >> 8);
                out[x * 3 + 2] = uchar(c[2] >> 8);
            }
        }
    }
    return image;
}

} // namespace nv::scan
