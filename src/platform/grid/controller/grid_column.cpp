/*
 * Holds a grid column's settings and reports every change to its owning GridController through
 * columnChanged. The flag passed along is true for changes that affect layout (field name,
 * visibility, width, order). The field is looked up by name in the owner's data set only while the
 * data set is active. The caption, the editor kind and the lookup list are worked out from the
 * column's own settings and then the field's. setProperties fills the editor settings from a
 * properties record whose class name picks the editor kind.
 */
#include "platform/grid/controller/grid_column.h"

#include "platform/db/dataset.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/model/grid_log.h"

namespace nv::grid
{

using db::FieldKind;

GridColumn::GridColumn(GridController *owner, const QString &fieldName)
    : QObject(owner), m_owner(owner), m_fieldName(fieldName)
{
}

void GridColumn::setFieldName(const QString &name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    // The object name comes from the owner's uniqueColumnName, so it may differ from the field
    // name.
    setObjectName(m_owner->uniqueColumnName(name));
    changed(true);
}

db::Field *GridColumn::field() const
{
    const db::DataSet *ds = m_owner->dataSet();
    return ds && ds->isActive() ? ds->findField(m_fieldName) : nullptr;
}

// Precedence: shown caption, then explicit caption, then the field's display name, then the field
// name.
QString GridColumn::caption() const
{
    if (m_shownSet)
        return m_shownCaption;
    return sourceCaption();
}

QString GridColumn::sourceCaption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    const db::Field *f = field();
    return f ? f->displayName() : m_fieldName;
}

void GridColumn::setCaption(const QString &caption)
{
    m_caption = caption;
    // Setting the caption drops any shown-caption override.
    m_shownSet = false;
    changed(false);
}

void GridColumn::setShownCaption(const QString &caption)
{
    m_shownCaption = caption;
    m_shownSet = true;
    changed(false);
}

void GridColumn::setVisible(bool on)
{
    if (on == m_visible)
        return;
    m_visible = on;
    changed(true);
}

void GridColumn::setWidth(int pixels)
{
    // Negative widths are clamped to 0 before the no-change check.
    pixels = std::max(0, pixels);
    if (pixels == m_width)
        return;
    m_width = pixels;
    changed(true);
}

int GridColumn::index() const
{
    const QList<GridColumn *> all = m_owner->columns();
    // Gives -1 when the owner no longer lists this column.
    return int(all.indexOf(const_cast<GridColumn *>(this)));
}

// Edits the owner's column list in place. Out-of-range targets are clamped: with 5 columns,
// setIndex(9) moves the column to 4. A column that is not listed is left alone.
void GridColumn::setIndex(int index)
{
    auto &cols = m_owner->m_columns;
    const auto at = std::find(cols.begin(), cols.end(), this);
    if (at == cols.end())
        return;
    index = std::clamp(index, 0, int(cols.size()) - 1);
    if (index == int(at - cols.begin()))
        return;
    cols.erase(at);
    cols.insert(cols.begin() + index, this);
    changed(true);
}

void GridColumn::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    changed(false);
}

void GridColumn::setTitleAlignment(Qt::Alignment a)
{
    m_titleAlignment = a;
    changed(false);
}

void GridColumn::setContentValues(const StyleValues &values)
{
    m_content = values;
    changed(false);
}

void GridColumn::setTitleValues(const StyleValues &values)
{
    m_title = values;
    changed(false);
}

void GridColumn::setContentStyle(GridStyle *style)
{
    m_contentStyle = style;
    m_owner->watchStyle(style);
    changed(false);
}

void GridColumn::setHeaderStyle(GridStyle *style)
{
    m_headerStyle = style;
    m_owner->watchStyle(style);
    changed(false);
}

StyleValues GridColumn::effectiveContent() const
{
    return m_content.over(valuesOf(m_contentStyle));
}

StyleValues GridColumn::effectiveTitle() const
{
    return m_title.over(valuesOf(m_headerStyle));
}

void GridColumn::setEditorKind(EditorKind kind)
{
    m_editorKind = kind;
    changed(false);
}

void GridColumn::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    changed(false);
}

QDate timeOnlyDate()
{
    return QDate(1899, 12, 30);
}

namespace
{
// A format of hours and minutes without a day, month or year ("HH:MM", "hh:nn").
bool isTimeFormat(const QString &format)
{
    const QString f = format.toLower();
    return !f.isEmpty() && f.contains(u'h') && !f.contains(u'd') && !f.contains(u'y');
}
} // namespace

// Checks run in order: explicit kind, no field (Text), lookup or list source, Boolean in a table
// view, then date kinds. A Boolean outside a table view falls through to the later checks. A date
// field with display format "hh:nn" gets Time. A date field with an edit mask on the field or the
// column gets Text.
EditorKind GridColumn::effectiveEditorKind() const
{
    if (m_editorKind != EditorKind::Auto)
        return m_editorKind;
    const db::Field *f = field();
    if (!f)
        return EditorKind::Text;
    if (f->lookup || m_listSource)
        return EditorKind::LookupCombo;
    if (f->dataType() == FieldKind::Boolean &&
        m_owner->viewKind() == GridController::ViewKind::TableView)
        return EditorKind::CheckBox;
    if (db::isDateKind(f->dataType())) {
        const QString format = m_displayFormat.isEmpty() ? f->displayFormat : m_displayFormat;
        if (f->dataType() == FieldKind::Time || isTimeFormat(format))
            return EditorKind::Time;
        // A field with an edit mask is edited as masked text.
        return f->editMask.isEmpty() && m_editMask.isEmpty() ? EditorKind::Date : EditorKind::Text;
    }
    return EditorKind::Text;
}

void GridColumn::setListSource(DataSource *source)
{
    m_listSource = source;
    changed(false);
}

DataSource *GridColumn::listSource() const
{
    return m_listSource;
}

// An explicit list source wins. For a lookup field, one DataSource is created as a child of the
// column and pointed at the field's lookup data set again on every call.
DataSource *GridColumn::editorListSource()
{
    if (m_listSource)
        return m_listSource;
    const db::Field *f = field();
    if (!f || !f->lookup)
        return nullptr;
    if (!m_lookupSource)
        m_lookupSource = new DataSource(this);
    m_lookupSource->setDataSet(f->lookupDataSet);
    return m_lookupSource;
}

QString GridColumn::editorKeyFieldNames() const
{
    if (m_listSource)
        return m_keyFieldNames;
    const db::Field *f = field();
    return f && f->lookup ? f->lookupKeyFields : QString();
}

QString GridColumn::editorListFieldNames() const
{
    if (m_listSource)
        return m_listFieldNames;
    const db::Field *f = field();
    return f && f->lookup ? f->lookupResultField : QString();
}

// Removes this field's existing sort item (case-insensitive) and appends the new one, so the
// column becomes the last sort key. Sorting [A asc, B desc] with A set to descending gives [B
// desc, A desc]. None only removes.
void GridColumn::setSortOrder(SortOrder order)
{
    QList<SortItem> items = m_owner->sorting();
    items.erase(std::remove_if(items.begin(), items.end(),
                               [this](const SortItem &s) {
                                   return s.fieldName.compare(m_fieldName, Qt::CaseInsensitive) ==
                                          0;
                               }),
                items.end());
    if (order != SortOrder::None)
        items << SortItem{m_fieldName, order};
    m_owner->setSorting(items);
}

QList<ui::TextSlot> GridColumn::textSlots()
{
    ui::TextSlot s;
    s.kind = ui::TextSlotKind::Caption;
    s.key = QStringLiteral("caption");
    s.texts = QStringList{caption()};
    // The setter holds a guarded pointer, so calls after the column is gone, or with an empty
    // list, are ignored. It sets the shown caption and keeps the explicit caption.
    QPointer<GridColumn> self(this);
    s.set = [self](const QStringList &texts) {
        if (self && !texts.isEmpty())
            self->setShownCaption(texts.first());
    };
    return {s};
}

void GridColumn::changed(bool layout)
{
    m_owner->columnChanged(this, layout);
}

void GridColumn::setGroupIndex(int index)
{
    m_owner->setColumnGroupIndex(this, index);
}

namespace
{
struct PropertiesClass {
    const char *name;
    EditorKind kind;
};
constexpr PropertiesClass propertiesClasses[] = {
    {"TcxTextEditProperties", EditorKind::Text},
    {"TcxCurrencyEditProperties", EditorKind::Currency},
    {"TcxDateEditProperties", EditorKind::Date},
    {"TcxLookupComboBoxProperties", EditorKind::LookupCombo},
    {"TcxCheckBoxProperties", EditorKind::CheckBox},
};
} // namespace

void GridColumn::setProperties(const EditorProperties &properties, DataSource *listSource)
{
    EditorKind kind = EditorKind::Auto;
    // An empty class name counts as known and gives kind Auto. Names match case-insensitively.
    bool known = properties.className.isEmpty();
    for (const PropertiesClass &c : propertiesClasses)
        if (properties.className.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            kind = c.kind;
            known = true;
        }
    // An unknown class resets the properties and the editor kind to defaults and logs a warning.
    if (!known) {
        qCWarning(lcGrid) << "column" << m_fieldName << "has unknown editor properties"
                          << properties.className;
        m_properties = EditorProperties{};
        m_editorKind = EditorKind::Auto;
        changed(false);
        return;
    }
    m_properties = properties;
    m_editorKind = kind;
    m_alignment = properties.alignment;
    // A Currency column without an alignment is right-aligned and vertically centred.
    if (kind == EditorKind::Currency && !m_alignment)
        m_alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Only a LookupCombo replaces the list source and the key and list field names; other kinds
    // keep the earlier ones.
    if (kind == EditorKind::LookupCombo) {
        m_listSource = listSource;
        m_keyFieldNames = properties.keyFieldNames;
        m_listFieldNames = properties.listFieldNames;
    }
    if (kind == EditorKind::Currency || kind == EditorKind::Date) {
        QString format = properties.displayFormat;
        // An empty Date format is filled in by dateAndTime. The format is also written onto the
        // field when the data set is active and has it.
        if (kind == EditorKind::Date && format.isEmpty())
            format = properties.dateAndTime ? QStringLiteral("dd.mm.yyyy hh:nn")
                                            : QStringLiteral("dd.mm.yyyy");
        m_displayFormat = format;
        if (db::Field *f = field())
            f->displayFormat = format;
    }
    changed(false);
}

// A Boolean field keeps its own values; another field is checked when it holds the checked
// value. Without the grey state a null shows unchecked.
bool GridColumn::checkedValue(const QVariant &value) const
{
    const db::Field *f = field();
    if (value.isNull())
        return false;
    if (!f || f->dataType() == FieldKind::Boolean)
        return value.toBool();
    // Compares the value's text case-insensitively with valueChecked, so "e" matches a
    // valueChecked of "E".
    return value.toString().compare(m_properties.valueChecked, Qt::CaseInsensitive) == 0;
}

// Goes the other way from checkedValue: a plain bool for Boolean or field-less columns, otherwise
// the configured checked or unchecked value.
QVariant GridColumn::checkValueFor(bool checked) const
{
    const db::Field *f = field();
    if (!f || f->dataType() == FieldKind::Boolean)
        return checked;
    return checked ? m_properties.valueChecked : m_properties.valueUnchecked;
}

} // namespace nv::grid
