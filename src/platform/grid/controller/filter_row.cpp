/*
 * Runs a strip of per-column editors, drawn in the header's viewport below the titles, through
 * which the user puts one condition per column into the root of the grid's filter. Each column has
 * a slot holding its editor, the properties and editor kind it was made with, the field's data
 * type and whether its last commit failed. refresh makes and drops editors as columns or
 * properties change, and layoutEditors places them over their sections. conditionOf turns an
 * editor's value into a condition, and commitEditor writes it into a copy of the criteria and
 * hands that to the filter, either on each change or when the focus leaves, depending on the apply
 * mode. Filter changes come back through syncFromFilter and showCondition, which set the editors
 * under m_syncing so that showing a condition never commits it again. Focus is tracked in
 * m_focused and m_focusedColumn and reported through tellFocus; keys arrive through the event
 * filter on the editors and through handleViewKey from the view.
 */
#include "platform/grid/controller/filter_row.h"

#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/editors/edit_mask.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/grid/model/grid_log.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimeEdit>

namespace nv::grid
{

using db::Field;
using db::FieldKind;

namespace
{
// Text and memo fields filter by a prefix LIKE rather than by equality.
bool isTextField(FieldKind kind)
{
    return db::isTextKind(kind) || db::isMemoKind(kind);
}

// The values two conditions compare by (the column does not count).
bool sameCondition(const std::optional<FilterCondition> &a, const FilterCondition *b)
{
    // Two absent conditions are the same; one absent and one present differ.
    if (!a || !b)
        return !a && !b;
    // Compares the operator and both values only, so a condition with a different displayValue or
    // column still counts as the same.
    return a->op == b->op && a->value == b->value && a->value2 == b->value2;
}
} // namespace

FilterRow::FilterRow(GridHeader *header) : QObject(header), m_header(header)
{
    setObjectName(QStringLiteral("filterRow"));
    // Hears every focus change in the application; focusChanged ignores those that involve none of
    // the row's editors.
    connect(qApp, &QApplication::focusChanged, this, &FilterRow::focusChanged);
}

// Until attach runs m_controller is null, and refresh, focus, showEditor and the other guarded
// methods do nothing.
void FilterRow::attach(GridController *controller)
{
    m_controller = controller;
    connect(controller, &GridController::columnsChanged, this, &FilterRow::refresh);
    connect(controller->filter(), &GridFilter::changed, this, &FilterRow::syncFromFilter);
    connect(m_header, &QHeaderView::sectionResized, this, &FilterRow::layoutEditors);
    connect(m_header, &QHeaderView::sectionMoved, this, &FilterRow::layoutEditors);
    connect(m_header, &QHeaderView::sectionCountChanged, this, &FilterRow::refresh);
    connect(m_header, &QHeaderView::geometriesChanged, this, &FilterRow::layoutEditors);
    // Scrolling horizontally moves the sections, so the editors are placed again.
    connect(controller->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &FilterRow::layoutEditors);
}

// --- shown or not ----------------------------------------------------------------------------

void FilterRow::setVisible(bool on)
{
    // Hiding calls leave first, so the focus goes back to the data rows before refresh drops every
    // editor.
    if (on == m_visible)
        return;
    m_visible = on;
    if (!on)
        leave();
    refresh();
    Q_EMIT heightChanged();
}

int FilterRow::height() const
{
    return m_header->fontMetrics().height() + 8;
}

void FilterRow::setInfoText(const QString &text)
{
    m_infoText = text;
    m_header->viewport()->update();
}

// True when no editor holds a value and none is marked invalid; a slot whose editor has gone
// counts as empty, because editorValue then returns null.
bool FilterRow::holdsNothing() const
{
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it)
        if (it->invalid || !editorValue(it.key()).isNull())
            return false;
    return true;
}

bool FilterRow::infoTextShown() const
{
    // The info text takes the place of the editors only while the row is visible, unfocused and
    // empty; a value or an invalid mark keeps the editors shown.
    return m_visible && !m_focused && holdsNothing();
}

// The editors show while the row holds something or is focused; otherwise the info text.
void FilterRow::updateShown()
{
    // layoutEditors sets each editor's visibility from infoTextShown, and the viewport repaint
    // draws or clears the info text.
    layoutEditors();
    m_header->viewport()->update();
}

// --- editors ---------------------------------------------------------------------------------

FilterEditorProperties FilterRow::propertiesFor(GridColumn *column) const
{
    // The column's own mask is used first; the field's mask is used only when the column has none.
    FilterEditorProperties p;
    p.editMask = column->editMask();
    if (p.editMask.isEmpty() && column->field())
        p.editMask = column->field()->editMask;
    if (onGetPropertiesForEdit) {
        try {
            // If the handler throws, the throw is logged and the properties as filled so far are
            // kept, so building the row goes on.
            onGetPropertiesForEdit(column, p);
        } catch (const std::exception &e) {
            qCWarning(lcGrid) << "filter editor properties:" << e.what();
        }
    }
    return p;
}

FilterEditorProperties FilterRow::editorProperties(const GridColumn *column) const
{
    const auto it = m_slots.constFind(const_cast<GridColumn *>(column));
    return it == m_slots.cend() ? FilterEditorProperties{} : it->properties;
}

QWidget *FilterRow::makeEditor(GridColumn *column, const FilterEditorProperties &p)
{
    QWidget *parent = m_header->viewport();
    // Auto defers to the column's editor kind, the same rule refresh uses when it compares slots.
    const EditorKind kind = p.kind == EditorKind::Auto ? column->effectiveEditorKind() : p.kind;
    const Field *f = column->field();
    QWidget *editor = nullptr;
    switch (kind) {
    case EditorKind::LookupCombo: {
        auto *combo = new LookupCombo(parent);
        combo->setHeaderVisible(false);
        combo->setListSource(column->editorListSource());
        combo->setKeyFieldNames(column->editorKeyFieldNames());
        combo->setListFieldNames(column->editorListFieldNames());
        // Without incremental search, eventFilter swallows the typed characters of this combo.
        if (!p.incrementalSearch)
            combo->installEventFilter(this);
        connect(combo, &LookupComboBase::editValueChanged, this,
                [this, column] { editorChanged(column); });
        editor = combo;
        break;
    }
    case EditorKind::Date: {
        auto *date = new EmptyableDateEdit(parent);
        connect(date, &QDateEdit::dateChanged, this, [this, column] { editorChanged(column); });
        editor = date;
        break;
    }
    case EditorKind::Time: {
        auto *time = new QTimeEdit(parent);
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        connect(time, &QTimeEdit::timeChanged, this, [this, column] { editorChanged(column); });
        editor = time;
        break;
    }
    case EditorKind::CheckBox: {
        auto *combo = new QComboBox(parent);
        // Item 0 is the empty choice meaning no condition, item 1 is true and item 2 is false, the
        // order setEditorValue relies on; the texts come from the field's displayValues split at
        // ";", with True and False when parts are missing.
        const QStringList shown = f ? f->displayValues.split(u';') : QStringList();
        combo->addItem(QString());
        combo->addItem(shown.value(0, QStringLiteral("True")), true);
        combo->addItem(shown.value(1, QStringLiteral("False")), false);
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, column] { editorChanged(column); });
        editor = combo;
        break;
    }
    // Currency and text get a plain line edit, and so does Auto when the column's own effective
    // kind is Auto.
    case EditorKind::Currency:
    case EditorKind::Auto:
    case EditorKind::Text: {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (!p.editMask.isEmpty())
            setPlatformMask(edit, p.editMask);
        // textEdited, unlike textChanged, fires only for user edits, so setText from
        // setEditorValue does not arrive here.
        connect(edit, &QLineEdit::textEdited, this, [this, column] { editorChanged(column); });
        editor = edit;
        break;
    }
    }
    editor->setObjectName(QStringLiteral("filter_") + column->fieldName());
    editor->setAutoFillBackground(true);
    // The filter goes on the editor and on each child it has now, so keys typed into an inner part
    // of a combo or date edit also reach eventFilter.
    editor->installEventFilter(this);
    for (QWidget *inner : editor->findChildren<QWidget *>())
        inner->installEventFilter(this);
    // Stays hidden until layoutEditors places it over its section.
    editor->hide();
    return editor;
}

// An editor may go while its own key or focus handling runs (a handler reopening the list).
static void dropEditor(QWidget *editor)
{
    // deleteLater rather than delete, so an editor whose own handler caused the drop is freed only
    // after that handler returns; hiding first takes it off the screen at once.
    if (!editor)
        return;
    editor->hide();
    editor->deleteLater();
}

// A column's slot, made on first use; it goes with its column, so no slot outlives the column
// it names (the controller may free its columns before the header says so).
FilterRow::Slot &FilterRow::slotOf(GridColumn *column)
{
    // Once per column, however often its slot is dropped and made again.
    connect(column, &QObject::destroyed, this, &FilterRow::columnDestroyed, Qt::UniqueConnection);
    // operator[] creates an empty slot when the column has none yet.
    return m_slots[column];
}

// The column is half gone: its address is compared, never followed.
void FilterRow::columnDestroyed(QObject *column)
{
    // The search is by address because the key cannot be dereferenced; the map is keyed by column,
    // so there is at most one slot to erase.
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it)
        if (static_cast<QObject *>(it.key()) == column) {
            dropEditor(it->editor);
            m_slots.erase(it);
            return;
        }
}

// Makes the editors of the columns again whose field or properties changed; drops those of
// columns gone. While the dataset is closed (no field) a column keeps its editor, so one
// being typed in stays through the reopen of a list.
void FilterRow::refresh()
{
    if (!m_controller)
        return;
    const QList<GridColumn *> columns = m_controller->columns();
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        // Hiding the row drops every slot, so showing it again makes every editor afresh.
        if (!columns.contains(it.key()) || !m_visible) {
            dropEditor(it->editor);
            it = m_slots.erase(it);
        } else {
            ++it;
        }
    }
    if (m_visible) {
        for (GridColumn *c : columns) {
            const Field *f = c->field();
            // A column without a field keeps its slot and editor untouched.
            if (!f)
                continue;
            const FilterEditorProperties p = propertiesFor(c);
            Slot &slot = slotOf(c);
            const EditorKind kind = p.kind == EditorKind::Auto ? c->effectiveEditorKind() : p.kind;
            // The editor is kept when its properties, the field's data type and the editor kind
            // are all unchanged; a change in any of them rebuilds it.
            if (slot.editor && slot.properties == p && slot.kind == f->dataType() &&
                slot.editorKind == kind)
                continue;
            // The focus is noted before the old editor goes, so the new editor can take it over
            // after layout.
            const bool hadFocus = slot.editor && slot.editor->hasFocus();
            dropEditor(slot.editor);
            slot.editor = makeEditor(c, p);
            slot.properties = p;
            slot.kind = f->dataType();
            slot.editorKind = kind;
            // A rebuilt editor starts without an invalid mark and shows the filter's current
            // condition for its column.
            slot.invalid = false;
            showCondition(c);
            if (hadFocus)
                m_pendingFocus = c;
        }
    }
    updateShown();
    // The pending focus is given only once its column has an editor again; otherwise it waits for
    // a later refresh.
    if (GridColumn *c = m_pendingFocus; c && editor(c)) {
        m_pendingFocus = nullptr;
        editor(c)->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *FilterRow::editor(const GridColumn *column) const
{
    const auto it = m_slots.constFind(const_cast<GridColumn *>(column));
    return it == m_slots.cend() ? nullptr : it->editor.data();
}

GridColumn *FilterRow::columnOfEditor(const QWidget *w) const
{
    // Walks up through the parents, so focus on an inner child of an editor still finds the
    // column; null when no widget on the way is an editor.
    for (; w; w = w->parentWidget())
        for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it)
            if (it->editor == w)
                return it.key();
    return nullptr;
}

GridColumn *FilterRow::columnOfSection(int section) const
{
    return m_controller ? m_controller->columnAt(section) : nullptr;
}

void FilterRow::layoutEditors()
{
    // While the dataset is closed (its fields gone) the editors stay where they are, so the
    // one being typed in keeps the focus through a reopen.
    if (!m_controller || m_controller->isLoading() || m_controller->model()->columnCount() == 0)
        return;
    // One decision for all editors: the row is visible and not showing the info text.
    const bool shown = m_visible && !infoTextShown();
    const int top = m_header->titleRowHeight();
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        QWidget *e = it->editor;
        if (!e || !it.key()->field())
            continue;
        const int section = m_controller->sectionOf(it.key());
        // A column that has no section or whose section is hidden keeps its editor but hides it.
        if (section < 0 || m_header->isSectionHidden(section)) {
            e->hide();
            continue;
        }
        // sectionViewportPosition follows horizontal scrolling, which is why a scroll bar change
        // also triggers this layout.
        e->setGeometry(m_header->sectionViewportPosition(section), top,
                       m_header->sectionSize(section) - 1, height() - 1);
        e->setVisible(shown);
    }
}

// --- values ----------------------------------------------------------------------------------

QVariant FilterRow::editorValue(const GridColumn *column) const
{
    // Each kind of editor maps its own empty state to a null QVariant, so null always means no
    // condition.
    QWidget *e = editor(column);
    if (auto *combo = qobject_cast<LookupCombo *>(e))
        return combo->editValue();
    if (auto *date = dynamic_cast<EmptyableDateEdit *>(e)) {
        const QDate d = date->value();
        // An invalid date, the empty state of the emptyable edit, gives null.
        return d.isValid() ? QVariant(d) : QVariant();
    }
    if (auto *time = qobject_cast<QTimeEdit *>(e))
        return time->time() == QTime(0, 0) ? QVariant() : QVariant(time->time());
    // The empty first item has no data and gives null; the others give true or false.
    if (auto *combo = qobject_cast<QComboBox *>(e))
        return combo->currentData();
    if (auto *edit = qobject_cast<QLineEdit *>(e)) {
        const QString text = editedValue(edit);
        // An empty text means no condition.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return {};
}

void FilterRow::setEditorValue(const GridColumn *column, const QVariant &value)
{
    QWidget *e = editor(column);
    if (!e)
        return;
    // m_syncing is saved and restored, so a call made during a sync leaves it set for the caller,
    // and only a call made outside any sync goes on to editorChanged.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    if (auto *combo = qobject_cast<LookupCombo *>(e)) {
        combo->setEditValue(value);
    } else if (auto *date = dynamic_cast<EmptyableDateEdit *>(e)) {
        date->setValue(value.isNull() ? QDate() : value.toDate());
    } else if (auto *time = qobject_cast<QTimeEdit *>(e)) {
        time->setTime(value.isNull()
                          ? QTime(0, 0)
                          : (value.typeId() == QMetaType::QTime ? value.toTime()
                                                                : value.toDateTime().time()));
    } else if (auto *combo = qobject_cast<QComboBox *>(e)) {
        combo->setCurrentIndex(value.isNull() ? 0 : (value.toBool() ? 1 : 2));
    } else if (auto *edit = qobject_cast<QLineEdit *>(e)) {
        edit->setText(value.isNull() ? QString() : value.toString());
    }
    m_syncing = wasSyncing;
    // A direct call acts like a user edit and commits in the Immediately mode.
    if (!m_syncing)
        editorChanged(const_cast<GridColumn *>(column));
    updateShown();
}

// Builds the condition the column would put at the root of the filter; nullopt when the editor is
// empty or the column has no field.
std::optional<FilterCondition> FilterRow::conditionOf(GridColumn *column) const
{
    const QVariant v = editorValue(column);
    const Field *f = column->field();
    if (v.isNull() || !f)
        return std::nullopt;
    FilterCondition c;
    c.column = column;
    c.fieldName = column->fieldName();
    c.op = FilterOperator::Equal;
    QWidget *e = editor(column);
    if (auto *combo = qobject_cast<LookupCombo *>(e)) {
        // A lookup field filters by the text it shows, a column's own list by the key.
        c.displayValue = combo->currentText();
        // For a lookup field the value stored is the combo's shown text; for a column's own list
        // it is the key from editValue.
        c.value = f->lookup ? QVariant(combo->currentText()) : v;
    } else if (v.typeId() == QMetaType::QDate) {
        // A date becomes midnight of that day, which valueText shows as the bare date.
        c.value = QDateTime(v.toDate(), QTime(0, 0));
    } else if (v.typeId() == QMetaType::QTime) {
        // A time is put on timeOnlyDate(), the date valueText recognises as a time column's.
        c.value = QDateTime(timeOnlyDate(), v.toTime());
    } else if (v.typeId() == QMetaType::Bool) {
        c.value = v;
    } else if (isTextField(f->dataType())) {
        QString text = v.toString();
        if (!text.endsWith(filterWildcard))
            text += filterWildcard;
        c.op = FilterOperator::Like;
        c.value = text;
    } else {
        // commitEditor catches the throw and marks the editor invalid; a null result means no
        // condition.
        c.value = Field::coerce(f->dataType(), v); // throws for a text of no value
        if (c.value.isNull())
            return std::nullopt;
    }
    return c;
}

// The editor shows the column's condition at the root of the filter (nothing without one).
void FilterRow::showCondition(GridColumn *column)
{
    if (!m_controller)
        return;
    // Only root-level conditions are looked at; a condition inside a nested list leaves the editor
    // empty.
    const FilterCondition *c =
        m_controller->filter()->criteria().root().findCondition(column->fieldName());
    QVariant v;
    if (c) {
        v = c->value;
        QWidget *e = editor(column);
        if (qobject_cast<LookupCombo *>(e)) {
            if (column->field() && column->field()->lookup)
                v = QVariant(); // a lookup text has no key to show: the combo shows nothing
        } else if (dynamic_cast<EmptyableDateEdit *>(e)) {
            // A stored value is a QDateTime at midnight, and the date editor takes only its date
            // part.
            v = v.toDateTime().date();
        } else if (qobject_cast<QLineEdit *>(e)) {
            // A value that is not a string goes through the field's own text form.
            QString t = c->value.typeId() == QMetaType::QString
                            ? c->value.toString()
                            : Field::textOf(column->field()->dataType(), c->value);
            // The wildcard added by conditionOf is stripped, so "ank%" shows again as "ank", and
            // committing it unchanged gives the same condition.
            if (c->op == FilterOperator::Like && t.endsWith(filterWildcard))
                t.chop(1);
            v = t;
        }
    }
    // Set directly rather than saved, so setEditorValue skips editorChanged and showing a
    // condition never commits it.
    m_syncing = true;
    setEditorValue(column, v);
    m_syncing = false;
}

// The filter changed (by code or by a commit): editors that do not hold their column's
// condition show it, unless they hold a text marked as no value.
void FilterRow::syncFromFilter()
{
    if (!m_controller)
        return;
    const FilterList &root = m_controller->filter()->criteria().root();
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        // An editor marked invalid keeps the rejected text the user typed instead of being
        // overwritten.
        if (it->invalid)
            continue;
        std::optional<FilterCondition> now;
        // An editor whose text cannot be parsed counts as holding no condition, so it is
        // overwritten when the filter has one for its column.
        try {
            now = conditionOf(it.key());
        } catch (const std::exception &) {
        }
        // Only editors out of step with the filter are rewritten, so one already holding the same
        // condition keeps its exact text.
        if (!sameCondition(now, root.findCondition(it.key()->fieldName())))
            showCondition(it.key());
    }
    updateShown();
}

bool FilterRow::isEditorModified(const GridColumn *column) const
{
    auto *col = const_cast<GridColumn *>(column);
    const auto it = m_slots.constFind(col);
    if (it == m_slots.cend() || !m_controller)
        return false;
    try {
        return !sameCondition(
            conditionOf(col),
            m_controller->filter()->criteria().root().findCondition(column->fieldName()));
    } catch (const std::exception &) {
        // A parse failure counts as modified, so Enter still tries the commit and marks the editor
        // invalid.
        return true;
    }
}

bool FilterRow::isEditorInvalid(const GridColumn *column) const
{
    const auto it = m_slots.constFind(const_cast<GridColumn *>(column));
    return it != m_slots.cend() && it->invalid;
}

void FilterRow::setInvalid(GridColumn *column, const QString &error)
{
    Slot &slot = slotOf(column);
    // An empty error clears the mark; the mark is set even while the slot has no editor yet.
    slot.invalid = !error.isEmpty();
    if (!slot.editor)
        return;
    if (slot.invalid) {
        QPalette p = slot.editor->palette();
        p.setColor(QPalette::Base, QColor(255, 214, 214));
        p.setColor(QPalette::Text, QColor(160, 0, 0));
        slot.editor->setPalette(p);
    } else {
        slot.editor->setPalette(QPalette());
    }
    // The error message becomes the tooltip, and clearing the mark sets an empty tooltip.
    slot.editor->setToolTip(error);
}

bool FilterRow::commitEditor(const GridColumn *column)
{
    auto *col = const_cast<GridColumn *>(column);
    if (!m_controller || !m_slots.contains(col))
        return false;
    std::optional<FilterCondition> wanted;
    try {
        wanted = conditionOf(col);
    } catch (const std::exception &e) {
        setInvalid(col, QString::fromUtf8(e.what()));
        updateShown();
        return false;
    }
    setInvalid(col, {});
    GridFilter *filter = m_controller->filter();
    // Works on a copy, so the filter gets one setCriteria call with the finished tree.
    FilterCriteria criteria = filter->criteria();
    FilterList &root = criteria.root();
    // When nothing changed there is no setCriteria call, so no changed signal and no round through
    // syncFromFilter.
    if (sameCondition(wanted, root.findCondition(col->fieldName()))) {
        updateShown();
        return true;
    }
    // In place of the column's condition, or after the others.
    const auto at = std::find_if(root.items.begin(), root.items.end(), [&](const FilterItem &i) {
        return !i.isList &&
               i.condition.fieldName.compare(col->fieldName(), Qt::CaseInsensitive) == 0;
    });
    // place equals items.size() when the field had no condition, so the new condition is appended.
    const auto place = at - root.items.begin();
    // Every root condition on the field goes, so duplicates collapse into one at the position of
    // the first.
    root.removeConditions(col->fieldName());
    if (wanted) {
        FilterItem item;
        item.condition = *wanted;
        root.items.insert(root.items.begin() + std::min<qsizetype>(place, root.items.size()), item);
    }
    // A new condition turns a deactivated filter back on; clearing the editor leaves the active
    // flag as it was.
    if (wanted)
        criteria.setActive(true);
    filter->setCriteria(criteria);
    return true;
}

void FilterRow::editorChanged(GridColumn *column)
{
    // Changes made while syncing from the filter never commit.
    if (m_syncing)
        return;
    // A text marked as no value stays marked until it is committed again.
    if (m_applyMode == ApplyMode::Immediately)
        commitEditor(column);
}

// --- focus -----------------------------------------------------------------------------------

bool FilterRow::isEditing() const
{
    // Focus on an editor or on any of its inner children counts as editing.
    return columnOfEditor(QApplication::focusWidget()) != nullptr;
}

void FilterRow::focus()
{
    if (!m_visible || !m_controller)
        return;
    m_focused = true;
    // The row keeps the column it last focused; the first time it takes the grid's focused column,
    // or else the first visible one.
    if (!m_focusedColumn) {
        GridColumn *current = m_controller->focusedColumn();
        const QList<GridColumn *> shown = m_controller->visibleColumns();
        m_focusedColumn = current ? current : shown.value(0);
    }
    // The view, not an editor, takes the focus: the row is focused as a whole, and keys reach it
    // through handleViewKey until an editor opens.
    m_controller->view()->setFocus();
    updateShown();
    m_controller->tellFocus();
}

// The data rows take the focus, in the column the row had focused.
void FilterRow::leave()
{
    if (!m_focused)
        return;
    // Read before m_focused changes, because only an editor holding the focus needs the view to
    // take the focus back.
    const bool editing = isEditing();
    m_focused = false;
    if (m_controller) {
        if (editing)
            m_controller->view()->setFocus();
        // The data rows go on in the column the row had focused.
        if (m_focusedColumn)
            m_controller->setFocusedColumn(m_focusedColumn);
        m_controller->tellFocus();
    }
    updateShown();
}

void FilterRow::setFocusedColumn(GridColumn *column)
{
    if (column == m_focusedColumn)
        return;
    const bool editing = isEditing();
    m_focusedColumn = column;
    // While an editor is open, moving to another column opens that column's editor.
    if (editing)
        showEditor();
    if (m_controller)
        m_controller->tellFocus();
}

void FilterRow::showEditor()
{
    if (!m_visible || !m_controller)
        return;
    // Falls back to the first visible column when the focused one has no editor.
    if (!m_focusedColumn || !editor(m_focusedColumn))
        m_focusedColumn = m_controller->visibleColumns().value(0);
    m_focused = true;
    updateShown();
    if (QWidget *e = editor(m_focusedColumn)) {
        e->show();
        e->setFocus(Qt::OtherFocusReason);
    }
}

void FilterRow::hideEditor()
{
    // Giving the view the focus makes focusChanged commit in the OnLeave mode; the row stays
    // focused, because the focus stayed within the grid.
    if (isEditing() && m_controller)
        m_controller->view()->setFocus();
}

// The focus went from or into an editor. Leaving for a pop-up, a menu or another window is
// not leaving it.
void FilterRow::focusChanged(QWidget *old, QWidget *now)
{
    if (!m_controller)
        return;
    GridColumn *from = columnOfEditor(old);
    GridColumn *to = columnOfEditor(now);
    // A move between the parts of one editor changes nothing.
    if (from == to)
        return;
    // Losing the focus to no widget, or while a pop-up such as a combo's list is open, does not
    // count as leaving.
    if (!now || QApplication::activePopupWidget())
        return;
    // The commit on leaving happens here, before the new column is noted.
    if (from && m_applyMode == ApplyMode::OnLeave)
        guarded([&] { commitEditor(from); });
    if (to) {
        const bool moved = to != m_focusedColumn || !m_focused;
        m_focused = true;
        m_focusedColumn = to;
        if (moved)
            m_controller->tellFocus();
    } else if (from && now != m_controller->view() && !m_controller->view()->isAncestorOf(now)) {
        // The focus left the grid altogether.
        m_focused = false;
        m_controller->tellFocus();
    }
    updateShown();
}

void FilterRow::moveEditor(GridColumn *from, int step)
{
    const QList<GridColumn *> shown = m_controller->visibleColumns();
    // indexOf gives -1 for a column that is not shown, so a step of 1 lands on the first column
    // and a step of -1 does nothing.
    const int at = int(shown.indexOf(from)) + step;
    if (at < 0 || at >= shown.size())
        return;
    m_focusedColumn = shown[at];
    showEditor();
    m_controller->tellFocus();
}

bool FilterRow::editorKey(GridColumn *column, QWidget *editor, QKeyEvent *e)
{
    int key = e->key();
    if (m_controller->onEditKeyDown) {
        guarded([&] { m_controller->onEditKeyDown(column, editor, key, e->modifiers()); });
        // A key the handler sets to 0 is taken by it, and the row does nothing more with it.
        if (key == 0)
            return true;
    }
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter commits only a changed editor, and the key is consumed either way.
        if (isEditorModified(column))
            guarded([&] { commitEditor(column); });
        return true;
    case Qt::Key_Escape:
        // Escape clears the invalid mark and restores the filter's condition before leaving the
        // editor.
        setInvalid(column, {});
        showCondition(column);
        hideEditor();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        moveEditor(column, key == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? -1 : 1);
        return true;
    case Qt::Key_Down:
        // Down leaves the row only from a plain line edit without modifiers; combos and date or
        // time edits keep Down for themselves.
        if (!qobject_cast<QLineEdit *>(editor) || mods != Qt::NoModifier)
            return false;
        if (m_applyMode == ApplyMode::OnLeave)
            guarded([&] { commitEditor(column); });
        leave();
        return true;
    default:
        return false;
    }
}

bool FilterRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    GridColumn *column = columnOfEditor(w);
    if (!column || !m_controller)
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    // A combo without incremental search takes no typed text.
    if (event->type() == QEvent::KeyPress && qobject_cast<LookupCombo *>(w) &&
        !editorProperties(column).incrementalSearch && !ke->text().isEmpty() &&
        ke->text().at(0).isPrint())
        return true;
    // Only the outermost watcher of the focus widget handles the key (the inner widgets of an
    // editor see it first).
    if (w != QApplication::focusWidget())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the row handles are not shortcuts of the window.
        const int k = ke->key();
        // Accepting the override keeps window shortcuts from taking Return, Enter and Escape, so
        // the KeyPress arrives here.
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return false;
    }
    QWidget *e = editor(column);
    return editorKey(column, e, ke);
}

// --- from the view ---------------------------------------------------------------------------

bool FilterRow::handleViewKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Works only while the row is focused as a whole with no editor open; an open editor gets its
    // keys through eventFilter.
    if (!m_visible || !m_focused || isEditing())
        return false;
    const auto mods = modifiers & ~Qt::KeypadModifier;
    const QList<GridColumn *> shown = m_controller->visibleColumns();
    // -1 when no column is shown as focused; Right then moves to index 0.
    const int at = int(shown.indexOf(m_focusedColumn.data()));
    switch (key) {
    case Qt::Key_Down:
        leave();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const int step =
            key == Qt::Key_Left || key == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? -1 : 1;
        if (at + step >= 0 && at + step < shown.size())
            setFocusedColumn(shown[at + step]);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        showEditor();
        return true;
    default:
        break;
    }
    // Only a printable character with at most Shift held opens the editor; other keys go back to
    // the view.
    if (text.isEmpty() || !text.at(0).isPrint() || (mods & ~Qt::ShiftModifier))
        return false;
    showEditor();
    // The typed character is put into a line edit only; other editors just open.
    if (auto *edit = qobject_cast<QLineEdit *>(editor(m_focusedColumn))) {
        edit->insert(text);
        editorChanged(m_focusedColumn);
    }
    return true;
}

void FilterRow::pressedAt(int x)
{
    GridColumn *column = columnOfSection(m_header->logicalIndexAt(x));
    // A press on a column with an editor moves the focus there; anywhere else, the column last
    // focused opens.
    if (column && editor(column))
        m_focusedColumn = column;
    showEditor();
    if (m_controller)
        m_controller->tellFocus();
}

} // namespace nv::grid
