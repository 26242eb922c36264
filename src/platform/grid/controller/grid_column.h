#pragma once
// A column of a grid view, shared by the table view and the plain data grid: the field it
// shows (by name), its caption, visibility, width and position, alignments, content and title
// styles, its editor and its sorting. Its caption is offered to translation.
#include "platform/grid/model/grid_sort.h"
#include "platform/grid/model/grid_style.h"
#include "platform/ui/text_holder.h"

#include <QDate>
#include <QObject>
#include <QPointer>

namespace nv::db
{
class Field;
}

namespace nv::grid
{

class DataSource;
class GridController;

// The editor of a column's cells. Auto: a check box for a Boolean field (in the table view), a
// lookup combo for a lookup field or a column with a list, a date or a time editor for date
// fields by their format, otherwise a text editor (with the edit mask).
// Currency: a right-aligned number editor shown with the column's display format.
enum class EditorKind { Auto, Text, Date, Time, CheckBox, LookupCombo, Currency };

// A column's editor properties by the pack's class names ("TcxTextEditProperties",
// "TcxCurrencyEditProperties", "TcxDateEditProperties", "TcxLookupComboBoxProperties",
// "TcxCheckBoxProperties"; empty for none). What a class does not have is left as it is.
struct EditorProperties {
    QString className;
    QString displayFormat;       // currency and date
    bool dateAndTime = false;    // date: kind date, or date and time
    QString keyFieldNames;       // lookup
    QString listFieldNames;      // lookup
    bool dropDownAutoSize = false;
    bool dropDownSizeable = false;
    QString valueChecked = QStringLiteral("True");   // check box
    QString valueUnchecked = QStringLiteral("False");
    bool allowGrayed = false;
    Qt::Alignment alignment;     // of the editor (and the cells); empty: by the field
};

// The day a time of day alone is kept on (the platform's day zero, 30.12.1899).
QDate timeOnlyDate();

class GridColumn : public QObject, public ui::TextHolder
{
    Q_OBJECT
public:
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The field of the open dataset; null when there is none.
    db::Field *field() const;
    GridController *controller() const { return m_owner; }

    // The caption shown: the one set, else the field's display name. setCaption sets the source
    // caption too; a translation sets only the shown one (setShownCaption).
    QString caption() const;
    void setCaption(const QString &caption);
    QString sourceCaption() const;
    void setShownCaption(const QString &caption);

    bool visible() const { return m_visible; }
    void setVisible(bool on);
    // The designed width in pixels; with the view's auto-width the shown widths follow it.
    int width() const { return m_width; }
    void setWidth(int pixels);
    // The position among the view's columns (0 first).
    int index() const;
    void setIndex(int index);

    // Empty (0): by the field's kind (numbers right).
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);
    // Empty (0): left.
    Qt::Alignment titleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(Qt::Alignment a);

    // The column's own content and title values and the named styles under them.
    const StyleValues &contentValues() const { return m_content; }
    void setContentValues(const StyleValues &values);
    const StyleValues &titleValues() const { return m_title; }
    void setTitleValues(const StyleValues &values);
    GridStyle *contentStyle() const { return m_contentStyle; }
    void setContentStyle(GridStyle *style);
    GridStyle *headerStyle() const { return m_headerStyle; }
    void setHeaderStyle(GridStyle *style);
    StyleValues effectiveContent() const;
    StyleValues effectiveTitle() const;

    EditorKind editorKind() const { return m_editorKind; }
    void setEditorKind(EditorKind kind);
    // What Auto stands for in this column (CheckBox only where the view shows check boxes).
    EditorKind effectiveEditorKind() const;
    // Empty: the field's.
    const QString &editMask() const { return m_editMask; }
    void setEditMask(const QString &mask) { m_editMask = mask; }
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);
    // A list of the column's own for a column on a plain field: the chosen row's key fields are
    // the value, the list fields the drop-down's columns (the first one shown in the cell).
    void setListSource(DataSource *source);
    DataSource *listSource() const;
    void setKeyFieldNames(const QString &names) { m_keyFieldNames = names; }
    const QString &keyFieldNames() const { return m_keyFieldNames; }
    void setListFieldNames(const QString &names) { m_listFieldNames = names; }
    const QString &listFieldNames() const { return m_listFieldNames; }
    // What the lookup combo lists: the column's own list, else the lookup field's dataset.
    DataSource *editorListSource();
    QString editorKeyFieldNames() const;
    QString editorListFieldNames() const;
    // The ellipsis button in the cell's editor; its click tells buttonClicked.
    bool buttonVisible() const { return m_buttonVisible; }
    void setButtonVisible(bool on) { m_buttonVisible = on; }

    // Sorting: set through the view, which keeps the indexes in a row (0 first, -1 unsorted).
    SortOrder sortOrder() const { return m_sortOrder; }
    int sortIndex() const { return m_sortIndex; }
    // Sorts by this column too (after the ones sorted already) or takes it out of the sorting.
    void setSortOrder(SortOrder order);
    // The place among the grouped columns (0 first, -1: not grouped); set through the view,
    // which keeps the indexes in a row.
    int groupIndex() const { return m_groupIndex; }
    void setGroupIndex(int index);

    // Unique and rising within the view (not reused after a removal).
    int id() const { return m_id; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Shown as the title's tool tip.
    const QString &headerHint() const { return m_headerHint; }
    void setHeaderHint(const QString &hint) { m_headerHint = hint; }
    // Sets the editor by class name (an unknown one gives no properties and a log line); the
    // list source for a lookup comes with it. A display format goes to the field too.
    void setProperties(const EditorProperties &properties, DataSource *listSource = nullptr);
    const EditorProperties &properties() const { return m_properties; }
    // The check box's values for a field that is no Boolean one, and its grey state.
    bool checkedValue(const QVariant &value) const;
    QVariant checkValueFor(bool checked) const;

    QList<ui::TextSlot> textSlots() override;

Q_SIGNALS:
    void buttonClicked(nv::grid::GridColumn *column);

private:
    friend class GridController;
    GridColumn(GridController *owner, const QString &fieldName);
    void changed(bool layout);

    GridController *m_owner;
    QString m_fieldName;
    QString m_caption;
    QString m_shownCaption;
    bool m_shownSet = false;
    bool m_visible = true;
    int m_width = 64;
    Qt::Alignment m_alignment;
    Qt::Alignment m_titleAlignment;
    StyleValues m_content;
    StyleValues m_title;
    QPointer<GridStyle> m_contentStyle;
    QPointer<GridStyle> m_headerStyle;
    EditorKind m_editorKind = EditorKind::Auto;
    QString m_editMask;
    QString m_displayFormat;
    QPointer<DataSource> m_listSource;
    QPointer<DataSource> m_lookupSource; // over the lookup field's dataset
    QString m_keyFieldNames;
    QString m_listFieldNames;
    bool m_buttonVisible = false;
    SortOrder m_sortOrder = SortOrder::None;
    int m_sortIndex = -1;
    int m_groupIndex = -1;
    int m_id = 0;
    int m_tag = 0;
    QString m_headerHint;
    EditorProperties m_properties;
    bool m_default = false; // made from the fields because the view had no columns
};

} // namespace nv::grid
