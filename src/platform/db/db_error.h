#pragma once
#include "platform/error.h"

namespace nv::db {

enum class ErrorKind { Other, ConnectionLost, UniqueKey, NotNull, ForeignKey, Timeout, ConnectFailed };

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
    // The table and constraint the server named with a constraint failure (PostgreSQL; for a
    // foreign key the referencing table); empty when it named none.
    const QString &table() const { return m_table; }
    const QString &constraint() const { return m_constraint; }
    void setObjects(QString table, QString constraint)
    {
        m_table = std::move(table);
        m_constraint = std::move(constraint);
    }

private:
    ErrorKind m_kind;
    QString m_code;
    QString m_table;
    QString m_constraint;
};

} // namespace nv::db
