/*
 * Builds the report design frame's widgets and passes its default report type through to the
 * loaded designer. The constructor creates the vertical splitter with the SQL editor, the title
 * box, a "Liste" tab holding the grid and a right-hand panel of key-field, report-id and property
 * controls, a data set and a hidden default table view, then builds the actions. Load keeps the
 * designer pointer that the report-type accessors read and FreeAll clears. Before Load or after
 * FreeAll, the getter falls back to a fixed type and the setter drops its value.
 */
#include "reporting/grid_designer.h"

#include "platform/db/server_mode_dataset.h"
#include "platform/grid/button_edit.h"
#include "platform/grid/table_view.h"
#include "platform/ui/property_grid.h"
#include "platform/ui/sql_memo.h"
#include "reporting/report_sql.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace nv::reporting
{

TfrmDesign::TfrmDesign(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmDesign"));
    auto *layout = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    FMemo = new ui::SqlMemo(Splitter1);
    txtReportTitle = new QLineEdit(this);
    DPage = new QTabWidget(this);
    tsListe = new QWidget(DPage);
    DPage->addTab(tsListe, QStringLiteral("Liste"));
    cxGrid1 = new grid::GridControl(tsListe);
    pnlRight = new QFrame(tsListe);
    lblKeyFields = new QLabel(QStringLiteral("Anahtar Alan"), pnlRight);
    cbKeyFields = new QComboBox(pnlRight);
    lblReportId = new QLabel(QStringLiteral("Rapor Id"), pnlRight);
    txtReportId = new grid::ButtonEdit(pnlRight);
    cxVerticalGrid1 = new ui::PropertyGrid(pnlRight);
    Q = new db::ServerModeDataSet(this);
    repGridDefault = new grid::TableView(this);
    // Hidden at once and not put in any layout; only the splitter is added to the frame's layout.
    repGridDefault->hide();
    layout->addWidget(Splitter1);
    buildActions();
}

TfrmDesign::~TfrmDesign() = default;

void TfrmDesign::buildActions() {}

void TfrmDesign::Load(TNorReportDesigner *ADesigner) { FDesigner = ADesigner; }
void TfrmDesign::ExecuteQuery() {}
void TfrmDesign::FreeAll() { FDesigner = nullptr; }
// With no designer loaded, tnorRTGrid is returned.
TNorReportTypes TfrmDesign::GetDefatulReportType() const
{
    return FDesigner ? FDesigner->DefaultReportType() : tnorRTGrid;
}
// Setting a type also flags the definition as designed. With no designer loaded, the value is
// dropped and nothing is flagged.
void TfrmDesign::SetDefaultReportType(TNorReportTypes Value)
{
    if (FDesigner) {
        FDesigner->setDefaultReportType(Value);
        FDesigner->SetDesigned(true);
    }
}
void TfrmDesign::SelectColumn(grid::GridColumn *, bool) {}
// The const_cast is there only because the set holds non-const column pointers; the lookup does
// not change the column.
bool TfrmDesign::isColumnSelected(const grid::GridColumn *Column) const
{
    return FSelectedCells.contains(const_cast<grid::GridColumn *>(Column));
}
void TfrmDesign::ShowColumnProperties() {}
void TfrmDesign::ShowSummaryRows(grid::GridColumn *) {}
void TfrmDesign::SetSummaryKind(int, int) {}
QMenu *TfrmDesign::PreparePopup(const grid::GridHitTest &, bool) { return nullptr; }
void TfrmDesign::UpdateActions() {}
QList<QPair<QString, QString>> TfrmDesign::TypeItems() { return {}; }

QString CloneReportStatement(const QString &, const db::Connection &) { return {}; }
void CloneReportRow(db::Connection &, const QString &, const QUuid &, const QUuid &,
                    const QString &)
{
}

} // namespace nv::reporting
