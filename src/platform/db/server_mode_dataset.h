#pragma once
// The server-mode source: a read-only dataset over a SQL text and a key field that reads its
// rows by pages as views ask for them. Opening reads the fields (a probe of at most one row)
// and the row count; a page is the text as a derived table, filtered, ordered by the sort and
// then the key (so pages are stable), LIMIT/OFFSET. Footer summaries come from one aggregate
// statement over the filtered text. Callers give it the report twin.
#include "platform/db/dataset.h"

#include <QSet>

namespace nv::db
{

class ServerModeDataSet : public DataSet
{
    Q_OBJECT
public:
    explicit ServerModeDataSet(QObject *parent = nullptr);

    void setKeyFieldName(const QString &name) { m_keyField = name; }
    const QString &keyFieldName() const { return m_keyField; }
    void setPageSize(int rows) { m_pageSize = std::max(1, rows); }
    int pageSize() const { return m_pageSize; }

    struct SortKey {
        QString fieldName;
        bool descending = false;
    };
    // The view's sort; names that are no field of the dataset are left out. Reopens an open
    // dataset.
    void setSorting(const QList<SortKey> &keys);
    const QList<SortKey> &sorting() const { return m_sorting; }
    // The WHERE condition over the text's columns (its values bound as :NAME parameters);
    // empty: none. Reopens an open dataset.
    void setFilterCondition(const QString &condition, const Params &params = {});
    const QString &filterCondition() const { return m_condition; }

    enum class Aggregate { Sum, Min, Max, Count, Average };
    // One statement over the filtered text: the value of each (kind, field); a field that is no
    // field of the dataset gives null.
    QVariantList aggregates(const QList<QPair<Aggregate, QString>> &items);

    // Pages read since the open.
    int pagesRead() const { return int(m_pages.size()); }

    void open() override;

protected:
    QString statementToOpen() override;
    void afterRowsRead() override;
    void readRowOnDemand(int row) const override;

private:
    QString derived() const;
    QString where() const;
    QString orderBy(bool reversed = false) const;
    Params statementParams(const QString &sql) const;
    // The field of this name (any case) quoted as the back end writes it; empty when none.
    QString column(const QString &name) const;
    void readPage(int page);

    QString m_keyField;
    int m_pageSize = 100;
    QList<SortKey> m_sorting;
    QString m_condition;
    Params m_conditionParams;
    QSet<int> m_pages;
    bool m_probing = false;
};

} // namespace nv::db
