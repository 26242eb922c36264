/*
 * Runs a command text on a Connection and holds the result as fields and rows, either all rows in
 * memory or, when forward-only, one row at a time. open builds the statement and binds each
 * parameter it names, taking a value from the master's active fields first and then from the set's
 * own params. It then takes kept rows, starts a background fetch, or reads through openRows. Rows
 * read in memory are normalised, calculated and filtered in finishRowsRead. close drops everything
 * the open built. isSelectText and parameterNames scan SQL text without running it, and each do*
 * method calls its event hook only when one is set.
 */
#include "platform/db/dataset.h"

#include "platform/db/dataset_fetch.h"
#include "platform/db/local_dates.h"
#include "platform/db/row_source.h"

namespace nv::db
{

namespace
{
// A name as PostgreSQL reports an unquoted one: lower-case letters, digits and '_'.
bool isFoldedName(const QString &name)
{
    // Needs at least one lower-case letter: "cust_id" passes, while "Cust", "_1" and "123" fail.
    bool letter = false;
    for (const QChar c : name) {
        if (c >= u'a' && c <= u'z')
            letter = true;
        else if (!(c >= u'0' && c <= u'9') && c != u'_')
            return false;
    }
    return letter;
}
} // namespace

bool isSelectText(const QString &sql, bool upperCased)
{
    // Only the first 9 characters are looked at, and SELECT must start within the first 3, so "
    // SELECT" or "(SELECT" match but "WITH x AS (SELECT" does not. When the flag is false the text
    // is searched as given, so a lower-case "select" is not found.
    const QString head = upperCased ? sql.left(9).toUpper() : sql.left(9);
    const int at = head.indexOf(QLatin1String("SELECT"));
    return at >= 0 && at <= 2;
}

QStringList parameterNames(const QString &sql)
{
    // Each :name is returned once, in order of first appearance, with duplicates found without
    // case; the first spelling is kept. For example, "id = :Id OR x::int = :ID" gives ["Id"].
    QStringList out;
    const int n = int(sql.size());
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // A doubled quote stays inside the literal; an unterminated literal runs to the end of the
        // text.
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
            // "::" is a cast, so both colons are skipped and the type name after them is never
            // taken as a parameter.
            if (i + 1 < n && sql[i + 1] == u':') {
                ++i;
                continue;
            }
            // A colon right after a letter, digit or '_', as in x:y, does not start a parameter.
            if (i > 0 && isNameChar(sql[i - 1]))
                continue;
            int j = i + 1;
            // The name must start with a letter or '_', so ":1" is not a parameter.
            if (j < n && (sql[j].isLetter() || sql[j] == u'_')) {
                while (j < n && isNameChar(sql[j]))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                bool seen = false;
                for (const QString &s : out)
                    seen = seen || s.compare(name, Qt::CaseInsensitive) == 0;
                if (!seen)
                    out << name;
                // j - 1 makes the loop's ++i land on the first character after the name.
                i = j - 1;
            }
        }
    }
    return out;
}

// --- DataSet ---------------------------------------------------------------------------------

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::~DataSet()
{
    // The fetch is stopped first, then the set leaves its master, then the details' master
    // pointers are cleared so that they do not point at this set after it is gone.
    stopFetch();
    setMaster(nullptr);
    for (const auto &d : m_details)
        if (d)
            d->m_master = nullptr;
}

void DataSet::setConnection(Connection *c)
{
    // Closes only when the connection changes; setting the same one leaves an open set open.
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
    // The default connection is remembered in m_connection, so later calls use it without asking
    // again.
    if (!m_connection)
        m_connection = defaultConnection();
    if (!m_connection)
        throw Error(QStringLiteral("%1: Missing Connection or ConnectionString").arg(objectName()));
    return m_connection;
}

// Each do* method calls its hook only when one is set, inside the call that raises it.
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
void DataSet::doPostError(const Error &error, DataAction &action)
{
    if (onPostError)
        onPostError(*this, error, action);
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
    // Without field definitions there is one field per result column. With them, each definition
    // that is neither calculated nor a lookup must find its column by name, without case, or the
    // open fails with no fields left.
    m_fields.clear();
    Connection *c = m_connection;
    const bool lite = c->backend() == Backend::SQLite;
    const std::vector<ResultColumn> &cols = m_query->columns();
    if (m_fieldDefs.empty()) {
        for (size_t i = 0; i < cols.size(); ++i) {
            auto f =
                std::make_unique<Field>(this, int(i), cols[i].name, cols[i].kind, cols[i].size);
            f->m_column = int(i);
            // PostgreSQL folds unquoted names to lower case: views show them as they were
            // written, in upper case, as on SQLite.
            if (!lite && isFoldedName(cols[i].name))
                f->displayLabel = cols[i].name.toUpper();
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
        // An untyped lookup field takes the type of the lookup set's result field, but only while
        // that set is active.
        if (kind == FieldKind::Unknown && def.lookup && def.properties.lookupDataSet &&
            def.properties.lookupDataSet->isActive())
            if (const Field *r = def.properties.lookupDataSet->findField(
                    def.properties.lookupResultField))
                kind = r->dataType();
        // Otherwise it takes the column's kind; a field with no column, such as a calculated one,
        // falls back to WideString.
        if (kind == FieldKind::Unknown)
            kind = column >= 0 ? cols[size_t(column)].kind : FieldKind::WideString;
        // A positive size in the definition wins, then the column's size, then 0.
        const int size = def.size > 0 ? def.size : (column >= 0 ? cols[size_t(column)].size : 0);
        auto f = std::make_unique<Field>(this, int(m_fields.size()), def.name, kind, size);
        f->m_column = column;
        f->required = def.required;
        f->readOnly = def.readOnly;
        f->isKey = def.isKey;
        f->calculated = def.calculated;
        f->lookup = def.lookup;
        // Copies only the FieldProperties part of the definition into the field.
        static_cast<FieldProperties &>(*f) = def.properties;
        m_fields.push_back(std::move(f));
    }
}

DataSet::Row DataSet::readRow(RowSource &q)
{
    Row r;
    // Row ids come from a counter that only grows here, so each row read gets an id no earlier row
    // had.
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
        // The kind comes from the first row with a non-null value; with no rows, or all of them
        // null, it is WideString.
        for (const auto &row : m_rows)
            if (!row.values[size_t(f->index())].isNull()) {
                k = kindOfValue(row.values[size_t(f->index())]);
                break;
            }
        f->m_kind = k;
    }
}

// The rows an open read are in: normalised, calculated and filtered, the set browsing on its
// first row. The lookup index stays for the caller (a background fetch keeps using it).
void DataSet::finishRowsRead()
{
    // This must run before normalizeValue, which converts each value by its field's type.
    fixUnknownKinds();
    LocalDates dates;
    for (auto &row : m_rows) {
        for (size_t i = 0; i < row.values.size(); ++i)
            row.values[i] = normalizeValue(m_fields[i]->dataType(), row.values[i], dates);
        // Marks the values as they stand in the database.
        row.asStored = true;
    }
    m_active = true;
    m_state = DataSetState::Browse;
    // The lookup index is built before calcRow runs. calcRow works on the current row, so m_cursor
    // is stepped over every row.
    indexLookups();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        m_cursor = i;
        calcRow();
    }
    applyFilter();
    // After filtering, the cursor is on the first row left, or -1 when none is left.
    m_cursor = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    m_bof = true;
}

void DataSet::open()
{
    // Opening an open set does nothing, and no events run.
    if (m_active)
        return;
    doBeforeOpen();
    Connection *c = requireConnection();
    const QString sql = statementToOpen();
    // The set's own time-out, when one is set (0 or more), applies to this open only; Restore puts
    // the connection's previous value back on every exit, including a throw. For example, 60 on
    // the set with 30 on the connection runs with 60 and leaves 30.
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
    const Params params = boundParams(sql);
    // Rows kept aside from the previous open are used without running a query.
    if (takeKeptRows(sql, params)) {
        finishOpen();
        return;
    }
    // A fetch in the background reads on a connection of its own; rows that all fit the first
    // chunk need no worker.
    const bool background = m_backgroundFetch && !m_forwardOnly
                            && (m_maxRecords == 0 || m_maxRecords > m_fetchChunk);
    if (background) {
        startFetch(c, sql, params);
        m_openSql = sql;
        m_openParams = params;
        return;
    }
    // Read forward only either way: the rows are held here, so a scrollable result would keep
    // a second copy of them in the driver while they are read.
    m_query = c->openRows(sql, params, true, m_maxRecords);
    m_openSql = sql;
    m_openParams = params;
    m_rows.clear();
    m_deletedRows.clear();
    m_filteredOut.clear();
    m_tableInfo.reset();
    // A failure here leaves the set inactive, with no fields and no open query.
    try {
        readFields();
        checkLookupDefinitions();
    } catch (...) {
        m_fields.clear();
        m_query.reset();
        throw;
    }
    // Forward-only: the query stays open and fetchForward reads the first row into m_forwardRow,
    // moving the cursor from -1 to 0.
    if (m_forwardOnly) {
        m_active = true;
        m_state = DataSetState::Browse;
        m_cursor = -1;
        fetchForward();
        m_bof = true;
    } else {
        // Reads until the limit or the end of the rows. The lookup index is cleared after
        // finishRowsRead because only a background fetch goes on using it.
        while ((m_maxRecords == 0 || int(m_rows.size()) < m_maxRecords) && m_query->next())
            m_rows.push_back(readRow(*m_query));
        m_query.reset();
        finishRowsRead();
        m_lookupIndex.clear();
        afterRowsRead();
    }
    finishOpen();
}

void DataSet::finishOpen()
{
    resetViews();
    tellState();
    doAfterOpen();
    Q_EMIT afterOpen();
    notifyDetails();
}

void DataSet::fetchForward()
{
    // The cursor is the index of the current row, so with a limit of 10 the row at index 9 is the
    // last one: 9 + 1 < 10 is false, and the next call ends the rows.
    const bool more = m_maxRecords == 0 || m_cursor + 1 < m_maxRecords;
    if (m_query && more && m_query->next()) {
        m_forwardRow.assign(m_fields.size(), QVariant());
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const int col = m_fields[i]->m_column;
            if (col < 0)
                continue;
            QVariant v = m_query->value(col);
            // An untyped field's kind is fixed from the first non-null value seen.
            if (m_fields[i]->dataType() == FieldKind::Unknown && !v.isNull())
                m_fields[i]->m_kind = kindOfValue(v);
            m_forwardRow[i] = normalizeValue(m_fields[i]->dataType(), v);
        }
        ++m_cursor;
        m_eof = false;
    } else {
        m_forwardRow.clear();
        m_eof = true;
        // At the end of the rows the query is released, so later calls stay at the end.
        m_query.reset();
    }
}

void DataSet::close()
{
    // Only the re-read of a master's move keeps changed rows aside; any other close drops them.
    if (!m_active) {
        // A set that is not active just drops its kept rows, unless it is being reopened.
        if (!m_reopening)
            m_keptRows.clear();
        return;
    }
    doBeforeClose();
    stopFetch();
    if (!m_reopening)
        m_keptRows.clear();
    else if (m_cachedUpdates && rowsPending())
        keepRows();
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
    // The views are reset and the state reported only after every part of the set is cleared, then
    // the close hook and signal run.
    resetViews();
    tellState();
    doAfterClose();
    Q_EMIT afterClose();
}

int DataSet::execSql()
{
    // Closes the set first. The set's time-out is restored on both success and failure, and the
    // result is the number of rows affected.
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

} // namespace nv::db
