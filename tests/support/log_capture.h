#pragma once
// Qt's log messages of one category (or of every category), collected while it lives.
#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace nvtest
{

class LogCapture
{
public:
    explicit LogCapture(const char *category = nullptr);
    ~LogCapture();
    static const QStringList &lines();

private:
    QtMessageHandler m_previous;
};

} // namespace nvtest
