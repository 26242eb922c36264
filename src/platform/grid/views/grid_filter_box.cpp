/*
 * Shows a grid filter as a bar and lets the user switch it on or off or clear it. refresh rereads
 * the controller's filter on every filter change. The check and the button write back to the
 * filter, and its change signal then refreshes the box. of makes at most one box per grid control
 * and places it in the control's layout.
 */
#include "platform/grid/views/grid_filter_box.h"

#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/table_view.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

namespace nv::grid
{

GridFilterBox::GridFilterBox(GridController *controller, QWidget *parent)
    : QFrame(parent), m_controller(controller), m_active(new QCheckBox(this)),
      m_text(new QLabel(this)), m_clear(new QToolButton(this))
{
    setObjectName(QStringLiteral("filterBox"));
    setFrameShape(QFrame::StyledPanel);
    m_active->setObjectName(QStringLiteral("filterActive"));
    m_text->setObjectName(QStringLiteral("filterText"));
    // Plain text format makes a filter text containing angle brackets show literally.
    m_text->setTextFormat(Qt::PlainText);
    m_clear->setObjectName(QStringLiteral("filterClear"));
    m_clear->setText(QStringLiteral("X"));
    m_clear->setAutoRaise(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(m_clear);
    row->addWidget(m_active);
    row->addWidget(m_text, 1);
    // QCheckBox::clicked is emitted only by user action, so refresh setting the check does not
    // loop back into setActive.
    connect(m_active, &QCheckBox::clicked, this, &GridFilterBox::setActive);
    connect(m_clear, &QToolButton::clicked, this, &GridFilterBox::clearFilter);
    connect(controller->filter(), &GridFilter::changed, this, &GridFilterBox::refresh);
    refresh();
}

GridFilterBox *GridFilterBox::of(GridControl *control)
{
    // An existing direct child box is reused, so repeated calls never add a second box.
    if (auto *box = control->findChild<GridFilterBox *>(QString(), Qt::FindDirectChildrenOnly))
        return box;
    auto *box = new GridFilterBox(control->view()->controller(), control);
    // Under the rows, above the navigator.
    if (auto *layout = qobject_cast<QBoxLayout *>(control->layout()))
        layout->insertWidget(layout->indexOf(control->view()) + 1, box);
    return box;
}

void GridFilterBox::setMode(Mode mode)
{
    m_mode = mode;
    refresh();
}

QString GridFilterBox::text() const
{
    return m_text->text();
}

void GridFilterBox::refresh()
{
    const FilterCriteria &criteria = m_controller->filter()->criteria();
    m_text->setText(criteria.filterText());
    m_active->setChecked(criteria.isActive());
    // Never always hides the box. NonEmpty shows it while a condition exists, even when the
    // criteria are switched off.
    const bool shown = m_mode == Mode::Always || (m_mode == Mode::NonEmpty && !criteria.isEmpty());
    setVisible(shown);
}

void GridFilterBox::setActive(bool on)
{
    FilterCriteria criteria = m_controller->filter()->criteria();
    // An unchanged flag returns early, so the filter emits no needless change.
    if (criteria.isActive() == on)
        return;
    criteria.setActive(on);
    m_controller->filter()->setCriteria(criteria);
}

void GridFilterBox::clearFilter()
{
    m_controller->filter()->clear();
    refresh();
}

} // namespace nv::grid
