#pragma once
// Connection strings in the key=value;key=value shape. Keys match without case.
#include <QList>
#include <QPair>
#include <QString>

namespace nv::db {

class ConnectionString
{
public:
    ConnectionString() = default;
    explicit ConnectionString(const QString &text);

    QString value(const QString &key) const;
    bool has(const QString &key) const;
    void set(const QString &key, const QString &value);
    QString toString() const;
    bool isEmpty() const { return m_items.isEmpty(); }

    // The string with any password replaced by "***", for logs and screens.
    static QString redacted(const QString &text);

    // "host\instance,port" split into its parts (instance and port empty when absent).
    struct Server
    {
        QString host;
        QString instance;
        int port = 0;
    };
    static Server parseServer(const QString &dataSource);

private:
    QList<QPair<QString, QString>> m_items;
};

} // namespace nv::db
