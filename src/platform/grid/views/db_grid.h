#pragma once
// The platform's plain data grid ("DBGrid"): a table view with a title row, the indicator
// column (its vertical header: the focused row's state), multi-select, column resize,
// read-only, cancel on exit, always-shown selection, a title-click signal (the controller's
// titleClick), the row-style hook (the controller's onRowStyle) and a wheel mode, off by
// default, that moves the dataset by the wheel-scroll lines.
#include "platform/grid/views/grid_view.h"

#include <QTableView>

namespace nv::grid
{

class DBGrid : public GridView<QTableView>
{
    Q_OBJECT
public:
    enum Option {
        Editing = 0x1,
        Titles = 0x2,
        Indicator = 0x4,
        ColumnResize = 0x8,
        ColLines = 0x10,
        RowLines = 0x20,
        AlwaysShowSelection = 0x40,
        ConfirmDelete = 0x80,
        CancelOnExit = 0x100,
        MultiSelect = 0x200,
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit DBGrid(QWidget *parent = nullptr);

    // The platform's defaults: editing, titles, indicator, column resize, lines, confirm delete
    // and cancel on exit.
    Options options() const { return m_options; }
    void setOptions(Options options);
    void setOption(Option option, bool on);
    bool testOption(Option option) const { return m_options.testFlag(option); }

    bool isReadOnly() const;
    void setReadOnly(bool on);

private:
    void applySelectionPalette();

    Options m_options;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DBGrid::Options)

} // namespace nv::grid
