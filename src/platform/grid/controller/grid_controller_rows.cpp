// The focused row and column, the selection, the editing switches and what the user's keys,
// wheel and focus do in a grid view.
#include "platform/db/dataset_model.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_delegate.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWheelEvent>

#include <set>

namespace nv::grid
{

using db::DataSet;
using db::DataSetState;

// --- options ---------------------------------------------------------------------------------

void GridController::setEditing(bool on)
{
    m_editing = on;
    updateEditTriggers();
}

void GridController::setReadOnly(bool on)
{
    m_readOnly = on;
    updateEditTriggers();
}

void GridController::setAlwaysShowEditor(bool on)
{
    m_alwaysShowEditor = on;
    updateEditTriggers();
}

// Editing, read-only and always-show-editor combine into one trigger set. Only editing on and
// read-only off allows any trigger: then a click on a selected cell, the edit key or any typed key
// opens the editor, and always-show-editor adds CurrentChanged so that moving the focus opens it
// too. Each of the three setters calls this after storing its flag, so the order in which they are
// set does not matter.
void GridController::updateEditTriggers()
{
    QAbstractItemView::EditTriggers t = QAbstractItemView::NoEditTriggers;
    if (m_editing && !m_readOnly) {
        t = QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
            QAbstractItemView::AnyKeyPressed;
        if (m_alwaysShowEditor)
            t |= QAbstractItemView::CurrentChanged;
    }
    m_view->setEditTriggers(t);
}

void GridController::setMultiSelect(bool on)
{
    m_multiSelect = on;
    // selectAll below does nothing unless this flag is on.
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                                : QAbstractItemView::SingleSelection);
}

void GridController::setEmptyText(const QString &text)
{
    m_emptyText = text;
    // Repaint so that paintEmptyText picks up the new text at once.
    m_view->viewport()->update();
}

// --- focus -----------------------------------------------------------------------------------

int GridController::rowCount() const
{
    // Counts the rows of m_proxy, so the row numbers used throughout are proxy rows, not the
    // dataset's source rows.
    return m_proxy->rowCount();
}

int GridController::focusedRow() const
{
    // rowOf gives a negative value for indexes that are no records, such as group rows, so callers
    // test for < 0.
    return rowOf(m_view->currentIndex());
}

qint64 GridController::focusedRowId() const
{
    const QModelIndex i = m_view->currentIndex();
    // 0 stands for no focused row, and viewRowOfId treats id 0 the same way.
    return i.isValid() ? i.data(db::DataSetModel::RowIdRole).toLongLong() : 0;
}

void GridController::setFocusedRow(int row)
{
    // Out-of-range rows are ignored, and on an empty grid (rowCount() is 0) every row is.
    if (row < 0 || row >= rowCount())
        return;
    // A data row taking the focus takes it from the filter row.
    filterRow()->leave();
    const QModelIndex current = m_view->currentIndex();
    // The column is kept across row moves; with no current index, the first visible section is
    // used.
    const int section = current.isValid() ? current.column() : firstVisibleSection();
    m_view->selectionModel()->setCurrentIndex(viewIndex(row, section), moveFlags(current));
}

GridColumn *GridController::focusedColumn() const
{
    // While the filter row has the focus, its own focused column wins over the view's current
    // column.
    const FilterRow *row = filterRow();
    if (row->isFocused() && row->focusedColumn())
        return row->focusedColumn();
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? columnAt(i.column()) : nullptr;
}

void GridController::setFocusedColumn(GridColumn *column)
{
    // The filter row follows the new column while it has the focus; the data row's current index
    // below is moved as well.
    if (FilterRow *filter = filterRow(); filter->isFocused())
        filter->setFocusedColumn(column);
    const int section = sectionOf(column);
    const int row = focusedRow();
    // Nothing moves for a column that has no section, or when no record row is focused.
    if (section < 0 || row < 0)
        return;
    // NoUpdate moves only the current index and leaves the selection as it is.
    m_view->selectionModel()->setCurrentIndex(viewIndex(row, section),
                                              QItemSelectionModel::NoUpdate);
    tellFocus();
}

// Steps through the shown columns in display order, not by section number, so hidden columns are
// skipped. Example: shown columns at sections 0, 3 and 5, current at 3, step 1 gives section 5;
// step 1 from section 5 gives an invalid index, because to would equal the list size of 3.
QModelIndex GridController::sideIndex(const QModelIndex &from, int step) const
{
    if (!from.isValid())
        return {};
    const QList<GridColumn *> shown = shownColumns();
    const int at = int(shown.indexOf(columnAt(from.column())));
    const int to = at + step;
    // at < 0 covers a current column that is not in the shown list.
    if (at < 0 || to < 0 || to >= shown.size())
        return {};
    return from.sibling(from.row(), sectionOf(shown[to]));
}

bool GridController::focusNextColumn()
{
    const QModelIndex next = sideIndex(m_view->currentIndex(), 1);
    // False means there is no shown column to the right, and nothing moves.
    if (!next.isValid())
        return false;
    m_view->selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    tellFocus();
    return true;
}

void GridController::focusFirstVisibleColumn()
{
    const QList<GridColumn *> shown = shownColumns();
    if (!shown.isEmpty())
        setFocusedColumn(shown.first());
}

void GridController::moveBy(int rows)
{
    // With no focused row (-1), the move counts from row 0. Example: 10 rows with the focus at 8,
    // moveBy(5) clamps 13 down to 9.
    const int from = std::max(0, focusedRow());
    setFocusedRow(std::clamp(from + rows, 0, rowCount() - 1));
}

void GridController::moveFirst()
{
    setFocusedRow(0);
}

void GridController::moveLast()
{
    // On an empty grid this passes -1, which setFocusedRow ignores.
    setFocusedRow(rowCount() - 1);
}

int GridController::pageRows() const
{
    // The height of row 0 stands for every row; when it is 0 or less, one row is assumed. Example:
    // a 400 px viewport with 20 px rows gives 20.
    const int h = m_view->sizeHintForRow(0);
    return h > 0 ? std::max(1, m_view->viewport()->height() / h) : 1;
}

// --- selection -------------------------------------------------------------------------------

QList<int> GridController::selectedViewRows() const
{
    // The set drops rows counted more than once when ranges cover several columns of the same row,
    // and keeps the rows in ascending order.
    std::set<int> rows;
    const QAbstractItemModel *model = m_view->model();
    for (const QItemSelectionRange &r : m_view->selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row) {
            // Group rows and footers are no records.
            const int at = model == m_proxy ? row : rowOf(model->index(row, 0, r.parent()));
            if (at >= 0)
                rows.insert(at);
        }
    return QList<int>(rows.begin(), rows.end());
}

int GridController::selectedCount() const
{
    return int(selectedViewRows().size());
}

QList<qint64> GridController::selectedRowIds() const
{
    QList<qint64> ids;
    for (int row : selectedViewRows())
        ids << m_proxy->index(row, 0).data(db::DataSetModel::RowIdRole).toLongLong();
    return ids;
}

int GridController::viewRowOfId(qint64 id) const
{
    const DataSet *ds = dataSet();
    // Id 0 means no row, as in focusedRowId, and skips the dataset lookup.
    const int source = ds && id != 0 ? ds->rowIndexOf(id) : -1;
    if (source < 0)
        return -1;
    // Maps the dataset row through m_model and then m_proxy; if the proxy has no row for it, the
    // index is invalid and row() gives -1.
    return m_proxy->mapFromSource(m_model->index(source, 0)).row();
}

bool GridController::isRowSelected(qint64 rowId) const
{
    // An unknown id gives -1, which is never in the list, so the answer is false.
    return selectedViewRows().contains(viewRowOfId(rowId));
}

void GridController::setRowSelected(qint64 rowId, bool selected)
{
    const int row = viewRowOfId(rowId);
    if (row < 0)
        return;
    // The Rows flag widens the selection from column 0 to the whole row.
    m_view->selectionModel()->select(
        viewIndex(row, 0),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
            QItemSelectionModel::Rows);
}

void GridController::selectFocusedRow()
{
    setRowSelected(focusedRowId(), true);
}

void GridController::clearSelection()
{
    m_view->selectionModel()->clearSelection();
}

void GridController::selectAll()
{
    if (!m_multiSelect)
        return;
    // Without grouping, the view's own selectAll is enough.
    if (m_view->model() != m_group) {
        m_view->selectAll();
        return;
    }
    // Records only: one range per group of the last level.
    QItemSelection all;
    // Records sit only under groups of the deepest level, where level + 1 equals the number of
    // group columns. Each such group adds one range, from its first record in column 0 to its last
    // record in the last column. Example: grouped by two columns, a level-1 group with 4 records
    // adds rows 0 to 3 under that group's node.
    const int last = m_group->columnCount() - 1;
    for (const GroupProxy::Node *g : m_group->groups())
        if (g->level + 1 == int(m_group->groupColumns().size()) && g->count > 0) {
            const QModelIndex parent = m_group->indexOfNode(g);
            all.select(m_group->index(0, 0, parent), m_group->index(g->count - 1, last, parent));
        }
    // ClearAndSelect replaces any earlier selection, including selected group rows.
    m_view->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

// --- rows ------------------------------------------------------------------------------------

namespace
{
bool canModify(const DataSet *ds)
{
    // Changes need an active dataset that is not forward-only and that names a table to write to.
    return ds && ds->isActive() && !ds->forwardOnly() && !ds->updateTableName().isEmpty();
}
} // namespace

bool GridController::canInsert() const
{
    return m_inserting && !m_readOnly && canModify(dataSet());
}

bool GridController::canAppend() const
{
    return m_appending && !m_readOnly && canModify(dataSet());
}

bool GridController::canDelete() const
{
    const DataSet *ds = dataSet();
    // Besides its switch and a modifiable dataset, deleting also needs at least one record.
    return m_deleting && !m_readOnly && canModify(ds) && !ds->isEmpty();
}

bool GridController::canEdit(const QModelIndex &viewIndex) const
{
    // Any one of the grid switches off, an invalid index or no data source refuses editing.
    if (!m_editing || m_readOnly || !viewIndex.isValid() || !m_source)
        return false;
    const DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || !(viewIndex.flags() & Qt::ItemIsEditable))
        return false;
    const GridColumn *col = columnAt(viewIndex.column());
    if (!col || !col->field())
        return false;
    const DataSetState s = ds->state();
    // Outside the Edit and Insert states, the cell is editable only when the data source has
    // autoEdit on.
    return s == DataSetState::Edit || s == DataSetState::Insert || m_source->autoEdit();
}

void GridController::insertRecord()
{
    if (DataSet *ds = dataSet())
        ds->insert();
}

void GridController::appendRecord()
{
    DataSet *ds = dataSet();
    if (!ds)
        return;
    ds->append();
    // Resync after the append so the new row is in the view before the focus moves to its first
    // shown column.
    syncFromDataSet();
    focusFirstVisibleColumn();
}

int GridController::deleteSelected()
{
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return 0;
    QList<qint64> ids = selectedRowIds();
    // With nothing selected, the focused record is deleted; with neither, nothing is.
    if (ids.isEmpty() && focusedRowId() != 0)
        ids << focusedRowId();
    // The open editor is closed before the dataset moves between records.
    closeEditor();
    int n = 0;
    // Ids are visited from the highest view row down. An id that gotoRowId cannot reach is
    // skipped, so the count returned is the number of records actually deleted.
    for (auto it = ids.crbegin(); it != ids.crend(); ++it)
        if (ds->gotoRowId(*it)) {
            ds->deleteRecord();
            ++n;
        }
    return n;
}

void GridController::deleteByUser()
{
    if (!canDelete())
        return;
    // With m_confirmDelete on, any answer but Yes keeps the records.
    if (m_confirmDelete && prompt::show(prompt::Kind::Question, QStringLiteral("Delete record?")) !=
                               prompt::Answer::Yes)
        return;
    deleteSelected();
}

void GridController::handInEditor()
{
    const QModelIndex current = m_view->currentIndex();
    // Only an editor open on the current cell is written, and writeEditor writes only a changed
    // value.
    if (QWidget *editor = current.isValid() ? m_view->indexWidget(current) : nullptr)
        m_delegate->writeEditor(editor, current);
}

void GridController::closeEditor()
{
    const QModelIndex current = m_view->currentIndex();
    // NoHint closes the editor without moving to another cell.
    if (QWidget *editor = current.isValid() ? m_view->indexWidget(current) : nullptr)
        Q_EMIT m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// --- the user's keys, wheel, focus and mouse -------------------------------------------------

bool GridController::handleKey(QKeyEvent *e)
{
    // The filter row, then incremental search, get the key first; the grid's own keys apply only
    // when neither takes it.
    if (filterRow()->handleViewKey(e->key(), e->modifiers(), e->text()))
        return true;
    if (handleSearchKey(e))
        return true;
    DataSet *ds = dataSet();
    // The keypad modifier is dropped, so keypad keys count the same as the main keys.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Insert:
        // Returning false leaves the key to the view's default handling.
        if (mods != Qt::NoModifier || !canInsert())
            return false;
        guarded([&] { insertRecord(); });
        return true;
    case Qt::Key_Delete:
        // Delete needs exactly Ctrl; a plain Delete is left to the view or editor.
        if (mods != Qt::ControlModifier || !canDelete())
            return false;
        guarded([&] { deleteByUser(); });
        return true;
    case Qt::Key_Escape:
        // Escape cancels only while a record is being edited or inserted.
        if (mods != Qt::NoModifier || !ds ||
            (ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert))
            return false;
        guarded([&] { ds->cancel(); });
        return true;
    case Qt::Key_Down:
        // The plain grid appends a row on Down at its last row (an unchanged new row stays
        // the only one).
        if (m_kind != ViewKind::PlainGrid || mods != Qt::NoModifier || !canAppend() || !m_editing ||
            focusedRow() != rowCount() - 1)
            return false;
        // An untouched new row (Insert state, not modified) gets no second one after it, but the
        // key is still consumed.
        if (ds->state() != DataSetState::Insert || ds->modified())
            guarded([&] { appendRecord(); });
        return true;
    default:
        return false;
    }
}

bool GridController::handleWheel(QWheelEvent *e)
{
    if (!m_wheelMoves)
        return false;
    // Only the vertical angle is used; the event is accepted and true returned even when that
    // angle is 0, as for a horizontal tilt.
    const int delta = e->angleDelta().y();
    e->accept();
    if (delta == 0)
        return true;
    const int lines = std::max(1, QApplication::wheelScrollLines());
    // Wheel up (positive delta) moves the focus up by the system's scroll-line count, at least
    // one. Example: with 3 lines per notch, one notch down moves the focus three rows down.
    moveBy(delta > 0 ? -lines : lines);
    m_view->viewport()->update();
    return true;
}

// An unchanged new row goes when the focus leaves the view (not for its own editor or a
// pop-up of it).
void GridController::focusLeft()
{
    DataSet *ds = dataSet();
    // Acts only with m_cancelOnExit on and an Insert-state dataset that has no edits yet.
    if (!m_cancelOnExit || !ds || ds->state() != DataSetState::Insert || ds->modified())
        return;
    const QWidget *now = QApplication::focusWidget();
    // With no focus widget at all, the new row is still cancelled.
    if (now && (m_view->isAncestorOf(now) || now == m_view || QApplication::activePopupWidget()))
        return;
    guarded([&] { ds->cancel(); });
}

void GridController::rowsPressed()
{
    filterRow()->leave();
}

void GridController::paintEmptyText(QPainter &painter) const
{
    // Drawn only when a text is set and the grid shows no rows.
    if (m_emptyText.isEmpty() || rowCount() > 0)
        return;
    painter.setPen(m_view->palette().color(QPalette::Disabled, QPalette::Text));
    // Inset from the viewport edges and centred at the top.
    painter.drawText(m_view->viewport()->rect().adjusted(4, 8, -4, -4),
                     Qt::AlignHCenter | Qt::AlignTop, m_emptyText);
}

void GridController::setPopupMenu(QMenu *menu)
{
    m_popup = menu;
}

QMenu *GridController::popupMenu() const
{
    return m_popup;
}

void GridController::showContextMenu(const QPoint &globalPos)
{
    showContextMenu(globalPos, m_view->mapFromGlobal(globalPos));
}

void GridController::showContextMenu(const QPoint &globalPos, const QPoint &viewPos)
{
    // The signal is emitted before the menu pops up, and a menu is shown only when one has been
    // set.
    Q_EMIT contextMenuRequested(globalPos, hitTest(viewPos));
    if (m_popup)
        m_popup->popup(globalPos);
}

QString GridController::indicatorOf(int row) const
{
    if (row < 0 || row != focusedRow())
        return {};
    const DataSet *ds = dataSet();
    if (!ds)
        return {};
    switch (ds->state()) {
    case DataSetState::Insert:
        return QStringLiteral("*");
    case DataSetState::Edit:
        return QStringLiteral("I");
    default:
        return QStringLiteral("▶");
    }
}

} // namespace nv::grid
