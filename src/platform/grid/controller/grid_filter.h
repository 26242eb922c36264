#pragma once
// The filter of a grid view (`view->controller()->filter()`): its criteria, and what a change
// of them does. Every change tells beforeChange (criteria, dataset, filter text) before any
// filtering. A collecting filter (the list view) stops there: its rows never change, the window
// filters on the server. A local filter (record and detail views) then shows the matching rows
// through the view's proxy, moves the dataset's cursor to a shown row when its row went, and
// the navigator counts the rows shown.
//
// Local matching: text without case by Turkish rules when the case switch is on ("istanbul"
// finds "İSTANBUL", not "ISTANBUL"), else exactly; LIKE with "%" and "_"; with "ignore times"
// a condition on a date-time value compares its date; a time column compares the time of day.
// A null value matches only blank and the negated operators (<>, NOT LIKE, NOT BETWEEN). The
// row being edited or inserted stays shown until it is posted.
#include "platform/grid/controller/filter_criteria.h"

#include <QObject>

namespace nv::db
{
class DataSet;
}

namespace nv::grid
{

class GridController;

class GridFilter : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Collect, Local };

    explicit GridFilter(GridController *controller);

    const FilterCriteria &criteria() const { return m_criteria; }
    // Sets the criteria and runs the change (beforeChange, then the local filtering).
    void setCriteria(const FilterCriteria &criteria);
    // Empties the criteria (a change when they held a condition).
    void clear();

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    bool caseInsensitive() const { return m_caseInsensitive; }
    void setCaseInsensitive(bool on);
    bool ignoreTimes() const { return m_ignoreTimes; }
    void setIgnoreTimes(bool on);

    // Whether a row of the view's dataset (a dataset row number) matches the criteria locally.
    bool rowMatches(int dataSetRow) const;

Q_SIGNALS:
    // Before the criteria take effect; the dataset the view shows (null without one). It is
    // told from key and focus handlers: a handler that can fail runs inside the handler guard.
    void beforeChange(const nv::grid::FilterCriteria &criteria, nv::db::DataSet *dataSet,
                      const QString &filterText);
    // After the criteria took effect.
    void changed();

private:
    friend class GridController;
    // Filters the view's rows again (local mode) and moves the cursor off a row gone.
    void refilter();
    bool listMatches(const FilterList &list, int row) const;
    bool conditionMatches(const FilterCondition &c, int row) const;

    GridController *m_controller;
    FilterCriteria m_criteria;
    Mode m_mode = Mode::Local;
    bool m_caseInsensitive = false;
    bool m_ignoreTimes = false;
};

} // namespace nv::grid
