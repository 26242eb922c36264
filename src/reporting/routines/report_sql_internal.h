#pragma once
// What the report routines' files share: the update brackets of a view.
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/db/dataset_field.h"
#include "platform/db/field_kind.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/views/table_view.h"

namespace nv::reporting::internal
{

// The editor classes a layout names (the grid's own class names).
inline constexpr QLatin1String kTextClass("TcxTextEditProperties");
inline constexpr QLatin1String kCurrencyClass("TcxCurrencyEditProperties");
inline constexpr QLatin1String kDateClass("TcxDateEditProperties");
inline constexpr QLatin1String kLookupClass("TcxLookupComboBoxProperties");
inline constexpr QLatin1String kCheckBoxClass("TcxCheckBoxProperties");

// A view's update: no painting and one summary change at the end, closed however the scope
// ends.
class ViewUpdate
{
public:
    explicit ViewUpdate(grid::TableView *view) : m_view(view), m_painted(view->updatesEnabled())
    {
        m_view->setUpdatesEnabled(false);
        m_view->controller()->summary()->beginUpdate();
    }
    ~ViewUpdate()
    {
        m_view->controller()->summary()->endUpdate();
        m_view->setUpdatesEnabled(m_painted);
    }
    ViewUpdate(const ViewUpdate &) = delete;
    ViewUpdate &operator=(const ViewUpdate &) = delete;

private:
    grid::TableView *m_view;
    bool m_painted;
};

// The columns the view made from the fields because it had none become columns of its own,
// so that adding one does not drop them.
inline void ownColumns(grid::GridController *c)
{
    if (c->hasDefaultColumns())
        c->createColumnsFromFields();
}

// The platform's ordinal of a column's horizontal alignment: left 0, right 1, centre 2 (by
// the field's kind when the column sets none).
inline int alignmentOrdinal(const grid::GridColumn *col)
{
    Qt::Alignment a = col->properties().alignment;
    if (!a)
        a = col->alignment();
    if (!a) {
        const db::Field *f = col->field();
        const bool number =
            f && (db::isIntegerKind(f->dataType()) || db::isFloatKind(f->dataType()));
        a = number ? Qt::AlignRight : Qt::AlignLeft;
    }
    if (a & Qt::AlignHCenter)
        return 2;
    return a & Qt::AlignRight ? 1 : 0;
}

} // namespace nv::reporting::internal
