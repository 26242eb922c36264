#pragma once
// The rules of the table wizard without its widgets: which fields of the chosen table are
// ticked, which the SELECT shows and in what order, and the SELECT text itself.
#include <QSet>
#include <QString>
#include <QStringList>

namespace nv::db {
struct Dialect;
}

namespace nv::reporting {

class TableWizardChoice
{
public:
    // The table's fields in its order; nothing ticked, nothing chosen.
    void setFields(const QStringList &fields);
    const QStringList &fields() const { return m_fields; }
    // The fields as the check list shows them: sorted without case, Turkish order.
    const QStringList &listOrder() const { return m_listOrder; }
    // The fields of the SELECT, in order.
    const QStringList &chosen() const { return m_chosen; }

    bool allTicked() const { return m_all; }
    bool isTicked(const QString &field) const { return m_ticked.contains(field); }
    // A field item ticked or unticked.
    void tick(const QString &field, bool on);
    // The item "* (Tümü)": all fields in the table's order, or the ticked ones in list order.
    void tickAll(bool on);

    // `row` is the selected row of the chosen fields, -1 for none.
    bool canMoveUp(int row) const;
    bool canMoveDown(int row) const;
    bool canRemove(int row) const;
    // Return the row the moved field went to.
    int moveUp(int row);
    int moveDown(int row);
    // Unticks the field and takes it out of the SELECT.
    void remove(int row);

private:
    bool validRow(int row) const { return row >= 0 && row < m_chosen.size(); }

    QStringList m_fields;
    QStringList m_listOrder;
    QStringList m_chosen;
    QSet<QString> m_ticked;
    bool m_all = false;
};

// "SELECT " CR, five blanks, the fields joined by ",", two blanks, CR, "FROM " and the table;
// then CR "ORDER BY " and the non-empty sort fields joined by ",", when there is one. Every
// name is written in its catalogue spelling, quoted where the back end needs it.
QString BuildTableWizardSql(const db::Dialect &dialect, const QString &table,
                            const QStringList &fields, const QStringList &sortFields);

} // namespace nv::reporting
