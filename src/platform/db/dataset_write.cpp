/*
 * Writes one row of the dataset back to its update table and reads rows back from the server.
 * writeRowData wraps one insert, modify or delete in a transaction. In it, runRowStatement builds
 * the statement from the fields and finds the stored row through keyFields and
 * originalKeyCondition. runSingleRowStatement then runs it, throws unless exactly one row comes
 * back, and copies the RETURNING values into the row. tableInfo reads the table's catalogue once,
 * marks identity columns auto-increment and generated ones read-only, and isTableColumn uses it to
 * leave such columns out. refreshRecord rereads the current row through the dataset's own command;
 * refresh reopens the dataset and finds the former current row by its key values.
 */
#include "platform/db/dataset.h"

#include <QSqlRecord>

namespace nv::db
{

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

QString DataSet::writeTarget(Connection *c) const
{
    const QString table = updateTableName();
    // A blank table name throws here rather than yielding an empty target in the SQL.
    if (table.trimmed().isEmpty())
        throw Error(QStringLiteral("%1: the dataset has no table to write to").arg(objectName()));
    // Each part that splitQualifiedName gives is quoted on its own so the dots stay separators:
    // "public.order" gives public."order".
    QStringList parts;
    for (const QString &p : splitQualifiedName(table))
        parts << c->dialect().identifier(p.trimmed());
    return parts.join(u'.');
}

const TableInfo &DataSet::tableInfo()
{
    // Built once; later calls return the cached info.
    if (!m_tableInfo) {
        TableInfo info;
        const QString table = updateTableName();
        // With no table or an inactive dataset, an empty info is cached.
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
            // Only integer identity columns become AutoInc.
            if (ci->identity && isIntegerKind(f->dataType()))
                f->m_kind = FieldKind::AutoInc;
            // A generated column becomes read-only, so Modify never sets it.
            if (ci->generated)
                f->readOnly = true;
        }
    }
    return *m_tableInfo;
}

bool DataSet::isTableColumn(const Field *f)
{
    const TableInfo &info = tableInfo();
    // No column info (no table, or its read failed): every field is taken as a column.
    if (info.columns.isEmpty())
        return true;
    const ColumnInfo *ci = info.column(f->fieldName());
    // A field the table lacks (computed or joined) or a generated column gives false and is left
    // out of inserts and updates.
    return ci && !ci->generated;
}

QList<Field *> DataSet::keyFields()
{
    QList<Field *> out;
    // Order of choice: the named key fields, then fields flagged isKey, then the table's primary
    // key, then the first field.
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
    // The primary key is used only when every one of its columns is a field; a partial key is
    // dropped for the first field.
    if (!pk.isEmpty() && out.size() == pk.size())
        return out;
    out.clear();
    // With no fields the list is empty, and originalKeyCondition then throws.
    if (!m_fields.empty())
        out << m_fields.front().get();
    return out;
}

void DataSet::writeRowData(UpdateKind kind, Row &row)
{
    Connection *c = requireConnection();
    // Kept so that a failure puts back the values as edited, dropping any the server returned.
    const std::vector<QVariant> backup = row.values;
    TransactionScope scope(*c);
    Row *savedOverride = m_rowOverride;
    // The row being written is set as the override for the hook and the statement, and the
    // previous one is restored on both paths.
    m_rowOverride = &row;
    try {
        if (onRowWriting)
            onRowWriting(*this, kind);
        // doRowWritten runs only when a statement ran; a Modify with no changed column runs none.
        if (runRowStatement(kind, row, c))
            doRowWritten(kind);
        // Restored before commit; if commit throws, the catch restores it again and rolls back.
        m_rowOverride = savedOverride;
        scope.commit();
    } catch (...) {
        m_rowOverride = savedOverride;
        row.values = backup;
        scope.rollback();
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
        // Uses the original values when the row keeps them, so a changed key still finds the
        // stored row: id edited from 5 to 7 gives id = :K0 with K0 = 5.
        const QVariant v = row.original.empty() ? row.values[at] : row.original[at];
        const QString col = d.identifier(keys[i]->fieldName());
        // A null key is matched with IS NULL, since = NULL matches no row.
        if (v.isNull()) {
            conds << col + QStringLiteral(" IS NULL");
        } else {
            // K-prefixed names keep apart from the V names of the SET list in the same Params.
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
    // A lambda, so an Insert never builds a key condition and the K parameters join p only for
    // Modify and Delete.
    auto where = [&]() { return originalKeyCondition(row, d, p); };
    QString sql;
    if (kind == UpdateKind::Insert) {
        QStringList cols, vals;
        for (const auto &f : m_fields) {
            const QVariant &v = row.values[size_t(f->index())];
            // Null values are left out so column defaults apply: fields id (null) and name 'A'
            // give INSERT INTO t (name) VALUES (:V0).
            if (!f->isDataField() || v.isNull() || !isTableColumn(f.get()))
                continue;
            const QString name = QStringLiteral("V%1").arg(cols.size());
            cols << d.identifier(f->fieldName());
            vals << u':' + name;
            p.insert(name, v);
        }
        // With every value null the row takes only defaults; RETURNING * brings back values the
        // server filled, such as identity keys.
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
            // With original values kept, unchanged columns are skipped; with none, every writable
            // column is set.
            if (!row.original.empty() && sameValue(f->dataType(), row.values[at], row.original[at]))
                continue;
            const QString name = QStringLiteral("V%1").arg(sets.size());
            sets << d.identifier(f->fieldName()) + QStringLiteral(" = :") + name;
            p.insert(name, row.values[at]);
        }
        // Nothing changed: no statement, and false so no written handler runs.
        if (sets.isEmpty())
            return false;
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *")
                  .arg(target, sets.join(QLatin1String(", ")), where());
    } else {
        // RETURNING 1 only lets the affected row be counted.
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
        // The query lives in this block, so it is gone before an error is thrown or the row is
        // written.
        QSqlQuery q = c->runQuery(sql, p, true);
        while (q.next()) {
            // Only the first returned row is read; later ones are just counted, and a Delete's
            // rows are only counted.
            if (n++ > 0 || kind == UpdateKind::Delete)
                continue;
            const QSqlRecord rec = q.record();
            for (const auto &f : m_fields) {
                if (!f->isDataField())
                    continue;
                // Columns are matched by field name; a field absent from the result keeps its
                // value.
                const int col = rec.indexOf(f->fieldName());
                if (col >= 0)
                    back.emplace_back(size_t(f->index()),
                                      normalizeValue(f->dataType(), q.value(col)));
            }
        }
    }
    // No row: the key no longer matches, as when another user changed or deleted the row since it
    // was read.
    if (n == 0)
        throw DbError(ErrorKind::Other, errorPrefix + rowNotFoundText());
    if (n > 1)
        throw DbError(ErrorKind::Other, errorPrefix + tooManyRowsText());
    // Values are applied only after the count checks pass, so a refused statement leaves the row
    // as it was.
    for (auto &[at, v] : back)
        row.values[at] = v;
}

void DataSet::refreshRecord()
{
    requireBrowsable();
    requireRow();
    // Only in Browse, so a pending edit is never overwritten by the reread.
    if (m_state != DataSetState::Browse)
        throw Error(QStringLiteral("%1: Dataset in edit or insert mode").arg(objectName()));
    Connection *c = requireConnection();
    const Dialect &d = c->dialect();
    QString stmt = m_commandText.trimmed();
    // Trailing semicolons are stripped because the command becomes a subquery.
    while (stmt.endsWith(u';'))
        stmt.chop(1);
    Params p = boundParams(stmt);
    Row &row = m_rows[size_t(m_cursor)];
    QStringList conds;
    const QList<Field *> keys = keyFields();
    for (int i = 0; i < keys.size(); ++i) {
        const QVariant v = row.values[size_t(keys[i]->index())];
        // Key columns are qualified with the subquery alias nv_r.
        const QString col = QStringLiteral("nv_r.") + d.identifier(keys[i]->fieldName());
        if (v.isNull()) {
            conds << col + QStringLiteral(" IS NULL");
        } else {
            const QString name = QStringLiteral("NV_K%1").arg(i);
            conds << col + QStringLiteral(" = :") + name;
            p.insert(name, v);
        }
    }
    // A command "SELECT * FROM cari;" with key KOD = 'A' gives SELECT * FROM (SELECT * FROM cari)
    // nv_r WHERE nv_r.KOD = :NV_K0.
    const QString sql = QStringLiteral("SELECT * FROM (%1) nv_r WHERE %2")
                            .arg(stmt, conds.join(QLatin1String(" AND ")));
    QSqlQuery q = c->runQuery(sql, p, true);
    if (!q.next())
        throw DbError(ErrorKind::Other, rowNotFoundText());
    // Fields with a result column are read by its position; the others keep their current values.
    std::vector<QVariant> values(m_fields.size());
    for (const auto &f : m_fields)
        if (f->m_column >= 0)
            values[size_t(f->index())] = normalizeValue(f->dataType(), q.value(f->m_column));
        else
            values[size_t(f->index())] = row.values[size_t(f->index())];
    row.values = std::move(values);
    // The row now matches the stored one: original values dropped and status Unmodified.
    row.original.clear();
    row.asStored = true;
    row.status = UpdateStatus::Unmodified;
    // Recomputes calculated values from the new data before views hear of the change.
    calcRow();
    // Views are told of the row only while controls are enabled.
    if (!controlsDisabled())
        Q_EMIT rowChanged(m_cursor);
}

void DataSet::refresh()
{
    // An inactive dataset is simply opened.
    if (!m_active) {
        open();
        return;
    }
    checkBrowseMode();
    QList<QPair<QString, QVariant>> key;
    // The current row's key values are kept, unless the dataset is forward-only or has no current
    // row.
    if (!m_forwardOnly && m_cursor >= 0 && m_cursor < int(m_rows.size()))
        for (Field *f : keyFields())
            key << qMakePair(f->fieldName(), f->value());
    disableControls();
    // Re-enables controls on every exit from here on, including a throw from close or open.
    struct Enable {
        DataSet *ds;
        ~Enable() { ds->enableControls(); }
    } enable{this};
    close();
    open();
    if (key.isEmpty() || m_forwardOnly)
        return;
    // The first row whose key values all match becomes current; with no match the cursor stays
    // where open left it.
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

} // namespace nv::db
