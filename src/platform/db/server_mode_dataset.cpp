#include "platform/db/server_mode_dataset.h"

#include "platform/db/row_source.h"
#include "platform/ui/guard.h"

namespace nv::db
{

ServerModeDataSet::ServerModeDataSet(QObject *parent) : DataSet(parent) {}

QString ServerModeDataSet::derived() const
{
    return QStringLiteral("SELECT * FROM (") + commandText() + QStringLiteral("\n) T");
}

QString ServerModeDataSet::where() const
{
    return m_condition.trimmed().isEmpty() ? QString()
                                           : QStringLiteral(" WHERE (") + m_condition + u')';
}

QString ServerModeDataSet::column(const QString &name) const
{
    const Field *f = findField(name);
    return f && f->isDataField() ? connection()->dialect().quoteIdent(f->fieldName()) : QString();
}

QString ServerModeDataSet::orderBy(bool reversed) const
{
    QStringList parts;
    for (const SortKey &k : m_sorting) {
        const QString c = column(k.fieldName);
        if (!c.isEmpty())
            parts << c + (k.descending != reversed ? QStringLiteral(" DESC") : QString());
    }
    // The key last, so that equal values keep one order across pages.
    const QString key = column(m_keyField);
    if (!key.isEmpty())
        parts << key + (reversed ? QStringLiteral(" DESC") : QString());
    return parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(u", ");
}

Params ServerModeDataSet::statementParams(const QString &sql) const
{
    Params out;
    for (const QString &name : parameterNames(sql)) {
        QVariant v;
        for (auto it = m_conditionParams.cbegin(); it != m_conditionParams.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                v = it.value();
        auto &ps = const_cast<ServerModeDataSet *>(this)->params();
        if (v.isNull())
            for (auto it = ps.cbegin(); it != ps.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    v = it.value();
        out.insert(name, v);
    }
    return out;
}

void ServerModeDataSet::setSorting(const QList<SortKey> &keys)
{
    m_sorting = keys;
    if (isActive()) {
        close();
        open();
    }
}

void ServerModeDataSet::setFilterCondition(const QString &condition, const Params &params)
{
    m_condition = condition;
    m_conditionParams = params;
    if (isActive()) {
        close();
        open();
    }
}

QString ServerModeDataSet::statementToOpen()
{
    // The fields from at most one row: the server stops there.
    return m_probing ? derived() + QStringLiteral(" LIMIT 1") : commandText();
}

void ServerModeDataSet::open()
{
    if (isActive())
        return;
    const int savedMax = maxRecords();
    const bool savedBackground = backgroundFetch();
    setMaxRecords(1);
    setBackgroundFetch(false);
    m_probing = true;
    struct Restore {
        ServerModeDataSet *ds;
        int max;
        bool background;
        ~Restore()
        {
            ds->m_probing = false;
            ds->setMaxRecords(max);
            ds->setBackgroundFetch(background);
        }
    } restore{this, savedMax, savedBackground};
    try {
        DataSet::open();
    } catch (...) {
        // Nothing of an earlier open stays in the views.
        close();
        throw;
    }
}

void ServerModeDataSet::afterRowsRead()
{
    m_pages.clear();
    const QString sql = QStringLiteral("SELECT COUNT(*) AS N FROM (") + derived() + u')'
                        + QStringLiteral(" C") + where();
    // The count runs before the views hear of the open: a failure leaves them empty.
    auto rows = connection()->openRows(sql, statementParams(sql), true, 1);
    const int count = rows->next() ? rows->value(0).toInt() : 0;
    // Only the count: a row is made when a view first asks for it.
    m_rows.assignCount(size_t(std::max(0, count)));
    for (auto &f : m_fields)
        f->readOnly = true;
    m_cursor = count > 0 ? 0 : -1;
}

void ServerModeDataSet::readRowOnDemand(int row) const
{
    const int page = row / m_pageSize;
    if (m_pages.contains(page))
        return;
    auto *self = const_cast<ServerModeDataSet *>(this);
    // Asked for by views (no exception may reach them): a failure goes to the error box and
    // leaves the page's rows empty.
    guarded([&] { self->readPage(page); });
}

void ServerModeDataSet::readPage(int page)
{
    m_pages.insert(page);
    const qint64 total = qint64(m_rows.size());
    const qint64 first = qint64(page) * m_pageSize;
    const qint64 n = std::min<qint64>(m_pageSize, total - first);
    if (n <= 0)
        return;
    // A page in the back half is read from the end in the reversed order, so that the server
    // skips fewer rows (none for the last page). The key makes the order total, so the
    // reversed order is exactly the order backwards.
    const bool reversed = !column(m_keyField).isEmpty() && first + n > total - first;
    const qint64 offset = reversed ? total - first - n : first;
    const QString sql = QStringLiteral("SELECT * FROM (") + derived() + QStringLiteral(") P")
                        + where() + orderBy(reversed)
                        + QStringLiteral(" LIMIT %1 OFFSET %2").arg(n).arg(offset);
    auto rows = connection()->openRows(sql, statementParams(sql), true);
    const auto &cols = rows->columns();
    std::vector<int> columnOf(m_fields.size(), -1);
    for (size_t i = 0; i < m_fields.size(); ++i)
        for (size_t c = 0; c < cols.size(); ++c)
            if (cols[c].name.compare(m_fields[i]->fieldName(), Qt::CaseInsensitive) == 0) {
                columnOf[i] = int(c);
                break;
            }
    for (qint64 k = 0; k < n && rows->next(); ++k) {
        Row &r = m_rows[size_t(reversed ? first + n - 1 - k : first + k)];
        r.values.resize(m_fields.size());
        for (size_t i = 0; i < m_fields.size(); ++i)
            r.values[i] = columnOf[i] < 0 ? QVariant()
                                          : normalizeValue(m_fields[i]->dataType(),
                                                           rows->value(columnOf[i]));
        r.asStored = true;
    }
}

QVariantList ServerModeDataSet::aggregates(const QList<QPair<Aggregate, QString>> &items)
{
    QVariantList out;
    QStringList parts;
    QList<int> places;
    for (const auto &item : items) {
        const QString c = column(item.second);
        if (c.isEmpty()) {
            places << -1;
            continue;
        }
        static const char *const names[] = {"SUM", "MIN", "MAX", "COUNT", "AVG"};
        places << int(parts.size());
        parts << QString::fromLatin1(names[int(item.first)]) + u'(' + c + u')';
    }
    QVariantList values;
    if (!parts.isEmpty()) {
        const QString sql = QStringLiteral("SELECT ") + parts.join(u", ") + QStringLiteral(" FROM (")
                            + derived() + QStringLiteral(") A") + where();
        auto rows = connection()->openRows(sql, statementParams(sql), true, 1);
        if (rows->next())
            for (int i = 0; i < int(parts.size()); ++i)
                values << rows->value(i);
    }
    for (int s : places)
        out << (s < 0 ? QVariant() : values.value(s));
    return out;
}

} // namespace nv::db
