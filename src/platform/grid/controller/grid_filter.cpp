/*
 * Keeps a grid view's filter criteria and decides, row by row, whether the view's dataset rows
 * pass them. setCriteria and each of the mode and matching switches end in refilter, which has the
 * controller's proxy filter again, moves the dataset cursor to a shown row when its own row went,
 * and resyncs the controller. rowMatches walks the criteria tree: listMatches folds nested lists
 * by their AND/OR logic and optional negation, and conditionMatches compares one field's value
 * with the condition's value or pair of values. Outside local mode every valid row passes and only
 * the signals run.
 */
#include "platform/grid/controller/grid_filter.h"

#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/text/turkish.h"
#include "platform/ui/guard.h"

namespace nv::grid
{

using db::DataSet;
using db::DataSetState;
using db::Field;
using db::FieldKind;

GridFilter::GridFilter(GridController *controller) : QObject(controller), m_controller(controller)
{
    setObjectName(QStringLiteral("filter"));
}

void GridFilter::setCriteria(const FilterCriteria &criteria)
{
    m_criteria = criteria;
    // beforeChange goes out after m_criteria is stored but before refilter, so a slot sees the new
    // criteria while the rows are still filtered by the old ones.
    Q_EMIT beforeChange(m_criteria, m_controller->dataSet(), m_criteria.filterText());
    // In collect mode nothing is refiltered, yet changed still fires.
    if (m_mode == Mode::Local)
        refilter();
    Q_EMIT changed();
}

void GridFilter::clear()
{
    // Criteria without a condition mean no change and no signals.
    if (m_criteria.isEmpty())
        return;
    FilterCriteria empty;
    // The active switch survives clearing; only the conditions go.
    empty.setActive(m_criteria.isActive());
    setCriteria(empty);
}

void GridFilter::setMode(Mode mode)
{
    // Leaving local mode refilters too: rowMatches then passes every row, so all rows come back.
    if (mode == m_mode)
        return;
    m_mode = mode;
    refilter();
}

void GridFilter::setCaseInsensitive(bool on)
{
    if (on == m_caseInsensitive)
        return;
    m_caseInsensitive = on;
    refilter();
}

void GridFilter::setIgnoreTimes(bool on)
{
    if (on == m_ignoreTimes)
        return;
    m_ignoreTimes = on;
    refilter();
}

bool GridFilter::rowMatches(int row) const
{
    const DataSet *ds = m_controller->dataSet();
    // A row outside the dataset, or no open dataset, never matches.
    if (!ds || !ds->isActive() || row < 0 || row >= ds->recordCount())
        return false;
    if (m_mode != Mode::Local || !m_criteria.isActive())
        return true;
    // The row the user is editing stays until it is posted.
    if (row == ds->recNo() &&
        (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert))
        return true;
    return listMatches(m_criteria.root(), row);
}

// An empty list (or nested list) is no condition at all, under NOT too.
bool GridFilter::listMatches(const FilterList &list, int row) const
{
    // For OR forms the result starts false and the first matching item makes it true; for the
    // others it starts true and the first failing item makes it false. Either way the loop stops
    // at the deciding item: OR over (false, true) stops at the second with true, and NOT OR then
    // gives false.
    const bool any = list.logic == FilterLogic::Or || list.logic == FilterLogic::NotOr;
    bool counted = false;
    bool result = !any;
    for (const FilterItem &i : list.items) {
        if (i.isList && i.list.isEmpty())
            continue;
        counted = true;
        const bool m = i.isList ? listMatches(i.list, row) : conditionMatches(i.condition, row);
        if (any ? m : !m) {
            result = any;
            break;
        }
    }
    if (!counted)
        return true;
    return isNotLogic(list.logic) ? !result : result;
}

namespace
{
bool isBlank(const QVariant &v)
{
    // A string of spaces is not blank; only null or an empty string is.
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

std::optional<QVariant> coerced(FieldKind kind, const QVariant &v)
{
    try {
        // A value the field kind cannot take throws; it becomes nullopt, which fails the
        // condition.
        return Field::coerce(kind, v);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
} // namespace

bool GridFilter::conditionMatches(const FilterCondition &c, int row) const
{
    const DataSet *ds = m_controller->dataSet();
    const Field *f = ds->findField(c.fieldName);
    // A condition on a field the dataset lacks passes every row.
    if (!f)
        return true;
    const QVariant v = ds->fieldValue(row, f->index());
    const FieldKind kind = f->dataType();
    FilterOperator op = c.op;
    if (op == FilterOperator::Equal && c.value.isNull())
        op = FilterOperator::Blank;
    else if (op == FilterOperator::NotEqual && c.value.isNull())
        op = FilterOperator::NonBlank;
    if (op == FilterOperator::Blank)
        return isBlank(v);
    if (op == FilterOperator::NonBlank)
        return !isBlank(v);
    const bool negated = op == FilterOperator::NotEqual || op == FilterOperator::NotLike ||
                         op == FilterOperator::NotBetween;
    // A blank value matches only the negated operators: on null, NOT BETWEEN 1 AND 5 is true and
    // Less is false.
    if (isBlank(v))
        return negated;

    const Qt::CaseSensitivity cs = m_caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (op == FilterOperator::Like || op == FilterOperator::NotLike ||
        op == FilterOperator::TextMatch) {
        QString pattern = c.value.toString();
        // TextMatch is a prefix match: filterWildcard is appended unless the pattern already ends
        // with it.
        if (op == FilterOperator::TextMatch && !pattern.endsWith(filterWildcard))
            pattern += filterWildcard;
        // Non-text fields are matched against the text Field::textOf gives them.
        const QString text =
            db::isTextKind(kind) || db::isMemoKind(kind) ? v.toString() : Field::textOf(kind, v);
        return turkish::like(pattern, text, QChar(), cs) != (op == FilterOperator::NotLike);
    }

    // The condition's own column comes first, else the one bound to the field; with neither,
    // timeOnly stays false.
    const GridColumn *column =
        c.column ? c.column.data() : m_controller->columnByFieldName(c.fieldName);
    const bool timeOnly = column && column->effectiveEditorKind() == EditorKind::Time;
    // Negative, zero or positive: the row's value against a value of the condition.
    auto compare = [&](const QVariant &against) -> std::optional<int> {
        if (db::isTextKind(kind) || db::isMemoKind(kind)) {
            const QString a = v.toString(), b = against.toString();
            return m_caseInsensitive ? turkish::compareNoCase(a, b) : a.compare(b);
        }
        // Non-text values are coerced to the field's kind; a failed or null coercion fails the
        // whole condition.
        const std::optional<QVariant> b = coerced(kind, against);
        if (!b || b->isNull())
            return std::nullopt;
        if (db::isDateKind(kind)) {
            const QDateTime x = v.toDateTime(), y = b->toDateTime();
            auto sign = [](auto p, auto q) { return p < q ? -1 : (q < p ? 1 : 0); };
            if (timeOnly)
                return sign(x.time(), y.time());
            // Time fields keep their full comparison even with ignoreTimes on.
            if (m_ignoreTimes && kind != FieldKind::Time)
                return sign(x.date(), y.date());
            return sign(x, y);
        }
        return compareFieldValues(kind, v, *b);
    };

    if (isPairOperator(op)) {
        // value is the low bound and value2 the high, both inclusive: 3 against 1 and 5 gives +1
        // and -1, so BETWEEN matches and NOT BETWEEN does not. A bound that fails coercion fails
        // NOT BETWEEN too.
        const std::optional<int> low = compare(c.value), high = compare(c.value2);
        if (!low || !high)
            return false;
        return (*low >= 0 && *high <= 0) != negated;
    }
    const std::optional<int> r = compare(c.value);
    if (!r)
        return false;
    switch (op) {
    case FilterOperator::Equal:
        return *r == 0;
    case FilterOperator::NotEqual:
        return *r != 0;
    case FilterOperator::Less:
        return *r < 0;
    case FilterOperator::LessEqual:
        return *r <= 0;
    case FilterOperator::Greater:
        return *r > 0;
    case FilterOperator::GreaterEqual:
        return *r >= 0;
    // Operators not handled above never match.
    default:
        return false;
    }
}

void GridFilter::refilter()
{
    SortProxy *proxy = m_controller->proxy();
    // The proxy filters first, so the mapping checks below see the new criteria.
    proxy->refilter();
    DataSet *ds = m_controller->dataSet();
    if (!ds || !ds->isActive() || ds->recNo() < 0 || proxy->rowCount() == 0)
        return;
    const int current = ds->recNo();
    db::DataSetModel *model = m_controller->model();
    // Example: shown source rows 2, 5 and 9 with the cursor on 6 pick source row 9; with the
    // cursor on 10, none is later, so the last shown row (9) is taken.
    if (!proxy->mapFromSource(model->index(current, 0)).isValid()) {
        // The first shown row after the cursor's, else the last shown.
        int target = proxy->rowCount() - 1;
        for (int r = 0; r < proxy->rowCount(); ++r)
            if (proxy->mapToSource(proxy->index(r, 0)).row() > current) {
                target = r;
                break;
            }
        const qint64 id = proxy->index(target, 0).data(db::DataSetModel::RowIdRole).toLongLong();
        // The cursor moves by row id, and the move runs inside guarded, the handler guard.
        guarded([&] { ds->gotoRowId(id); });
    }
    // The controller resyncs even when the cursor stayed, since the shown rows changed.
    m_controller->syncFromDataSet();
}

} // namespace nv::grid
