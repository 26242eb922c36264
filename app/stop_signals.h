#pragma once
// SIGTERM and SIGINT (a service manager stopping the program, Ctrl+C) end the program the way
// closing its main window does. The signal handler only writes a byte to a socket pair; the
// event loop reads it and runs the stop step, so nothing but async-signal-safe code runs in the
// handler.
#include <QObject>

#include <functional>

class QSocketNotifier;

class StopSignals : public QObject
{
public:
    explicit StopSignals(std::function<void()> stop, QObject *parent = nullptr);
    ~StopSignals() override;

private:
    std::function<void()> m_stop;
    QSocketNotifier *m_notifier = nullptr;
};
