#pragma once
// A group of datasets whose cached changes are written together, in one database transaction
// on the one connection the group's datasets share.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace nv::core
{

class TDDSet;

class TDDTransaction : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The group accepts no change: edits are refused and Post and Cancel do nothing.
    bool ReadOnly = false;
    // True while Post or Cancel runs.
    bool Commiting = false;
    bool Rollbacking = false;

    int DatasetCount() const { return int(DataSets().size()); }
    // Caching mode: the members keep their posts and deletes until Post. Switching it switches
    // every member (turning it off with changes pending throws).
    bool CachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool on);

    // The members in the order they joined.
    QList<TDDSet *> DataSets() const;
    bool contains(const TDDSet *ds) const;
    // Makes the dataset a member (its eTransaction becomes this group).
    void AddDataSet(TDDSet *ds);
    TDDSet *FindDataSet(const QString &name) const;

    // Opens every member, a closed master first; members with a blank eTableName, or with
    // eNotClrCT and no command text, are skipped; a member that fails to open stays closed.
    void Open();
    void Close();
    // Posts the members that are editing, masters first, then (caching mode) writes every
    // member's cached deletes, details first, and inserts and updates, masters first, in one
    // transaction. A failure rolls back, keeps every change cached and is raised. True when
    // the group was posted; false for a read-only group.
    bool Post();
    // Drops every cached change; members that are editing are closed. Returns false.
    bool Cancel();
    bool HasChanges() const;
    bool HasUncommittedChanges() const;

    // Membership as TDDSet::setETransaction keeps it.
    void addDataSet(TDDSet *ds);
    void removeDataSet(TDDSet *ds);
    // While set, a member with cached changes refuses to be closed by its master's move.
    bool holdsMembers() const { return m_holding; }

private:
    // Members that are open, ordered so that a master comes before its details.
    QList<TDDSet *> mastersFirst() const;
    void releaseControls(const QList<TDDSet *> &members);

    QList<QPointer<TDDSet>> m_dataSets;
    bool m_cachedUpdates = false;
    bool m_holding = false;
};

} // namespace nv::core
