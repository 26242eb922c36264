#pragma once
// The filter row of a grid view: the second row of its header, one editor per visible column
// lined up with the column's section (through resize, move and horizontal scroll). Model,
// selection and sorting never see it. While it holds nothing and is not focused it shows its
// info text across the row and no editor.
//
// A committed editor sets its column's condition at the root of the view's filter: a text
// column LIKE the typed text with the wildcard appended, any other "=" the typed or picked
// value of the column's kind; an emptied editor removes the condition. A text that is no value
// of the column's kind sets nothing and is marked in its editor. Editors commit when left, on
// Enter (when changed), or at once as one types (ApplyMode::Immediately).
//
// Keys in an editor go to the controller's onEditKeyDown hook first (isFilterEditor tells the
// hook where it runs); a key it sets to 0 is consumed. Otherwise Enter commits, Escape puts
// back the committed value and closes the editor, Tab and Shift+Tab move to the next and the
// previous column's editor, Down in a text editor leaves the row for the data rows.
#include "platform/grid/controller/grid_column.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace nv::grid
{

class GridController;
class GridHeader;
struct FilterCondition;

// What a column's filter editor is; the hook may change it.
struct FilterEditorProperties {
    // Auto: as the column's cells edit it. Text with a lookup column gives a plain (mask) editor.
    EditorKind kind = EditorKind::Auto;
    // A text editor's edit mask (platform form); set from the column's when the hook runs.
    QString editMask;
    // Lookup combos: typing picks the first row whose text starts with what was typed.
    bool incrementalSearch = true;
    bool operator==(const FilterEditorProperties &) const = default;
};

class FilterRow : public QObject
{
    Q_OBJECT
public:
    enum class ApplyMode { OnLeave, Immediately };

    explicit FilterRow(GridHeader *header);
    // Called once by the view's controller when it is made.
    void attach(GridController *controller);

    bool isVisible() const { return m_visible; }
    void setVisible(bool on);
    // The row's height when shown.
    int height() const;
    const QString &infoText() const { return m_infoText; }
    void setInfoText(const QString &text);
    // The row shows its info text: shown, holding nothing and not focused.
    bool infoTextShown() const;
    ApplyMode applyMode() const { return m_applyMode; }
    void setApplyMode(ApplyMode mode) { m_applyMode = mode; }

    // Runs (errors logged and ignored) whenever a column's editor is made or checked again.
    std::function<void(GridColumn *column, FilterEditorProperties &properties)>
        onGetPropertiesForEdit;
    // Makes the editors again whose properties changed (after the hook was set).
    void refresh();

    // The column's editor; null for a column without one.
    QWidget *editor(const GridColumn *column) const;
    // The editor `w` is or lies in; null when it is none.
    GridColumn *columnOfEditor(const QWidget *w) const;
    bool isFilterEditor(const QWidget *w) const { return columnOfEditor(w) != nullptr; }
    FilterEditorProperties editorProperties(const GridColumn *column) const;

    // --- focus --------------------------------------------------------------------------------
    // The row is focused: an editor of it has the focus, or the view holds the keyboard for it.
    bool isFocused() const { return m_focused; }
    // Focuses the row (the view takes the keyboard; no editor opens).
    void focus();
    // The row is no longer focused (the data rows are).
    void leave();
    GridColumn *focusedColumn() const { return m_focusedColumn; }
    void setFocusedColumn(GridColumn *column);
    // An editor has the focus.
    bool isEditing() const;
    // Opens (focuses) the focused column's editor, the first visible column's when none is.
    void showEditor();
    // Closes the open editor, the row staying focused.
    void hideEditor();

    // --- values -------------------------------------------------------------------------------
    // Text editors: the text; date: QDate; time: QTime; check box: bool or null; lookup: its
    // edit value. Null when the editor holds nothing.
    QVariant editorValue(const GridColumn *column) const;
    void setEditorValue(const GridColumn *column, const QVariant &value);
    // The editor holds what its column's condition does not.
    bool isEditorModified(const GridColumn *column) const;
    // Sets (or removes) the column's condition from the editor; false when the editor's text is
    // no value of the column's kind (marked in the editor, nothing set).
    bool commitEditor(const GridColumn *column);
    bool isEditorInvalid(const GridColumn *column) const;

    // --- from the view ------------------------------------------------------------------------
    // A key pressed in the view while the row is focused and no editor is open; true if taken.
    bool handleViewKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    // A press on the row itself (the info text, a column without an editor).
    void pressedAt(int x);
    void layoutEditors();

Q_SIGNALS:
    void heightChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Slot {
        QPointer<QWidget> editor;
        FilterEditorProperties properties;
        db::FieldKind kind = db::FieldKind::Unknown;
        EditorKind editorKind = EditorKind::Auto;
        bool invalid = false;
    };
    QWidget *makeEditor(GridColumn *column, const FilterEditorProperties &p);
    FilterEditorProperties propertiesFor(GridColumn *column) const;
    // The condition the editor asks for (nullopt: none); throws when its text is no value.
    std::optional<FilterCondition> conditionOf(GridColumn *column) const;
    void showCondition(GridColumn *column);
    void syncFromFilter();
    void setInvalid(GridColumn *column, const QString &error);
    void editorChanged(GridColumn *column);
    void focusChanged(QWidget *old, QWidget *now);
    bool editorKey(GridColumn *column, QWidget *editor, QKeyEvent *e);
    void moveEditor(GridColumn *from, int step);
    bool holdsNothing() const;
    void updateShown();
    GridColumn *columnOfSection(int section) const;
    Slot &slotOf(GridColumn *column);
    void columnDestroyed(QObject *column);

    GridHeader *m_header;
    QPointer<GridController> m_controller;
    QHash<GridColumn *, Slot> m_slots;
    QString m_infoText;
    QPointer<GridColumn> m_focusedColumn;
    QPointer<GridColumn> m_pendingFocus;
    ApplyMode m_applyMode = ApplyMode::OnLeave;
    bool m_visible = false;
    bool m_focused = false;
    bool m_syncing = false;
};

} // namespace nv::grid
