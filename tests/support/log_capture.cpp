#include "log_capture.h"

namespace nvtest
{

namespace
{

QStringList &capturedLines()
{
    static QStringList lines;
    return lines;
}

QByteArray &capturedCategory()
{
    static QByteArray category;
    return category;
}

void captureMessage(QtMsgType, const QMessageLogContext &ctx, const QString &msg)
{
    if (capturedCategory().isEmpty() || QByteArray(ctx.category) == capturedCategory())
        capturedLines() << msg;
}

} // namespace

LogCapture::LogCapture(const char *category)
{
    capturedLines().clear();
    capturedCategory() = category;
    m_previous = qInstallMessageHandler(&captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

const QStringList &LogCapture::lines()
{
    return capturedLines();
}

} // namespace nvtest
