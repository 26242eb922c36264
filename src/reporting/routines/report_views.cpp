// The report grid views: made over a server-mode source or a query, their columns refreshed
// from the data, and released.
#include "reporting/routines/report_sql.h"

#include "platform/db/server_mode_dataset.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/server_mode_view.h"
#include "reporting/routines/report_sql_internal.h"

namespace nv::reporting
{

namespace
{
// Set on the view when it is made, so the view counts as server-mode even before any source is
// attached.
const char *const serverModeMark = "nvReportServerMode";
// On the data source a data-bound view was made with, which goes with the view: the view.
const char *const ownSourceMark = "nvReportSourceOf";

// True only for the data source that CreateDBTableView stamped with this very view.
bool isOwnSource(const grid::DataSource *source, const grid::TableView *view)
{
    return source && source->property(ownSourceMark).value<QObject *>() == view;
}

// Ends what showServerMode tied between the view and the source.
void untie(grid::GridController *c, db::ServerModeDataSet *ds)
{
    // Connections are cut both ways, from the controller, its filter and its summary to the
    // dataset and back. A dataset that has been detached then no longer follows the view's sort,
    // filter or footer.
    QObject::disconnect(c, nullptr, ds, nullptr);
    QObject::disconnect(c->filter(), nullptr, ds, nullptr);
    QObject::disconnect(c->summary(), nullptr, ds, nullptr);
    QObject::disconnect(ds, nullptr, c, nullptr);
}

void removeUnbound(grid::TableView *view)
{
    grid::GridController *c = view->controller();
    const db::DataSet *ds = c->dataSet();
    // While the data is closed nothing is removed, since columns cannot then be matched to fields.
    if (!ds || !ds->isActive())
        return;
    // Runs from the last index down, so removing a column does not shift the ones still to visit.
    for (int i = c->columnCount() - 1; i >= 0; --i)
        if (grid::GridColumn *col = c->column(i); !col->field())
            c->removeColumn(col);
}
} // namespace

void ApplyReportViewDefaults(grid::GridController *Template)
{
    // The filter row is shown too, and editing, inserting and deleting are switched off.
    Template->filterRow()->setVisible(true);
    Template->setFooterVisible(true);
    Template->setIncrementalSearch(true);
    Template->setFocusCellOnTab(true);
    Template->setFocusCellOnCycle(true);
    Template->setQuickCustomization(true);
    Template->setColumnMoving(true);
    Template->setMultiSelect(true);
    Template->setEditing(false);
    Template->setInserting(false);
    Template->setDeleting(false);
}

void ApplyReportNavigatorDefaults(grid::GridNavigator *Navigator)
{
    Navigator->setVisible(true);
    Navigator->setInfoPanelVisible(true);
    Navigator->setInfoMask(QStringLiteral("[RecordIndex] / [RecordCount]"));
    for (int b : {grid::GridNavigator::Delete, grid::GridNavigator::Edit, grid::GridNavigator::Post,
                  grid::GridNavigator::Cancel, grid::GridNavigator::SaveBookmark,
                  grid::GridNavigator::GotoBookmark})
        Navigator->setButtonVisible(b, false);
}

grid::TableView *CreateServerModeView(QWidget *Owner)
{
    auto *view = new grid::TableView(Owner);
    view->setProperty(serverModeMark, true);
    return view;
}

grid::TableView *CreateServerModeViewFor(QWidget *Owner, db::ServerModeDataSet *Source)
{
    grid::TableView *view = CreateServerModeView(Owner);
    SetServerModeSource(view, Source);
    return view;
}

void SetServerModeSource(grid::TableView *View, db::ServerModeDataSet *Source)
{
    grid::GridController *c = View->controller();
    grid::DataSource *old = c->dataSource();
    auto *current = old ? qobject_cast<db::ServerModeDataSet *>(old->dataSet()) : nullptr;
    // Attaching the source already shown does nothing; a null source always goes on to detach.
    if (Source && current == Source)
        return;
    // The controller lets go of the data source before it is untied and deleted, so it never holds
    // a freed source.
    c->setDataSource(nullptr);
    if (current)
        untie(c, current);
    // The data source is the view's own; the dataset stays the caller's.
    if (old && old->parent() == View)
        delete old;
    if (!Source)
        return;
    // The new data source is a child of the view, so the next detach or the view's deletion frees
    // it.
    c->setDataSource(new grid::DataSource(Source, View));
    grid::showServerMode(c, Source);
}

grid::TableView *CreateDBTableView(QWidget *Owner, db::DataSet *Query)
{
    auto *view = new grid::TableView(Owner);
    // The source is a child of the owner, not the view, so deleting the view alone leaves it.
    // FreeGridView finds it by the mark and frees it.
    auto *source = new grid::DataSource(Query, Owner);
    source->setProperty(ownSourceMark, QVariant::fromValue<QObject *>(view));
    view->controller()->setDataSource(source);
    return view;
}

bool IsServerModeView(const grid::TableView *View)
{
    if (!View)
        return false;
    if (View->property(serverModeMark).toBool())
        return true;
    // A view made another way still counts when its dataset is server-mode.
    return qobject_cast<db::ServerModeDataSet *>(View->controller()->dataSet()) != nullptr;
}

void RefreshGridColumns(grid::TableView *View)
{
    if (!View)
        return;
    {
        internal::ViewUpdate update(View);
        grid::GridController *c = View->controller();
        // Columns are made the view's own before adding, or the first added column would drop the
        // generated ones.
        internal::ownColumns(c);
        if (const db::DataSet *ds = c->dataSet(); ds && ds->isActive())
            for (int i = 0; i < ds->fieldCount(); ++i) {
                const db::Field *f = ds->fields(i);
                if (c->columnByFieldName(f->fieldName()))
                    continue;
                c->addColumn(f->fieldName())->setVisible(f->visible);
            }
    }
    // Unbound columns are removed after the update scope ends, so the view paints again before the
    // removal.
    if (IsServerModeView(View))
        RemoveUnboundServerModeColumns(View);
    else
        RemoveUnboundDBColumns(View);
}

void RemoveUnboundServerModeColumns(grid::TableView *View)
{
    if (View)
        removeUnbound(View);
}

void RemoveUnboundDBColumns(grid::TableView *View)
{
    if (View)
        removeUnbound(View);
}

void FreeGridView(grid::TableView *&View)
{
    if (!View)
        return;
    {
        // The update scope closes before the view is deleted, since its destructor still uses the
        // view.
        internal::ViewUpdate update(View);
        grid::GridController *c = View->controller();
        if (IsServerModeView(View)) {
            SetServerModeSource(View, nullptr);
        } else {
            grid::DataSource *source = c->dataSource();
            c->setDataSource(nullptr);
            if (isOwnSource(source, View))
                delete source;
        }
    }
    delete View;
    View = nullptr;
}

} // namespace nv::reporting
