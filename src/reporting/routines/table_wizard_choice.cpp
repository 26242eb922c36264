/*
 * Tracks what the table wizard puts in its SELECT, using four lists and a flag. The table's field
 * order, a case-insensitive Turkish-sorted copy for the check list, the chosen fields in SELECT
 * order, the set of ticked fields, and an "all" flag. `setFields` must come first, because it
 * resets everything else. `tick` appends to or drops from the chosen list, `tickAll` rebuilds the
 * chosen list, and the move and remove calls act on a chosen row. `BuildTableWizardSql` then
 * writes the chosen and sort fields as catalogue-quoted names.
 */
#include "reporting/routines/table_wizard_choice.h"

#include "platform/db/dialect.h"
#include "platform/text/turkish.h"

#include <algorithm>

namespace nv::reporting {

void TableWizardChoice::setFields(const QStringList &fields)
{
    m_fields = fields;
    m_listOrder = fields;
    // The sort is stable, so names that compare equal keep their table order.
    std::stable_sort(m_listOrder.begin(), m_listOrder.end(),
                     [](const QString &a, const QString &b) {
                         return turkish::compareNoCase(a, b) < 0;
                     });
    m_chosen.clear();
    m_ticked.clear();
    m_all = false;
}

void TableWizardChoice::tick(const QString &field, bool on)
{
    // Names not among the table's fields are ignored.
    if (!m_fields.contains(field))
        return;
    if (on) {
        m_ticked.insert(field);
        if (!m_chosen.contains(field))
            m_chosen << field;
    } else {
        m_ticked.remove(field);
        m_chosen.removeAll(field);
    }
}

void TableWizardChoice::tickAll(bool on)
{
    m_all = on;
    // Ticks are kept apart from "all". With fields A,B,C and C then A ticked, on gives A,B,C and
    // off gives A,C in list order.
    m_chosen = on ? m_fields : QStringList();
    for (const QString &f : m_listOrder)
        if (m_ticked.contains(f) && !m_chosen.contains(f))
            m_chosen << f;
}

bool TableWizardChoice::canMoveUp(int row) const
{
    return validRow(row) && row > 0;
}

bool TableWizardChoice::canMoveDown(int row) const
{
    return validRow(row) && row < m_chosen.size() - 1;
}

bool TableWizardChoice::canRemove(int row) const
{
    // Removing is refused while "all" is set, since the chosen list is then the whole table.
    return validRow(row) && !m_all;
}

int TableWizardChoice::moveUp(int row)
{
    if (!canMoveUp(row))
        return row;
    m_chosen.swapItemsAt(row, row - 1);
    return row - 1;
}

int TableWizardChoice::moveDown(int row)
{
    if (!canMoveDown(row))
        return row;
    m_chosen.swapItemsAt(row, row + 1);
    return row + 1;
}

void TableWizardChoice::remove(int row)
{
    if (!canRemove(row))
        return;
    // The field leaves the SELECT and is unticked.
    m_ticked.remove(m_chosen.takeAt(row));
}

QString BuildTableWizardSql(const db::Dialect &dialect, const QString &table,
                            const QStringList &fields, const QStringList &sortFields)
{
    // Empty names are dropped, so blank sort fields add nothing.
    const auto names = [&](const QStringList &list) {
        QStringList out;
        for (const QString &n : list)
            if (!n.isEmpty())
                out << dialect.catalogIdent(n);
        return out.join(u',');
    };
    // Neither back end has "TOP 100 PERCENT": all rows is the plain SELECT.
    QString sql = QStringLiteral("SELECT \r     ") + names(fields) + QStringLiteral("  \rFROM ") +
                  dialect.catalogIdent(table);
    const QString order = names(sortFields);
    // Without a non-empty sort field there is no ORDER BY.
    if (!order.isEmpty())
        sql += QStringLiteral("\rORDER BY ") + order;
    return sql;
}

} // namespace nv::reporting
