#pragma once
// A shown grid view of KISI with its filter row, for the filter tests: the table view or the
// plain data grid, the filter collecting or local.
#include "grid_fixture.h"
#include "platform/grid/controller/filter_criteria.h"

#include <QAbstractItemView>

namespace nv::grid
{
class FilterRow;
class GridColumn;
class GridControl;
} // namespace nv::grid

namespace gridtest
{

enum class ViewKind { Table, Plain };

class FilterViewTest : public GridDbTest
{
protected:
    void tablesReady() override;
    // Rows the test adds before the view opens (name, date); none by default.
    virtual void moreRows() {}
    // Makes the view (a second time: another view of the same dataset in the same window).
    void makeView(ViewKind kind);

    nv::grid::GridColumn *column(const QString &field) const;
    // The names of the rows the view shows, top to bottom.
    QStringList shownNames() const;
    // Opens the column's filter editor, types the text into it (replacing what it held) and
    // ends with Enter (or not).
    void typeInFilter(const QString &field, const QString &text, bool enter = true);
    // Every beforeChange, its criteria kept.
    QList<nv::grid::FilterCriteria> told;

    nv::grid::DataSource source;
    EditorWindow window;
    nv::grid::GridControl *control = nullptr; // the table view's
    QAbstractItemView *view = nullptr;
    nv::grid::GridController *c = nullptr;
    nv::grid::FilterRow *row = nullptr;
};

} // namespace gridtest
