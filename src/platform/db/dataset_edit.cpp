/*
 * Puts the dataset's buffered rows through edit, insert, append, post, cancel and delete. edit
 * keeps the row's values in m_editSaved so that cancel can restore them, and insert and append
 * place a new row and enter Insert state. post writes the row through writeRowData or, with cached
 * updates, only updates its status, retrying as the post-error handler answers. Before and after
 * hooks surround each step, and checkBrowseMode closes any open edit before a new one starts.
 * Record updaters registered by owners run before a post so that their pending values reach the
 * row.
 */
#include "platform/db/dataset.h"

#include <algorithm>

namespace nv::db
{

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
    // Already editing or inserting: a no-op, so a second call does not overwrite m_editSaved.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // Editing an empty dataset starts an append instead.
    if (m_rows.empty()) {
        append();
        return;
    }
    tableInfo();
    doBeforeEdit();
    // Checked after the before-edit hook, which may have moved the cursor or emptied the rows.
    requireRow();
    keepOriginal(m_rows[size_t(m_cursor)]);
    // This snapshot is what cancel restores in Edit state.
    m_editSaved = m_rows[size_t(m_cursor)].values;
    m_modified = false;
    setState(DataSetState::Edit);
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
    // Example: with the cursor on 2 of 5 rows, insert places the row at 2 and pushes the old row 2
    // to 3; append, or no current row, places it at 5.
    const int pos = atEnd || m_cursor < 0 ? int(m_rows.size()) : m_cursor;
    Row r;
    // Ids come from a counter and are not reused, so gotoRowId still finds a row after indexes
    // shift.
    r.id = m_nextRowId++;
    r.values.assign(m_fields.size(), QVariant());
    r.status = UpdateStatus::Inserted;
    if (!controlsDisabled())
        Q_EMIT rowAboutToBeInserted(pos);
    m_rows.insert(m_rows.begin() + pos, std::move(r));
    m_cursor = pos;
    m_eof = m_bof = false;
    // The state is set directly, and tellState reports it after rowInserted, so views see the row
    // first.
    m_state = DataSetState::Insert;
    if (!controlsDisabled())
        Q_EMIT rowInserted(pos);
    tellState();
    // If the new-record hook throws, the row is removed and the dataset returns to Browse before
    // the error goes on.
    try {
        doOnNewRecord();
    } catch (...) {
        removeRowAt(pos);
        setState(DataSetState::Browse);
        throw;
    }
    // Cleared after the hook, so defaults it sets do not count as changes and an untouched insert
    // is cancelled when the cursor leaves it.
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
    // Example: deleting index 2 of 3 rows moves the cursor to 1; deleting the only row leaves -1
    // with eof and bof set.
    if (m_cursor >= int(m_rows.size()))
        m_cursor = int(m_rows.size()) - 1;
    m_eof = m_rows.empty();
    m_bof = m_cursor <= 0;
}

void DataSet::checkRequired()
{
    // Auto-increment and non-data fields are skipped; the first empty required field throws.
    for (const auto &f : m_fields)
        if (f->required && f->isDataField() && !f->isAutoIncrement() && f->isNull())
            throw Error(QStringLiteral("Field '%1' must have a value").arg(f->fieldName()));
}

// The post's own work, which the post-error handler answers: the required fields and the write
// (or the cached change).
void DataSet::writePost(bool inserting)
{
    checkRequired();
    requireRow();
    Row &row = m_rows[size_t(m_cursor)];
    if (m_cachedUpdates) {
        // A row still as stored has no change (a change keeps its original first).
        if (!inserting && row.status == UpdateStatus::Unmodified && !row.asStored) {
            // The row becomes Modified only if some data field differs from its kept original, so
            // setting a value back leaves it Unmodified.
            bool changed = false;
            for (const auto &f : m_fields)
                changed = changed || (f->isDataField() &&
                                      !sameValue(f->dataType(), row.values[size_t(f->index())],
                                                 row.original[size_t(f->index())]));
            if (changed)
                row.status = UpdateStatus::Modified;
        }
        // With cached updates nothing is written now.
        return;
    }
    writeRowData(inserting ? UpdateKind::Insert : UpdateKind::Modify, row);
    // After the write the row counts as stored: status cleared and original dropped, so old values
    // now read from the current values.
    Row &written = m_rows[size_t(m_cursor)];
    written.status = UpdateStatus::Unmodified;
    written.original.clear();
    written.asStored = true;
}

void DataSet::post()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    updateRecord();
    doBeforePost();
    const bool inserting = m_state == DataSetState::Insert;
    // writePost repeats while the post-error handler answers Retry. Abort calls abortAction and
    // rethrows, and Fail rethrows. An Abort exception bypasses the handler.
    for (;;) {
        try {
            writePost(inserting);
            break;
        } catch (const Abort &) {
            throw;
        } catch (const Error &e) {
            DataAction action = DataAction::Fail;
            doPostError(e, action);
            if (action == DataAction::Abort)
                abortAction();
            if (action != DataAction::Retry)
                throw;
        }
    }
    m_modified = false;
    m_editSaved.clear();
    setState(DataSetState::Browse);
    calcRow();
    if (!controlsDisabled())
        Q_EMIT rowChanged(m_cursor);
    doAfterPost();
    notifyDetails();
}

void DataSet::updateRecord()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    const auto updaters = m_recordUpdaters; // a hand-in may add or remove updaters
    for (const auto &[owner, fn] : updaters)
        if (owner && fn)
            fn();
}

void DataSet::addRecordUpdater(QObject *owner, std::function<void()> fn)
{
    // Each add first prunes entries with a null owner.
    removeRecordUpdaters(nullptr);
    m_recordUpdaters.emplace_back(owner, std::move(fn));
}

void DataSet::removeRecordUpdaters(QObject *owner)
{
    auto &list = m_recordUpdaters;
    // Removes the given owner's updaters together with any whose owner is null.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [owner](const auto &u) { return !u.first || u.first == owner; }),
               list.end());
}

void DataSet::cancel()
{
    // Edit cancel restores the snapshot taken by edit, while Insert cancel removes the new row; in
    // Browse it does nothing.
    if (m_state == DataSetState::Edit) {
        doBeforeCancel();
        m_rows[size_t(m_cursor)].values = m_editSaved;
        m_editSaved.clear();
        m_modified = false;
        setState(DataSetState::Browse);
        if (!controlsDisabled())
            Q_EMIT rowChanged(m_cursor);
        doAfterCancel();
    } else if (m_state == DataSetState::Insert) {
        doBeforeCancel();
        removeRowAt(m_cursor);
        m_modified = false;
        setState(DataSetState::Browse);
        doAfterCancel();
    }
}

void DataSet::deleteRecord()
{
    requireBrowsable();
    // Deleting during an insert just discards the new row.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    checkBrowseMode();
    requireRow();
    tableInfo();
    doBeforeDelete();
    // Checked again because the before-delete hook may have emptied the rows.
    requireRow();
    const int pos = m_cursor;
    Row &row = m_rows[size_t(pos)];
    if (m_cachedUpdates) {
        // With cached updates, a row inserted only in the cache is simply dropped; any other row
        // is kept in m_deletedRows with its index.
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

} // namespace nv::db
