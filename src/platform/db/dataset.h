#pragma once
// The dataset core: opens a SELECT into an in-memory row set (or walks it forward only), edits
// rows in it and writes them back with bound values, and runs other statements with bound
// :NAME values.
#include "platform/db/connection.h"
#include "platform/db/dataset_field.h"
#include "platform/db/field_kind.h"
#include "platform/db/table_info.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nv::db
{

class DataSet;
class RowSource;
struct FetchJob;

enum class DataSetState { Inactive, Browse, Edit, Insert };
// The change a row carries while cached updates are on.
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
// The changes a dataset writes: one row updated, inserted or deleted.
enum class UpdateKind { Modify = 1, Insert = 2, Delete = 4 };

// What a post-error handler makes of a failed post: the error is raised (the default), the post
// ends silently with the row still in its edit or insert state (an Abort), or it is tried again.
enum class DataAction { Fail, Abort, Retry };

// The :NAME parameters of a statement in order of first use, upper-cased; literals, quoted
// names, comments and "::" casts are skipped.
QStringList parameterNames(const QString &sql);

class DataSet : public QObject
{
    Q_OBJECT
public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    void setConnection(Connection *c);
    Connection *connection() const { return m_connection; }

    void setCommandText(const QString &sql);
    const QString &commandText() const { return m_commandText; }
    // Bound values by name (the statement writes :NAME). A name the statement does not use is
    // not bound; a name it uses without a value is bound as null.
    Params &params() { return m_params; }
    void setParam(const QString &name, const QVariant &value) { m_params.insert(name, value); }

    // A forward-only dataset reads rows as it moves and cannot go back.
    void setForwardOnly(bool on) { m_forwardOnly = on; }
    bool forwardOnly() const { return m_forwardOnly; }
    // Seconds; -1 takes the connection's.
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    int commandTimeout() const { return m_commandTimeout; }

    // The statement holds a user's or a file's text (a filter, a condition): it is read inside
    // a ReadOnlyScope, so that it leaves the session as it found it (not with forward-only); a
    // background fetch reads it in a read-only transaction that is undone.
    void setCarriesUserText(bool on) { m_userText = on; }
    bool carriesUserText() const { return m_userText; }

    // "At most n records": the rest is neither read nor counted (0: every row).
    void setMaxRecords(int n) { m_maxRecords = std::max(0, n); }
    int maxRecords() const { return m_maxRecords; }

    // Background fetching: open returns once the fields and a first chunk are there; the other
    // rows come from a worker thread with a connection of its own (a clone of this one's) and
    // are appended in chunks (rowsAboutToBeAppended/rowsAppended), with fetchProgress and, once,
    // fetchComplete. A close during the fetch cancels it and returns when the worker stopped.
    void setBackgroundFetch(bool on) { m_backgroundFetch = on; }
    bool backgroundFetch() const { return m_backgroundFetch; }
    void setFetchChunkSize(int rows) { m_fetchChunk = std::max(1, rows); }
    int fetchChunkSize() const { return m_fetchChunk; }
    bool fetching() const;
    // Waits until every row is in (at once when no fetch runs).
    void waitForFetched();
    // The failure that ended the last background fetch early; empty when none.
    const QString &fetchError() const { return m_fetchError; }

    virtual void open();
    virtual void close();
    bool isActive() const { return m_active; }
    void setActive(bool on) { on ? open() : close(); }
    // Runs the command text as a statement that returns no rows; returns the rows affected.
    int execSql();

    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    // -1 for a forward-only dataset.
    int recordCount() const;
    int recNo() const { return m_cursor; }
    void first();
    void next();
    void prior();
    void last();
    bool moveTo(int row);
    // Moves to the first row whose field holds the value (texts compared without case when
    // asked); false and no move when there is none.
    bool locate(const QString &fieldName, const QVariant &value, bool caseInsensitive = false);

    int fieldCount() const { return int(m_fields.size()); }
    Field *fields(int i) const { return m_fields[size_t(i)].get(); }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const; // throws when missing
    QVariant fieldValue(int row, int column) const;

    // Persistent fields: declared before opening; the dataset then has exactly these fields
    // (a data field whose column the result lacks makes the open fail).
    void addFieldDef(const FieldDef &def) { m_fieldDefs.push_back(def); }
    const std::vector<FieldDef> &fieldDefs() const { return m_fieldDefs; }
    void clearFieldDefs() { m_fieldDefs.clear(); }

    // --- editing -----------------------------------------------------------------------------
    // The state; views and editors follow it through stateChanged.
    DataSetState state() const { return m_state; }
    bool modified() const { return m_modified; }
    void edit();
    void insert();
    void append();
    // Writes the row being edited or inserted (or keeps it as a cached change).
    void post();
    void cancel();
    // Deletes the current row.
    void deleteRecord();
    // The platform's "update record": the editors bound to the dataset hand in what they hold.
    // It runs at the start of a post and before a changed row is left (checkBrowseMode); a
    // hand-in that throws stops the post. It is a list of calls rather than a signal, since a
    // refused value must reach the caller and no exception may cross a Qt frame.
    void updateRecord();
    // Adds a hand-in of `owner`; it is dropped when the owner goes or is removed.
    void addRecordUpdater(QObject *owner, std::function<void()> fn);
    void removeRecordUpdaters(QObject *owner);
    // Reads the current row again from the database by its key.
    void refreshRecord();
    // Closes and opens again, back on the row with the same key when it is still there.
    void refresh();

    // The table the dataset writes to; empty means it is read-only.
    void setUpdateTable(const QString &table) { m_updateTable = table; }
    virtual QString updateTableName() const { return m_updateTable; }
    // Key fields that locate a row for writing and refreshing. Empty: the fields marked
    // isKey, else the table's primary key, else field 0.
    void setKeyFields(const QStringList &names) { m_keyFields = names; }
    QList<Field *> keyFields();
    // Column facts of the update table (read once per open when first needed).
    const TableInfo &tableInfo();

    // Stable row ids in place of bookmarks: an id stays with its row through inserts, deletes
    // and cached changes until the dataset closes.
    qint64 rowId() const;
    bool gotoRowId(qint64 id);
    int rowIndexOf(qint64 id) const;
    // The id of the row at `row`; 0 when there is none.
    qint64 rowIdAt(int row) const;

    // Cached updates: posts and deletes are kept with the rows until applyUpdates writes them
    // all in one transaction (or cancelUpdates drops them). A detail whose master moves keeps
    // the rows it has changes in aside, by the statement and values it was read with, and takes
    // them back when it is read again for those values; they count as pending, applyUpdates
    // writes them with the current rows and cancelUpdates or an explicit close drops them.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return m_cachedUpdates; }
    UpdateStatus updateStatus() const;
    UpdateStatus updateStatus(int row) const;
    bool hasPendingUpdates() const;
    virtual void applyUpdates();
    void cancelUpdates();

    // Master-detail: the :NAME parameters that name a field of the master take its current
    // value, and the detail opens again when the master moves or posts.
    void setMaster(DataSet *master);
    DataSet *master() const { return m_master; }

    // While the controls are disabled the dataset sends no row, field or state notifications and
    // does not refresh its details; enabling them resets the views once, and tells the state
    // when it is not the state the dataset had when they were disabled.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

    // The platform's client filter. The filter text takes conditions NAME op value (op one of
    // = <> < > <= >=; texts in quotes, '*' a wildcard with =) joined by AND or OR.
    virtual void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    virtual void setFilterText(const QString &text);
    const QString &filterText() const { return m_filterText; }

    // Events, run inside the call that raises them; an exception ends the call.
    std::function<void(DataSet &)> onBeforeOpen, onAfterOpen, onBeforeClose, onAfterClose;
    std::function<void(DataSet &)> onBeforeEdit, onAfterEdit, onBeforeInsert, onAfterInsert;
    std::function<void(DataSet &)> onNewRecord, onBeforePost, onAfterPost;
    std::function<void(DataSet &)> onBeforeCancel, onAfterCancel, onBeforeDelete, onAfterDelete;
    std::function<void(DataSet &)> onAfterScroll, onCalcFields;
    std::function<bool(DataSet &)> onFilterRecord;
    // A post that failed (a required field, the row's write), however it was asked for: by
    // post, by leaving the row, by a grid. `action` starts as Fail.
    std::function<void(DataSet &, const Error &, DataAction &action)> onPostError;
    // Runs inside a row's transaction right before its statement, the row written being the
    // current one; an exception undoes the write.
    std::function<void(DataSet &, UpdateKind)> onRowWriting;

Q_SIGNALS:
    void afterOpen();
    void afterClose();
    // Notifications for views; they never throw.
    void rowsAboutToReset();
    void rowsReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);
    // A field of the current row took a value (a lookup field: when its key fields changed).
    void fieldChanged(nv::db::Field *field);
    // Inactive, browse, edit or insert, sent when the state changes.
    void stateChanged(nv::db::DataSetState state);
    // Rows first..last added at the end by a background fetch.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    // Rows read so far, and the most expected (the total when known, else so far plus a chunk).
    void fetchProgress(int rows, int maximum);
    void fetchComplete();

protected:
    virtual void doBeforeOpen();
    virtual void doAfterOpen();
    virtual void doBeforeClose();
    virtual void doAfterClose();
    virtual void doBeforeEdit();
    virtual void doAfterEdit();
    virtual void doBeforeInsert();
    virtual void doAfterInsert();
    virtual void doOnNewRecord();
    virtual void doBeforePost();
    virtual void doAfterPost();
    virtual void doPostError(const Error &error, DataAction &action);
    virtual void doBeforeCancel();
    virtual void doAfterCancel();
    virtual void doBeforeDelete();
    virtual void doAfterDelete();
    // Runs after a row's statement succeeded, inside its transaction and before the commit;
    // the current row is the row written. An exception undoes the row's statement.
    virtual void doRowWritten(UpdateKind kind) {}
    // The statement to open; a derived dataset may build its own.
    virtual QString statementToOpen() { return m_commandText; }
    // Runs when an open has read its rows, before the views hear of them.
    virtual void afterRowsRead() {}
    // A dataset whose rows stand in the row set before their values (read by pages) reads the
    // values of the row asked for here; a row without values reads as nulls.
    virtual void readRowOnDemand(int row) const { Q_UNUSED(row); }
    Connection *requireConnection();
    virtual Connection *defaultConnection() { return nullptr; }
    // Sets the command text without closing (a statement the dataset built for itself).
    void assignCommandText(const QString &sql) { m_commandText = sql; }

    friend class Field;
    QVariant currentValue(int column) const;
    QVariant currentOldValue(int column) const;
    void setCurrentValue(Field *field, const QVariant &value);

    struct Row {
        qint64 id = 0;
        std::vector<QVariant> values;
        std::vector<QVariant> original; // empty for a row not yet written or as stored
        bool asStored = false; // the values are the stored ones; the copy is made at an edit
        UpdateStatus status = UpdateStatus::Unmodified;
        int position = 0; // where a cached-deleted row stood
    };
    // The rows in hand: one by one, or for a dataset read by pages only their count, each row
    // made (with id = its place + 1) when it is first asked for.
    // (The vector's own members see only rows held one by one.)
    class RowSet : public std::vector<Row>
    {
        using Base = std::vector<Row>;

    public:
        RowSet() = default;
        RowSet(Base &&rows) : Base(std::move(rows)) {}
        RowSet(RowSet &&o) noexcept
            : Base(std::move(o)), m_sparse(std::exchange(o.m_sparse, false)),
              m_count(std::exchange(o.m_count, 0)), m_blocks(std::move(o.m_blocks))
        {
        }
        RowSet &operator=(RowSet &&o) noexcept
        {
            Base::operator=(std::move(o));
            m_sparse = std::exchange(o.m_sparse, false);
            m_count = std::exchange(o.m_count, 0);
            m_blocks = std::move(o.m_blocks);
            return *this;
        }
        RowSet &operator=(Base &&rows)
        {
            clear();
            Base::operator=(std::move(rows));
            return *this;
        }
        RowSet &operator=(const Base &rows)
        {
            clear();
            Base::operator=(rows);
            return *this;
        }
        size_t size() const { return m_sparse ? m_count : Base::size(); }
        bool empty() const { return size() == 0; }
        Row &operator[](size_t i) { return m_sparse ? sparseAt(i) : Base::operator[](i); }
        const Row &operator[](size_t i) const
        {
            return m_sparse ? sparseAt(i) : Base::operator[](i);
        }
        void clear()
        {
            Base::clear();
            m_blocks.clear();
            m_sparse = false;
            m_count = 0;
        }
        // `count` rows, none made yet. Only their values are read into; rows are not inserted
        // or removed (begin/end see none of them).
        void assignCount(size_t count)
        {
            clear();
            m_sparse = true;
            m_count = count;
            m_blocks.resize((count + kBlock - 1) / kBlock);
        }
        // Where the row of this id stands; -1 when none.
        int indexOfId(qint64 id) const
        {
            if (m_sparse)
                return id >= 1 && size_t(id) <= m_count ? int(id - 1) : -1;
            for (size_t i = 0; i < Base::size(); ++i)
                if (Base::operator[](i).id == id)
                    return int(i);
            return -1;
        }

    private:
        static constexpr size_t kBlock = 64;
        Row &sparseAt(size_t i) const
        {
            auto &block = m_blocks[i / kBlock];
            if (!block) {
                block = std::make_unique<Row[]>(kBlock);
                for (size_t k = 0; k < kBlock; ++k)
                    block[k].id = qint64(i / kBlock * kBlock + k + 1);
            }
            return block[i % kBlock];
        }

        bool m_sparse = false;
        size_t m_count = 0;
        mutable std::vector<std::unique_ptr<Row[]>> m_blocks;
    };
    // The WHERE condition that finds `row` by the key it was read with; the key values go into
    // `params` as :K0, :K1 ...
    QString originalKeyCondition(const Row &row, const Dialect &dialect, Params &params);
    // Runs an INSERT/UPDATE/DELETE ... RETURNING that must touch exactly one row; the values it
    // returns go back into `row`.
    void runSingleRowStatement(Connection *c, const QString &sql, const Params &params,
                               UpdateKind kind, Row &row, const QString &errorPrefix);
    // Writes one row by its kind: INSERT of its values, UPDATE of the fields changed since it was
    // read, DELETE; located by its original key. False when an update had nothing to write.
    bool runRowStatement(UpdateKind kind, Row &row, Connection *c,
                         const QString &errorPrefix = {});

    // Runs `fn` once for each row set a master's move kept aside, with it standing as the
    // dataset's fields, rows and deleted rows; the rows in hand come back afterwards.
    void forEachKeptRows(const std::function<void()> &fn);
    void dropKeptRows() { m_keptRows.clear(); }

    std::vector<std::unique_ptr<Field>> m_fields;
    RowSet m_rows;
    std::vector<Row> m_deletedRows; // cached deletes
    int m_cursor = -1;

private:
    void readFields();
    Row readRow(RowSource &q);
    // A fetched row as a row of the fields; `sameOrder` when the fields are the columns in order
    // (the vector is taken as it is).
    Row rowOf(std::vector<QVariant> &&values, bool sameOrder);
    bool fieldsInColumnOrder(size_t columns) const;
    // A row about to change keeps the values it was read with.
    static void keepOriginal(Row &r)
    {
        if (r.asStored) {
            r.original = r.values;
            r.asStored = false;
        }
    }
    void startFetch(Connection *c, const QString &sql, const Params &params);
    void takeFetched(int fetchNo);
    void appendFetched(std::vector<std::vector<QVariant>> &&rows);
    void stopFetch();
    void fetchForward();
    void fixUnknownKinds();
    void finishRowsRead();
    void finishOpen();
    Params boundParams(const QString &sql) const;
    void checkBrowseMode();
    void requireBrowsable() const;
    void requireRow() const;
    void checkRequired();
    void writePost(bool inserting);
    void insertRow(bool atEnd);
    void removeRowAt(int pos);
    void writeRowData(UpdateKind kind, Row &row);
    QString writeTarget(Connection *c) const;
    bool isTableColumn(const Field *f);
    void calcRow();
    void setState(DataSetState state);
    void tellState();
    // Lookup fields: the value of `field` for the row values given, and the refresh of the
    // current row's lookup fields that use the key field `key`.
    QVariant lookupValue(const Field *field, const std::vector<QVariant> &values) const;
    void fillLookups(Row &row);
    void lookupKeyChanged(const Field *key);
    void checkLookupDefinitions() const;
    void indexLookups();
    void notifyDetails();
    void masterChanged();
    // Cached changes of the rows in hand (not of the rows kept aside).
    bool rowsPending() const;
    // Moves the rows in hand aside (a master's move), and takes them back for an open of the
    // same statement and values; false when none are kept for them.
    void keepRows();
    bool takeKeptRows(const QString &sql, const Params &params);
    void mergeFilteredOut();
    void scrolled();
    bool passesFilter();
    void applyFilter();
    void resetViews();

    QPointer<Connection> m_connection;
    QString m_commandText;
    Params m_params;
    bool m_forwardOnly = false;
    bool m_active = false;
    bool m_eof = true;
    bool m_bof = true;
    int m_commandTimeout = -1;
    std::unique_ptr<RowSource> m_query; // forward-only
    int m_maxRecords = 0;
    bool m_backgroundFetch = false;
    bool m_userText = false;
    int m_fetchChunk = 1000;
    int m_fetchNo = 0;
    std::shared_ptr<FetchJob> m_fetch;
    QString m_fetchError;
    std::vector<QVariant> m_forwardRow;
    std::vector<FieldDef> m_fieldDefs;

    DataSetState m_state = DataSetState::Inactive;
    bool m_modified = false;
    std::vector<QVariant> m_editSaved;
    qint64 m_nextRowId = 1;
    QString m_updateTable;
    QStringList m_keyFields;
    std::optional<TableInfo> m_tableInfo;
    bool m_cachedUpdates = false;
    std::vector<Row> m_filteredOut;
    QPointer<DataSet> m_master;
    std::vector<QPointer<DataSet>> m_details;
    int m_controlsDisabled = 0;
    DataSetState m_toldState = DataSetState::Inactive; // the state stateChanged last sent
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_recordUpdaters;
    bool m_detailsPending = false;
    bool m_filtered = false;
    QString m_filterText;
    bool m_reopening = false;
    // Rows with cached changes set aside while the master moved, by what they were read with.
    struct KeptRows {
        QString sql;
        Params params;
        std::vector<std::unique_ptr<Field>> fields;
        RowSet rows;
        std::vector<Row> deleted;
        qint64 currentId = 0;
    };
    std::vector<KeptRows> m_keptRows;
    QString m_openSql; // the statement and values of the rows in hand
    Params m_openParams;
    // Rows of each lookup field's lookup dataset by key text, while an open reads its rows.
    std::vector<QHash<QString, int>> m_lookupIndex;
    Row *m_rowOverride = nullptr; // the row a write, filter or calculation works on
};

// True when the text counts as a SELECT: "SELECT" begins within its first three characters.
bool isSelectText(const QString &sql, bool upperCased);

// The error texts of row writes, as the platform words them.
QString rowNotFoundText();
QString tooManyRowsText();

} // namespace nv::db
