#pragma once
// The list grid's filter criteria as an SQL condition of the list's statement. Each list is
// its non-empty conditions joined by its own operator; a nested list stands in parentheses,
// a not-list (at any level) as "NOT (...)". A condition opens with " (":
//   text LIKE     " (ADI  LIKE  'ab%')"         blank / non-blank " (F IS NULL)" / " (F IS NOT NULL)"
//   number        " (ADET = '5')"               float " (FIYAT BETWEEN 1.5 AND 2.5)"
//   Boolean       " (AKTIF <> FALSE)"           lookup "(K IN (SELECT ... WHERE  (R = 'x')) )"
// A date-time field whose display shows no time compares by whole days; a "HH:MM" field by
// its time of day. Values are written by the program: texts quoted, numbers parsed.
#include "platform/grid/controller/filter_criteria.h"

#include <QString>
#include <QStringList>

namespace nv::db {
class DataSet;
struct Dialect;
} // namespace nv::db

namespace nv::forms {

struct GridFilterSql
{
    GridFilterSql(const db::Dialect &dialect, const db::DataSet *dataSet = nullptr,
                  bool guestNameContains = true)
        : dialect(dialect), dataSet(dataSet), guestNameContains(guestNameContains)
    {
    }

    const db::Dialect &dialect;
    // The list's dataset, whose fields give each condition's kind (null: by the values).
    const db::DataSet *dataSet = nullptr;
    // Contains-search on MADI1 and VNO (Rezervasyon / "Misafir adi filtresinde otomatik
    // iceren aramasi kullan").
    bool guestNameContains = true;
    // What was left out, and why (a value that is no number, date or Boolean).
    QStringList refused;
    // Date-time fields compare whole days whatever their display shows (the report preview).
    bool datesByDay = false;

    // The whole filter; empty when it is not active or holds no condition.
    QString criteria(const grid::FilterCriteria &criteria);
    // One list's conditions joined (no parentheses around it).
    QString list(const grid::FilterList &list);
    QString condition(const grid::FilterCondition &condition);

private:
    QString nested(const grid::FilterList &list);
    QString dateCondition(const QString &f, const grid::FilterCondition &c, bool wholeDays,
                          bool timeOfDay);
    QString boolCondition(const QString &f, const grid::FilterCondition &c);
    QString refuse(const grid::FilterCondition &c, const QString &why);
};

// The setting of the contains-search on guest names.
bool GuestNameContainsSetting();

// Makes this routine the one that turns the filter of server-mode views into SQL.
void InstallServerModeFilter();

} // namespace nv::forms
