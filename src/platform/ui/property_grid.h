#pragma once
// A vertical property grid: categories (caption, expanded) and rows of a caption and a value,
// each with an editor of its kind. While a row's editor is open, every change of its value is
// signalled; the row takes the editor's value when the edit ends, or at once through
// `postEditValue`, as a handler of the signal does before it reads the row.
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeWidget>
#include <QVariant>

namespace nv::ui
{

enum class PropertyEditor {
    Text,       // free text
    ReadOnly,   // shown, not edited
    FixedList,  // one of the items
    ImageCombo, // a description shown for each value
    Combo,      // free text or one of the items
    ButtonEdit, // free text with an ellipsis button
};

struct ImageComboItem {
    QString description;
    QVariant value;
};

class PropertyGrid;

class PropertyCategory : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 71;
    QString caption() const { return text(0); }
    void setCaption(const QString &caption) { setText(0, caption); }

private:
    friend class PropertyGrid;
    PropertyCategory() : QTreeWidgetItem(Type) {}
};

class PropertyRow : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 72;
    QString caption() const { return text(0); }
    void setCaption(const QString &caption) { setText(0, caption); }
    PropertyEditor editor() const { return m_editor; }
    QVariant value() const { return m_value; }
    // Sets the value; no signal.
    void setValue(const QVariant &value);
    // What the row shows: the description of an image combo's value, else the value as text.
    QString displayText() const { return text(1); }
    // The items of a fixed list or a combo.
    QStringList items() const { return m_items; }
    void setItems(const QStringList &items) { m_items = items; }
    QList<ImageComboItem> imageItems() const { return m_imageItems; }
    void setImageItems(const QList<ImageComboItem> &items);
    // Null for a row outside the categories.
    PropertyCategory *category() const;

private:
    friend class PropertyGrid;
    explicit PropertyRow(PropertyEditor editor);
    QString describe(const QVariant &value) const;

    PropertyEditor m_editor;
    QVariant m_value;
    QStringList m_items;
    QList<ImageComboItem> m_imageItems;
};

class PropertyGrid : public QTreeWidget
{
    Q_OBJECT
public:
    explicit PropertyGrid(QWidget *parent = nullptr);

    PropertyCategory *addCategory(const QString &caption, bool expanded = true);
    // A row at the end of `category`, or of the top level without one.
    PropertyRow *addRow(const QString &caption, const QVariant &value, PropertyEditor editor,
                        PropertyCategory *category = nullptr);
    // A row right after `after`, in the same category.
    PropertyRow *insertRow(PropertyRow *after, const QString &caption, const QVariant &value,
                           PropertyEditor editor);
    void removeRow(PropertyRow *row);
    // Every row and category; an open editor is closed first.
    void clearRows();

    QList<PropertyRow *> rows() const;
    // The first row with the caption, in any category; null when there is none.
    PropertyRow *rowByCaption(const QString &caption) const;
    PropertyCategory *categoryByCaption(const QString &caption) const;

    // The width of the caption column.
    int rowHeaderWidth() const { return columnWidth(0); }
    void setRowHeaderWidth(int width) { setColumnWidth(0, width); }

    // Opens the row's editor.
    void editRow(PropertyRow *row);
    // The row whose editor is open, and that editor; null when none is open.
    PropertyRow *editingRow() const;
    QWidget *editorWidget() const { return m_editor; }
    // Gives the editing row the open editor's value (no signal). False when no editor is open.
    bool postEditValue();

    static PropertyRow *asRow(QTreeWidgetItem *item);

signals:
    // The open editor's value changed; the row still holds its former value (see above).
    void valueChanged(nv::ui::PropertyRow *row);
    void ellipsisClicked(nv::ui::PropertyRow *row);

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class PropertyDelegate;
    void editorOpened(QWidget *editor, const QModelIndex &index, const QVariant &value);
    void editorChanged(QWidget *editor);
    static QVariant editorValue(const QWidget *editor, const PropertyRow *row);

    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editIndex;
    QVariant m_lastValue;
};

} // namespace nv::ui
