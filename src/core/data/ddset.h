#pragma once
// The framework's dataset. It builds its own SELECT from its properties when it has no command
// text, takes the main connection when it has none, and fills new rows, keys, branch and stamps,
// and writes the audit rows of edits and deletes into LOG.
#include "core/data/dd_transaction.h"
#include "platform/db/dataset.h"

#include <QFlags>
#include <QList>
#include <QMap>
#include <QPointer>
#include <optional>
#include <vector>

namespace nv::core
{

class TDDSet;
class TNorvaniDB;

enum TEFilterOptions { foNotUseFilter = 0x1, foNotUseUserFilter = 0x2, foNotUseSubeFilter = 0x4 };
Q_DECLARE_FLAGS(TeFilterOption, TEFilterOptions)

enum TUpdateKind { ukModify = 0x1, ukInsert = 0x2, ukDelete = 0x4 };
Q_DECLARE_FLAGS(TUpdateKinds, TUpdateKind)

class TDDSet : public db::DataSet
{
    Q_OBJECT
public:
    explicit TDDSet(QObject *parent = nullptr);
    ~TDDSet() override;

    // --- published properties -----------------------------------------------------------
    // eFilter, eFilterUser, eFilterSube, eOrder, eColumns and eMasterDetayFilter are SQL made
    // by the program and pasted as they stand: the builders that fill them quote every value
    // (SqlQuote) and take names only from the program. eTop must be digits (checked at open).
    QString eTableName;
    // A number the owner gives the dataset (the level of a place in the location tree).
    int Tag = 0;
    TeFilterOption eFilterOptions;
    QString eMasterDetayFilter;
    QString eFilter;
    QString eFilterUser;
    QString eFilterSube;
    QString eOrder;
    QString eTop;
    QString eColumns;
    bool eNotClrCT = false;
    bool eDistinct = false;
    bool eSubeZorunlu = false;
    bool eNotSetNumFZero = false;
    bool eNotUseWithNoLock = false; // kept for the forms; no table hint is ever written
    TUpdateKinds eAllowedUpdateKinds = TUpdateKinds(ukModify | ukInsert | ukDelete);
    bool eInitDefaultValues = false;
    bool eEmptyStringsToNull = true;

    TDDTransaction *eTransaction() const { return m_transaction; }
    // Moves the dataset out of its old group and into the new one.
    void setETransaction(TDDTransaction *t);

    // --- working state ------------------------------------------------------------------
    QList<QVariant> FDeletedRecords, FDelRecords;
    QList<qint64> FInsertedRecords, FInsRecords, FUpdatedRecords, FUpdRecords;
    qint64 FLastPostBookmark = 0;
    QStringList Fmdfields;
    QMap<qint64, QString> FModifiedFields;
    bool FIsNewRow = false;
    QVariant FDeleteRecId;
    qint64 FDeleteRecBM = 0;
    bool designtimefieldexists = false;

    // --- operations ---------------------------------------------------------------------
    // eTableName when set; else the table named after the first whole-word FROM of the command
    // text: one identifier without quotes or schema, empty for a subquery or none.
    QString TableNameFind() const;

    // Table repair from the persistent fields: OpenFix opens a closed dataset and widens its
    // text columns (ModifyTable); when that fails it adds the missing columns (AlterTable)
    // and answers false. Each of the two opens the dataset afterwards.
    bool OpenFix();
    bool ModifyTable();
    bool AlterTable();
    bool CloseOpen();
    void RefreshRecord();
    void RefreshWithoutBlink();
    void InitDefaultValues();
    QString DDSetExcStr(const QString &message);
    int SayacBul();
    bool Clone();
    // The diagnostic lines of a failed multi-step operation; also written to the error log.
    QStringList CheckForInvalidData();

    // The SELECT the dataset builds for its properties on the given back end.
    QString BuildSelect(const db::Dialect &dialect) const;
    // True while the command text is one the dataset built for itself.
    bool commandTextGenerated() const;

    void setFiltered(bool on) override;
    void setFilterText(const QString &text) override;
    QString updateTableName() const override;
    void applyUpdates() override;

    // --- grouped transactions -----------------------------------------------------------
    // Unwritten cached rows, changed-field entries, or an edit or insert in progress.
    bool HasChanges() const;
    // The same, or any change the dataset still holds unapplied.
    bool HasUncommittedChanges() const;
    // The current row's id: unique and stable while the dataset is open (0 without a row).
    qint64 GetBookmarkValue() const { return rowId(); }

    // Field 0 takes its key from SayacBul: a 32-bit integer, not auto-increment, whose name
    // has its first "ID" as its last two characters.
    static bool takesCounterKey(const db::Field *field);

protected:
    db::Connection *defaultConnection() override;
    QString statementToOpen() override;
    void doBeforeOpen() override;
    void doAfterOpen() override;
    void doAfterClose() override;
    void doBeforeEdit() override;
    void doBeforeInsert() override;
    void doOnNewRecord() override;
    void doBeforePost() override;
    void doAfterPost() override;
    void doBeforeDelete() override;
    void doAfterDelete() override;
    void doRowWritten(db::UpdateKind kind) override;
    void doBeforeClose() override;

private:
    TNorvaniDB *session() const;
    bool groupReadOnly() const;
    void applyDefaults();
    void copyMasterKey();
    void stamp(bool inserting);
    void nullsToZero();
    void writeEditAudit(TNorvaniDB &s);
    void writeDeleteAudit(TNorvaniDB &s);
    void flushAuditError();

    // The group's apply step (dd_transaction.cpp).
    friend class TDDTransaction;
    bool hasGroupChanges() const;
    void groupSave();
    void groupRestore();
    void groupWriteDeletes(db::Connection *c);
    void groupWriteRows(db::Connection *c);
    void groupWriteRowsInHand(db::Connection *c);
    void groupWritten();
    void groupDiscard();
    void groupRowStatement(db::UpdateKind kind, Row &row, db::Connection *c);
    void groupAudit(db::UpdateKind kind, const Row &row);
    void noteCachedPost();
    void noteCachedDelete();

    // Copies of the rows deleted while caching, in the order deleted, and the one whose delete
    // is in progress.
    std::vector<Row> m_cachedDeletes;
    std::optional<Row> m_pendingDelete;
    // What a running group apply may have to put back.
    struct GroupSaved {
        std::vector<Row> rows;
        int cursor = -1;
        QList<QVariant> deleted;
        QList<qint64> inserted, updated;
        std::vector<std::vector<Row>> kept; // the rows a master's move kept aside
    };
    std::optional<GroupSaved> m_groupSaved;

    QPointer<TDDTransaction> m_transaction;
    QString m_generatedText;
    QString m_auditError;
};

// The next integer key of `table`: the counter of the table, moved up to the largest value of
// `keyField` + 1 when it lags behind. Names that are no plain identifiers count as absent.
qint64 NextTableKey(db::Connection &connection, const QString &table, const QString &keyField);

// Columns whose values never reach audit content (passwords, connection strings): their
// lines show "***".
bool IsSensitiveColumn(const QString &fieldName);

// The one statement that writes a row of LOG (bound values; ICERIK1 only `withContent`).
QString LogInsertStatement(const db::Dialect &dialect, bool withContent);
// Writes one row of LOG on `connection`, dated now; a null `content` leaves ICERIK1 out.
void InsertLogRow(db::Connection &connection, const QString &user, const QString &action,
                  const QString &table, const QString &key, const QString &summary,
                  const QVariant &content = {});

// Writes an audit row of the caller's own into LOG on the main connection; a failure is shown
// in the information box.
void WriteAuditLog(const QString &table, const QString &recordKey, const QString &action,
                   const QString &text);

} // namespace nv::core

Q_DECLARE_OPERATORS_FOR_FLAGS(nv::core::TeFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(nv::core::TUpdateKinds)
