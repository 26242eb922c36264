#pragma once
// Connection strings in the key=value;key=value shape. Keys match without case. A value that
// holds a semicolon, a double quote or outer blanks is written in double quotes, a double quote
// inside doubled; reading takes that form back.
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
    void remove(const QString &key);
    QString toString() const;
    bool isEmpty() const { return m_items.isEmpty(); }

    // Whether the key names a password (Password, Pwd).
    static bool isPasswordKey(const QString &key);
    // The string without its password parts.
    static QString withoutPassword(const QString &text);
    // The string with any password replaced by "***", for logs and screens.
    static QString redacted(const QString &text);
    // One value as it is written in a string.
    static QString quoted(const QString &value);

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

// Whether two "Data Source" values of PostgreSQL connections reach the same database: the same
// host (the local names alike), the same port (none: the default one) and the same database.
bool sameServerDatabase(const QString &dataSource, const QString &otherDataSource);

} // namespace nv::db
