#include "platform/db/dataset.h"

#include "platform/db/sqlite/sqlite_support.h"

#include <QSqlField>
#include <QSqlRecord>

namespace nv::db {

namespace {
FieldKind kindFromPgType(int oid, QMetaType mt)
{
    switch (oid) {
    case 16: return FieldKind::Boolean;
    case 20: return FieldKind::Largeint;
    case 21: return FieldKind::Smallint;
    case 23: return FieldKind::Integer;
    case 700:
    case 701: return FieldKind::Float;
    case 1700: return FieldKind::BCD;
    case 1082:
    case 1114:
    case 1184: return FieldKind::DateTime;
    case 1083: return FieldKind::Time;
    case 17: return FieldKind::Blob;
    case 25: return FieldKind::WideMemo;
    case 1042:
    case 1043: return FieldKind::WideString;
    case 2950: return FieldKind::Guid;
    default: break;
    }
    switch (mt.id()) {
    case QMetaType::Int: return FieldKind::Integer;
    case QMetaType::LongLong: return FieldKind::Largeint;
    case QMetaType::Double: return FieldKind::Float;
    case QMetaType::Bool: return FieldKind::Boolean;
    case QMetaType::QDateTime: return FieldKind::DateTime;
    case QMetaType::QByteArray: return FieldKind::Blob;
    default: return FieldKind::WideString;
    }
}

FieldKind kindFromValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return FieldKind::Largeint;
    case QMetaType::Double: return FieldKind::Float;
    case QMetaType::QByteArray: return FieldKind::Blob;
    default: return FieldKind::WideString;
    }
}

QDateTime parseDateText(const QString &s)
{
    const QString t = s.trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) {
        const QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        if (tm.isValid())
            dt = QDateTime(QDate(1899, 12, 30), tm);
    }
    return dt;
}
} // namespace

QVariant normalizeValue(FieldKind kind, const QVariant &raw)
{
    if (raw.isNull())
        return QVariant();
    if (isDateKind(kind)) {
        if (raw.typeId() == QMetaType::QDateTime)
            return raw;
        if (raw.typeId() == QMetaType::QDate)
            return QDateTime(raw.toDate(), QTime(0, 0));
        if (raw.typeId() == QMetaType::QTime)
            return QDateTime(QDate(1899, 12, 30), raw.toTime());
        const QDateTime dt = parseDateText(raw.toString());
        return dt.isValid() ? QVariant(dt) : raw;
    }
    if (kind == FieldKind::Boolean && raw.typeId() != QMetaType::Bool)
        return raw.toString() == QLatin1String("1") || raw.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
               || raw.toString() == QLatin1String("t");
    if (isIntegerKind(kind) && raw.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = raw.toString().toLongLong(&ok);
        return ok ? QVariant(n) : raw;
    }
    return raw;
}

bool isSelectText(const QString &sql, bool upperCased)
{
    const QString head = upperCased ? sql.left(9).toUpper() : sql.left(9);
    const int at = head.indexOf(QLatin1String("SELECT"));
    return at >= 0 && at <= 2;
}

// --- Field -----------------------------------------------------------------------------------

QVariant Field::value() const
{
    return m_owner->currentValue(m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (m_kind == FieldKind::Time)
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::Double) {
        QString s = QString::number(v.toDouble(), 'g', 15);
        s.replace(u'.', u',');
        return s;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

int Field::asInteger() const
{
    return int(asLargeInt());
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (!ok) {
        const double d = v.toString().replace(u',', u'.').toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        n = qint64(d);
    }
    return n;
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok)
        d = v.toString().replace(u',', u'.').toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("1")
               || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = normalizeValue(FieldKind::DateTime, value());
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

// --- DataSet ---------------------------------------------------------------------------------

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::~DataSet() = default;

void DataSet::setConnection(Connection *c)
{
    if (c != m_connection)
        close();
    m_connection = c;
}

void DataSet::setCommandText(const QString &sql)
{
    if (m_active)
        close();
    m_commandText = sql;
}

Connection *DataSet::requireConnection()
{
    if (!m_connection)
        m_connection = defaultConnection();
    if (!m_connection)
        throw Error(QStringLiteral("%1: Missing Connection or ConnectionString").arg(objectName()));
    return m_connection;
}

void DataSet::readFields()
{
    m_fields.clear();
    Connection *c = m_connection;
    const QSqlRecord rec = m_query->record();
    const bool lite = c->backend() == Backend::SQLite;
    const QStringList decl = lite ? sqlite::declaredTypes(*m_query) : QStringList();
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        FieldKind kind = FieldKind::Unknown;
        int size = 0;
        if (lite)
            kind = c->dialect().kindFromTypeName(decl.value(i), &size);
        else
            kind = kindFromPgType(f.typeID(), f.metaType());
        if (!lite && f.length() > 0 && isTextKind(kind))
            size = f.length();
        m_fields.push_back(std::make_unique<Field>(this, i, f.name(), kind, size));
    }
}

void DataSet::open()
{
    if (m_active)
        return;
    doBeforeOpen();
    Connection *c = requireConnection();
    const QString sql = statementToOpen();
    const int saved = c->commandTimeout();
    if (m_commandTimeout >= 0)
        c->setCommandTimeout(m_commandTimeout);
    struct Restore
    {
        Connection *c;
        int t;
        bool on;
        ~Restore()
        {
            if (on && c)
                c->setCommandTimeout(t);
        }
    } restore{c, saved, m_commandTimeout >= 0};
    m_query = std::make_unique<QSqlQuery>(c->runQuery(sql, m_params, m_forwardOnly));
    m_rows.clear();
    readFields();
    m_active = true;
    if (m_forwardOnly) {
        m_cursor = -1;
        fetchForward();
        m_bof = true;
    } else {
        // For SQLite the column kinds are fixed once the first row is seen when no type was
        // declared (expressions).
        while (m_query->next()) {
            std::vector<QVariant> row(m_fields.size());
            for (size_t i = 0; i < m_fields.size(); ++i)
                row[i] = m_query->value(int(i));
            m_rows.push_back(std::move(row));
        }
        m_query.reset();
        for (auto &f : m_fields) {
            if (f->dataType() == FieldKind::Unknown) {
                FieldKind k = FieldKind::WideString;
                for (const auto &row : m_rows)
                    if (!row[size_t(f->index())].isNull()) {
                        k = kindFromValue(row[size_t(f->index())]);
                        break;
                    }
                auto nf = std::make_unique<Field>(this, f->index(), f->fieldName(), k, f->size());
                f = std::move(nf);
            }
        }
        for (auto &row : m_rows)
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = normalizeValue(m_fields[i]->dataType(), row[i]);
        m_cursor = m_rows.empty() ? -1 : 0;
        m_eof = m_rows.empty();
        m_bof = true;
    }
    doAfterOpen();
    Q_EMIT afterOpen();
}

void DataSet::fetchForward()
{
    if (m_query && m_query->next()) {
        m_forwardRow.assign(m_fields.size(), QVariant());
        for (size_t i = 0; i < m_fields.size(); ++i) {
            QVariant v = m_query->value(int(i));
            if (m_fields[i]->dataType() == FieldKind::Unknown && !v.isNull())
                m_fields[i] = std::make_unique<Field>(this, int(i), m_fields[i]->fieldName(),
                                                      kindFromValue(v), 0);
            m_forwardRow[i] = normalizeValue(m_fields[i]->dataType(), v);
        }
        ++m_cursor;
        m_eof = false;
    } else {
        m_forwardRow.clear();
        m_eof = true;
        m_query.reset();
    }
}

void DataSet::close()
{
    if (!m_active)
        return;
    doBeforeClose();
    m_query.reset();
    m_rows.clear();
    m_fields.clear();
    m_forwardRow.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    m_active = false;
    Q_EMIT afterClose();
}

int DataSet::execSql()
{
    close();
    Connection *c = requireConnection();
    const int saved = c->commandTimeout();
    if (m_commandTimeout >= 0)
        c->setCommandTimeout(m_commandTimeout);
    try {
        const int n = c->execute(m_commandText, m_params);
        c->setCommandTimeout(saved);
        return n;
    } catch (...) {
        c->setCommandTimeout(saved);
        throw;
    }
}

bool DataSet::isEmpty() const
{
    return m_forwardOnly ? (m_eof && m_cursor <= 0 && m_forwardRow.empty()) : m_rows.empty();
}

int DataSet::recordCount() const
{
    return m_forwardOnly ? -1 : int(m_rows.size());
}

void DataSet::first()
{
    if (m_forwardOnly) {
        if (m_cursor > 0)
            throw Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
        return;
    }
    m_cursor = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    m_bof = true;
}

void DataSet::next()
{
    if (!m_active)
        return;
    if (m_forwardOnly) {
        fetchForward();
        m_bof = false;
        return;
    }
    if (m_cursor + 1 < int(m_rows.size())) {
        ++m_cursor;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void DataSet::prior()
{
    if (m_forwardOnly)
        throw Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    if (m_cursor > 0) {
        --m_cursor;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void DataSet::last()
{
    if (m_forwardOnly) {
        while (!m_eof)
            fetchForward();
        return;
    }
    m_cursor = int(m_rows.size()) - 1;
    m_eof = m_rows.empty();
    m_bof = m_rows.empty();
}

bool DataSet::moveTo(int row)
{
    if (m_forwardOnly || row < 0 || row >= int(m_rows.size()))
        return false;
    m_cursor = row;
    m_eof = false;
    m_bof = row == 0;
    return true;
}

Field *DataSet::findField(const QString &name) const
{
    for (const auto &f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field *DataSet::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    throw Error(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
}

QVariant DataSet::fieldValue(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= fieldCount())
        return {};
    return m_rows[size_t(row)][size_t(column)];
}

QVariant DataSet::currentValue(int column) const
{
    if (m_forwardOnly)
        return column < int(m_forwardRow.size()) ? m_forwardRow[size_t(column)] : QVariant();
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return {};
    return m_rows[size_t(m_cursor)][size_t(column)];
}

} // namespace nv::db
