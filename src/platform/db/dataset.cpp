#include "platform/db/dataset.h"

#include "platform/db/sqlite/sqlite_support.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

namespace nv::db
{

namespace
{
FieldKind kindFromPgType(int oid, QMetaType mt)
{
    switch (oid) {
    case 16:
        return FieldKind::Boolean;
    case 20:
        return FieldKind::Largeint;
    case 21:
        return FieldKind::Smallint;
    case 23:
        return FieldKind::Integer;
    case 700:
    case 701:
        return FieldKind::Float;
    case 1700:
        return FieldKind::BCD;
    case 1082:
    case 1114:
    case 1184:
        return FieldKind::DateTime;
    case 1083:
        return FieldKind::Time;
    case 17:
        return FieldKind::Blob;
    case 25:
        return FieldKind::WideMemo;
    case 1042:
    case 1043:
        return FieldKind::WideString;
    case 2950:
        return FieldKind::Guid;
    default:
        break;
    }
    switch (mt.id()) {
    case QMetaType::Int:
        return FieldKind::Integer;
    case QMetaType::LongLong:
        return FieldKind::Largeint;
    case QMetaType::Double:
        return FieldKind::Float;
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return FieldKind::WideString;
    }
}

FieldKind kindFromValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return FieldKind::Largeint;
    case QMetaType::Double:
        return FieldKind::Float;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return FieldKind::WideString;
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
        return raw.toString() == QLatin1String("1") ||
               raw.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               raw.toString() == QLatin1String("t");
    if (isIntegerKind(kind) && raw.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = raw.toString().toLongLong(&ok);
        return ok ? QVariant(n) : raw;
    }
    if (isFloatKind(kind) && raw.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = raw.toString().toDouble(&ok);
        return ok ? QVariant(d) : raw;
    }
    return raw;
}

bool isSelectText(const QString &sql, bool upperCased)
{
    const QString head = upperCased ? sql.left(9).toUpper() : sql.left(9);
    const int at = head.indexOf(QLatin1String("SELECT"));
    return at >= 0 && at <= 2;
}

QString rowNotFoundText()
{
    return QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                          "since it was last read.");
}

QString tooManyRowsText()
{
    return QStringLiteral("Insufficient or incorrect key column information; too many rows "
                          "affected by update.");
}

bool sameValue(FieldKind kind, const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isIntegerKind(kind))
        return a.toLongLong() == b.toLongLong();
    if (isFloatKind(kind))
        return a.toDouble() == b.toDouble();
    if (kind == FieldKind::Boolean)
        return a.toBool() == b.toBool();
    if (isDateKind(kind))
        return normalizeValue(kind, a).toDateTime() == normalizeValue(kind, b).toDateTime();
    if (kind == FieldKind::Blob)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

QStringList parameterNames(const QString &sql)
{
    QStringList out;
    const int n = int(sql.size());
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            for (++i; i < n; ++i) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            }
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 1;
        } else if (c == u':') {
            if (i + 1 < n && sql[i + 1] == u':') {
                ++i;
                continue;
            }
            if (i > 0 && isNameChar(sql[i - 1]))
                continue;
            int j = i + 1;
            if (j < n && (sql[j].isLetter() || sql[j] == u'_')) {
                while (j < n && isNameChar(sql[j]))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                bool seen = false;
                for (const QString &s : out)
                    seen = seen || s.compare(name, Qt::CaseInsensitive) == 0;
                if (!seen)
                    out << name;
                i = j - 1;
            }
        }
    }
    return out;
}

// --- Field -----------------------------------------------------------------------------------

QString Field::componentName() const
{
    return (m_owner ? m_owner->objectName() : QString()) + m_name;
}

QVariant Field::value() const
{
    return m_owner->currentValue(m_index);
}

QVariant Field::oldValue() const
{
    return m_owner->currentOldValue(m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::textOf(FieldKind kind, const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (kind == FieldKind::Time)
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

QString Field::asString() const
{
    return textOf(m_kind, value());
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
        return v.toString() == QLatin1String("1") ||
               v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = normalizeValue(FieldKind::DateTime, value());
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

QVariant Field::coerce(FieldKind kind, const QVariant &v)
{
    if (v.isNull())
        return QVariant();
    const int t = v.typeId();
    const bool text = t == QMetaType::QString;
    const QString s = text ? v.toString().trimmed() : QString();
    if (isTextKind(kind))
        return t == QMetaType::QDateTime || t == QMetaType::Double || t == QMetaType::Bool
                   ? QVariant(textOf(kind, v))
                   : QVariant(v.toString());
    if (isIntegerKind(kind)) {
        if (text && s.isEmpty())
            return QVariant();
        if (t == QMetaType::Bool)
            return qint64(v.toBool() ? 1 : 0);
        if (t == QMetaType::Double)
            return qint64(qRound64(v.toDouble()));
        bool ok = false;
        const qint64 n = text ? s.toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return n;
    }
    if (isFloatKind(kind)) {
        if (text && s.isEmpty())
            return QVariant();
        bool ok = false;
        double d = 0;
        if (text) {
            QString n = s;
            if (n.contains(u','))
                n.remove(u'.').replace(u',', u'.');
            d = n.toDouble(&ok);
        } else {
            d = v.toDouble(&ok);
        }
        if (!ok)
            throw Error(
                QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return d;
    }
    if (kind == FieldKind::Boolean) {
        if (!text)
            return v.toBool();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1") ||
            s.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.isEmpty() || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            s == QLatin1String("0") || s.compare(QLatin1String("f"), Qt::CaseInsensitive) == 0)
            return false;
        throw Error(QStringLiteral("'%1' is not a valid boolean value").arg(s));
    }
    if (isDateKind(kind)) {
        if (!text)
            return normalizeValue(kind, v);
        if (s.isEmpty())
            return QVariant();
        for (const char *f : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy"}) {
            const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
            if (dt.isValid())
                return dt;
        }
        const QVariant n = normalizeValue(kind, s);
        if (n.typeId() == QMetaType::QDateTime)
            return n;
        throw Error(QStringLiteral("'%1' is not a valid date and time").arg(s));
    }
    if (kind == FieldKind::Blob)
        return v.toByteArray();
    return v;
}

void Field::setValue(const QVariant &v)
{
    m_owner->setCurrentValue(this, v);
}

void Field::setAsString(const QString &text)
{
    setValue(text);
}

// --- DataSet ---------------------------------------------------------------------------------

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::~DataSet()
{
    setMaster(nullptr);
    for (const auto &d : m_details)
        if (d)
            d->m_master = nullptr;
}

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

void DataSet::doBeforeOpen()
{
    if (onBeforeOpen)
        onBeforeOpen(*this);
}
void DataSet::doAfterOpen()
{
    if (onAfterOpen)
        onAfterOpen(*this);
}
void DataSet::doBeforeClose()
{
    if (onBeforeClose)
        onBeforeClose(*this);
}
void DataSet::doAfterClose()
{
    if (onAfterClose)
        onAfterClose(*this);
}
void DataSet::doBeforeEdit()
{
    if (onBeforeEdit)
        onBeforeEdit(*this);
}
void DataSet::doAfterEdit()
{
    if (onAfterEdit)
        onAfterEdit(*this);
}
void DataSet::doBeforeInsert()
{
    if (onBeforeInsert)
        onBeforeInsert(*this);
}
void DataSet::doAfterInsert()
{
    if (onAfterInsert)
        onAfterInsert(*this);
}
void DataSet::doOnNewRecord()
{
    if (onNewRecord)
        onNewRecord(*this);
}
void DataSet::doBeforePost()
{
    if (onBeforePost)
        onBeforePost(*this);
}
void DataSet::doAfterPost()
{
    if (onAfterPost)
        onAfterPost(*this);
}
void DataSet::doBeforeCancel()
{
    if (onBeforeCancel)
        onBeforeCancel(*this);
}
void DataSet::doAfterCancel()
{
    if (onAfterCancel)
        onAfterCancel(*this);
}
void DataSet::doBeforeDelete()
{
    if (onBeforeDelete)
        onBeforeDelete(*this);
}
void DataSet::doAfterDelete()
{
    if (onAfterDelete)
        onAfterDelete(*this);
}

Params DataSet::boundParams(const QString &sql) const
{
    Params out;
    for (const QString &name : parameterNames(sql)) {
        QVariant v;
        bool found = false;
        if (m_master && m_master->isActive()) {
            if (const Field *f = m_master->findField(name)) {
                v = f->value();
                found = true;
            }
        }
        if (!found) {
            for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                    v = it.value();
                    break;
                }
        }
        out.insert(name, v);
    }
    return out;
}

void DataSet::readFields()
{
    m_fields.clear();
    Connection *c = m_connection;
    const QSqlRecord rec = m_query->record();
    const bool lite = c->backend() == Backend::SQLite;
    const QStringList decl = lite ? sqlite::declaredTypes(*m_query) : QStringList();
    struct Col {
        QString name;
        FieldKind kind;
        int size;
    };
    std::vector<Col> cols;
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
        cols.push_back({f.name(), kind, size});
    }
    if (m_fieldDefs.empty()) {
        for (size_t i = 0; i < cols.size(); ++i) {
            auto f =
                std::make_unique<Field>(this, int(i), cols[i].name, cols[i].kind, cols[i].size);
            f->m_column = int(i);
            m_fields.push_back(std::move(f));
        }
        return;
    }
    for (const FieldDef &def : m_fieldDefs) {
        int column = -1;
        if (!def.calculated && !def.lookup) {
            for (size_t i = 0; i < cols.size(); ++i)
                if (cols[i].name.compare(def.name, Qt::CaseInsensitive) == 0) {
                    column = int(i);
                    break;
                }
            if (column < 0) {
                m_fields.clear();
                throw Error(QStringLiteral("%1: Field '%2' not found").arg(objectName(), def.name));
            }
        }
        FieldKind kind = def.kind;
        if (kind == FieldKind::Unknown)
            kind = column >= 0 ? cols[size_t(column)].kind : FieldKind::WideString;
        const int size = def.size > 0 ? def.size : (column >= 0 ? cols[size_t(column)].size : 0);
        auto f = std::make_unique<Field>(this, int(m_fields.size()), def.name, kind, size);
        f->m_column = column;
        f->required = def.required;
        f->readOnly = def.readOnly;
        f->isKey = def.isKey;
        f->calculated = def.calculated;
        f->lookup = def.lookup;
        m_fields.push_back(std::move(f));
    }
}

DataSet::Row DataSet::readRow(QSqlQuery &q)
{
    Row r;
    r.id = m_nextRowId++;
    r.values.resize(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->m_column >= 0)
            r.values[i] = q.value(m_fields[i]->m_column);
    return r;
}

void DataSet::fixUnknownKinds()
{
    // For SQLite the column kinds are fixed once the first row is seen when no type was
    // declared (expressions).
    for (auto &f : m_fields) {
        if (f->dataType() != FieldKind::Unknown)
            continue;
        FieldKind k = FieldKind::WideString;
        for (const auto &row : m_rows)
            if (!row.values[size_t(f->index())].isNull()) {
                k = kindFromValue(row.values[size_t(f->index())]);
                break;
            }
        f->m_kind = k;
    }
}

void DataSet::finishRowsRead()
{
    fixUnknownKinds();
    for (auto &row : m_rows) {
        for (size_t i = 0; i < row.values.size(); ++i)
            row.values[i] = normalizeValue(m_fields[i]->dataType(), row.values[i]);
        row.original = row.values;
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
    struct Restore {
        Connection *c;
        int t;
        bool on;
        ~Restore()
        {
            if (on && c)
                c->setCommandTimeout(t);
        }
    } restore{c, saved, m_commandTimeout >= 0};
    m_query = std::make_unique<QSqlQuery>(c->runQuery(sql, boundParams(sql), m_forwardOnly));
    m_rows.clear();
    m_deletedRows.clear();
    m_filteredOut.clear();
    m_tableInfo.reset();
    try {
        readFields();
    } catch (...) {
        m_query.reset();
        throw;
    }
    if (m_forwardOnly) {
        m_active = true;
        m_state = DataSetState::Browse;
        m_cursor = -1;
        fetchForward();
        m_bof = true;
    } else {
        while (m_query->next())
            m_rows.push_back(readRow(*m_query));
        m_query.reset();
        finishRowsRead();
        m_active = true;
        m_state = DataSetState::Browse;
        for (int i = 0; i < int(m_rows.size()); ++i) {
            m_cursor = i;
            calcRow();
        }
        applyFilter();
        m_cursor = m_rows.empty() ? -1 : 0;
        m_eof = m_rows.empty();
        m_bof = true;
    }
    resetViews();
    doAfterOpen();
    Q_EMIT afterOpen();
    notifyDetails();
}

void DataSet::fetchForward()
{
    if (m_query && m_query->next()) {
        m_forwardRow.assign(m_fields.size(), QVariant());
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const int col = m_fields[i]->m_column;
            if (col < 0)
                continue;
            QVariant v = m_query->value(col);
            if (m_fields[i]->dataType() == FieldKind::Unknown && !v.isNull())
                m_fields[i]->m_kind = kindFromValue(v);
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
    m_deletedRows.clear();
    m_filteredOut.clear();
    m_fields.clear();
    m_forwardRow.clear();
    m_editSaved.clear();
    m_tableInfo.reset();
    m_cursor = -1;
    m_eof = m_bof = true;
    m_active = false;
    m_state = DataSetState::Inactive;
    m_modified = false;
    resetViews();
    doAfterClose();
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
        const int n = c->execute(m_commandText, boundParams(m_commandText));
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

// Leaves edit or insert state before the cursor moves: a changed row is posted, an unchanged
// one cancelled.
void DataSet::checkBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void DataSet::scrolled()
{
    if (!controlsDisabled())
        Q_EMIT currentRowChanged(m_cursor);
    if (onAfterScroll)
        onAfterScroll(*this);
    notifyDetails();
}

void DataSet::first()
{
    if (m_forwardOnly) {
        if (m_cursor > 0)
            throw Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
        return;
    }
    checkBrowseMode();
    const int was = m_cursor;
    m_cursor = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    m_bof = true;
    if (was != m_cursor)
        scrolled();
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
    checkBrowseMode();
    if (m_cursor + 1 < int(m_rows.size())) {
        ++m_cursor;
        m_bof = false;
        scrolled();
    } else {
        m_eof = true;
    }
}

void DataSet::prior()
{
    if (m_forwardOnly)
        throw Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    checkBrowseMode();
    if (m_cursor > 0) {
        --m_cursor;
        m_eof = false;
        scrolled();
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
    checkBrowseMode();
    const int was = m_cursor;
    m_cursor = int(m_rows.size()) - 1;
    m_eof = m_rows.empty();
    m_bof = m_rows.empty();
    if (was != m_cursor)
        scrolled();
}

bool DataSet::moveTo(int row)
{
    if (m_forwardOnly || row < 0 || row >= int(m_rows.size()))
        return false;
    checkBrowseMode();
    if (row >= int(m_rows.size()))
        return false;
    const int was = m_cursor;
    m_cursor = row;
    m_eof = false;
    m_bof = row == 0;
    if (was != row)
        scrolled();
    return true;
}

bool DataSet::locate(const QString &fieldName, const QVariant &value, bool caseInsensitive)
{
    const Field *f = fieldByName(fieldName);
    if (m_forwardOnly)
        throw Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    const QVariant want = Field::coerce(f->dataType(), value);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const QVariant &v = m_rows[size_t(i)].values[size_t(f->index())];
        bool hit = sameValue(f->dataType(), v, want);
        if (!hit && caseInsensitive && isTextKind(f->dataType()) && !v.isNull() && !want.isNull())
            hit = v.toString().compare(want.toString(), Qt::CaseInsensitive) == 0;
        if (hit)
            return moveTo(i) || m_cursor == i;
    }
    return false;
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
    return m_rows[size_t(row)].values[size_t(column)];
}

QVariant DataSet::currentValue(int column) const
{
    if (m_rowOverride)
        return m_rowOverride->values[size_t(column)];
    if (m_forwardOnly)
        return column < int(m_forwardRow.size()) ? m_forwardRow[size_t(column)] : QVariant();
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return {};
    return m_rows[size_t(m_cursor)].values[size_t(column)];
}

QVariant DataSet::currentOldValue(int column) const
{
    const Row *r = m_rowOverride;
    if (!r) {
        if (m_forwardOnly)
            return currentValue(column);
        if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
            return {};
        r = &m_rows[size_t(m_cursor)];
    }
    return r->original.empty() ? QVariant() : r->original[size_t(column)];
}

void DataSet::setCurrentValue(Field *f, const QVariant &value)
{
    if (!m_active)
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                        .arg(objectName()));
    const bool free = f->calculated || f->lookup;
    if (!free && !m_rowOverride) {
        if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
            throw Error(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
        if (f->readOnly)
            throw Error(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
    }
    const QVariant v = Field::coerce(f->dataType(), value);
    if (m_rowOverride) {
        m_rowOverride->values[size_t(f->index())] = v;
        return;
    }
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return;
    m_rows[size_t(m_cursor)].values[size_t(f->index())] = v;
    if (!free) {
        m_modified = true;
        if (!controlsDisabled())
            Q_EMIT rowChanged(m_cursor);
    }
}

void DataSet::calcRow()
{
    if (!onCalcFields || m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return;
    bool any = false;
    for (const auto &f : m_fields)
        any = any || f->calculated || f->lookup;
    if (any)
        onCalcFields(*this);
}

// --- editing ---------------------------------------------------------------------------------

void DataSet::requireBrowsable() const
{
    if (!m_active)
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                        .arg(objectName()));
    if (m_forwardOnly)
        throw Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
}

void DataSet::requireRow() const
{
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        throw Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
}

void DataSet::edit()
{
    requireBrowsable();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_rows.empty()) {
        append();
        return;
    }
    tableInfo();
    doBeforeEdit();
    requireRow();
    m_editSaved = m_rows[size_t(m_cursor)].values;
    m_state = DataSetState::Edit;
    m_modified = false;
    doAfterEdit();
}

void DataSet::insert()
{
    insertRow(false);
}

void DataSet::append()
{
    insertRow(true);
}

void DataSet::insertRow(bool atEnd)
{
    requireBrowsable();
    checkBrowseMode();
    tableInfo();
    doBeforeInsert();
    const int pos = atEnd || m_cursor < 0 ? int(m_rows.size()) : m_cursor;
    Row r;
    r.id = m_nextRowId++;
    r.values.assign(m_fields.size(), QVariant());
    r.status = UpdateStatus::Inserted;
    if (!controlsDisabled())
        Q_EMIT rowAboutToBeInserted(pos);
    m_rows.insert(m_rows.begin() + pos, std::move(r));
    m_cursor = pos;
    m_eof = m_bof = false;
    m_state = DataSetState::Insert;
    if (!controlsDisabled())
        Q_EMIT rowInserted(pos);
    try {
        doOnNewRecord();
    } catch (...) {
        removeRowAt(pos);
        m_state = DataSetState::Browse;
        throw;
    }
    m_modified = false;
    doAfterInsert();
}

void DataSet::removeRowAt(int pos)
{
    if (!controlsDisabled())
        Q_EMIT rowAboutToBeRemoved(pos);
    m_rows.erase(m_rows.begin() + pos);
    if (!controlsDisabled())
        Q_EMIT rowRemoved(pos);
    if (m_cursor >= int(m_rows.size()))
        m_cursor = int(m_rows.size()) - 1;
    m_eof = m_rows.empty();
    m_bof = m_cursor <= 0;
}

void DataSet::checkRequired()
{
    for (const auto &f : m_fields)
        if (f->required && f->isDataField() && !f->isAutoIncrement() && f->isNull())
            throw Error(QStringLiteral("Field '%1' must have a value").arg(f->fieldName()));
}

void DataSet::post()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    doBeforePost();
    checkRequired();
    const bool inserting = m_state == DataSetState::Insert;
    requireRow();
    Row &row = m_rows[size_t(m_cursor)];
    if (m_cachedUpdates) {
        if (!inserting && row.status == UpdateStatus::Unmodified) {
            bool changed = false;
            for (const auto &f : m_fields)
                changed = changed || (f->isDataField() &&
                                      !sameValue(f->dataType(), row.values[size_t(f->index())],
                                                 row.original[size_t(f->index())]));
            if (changed)
                row.status = UpdateStatus::Modified;
        }
    } else {
        writeRowData(inserting ? UpdateKind::Insert : UpdateKind::Modify, m_rows[size_t(m_cursor)]);
        Row &written = m_rows[size_t(m_cursor)];
        written.status = UpdateStatus::Unmodified;
        written.original = written.values;
    }
    m_state = DataSetState::Browse;
    m_modified = false;
    m_editSaved.clear();
    calcRow();
    if (!controlsDisabled())
        Q_EMIT rowChanged(m_cursor);
    doAfterPost();
    notifyDetails();
}

void DataSet::cancel()
{
    if (m_state == DataSetState::Edit) {
        doBeforeCancel();
        m_rows[size_t(m_cursor)].values = m_editSaved;
        m_editSaved.clear();
        m_state = DataSetState::Browse;
        m_modified = false;
        if (!controlsDisabled())
            Q_EMIT rowChanged(m_cursor);
        doAfterCancel();
    } else if (m_state == DataSetState::Insert) {
        doBeforeCancel();
        removeRowAt(m_cursor);
        m_state = DataSetState::Browse;
        m_modified = false;
        doAfterCancel();
    }
}

void DataSet::deleteRecord()
{
    requireBrowsable();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    checkBrowseMode();
    requireRow();
    tableInfo();
    doBeforeDelete();
    requireRow();
    const int pos = m_cursor;
    Row &row = m_rows[size_t(pos)];
    if (m_cachedUpdates) {
        if (row.status != UpdateStatus::Inserted) {
            Row copy = row;
            copy.status = UpdateStatus::Deleted;
            copy.position = pos;
            m_deletedRows.push_back(std::move(copy));
        }
    } else {
        writeRowData(UpdateKind::Delete, row);
    }
    removeRowAt(pos);
    if (m_cursor < 0 && !m_rows.empty())
        m_cursor = 0;
    doAfterDelete();
    notifyDetails();
}

QString DataSet::writeTarget(Connection *c) const
{
    const QString table = updateTableName();
    if (table.trimmed().isEmpty())
        throw Error(QStringLiteral("%1: the dataset has no table to write to").arg(objectName()));
    QStringList parts;
    for (const QString &p : splitQualifiedName(table))
        parts << c->dialect().identifier(p.trimmed());
    return parts.join(u'.');
}

const TableInfo &DataSet::tableInfo()
{
    if (!m_tableInfo) {
        TableInfo info;
        const QString table = updateTableName();
        if (!table.trimmed().isEmpty() && m_active) {
            try {
                info = readTableInfo(*requireConnection(), table);
            } catch (const DbError &) {
                info = TableInfo();
            }
        }
        m_tableInfo = info;
        for (auto &f : m_fields) {
            const ColumnInfo *ci = info.column(f->fieldName());
            if (!ci || !f->isDataField())
                continue;
            if (ci->identity && isIntegerKind(f->dataType()))
                f->m_kind = FieldKind::AutoInc;
            if (ci->generated)
                f->readOnly = true;
        }
    }
    return *m_tableInfo;
}

bool DataSet::isTableColumn(const Field *f)
{
    const TableInfo &info = tableInfo();
    if (info.columns.isEmpty())
        return true;
    const ColumnInfo *ci = info.column(f->fieldName());
    return ci && !ci->generated;
}

QList<Field *> DataSet::keyFields()
{
    QList<Field *> out;
    if (!m_keyFields.isEmpty()) {
        for (const QString &n : m_keyFields)
            out << fieldByName(n);
        return out;
    }
    for (const auto &f : m_fields)
        if (f->isKey)
            out << f.get();
    if (!out.isEmpty())
        return out;
    const QStringList pk = tableInfo().primaryKey();
    for (const QString &n : pk)
        if (Field *f = findField(n))
            out << f;
    if (!pk.isEmpty() && out.size() == pk.size())
        return out;
    out.clear();
    if (!m_fields.empty())
        out << m_fields.front().get();
    return out;
}

void DataSet::writeRowData(UpdateKind kind, Row &row)
{
    Connection *c = requireConnection();
    const std::vector<QVariant> backup = row.values;
    const bool outer = c->inTransaction();
    if (outer)
        c->execute(QStringLiteral("SAVEPOINT nv_row"));
    else
        c->beginTrans();
    Row *savedOverride = m_rowOverride;
    m_rowOverride = &row;
    try {
        if (runRowStatement(kind, row, c))
            doRowWritten(kind);
        m_rowOverride = savedOverride;
        if (outer)
            c->execute(QStringLiteral("RELEASE SAVEPOINT nv_row"));
        else
            c->commitTrans();
    } catch (...) {
        m_rowOverride = savedOverride;
        row.values = backup;
        try {
            if (outer) {
                c->execute(QStringLiteral("ROLLBACK TO SAVEPOINT nv_row"));
                c->execute(QStringLiteral("RELEASE SAVEPOINT nv_row"));
            } else {
                c->rollbackTrans();
            }
        } catch (const std::exception &) {
        }
        throw;
    }
}

QString DataSet::originalKeyCondition(const Row &row, const Dialect &d, Params &p)
{
    const QList<Field *> keys = keyFields();
    if (keys.isEmpty())
        throw Error(QStringLiteral("%1: no key to locate the row").arg(objectName()));
    QStringList conds;
    for (int i = 0; i < keys.size(); ++i) {
        const size_t at = size_t(keys[i]->index());
        const QVariant v = row.original.empty() ? row.values[at] : row.original[at];
        const QString col = d.identifier(keys[i]->fieldName());
        if (v.isNull()) {
            conds << col + QStringLiteral(" IS NULL");
        } else {
            const QString name = QStringLiteral("K%1").arg(i);
            conds << col + QStringLiteral(" = :") + name;
            p.insert(name, v);
        }
    }
    return conds.join(QLatin1String(" AND "));
}

bool DataSet::runRowStatement(UpdateKind kind, Row &row, Connection *c,
                              const QString &errorPrefix)
{
    const QString target = writeTarget(c);
    const Dialect &d = c->dialect();
    Params p;
    auto where = [&]() { return originalKeyCondition(row, d, p); };
    QString sql;
    if (kind == UpdateKind::Insert) {
        QStringList cols, vals;
        for (const auto &f : m_fields) {
            const QVariant &v = row.values[size_t(f->index())];
            if (!f->isDataField() || v.isNull() || !isTableColumn(f.get()))
                continue;
            const QString name = QStringLiteral("V%1").arg(cols.size());
            cols << d.identifier(f->fieldName());
            vals << u':' + name;
            p.insert(name, v);
        }
        sql = cols.isEmpty()
                  ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(target)
                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                        .arg(target, cols.join(u','), vals.join(u','));
    } else if (kind == UpdateKind::Modify) {
        QStringList sets;
        for (const auto &f : m_fields) {
            const size_t at = size_t(f->index());
            if (!f->isDataField() || f->readOnly || !isTableColumn(f.get()))
                continue;
            if (!row.original.empty() && sameValue(f->dataType(), row.values[at], row.original[at]))
                continue;
            const QString name = QStringLiteral("V%1").arg(sets.size());
            sets << d.identifier(f->fieldName()) + QStringLiteral(" = :") + name;
            p.insert(name, row.values[at]);
        }
        if (sets.isEmpty())
            return false;
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *")
                  .arg(target, sets.join(QLatin1String(", ")), where());
    } else {
        sql = QStringLiteral("DELETE FROM %1 WHERE %2 RETURNING 1").arg(target, where());
    }
    runSingleRowStatement(c, sql, p, kind, row, errorPrefix);
    return true;
}

void DataSet::runSingleRowStatement(Connection *c, const QString &sql, const Params &p,
                                    UpdateKind kind, Row &row, const QString &errorPrefix)
{
    int n = 0;
    std::vector<std::pair<size_t, QVariant>> back;
    {
        QSqlQuery q = c->runQuery(sql, p, true);
        while (q.next()) {
            if (n++ > 0 || kind == UpdateKind::Delete)
                continue;
            const QSqlRecord rec = q.record();
            for (const auto &f : m_fields) {
                if (!f->isDataField())
                    continue;
                const int col = rec.indexOf(f->fieldName());
                if (col >= 0)
                    back.emplace_back(size_t(f->index()),
                                      normalizeValue(f->dataType(), q.value(col)));
            }
        }
    }
    if (n == 0)
        throw DbError(ErrorKind::Other, errorPrefix + rowNotFoundText());
    if (n > 1)
        throw DbError(ErrorKind::Other, errorPrefix + tooManyRowsText());
    for (auto &[at, v] : back)
        row.values[at] = v;
}

void DataSet::refreshRecord()
{
    requireBrowsable();
    requireRow();
    if (m_state != DataSetState::Browse)
        throw Error(QStringLiteral("%1: Dataset in edit or insert mode").arg(objectName()));
    Connection *c = requireConnection();
    const Dialect &d = c->dialect();
    QString stmt = m_commandText.trimmed();
    while (stmt.endsWith(u';'))
        stmt.chop(1);
    Params p = boundParams(stmt);
    Row &row = m_rows[size_t(m_cursor)];
    QStringList conds;
    const QList<Field *> keys = keyFields();
    for (int i = 0; i < keys.size(); ++i) {
        const QVariant v = row.values[size_t(keys[i]->index())];
        const QString col = QStringLiteral("nv_r.") + d.identifier(keys[i]->fieldName());
        if (v.isNull()) {
            conds << col + QStringLiteral(" IS NULL");
        } else {
            const QString name = QStringLiteral("NV_K%1").arg(i);
            conds << col + QStringLiteral(" = :") + name;
            p.insert(name, v);
        }
    }
    const QString sql = QStringLiteral("SELECT * FROM (%1) nv_r WHERE %2")
                            .arg(stmt, conds.join(QLatin1String(" AND ")));
    QSqlQuery q = c->runQuery(sql, p, true);
    if (!q.next())
        throw DbError(ErrorKind::Other, rowNotFoundText());
    std::vector<QVariant> values(m_fields.size());
    for (const auto &f : m_fields)
        if (f->m_column >= 0)
            values[size_t(f->index())] = normalizeValue(f->dataType(), q.value(f->m_column));
        else
            values[size_t(f->index())] = row.values[size_t(f->index())];
    row.values = values;
    row.original = values;
    row.status = UpdateStatus::Unmodified;
    calcRow();
    if (!controlsDisabled())
        Q_EMIT rowChanged(m_cursor);
}

void DataSet::refresh()
{
    if (!m_active) {
        open();
        return;
    }
    checkBrowseMode();
    QList<QPair<QString, QVariant>> key;
    if (!m_forwardOnly && m_cursor >= 0 && m_cursor < int(m_rows.size()))
        for (Field *f : keyFields())
            key << qMakePair(f->fieldName(), f->value());
    disableControls();
    struct Enable {
        DataSet *ds;
        ~Enable() { ds->enableControls(); }
    } enable{this};
    close();
    open();
    if (key.isEmpty() || m_forwardOnly)
        return;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        bool hit = true;
        for (const auto &[name, v] : key) {
            const Field *f = findField(name);
            hit = hit && f &&
                  sameValue(f->dataType(), m_rows[size_t(i)].values[size_t(f->index())], v);
        }
        if (hit) {
            m_cursor = i;
            m_eof = false;
            m_bof = i == 0;
            break;
        }
    }
}

// --- row ids ---------------------------------------------------------------------------------

qint64 DataSet::rowId() const
{
    if (m_forwardOnly || m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return 0;
    return m_rows[size_t(m_cursor)].id;
}

int DataSet::rowIndexOf(qint64 id) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].id == id)
            return i;
    return -1;
}

bool DataSet::gotoRowId(qint64 id)
{
    const int at = rowIndexOf(id);
    return at >= 0 && (moveTo(at) || m_cursor == at);
}

// --- cached updates --------------------------------------------------------------------------

void DataSet::setCachedUpdates(bool on)
{
    if (on == m_cachedUpdates)
        return;
    if (!on && hasPendingUpdates())
        throw Error(
            QStringLiteral("%1: apply or cancel the cached updates first").arg(objectName()));
    m_cachedUpdates = on;
}

UpdateStatus DataSet::updateStatus() const
{
    return updateStatus(m_cursor);
}

UpdateStatus DataSet::updateStatus(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return UpdateStatus::Unmodified;
    return m_rows[size_t(row)].status;
}

bool DataSet::hasPendingUpdates() const
{
    if (!m_deletedRows.empty())
        return true;
    for (const Row &r : m_rows)
        if (r.status != UpdateStatus::Unmodified)
            return true;
    return false;
}

void DataSet::applyUpdates()
{
    if (!m_active)
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
    if (!hasPendingUpdates())
        return;
    Connection *c = requireConnection();
    std::vector<std::vector<QVariant>> saved;
    saved.reserve(m_rows.size());
    for (const Row &r : m_rows)
        saved.push_back(r.values);
    const int cursor = m_cursor;
    c->beginTrans();
    try {
        for (Row &r : m_deletedRows)
            writeRowData(UpdateKind::Delete, r);
        for (int i = 0; i < int(m_rows.size()); ++i) {
            Row &r = m_rows[size_t(i)];
            if (r.status == UpdateStatus::Unmodified)
                continue;
            m_cursor = i;
            writeRowData(
                r.status == UpdateStatus::Inserted ? UpdateKind::Insert : UpdateKind::Modify, r);
        }
        m_cursor = cursor;
        c->commitTrans();
    } catch (...) {
        m_cursor = cursor;
        c->rollbackTrans();
        for (size_t i = 0; i < m_rows.size() && i < saved.size(); ++i)
            m_rows[i].values = saved[i];
        throw;
    }
    m_deletedRows.clear();
    for (Row &r : m_rows) {
        r.status = UpdateStatus::Unmodified;
        r.original = r.values;
    }
    resetViews();
}

void DataSet::cancelUpdates()
{
    if (!m_active)
        return;
    cancel();
    std::vector<Row> kept;
    for (Row &r : m_rows) {
        if (r.status == UpdateStatus::Inserted)
            continue;
        if (r.status == UpdateStatus::Modified)
            r.values = r.original;
        r.status = UpdateStatus::Unmodified;
        kept.push_back(std::move(r));
    }
    m_rows = std::move(kept);
    std::sort(m_deletedRows.begin(), m_deletedRows.end(),
              [](const Row &a, const Row &b) { return a.position < b.position; });
    for (Row &r : m_deletedRows) {
        r.values = r.original;
        r.status = UpdateStatus::Unmodified;
        const int at = std::min(r.position, int(m_rows.size()));
        m_rows.insert(m_rows.begin() + at, std::move(r));
    }
    m_deletedRows.clear();
    m_cursor = m_rows.empty() ? -1 : std::clamp(m_cursor, 0, int(m_rows.size()) - 1);
    m_eof = m_rows.empty();
    m_bof = m_cursor <= 0;
    resetViews();
}

// --- master-detail ---------------------------------------------------------------------------

void DataSet::setMaster(DataSet *master)
{
    if (master == m_master)
        return;
    if (m_master) {
        auto &list = m_master->m_details;
        list.erase(std::remove(list.begin(), list.end(), QPointer<DataSet>(this)), list.end());
    }
    m_master = master;
    if (master)
        master->m_details.push_back(this);
}

void DataSet::notifyDetails()
{
    if (controlsDisabled()) {
        m_detailsPending = true;
        return;
    }
    m_detailsPending = false;
    const auto details = m_details;
    for (const auto &d : details)
        if (d)
            d->masterChanged();
}

void DataSet::masterChanged()
{
    if (!m_active || m_reopening)
        return;
    checkBrowseMode();
    m_reopening = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_reopening};
    close();
    open();
}

// --- views -----------------------------------------------------------------------------------

void DataSet::resetViews()
{
    if (controlsDisabled())
        return;
    Q_EMIT rowsAboutToReset();
    Q_EMIT rowsReset();
}

void DataSet::disableControls()
{
    ++m_controlsDisabled;
}

void DataSet::enableControls()
{
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0)
        return;
    resetViews();
    if (m_detailsPending)
        notifyDetails();
}

// --- client filter ---------------------------------------------------------------------------

namespace
{
struct Condition {
    QString field;
    QString op;
    QVariant value;
    bool wildcard = false;
};

QStringList splitWord(const QString &text, const QString &word)
{
    QStringList out;
    QString cur;
    bool quote = false;
    const QString w = u' ' + word + u' ';
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'\'')
            quote = !quote;
        if (!quote && text.mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            out << cur;
            cur.clear();
            i += int(w.size()) - 1;
            continue;
        }
        cur += text[i];
    }
    out << cur;
    return out;
}

Condition parseCondition(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\[?([^\\s<>=\\]]+)\\]?\\s*(<>|<=|>=|=|<|>)\\s*(.*?)\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        throw Error(QStringLiteral("Filter expression incorrectly formatted: ") + text);
    Condition c{m.captured(1), m.captured(2), {}, false};
    const QString v = m.captured(3);
    if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\'')) {
        QString s = v.mid(1, v.size() - 2);
        s.replace(QLatin1String("''"), QLatin1String("'"));
        c.wildcard = s.contains(u'*');
        c.value = s;
    } else if (v.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0) {
        c.value = v;
    }
    return c;
}
} // namespace

bool DataSet::passesFilter()
{
    if (onFilterRecord && !onFilterRecord(*this))
        return false;
    if (m_filterText.trimmed().isEmpty())
        return true;
    for (const QString &group : splitWord(m_filterText, QStringLiteral("OR"))) {
        bool all = true;
        for (const QString &term : splitWord(group, QStringLiteral("AND"))) {
            const Condition c = parseCondition(term);
            const Field *f = fieldByName(c.field);
            const QVariant v = f->value();
            bool hit;
            if (c.value.isNull()) {
                hit = c.op == QLatin1String("=") ? v.isNull() : !v.isNull();
            } else if (v.isNull()) {
                hit = false;
            } else if (c.wildcard && c.op == QLatin1String("=")) {
                const QRegularExpression re(
                    QRegularExpression::wildcardToRegularExpression(c.value.toString()),
                    QRegularExpression::CaseInsensitiveOption);
                hit = re.match(f->asString()).hasMatch();
            } else {
                int cmp;
                const QVariant want = Field::coerce(f->dataType(), c.value);
                if (isTextKind(f->dataType()))
                    cmp = v.toString().compare(want.toString(), Qt::CaseInsensitive);
                else if (isDateKind(f->dataType()))
                    cmp = v.toDateTime() < want.toDateTime()
                              ? -1
                              : (v.toDateTime() == want.toDateTime() ? 0 : 1);
                else
                    cmp = v.toDouble() < want.toDouble()
                              ? -1
                              : (v.toDouble() == want.toDouble() ? 0 : 1);
                const QString &op = c.op;
                hit = op == QLatin1String("=")    ? cmp == 0
                      : op == QLatin1String("<>") ? cmp != 0
                      : op == QLatin1String("<")  ? cmp < 0
                      : op == QLatin1String(">")  ? cmp > 0
                      : op == QLatin1String("<=") ? cmp <= 0
                                                  : cmp >= 0;
            }
            all = all && hit;
        }
        if (all)
            return true;
    }
    return false;
}

void DataSet::applyFilter()
{
    if (!m_active || m_forwardOnly)
        return;
    if (!m_filteredOut.empty()) {
        for (Row &r : m_filteredOut)
            m_rows.push_back(std::move(r));
        m_filteredOut.clear();
        std::sort(m_rows.begin(), m_rows.end(),
                  [](const Row &a, const Row &b) { return a.id < b.id; });
    }
    if (!m_filtered || (m_filterText.trimmed().isEmpty() && !onFilterRecord))
        return;
    std::vector<Row> kept;
    for (Row &r : m_rows) {
        m_rowOverride = &r;
        bool pass = false;
        try {
            pass = passesFilter();
        } catch (...) {
            m_rowOverride = nullptr;
            throw;
        }
        m_rowOverride = nullptr;
        (pass ? kept : m_filteredOut).push_back(std::move(r));
    }
    m_rows = std::move(kept);
}

void DataSet::setFiltered(bool on)
{
    m_filtered = on;
    if (m_active && !m_forwardOnly) {
        checkBrowseMode();
        applyFilter();
        m_cursor = m_rows.empty() ? -1 : 0;
        m_eof = m_rows.empty();
        m_bof = true;
        resetViews();
    }
}

void DataSet::setFilterText(const QString &text)
{
    m_filterText = text;
    if (m_filtered)
        setFiltered(true);
}

} // namespace nv::db
