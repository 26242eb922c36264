// Grouped transactions: the group's membership, open, close, post and cancel, and the apply
// step of its datasets. Rows are written with bound values, located by the key they were read
// with, and each statement must hit exactly one row; generated values come back into the row.
#include "core/data/dd_transaction.h"

#include "core/data/ddset.h"
#include "platform/db/table_info.h"

#include <algorithm>
#include <set>

namespace nv::core
{

using db::DataSetState;
using db::UpdateKind;
using db::UpdateStatus;

namespace
{

// Thrown by a member that must stay open while its group releases its controls.
struct HeldOpen {
};

bool editing(const db::DataSet *ds)
{
    // Edit and Insert are the two states that hold an unposted row. Post posts such rows, and
    // Cancel closes members in these states.
    return ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
}

int masterDepth(const db::DataSet *ds)
{
    int depth = 0;
    // Master links are counted up to 64, so a cycle of masters cannot loop forever. A dataset
    // without a master has depth 0.
    for (const db::DataSet *m = ds->master(); m && depth < 64; m = m->master())
        ++depth;
    return depth;
}

} // namespace

// --- membership ------------------------------------------------------------------------------

QList<TDDSet *> TDDTransaction::DataSets() const
{
    QList<TDDSet *> out;
    // Members whose TDDSet was destroyed leave a null QPointer behind. They are skipped here, so
    // every caller going through DataSets sees only live members.
    for (const auto &p : m_dataSets)
        if (p)
            out << p.data();
    return out;
}

bool TDDTransaction::contains(const TDDSet *ds) const
{
    for (const auto &p : m_dataSets)
        if (p == ds)
            return true;
    return false;
}

void TDDTransaction::addDataSet(TDDSet *ds)
{
    // Null and duplicate datasets are ignored. A new member of a caching group is switched to
    // cached updates at once.
    if (!ds || contains(ds))
        return;
    m_dataSets << ds;
    if (m_cachedUpdates)
        ds->setCachedUpdates(true);
}

void TDDTransaction::removeDataSet(TDDSet *ds)
{
    // Entries whose dataset is already gone are swept out in the same pass.
    m_dataSets.removeIf([ds](const QPointer<TDDSet> &p) { return !p || p == ds; });
}

void TDDTransaction::AddDataSet(TDDSet *ds)
{
    if (!ds)
        return;
    // setETransaction calls back into addDataSet, so the dataset's eTransaction and the group's
    // list stay in step. When the dataset already points here, only the list entry is added.
    if (ds->eTransaction() != this)
        ds->setETransaction(this);
    else
        addDataSet(ds);
}

TDDSet *TDDTransaction::FindDataSet(const QString &name) const
{
    for (TDDSet *ds : DataSets())
        if (ds->objectName() == name)
            return ds;
    return nullptr;
}

void TDDTransaction::setCachedUpdates(bool on)
{
    for (TDDSet *ds : DataSets())
        ds->setCachedUpdates(on);
    // The members are switched before the flag. If a member throws, the group's mode stays
    // unchanged, although members switched before it keep the new mode.
    m_cachedUpdates = on;
}

QList<TDDSet *> TDDTransaction::mastersFirst() const
{
    QList<TDDSet *> out;
    for (TDDSet *ds : DataSets())
        if (ds->isActive())
            out << ds;
    // stable_sort keeps join order among datasets of equal depth. Members joined as detail D
    // (depth 1), master M (0) and other O (0) come out M, O, D. Closed members are left out.
    std::stable_sort(out.begin(), out.end(), [](const TDDSet *a, const TDDSet *b) {
        return masterDepth(a) < masterDepth(b);
    });
    return out;
}

// --- open, close, changes --------------------------------------------------------------------

namespace
{
void openWithMasters(db::DataSet *ds, int depth)
{
    db::DataSet *m = ds->master();
    // Closed masters are opened first, up to 64 levels, so a detail opens against an open master.
    if (m && !m->isActive() && depth < 64)
        openWithMasters(m, depth + 1);
    try {
        // Open failures are swallowed: the member stays closed and the rest of the group still
        // opens.
        ds->open();
    } catch (const std::exception &) {
    }
}
} // namespace

void TDDTransaction::Open()
{
    for (TDDSet *ds : DataSets()) {
        if ((ds->eNotClrCT && ds->commandText().isEmpty()) || ds->eTableName.trimmed().isEmpty())
            continue;
        openWithMasters(ds, 0);
    }
}

void TDDTransaction::Close()
{
    for (TDDSet *ds : DataSets())
        ds->close();
}

bool TDDTransaction::HasChanges() const
{
    if (ReadOnly)
        return false;
    const auto members = DataSets();
    return std::any_of(members.begin(), members.end(),
                       [](const TDDSet *ds) { return ds->HasChanges(); });
}

bool TDDTransaction::HasUncommittedChanges() const
{
    if (ReadOnly)
        return false;
    const auto members = DataSets();
    return std::any_of(members.begin(), members.end(),
                       [](const TDDSet *ds) { return ds->HasUncommittedChanges(); });
}

// --- post and cancel -------------------------------------------------------------------------

void TDDTransaction::releaseControls(const QList<TDDSet *> &members)
{
    // A detail whose changes are still cached is not reopened by its master's move.
    m_holding = true;
    for (TDDSet *ds : members) {
        if (!ds)
            continue;
        // While m_holding is set, closing a member that has unwritten group changes throws
        // HeldOpen. It is caught per member, so the remaining members still get their controls
        // back.
        try {
            ds->enableControls();
        } catch (const HeldOpen &) {
        } catch (...) {
            // A detail that fails to reopen after its master moved stays as it is.
        }
    }
    // Every exception is caught inside the loop, so nothing can skip this reset.
    m_holding = false;
}

bool TDDTransaction::Post()
{
    if (ReadOnly)
        return false;
    Commiting = true;
    const QList<TDDSet *> members = mastersFirst();
    QList<QPointer<TDDSet>> frozen;
    for (TDDSet *ds : members) {
        // Controls are disabled on every open member up front. The QPointers let a member
        // destroyed during the post reach releaseControls as null, where it is skipped.
        ds->disableControls();
        frozen << ds;
    }
    // Finish's destructor runs on every exit, normal or thrown. It re-enables controls and clears
    // Commiting.
    struct Finish {
        TDDTransaction *t;
        QList<QPointer<TDDSet>> &frozen;
        ~Finish()
        {
            QList<TDDSet *> live;
            for (const auto &p : frozen)
                live << p.data();
            t->releaseControls(live);
            t->Commiting = false;
        }
    } finish{this, frozen};

    // Editing rows are posted in masters-first order. Without caching this post is the write, and
    // the group is done.
    for (TDDSet *ds : members)
        if (editing(ds))
            ds->post();
    if (!m_cachedUpdates)
        return true;

    QList<TDDSet *> changed;
    // Only members with pending cached updates or held deletes take part in the database write.
    for (TDDSet *ds : members)
        if (ds->hasGroupChanges())
            changed << ds;
    if (changed.isEmpty())
        return true;
    // requireConnection throws for a member that has none. Every changed member must resolve to
    // the same connection, or nothing is written.
    db::Connection *c = changed.first()->requireConnection();
    for (TDDSet *ds : changed)
        if (ds->requireConnection() != c)
            throw Error(QStringLiteral("%1: the datasets of a transaction group must share one "
                                       "connection; %2 and %3 use different ones")
                            .arg(objectName(), changed.first()->objectName(), ds->objectName()));

    // The group is the caller's transaction (the transaction log sees it), or a savepoint in
    // one already open.
    db::TransactionScope scope(*c, db::TransactionEvents::Raise);
    // Each member's rows, cursor and change lists are saved before any statement runs, so a
    // failure can put them back as they were.
    for (TDDSet *ds : changed)
        ds->groupSave();
    try {
        // Deletes run in reverse masters-first order, so a detail row goes before the master row
        // it points to. Inserts and updates then run masters first.
        for (auto it = changed.crbegin(); it != changed.crend(); ++it)
            (*it)->groupWriteDeletes(c);
        for (TDDSet *ds : changed)
            ds->groupWriteRows(c);
        scope.commit();
    } catch (...) {
        // The rollback undoes the database side and groupRestore undoes the in-memory bookkeeping
        // the writes changed. The error then goes on to the caller.
        scope.rollback();
        for (TDDSet *ds : changed)
            ds->groupRestore();
        throw;
    }
    // Rows are marked written, and the cached lists dropped, only after the commit.
    for (TDDSet *ds : changed)
        ds->groupWritten();
    return true;
}

bool TDDTransaction::Cancel()
{
    if (ReadOnly)
        return false;
    Rollbacking = true;
    // Reset clears Rollbacking on every exit, including a throw from cancelUpdates.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{Rollbacking};
    // Closing an editing member drops its unposted row. Closing also runs doAfterClose, which
    // discards the member's group lists, so it is skipped by the loops below.
    for (TDDSet *ds : DataSets())
        if (ds->isActive() && editing(ds))
            ds->close();
    // Active members forget their group lists and held deletes before their dataset-level cache is
    // cancelled.
    for (TDDSet *ds : DataSets())
        if (ds->isActive())
            ds->groupDiscard();
    for (TDDSet *ds : DataSets()) {
        if (!ds->isActive())
            continue;
        ds->disableControls();
        // Controls are re-enabled on both paths. A failing cancelUpdates stops the loop and is
        // raised, and the members after it are not cancelled.
        try {
            ds->cancelUpdates();
        } catch (...) {
            ds->enableControls();
            throw;
        }
        ds->enableControls();
    }
    return false;
}

// --- the member's side -----------------------------------------------------------------------

bool TDDSet::HasChanges() const
{
    return !FDeletedRecords.isEmpty() || !FInsertedRecords.isEmpty() ||
           !FUpdatedRecords.isEmpty() || !FModifiedFields.isEmpty() || editing(this);
}

bool TDDSet::HasUncommittedChanges() const
{
    // Unlike HasChanges, this does not count a row being edited. It counts held deletes and the
    // dataset's pending updates instead.
    return !FDeletedRecords.isEmpty() || !FInsertedRecords.isEmpty() ||
           !FUpdatedRecords.isEmpty() || !FModifiedFields.isEmpty() ||
           !m_cachedDeletes.empty() || hasPendingUpdates();
}

bool TDDSet::hasGroupChanges() const
{
    // A closed member never has group changes, whatever its lists hold.
    return isActive() && (hasPendingUpdates() || !m_cachedDeletes.empty());
}

void TDDSet::doBeforeClose()
{
    // This applies only while the group is releasing controls: a member with unwritten group
    // changes refuses to close, and releaseControls catches the HeldOpen.
    if (m_transaction && m_transaction->holdsMembers() && hasGroupChanges())
        throw HeldOpen{};
    db::DataSet::doBeforeClose();
}

void TDDSet::noteCachedPost()
{
    if (!m_transaction || !cachedUpdates())
        return;
    // doBeforePost set FLastPostBookmark to rowId, and it identifies the row in these lists.
    const qint64 id = FLastPostBookmark;
    // A later post of the same row overwrites its field list, which doBeforePost computes against
    // the row as last written.
    if (!Fmdfields.isEmpty())
        FModifiedFields[id] = Fmdfields.join(u',');
    // A new row is listed only as inserted. An edit is listed as updated only if it changed a
    // field and the row is not already listed. For example, insert then edit row 7: it stays in
    // FInsertedRecords and its fields land in FModifiedFields[7].
    if (FIsNewRow) {
        if (!FInsertedRecords.contains(id))
            FInsertedRecords << id;
    } else if (!Fmdfields.isEmpty() && !FInsertedRecords.contains(id) &&
               !FUpdatedRecords.contains(id)) {
        FUpdatedRecords << id;
    }
}

void TDDSet::noteCachedDelete()
{
    // doBeforeDelete sets m_pendingDelete only for a cached row that was not inserted in the
    // cache. It is moved into m_cachedDeletes even outside a group, and cleared either way.
    const bool stored = m_pendingDelete.has_value();
    if (stored)
        m_cachedDeletes.push_back(std::move(*m_pendingDelete));
    m_pendingDelete.reset();
    if (!m_transaction || !cachedUpdates())
        return;
    // The row's insert, update and field entries are removed by bookmark. FDeletedRecords instead
    // holds the key value.
    FInsertedRecords.removeAll(FDeleteRecBM);
    FUpdatedRecords.removeAll(FDeleteRecBM);
    FModifiedFields.remove(FDeleteRecBM);
    // A row that was never written needs no DELETE, even when it already drew its key.
    if (stored && !FDeleteRecId.isNull() && !FDeletedRecords.contains(FDeleteRecId))
        FDeletedRecords << FDeleteRecId;
}

void TDDSet::groupDiscard()
{
    // Every list is cleared, including the written-row lists and the save taken by groupSave, so a
    // later groupRestore does nothing.
    FDeletedRecords.clear();
    FDelRecords.clear();
    FInsertedRecords.clear();
    FInsRecords.clear();
    FUpdatedRecords.clear();
    FUpdRecords.clear();
    FModifiedFields.clear();
    m_cachedDeletes.clear();
    m_pendingDelete.reset();
    m_groupSaved.reset();
}

void TDDSet::groupSave()
{
    // A deleted row that is back in the rows (its cached changes were cancelled) is no delete.
    std::set<qint64> live;
    for (const Row &r : m_rows)
        live.insert(r.id);
    m_cachedDeletes.erase(std::remove_if(m_cachedDeletes.begin(), m_cachedDeletes.end(),
                                         [&live](const Row &r) { return live.count(r.id) > 0; }),
                          m_cachedDeletes.end());
    // kept is filled by forEachKeptRows with one snapshot of m_rows per kept row set.
    // groupRestore's walk reads them back in the same order.
    m_groupSaved = GroupSaved{m_rows, m_cursor, FDeletedRecords, FInsertedRecords,
                              FUpdatedRecords, {}};
    forEachKeptRows([this] { m_groupSaved->kept.push_back(m_rows); });
    // The written-row lists start empty for this write.
    FDelRecords.clear();
    FInsRecords.clear();
    FUpdRecords.clear();
}

void TDDSet::groupRestore()
{
    if (!m_groupSaved)
        return;
    size_t kept = 0;
    // Kept sets are refilled in the order groupSave used, by position. Any set beyond those saved
    // is left as it is.
    forEachKeptRows([&] {
        if (kept < m_groupSaved->kept.size())
            m_rows = std::move(m_groupSaved->kept[kept++]);
    });
    m_rows = std::move(m_groupSaved->rows);
    m_cursor = m_groupSaved->cursor;
    FDeletedRecords = m_groupSaved->deleted;
    FInsertedRecords = m_groupSaved->inserted;
    FUpdatedRecords = m_groupSaved->updated;
    FDelRecords.clear();
    FInsRecords.clear();
    FUpdRecords.clear();
    m_groupSaved.reset();
    // A restore also drops any audit error from the failed write.
    m_auditError.clear();
}

void TDDSet::groupWriteDeletes(db::Connection *c)
{
    for (Row &r : m_cachedDeletes) {
        groupRowStatement(UpdateKind::Delete, r, c);
        // The key is the first field of the row as read, taken from its original values. When that
        // key is in FDeletedRecords, it moves to FDelRecords, the written list.
        const QVariant key = fieldCount() > 0 && !r.original.empty() ? r.original[0] : QVariant();
        if (FDeletedRecords.removeOne(key))
            FDelRecords << key;
    }
    // Rows deleted in each kept row set are written as well, after the held deletes.
    forEachKeptRows([&] {
        for (Row &r : m_deletedRows)
            groupRowStatement(UpdateKind::Delete, r, c);
    });
}

void TDDSet::groupWriteRows(db::Connection *c)
{
    // Kept row sets are written before the rows in hand.
    forEachKeptRows([&] { groupWriteRowsInHand(c); });
    groupWriteRowsInHand(c);
}

void TDDSet::groupWriteRowsInHand(db::Connection *c)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const UpdateStatus status = m_rows[i].status;
        // Unmodified rows are skipped here; deletes were already written by groupWriteDeletes.
        if (status != UpdateStatus::Inserted && status != UpdateStatus::Modified)
            continue;
        const qint64 id = m_rows[i].id;
        if (status == UpdateStatus::Inserted) {
            groupRowStatement(UpdateKind::Insert, m_rows[i], c);
            // The bookmark moves from the pending list to the written list only if it was pending.
            if (FInsertedRecords.removeOne(id))
                FInsRecords << id;
        } else {
            groupRowStatement(UpdateKind::Modify, m_rows[i], c);
            if (FUpdatedRecords.removeOne(id))
                FUpdRecords << id;
        }
    }
}

void TDDSet::groupRowStatement(UpdateKind kind, Row &row, db::Connection *c)
{
    // Inserts carry every field that holds a value, updates every field changed since the row
    // was last written; the row is found by the key it was read with.
    if (runRowStatement(kind, row, c, objectName() + QStringLiteral(": ")))
        groupAudit(kind, row);
}

void TDDSet::groupAudit(UpdateKind kind, const Row &row)
{
    if (kind == UpdateKind::Insert)
        return;
    // The audit step reads the current row: the written row becomes current for it.
    const int saved = m_cursor;
    // A deleted row is no longer in m_rows, so a copy is pushed and made current. A modified row
    // is found by its id.
    const bool temporary = kind == UpdateKind::Delete;
    if (temporary) {
        m_rows.push_back(row);
        m_cursor = int(m_rows.size()) - 1;
    } else {
        m_cursor = rowIndexOf(row.id);
    }
    // Restore pops the temporary row and puts the cursor back, even when the audit throws.
    struct Restore {
        TDDSet *ds;
        int cursor;
        bool pop;
        ~Restore()
        {
            if (pop)
                ds->m_rows.pop_back();
            ds->m_cursor = cursor;
        }
    } restore{this, saved, temporary};
    doRowWritten(kind);
}

void TDDSet::groupWritten()
{
    // Once the write is committed, kept row sets are dropped, and every row becomes unmodified
    // with its written values as its originals.
    dropKeptRows();
    for (Row &r : m_rows) {
        r.status = UpdateStatus::Unmodified;
        r.original = r.values;
    }
    if (!m_cachedDeletes.empty()) {
        // The written deletes are still held by the dataset's own cache: put back, then dropped.
        std::set<qint64> gone;
        for (const Row &r : m_cachedDeletes)
            gone.insert(r.id);
        const qint64 current = rowId();
        const int at = m_cursor;
        // cancelUpdates brings the held deleted rows back into m_rows. They are then erased by id,
        // walking backwards so an erase does not shift the indexes still to be visited.
        cancelUpdates();
        for (size_t i = m_rows.size(); i-- > 0;)
            if (gone.count(m_rows[i].id))
                m_rows.erase(m_rows.begin() + std::ptrdiff_t(i));
        // The cursor goes back to the row that was current. When that row was deleted, it goes to
        // the old index clamped into range: cursor 5 with 3 rows left gives 2, and no rows gives
        // first().
        int to = rowIndexOf(current);
        if (to < 0)
            to = std::min(std::max(at, 0), int(m_rows.size()) - 1);
        m_cursor = -1;
        if (m_rows.empty())
            first();
        else
            moveTo(to);
    }
    // groupDiscard runs once the rows are settled, and any audit error is shown after it.
    groupDiscard();
    flushAuditError();
}

} // namespace nv::core
