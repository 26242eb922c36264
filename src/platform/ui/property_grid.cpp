/*
 * Implements the grid as a two-column tree whose rows and categories are told apart by item type.
 * The delegate builds an editor for column 1 by the row's editor kind and fills it from the row's
 * value with signals blocked. It then registers the editor with the grid, which keeps the open
 * editor, its index and the last reported value. Edits go through `editorChanged`, which emits
 * `valueChanged` only when the value differs. The row takes the value in `setModelData` when the
 * edit ends, or earlier through `postEditValue`.
 */
#include "platform/ui/property_grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace nv::ui
{

// A text edit with an ellipsis button; the edit has the focus.
class PropertyButtonEdit : public QWidget
{
public:
    explicit PropertyButtonEdit(QWidget *parent)
        : QWidget(parent), edit(new QLineEdit(this)), button(new QToolButton(this))
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        button->setText(QStringLiteral("..."));
        button->setObjectName(QStringLiteral("EllipsisButton"));
        // The button never takes the focus, so clicking it leaves the typing in the edit.
        button->setFocusPolicy(Qt::NoFocus);
        setFocusProxy(edit);
        // Paints its own background so the cell's text behind the editor does not show through.
        setAutoFillBackground(true);
    }

    QLineEdit *edit;
    QToolButton *button;
};

// Makes each row's editor by its kind and reports its changes to the grid.
class PropertyDelegate : public QStyledItemDelegate
{
public:
    explicit PropertyDelegate(PropertyGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        PropertyRow *row = PropertyGrid::asRow(m_grid->itemFromIndex(index));
        // Only the value column of a row gets an editor; categories and the caption column get
        // none.
        if (!row || index.column() != 1)
            return nullptr;
        PropertyGrid *grid = m_grid;
        QWidget *editor = nullptr;
        // Every kind but ReadOnly sets `editor`, so it is never null below.
        switch (row->editor()) {
        case PropertyEditor::ReadOnly:
            return nullptr;
        case PropertyEditor::Text: {
            auto *e = new QLineEdit(parent);
            QObject::connect(e, &QLineEdit::textEdited, grid,
                             [grid, e] { grid->editorChanged(e); });
            editor = e;
            break;
        }
        case PropertyEditor::ButtonEdit: {
            auto *e = new PropertyButtonEdit(parent);
            QObject::connect(e->edit, &QLineEdit::textEdited, grid,
                             [grid, e] { grid->editorChanged(e); });
            QObject::connect(e->button, &QToolButton::clicked, grid, [grid] {
                // The row is looked up when the button is clicked, so nothing is emitted once this
                // editor is no longer the registered open one.
                if (PropertyRow *r = grid->editingRow())
                    emit grid->ellipsisClicked(r);
            });
            editor = e;
            break;
        }
        case PropertyEditor::FixedList:
        case PropertyEditor::ImageCombo:
        case PropertyEditor::Combo: {
            auto *c = new QComboBox(parent);
            // An image combo shows each description and keeps its value as the item's data; the
            // other combos hold plain text items.
            if (row->editor() == PropertyEditor::ImageCombo)
                for (const ImageComboItem &i : row->imageItems())
                    c->addItem(i.description, i.value);
            else
                c->addItems(row->items());
            if (row->editor() == PropertyEditor::Combo) {
                // Only Combo accepts free text; NoInsert keeps typed text out of the item list.
                c->setEditable(true);
                c->setInsertPolicy(QComboBox::NoInsert);
                QObject::connect(c, &QComboBox::editTextChanged, grid,
                                 [grid, c] { grid->editorChanged(c); });
            }
            // `activated` fires for a user's choice, not for the `setCurrentIndex` in
            // `setEditorData`.
            QObject::connect(c, &QComboBox::activated, grid, [grid, c] { grid->editorChanged(c); });
            editor = c;
            break;
        }
        }
        editor->setObjectName(QStringLiteral("PropertyEditor"));
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        PropertyRow *row = PropertyGrid::asRow(m_grid->itemFromIndex(index));
        if (!row)
            return;
        const QVariant v = row->value();
        // PropertyButtonEdit has no Q_OBJECT, so it needs dynamic_cast; it is not a QLineEdit, so
        // the first test does not catch it.
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            // The blockers keep filling the editor from being reported as an edit.
            const QSignalBlocker block(e);
            e->setText(v.toString());
        } else if (auto *b = dynamic_cast<PropertyButtonEdit *>(editor)) {
            const QSignalBlocker block(b->edit);
            b->edit->setText(v.toString());
        } else if (auto *c = qobject_cast<QComboBox *>(editor)) {
            const QSignalBlocker block(c);
            int i = -1;
            // Image combo items are matched by value compared as text; a value without an item
            // leaves index -1, nothing selected.
            if (row->editor() == PropertyEditor::ImageCombo) {
                for (int k = 0; k < c->count() && i < 0; ++k)
                    if (c->itemData(k).toString() == v.toString())
                        i = k;
            } else {
                i = c->findText(v.toString(), Qt::MatchExactly);
            }
            c->setCurrentIndex(i);
            // An editable combo shows the value even when it is none of its items.
            if (c->isEditable())
                c->setEditText(v.toString());
        }
        // Hands the grid the editor and the starting value that later changes are compared with.
        m_grid->editorOpened(editor, index, v);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *,
                      const QModelIndex &index) const override
    {
        // Called when the edit ends; the row takes the editor's value without any signal.
        if (PropertyRow *row = PropertyGrid::asRow(m_grid->itemFromIndex(index)))
            row->setValue(PropertyGrid::editorValue(editor, row));
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        // The editor covers the whole value cell.
        editor->setGeometry(option.rect);
    }

private:
    PropertyGrid *m_grid;
};

// --- rows

PropertyRow::PropertyRow(PropertyEditor editor) : QTreeWidgetItem(Type), m_editor(editor)
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without ItemIsEditable the view never asks the delegate for an editor.
    if (editor != PropertyEditor::ReadOnly)
        f |= Qt::ItemIsEditable;
    setFlags(f);
}

QString PropertyRow::describe(const QVariant &value) const
{
    // An image combo value with no matching item shows as empty text.
    if (m_editor == PropertyEditor::ImageCombo) {
        for (const ImageComboItem &i : m_imageItems)
            if (i.value.toString() == value.toString())
                return i.description;
        return QString();
    }
    return value.toString();
}

void PropertyRow::setValue(const QVariant &value)
{
    m_value = value;
    setText(1, describe(value));
}

void PropertyRow::setImageItems(const QList<ImageComboItem> &items)
{
    m_imageItems = items;
    // The shown description depends on the items, so the text is rebuilt from the current value.
    setText(1, describe(m_value));
}

PropertyCategory *PropertyRow::category() const
{
    QTreeWidgetItem *p = parent();
    // A top-level row has no parent, and any parent that is not a category yields null too.
    return p && p->type() == PropertyCategory::Type ? static_cast<PropertyCategory *>(p) : nullptr;
}

// --- grid

PropertyGrid::PropertyGrid(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setRowHeaderWidth(100);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // CurrentChanged makes moving onto a row open its editor at once.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new PropertyDelegate(this));
}

PropertyRow *PropertyGrid::asRow(QTreeWidgetItem *item)
{
    return item && item->type() == PropertyRow::Type ? static_cast<PropertyRow *>(item) : nullptr;
}

PropertyCategory *PropertyGrid::addCategory(const QString &caption, bool expanded)
{
    auto *category = new PropertyCategory;
    category->setText(0, caption);
    // Categories are enabled only: not selectable and never edited.
    category->setFlags(Qt::ItemIsEnabled);
    QFont f = font();
    f.setBold(true);
    category->setFont(0, f);
    addTopLevelItem(category);
    // Spanning and expanding take effect only once the item is in the tree, hence after
    // `addTopLevelItem`.
    category->setFirstColumnSpanned(true);
    category->setExpanded(expanded);
    return category;
}

PropertyRow *PropertyGrid::addRow(const QString &caption, const QVariant &value,
                                  PropertyEditor editor, PropertyCategory *category)
{
    auto *row = new PropertyRow(editor);
    row->setText(0, caption);
    row->setValue(value);
    if (category)
        category->addChild(row);
    else
        addTopLevelItem(row);
    return row;
}

PropertyRow *PropertyGrid::insertRow(PropertyRow *after, const QString &caption,
                                     const QVariant &value, PropertyEditor editor)
{
    // Without `after` the row goes to the end of the top level.
    if (!after)
        return addRow(caption, value, editor);
    auto *row = new PropertyRow(editor);
    row->setText(0, caption);
    row->setValue(value);
    // The new row goes right after `after` under the same parent, or at the top level when `after`
    // has none.
    if (QTreeWidgetItem *p = after->parent())
        p->insertChild(p->indexOfChild(after) + 1, row);
    else
        insertTopLevelItem(indexOfTopLevelItem(after) + 1, row);
    return row;
}

void PropertyGrid::removeRow(PropertyRow *row)
{
    // Deleting the item takes it and any children out of the tree.
    delete row;
}

void PropertyGrid::clearRows()
{
    m_editor = nullptr; // the reset closes it
    clear();
}

QList<PropertyRow *> PropertyGrid::rows() const
{
    QList<PropertyRow *> out;
    // Walks every item depth-first, categories included but skipped by `asRow`; the iterator needs
    // a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<PropertyGrid *>(this)); *it; ++it)
        if (PropertyRow *r = asRow(*it))
            out << r;
    return out;
}

PropertyRow *PropertyGrid::rowByCaption(const QString &caption) const
{
    // Tree order: a category's rows come before the next top-level item.
    for (PropertyRow *r : rows())
        if (r->caption() == caption)
            return r;
    return nullptr;
}

PropertyCategory *PropertyGrid::categoryByCaption(const QString &caption) const
{
    // Only top-level items are searched, since categories are added only there.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (QTreeWidgetItem *t = topLevelItem(i);
            t->type() == PropertyCategory::Type && t->text(0) == caption)
            return static_cast<PropertyCategory *>(t);
    return nullptr;
}

void PropertyGrid::editRow(PropertyRow *row)
{
    if (!row)
        return;
    setCurrentItem(row, 1); // opens the editor, as a click does
    // When making the row current already opened its editor through CurrentChanged, it is not
    // opened twice; when the row was already current, `editItem` opens it.
    if (editingRow() != row && row->editor() != PropertyEditor::ReadOnly)
        editItem(row, 1);
}

PropertyRow *PropertyGrid::editingRow() const
{
    // The QPointer turns null when the editor is destroyed, and the persistent index turns invalid
    // when its row is removed.
    return m_editor && m_editIndex.isValid() ? asRow(itemFromIndex(m_editIndex)) : nullptr;
}

bool PropertyGrid::postEditValue()
{
    PropertyRow *row = editingRow();
    if (!row)
        return false;
    // `setValue` emits nothing, so no `valueChanged` follows.
    row->setValue(editorValue(m_editor, row));
    return true;
}

void PropertyGrid::editorOpened(QWidget *editor, const QModelIndex &index, const QVariant &value)
{
    m_editor = editor;
    m_editIndex = index;
    m_lastValue = value;
}

void PropertyGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Closing any other editor leaves the tracked one in place.
    if (editor == m_editor)
        m_editor = nullptr; // deleted later by the view
    QTreeWidget::closeEditor(editor, hint);
}

void PropertyGrid::editorChanged(QWidget *editor)
{
    PropertyRow *row = editingRow();
    // Signals from an editor that is no longer tracked are ignored.
    if (!row || editor != m_editor)
        return;
    // An editable combo reports a chosen item twice (its text, then the choice).
    const QVariant v = editorValue(editor, row);
    // For example, choosing "Red" in an editable combo first reports "Red" as edit text and emits;
    // `activated` then yields "Red" again, equal to `m_lastValue`, so nothing is emitted.
    if (v == m_lastValue)
        return;
    m_lastValue = v;
    emit valueChanged(row);
}

QVariant PropertyGrid::editorValue(const QWidget *editor, const PropertyRow *row)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(editor))
        return e->text();
    if (const auto *b = dynamic_cast<const PropertyButtonEdit *>(editor))
        return b->edit->text();
    if (const auto *c = qobject_cast<const QComboBox *>(editor)) {
        if (row->editor() == PropertyEditor::ImageCombo)
            return c->currentIndex() >= 0 ? c->currentData() : row->value();
        return c->currentText();
    }
    // Any other editor leaves the row's value unchanged.
    return row->value();
}

} // namespace nv::ui
