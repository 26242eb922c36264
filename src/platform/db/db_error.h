#pragma once
#include "platform/error.h"

namespace nv::db {

enum class ErrorKind { Other, ConnectionLost, UniqueKey, NotNull, Timeout, ConnectFailed };

// A database failure; callers test its kind, not its text.
class DbError : public Error
{
public:
    DbError(ErrorKind kind, QString message, QString nativeCode = {})
        : Error(std::move(message)), m_kind(kind), m_code(std::move(nativeCode))
    {
    }
    ErrorKind kind() const { return m_kind; }
    const QString &nativeCode() const { return m_code; }
    bool isConnectionLost() const
    {
        return m_kind == ErrorKind::ConnectionLost || m_kind == ErrorKind::ConnectFailed;
    }

private:
    ErrorKind m_kind;
    QString m_code;
};

} // namespace nv::db
