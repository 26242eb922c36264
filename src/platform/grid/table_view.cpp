/*
 * Sets up the table view as a flat tree and builds the grid control that stacks the view above its
 * navigator. The left and right keys move to the controller's neighbouring visible column instead
 * of scrolling.
 */
#include "platform/grid/table_view.h"

#include "platform/grid/navigator.h"
#include "platform/ui/data_aware.h"

#include <QVBoxLayout>

namespace nv::grid
{

TableView::TableView(QWidget *parent) : GridView(parent)
{
    ui::markDataAware(this, QStringLiteral("TableView"));
    setHeader(m_header);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setIndentation(0);
    makeController(GridController::ViewKind::TableView);
}

// Left and right move between the visible columns (a flat tree would scroll instead).
QModelIndex TableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action == MoveLeft || action == MoveRight) {
        const QModelIndex side =
            m_controller->sideIndex(currentIndex(), action == MoveLeft ? -1 : 1);
        // At the first or last visible column there is no side index, so the current index is
        // returned and the cursor stays where it is.
        return side.isValid() ? side : currentIndex();
    }
    return QTreeView::moveCursor(action, modifiers);
}

GridControl::GridControl(QWidget *parent)
    : QWidget(parent), m_view(new TableView(this)), m_navigator(new GridNavigator(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_navigator);
    // Through friendship, the control gives the view its navigator and binds the navigator to the
    // view's controller. The navigator starts hidden.
    m_view->m_navigator = m_navigator;
    m_navigator->setController(m_view->controller());
    m_navigator->hide();
}

} // namespace nv::grid
