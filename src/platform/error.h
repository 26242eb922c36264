#pragma once
// Failures are exceptions. `Abort` ends the running action without a message.
#include <QString>
#include <exception>
#include <string>

namespace nv {

class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The silent abort: a handler that meets it ends without a further message.
class Abort : public Error
{
public:
    Abort() : Error(QStringLiteral("Operation aborted")) {}
};

[[noreturn]] inline void abortAction() { throw Abort(); }

// The text of any exception, for logs and boxes.
QString exceptionText(const std::exception &e);

} // namespace nv
