#pragma once
// TFReportingToolPreview, the window a report runs in: the final SQL of the definition and its
// filter frame, the data (a server-mode source when the report has key fields, else a
// background query), and four pages: the grid with five saved views, a hidden pivot page, the
// band engine's preview (the stored layout or a generated one) and a spreadsheet page made
// from the grid. TFReportingViews picks the slot a grid view is saved into.
#include "forms/base/form_ml.h"
#include "platform/db/dialect.h"
#include "platform/grid/controller/filter_criteria.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QTableView;
class QTemporaryDir;
class QTimer;
class QToolButton;
class QStandardItemModel;
class QTableWidget;
class QPushButton;

namespace nv::db
{
class DataSet;
class ServerModeDataSet;
} // namespace nv::db

namespace nv::grid
{
class DataSource;
class PrintLink;
class TablePrintLink;
class TableView;
} // namespace nv::grid

namespace nv::report
{
class BandReport;
class ReportPreview;
} // namespace nv::report

namespace nv::ui
{
class Ribbon;
class RibbonCombo;
class RibbonTab;
class StatusBar;
} // namespace nv::ui

namespace nv::reporting
{

class TDesignGrid;
class TNorReportDesigner;
class TfrmFilter;
struct ReportToolPrinter;

// --- date literals -----------------------------------------------------------------------------

// The day of a date as the back end's date literal (time cut off).
QString DateToSqlLiteral(const QDate &Date, const db::Dialect &Dialect);
// The time of day of a date-time as the quoted "HH:MM" text.
QString DateTimeToSqlLiteral(const QDateTime &DateTime);

// --- the grid's filter as SQL ------------------------------------------------------------------

// The grid filter of a data-bound view in grid mode as a condition of the outer statement
// (" (ADI LIKE 'abc%')", "NOT ( ...)" for a negated root). Conditions are written by each
// field's kind (`DataSet` gives it; null: by the values): Boolean "<> 0" / "= 0", numbers
// parsed (a decimal comma taken), date-time fields by whole days (half-open), "HH:MM" fields
// by their time of day ("00:00" adds nothing). Values that cannot be read leave the text empty
// and are named in `Refused`.
QString PreviewFilterToSql(const grid::FilterCriteria &Criteria, const db::DataSet *DataSet,
                           const db::Dialect &Dialect, QStringList *Refused = nullptr);

// --- the slot dialog ---------------------------------------------------------------------------

// "Rapor Görünümleri": five rows, one per view slot, with its caption and whether it holds a
// view; "Tamam" closes with OK, "Vazgeç" with cancel.
class TFReportingViews : public QDialog
{
    Q_OBJECT
public:
    explicit TFReportingViews(QWidget *parent = nullptr);

    // Fills the rows: caption and whether the slot holds a view; focuses `FocusedSlot` (1..5).
    void setSlots(const std::array<QString, 5> &Captions, const std::array<bool, 5> &HasView,
                  int FocusedSlot);
    // The focused slot, 1 to 5 (0 when none).
    int focusedSlot() const;
    void setFocusedSlot(int Slot);

    QTableWidget *Grid;
    QPushButton *btnTamam;
    QPushButton *btnVazgec;
};

// --- the window --------------------------------------------------------------------------------

class TFReportingToolPreview : public forms::TFormML
{
    Q_OBJECT
public:
    // Output types of ShowReport (as TNorReportTypes).
    static constexpr int PageGrid = 0, PagePivot = 1, PageFastReport = 2, PageSheet = 3;

    explicit TFReportingToolPreview(QWidget *parent = nullptr);
    ~TFReportingToolPreview() override;

    // Runs a report: the definition by reference, filtered by the frame's settings (none when
    // null), in the output type 0 to 5. With `ReloadCopy` the window works on a copy and the
    // caller keeps its definition; without it the window takes the definition over (freed with
    // the window) and the caller's pointer is cleared. Returns the window; null when it closed
    // itself (types 1 and 5) or there was no definition.
    static TFReportingToolPreview *ShowReport(TNorReportDesigner *&ADesigner, TfrmFilter *AFilter,
                                              bool ReloadCopy, int ReportType);

    // --- fields -------------------------------------------------------------------------------
    TNorReportDesigner *Designer = nullptr;
    QPointer<TNorReportDesigner> OrgDesigner;
    TfrmFilter *FFilter = nullptr;
    QString FFinalSql;
    QString FGridFilter;
    QString FGridOrder;
    bool FBusy = false;
    grid::TableView *FGridView = nullptr;

    // --- components ---------------------------------------------------------------------------
    db::ServerModeDataSet *Q = nullptr;
    db::DataSet *QAdo = nullptr;
    grid::DataSource *dsAdo = nullptr;
    ui::Ribbon *Ribbon = nullptr;
    ui::RibbonTab *rTabListe = nullptr;
    ui::RibbonTab *rTabCapraz = nullptr;
    ui::RibbonTab *rTabRapor = nullptr;
    ui::RibbonTab *rTabExcel = nullptr;
    QStackedWidget *PC = nullptr;
    TDesignGrid *cxGrid1 = nullptr; // holds the view of the run over its navigator
    QLabel *grpReporTitle = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QWidget *cxPivot = nullptr;
    report::ReportPreview *frxPreview1 = nullptr;
    QLabel *grpExcelTitle = nullptr;
    QTableView *dxSpreadSheet1 = nullptr;
    std::unique_ptr<ReportToolPrinter> CompPrinter;
    ui::StatusBar *SBar = nullptr;
    QProgressBar *frxProgress = nullptr;
    QToolButton *btnDurdurPanel = nullptr;
    ui::RibbonCombo *cmbPage = nullptr;
    ui::RibbonCombo *cmbZoom = nullptr;
    QActionGroup *grpViews = nullptr;
    QActionGroup *grpFrType = nullptr;

    // The ribbon's and status bar's actions by caption ("Önizle" of the page's tab: see
    // action(tab, caption)); "Tasarla" is the application button's.
    QAction *action(const QString &ObjectName) const;

    // --- steps --------------------------------------------------------------------------------
    void FormShow() override;
    void FormCloseQuery(bool &canClose) override;
    void FormClose(forms::CloseAction &Action) override;
    void FormDestroy() override;

    void OpenReportData();
    // The text QAdo gets before every open.
    QString AdoText() const;
    void SetFinalSql(const QString &Sql);
    bool gridMode() const;
    void setGridMode(bool On);

    // The grid's handlers (grid mode).
    void GridSortChanged();
    // False when a value cannot be read (the message is shown; the rows stay).
    bool GridFilterChanged();

    // Outputs by the active page.
    void Filtrele();
    void Onizle();
    void Yazdir();
    void Pdf();
    void ExcelGonder();
    void WebSayfasi();
    void SayfaAyarlari();
    void GorunumuKaydet();
    void RestoreView(int Slot, bool Force = false);
    void OzelTasarim();
    void Dinamik(int Type);
    void Durdur();
    void MailGonder();
    void ReloadSheet();
    void SaveSheet();
    void Tasarla();
    void ShowPage(int Page);
    int activePage() const;
    void UpdateViewActions();

    // The page-2 zoom combo's text read and written back.
    void ZoomComboChanged(const QString &Text);
    void WriteZoomBack();

    // The spreadsheet page's file (in the window's private folder).
    QString SheetFileName() const;

    // Seams: the wait before a shell open and the wait of a close during a job.
    static int &ShellOpenDelayMs();
    static int &CloseWaitMs();

protected:
    bool event(QEvent *e) override;

private:
    void finishDestroy();
    void buildRibbon();
    void buildPages();
    void buildStatusBar();
    void onProgressStart();
    void onProgress(int Work, int Position, int Max);
    void onProgressStop();
    void updateFrActions();
    void openAdo();
    void openQ();
    void shellOpenLater(const QString &Path);
    void applyColumnCaptions();
    void cancelEngine();

    void fillSheet();
    grid::PrintLink &sheetLink();
    void runPdfExport(const QString &Caption);

    std::unique_ptr<QTemporaryDir> m_tempDir;
    std::unique_ptr<report::BandReport> m_frx; // the generated layouts shown on page 2
    std::unique_ptr<grid::TablePrintLink> m_sheetLink;
    QStandardItemModel *m_sheetModel = nullptr;
    grid::TableView *repGridDefault = nullptr;
    QString m_designedOrder; // the designed ORDER BY list of the run
    bool m_sheetStale = true;
    bool m_ready = false;
    bool m_closeWhenIdle = false;
    bool m_destroyWhenIdle = false; // freed while a job ran below: the rest waits for its end
    bool m_deleteWhenIdle = false;  // the deletion came during the job
    bool m_restoringFilter = false;
    grid::FilterCriteria m_lastFilter;
};

// Fills the module hook PreviewShowReport with TFReportingToolPreview::ShowReport.
void InstallPreviewHooks();

} // namespace nv::reporting
