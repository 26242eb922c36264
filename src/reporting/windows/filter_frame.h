#pragma once
// TfrmFilter: the frame in which a report is restricted before it runs. Seven condition rows
// (a field of the report's result with a first and a last value), a free SQL condition and a
// hotel list. Prepared from a report definition: the report's SQL is probed for its fields, the
// grid layout gives captions, default values and the fields shown at once; GetWhere writes the
// WHERE text the report's SQL is wrapped in.
#include "platform/db/field_kind.h"
#include "reporting/routines/default_value.h"
#include "reporting/routines/filter_where.h"
#include "reporting/definitions/report_designer.h"
#include "reporting/routines/report_sql.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <array>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QToolButton;

namespace nv::db
{
class DataSet;
}

namespace nv::grid
{
class ButtonEdit;
class GridColumn;
class TableView;
} // namespace nv::grid

namespace nv::reporting
{

class TfrmFilter : public QFrame, public ReportFilterFrameLink
{
    Q_OBJECT
public:
    explicit TfrmFilter(QWidget *parent = nullptr);
    ~TfrmFilter() override;

    // Binds the frame to a report (not owned): probes its SQL, builds the hidden layout view,
    // the field list and the rows of the fields the layout shows at once.
    void PrepareFilter(TNorReportDesigner *ADesigner);
    // The WHERE text of the rows, the free condition and the hotel list; empty when nothing
    // restricts.
    QString GetWhere() override;
    // Copies the fields, values, hotel list and free condition of another frame.
    void AssingSettings(TfrmFilter *AMaster);
    // Releases the hidden layout view (before the designer goes).
    void FreeAll();

    TNorReportDesigner *Designer() const { return FDesigner; }
    void setDesigner(TNorReportDesigner *designer) { FDesigner = designer; }

    // "Date", "Time" and "Now" of the default values (the machine's clock when unset).
    void setClock(DefaultValueClock clock) { m_clock = std::move(clock); }
    const DefaultValueClock &clock() const { return m_clock; }

    // The value panel of a row ("EDeger" + n, + "s" for the last value), found by name without
    // case, and the editor it holds (null when the row has no field).
    QFrame *ValuePanel(int row, bool last) const;
    QWidget *Editor(int row, bool last) const;
    // The row's field: its index in the field list (and in the probe's fields); -1 when none.
    int RowField(int row) const { return m_rows[size_t(row)].field; }
    // Chooses the field of a row by its caption, as typing it into the field combo does.
    void SetRowFieldText(int row, const QString &text);

    // A value for an editor of the frame, converted to what it takes; the error text of a value
    // it cannot take (the editor is left empty), else empty.
    static QString SetEditorValue(QWidget *editor, const QVariant &value);
    // The editor's value: a text, a QDate, a number, a Qt::CheckState or a lookup key; null
    // when empty.
    static QVariant EditorValue(QWidget *editor);

    // --- components, by the names they carry as objectName ------------------------------------
    QFrame *Panel4;
    QLabel *lblReportTitle;
    QToolButton *btnReportRights; // does nothing
    QGroupBox *GBKosul;
    std::array<QComboBox *, FilterRowCount> TableCB{};
    std::array<QFrame *, FilterRowCount> EDeger{};  // Edeger0, EDeger1 ... EDeger6
    std::array<QFrame *, FilterRowCount> EDegerS{}; // Edeger0s, Edeger1s, EDeger2s ... EDeger6s
    std::array<QPushButton *, FilterRowCount> BtnCopy{};
    std::array<QPushButton *, FilterRowCount> butOp{}; // butOp1 ... butOp6; none for row 0
    QLineEdit *txtEkKosul;
    QPushButton *cxButton1;
    grid::ButtonEdit *txtOtelAdi;
    QProgressBar *mnuProgress;
    // The field list every field combo shows: one item per result field, in the result's order,
    // the field's index as the item's data.
    QStandardItemModel *repFields;

    // The report's columns by field name, the hidden layout view, the probe.
    QHash<QString, grid::GridColumn *> FFields;
    grid::TableView *FGridView = nullptr;
    db::DataSet *Q;

private:
    struct Row {
        int field = -1;
        QString text; // the field combo's text the editors were built for
        // The condition kind of the row's editors.
        FilterConditionKind kind = FilterConditionKind::None;
        db::FieldKind fieldKind = db::FieldKind::Unknown;
    };

    void rowFieldChanged(int row, int itemIndex);
    void freeEditors(int row);
    QWidget *createEditor(int row, bool last, grid::GridColumn *column, db::FieldKind kind);
    void applyDefault(int row, bool last, grid::GridColumn *column);
    void browseValues(QWidget *editor, bool up);
    void copyClick(int row);
    // The kind the row's field has: its declared kind, or for a result column without a
    // declared type the layout column's editor type (date, number, check box), else text.
    db::FieldKind fieldKindOf(int field, grid::GridColumn *column) const;
    void readDeclaredTypes(const QString &sql);
    QDateTime now() const;

    QPointer<TNorReportDesigner> FDesigner;
    std::array<Row, FilterRowCount> m_rows;
    std::vector<bool> m_undeclared; // by probe field: no declared type (SQLite expressions)
    bool m_browsing = false;
    DefaultValueClock m_clock;
};

} // namespace nv::reporting
