/*
 * Moves the dataset's cursor over its buffered rows, and reads and writes the values of the
 * current row. Each buffered move first leaves edit or insert state through checkBrowseMode. It
 * then sets the cursor and the bof/eof flags, and calls scrolled only when the index really
 * changed. A forward-only dataset keeps one row in m_forwardRow, which fetchForward advances;
 * first, prior, moveTo and locate refuse or throw there. Value reads try m_rowOverride before the
 * cursor row. View signals are held back while controls are disabled, a nesting count, and
 * enableControls catches up when it reaches zero.
 */
#include "platform/db/dataset.h"

namespace nv::db
{

// A forward-only dataset counts as empty only once it has reached eof without the cursor passing 0
// and with no row held; the buffered kind just checks its row list.
bool DataSet::isEmpty() const
{
    return m_forwardOnly ? (m_eof && m_cursor <= 0 && m_forwardRow.empty()) : m_rows.empty();
}

// -1 means the count is unknown for a forward-only dataset; otherwise it is the buffered rows
// only, not those kept in m_filteredOut or m_deletedRows.
int DataSet::recordCount() const
{
    return m_forwardOnly ? -1 : int(m_rows.size());
}

// Leaves edit or insert state before the cursor moves: a changed row is posted, an unchanged
// one cancelled.
void DataSet::checkBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        // updateRecord first lets registered updaters push pending editor text into the row, so
        // m_modified is current when post or cancel is chosen.
        updateRecord();
        if (m_modified)
            post();
        else
            cancel();
    }
}

void DataSet::scrolled()
{
    // While controls are disabled only the signal is skipped; the after-scroll hook and the detail
    // update still run.
    if (!controlsDisabled())
        Q_EMIT currentRowChanged(m_cursor);
    if (onAfterScroll)
        onAfterScroll(*this);
    notifyDetails();
}

void DataSet::first()
{
    if (m_forwardOnly) {
        // Forward-only first cannot rewind: past row 0 it throws, and at the start there is
        // nothing to do.
        if (m_cursor > 0)
            throw Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
        return;
    }
    checkBrowseMode();
    const int was = m_cursor;
    // Example: with 3 rows and the cursor on 2, it goes to 0 with eof false; with no rows it
    // becomes -1 with eof true. bof is set either way.
    m_cursor = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    m_bof = true;
    // No scroll notification when the index is unchanged, so first() on row 0 is silent.
    if (was != m_cursor)
        scrolled();
}

void DataSet::next()
{
    // A closed dataset ignores next rather than throwing.
    if (!m_active)
        return;
    if (m_forwardOnly) {
        // fetchForward advances the one held row; last() loops on it until m_eof is set.
        fetchForward();
        m_bof = false;
        return;
    }
    checkBrowseMode();
    // Example: with 5 rows the cursor moves from 3 to 4 and scrolls; at 4 it stays, and only eof
    // becomes true, without a scroll notification.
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
    // At row 0 (or -1) the cursor stays and only bof is set; a step back clears eof.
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
        // Forward-only last reads through the rest of the result until eof.
        while (!m_eof)
            fetchForward();
        return;
    }
    checkBrowseMode();
    const int was = m_cursor;
    // Example: 4 rows put the cursor on 3; no rows give -1 with both bof and eof set.
    m_cursor = int(m_rows.size()) - 1;
    m_eof = m_rows.empty();
    m_bof = m_rows.empty();
    if (was != m_cursor)
        scrolled();
}

bool DataSet::moveTo(int row)
{
    // An out-of-range or forward-only request returns false before edit state is left.
    if (m_forwardOnly || row < 0 || row >= int(m_rows.size()))
        return false;
    checkBrowseMode();
    // Checked again because checkBrowseMode may cancel an unchanged inserted row and shrink
    // m_rows. Example: 5 rows with an untouched insert become 4, so row 4 no longer exists.
    if (row >= int(m_rows.size()))
        return false;
    const int was = m_cursor;
    m_cursor = row;
    m_eof = false;
    // Only row 0 sets bof; eof is cleared because a real row is now current.
    m_bof = row == 0;
    if (was != row)
        scrolled();
    return true;
}

bool DataSet::locate(const QString &fieldName, const QVariant &value, bool caseInsensitive)
{
    // fieldByName throws for an unknown name, so f is never null below.
    const Field *f = fieldByName(fieldName);
    if (m_forwardOnly)
        throw Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    // The wanted value is coerced to the field's kind once, so the text '12' matches an integer
    // field holding 12.
    const QVariant want = Field::coerce(f->dataType(), value);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const QVariant v = fieldValue(i, f->index());
        bool hit = sameValue(f->dataType(), v, want);
        // The case-insensitive fallback is tried only for text kinds and non-null values, after
        // the typed comparison fails.
        if (!hit && caseInsensitive && isTextKind(f->dataType()) && !v.isNull() && !want.isNull())
            hit = v.toString().compare(want.toString(), Qt::CaseInsensitive) == 0;
        // The first matching row wins. moveTo can fail if leaving edit state shrank the rows; the
        // search still succeeds when the cursor already sits on i.
        if (hit)
            return moveTo(i) || m_cursor == i;
    }
    return false;
}

Field *DataSet::findField(const QString &name) const
{
    // Names match case-insensitively and the first field in order wins, so a later field whose
    // name differs only in case is never found.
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
    // An out-of-range row or column gives a null variant rather than an error.
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= fieldCount())
        return {};
    // A row stored without values is handed to readRowOnDemand before it is read.
    if (m_rows[size_t(row)].values.empty())
        readRowOnDemand(row);
    const auto &values = m_rows[size_t(row)].values;
    // A row narrower than the field list reads as null in the missing columns.
    return size_t(column) < values.size() ? values[size_t(column)] : QVariant();
}

QVariant DataSet::currentValue(int column) const
{
    // The override row beats the cursor; appendFetched points it at a row not yet in m_rows while
    // it calculates or filters that row.
    if (m_rowOverride)
        return m_rowOverride->values[size_t(column)];
    if (m_forwardOnly)
        return column < int(m_forwardRow.size()) ? m_forwardRow[size_t(column)] : QVariant();
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return {};
    return fieldValue(m_cursor, column);
}

QVariant DataSet::currentOldValue(int column) const
{
    // The old value is taken from the same row that currentValue would use.
    const Row *r = m_rowOverride;
    if (!r) {
        if (m_forwardOnly)
            return currentValue(column);
        if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
            return {};
        r = &m_rows[size_t(m_cursor)];
    }
    // A row still as stored keeps no separate original, so its current values are the old ones;
    // otherwise the kept original is used, or null when none was kept.
    if (r->asStored)
        return r->values[size_t(column)];
    return r->original.empty() ? QVariant() : r->original[size_t(column)];
}

void DataSet::setCurrentValue(Field *f, const QVariant &value)
{
    if (!m_active)
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                        .arg(objectName()));
    // Calculated and lookup fields may be set in any state, and so may any field while an override
    // row is set; such writes skip the state and read-only checks.
    const bool free = f->calculated || f->lookup;
    if (!free && !m_rowOverride) {
        if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
            throw Error(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
        if (f->readOnly)
            throw Error(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
    }
    // Coercion comes before any change, so a bad value throws and leaves the row as it was.
    const QVariant v = Field::coerce(f->dataType(), value);
    if (m_rowOverride) {
        m_rowOverride->values[size_t(f->index())] = v;
        return;
    }
    // With no current row the write is silently dropped.
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return;
    // keepOriginal runs before the overwrite, so the values before the change can still be kept.
    if (!free)
        keepOriginal(m_rows[size_t(m_cursor)]);
    m_rows[size_t(m_cursor)].values[size_t(f->index())] = v;
    if (!free) {
        m_modified = true;
        if (!controlsDisabled()) {
            Q_EMIT fieldChanged(f);
            Q_EMIT rowChanged(m_cursor);
        }
        // Only data fields mark the row modified, emit change signals and reach lookupKeyChanged.
        lookupKeyChanged(f);
    }
}

void DataSet::calcRow()
{
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return;
    // Lookups are filled before onCalcFields runs, so the handler can read them.
    fillLookups(m_rows[size_t(m_cursor)]);
    if (!onCalcFields)
        return;
    bool any = false;
    // onCalcFields runs only if at least one calculated or lookup field exists.
    for (const auto &f : m_fields)
        any = any || f->calculated || f->lookup;
    if (any)
        onCalcFields(*this);
}

// --- row ids ---------------------------------------------------------------------------------

qint64 DataSet::rowId() const
{
    // 0 stands for no row: the dataset is forward-only or has no current row.
    if (m_forwardOnly || m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return 0;
    return m_rows[size_t(m_cursor)].id;
}

int DataSet::rowIndexOf(qint64 id) const
{
    return m_rows.indexOfId(id);
}

qint64 DataSet::rowIdAt(int row) const
{
    if (m_forwardOnly || row < 0 || row >= int(m_rows.size()))
        return 0;
    return m_rows[size_t(row)].id;
}

bool DataSet::gotoRowId(qint64 id)
{
    // An unknown id fails before edit state is left, so a failed goto leaves a pending edit open.
    if (rowIndexOf(id) < 0)
        return false;
    // Leaving the current row may cancel an unchanged new row and so move the rows after it.
    checkBrowseMode();
    // The index is looked up again after checkBrowseMode, because the id stays fixed while the
    // index may shift.
    const int at = rowIndexOf(id);
    return at >= 0 && (moveTo(at) || m_cursor == at);
}

// --- views -----------------------------------------------------------------------------------

void DataSet::resetViews()
{
    // Skipped while controls are disabled; enableControls calls this once the last nesting level
    // is released.
    if (controlsDisabled())
        return;
    Q_EMIT rowsAboutToReset();
    Q_EMIT rowsReset();
}

void DataSet::setState(DataSetState state)
{
    m_state = state;
    tellState();
}

void DataSet::tellState()
{
    // m_toldState holds the last state sent, so each distinct state is reported once. Example:
    // Browse, Edit, Browse while controls are disabled sends nothing on enabling.
    if (controlsDisabled() || m_state == m_toldState)
        return;
    m_toldState = m_state;
    Q_EMIT stateChanged(m_state);
}

void DataSet::disableControls()
{
    // Calls nest; each needs a matching enableControls.
    ++m_controlsDisabled;
}

void DataSet::enableControls()
{
    // An unmatched enable is ignored. Only the call that brings the count to 0 resets views,
    // reports the state and sends pending detail updates; two disables need two enables.
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0)
        return;
    resetViews();
    tellState();
    if (m_detailsPending)
        notifyDetails();
}

} // namespace nv::db
