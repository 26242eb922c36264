// The binding, the columns, the cursor kept in step with the view, sorting and styles.
#include "platform/grid/controller/grid_controller.h"

#include "platform/db/dataset_model.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_bands.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_delegate.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

namespace nv::grid
{

using db::DataSet;
using db::DataSetState;
using db::Field;

// Builds the model chain DataSetModel → SortProxy → GroupProxy. The group proxy is made only after
// the sort proxy has its source, so m_group starts null. The view starts on the sort proxy.
GridController::GridController(QAbstractItemView *view, GridHeader *header, ViewKind kind)
    : QObject(view), m_view(view), m_header(header), m_kind(kind),
      m_model(new db::DataSetModel(nullptr, this)), m_proxy(new SortProxy(this)),
      m_group(nullptr), m_summary(new GridSummary(this)), m_delegate(new GridDelegate(this)), m_filter(new GridFilter(this))
{
    setObjectName(QStringLiteral("controller"));
    m_header->setController(this);
    m_delegate->setDrawGridLines(kind == ViewKind::TableView);
    // A plain grid does not sort on header clicks, sets m_appending and m_cancelOnExit from the
    // start; the table view keeps the members' defaults.
    if (kind == ViewKind::PlainGrid) {
        m_sortMode = SortMode::None;
        m_appending = true;
        m_cancelOnExit = true;
    }
    // The source is set before the row filter and the group proxy, because the group proxy is
    // built over the sort proxy and needs its rows in place.
    m_proxy->setSourceModel(m_model);
    // Each source row is kept or dropped by the grid filter's current criteria, asked row by row.
    m_proxy->setRowFilter([this](int row) { return m_filter->rowMatches(row); });
    m_group = new GroupProxy(m_proxy, this);
    connect(m_summary, &GridSummary::changed, this, &GridController::summariesToProxy);
    connect(m_group, &GroupProxy::summariesChanged, this, &GridController::repaint);
    // A reset of the group proxy matters only while the view shows it. Then the expanded groups
    // are restored first, and then the focus moves to the dataset's row, which may now lie inside
    // an expanded group.
    connect(m_group, &QAbstractItemModel::modelReset, this, [this] {
        if (m_view->model() == m_group) {
            restoreExpanded();
            syncFromDataSet();
        }
    });
    // setModel gives the view a new selection model, so the connection to currentChanged further
    // down must come after this line.
    m_view->setModel(m_proxy);
    // The views make their headers unclickable while they do not sort themselves.
    m_header->setSectionsClickable(true);
    // One delegate draws and edits every cell; grid lines were switched on or off for it above, by
    // view kind.
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    updateEditTriggers();

    // Every change of the view's current index, from the user or from syncFromDataSet, comes
    // through here; m_syncing tells the two apart.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GridController::onViewCurrentChanged);
    // Clicks on group rows and group footers (rowOf below 0) emit no cellClicked.
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (rowOf(index) >= 0)
            Q_EMIT cellClicked(columnAt(index.column()), QApplication::keyboardModifiers());
    });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &GridController::onReset);
    // Shared by inserted and removed rows: the focus follows the dataset's row again, and
    // listeners learn the row count may have changed.
    auto rows = [this] {
        syncFromDataSet();
        Q_EMIT rowsChanged();
    };
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, rows);
    // Fetched rows come in unsorted at the end: they take their places (and groups) unless a
    // row is being edited, which the post sorts in.
    connect(m_model, &db::DataSetModel::fetchedRowsInserted, this, [this] {
        // With no sort keys, or with no dataset, the fetched rows stay where they came in.
        const DataSet *ds = dataSet();
        if (!m_proxy->keys().isEmpty() && ds && ds->state() == DataSetState::Browse)
            m_proxy->resort();
    });
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, rows);
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT doubleClicked(); });
    // Widths set by applyColumns/applyWidths (m_applying), and shown widths under auto-width,
    // never overwrite the designed width. Only a resize by the user is stored.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // A hidden section (a grouped column) reports size 0: the column keeps its width.
        if (m_applying || m_autoWidth || size <= 0)
            return;
        if (GridColumn *c = columnAt(section))
            c->m_width = size;
    });
    // applyColumns moves sections itself; those moves are skipped so the columns' order is not
    // read back while it is being applied.
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_applying)
            readSectionOrder();
    });
    // The filter row is attached last, once the model chain and the header are connected.
    m_header->filterRow()->attach(this);
}

FilterRow *GridController::filterRow() const
{
    // The filter row belongs to the header; the controller only reaches it through there.
    return m_header->filterRow();
}

GridController::~GridController()
{
    // The record updater added in bindDataSet captures this; it is taken out so the dataset no
    // longer calls handInEditor on a controller that is gone.
    if (m_boundDataSet)
        m_boundDataSet->removeRecordUpdaters(this);
}

// --- data ------------------------------------------------------------------------------------

void GridController::setDataSource(DataSource *source)
{
    // Setting the same source again does nothing, so its connections are not made twice.
    if (source == m_source)
        return;
    // Drops every connection from the old source to this controller before the new one is
    // connected.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        // The source tells a new dataset, a disabled or enabled source and every move.
        connect(source, &DataSource::dataChanged, this, [this] {
            if (dataSet() != m_boundDataSet)
                bindDataSet();
        });
        connect(source, &DataSource::stateChanged, this, [this] {
            if (dataSet() != m_boundDataSet)
                bindDataSet();
        });
        connect(source, &QObject::destroyed, this, [this] { bindDataSet(); });
    }
    // Runs for a null source too; the model is then cleared and the bound dataset becomes null.
    bindDataSet();
}

DataSet *GridController::dataSet() const
{
    return m_source ? m_source->activeDataSet() : nullptr;
}

void GridController::bindDataSet()
{
    // The old dataset loses its connections and its record updater before the new one is taken, so
    // at most one dataset talks to this controller.
    DataSet *ds = dataSet();
    if (m_boundDataSet) {
        disconnect(m_boundDataSet, nullptr, this, nullptr);
        m_boundDataSet->removeRecordUpdaters(this);
    }
    m_boundDataSet = ds;
    m_model->setDataSet(ds);
    // Without a dataset the model is empty and no hooks are made.
    if (!ds)
        return;
    // An open cell editor hands in its value when the row is posted by another way.
    ds->addRecordUpdater(this, [this] { handInEditor(); });
    // From the close on, m_loading keeps syncFromDataSet and onViewCurrentChanged quiet until the
    // dataset opens again or onReset ends the load.
    connect(ds, &DataSet::afterClose, this, [this] { m_loading = true; });
    connect(ds, &DataSet::afterOpen, this, [this, ds] {
        m_loading = false;
        // A dataset with controls disabled is not followed; the focus catches up at a later sync.
        if (!ds->controlsDisabled())
            syncFromDataSet();
    });
    connect(ds, &DataSet::currentRowChanged, this, [this] { syncFromDataSet(); });
    // Browse or Inactive means the edit ended: the cell editor is closed, and a sorted view sorts
    // again because the posted values may move the row.
    connect(ds, &DataSet::stateChanged, this, [this](DataSetState s) {
        if (s == DataSetState::Browse || s == DataSetState::Inactive) {
            closeEditor();
            if (!m_proxy->keys().isEmpty())
                m_proxy->resort();
            // A posted row that no longer matches goes.
            if (s == DataSetState::Browse && m_filter->mode() == GridFilter::Mode::Local &&
                m_filter->criteria().isActive() && !m_filter->criteria().isEmpty())
                m_filter->refilter();
        }
        // Every state change, not only the end of an edit, moves the focus to the dataset's row,
        // repaints the cells and tells rowsChanged.
        syncFromDataSet();
        m_view->viewport()->update();
        Q_EMIT rowsChanged();
    });
}

void GridController::onReset()
{
    const DataSet *ds = dataSet();
    // The reset of a close comes before the close is told; the one of an open ends the load.
    m_loading = m_loading && !(ds && ds->isActive());
    // Default columns are made (or kept) before they are put on the header, so applyColumns sees
    // the current fields.
    ensureDefaultColumns();
    applyColumns();
    // A grouping set while the fields were not there (or of fields that went) follows them.
    if (groupedSections() != m_group->groupColumns())
        applyGrouping();
    else
        applySorting(false);
    // After a reset the view has no valid current row, so it is put back on the dataset's row.
    syncFromDataSet();
    Q_EMIT rowsChanged();
}

// --- the focused row and the cursor ----------------------------------------------------------

void GridController::onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // m_syncing marks a move made by syncFromDataSet itself; handling it here would send the
    // dataset back to where it came from.
    if (m_syncing || m_model->isChanging() || m_loading)
        return;
    DataSet *ds = dataSet();
    // Group rows and group footers are not dataset rows, so only the focus is told.
    if (current.isValid() && rowOf(current) < 0) {
        // A group row or a group footer: the dataset stays where it is.
        tellFocus();
        return;
    }
    // Only a move to another row moves the dataset; a move between cells of the same row just
    // tells the focus.
    if (ds && ds->isActive() && !ds->forwardOnly() && current.isValid() &&
        (!previous.isValid() || current.row() != previous.row())) {
        // A value the field refused keeps its row: its editor opens again with the text.
        if (m_refusedCell.isValid() && m_refusedCell.row() != current.row()) {
            m_refused = true;
            syncFromDataSet();
            return;
        }
        // A row without an id (0), or the row the dataset is already on, needs no move.
        const qint64 id = current.data(db::DataSetModel::RowIdRole).toLongLong();
        // Leaving a row posts it; a post that fails (its error shown) keeps the row focused
        // and in its edit state.
        if (id != 0 && id != ds->rowId() && !guarded([&] { ds->gotoRowId(id); }))
            m_refused = true;
        // When the move failed, this puts the view's current index back on the row the dataset
        // kept.
        syncFromDataSet();
        return;
    }
    tellFocus();
}

void GridController::editorRefused(const QModelIndex &index, const QString &text)
{
    // The cell is kept as a persistent index, so it follows its row when rows move and turns
    // invalid if the row goes.
    m_refusedCell = index;
    m_refusedText = text;
    // The reopen waits one turn of the event loop, so the closing of the refused editor finishes
    // before a new editor opens on the cell.
    QTimer::singleShot(0, this, [this] { reopenRefused(); });
}

void GridController::reopenRefused()
{
    const QModelIndex cell = m_refusedCell;
    // Cleared before setCurrentIndex below, so onViewCurrentChanged does not treat this move as
    // leaving a refused cell.
    m_refusedCell = QPersistentModelIndex();
    // The row of the refused cell was removed in the meantime; nothing is reopened.
    if (!cell.isValid())
        return;
    m_view->setCurrentIndex(cell);
    m_view->edit(cell);
    // Only a line edit gets the refused text back; other editors open with the field's value.
    if (auto *edit = qobject_cast<QLineEdit *>(m_view->indexWidget(cell))) {
        edit->setText(m_refusedText);
        edit->setFocus();
    }
}

// The view selects the row the user clicked or moved to after telling the new current row: when
// the move was refused, the selection goes back to the row that kept the focus.
void GridController::settleSelection()
{
    if (!m_refused)
        return;
    // Reset first, so each refusal settles the selection once.
    m_refused = false;
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
}

QItemSelectionModel::SelectionFlags GridController::moveFlags(const QModelIndex &from) const
{
    // Example with multi-select: selected rows {3} and a move from row 3 follow the focus
    // (ClearAndSelect). Selected rows {3, 5} give NoUpdate and keep the user's choice.
    const auto rows = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    if (!m_multiSelect)
        return rows;
    // The selection follows the focus unless it holds rows the user chose besides the
    // focused one.
    const QList<int> selected = selectedViewRows();
    if (selected.isEmpty() || (selected.size() == 1 && from.isValid() && selected[0] == from.row()))
        return rows;
    return QItemSelectionModel::NoUpdate;
}

void GridController::syncFromDataSet()
{
    const DataSet *ds = dataSet();
    // During a load or a change of the model, the view's rows do not match the dataset's, so the
    // focus is not moved.
    if (m_loading || m_model->isChanging())
        return;
    // A forward-only dataset has no row to find in the view; recNo below 0 means no current
    // record.
    if (ds && ds->isActive() && !ds->forwardOnly() && ds->recNo() >= 0) {
        const QModelIndex current = m_view->currentIndex();
        // The focus stays in the current column; with no current cell it goes to the leftmost
        // shown section.
        const int section = current.isValid() ? current.column() : firstVisibleSection();
        const QModelIndex sorted =
            m_proxy->mapFromSource(m_model->index(ds->recNo(), std::max(0, section)));
        // viewIndex maps the sorted row into the model the view shows (sort or group proxy); an
        // invalid result, e.g. a filtered-out row, leaves the focus where it is.
        const QModelIndex target = viewIndex(sorted.row(), sorted.column());
        if (target.isValid() && target != current) {
            // m_syncing is set around the move, so onViewCurrentChanged does not send the dataset
            // to the row it is already on.
            m_syncing = true;
            m_view->selectionModel()->setCurrentIndex(target, moveFlags(current));
            m_syncing = false;
        }
    }
    tellFocus();
}

void GridController::tellFocus()
{
    // A move of the user's or the code's ends the incremental search.
    if (!m_searching)
        m_searchText.clear();
    const qint64 id = focusedRowId();
    GridColumn *col = focusedColumn();
    // Each signal fires only on a real change and carries the old and the new value, so moves
    // within the same row tell no focusedRecordChanged.
    if (id != m_toldRowId) {
        const qint64 was = m_toldRowId;
        m_toldRowId = id;
        Q_EMIT focusedRecordChanged(was, id);
    }
    if (col != m_toldColumn) {
        GridColumn *was = m_toldColumn;
        m_toldColumn = col;
        Q_EMIT focusedItemChanged(was, col);
    }
}

// --- columns ---------------------------------------------------------------------------------

GridColumn *GridController::column(int position) const
{
    // Out-of-range positions, negative ones included, give null rather than failing.
    return position >= 0 && position < columnCount() ? m_columns[size_t(position)] : nullptr;
}

QList<GridColumn *> GridController::columns() const
{
    return QList<GridColumn *>(m_columns.begin(), m_columns.end());
}

QList<GridColumn *> GridController::visibleColumns() const
{
    QList<GridColumn *> out;
    // A visible column counts only while its field has a header section, so columns on fields
    // missing from the open dataset are left out.
    for (GridColumn *c : m_columns)
        if (c->visible() && sectionOf(c) >= 0)
            out << c;
    return out;
}

QList<GridColumn *> GridController::shownColumns() const
{
    QList<GridColumn *> out;
    for (GridColumn *c : visibleColumns())
        if (c->groupIndex() < 0)
            out << c;
    return out;
}

GridColumn *GridController::columnByName(const QString &name) const
{
    // Matches the column's object name, made unique by uniqueColumnName, not its field name; the
    // case is ignored.
    for (GridColumn *c : m_columns)
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

GridColumn *GridController::columnById(int id) const
{
    for (GridColumn *c : m_columns)
        if (c->id() == id)
            return c;
    return nullptr;
}

GridColumn *GridController::columnByFieldName(const QString &fieldName) const
{
    // The first column on the field wins when several show it; the case is ignored.
    for (GridColumn *c : m_columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

GridColumn *GridController::makeColumn(const QString &fieldName, bool isDefault)
{
    auto *c = new GridColumn(this, fieldName);
    c->m_default = isDefault;
    // Ids come from a counter that only rises, so the id of a removed column is never given again.
    c->m_id = m_nextColumnId++;
    c->setObjectName(uniqueColumnName(fieldName));
    // Without a field in the open dataset the column keeps its default width. Example: a text
    // field of size 40 is clamped to 25 chars; with an average char width of 7 it gets max(caption
    // width + 24, 183).
    if (const Field *f = c->field()) {
        const QFontMetrics fm(m_view->font());
        int chars = 10;
        if (db::isTextKind(f->dataType()))
            chars = std::clamp(f->size(), 4, 25);
        else if (db::isDateKind(f->dataType()))
            chars = 16;
        c->m_width =
            std::max(fm.horizontalAdvance(c->caption()) + 24, fm.averageCharWidth() * chars + 8);
    }
    m_columns.push_back(c);
    return c;
}

GridColumn *GridController::addColumn(const QString &fieldName)
{
    // The first designed column replaces the default columns made from the fields.
    if (hasDefaultColumns())
        clearColumns();
    GridColumn *c = makeColumn(fieldName, false);
    applyColumns();
    Q_EMIT columnsChanged();
    return c;
}

void GridController::removeColumn(GridColumn *column)
{
    const auto at = std::find(m_columns.begin(), m_columns.end(), column);
    if (at == m_columns.end())
        return;
    // Read before the delete; only a sorted or grouped column changes the sort keys when it goes.
    const bool sorted = column->sortOrder() != SortOrder::None || column->groupIndex() >= 0;
    m_columns.erase(at);
    m_grouping.removeAll(QPointer<GridColumn>(column));
    // m_sectionColumns still points at the deleted column until applyColumns rebuilds it on the
    // next line.
    delete column;
    applyColumns();
    if (sorted)
        applyGrouping();
    Q_EMIT columnsChanged();
}

void GridController::clearColumns()
{
    // Moved out and then cleared, so m_columns is empty for certain while the old columns are
    // deleted.
    const std::vector<GridColumn *> old = std::move(m_columns);
    m_columns.clear();
    qDeleteAll(old);
    applyColumns();
    Q_EMIT columnsChanged();
}

void GridController::createColumnsFromFields()
{
    // Unlike the default columns, these count as designed: they stay over a change of the fields.
    clearColumns();
    const DataSet *ds = dataSet();
    if (ds && ds->isActive())
        for (int i = 0; i < ds->fieldCount(); ++i)
            if (ds->fields(i)->visible)
                makeColumn(ds->fields(i)->fieldName(), false);
    applyColumns();
    Q_EMIT columnsChanged();
}

bool GridController::hasDefaultColumns() const
{
    // Judged by the first column alone; addColumn clears the defaults before a designed column is
    // added, so the two kinds do not mix.
    return !m_columns.empty() && m_columns.front()->m_default;
}

// A view without designed columns shows the visible fields; those columns are made again only
// when the fields change, so their widths and positions stay over a reopen.
void GridController::ensureDefaultColumns()
{
    // Designed columns are never replaced here.
    if (!m_columns.empty() && !hasDefaultColumns())
        return;
    const DataSet *ds = dataSet();
    QStringList want;
    if (ds && ds->isActive())
        for (int i = 0; i < ds->fieldCount(); ++i)
            if (ds->fields(i)->visible)
                want << ds->fields(i)->fieldName();
    QStringList have;
    for (const GridColumn *c : m_columns)
        have << c->fieldName();
    // A closed dataset (no fields) keeps the old defaults with their widths; the same field list
    // keeps them too.
    if (want.isEmpty() || want == have)
        return;
    const std::vector<GridColumn *> old = std::move(m_columns);
    m_columns.clear();
    qDeleteAll(old);
    for (const QString &name : want)
        makeColumn(name, true);
    Q_EMIT columnsChanged();
}

GridColumn *GridController::columnAt(int section) const
{
    // Section numbers are the model's column numbers, so a section maps to its column, or to null
    // where no column shows that field.
    return section >= 0 && section < int(m_sectionColumns.size())
               ? m_sectionColumns[size_t(section)]
               : nullptr;
}

int GridController::sectionOf(const GridColumn *column) const
{
    for (size_t i = 0; i < m_sectionColumns.size(); ++i)
        if (m_sectionColumns[i] == column)
            return int(i);
    return -1;
}

int GridController::firstVisibleSection() const
{
    // Walks the sections in their shown order and returns the logical index of the first one not
    // hidden; 0 when every one is hidden.
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(logical))
            return logical;
    }
    return 0;
}

void GridController::columnChanged(GridColumn *column, bool layout)
{
    // A layout change (visibility, width, position) goes through the header; anything else only
    // needs a repaint.
    if (layout)
        applyColumns();
    else
        repaint();
    Q_UNUSED(column);
}

// Puts the columns on the header: a section per field, shown in the columns' order with their
// visibility and widths; fields without a column are hidden after them.
void GridController::applyColumns()
{
    // Header signals caused by the moves and resizes below come back while m_applying is set and
    // are ignored.
    if (m_applying)
        return;
    m_applying = true;
    const int sections = m_model->columnCount();
    // One slot per field of the model; every slot starts without a column.
    m_sectionColumns.assign(size_t(std::max(0, sections)), nullptr);
    std::vector<int> order;
    const DataSet *ds = dataSet();
    for (GridColumn *c : m_columns) {
        const Field *f = ds && ds->isActive() ? ds->findField(c->fieldName()) : nullptr;
        // A column whose field is missing, beyond the sections, or already taken by an earlier
        // column gets no section; the first column on a field wins.
        if (!f || f->index() >= sections || m_sectionColumns[size_t(f->index())])
            continue;
        m_sectionColumns[size_t(f->index())] = c;
        order.push_back(f->index());
    }
    // Fields without a column go behind the columns, in field order; they are hidden below.
    for (int s = 0; s < sections; ++s)
        if (!m_sectionColumns[size_t(s)])
            order.push_back(s);
    // Example: order [2, 0, 1] moves section 2 to visual 0 first; the later moves work on the
    // order left by the earlier ones.
    for (int visual = 0; visual < int(order.size()); ++visual) {
        const int now = m_header->visualIndex(order[size_t(visual)]);
        if (now != visual && now >= 0)
            m_header->moveSection(now, visual);
    }
    for (int s = 0; s < sections; ++s) {
        const GridColumn *c = m_sectionColumns[size_t(s)];
        // Grouped columns are hidden because their values show in the group rows.
        m_header->setSectionHidden(s, !c || !c->visible() || c->groupIndex() >= 0);
    }
    // Reset before applyWidths, which sets and clears m_applying itself.
    m_applying = false;
    applyWidths();
    // The filter row's editors follow the new sections' places and widths.
    filterRow()->layoutEditors();
    repaint();
}

void GridController::applyWidths()
{
    m_applying = true;
    const QList<GridColumn *> shown = shownColumns();
    int total = 0;
    for (const GridColumn *c : shown)
        total += c->width();
    const int room = m_view->viewport()->width();
    int used = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const GridColumn *c = shown[i];
        int w = c->width();
        if (m_autoWidth && total > 0 && room > 0) {
            // Example with widths 100, 50, 50 and room 400: total 200 gives 200 and 100, and the
            // last takes 400 − 300 = 100, so rounding never leaves a gap. Each width is at least
            // 8.
            w = i + 1 == shown.size() ? std::max(8, room - used)
                                      : std::max(8, int(qint64(c->width()) * room / total));
            used += w;
        }
        // Shown columns come from visibleColumns, so each has a section here.
        m_header->resizeSection(sectionOf(c), w);
    }
    m_applying = false;
}

// The user moved a section: the columns take the header's order.
void GridController::readSectionOrder()
{
    // Columns without a section sort to the end; stable_sort keeps their order among themselves.
    std::stable_sort(m_columns.begin(), m_columns.end(), [this](GridColumn *a, GridColumn *b) {
        const int sa = sectionOf(a), sb = sectionOf(b);
        const int va = sa < 0 ? INT_MAX : m_header->visualIndex(sa);
        const int vb = sb < 0 ? INT_MAX : m_header->visualIndex(sb);
        return va < vb;
    });
    Q_EMIT columnsChanged();
}

void GridController::setColumnAutoWidth(bool on)
{
    if (on == m_autoWidth)
        return;
    m_autoWidth = on;
    // Under auto-width the columns fit the viewport, so the view is scrolled back to its left
    // edge.
    m_view->horizontalScrollBar()->setValue(0);
    applyWidths();
}

void GridController::viewResized()
{
    // Only auto-width depends on the viewport's width; designed widths stay as they are.
    if (m_autoWidth)
        applyWidths();
}

// --- sorting ---------------------------------------------------------------------------------

QList<SortItem> GridController::sorting() const
{
    QList<GridColumn *> sorted;
    for (GridColumn *c : m_columns)
        if (c->sortOrder() != SortOrder::None)
            sorted << c;
    // Columns are ordered by their sort index; stable_sort keeps the columns' order where indexes
    // are equal.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](GridColumn *a, GridColumn *b) { return a->sortIndex() < b->sortIndex(); });
    QList<SortItem> out;
    for (const GridColumn *c : sorted) {
        const Field *f = c->field();
        // A column with no field in the open dataset gives the Unknown kind.
        out << SortItem{c->fieldName(), c->sortOrder(), f ? f->dataType() : db::FieldKind::Unknown};
    }
    return out;
}

void GridController::setSorting(const QList<SortItem> &items)
{
    // Every column leaves the sorting first, so columns not in items end up unsorted.
    for (GridColumn *c : m_columns) {
        c->m_sortOrder = SortOrder::None;
        c->m_sortIndex = -1;
    }
    int next = 0;
    for (const SortItem &item : items) {
        GridColumn *c = columnByFieldName(item.fieldName);
        // Unknown fields, None orders and a second entry for the same column are skipped; the
        // indexes stay in a row from 0 without gaps.
        if (!c || item.order == SortOrder::None || c->m_sortOrder != SortOrder::None)
            continue;
        c->m_sortOrder = item.order;
        c->m_sortIndex = next++;
    }
    applySorting(true);
}

// Header clicks: a click sorts by that column alone (again: the other way), Shift adds it to
// the sorting (or turns it), Ctrl takes it out.
void GridController::titleClicked(int section, Qt::KeyboardModifiers modifiers)
{
    GridColumn *col = columnAt(section);
    if (!col)
        return;
    // Told even when the view does not sort on clicks.
    Q_EMIT titleClick(col);
    if (m_sortMode == SortMode::None)
        return;
    QList<SortItem> items = sorting();
    const auto at = std::find_if(items.begin(), items.end(), [col](const SortItem &s) {
        return s.fieldName.compare(col->fieldName(), Qt::CaseInsensitive) == 0;
    });
    const auto turned = [](SortOrder o) {
        return o == SortOrder::Asc ? SortOrder::Desc : SortOrder::Asc;
    };
    // Example with sorting A asc, B desc: a click on B gives B asc alone; Shift on C gives A asc,
    // B desc, C asc; Ctrl on A gives B desc.
    if (modifiers & Qt::ControlModifier) {
        if (at != items.end())
            items.erase(at);
    } else if (modifiers & Qt::ShiftModifier) {
        if (at != items.end())
            at->order = turned(at->order);
        else
            items << SortItem{col->fieldName(), SortOrder::Asc};
    } else {
        const SortOrder order = at != items.end() ? turned(at->order) : SortOrder::Asc;
        items = {SortItem{col->fieldName(), order}};
    }
    setSorting(items);
}

void GridController::setSortMode(SortMode mode)
{
    m_sortMode = mode;
    // Applied without sortingChanged, since the items themselves did not change.
    applySorting(false);
}

void GridController::applySorting(bool tell)
{
    QList<SortProxy::Key> keys;
    const QList<SortItem> items = sorting();
    // Grouped columns first (groups in their values' order), then the view's sort.
    for (const GridColumn *c : groupedColumns())
        if (sectionOf(c) >= 0)
            keys << SortProxy::Key{sectionOf(c),
                                   c->sortOrder() == SortOrder::Desc ? SortOrder::Desc
                                                                     : SortOrder::Asc};
    // Only local sorting adds the view's columns; grouped columns are left out here as they lead
    // already.
    if (m_sortMode == SortMode::Local)
        for (const SortItem &s : items)
            if (const GridColumn *c = columnByFieldName(s.fieldName);
                c && sectionOf(c) >= 0 && c->groupIndex() < 0)
                keys << SortProxy::Key{sectionOf(c), s.order};
    // The same keys are sorted again rather than set, since the data under them may have changed.
    if (keys == m_proxy->keys())
        m_proxy->resort();
    else
        m_proxy->setKeys(keys);
    m_header->viewport()->update();
    if (tell)
        Q_EMIT sortingChanged(items);
}

// --- styles ----------------------------------------------------------------------------------

void GridController::watchStyle(GridStyle *style)
{
    // UniqueConnection keeps a style that is assigned to several parts, or again, from repainting
    // more than once per change.
    if (style)
        connect(style, &GridStyle::changed, this, &GridController::repaint, Qt::UniqueConnection);
}

void GridController::assignStyle(QPointer<GridStyle> &slot, GridStyle *style)
{
    slot = style;
    watchStyle(style);
    repaint();
}

void GridController::setContentStyle(GridStyle *style)
{
    assignStyle(m_contentStyle, style);
}

void GridController::setContentOddStyle(GridStyle *style)
{
    assignStyle(m_oddStyle, style);
}

void GridController::setContentEvenStyle(GridStyle *style)
{
    assignStyle(m_evenStyle, style);
}

void GridController::setHeaderStyle(GridStyle *style)
{
    assignStyle(m_headerStyle, style);
}

void GridController::setStyleSheet(GridStyleSheet *sheet)
{
    // Setting the same sheet again does nothing, so its connection is not made twice.
    if (m_styleSheet == sheet)
        return;
    if (m_styleSheet)
        disconnect(m_styleSheet, &GridStyleSheet::changed, this, &GridController::repaint);
    m_styleSheet = sheet;
    if (sheet)
        connect(sheet, &GridStyleSheet::changed, this, &GridController::repaint);
    repaint();
}

GridStyle *GridController::styleOf(StylePart part) const
{
    GridStyle *own = nullptr;
    switch (part) {
    case StylePart::Background: own = m_bandStyles[int(Band::Background)]; break;
    case StylePart::Content: own = m_contentStyle; break;
    case StylePart::ContentOdd: own = m_oddStyle; break;
    case StylePart::ContentEven: own = m_evenStyle; break;
    case StylePart::Header: own = m_headerStyle; break;
    case StylePart::Group: own = m_bandStyles[int(Band::Group)]; break;
    case StylePart::Footer: own = m_bandStyles[int(Band::Footer)]; break;
    case StylePart::GroupFooter: own = m_bandStyles[int(Band::GroupFooter)]; break;
    }
    // A style set on the view wins over the sheet's; with neither the result is null.
    return own || !m_styleSheet ? own : m_styleSheet->style(part);
}

StyleValues GridController::bandStyle(Band band) const
{
    // Indexed by the Band value, so the parts must stay in the order of Band's values.
    static constexpr StylePart parts[] = {StylePart::Background, StylePart::Group,
                                          StylePart::Footer, StylePart::GroupFooter};
    return partStyle(parts[int(band)]);
}

StyleValues GridController::cellStyle(int row, const GridColumn *column) const
{
    StyleValues s = partStyle(StylePart::Content);
    // Rows count from 1 here: row 0 takes ContentOdd, row 1 ContentEven. Each layer goes over the
    // one below: content, then odd/even, then the column's own.
    s = partStyle((row + 1) % 2 ? StylePart::ContentOdd : StylePart::ContentEven).over(s);
    if (column)
        s = column->effectiveContent().over(s);
    return s;
}

StyleValues GridController::titleStyle(const GridColumn *column) const
{
    const StyleValues view = partStyle(StylePart::Header);
    // Without a column (e.g. a header area past the last section) the view's header style stands
    // alone.
    return column ? column->effectiveTitle().over(view) : view;
}

void GridController::repaint()
{
    m_view->viewport()->update();
    m_header->viewport()->update();
    // The footer bar is optional; the cells and the header are always repainted.
    if (m_footerBar)
        m_footerBar->update();
}

QList<ui::TextSlot> GridController::textSlots()
{
    // The setters run later, possibly after the controller is gone; the QPointer makes them do
    // nothing then.
    QPointer<GridController> self(this);
    ui::TextSlot empty{ui::TextSlotKind::Caption,
                       QStringLiteral("emptyText"),
                       {m_emptyText},
                       [self](const QStringList &t) {
                           // An empty translation list leaves the text as it is.
                           if (self && !t.isEmpty())
                               self->setEmptyText(t.first());
                       }};
    ui::TextSlot newItem{ui::TextSlotKind::Caption,
                         QStringLiteral("newItemRowText"),
                         {m_newItemRowText},
                         [self](const QStringList &t) {
                             if (self && !t.isEmpty())
                                 self->setNewItemRowText(t.first());
                         }};
    FilterRow *row = filterRow();
    ui::TextSlot info{ui::TextSlotKind::InfoText,
                      QStringLiteral("filterRowInfoText"),
                      {row->infoText()},
                      [self](const QStringList &t) {
                          if (self && !t.isEmpty())
                              self->filterRow()->setInfoText(t.first());
                      }};
    QList<ui::TextSlot> out;
    // Only texts that are set are offered for translation.
    if (!m_emptyText.isEmpty())
        out << empty;
    if (!row->infoText().isEmpty())
        out << info;
    if (!m_newItemRowText.isEmpty())
        out << newItem;
    return out;
}

} // namespace nv::grid
