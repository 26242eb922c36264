#pragma once
// Scanner sources over SANE: the list of sources, one opened source with its options by
// descriptor, and an acquisition into a QImage.
//
// SANE is started once per process on first use and started again by `reloadSources` while no
// source is open, so a changed configuration (SANE_CONFIG_DIR) is read again. An acquisition's
// read loop runs on a worker thread that alone uses the handle until the scan ends; the GUI
// thread may only ask for progress and cancel (sane_cancel may be called from anywhere). The
// image comes back by a queued signal.
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace nv::scan {

struct Source
{
    QString name;
    QString description; // vendor and model
};

// Starts SANE again (when no source is open) and lists its sources.
QList<Source> reloadSources();
// The same on a worker thread, for backends that take seconds to probe: `done` runs on the
// GUI thread with the sources, or with SANE's status text when they could not be listed; not
// at all when `context` is gone by then.
void reloadSourcesInBackground(
    QObject *context, std::function<void(const QList<Source> &, const QString &failure)> done);

enum class OptionType { Bool, Int, Fixed, String, Button, Group };

// One option as its descriptor gives it.
struct Option
{
    int index = 0;
    QString name;
    QString title;
    QString description;
    OptionType type = OptionType::Int;
    int size = 0; // words (Int, Fixed, Bool) or bytes (String)
    bool active = true;
    bool settable = true;
    // Range constraint (Int, Fixed): minimum, maximum and step (0: none).
    bool hasRange = false;
    double minimum = 0;
    double maximum = 0;
    double step = 0;
    // Word list (Int, Fixed) or string list constraint.
    QVariantList choices;
};

class Device
{
public:
    // Opens the source; throws nv::Error with SANE's status text when it cannot.
    explicit Device(const QString &name);
    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    QString name() const { return m_name; }
    // Reads the descriptors again (after a change that reloads them).
    QList<Option> options() const;
    std::optional<Option> option(const QString &name) const;
    bool has(const QString &name) const { return option(name).has_value(); }
    // Bool as bool, Int as int, Fixed as double, String as QString; only single values.
    QVariant value(const QString &name) const;
    // Sets an active, settable option; false when it has none such or the backend refused.
    bool setValue(const QString &name, const QVariant &value);
    // The values the source had when it was opened.
    void resetDefaults();
    // Resolution in dpi, both ways (resolution or x- and y-resolution, as offered).
    void setResolution(int dpi);
    // The backend's own border detection and deskew, where it has them.
    void setAutoBorderAndDeskew(bool on);

    void *handle() const { return m_handle; }

private:
    QString m_name;
    void *m_handle = nullptr;
    QList<std::pair<QString, QVariant>> m_defaults;
};

// One scan of an open source. `start` runs the read loop on a worker thread; `finished` comes
// on the GUI thread with the image (null on failure or cancel) and SANE's status text ("" when
// it arrived). The device must stay open until `finished`.
class Acquisition : public QObject
{
    Q_OBJECT
public:
    explicit Acquisition(Device &device, QObject *parent = nullptr);
    ~Acquisition() override;

    void start();
    // Asks the source to stop; `finished` follows with the cancelled status.
    void cancel();
    bool running() const { return m_running; }
    // 0 to 100; -1 while the length is not known.
    int progress() const { return m_progress.load(); }
    // Whether the last scan ended by a cancel (ours or the source's).
    bool cancelled() const { return m_endedCancelled; }

    // Starts and waits in a local event loop for the end; the image, or null with `status`.
    QImage runBlocking(QString *status = nullptr);

signals:
    void progressChanged(int percent);
    void finished(const QImage &image, const QString &status);

private:
    Device &m_device;
    QThread *m_thread = nullptr;
    bool m_running = false;
    std::atomic<int> m_progress{0};
    std::atomic<bool> m_cancelled{false};
    bool m_endedCancelled = false;
};

// The frames of one scan, made into an image: grey or colour (one RGB frame or three single
// colour frames), 1, 8 or 16 bits a sample. `format` is SANE's frame kind.
struct Frame
{
    int format = 0; // SANE_Frame
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0; // -1: not known, as many as the data holds whole
    int depth = 8;
    QByteArray data;
};
// A frame's geometry is checked before anything is read: the line long enough for its pixels,
// the data for its lines, the image within the limits and allocated. A null image, with the
// reason in `refused`, when it is not.
inline constexpr int MaxPixelsPerLine = 100000;
inline constexpr int MaxLines = 200000;
inline constexpr qint64 MaxImageBytes = qint64(2) << 30;
QImage imageFromFrames(const QList<Frame> &frames, QString *refused = nullptr);

} // namespace nv::scan
