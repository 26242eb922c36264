#pragma once
// TfrmDesign: the frame in which one report definition is designed. Its SQL memo, title and key
// field, a live server-mode grid over the query's result whose columns are arranged and
// configured in a property grid (caption, default values, visibility, editor type, format,
// alignment, lookups, summaries), saving into the definition, the band layout of the report
// through the data module, the grid's page setup and preview, the table wizard, the central
// copy, legacy report files, the clone and the grid layout through the clipboard.
#include "reporting/definitions/report_designer.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QSplitter;
class QStyleOptionViewItem;
class QTabWidget;
class QToolButton;

namespace nv::db
{
class Connection;
class ServerModeDataSet;
} // namespace nv::db

namespace nv::forms
{
class TAction;
class TActionList;
} // namespace nv::forms

namespace nv::grid
{
class ButtonEdit;
class GridColumn;
class GridControl;
class GridNavigator;
class TableView;
struct GridHitTest;
} // namespace nv::grid

namespace nv::ui
{
class PropertyGrid;
class PropertyRow;
class SqlMemo;
} // namespace nv::ui

namespace nv::reporting
{

// Raised with the definition after a save.
using TNorReportSaved = std::function<void(TNorReportDesigner *ADesigner)>;
// Raised with the newly focused column (null when none), not while loading.
using TReportFocustedColumnChanged = std::function<void(grid::GridColumn *ANewColumn)>;

// The INSERT ... SELECT that clones the row of `SourceGuid` in RT_REPORTS of `DatabaseName`
// (only KESRASETUP or STD_REPORTS; anything else raises) under a new GUID and title, with
// RPRNAME NULL and REPORTID left to the database. Binds :NEWGUID, :TITLE and :SOURCEGUID.
QString CloneReportStatement(const QString &DatabaseName, const db::Connection &Cnn);
// Runs that statement on `Cnn`; the statement's error reaches the caller.
void CloneReportRow(db::Connection &Cnn, const QString &DatabaseName, const QUuid &SourceGuid,
                    const QUuid &NewGuid, const QString &Title);

// The frame's grid: one level whose view is replaced for every report, over its navigator.
class TDesignGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TDesignGrid(QWidget *parent = nullptr);
    grid::TableView *view() const { return m_view; }
    // Puts the view on the level (null: none); the view stays its owner's.
    void setView(grid::TableView *view);
    grid::GridNavigator *navigator() const { return m_navigator; }

private:
    grid::TableView *m_view = nullptr;
    grid::GridNavigator *m_navigator;
};

class TfrmDesign : public QFrame
{
    Q_OBJECT
public:
    explicit TfrmDesign(QWidget *parent = nullptr);
    ~TfrmDesign() override;

    // Shows a definition (not owned; the caller keeps it until FreeAll or the next Load).
    void Load(TNorReportDesigner *ADesigner);
    // Runs the memo's SQL and rebuilds the grid's columns; errors reach the caller.
    void ExecuteQuery();
    // Forgets the definition and releases the grid view.
    void FreeAll();
    bool isLoading() const { return FLoading; }
    TNorReportTypes GetDefatulReportType() const;
    void SetDefaultReportType(TNorReportTypes Value);

    TNorReportDesigner *Designer() const { return FDesigner; }
    grid::TableView *GridView() const { return FGridView; }
    const QList<grid::GridColumn *> &SelectedCells() const { return FSelectedCells; }

    const TNorReportSaved &OnReportSaved() const { return FOnReportSaved; }
    void setOnReportSaved(TNorReportSaved Handler) { FOnReportSaved = std::move(Handler); }
    const TReportFocustedColumnChanged &OnFocusedColumnChanged() const
    {
        return FOnFocusedColumnChanged;
    }
    void setOnFocusedColumnChanged(TReportFocustedColumnChanged Handler)
    {
        FOnFocusedColumnChanged = std::move(Handler);
    }
    QString DatabaseName() const { return FDatabaseName; }
    void setDatabaseName(const QString &Name) { FDatabaseName = Name; }

    // --- column selection and properties ------------------------------------------------------
    // A cell click on the column: without Ctrl the column alone, with Ctrl toggled.
    void SelectColumn(grid::GridColumn *Column, bool Ctrl);
    bool isColumnSelected(const grid::GridColumn *Column) const;
    // The property rows of the focused column (nothing while destroying or without a view).
    void ShowColumnProperties();
    // The three summary categories of a column.
    void ShowSummaryRows(grid::GridColumn *Column);
    // Sets summary kind `Kind` at `Position` (0 footer, 1 group footer, 2 group row) on the
    // columns it affects and keeps the definition's items.
    void SetSummaryKind(int Position, int Kind);
    // The grid's pop-up at a hit (what a right click opens): the footer menu over a footer or
    // group-footer cell, else the content menu; the chosen menu (not shown).
    QMenu *PreparePopup(const grid::GridHitTest &Hit, bool Ctrl = false);
    // Refreshes the enabled state of the actions (the update pass).
    void UpdateActions();

    // --- components, by the names they carry as objectName ----------------------------------
    ui::SqlMemo *FMemo;
    QSplitter *Splitter1;
    QLineEdit *txtReportTitle;
    QTabWidget *DPage;
    QWidget *tsListe;
    TDesignGrid *cxGrid1;
    QFrame *pnlRight;
    QLabel *lblKeyFields;
    QComboBox *cbKeyFields;
    QLabel *lblReportId;
    grid::ButtonEdit *txtReportId;
    ui::PropertyGrid *cxVerticalGrid1;
    db::ServerModeDataSet *Q;
    // The template view (and navigator) the created views take their settings from.
    grid::GridControl *repGridDefault;
    QStringList repCurrFormat;
    QStringList repDateFormat;
    QStringList repDateKind;

    QMenu *popFooter;
    QActionGroup *popFooterGroup;
    QAction *mnuToplam;   // tag 1
    QAction *mnuEnAz;     // 2
    QAction *mnuEnFazla;  // 3
    QAction *mnuAdet;     // 4
    QAction *mnuOrtalama; // 5
    QAction *mnuYok;      // 0
    QMenu *popContent;
    QAction *mnuCopySettings;
    QAction *mnuPaste;

    forms::TActionList *ActionList1;
    forms::TAction *AExecuteQuery;
    forms::TAction *AHideAllColumns;
    forms::TAction *AShowAllColumns;
    forms::TAction *AFocusPreColumn;
    forms::TAction *AFocusNextColumn;
    forms::TAction *AMoveColumnLeft;
    forms::TAction *AMoveColumnRight;
    forms::TAction *ASaveReport;
    forms::TAction *AResetColumns;
    forms::TAction *ASqlWizard;
    forms::TAction *ABestFitAllColumns;
    forms::TAction *AShowAsFR;
    forms::TAction *ACreateFRDesing;
    forms::TAction *ACreateFRDesingDM;
    forms::TAction *ADesignFR;
    forms::TAction *AClearFRDesign;
    forms::TAction *APageSetup;
    forms::TAction *AShowGridPreview;
    forms::TAction *ASaveToServer;
    forms::TAction *AOpenRpr;
    forms::TAction *AShowReport;
    forms::TAction *AUpdateFromServer;
    forms::TAction *ACloneReport;
    // Captions only: the focused column's caption and its type ("Tip Ata" without one).
    forms::TAction *AColCaption;
    forms::TAction *AColFilterCaption;

    // The editor type rows ("Sayı", "Tarih" ...) with the class names they stand for.
    static QList<QPair<QString, QString>> TypeItems();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildActions();
    void updateAction(forms::TAction &Action);
    void SetupGridView();
    void freeGridView();
    void paintSelectedCell(QPainter *Painter, const QStyleOptionViewItem &Option) const;
    void ShowColumnTypeRows(grid::GridColumn *Column);
    void propertyValueChanged(ui::PropertyRow *Row);
    void applyRow(const QString &Caption, const QVariant &Value, grid::GridColumn *Column);
    // The columns a summary change at the position affects.
    QList<grid::GridColumn *> summaryColumns(int Position) const;
    // The definition's item of the column at the position added, updated or removed.
    void applySummaryRule(grid::GridColumn *Column, int Position, int Kind);
    void footerChosen(int Kind);
    void markChanged();
    void prepareDataModule();
    void updatePaste();

    void focusColumn(int Step);
    void moveColumn(int Step);
    void doSaveReport();
    void doResetColumns();
    void doSqlWizard();
    void doShowAsFR();
    void doCreateFR(int Type);
    void doDesignFR();
    void doClearFR();
    void doPageSetup();
    void doGridPreview();
    void doOpenRpr();
    void doUpdateFromServer();
    void doCloneReport();
    void doCopySettings();
    void doPaste();
    void doCopyReportId();

    TNorReportDesigner *FDesigner = nullptr;
    grid::TableView *FGridView = nullptr;
    bool FLoading = false;
    bool FDestroying = false;
    TNorReportSaved FOnReportSaved;
    TReportFocustedColumnChanged FOnFocusedColumnChanged;
    std::unique_ptr<grid::GridHitTest> FLastHitTest;
    QString FDatabaseName;
    QList<grid::GridColumn *> FSelectedCells;
    // A definition the frame made itself (from a legacy report file).
    std::unique_ptr<TNorReportDesigner> m_ownDesigner;
};

} // namespace nv::reporting
