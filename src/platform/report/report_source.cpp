/*
 * Implements the row sources a report reads: a default field lookup by name, the rule that turns a
 * value into text, a source over rows held in memory, and an adapter over a dataset of the dataset
 * layer. Both sources keep one current row, which first and next move and which value and
 * displayText read; past the end they answer null and empty. The dataset adapter checks the
 * pointer and whether the dataset is active on every call, so a deleted or closed dataset reads as
 * a source with no rows.
 */
#include "platform/report/report_source.h"

#include "platform/db/dataset.h"
#include "platform/text/formats.h"

#include <cmath>

namespace nv::report {

// A linear, case-insensitive search over fieldNames(); when names repeat, the first match wins.
int ReportDataSource::fieldIndex(const QString &name) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString valueText(const QVariant &value)
{
    // Null and invalid values both give an empty string.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole numbers below 1e15 in size print as integers, so 3.0 shows as 3. Other values use
        // 15 significant digits with the point replaced by the program's decimal separator, so 2.5
        // becomes "2,5" when that separator is a comma.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        QString s = QString::number(d, 'g', 15);
        s.replace(u'.', fmt::DecimalSeparator);
        return s;
    }
    case QMetaType::QDate:
        return fmt::shortDate(value.toDate());
    case QMetaType::QTime:
        return fmt::longTime(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight shows only its date.
        if (dt.time() == QTime(0, 0))
            return fmt::shortDate(dt.date());
        return fmt::shortDateTime(dt);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// --- MemoryDataSource ---------------------------------------------------------------------------

MemoryDataSource::MemoryDataSource(std::vector<Column> columns, std::vector<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

// Replacing the rows moves the cursor back to the first row.
void MemoryDataSource::setRows(std::vector<QVariantList> rows)
{
    m_rows = std::move(rows);
    m_row = 0;
}

QStringList MemoryDataSource::fieldNames() const
{
    QStringList names;
    for (const Column &c : m_columns)
        names << c.name;
    return names;
}

db::FieldKind MemoryDataSource::fieldKind(int field) const
{
    // A field outside the columns has the Unknown kind.
    return field >= 0 && field < int(m_columns.size()) ? m_columns[size_t(field)].kind
                                                       : db::FieldKind::Unknown;
}

QVariant MemoryDataSource::value(int field) const
{
    if (eof() || m_row < 0)
        return {};
    // QList::value gives an invalid variant for an index outside the row, so fields missing from a
    // short row read as null.
    return m_rows[size_t(m_row)].value(field);
}

QString MemoryDataSource::displayText(int field) const
{
    return valueText(value(field));
}

void MemoryDataSource::next()
{
    // next stops at one past the last row, which is eof, and never moves further.
    if (m_row < int(m_rows.size()))
        ++m_row;
}

// --- DataSetSource ------------------------------------------------------------------------------

QStringList DataSetSource::fieldNames() const
{
    QStringList names;
    if (m_ds)
        for (int i = 0; i < m_ds->fieldCount(); ++i)
            names << m_ds->fields(i)->fieldName();
    return names;
}

int DataSetSource::fieldIndex(const QString &name) const
{
    if (!m_ds)
        return -1;
    // The lookup is left to the dataset's findField, so this source's field names follow the
    // dataset's own matching rule.
    db::Field *f = m_ds->findField(name);
    return f ? f->index() : -1;
}

db::FieldKind DataSetSource::fieldKind(int field) const
{
    return m_ds && field >= 0 && field < m_ds->fieldCount() ? m_ds->fields(field)->dataType()
                                                            : db::FieldKind::Unknown;
}

QVariant DataSetSource::value(int field) const
{
    // A missing or inactive dataset, eof or an out-of-range field gives the null value;
    // displayText below applies the same checks and gives empty text.
    if (!m_ds || !m_ds->isActive() || m_ds->eof() || field < 0 || field >= m_ds->fieldCount())
        return {};
    return m_ds->fields(field)->value();
}

QString DataSetSource::displayText(int field) const
{
    if (!m_ds || !m_ds->isActive() || m_ds->eof() || field < 0 || field >= m_ds->fieldCount())
        return {};
    return m_ds->fields(field)->displayText();
}

void DataSetSource::first()
{
    if (m_ds && m_ds->isActive())
        m_ds->first();
}

void DataSetSource::next()
{
    if (m_ds && m_ds->isActive())
        m_ds->next();
}

bool DataSetSource::eof() const
{
    return !m_ds || !m_ds->isActive() || m_ds->eof();
}

int DataSetSource::recordCount() const
{
    return m_ds && m_ds->isActive() ? m_ds->recordCount() : 0;
}

qint64 DataSetSource::position() const
{
    // The position is the dataset's row id, or 0 without an active dataset; restorePosition takes
    // 0 to mean there is nothing to restore.
    return m_ds && m_ds->isActive() ? m_ds->rowId() : 0;
}

void DataSetSource::restorePosition(qint64 position)
{
    if (m_ds && m_ds->isActive() && position != 0)
        m_ds->gotoRowId(position);
}

void DataSetSource::waitForAllRows()
{
    // When no waitForRows function is set, the wait returns at once.
    if (waitForRows)
        waitForRows();
}

} // namespace nv::report
