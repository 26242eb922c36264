#pragma once
// What the fuzz targets share: the application object some readers need, quiet Qt messages, and
// the input as text.
#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace nvfuzz {

inline void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// An offscreen application (fonts for the layout engine), made once.
inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    static int argc = 1;
    static char name[] = "santral-fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace nvfuzz
