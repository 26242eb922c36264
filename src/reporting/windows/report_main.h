#pragma once
// TFReportingToolMain ("Raporlama Aracı"): the reporting tool's ribbon window over the report
// tree (page 0) and the grid designer (page 1). As the library view (ShowReports) one window
// per run lists a module's reports as the user group may see them; as the design view
// (DesignReport) a new modal window per call designs one definition. The unit routines here are
// how the rest of the program reaches the tool: run a report by its GUID, find the definition
// that stands in for a legacy RPR file, design one, open the library.
#include "forms/base/form_ml.h"
#include "reporting/definitions/report_designer.h"

#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QPushButton;
class QTabWidget;

namespace nv::db
{
class Connection;
}

namespace nv::grid
{
class GridColumn;
}

namespace nv::ui
{
class Ribbon;
class RibbonContext;
class RibbonEdit;
class RibbonList;
class RibbonTab;
class StatusBar;
} // namespace nv::ui

namespace nv::reporting
{

class TfrmDesign;
class TfrmTree;

class TFReportingToolMain : public forms::TFormML
{
    Q_OBJECT
public:
    explicit TFReportingToolMain(QWidget *parent = nullptr);

    // --- class operations ----------------------------------------------------------------------
    // Opens the library view, or brings up the one there is (with the arguments it was opened
    // with). `ListDB` null: the tree lists through `DB`.
    static TFReportingToolMain *ShowReports(db::Connection *DB, int Aktif_Modul,
                                            const QString &FUserG, db::Connection *ListDB,
                                            const QString &DatabaseName);
    // The design view on `dsg` (kept by the caller), modal; freed when it closes. An error of
    // the load reaches the caller after the window closed.
    static void DesignReport(TNorReportDesigner *dsg, const QString &ADatabaseName);
    // Copies the module's reports missing locally from the central copy (after the question);
    // a local report only takes the central MASTERGUID.
    static void DownloadReportsFromServer(db::Connection *ServerCnn, db::Connection *LocalCnn,
                                          int Aktif_Modul);

    // --- the window's steps --------------------------------------------------------------------
    void FormCreate() override;
    void FormClose(forms::CloseAction &action) override;
    void FormDestroy() override;

    // --- handlers ------------------------------------------------------------------------------
    void mnuRaporlaClick();
    void mnuRaporDuzenleClick();
    void mnuYetkilendirmeClick();
    void mnuDownloadClick();
    void Action1Execute();
    void lstDefaultTypeGetData();
    void lstDefaultTypeClick(int index);
    void FocusedColumnChanged(grid::GridColumn *ANewColumn);
    void txtColumnCaptionChange(const QString &text);
    void RibbonTabChanged(ui::RibbonTab *tab);

    QString DatabaseName() const { return FDatabaseName; }
    void setDatabaseName(const QString &Name);

    // --- fields --------------------------------------------------------------------------------
    TfrmTree *frmTree1;
    TfrmDesign *frmDesign1;
    db::Connection *DB = nullptr;
    db::Connection *DBList = nullptr;
    QString FDatabaseName;
    QString FUserG;
    bool FStartNewReport = false;

    // --- components, by the names they carry as objectName --------------------------------------
    ui::Ribbon *Ribbon;
    ui::RibbonTab *rTabTreeMain;
    ui::RibbonTab *rTabDesign;
    ui::RibbonTab *rTabGridTasarim;
    ui::RibbonTab *rTabTreeDesign;
    ui::RibbonContext *Context0;
    ui::RibbonContext *Context1;
    ui::RibbonEdit *txtColumnCaption;
    ui::RibbonList *lstDefaultType;
    QTabWidget *PC;
    QWidget *tsTree;
    QWidget *tsDesign;
    QPushButton *cxButton1;
    ui::StatusBar *StatusBar;
    QAction *mnuRaporla;
    QAction *mnuRaporDuzenle;
    QAction *mnuYetkilendirme;
    QAction *mnuDownload;
    QAction *Action1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRibbon();
    // Binds the frames' events, hides the page tabs and attaches the contexts.
    void wireFrames();
    QString focusedReportGuid();
};

// The library-view window while there is one.
QPointer<TFReportingToolMain> &ReportingToolWindow();
// Closes and forgets it (tests).
void ResetReportingTool();

// The library over the central copy, on the central server's read-only login.
void ShowReportingTool();
// Runs one report: loaded by GUID (through `ListCnn`, else the program's connection), restricted
// in a filter window, shown in the preview. A report the user's group may not see is refused.
void ShowReport(const QString &ReportGuid, db::Connection *ReportCnn = nullptr,
                db::Connection *ListCnn = nullptr);
// The definition whose RPRNAME is `RprName`, locally, else (with `SearchServer`) from the
// central copy, saved locally first; null when none. The caller owns it.
std::unique_ptr<TNorReportDesigner> FindReportByRprName(const QString &RprName, bool SearchServer);

// The level above which a user designs reports: Sistem/"Yetki Seviyesinin Altında Kurulusu
// Gosterme" as a number (0 when it is none).
int ReportDesignLevel();
// Whether the signed-in user is above it.
bool MayDesignReports();
// The design view for a user above the design level; others get the refusal and an Abort.
void DesignReportChecked(TNorReportDesigner *dsg, const QString &ADatabaseName);
// Whether the group may not see the report of the GUID in RT_REPORTS of `DatabaseName` on
// `ListCnn`: a RIGHTS row below 1 for the report or for a category above it.
bool ReportHiddenFromGroup(db::Connection &ListCnn, const QString &DatabaseName,
                           const QString &ReportGuid, const QString &UserGroup);
// FSDM->dbNORVANI on the central server's ordinary login.
db::Connection *CentralReportsConnection();

} // namespace nv::reporting
