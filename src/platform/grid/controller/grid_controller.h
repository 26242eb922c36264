#pragma once
// What the table view and the plain data grid share: the binding to a data source through the
// dataset's item model (and the local sorting proxy), the columns, the focused row kept equal to
// the dataset's cursor both ways, the selection as row ids, the editing switches, sorting by
// the titles, styles and the view's hooks and signals. Each view owns one and forwards its
// events to it.
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/model/grid_hit.h"
#include "platform/grid/model/grid_sort.h"
#include "platform/grid/model/grid_style.h"
#include "platform/grid/model/grid_style_sheet.h"
#include "platform/grid/model/grid_group.h"
#include "platform/ui/text_holder.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractItemView;
class QKeyEvent;
class QMenu;
class QPainter;
class QStyleOptionViewItem;
class QWheelEvent;

namespace nv::db
{
class DataSet;
class DataSetModel;
} // namespace nv::db

namespace nv::grid
{

class FilterRow;
class GridDelegate;
class GridFooterBar;
class GroupByBox;
class GridSummary;
class GridFilter;
class GridHeader;

class GridController : public QObject, public ui::TextHolder
{
    Q_OBJECT
public:
    // The table view draws its grid lines and shows Boolean fields as check boxes; the plain data
    // grid has its own lines, shows Boolean fields as text and appends a row on Down at the end.
    enum class ViewKind { TableView, PlainGrid };
    // Header clicks: none (the plain grid only tells the click), collect (the server sorts: the
    // view keeps its rows' order and tells the sorting), local (the view sorts).
    enum class SortMode { None, Collect, Local };

    // The indent of a grouping level, and the rows best fit reads at most.
    static constexpr int GroupIndent = 16;
    static constexpr int BestFitRows = 2000;

    GridController(QAbstractItemView *view, GridHeader *header, ViewKind kind);
    ~GridController() override;

    QAbstractItemView *view() const { return m_view; }
    GridHeader *header() const { return m_header; }
    ViewKind viewKind() const { return m_kind; }
    GridDelegate *delegate() const { return m_delegate; }

    // --- data ------------------------------------------------------------------------------
    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    // The dataset the view shows: the source's, null without one or while it is disabled.
    db::DataSet *dataSet() const;
    db::DataSetModel *model() const { return m_model; }
    SortProxy *proxy() const { return m_proxy; }
    // The grouping proxy over the sorting one; the view shows it while the view is grouped.
    GroupProxy *groupProxy() const { return m_group; }
    // The view's index of a row of the sorting proxy, and back (-1 for group rows and footers).
    QModelIndex viewIndex(int row, int section) const;
    int rowOf(const QModelIndex &viewIndex) const;
    // The dataset model's index of a view index; invalid for group rows and footers.
    QModelIndex modelIndex(const QModelIndex &viewIndex) const;
    // True while the dataset closes and opens again: from its close until it is open again.
    bool isLoading() const { return m_loading; }
    // The view's filter criteria and how they act (grid_filter.h).
    GridFilter *filter() const { return m_filter; }
    // The filter row under the titles (hidden until shown).
    FilterRow *filterRow() const;

    // --- columns (in position order) ---------------------------------------------------------
    int columnCount() const { return int(m_columns.size()); }
    GridColumn *column(int position) const;
    QList<GridColumn *> columns() const;
    // The columns whose visible flag is on (grouped ones too).
    QList<GridColumn *> visibleColumns() const;
    // The columns shown as columns: the visible ones that are not grouped.
    QList<GridColumn *> shownColumns() const;
    // Null when no column shows the field (names compared without case).
    GridColumn *columnByFieldName(const QString &fieldName) const;
    // By component name (the column's objectName, compared without case).
    GridColumn *columnByName(const QString &name) const;
    // By identity; null when no column has it.
    GridColumn *columnById(int id) const;
    // A component name for a column on the field, unique among the columns of the window.
    QString uniqueColumnName(const QString &fieldName) const;
    // Adds a column at the end. Columns the view made from the fields go first.
    GridColumn *addColumn(const QString &fieldName);
    void removeColumn(GridColumn *column);
    void clearColumns();
    // Makes one column per visible field of the open dataset, in field order (the designed
    // columns go). A view without columns shows such columns, made again when the fields change.
    void createColumnsFromFields();
    // True when the view shows the columns it made because it had none.
    bool hasDefaultColumns() const;
    // The column of a header section (a field index); null when none shows it.
    GridColumn *columnAt(int section) const;
    int sectionOf(const GridColumn *column) const;

    // --- options ---------------------------------------------------------------------------
    bool editing() const { return m_editing; }
    void setEditing(bool on);
    bool inserting() const { return m_inserting; }
    void setInserting(bool on) { m_inserting = on; }
    bool appending() const { return m_appending; }
    void setAppending(bool on) { m_appending = on; }
    bool deleting() const { return m_deleting; }
    void setDeleting(bool on) { m_deleting = on; }
    // No editing, inserting, appending or deleting whatever the switches say.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    // The user's deleting asks first ("Delete record?").
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    // An unchanged new row is cancelled when the focus leaves the view.
    bool cancelOnExit() const { return m_cancelOnExit; }
    void setCancelOnExit(bool on) { m_cancelOnExit = on; }
    // The focused cell always shows its editor.
    bool alwaysShowEditor() const { return m_alwaysShowEditor; }
    void setAlwaysShowEditor(bool on);
    bool multiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on);
    // The visible columns share the view's width in the ratio of their widths.
    bool columnAutoWidth() const { return m_autoWidth; }
    void setColumnAutoWidth(bool on);
    SortMode sortMode() const { return m_sortMode; }
    void setSortMode(SortMode mode);
    // A wheel turn moves the dataset by the system's wheel-scroll lines, back for a turn away
    // from the user (a positive delta); off, the wheel scrolls the view.
    bool wheelMovesDataSet() const { return m_wheelMoves; }
    void setWheelMovesDataSet(bool on) { m_wheelMoves = on; }
    // Grid mode: the view's sort and filter collect (the view only tells them); summaries are
    // not computed then (a caller may give the footer's values). Off, sorting, filtering and
    // the footer act on the loaded rows. Switchable while shown.
    bool gridMode() const { return m_gridMode; }
    void setGridMode(bool on);
    // Group footers: hidden, shown under an open group only, or always (under a closed group's
    // row as well).
    enum class GroupFooters { Hidden, WhenExpanded, Always };
    bool groupFootersVisible() const { return m_groupFooters != GroupFooters::Hidden; }
    void setGroupFootersVisible(bool on)
    {
        setGroupFooterMode(on ? GroupFooters::WhenExpanded : GroupFooters::Hidden);
    }
    GroupFooters groupFooterMode() const { return m_groupFooters; }
    void setGroupFooterMode(GroupFooters mode);
    // The footer row under the rows.
    bool footerVisible() const { return m_footerVisible; }
    void setFooterVisible(bool on);
    // Cells rather than rows are selected; several of them with multiSelect.
    bool cellSelect() const { return m_cellSelect; }
    void setCellSelect(bool on);
    // The selection and the focus rectangle stay shown while the view has no focus.
    bool hideSelection() const { return m_hideSelection; }
    void setHideSelection(bool on);
    // Rows grow to the texts of their cells (the view's uniform rows are off then).
    bool cellAutoHeight() const { return m_cellAutoHeight; }
    void setCellAutoHeight(bool on);
    // The view's formats for dates, years and hours (Delphi codes, for grouping and filters).
    QString dateFormat, yearFormat, hourFormat;

    // The text shown over an empty view; the new-item row's text (kept, the row is not built).
    const QString &emptyText() const { return m_emptyText; }
    void setEmptyText(const QString &text);
    const QString &newItemRowText() const { return m_newItemRowText; }
    void setNewItemRowText(const QString &text) { m_newItemRowText = text; }

    // --- focus (view rows, in the order shown) ------------------------------------------------
    int rowCount() const;
    // -1 when no row is focused.
    int focusedRow() const;
    qint64 focusedRowId() const;
    // Focuses a row, which moves the dataset there and takes the focus from the filter row.
    void setFocusedRow(int row);
    // The focused column: the filter row's while the filter row is focused.
    GridColumn *focusedColumn() const;
    void setFocusedColumn(GridColumn *column);
    // Focuses the next visible column; false at the last one.
    bool focusNextColumn();
    void focusFirstVisibleColumn();
    void moveBy(int rows);
    void moveFirst();
    void moveLast();
    // The rows one page holds.
    int pageRows() const;

    // --- selection (row ids) -------------------------------------------------------------------
    int selectedCount() const;
    // In the order shown.
    QList<qint64> selectedRowIds() const;
    bool isRowSelected(qint64 rowId) const;
    void setRowSelected(qint64 rowId, bool selected);
    void selectFocusedRow();
    void clearSelection();
    void selectAll();

    // --- rows --------------------------------------------------------------------------------
    bool canInsert() const;
    bool canAppend() const;
    bool canDelete() const;
    // True when the cell can take an editor or a check-box click now.
    bool canEdit(const QModelIndex &viewIndex) const;
    void insertRecord();
    // Appends a row and focuses the first visible column.
    void appendRecord();
    // Deletes the selected rows (the focused one when none is selected), last first; returns
    // how many went. The dataset's errors propagate.
    int deleteSelected();
    // The user's delete (a key or the navigator): asks when confirmDelete is on.
    void deleteByUser();
    // The open cell editor hands in its value (throws what the field refuses) / closes.
    void handInEditor();
    void closeEditor();
    // The field refused what an editor held: the cell keeps the focus and its editor opens
    // again with the text once the editor closing now is gone.
    void editorRefused(const QModelIndex &index, const QString &text);

    // --- grouping ----------------------------------------------------------------------------
    // The grouped columns in group-index order.
    QList<GridColumn *> groupedColumns() const;
    // Groups by these columns in this order (empty: ungrouped).
    void setGrouping(const QList<GridColumn *> &columns);
    // Puts a column into the grouping at `index` (clamped; -1 takes it out).
    void setColumnGroupIndex(GridColumn *column, int index);
    bool isGrouped() const;
    void expandAll();
    void collapseAll();
    // The expanded groups by their paths (GroupProxy::pathOf), kept over a regrouping.
    QStringList expandedGroups() const;
    void setExpandedGroups(const QStringList &paths);
    // The group under a view index (a group row or a group footer); null elsewhere.
    const GroupProxy::Node *groupOf(const QModelIndex &viewIndex) const;

    // The group-by box above the titles.
    bool groupByBoxVisible() const { return m_groupByBox; }
    void setGroupByBoxVisible(bool on);
    GroupByBox *groupByBox() const { return m_box; }
    GridFooterBar *footerBar() const { return m_footerBar; }
    // A title dropped on the group-by box at x (in the box).
    void dropOnGroupByBox(GridColumn *column, int x);

    // --- summaries -----------------------------------------------------------------------------
    GridSummary *summary() const { return m_summary; }
    // An item's value over all rows shown (the footer) or over the group of a view index.
    QVariant footerValue(int item) const;
    QString footerText(int item) const;
    QVariant groupValue(const QModelIndex &groupIndex, SummaryPosition position, int item) const;
    QString groupText(const QModelIndex &groupIndex, SummaryPosition position, int item) const;
    // The caption, the value and the group-row summaries of a group row.
    QString groupRowText(const QModelIndex &groupIndex) const;

    // --- hit tests -----------------------------------------------------------------------------
    // What lies at a point of the view widget (not its viewport).
    GridHitTest hitTest(const QPoint &viewPos) const;

    // Tab moves between the cells, and from the last cell of a row to the next row.
    bool focusCellOnTab() const { return m_focusCellOnTab; }
    void setFocusCellOnTab(bool on) { m_focusCellOnTab = on; }
    bool focusCellOnCycle() const { return m_focusCellOnCycle; }
    void setFocusCellOnCycle(bool on) { m_focusCellOnCycle = on; }
    // The quick customisation from the header's corner, and moving columns by their titles.
    bool quickCustomization() const { return m_quickCustomization; }
    void setQuickCustomization(bool on);
    bool columnMoving() const;
    void setColumnMoving(bool on);
    // The template settings of a view (the report tool's default view) put on this one: the
    // filter row, the footer, incremental search, the focus on Tab and on cycle, quick
    // customisation with moving, multi-select, editing, inserting and deleting.
    void copySettingsFrom(const GridController &other);

    // --- incremental search --------------------------------------------------------------
    // Typing in a focused cell (no editor open) moves to the next row whose shown text in that
    // column begins with what was typed (Turkish case folding); Backspace shortens it, Escape
    // and a move end it.
    bool incrementalSearch() const { return m_incSearch; }
    void setIncrementalSearch(bool on);
    const QString &searchText() const { return m_searchText; }
    // Looks for the text from the focused row on; false (and the text kept as it was) when no
    // row has it.
    bool searchFor(const QString &text);

    // --- column widths and visibility ------------------------------------------------------
    // Widens or narrows a column to its caption and the texts of the rows loaded (2,000 rows
    // at most are read).
    void bestFit(GridColumn *column);
    void bestFitAll();
    void showAllColumns();
    void hideAllColumns();

    // --- sorting -----------------------------------------------------------------------------
    // The sorted columns in sort order.
    QList<SortItem> sorting() const;
    void setSorting(const QList<SortItem> &items);
    void clearSorting() { setSorting({}); }

    // --- styles and hooks ----------------------------------------------------------------------
    GridStyle *contentStyle() const { return m_contentStyle; }
    void setContentStyle(GridStyle *style);
    GridStyle *contentOddStyle() const { return m_oddStyle; }
    void setContentOddStyle(GridStyle *style);
    GridStyle *contentEvenStyle() const { return m_evenStyle; }
    void setContentEvenStyle(GridStyle *style);
    GridStyle *headerStyle() const { return m_headerStyle; }
    void setHeaderStyle(GridStyle *style);
    // The style of a cell of the view row `row` (0 first) and the column, hook not included.
    StyleValues cellStyle(int row, const GridColumn *column) const;
    StyleValues titleStyle(const GridColumn *column) const;
    // The styles of the view's other parts.
    enum class Band { Background, Group, Footer, GroupFooter };
    GridStyle *bandStyleOf(Band band) const { return m_bandStyles[int(band)]; }
    void setBandStyle(Band band, GridStyle *style);
    StyleValues bandStyle(Band band) const;
    // A style sheet under the view's own styles: a part without a style of its own is drawn
    // with the sheet's (GridStyleSheet::builtIn gives the one built in).
    GridStyleSheet *styleSheet() const { return m_styleSheet; }
    void setStyleSheet(GridStyleSheet *sheet);
    // The view's own style of a part, else the sheet's; null when neither has one.
    GridStyle *styleOf(StylePart part) const;
    StyleValues partStyle(StylePart part) const { return valuesOf(styleOf(part)); }
    // Grid lines between the cells.
    bool gridLines() const { return m_gridLines; }
    void setGridLines(bool on);

    // Runs for every cell drawn, after the styles, with the record number (1 for the first row
    // shown); it may change the colours and the font of the option (zebra rows).
    std::function<void(QStyleOptionViewItem &option, int recordNumber, GridColumn *column)>
        onRowStyle;
    // A key pressed in a cell editor; setting `key` to 0 consumes it.
    // Runs for every cell drawn, after onRowStyle; it may paint the cell itself and then sets
    // `done` (the cell is drawn no further).
    std::function<void(QPainter *painter, const QStyleOptionViewItem &option, int recordNumber,
                       GridColumn *column, bool &done)>
        onCellPaint;
    std::function<void(GridColumn *column, QWidget *editor, int &key,
                       Qt::KeyboardModifiers modifiers)>
        onEditKeyDown;
    // Shown on a right click (after contextMenuRequested).
    void setPopupMenu(QMenu *menu);
    QMenu *popupMenu() const;

    QList<ui::TextSlot> textSlots() override;

    // --- from the views ------------------------------------------------------------------------
    // Keys the view's rules handle (insert, delete, cancel, append on Down); true when taken.
    bool handleKey(QKeyEvent *event);
    bool handleWheel(QWheelEvent *event);
    void focusLeft();
    void paintEmptyText(QPainter &painter) const;
    void showContextMenu(const QPoint &globalPos);
    void showContextMenu(const QPoint &globalPos, const QPoint &viewPos);
    // A press on the view (before the view's own handling); true when taken (a group row's
    // expand button).
    bool viewPressed(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers);
    void viewResized();
    void titleClicked(int section, Qt::KeyboardModifiers modifiers);
    // After the view's own handling of a press or a key: a refused move leaves the selection on
    // the focused row.
    void settleSelection();
    // A press on the data rows (they take the focus from the filter row).
    void rowsPressed();
    // The index in the view of the cell left or right of `from` among the visible columns;
    // invalid at the edge.
    QModelIndex sideIndex(const QModelIndex &from, int step) const;
    // The dataset state the indicator shows for the view row.
    QString indicatorOf(int row) const;

Q_SIGNALS:
    void doubleClicked();
    void contextMenuRequested(const QPoint &globalPos, const nv::grid::GridHitTest &hit);
    // A click on a record's cell, with the keys held.
    void cellClicked(nv::grid::GridColumn *column, Qt::KeyboardModifiers modifiers);
    void focusedRecordChanged(qint64 previousRowId, qint64 rowId);
    void focusedItemChanged(nv::grid::GridColumn *previous, nv::grid::GridColumn *current);
    // The sorting the user or the code set, in sort order.
    void sortingChanged(const QList<nv::grid::SortItem> &sorting);
    void titleClick(nv::grid::GridColumn *column);
    // Rows came, went or were read again.
    void rowsChanged();
    void columnsChanged();
    void groupingChanged();

private:
    friend class FilterRow;
    friend class GridColumn;
    friend class GridFilter;
    void bindDataSet();
    void onReset();
    void onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void syncFromDataSet();
    void reopenRefused();
    void tellFocus();
    QItemSelectionModel::SelectionFlags moveFlags(const QModelIndex &from) const;
    QList<int> selectedViewRows() const;
    int viewRowOfId(qint64 id) const;
    int firstVisibleSection() const;
    void ensureDefaultColumns();
    GridColumn *makeColumn(const QString &fieldName, bool isDefault);
    void columnChanged(GridColumn *column, bool layout);
    void applyColumns();
    void applyWidths();
    void readSectionOrder();
    void applySorting(bool tell);
    void updateEditTriggers();
    void repaint();
    void watchStyle(GridStyle *style);
    void assignStyle(QPointer<GridStyle> &slot, GridStyle *style);
    void applyGrouping();
    // The sections of the grouped columns that have one, in grouping order.
    QList<int> groupedSections() const;
    void useViewModel(QAbstractItemModel *model);
    void summariesToProxy();
    void restoreExpanded();
    bool handleSearchKey(QKeyEvent *event);
    QString shownText(int row, int section) const;

    QAbstractItemView *m_view;
    GridHeader *m_header;
    ViewKind m_kind;
    db::DataSetModel *m_model;
    SortProxy *m_proxy;
    GroupProxy *m_group;
    GridSummary *m_summary;
    QList<QPointer<GridColumn>> m_grouping;
    QSet<QString> m_expanded; // group paths
    int m_nextColumnId = 1;
    GridDelegate *m_delegate;
    GridFilter *m_filter;
    QPointer<DataSource> m_source;
    QPointer<db::DataSet> m_boundDataSet;
    std::vector<GridColumn *> m_columns;
    std::vector<GridColumn *> m_sectionColumns; // by section (field index)
    QPointer<GridStyle> m_contentStyle, m_oddStyle, m_evenStyle, m_headerStyle;
    QPointer<GridStyle> m_bandStyles[4];
    QPointer<GridStyleSheet> m_styleSheet;
    GridFooterBar *m_footerBar = nullptr;
    GroupByBox *m_box = nullptr;
    bool m_groupByBox = false;
    bool m_gridLines = true;
    QPointer<QMenu> m_popup;
    QString m_emptyText;
    QString m_newItemRowText;
    bool m_editing = true;
    bool m_inserting = true;
    bool m_appending = false;
    bool m_deleting = true;
    bool m_readOnly = false;
    bool m_confirmDelete = true;
    bool m_cancelOnExit = false;
    bool m_alwaysShowEditor = false;
    bool m_multiSelect = false;
    bool m_autoWidth = false;
    bool m_wheelMoves = false;
    bool m_gridMode = false;
    GroupFooters m_groupFooters = GroupFooters::Hidden;
    bool m_footerVisible = false;
    bool m_cellSelect = false;
    bool m_hideSelection = false;
    bool m_cellAutoHeight = false;
    bool m_incSearch = false;
    bool m_focusCellOnTab = false;
    bool m_focusCellOnCycle = false;
    bool m_quickCustomization = false;
    bool m_searching = false;
    QString m_searchText;
    SortMode m_sortMode = SortMode::Local;
    bool m_loading = false;
    bool m_syncing = false;
    bool m_refused = false;
    QPersistentModelIndex m_refusedCell;
    QString m_refusedText;
    bool m_applying = false;
    qint64 m_toldRowId = 0;
    QPointer<GridColumn> m_toldColumn;
};

} // namespace nv::grid
