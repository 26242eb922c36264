/*
 * Builds the plain data grid: a table view whose vertical header is replaced by an indicator that
 * paints each row's mark from the controller. The indicator repaints when the focused record or
 * the rows change. Options form a flag set. setOptions pushes every flag to the controller, the
 * headers and the palette, and setOption goes through it, so any single change reapplies all the
 * flags.
 */
#include "platform/grid/views/db_grid.h"

#include "platform/db/dataset.h"
#include "platform/ui/data_aware.h"

#include <QPainter>

namespace nv::grid
{

namespace
{
// The indicator column: the focused row's mark by the dataset's state (browse, edit, insert).
class IndicatorHeader : public QHeaderView
{
public:
    explicit IndicatorHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        // A fixed column 14 pixels wide holds only the mark.
        setFixedWidth(14);
    }

    void setController(GridController *controller) { m_controller = controller; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        // The section is drawn as a plain header first, and the mark is drawn on top of it.
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        // The logical section index is passed to the controller as the row. With no controller
        // set, the section stays blank.
        const QString mark = m_controller ? m_controller->indicatorOf(logicalIndex) : QString();
        if (!mark.isEmpty()) {
            painter->save();
            painter->setPen(palette().color(QPalette::ButtonText));
            QFont f = font();
            // The mark uses three quarters of the font size but never less than 5 points: a
            // 6-point font gives 5 points, a 12-point font gives 9.
            f.setPointSizeF(std::max(5.0, f.pointSizeF() * 0.75));
            painter->setFont(f);
            painter->drawText(rect, Qt::AlignCenter, mark);
            painter->restore();
        }
    }

private:
    GridController *m_controller = nullptr;
};
} // namespace

DBGrid::DBGrid(QWidget *parent) : GridView(parent)
{
    ui::markDataAware(this, QStringLiteral("DBGrid"));
    setHorizontalHeader(m_header);
    auto *indicator = new IndicatorHeader(this);
    setVerticalHeader(indicator);
    makeController(GridController::ViewKind::PlainGrid);
    // The indicator receives the controller only after makeController creates it. Until then,
    // paintSection draws no mark.
    indicator->setController(m_controller);
    // Rows are six pixels taller than the font's line height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setWordWrap(false);
    connect(m_controller, &GridController::focusedRecordChanged, indicator,
            [indicator] { indicator->viewport()->update(); });
    connect(m_controller, &GridController::rowsChanged, indicator,
            [indicator] { indicator->viewport()->update(); });
    // The defaults go through setOptions so that the controller, the headers and the palette all
    // take them at once.
    setOptions(Editing | Titles | Indicator | ColumnResize | ColLines | RowLines | ConfirmDelete |
               CancelOnExit);
}

void DBGrid::setOptions(Options options)
{
    m_options = options;
    m_controller->setEditing(options.testFlag(Editing));
    m_controller->setConfirmDelete(options.testFlag(ConfirmDelete));
    m_controller->setCancelOnExit(options.testFlag(CancelOnExit));
    m_controller->setMultiSelect(options.testFlag(MultiSelect));
    horizontalHeader()->setVisible(options.testFlag(Titles));
    verticalHeader()->setVisible(options.testFlag(Indicator));
    horizontalHeader()->setSectionResizeMode(
        options.testFlag(ColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    // Either line flag turns on the whole grid; the two flags are not drawn separately.
    setShowGrid(options.testFlag(ColLines) || options.testFlag(RowLines));
    applySelectionPalette();
}

void DBGrid::setOption(Option option, bool on)
{
    // Clearing a flag masks it out with its complement.
    setOptions(on ? (m_options | option) : (m_options & ~Options(option)));
}

bool DBGrid::isReadOnly() const
{
    return m_controller->readOnly();
}

void DBGrid::setReadOnly(bool on)
{
    m_controller->setReadOnly(on);
}

// Without focus the selection shows as it does with focus when AlwaysShowSelection is on.
void DBGrid::applySelectionPalette()
{
    QPalette p = palette();
    const QPalette base = parentWidget() ? parentWidget()->palette() : QPalette();
    // With AlwaysShowSelection on, the inactive highlight colours are copied from the active
    // group. With it off, they come from the parent's inactive colours (or the default palette's),
    // which undoes an earlier copy.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role,
                   testOption(AlwaysShowSelection) ? p.color(QPalette::Active, role)
                                                   : base.color(QPalette::Inactive, role));
    setPalette(p);
}

} // namespace nv::grid
