/*
 * Draws and edits the grid's cells for GridController, turning each column's editor kind into a
 * widget and moving values between that widget and the dataset model. View indexes are mapped to
 * dataset model indexes by sourceOf before any read or write, and writes go through the model's
 * writeCell only when the new value differs from the old one. Cell text comes from the column's
 * display format, from its own list source or from the field's display text. Check-box columns get
 * no editor: they are drawn and toggled here. The controller's onEditKeyDown, onRowStyle and
 * onCellPaint hooks are called from key filtering, style setup and painting, with one-based row
 * numbers.
 */
#include "platform/grid/controller/grid_delegate.h"

#include "platform/db/dataset_model.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/editors/edit_mask.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/model/grid_log.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/text/formats.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeEdit>

namespace nv::grid
{

using db::DataSetModel;
using db::Field;

GridDelegate::GridDelegate(GridController *controller)
    : QStyledItemDelegate(controller), m_controller(controller)
{
}

GridColumn *GridDelegate::columnOf(const QModelIndex &index) const
{
    return m_controller->columnAt(index.column());
}

QModelIndex GridDelegate::sourceOf(const QModelIndex &index) const
{
    // Indexes that are already on the dataset model pass through; view indexes are mapped by the
    // controller.
    return index.model() == m_controller->model() ? index : m_controller->modelIndex(index);
}

// --- editors ---------------------------------------------------------------------------------

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
    GridColumn *col = columnOf(index);
    const Field *f = col ? col->field() : nullptr;
    // Columns without a field get no editor.
    if (!f)
        return nullptr;
    QWidget *editor = nullptr;
    switch (col->effectiveEditorKind()) {
    case EditorKind::CheckBox:
        // Check boxes are toggled in editorEvent, so no editor widget is made for them.
        return nullptr;
    case EditorKind::LookupCombo: {
        auto *combo = new LookupCombo(parent);
        combo->setHeaderVisible(false);
        combo->setListSource(col->editorListSource());
        combo->setKeyFieldNames(col->editorKeyFieldNames());
        combo->setListFieldNames(col->editorListFieldNames());
        editor = combo;
        break;
    }
    case EditorKind::Date:
        editor = new EmptyableDateEdit(parent);
        break;
    case EditorKind::Time: {
        auto *time = new QTimeEdit(parent);
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        editor = time;
        break;
    }
    case EditorKind::Currency: {
        auto *edit = new QLineEdit(parent);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setFrame(false);
        editor = edit;
        break;
    }
    case EditorKind::Auto:
    case EditorKind::Text: {
        QLineEdit *edit = nullptr;
        if (col->buttonVisible()) {
            auto *be = new ButtonEdit(parent);
            be->addButton(QStringLiteral("…"));
            // The QPointer is checked before emitting, in case the column is gone by the time the
            // button is clicked.
            QPointer<GridColumn> column(col);
            connect(be, &ButtonEdit::buttonClicked, col, [column] {
                if (column)
                    Q_EMIT column->buttonClicked(column);
            });
            edit = be;
        } else {
            edit = new QLineEdit(parent);
        }
        // The column's own mask wins over the field's. Without either, text fields are capped at
        // the field size; for example, a text field of size 30 accepts 30 characters.
        const QString mask = col->editMask().isEmpty() ? f->editMask : col->editMask();
        if (!mask.isEmpty())
            setPlatformMask(edit, mask);
        else if (db::isTextKind(f->dataType()) && f->size() > 0)
            edit->setMaxLength(f->size());
        edit->setFrame(false);
        editor = edit;
        break;
    }
    }
    // Fills its background so the cell's painted text does not show through the editor.
    editor->setAutoFillBackground(true);
    return editor;
}

// The value the lookup combo edits: the key fields of a lookup field (a list for several), or
// the field's own value.
QVariant GridDelegate::editorValueOf(const GridColumn *column, const QModelIndex &source) const
{
    const Field *f = column->field();
    // A field that is not a lookup edits its own value.
    if (!f->lookup)
        return source.data(Qt::EditRole);
    QVariantList values;
    const QStringList keys = Field::nameList(f->keyFields);
    // Each key field is read from the same record. An unknown key name adds a null entry, so
    // positions stay aligned with the key list; one key gives a plain value and two keys give a
    // two-item list.
    for (const QString &k : keys) {
        const Field *kf = f->dataSet()->findField(k);
        values << (kf ? source.sibling(source.row(), kf->index()).data(Qt::EditRole) : QVariant());
    }
    return values.size() == 1 ? values.first() : QVariant(values);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const GridColumn *col = columnOf(index);
    if (!col || !col->field())
        return;
    const QModelIndex src = sourceOf(index);
    // The editor's type chooses how the value is loaded; line edits, including the button edit,
    // get the model's edit text rather than the raw value.
    if (auto *combo = qobject_cast<LookupCombo *>(editor)) {
        combo->setEditValue(editorValueOf(col, src));
    } else if (auto *date = dynamic_cast<EmptyableDateEdit *>(editor)) {
        const QVariant v = src.data(Qt::EditRole);
        // A null value loads an invalid date; otherwise only the date part is used.
        date->setValue(v.isNull() ? QDate() : v.toDateTime().date());
    } else if (auto *time = qobject_cast<QTimeEdit *>(editor)) {
        const QVariant v = src.data(Qt::EditRole);
        // A null value shows as midnight.
        time->setTime(v.isNull() ? QTime(0, 0) : v.toDateTime().time());
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(src.data(DataSetModel::EditTextRole).toString());
    }
}

void GridDelegate::writeEditor(QWidget *editor, const QModelIndex &index) const
{
    const GridColumn *col = columnOf(index);
    const Field *f = col ? col->field() : nullptr;
    if (!f)
        return;
    DataSetModel *model = m_controller->model();
    const QModelIndex src = sourceOf(index);
    // The old value decides whether anything is written, so an editor left unchanged writes
    // nothing.
    const QVariant old = src.data(Qt::EditRole);
    if (auto *combo = qobject_cast<LookupCombo *>(editor)) {
        if (combo->editValue() != editorValueOf(col, src))
            model->writeCell(src, combo->editValue());
    } else if (auto *date = dynamic_cast<EmptyableDateEdit *>(editor)) {
        const QDate d = date->value();
        // The time of day the field held stays when only the date is edited.
        const QVariant v =
            d.isValid()
                ? QVariant(QDateTime(d, old.isNull() ? QTime(0, 0) : old.toDateTime().time()))
                : QVariant();
        if (!db::sameValue(f->dataType(), v, old))
            model->writeCell(src, v);
    } else if (auto *time = qobject_cast<QTimeEdit *>(editor)) {
        // A time edit on an empty cell takes its day from timeOnlyDate; otherwise the record's own
        // day is kept.
        const QDate day = old.isNull() ? timeOnlyDate() : old.toDateTime().date();
        const QVariant v = QDateTime(day, time->time());
        if (!db::sameValue(f->dataType(), v, old))
            model->writeCell(src, v);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // Text is compared and written in EditTextRole, the same role setEditorData loaded it
        // from.
        const QString text = editedValue(edit);
        if (text != src.data(DataSetModel::EditTextRole).toString())
            model->writeCell(src, text, DataSetModel::EditTextRole);
    }
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                const QModelIndex &index) const
{
    // When guarded reports a failed write, a line edit's rejected text is handed to the
    // controller.
    if (!guarded([&] { writeEditor(editor, index); }))
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            m_controller->editorRefused(index, edit->text());
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Every key press in an editor is first offered to the onEditKeyDown hook, together with the
    // focused column.
    if (event->type() == QEvent::KeyPress && m_controller->onEditKeyDown) {
        auto *ke = static_cast<QKeyEvent *>(event);
        int key = ke->key();
        auto *editor = qobject_cast<QWidget *>(object);
        guarded([&] {
            m_controller->onEditKeyDown(m_controller->focusedColumn(), editor, key,
                                        ke->modifiers());
        });
        // A hook that sets key to 0 consumes the press, and the event stops here.
        if (key == 0)
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// --- drawing ---------------------------------------------------------------------------------

// The text of a column's own list for a key: the first list field of the row whose key fields
// hold it; the key itself when no row does.
QString GridDelegate::listText(const GridColumn *column, const QVariant &key) const
{
    const DataSource *source = column->listSource();
    const db::DataSet *list = source ? source->dataSet() : nullptr;
    const QStringList keys = Field::nameList(column->keyFieldNames());
    const QStringList shown = Field::nameList(column->listFieldNames());
    // The lookup needs an active list, exactly one key field and at least one list field;
    // otherwise the field's own display text is shown.
    if (!list || !list->isActive() || keys.size() != 1 || shown.isEmpty())
        return column->field()->displayTextOf(key);
    const Field *kf = list->findField(keys.first());
    const Field *sf = list->findField(shown.first());
    if (!kf || !sf)
        return column->field()->displayTextOf(key);
    // A linear scan over the list's records; the key is coerced to the key field's type before
    // each comparison.
    for (int r = 0; r < list->recordCount(); ++r)
        if (db::sameValue(kf->dataType(), list->fieldValue(r, kf->index()),
                          db::Field::coerce(kf->dataType(), key)))
            return sf->displayTextOf(list->fieldValue(r, sf->index()));
    return {};
}

QString GridDelegate::cellText(const QModelIndex &index) const
{
    const GridColumn *col = columnOf(index);
    const Field *f = col ? col->field() : nullptr;
    if (!f)
        return index.data(Qt::DisplayRole).toString();
    const QVariant v = sourceOf(index).data(Qt::EditRole);
    const QString &format = col->displayFormat();
    // Currency columns whose pattern holds 0 or # (for example "#,##0.00") are formatted as
    // floats; any other pattern is logged and the field's plain display text is used.
    if (col->editorKind() == EditorKind::Currency && !v.isNull() && !format.isEmpty()) {
        if (format.contains(u'0') || format.contains(u'#'))
            return fmt::formatFloat(format, v.toDouble());
        qCWarning(lcGrid) << "display format" << format << "cannot be read";
        return f->displayTextOf(v, QString());
    }
    // A column with its own list source, on a field that is not a lookup, shows the list's text
    // for the key; a null key shows nothing.
    if (col->listSource() && !f->lookup)
        return v.isNull() ? QString() : listText(col, v);
    // The column's format, or the dataset model's display text.
    return format.isEmpty() ? f->displayTextOf(v) : f->displayTextOf(v, format);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base class fills in default text and check state first; for columns with a field these
    // are then overridden.
    QStyledItemDelegate::initStyleOption(option, index);
    GridColumn *col = columnOf(index);
    if (col && col->field()) {
        option->text = cellText(index);
        if (col->alignment())
            option->displayAlignment = col->alignment();
        if (col->effectiveEditorKind() != EditorKind::CheckBox)
            option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    }
    const int row = m_controller->rowOf(index);
    // The controller's cell style is applied after the column settings and before the hook, so the
    // hook's changes come last.
    applyStyle(*option, m_controller->cellStyle(row, col));
    if (m_controller->onRowStyle) {
        // No box may open while the view paints; a failing hook is logged and skipped.
        try {
            // Rows are passed one-based, so a non-record row (-1) arrives as 0.
            m_controller->onRowStyle(*option, row + 1, col);
        } catch (const std::exception &e) {
            qCWarning(lcGrid) << "row style:" << e.what();
        }
    }
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    GridColumn *col = columnOf(index);
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    bool done = false;
    if (m_controller->onCellPaint) {
        // The hook gets a copy with the cell text and styles already applied, and sets done to
        // take over the drawing.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        try {
            m_controller->onCellPaint(painter, opt, m_controller->rowOf(index) + 1, col, done);
        } catch (const std::exception &e) {
            qCWarning(lcGrid) << "cell paint:" << e.what();
        }
    }
    // When the hook is done, only the grid lines are drawn after it.
    if (done) {
    } else if (col && col->field() && col->effectiveEditorKind() == EditorKind::CheckBox) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Text and the base check indicator are dropped, so only the background panel and one
        // centred indicator get drawn.
        opt.text.clear();
        opt.features &=
            ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
        QStyleOptionViewItem check = opt;
        const int size = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, w);
        // The indicator is a square of the style's indicator width, centred in the cell.
        check.rect = QRect(0, 0, size, size);
        check.rect.moveCenter(opt.rect.center());
        check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        // The checked state comes from the column's checkedValue of the model value, not from the
        // check state role.
        check.state |= col->checkedValue(sourceOf(index).data(Qt::EditRole)) ? QStyle::State_On
                                                                              : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, w);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    // Lines on each cell's right and bottom edges only, so neighbouring cells share a single line.
    if (m_gridLines) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const GridColumn *col = columnOf(index);
    if (!col || !col->field() || col->effectiveEditorKind() != EditorKind::CheckBox)
        return false;
    bool toggle = false;
    // A left-button release inside the cell, or Space or Select, toggles the box.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(event);
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    }
    // Returning false leaves every other event, and any cell that cannot be edited, to the view.
    if (!toggle || !m_controller->canEdit(index))
        return false;
    const QModelIndex src = sourceOf(index);
    const bool now = col->checkedValue(src.data(Qt::EditRole));
    guarded([&] {
        // Boolean fields are written through the check state role; other types get the column's
        // value for the new state.
        if (col->field()->dataType() == db::FieldKind::Boolean)
            m_controller->model()->writeCell(src, now ? Qt::Unchecked : Qt::Checked,
                                             Qt::CheckStateRole);
        else
            m_controller->model()->writeCell(src, col->checkValueFor(!now));
    });
    return true;
}

} // namespace nv::grid
