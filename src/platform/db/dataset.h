#pragma once
// The dataset core: opens a SELECT into an in-memory row set (or walks it forward only) and
// runs other statements with bound :NAME values.
#include "platform/db/connection.h"
#include "platform/db/field_kind.h"

#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <QVariant>
#include <memory>
#include <vector>

namespace nv::db {

class DataSet;

class Field
{
public:
    Field(DataSet *owner, int index, QString name, FieldKind kind, int size)
        : m_owner(owner), m_index(index), m_name(std::move(name)), m_kind(kind), m_size(size)
    {
    }

    const QString &fieldName() const { return m_name; }
    FieldKind dataType() const { return m_kind; }
    int size() const { return m_size; }
    int index() const { return m_index; }
    DataSet *dataSet() const { return m_owner; }

    bool required = false;
    bool readOnly = false;
    bool isKey = false;

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;

private:
    DataSet *m_owner;
    int m_index;
    QString m_name;
    FieldKind m_kind;
    int m_size;
};

// A value read from a column, as the layer presents it: dates of SQLite text become QDateTime.
QVariant normalizeValue(FieldKind kind, const QVariant &raw);

class DataSet : public QObject
{
    Q_OBJECT
public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    void setConnection(Connection *c);
    Connection *connection() const { return m_connection; }

    void setCommandText(const QString &sql);
    const QString &commandText() const { return m_commandText; }
    // Bound values by name (the statement writes :NAME).
    Params &params() { return m_params; }
    void setParam(const QString &name, const QVariant &value) { m_params.insert(name, value); }

    // A forward-only dataset reads rows as it moves and cannot go back.
    void setForwardOnly(bool on) { m_forwardOnly = on; }
    bool forwardOnly() const { return m_forwardOnly; }
    // Seconds; -1 takes the connection's.
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    int commandTimeout() const { return m_commandTimeout; }

    virtual void open();
    virtual void close();
    bool isActive() const { return m_active; }
    void setActive(bool on) { on ? open() : close(); }
    // Runs the command text as a statement that returns no rows; returns the rows affected.
    int execSql();

    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    // -1 for a forward-only dataset.
    int recordCount() const;
    int recNo() const { return m_cursor; }
    void first();
    void next();
    void prior();
    void last();
    bool moveTo(int row);

    int fieldCount() const { return int(m_fields.size()); }
    Field *fields(int i) const { return m_fields[size_t(i)].get(); }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const; // throws when missing
    QVariant fieldValue(int row, int column) const;

Q_SIGNALS:
    void afterOpen();
    void afterClose();

protected:
    virtual void doBeforeOpen() {}
    virtual void doAfterOpen() {}
    virtual void doBeforeClose() {}
    // The statement to open; a derived dataset may build its own.
    virtual QString statementToOpen() { return m_commandText; }
    Connection *requireConnection();
    virtual Connection *defaultConnection() { return nullptr; }

    friend class Field;
    QVariant currentValue(int column) const;

    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    int m_cursor = -1;

private:
    void readFields();
    void fetchForward();

    QPointer<Connection> m_connection;
    QString m_commandText;
    Params m_params;
    bool m_forwardOnly = false;
    bool m_active = false;
    bool m_eof = true;
    bool m_bof = true;
    int m_commandTimeout = -1;
    std::unique_ptr<QSqlQuery> m_query; // forward-only
    std::vector<QVariant> m_forwardRow;
};

// True when the text counts as a SELECT: "SELECT" begins within its first three characters.
bool isSelectText(const QString &sql, bool upperCased);

} // namespace nv::db
