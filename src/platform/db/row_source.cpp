#include "platform/db/row_source.h"

#include "platform/db/db_error.h"
#include "platform/db/sqlite/sqlite_support.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <cstring>
#include <string>

namespace nv::db {

FieldKind kindOfPgType(int oid, QMetaType mt)
{
    switch (oid) {
    case 16:
        return FieldKind::Boolean;
    case 20:
        return FieldKind::Largeint;
    case 21:
        return FieldKind::Smallint;
    case 23:
    case 26:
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

FieldKind kindOfValue(const QVariant &v)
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

namespace {
// Texts looked up and shared are at most this long: a long one rarely repeats, and keeping its
// bytes would copy it once more.
constexpr qsizetype kLongestShared = 256;
// Texts a column keeps to compare with, by a hash of their bytes.
constexpr size_t kSlots = 256;
// A column is judged by this many look-ups: fewer than an eighth found, it rests (is not looked
// up) for so many texts.
constexpr int kWindow = 64;
constexpr int kRest = 448;

size_t slotOf(const char *p, qsizetype n)
{
    quint64 a = 0, b = 0;
    if (n >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
    } else {
        std::memcpy(&a, p, size_t(n));
    }
    const quint64 h = (a ^ (b * 0xff51afd7ed558ccdULL) ^ quint64(n)) * 0x9e3779b97f4a7c15ULL;
    return size_t(h >> 56) % kSlots;
}
} // namespace

struct RowTexts::Column {
    struct Slot {
        std::string bytes;
        QString text;
        bool kept = false;
    };
    std::unique_ptr<Slot[]> recent; // made at the first look-up
    int looks = 0;
    int found = 0;
    int resting = 0;
};

RowTexts::RowTexts() = default;
RowTexts::~RowTexts() = default;

QString RowTexts::text(size_t column, const char *utf8, qsizetype bytes)
{
    if (bytes > kLongestShared)
        return QString::fromUtf8(utf8, bytes);
    if (m_columns.size() <= column)
        m_columns.resize(column + 1);
    Column &c = m_columns[column];
    if (c.resting > 0) {
        --c.resting;
        return QString::fromUtf8(utf8, bytes);
    }
    if (!c.recent)
        c.recent = std::make_unique<Column::Slot[]>(kSlots);
    Column::Slot &s = c.recent[slotOf(utf8, bytes)];
    const bool same = s.kept && s.bytes.size() == size_t(bytes)
                      && std::memcmp(s.bytes.data(), utf8, size_t(bytes)) == 0;
    if (!same) {
        s.text = QString::fromUtf8(utf8, bytes);
        s.bytes.assign(utf8, size_t(bytes));
        s.kept = true;
    }
    c.found += same;
    if (++c.looks == kWindow) {
        if (c.found * 8 < kWindow)
            c.resting = kRest;
        c.looks = c.found = 0;
    }
    return s.text;
}

std::vector<QVariant> RowSource::takeValues()
{
    std::vector<QVariant> row(m_columns.size());
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = value(int(i));
    return row;
}

namespace {

class QueryRows final : public RowSource
{
public:
    QueryRows(QSqlQuery q, Backend backend, RowsFailed failed)
        : m_q(std::move(q)), m_failed(std::move(failed))
    {
        // SQLite's later rows are read from the statement itself (a forward-only query keeps
        // no row the driver read behind it).
        if (backend == Backend::SQLite && m_q.isForwardOnly()) {
            m_statement = sqlite::statementOf(m_q);
            m_policy = m_q.numericalPrecisionPolicy();
        }
        // The record of an executed statement comes from the statement itself (no catalogue
        // query, which the report twin's authorizer would refuse).
        const QSqlRecord rec = m_q.record();
        const bool lite = backend == Backend::SQLite;
        const QStringList decl = lite ? sqlite::declaredTypes(m_q) : QStringList();
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            ResultColumn c;
            c.name = f.name();
            if (lite)
                c.kind = Dialect::of(backend).kindFromTypeName(decl.value(i), &c.size);
            else
                c.kind = kindOfPgType(f.typeID(), f.metaType());
            if (!lite && f.length() > 0 && isTextKind(c.kind))
                c.size = f.length();
            m_columns.push_back(c);
        }
    }
    // The run ends with the rows or the source, so that a statement kept prepared takes no
    // snapshot or lock along.
    ~QueryRows() override { m_q.finish(); }
    bool next() override
    {
        // The driver's first step ran the statement and holds its first row; the later steps
        // are taken on the statement.
        if (m_statement && m_onRow) {
            if (sqlite::stepRow(m_statement, &m_stepError))
                return true;
            m_onRow = false;
            if (m_stepError.type() != QSqlError::NoError)
                fail(m_stepError);
            m_q.finish();
            return false;
        }
        if (m_q.next()) {
            m_onRow = true;
            return true;
        }
        m_onRow = false;
        // The end of the rows, or a step that failed (an interrupt, an error in a value).
        if (m_q.lastError().type() != QSqlError::NoError)
            fail(m_q.lastError());
        m_q.finish();
        return false;
    }
    QVariant value(int column) const override
    {
        if (!m_statement)
            return m_q.value(column);
        if (!m_onRow || column < 0 || size_t(column) >= m_columns.size())
            return {};
        return sqlite::columnValue(m_statement, column, m_policy);
    }
    void readForDataSet(bool datesUnmade) override
    {
        std::vector<char> dates(m_columns.size());
        for (size_t i = 0; i < dates.size(); ++i)
            dates[i] = datesUnmade && isDateKind(m_columns[i].kind);
        m_reader.readForDataSet(std::move(dates));
    }
    std::vector<QVariant> takeValues() override
    {
        if (!m_statement)
            return RowSource::takeValues();
        std::vector<QVariant> row;
        if (m_onRow)
            m_reader.read(m_statement, m_policy, m_columns.size(), row);
        else
            row.resize(m_columns.size());
        return row;
    }

private:
    [[noreturn]] void fail(const QSqlError &error)
    {
        if (m_failed)
            m_failed(m_q, error);
        throw DbError(ErrorKind::Other, error.text());
    }

    QSqlQuery m_q;
    RowsFailed m_failed;
    void *m_statement = nullptr;
    QSql::NumericalPrecisionPolicy m_policy = QSql::LowPrecisionDouble;
    sqlite::RowReader m_reader;
    QSqlError m_stepError; // one for every step (an error has a private part to allocate)
    bool m_onRow = false;
};

class BufferedRows final : public RowSource
{
public:
    BufferedRows(std::vector<ResultColumn> columns, std::vector<std::vector<QVariant>> rows)
        : m_rows(std::move(rows))
    {
        m_columns = std::move(columns);
    }
    bool next() override
    {
        if (m_at + 1 >= m_rows.size()) {
            m_at = m_rows.size();
            return false;
        }
        if (m_at != size_t(-1))
            m_rows[m_at].clear();
        ++m_at;
        return true;
    }
    QVariant value(int column) const override
    {
        if (m_at >= m_rows.size() || column < 0 || size_t(column) >= m_rows[m_at].size())
            return {};
        return m_rows[m_at][size_t(column)];
    }
    std::vector<QVariant> takeValues() override
    {
        if (m_at >= m_rows.size())
            return std::vector<QVariant>(m_columns.size());
        std::vector<QVariant> row = std::move(m_rows[m_at]);
        row.resize(m_columns.size());
        return row;
    }

private:
    std::vector<std::vector<QVariant>> m_rows;
    size_t m_at = size_t(-1);
};

} // namespace

std::unique_ptr<RowSource> queryRowSource(QSqlQuery query, Backend backend, RowsFailed failed)
{
    return std::make_unique<QueryRows>(std::move(query), backend, std::move(failed));
}

std::unique_ptr<RowSource> bufferedRowSource(std::vector<ResultColumn> columns,
                                             std::vector<std::vector<QVariant>> rows)
{
    return std::make_unique<BufferedRows>(std::move(columns), std::move(rows));
}

} // namespace nv::db
