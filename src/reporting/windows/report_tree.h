#pragma once
// TfrmTree: the report library of one module as a tree of categories and reports, read from
// RT_REPORTS as the user group's rights allow. The tree is searched and arranged here (new
// categories and reports, rename, moves, drag and drop, delete, clone, renumber) and every
// change is written to the table at once. The frame keeps one definition (`dsg`) for the
// focused report, prepared with the filter frame on its right-hand panel, for the preview and
// the grid designer.
#include "reporting/definitions/report_designer.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QToolButton;
class QTreeWidgetItem;

namespace nv::db
{
class Connection;
class DataSet;
} // namespace nv::db

namespace nv::grid
{
class ButtonEdit;
class DataSource;
} // namespace nv::grid

namespace nv::ui
{
class TreeList;
}

namespace nv::reporting
{

class TfrmDesign;
class TfrmFilter;

// Raised with the frame's definition.
using TReportDesignEvent = std::function<void(TNorReportDesigner *ADesigner)>;
// Raised with the output type of a pressed type button.
using TReportReportTypeClick = std::function<void(TNorReportTypes AType)>;

class TfrmTree : public QFrame
{
    Q_OBJECT
public:
    explicit TfrmTree(QWidget *parent = nullptr);
    ~TfrmTree() override;

    // Makes the frame's definition (on `DB`, listing through `ListDB`), remembers the designer
    // frame and the module, and loads the tree the group `FUserG` may see from RT_REPORTS of
    // `ADatabaseName` (KESRASETUP or STD_REPORTS) on `ListDB`. Errors of the tree's query reach
    // the caller.
    void PrepareReports(db::Connection *DB, TfrmDesign *AFrameDesign, const QString &FUserG,
                        db::Connection *ListDB, const QString &ADatabaseName, int AAktif_Modul);
    // On a report: prepares it and gives its GUID with braces; otherwise ''.
    QString GetSelectedReportUUID(bool OnlyReport = true);
    // After a designer saved a report: the report's node renamed, or a new node under the
    // focused category (the focused report's parent, the top level); focused and returned.
    QTreeWidgetItem *ReportSaved(TNorReportDesigner *ADesigned);
    // Numbers every row of the tree by its node's absolute index ("Sıralamayı Düzenle").
    void Reorder();
    // Releases the filter frame's contents and the frame's definition.
    void FreeAll();
    bool isLoading() const { return FLoading; }

    // Opens TAgac again and fills the tree from it (PrepareReports does this).
    void LoadTree();

    // --- node rows ---------------------------------------------------------------------------
    // Writes the node's row (inserted when its GUID has none): title, GUID, parent GUID and
    // type as text ('' for empty), the module, its absolute index as ORDERNO.
    void SaveNodeRow(QTreeWidgetItem *Node);
    // Deletes the node's own row (not the rows under it).
    void DeleteNodeRow(QTreeWidgetItem *Node);
    // Prepares the focused report when the definition holds another one.
    void PrepareFocusedReport();
    // Presses the type button of the definition's default output type, its caption in bold.
    void ShowDefaultReportType();
    // The output type of the pressed type button; 0 when none is down.
    TNorReportTypes PressedReportType() const;

    // --- search ------------------------------------------------------------------------------
    // Forward from the node after the focused one for "%text%", wrapping to the top once.
    void SearchNext();

    // --- nodes -------------------------------------------------------------------------------
    // The node's value of a column ("TITLE", "REPORTTYPE", "GUID", "MASTERGUID", ...).
    QString NodeValue(const QTreeWidgetItem *Node, const QString &Column) const;
    bool isReport(const QTreeWidgetItem *Node) const;
    QTreeWidgetItem *FocusedNode() const;
    // The node of a GUID (null when none).
    QTreeWidgetItem *NodeOfGuid(const QString &Guid) const;
    // The text column names of TTree, in order.
    static const QStringList &TreeColumns();

    // --- properties --------------------------------------------------------------------------
    QString DatabaseName() const { return FDatabaseName; }
    void setDatabaseName(const QString &Name) { FDatabaseName = Name; }
    int Aktif_Modul() const { return FAktif_Modul; }
    TNorReportDesigner *Designer() const { return dsg.get(); }
    TfrmDesign *FrameDesign() const { return frmDesign; }
    const TReportDesignEvent &OnStartDesign() const { return FOnStartDesign; }
    void setOnStartDesign(TReportDesignEvent Handler) { FOnStartDesign = std::move(Handler); }
    const TReportDesignEvent &OnNewReport() const { return FOnNewReport; }
    void setOnNewReport(TReportDesignEvent Handler) { FOnNewReport = std::move(Handler); }
    const TReportReportTypeClick &OnReportTypeClick() const { return FOnReportTypeClick; }
    void setOnReportTypeClick(TReportReportTypeClick Handler)
    {
        FOnReportTypeClick = std::move(Handler);
    }
    // Set once "Sonraki" has wrapped to the top; cleared when the search text changes.
    bool FIsNode = false;

    // --- components, by the names they carry as objectName ------------------------------------
    db::DataSet *TAgac;
    grid::DataSource *dsAgac;
    ui::TreeList *TTree;
    grid::ButtonEdit *txtSearch;
    QFrame *RPanel;
    TfrmFilter *frmFilter1;
    // btnRType1 ... btnRType6, tags 0 to 5.
    std::array<QToolButton *, 6> btnRType{};

    // ActionList1, in the order of the list.
    QAction *AEditReport;
    QAction *APreview;
    QAction *ANewReport;
    QAction *APrepare;
    QAction *ATreeNewNode;
    QAction *ATreeNewSubNode;
    QAction *ATreeDeleteNode;
    QAction *ATreeExpand;
    QAction *ATreeColapse;
    QAction *ATreeMoveUp;
    QAction *ATreeMoveDown;
    QAction *ATreeNewReport;
    QAction *ATreeRename;
    QAction *ATreeReorderAll;
    QAction *ATreeCloneReport;
    QAction *ATreeMoveLeft;
    QList<QAction *> ActionList1() const;

    // Enables AEditReport, APrepare and APreview on a report.
    void UpdateActions();

private:
    void buildActions();
    void buildPanel();
    db::Connection *listConnection() const;
    QString reportsTable() const;
    QTreeWidgetItem *addNewNode(bool category, bool under);
    void moveDone(QTreeWidgetItem *Node);
    void writeOrder(const QList<QTreeWidgetItem *> &Nodes);
    void typeButtonClick(int Tag);
    void searchChanged(const QString &Text);
    void searchButton(int Index);
    void selectFound(QTreeWidgetItem *Node);

    void doEditReport();
    void doPreview();
    void doNewReport();
    void doPrepare();
    void doDeleteNode();
    void doMoveUp();
    void doMoveDown();
    void doMoveLeft();
    void doRename();
    void doCloneReport();

    std::unique_ptr<TNorReportDesigner> dsg;
    TfrmDesign *frmDesign = nullptr;
    TReportDesignEvent FOnStartDesign;
    bool FLoading = false;
    TReportDesignEvent FOnNewReport;
    TReportReportTypeClick FOnReportTypeClick;
    QString FDatabaseName;
    int FAktif_Modul = -1;
    QString FUserGroup;
};

} // namespace nv::reporting
