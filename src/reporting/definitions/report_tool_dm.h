#pragma once
// TfReportToolDM, the reporting tool's data module: one for the run, made by the first window
// of the reporting tool. It holds the band reports `frx` (the generated layouts) and `frx2`,
// the designer's settings, the exports the band engine offers and the layout-report host's mail
// export, and the component printer whose grid link's print settings shape a generated layout.
// ACreateFRDesingExecute builds the layout of a definition's grid view (report_tool_layout.h)
// for a laser or a dot-matrix printer, shown at once or stored in the definition and designed.
#include "output/layout/fast_report_host.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/report/band_report.h"
#include "reporting/definitions/report_tool_layout.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace nv::grid {
class TableView;
}

namespace nv::reporting {

class TNorReportDesigner;

// The component printer: the grid link the layouts read (A4, landscape, margins 8 mm, no
// caption) and the link of a plain table (the preview's spreadsheet page).
struct ReportToolPrinter
{
    ReportToolPrinter();
    grid::GridPrintLink CompPrinterLink1{nullptr};
    grid::TablePrintLink CompPrinterLink3{nullptr};
};

class TfReportToolDM : public QObject
{
    Q_OBJECT
public:
    explicit TfReportToolDM(QObject *parent = nullptr);
    ~TfReportToolDM() override;

    // --- the band reports -----------------------------------------------------------------
    // The generated layouts; its values come from frxGetValue.
    report::BandReport frx;
    report::BandReport frx2;
    // frx's preview buttons (the engine's: print, export, zoom, find, outline, page setup,
    // navigator and edit).
    report::PreviewButtons frxPreviewButtons;
    // The designer: new layouts A4 portrait in Arial with margins of 10 mm (the engine's
    // defaults), files "fr3"; its save is frxDesigner1SaveReport.
    report::DesignerOptions frxDesigner1;

    // --- exports (those the band engine has) -------------------------------------------------
    report::ExportOptions frxPDFExport1;        // quality 95
    report::ExportOptions frxHTMLExport1;       // fixed width, PNG pictures
    report::ExportOptions frxXLSExport1;        // as xlsx
    report::ExportOptions frxJPEGExport1;
    report::ExportOptions frxPNGExport1;        // for the BMP, TIFF and GIF pictures
    report::ExportOptions frxSimpleTextExport1;
    report::ExportOptions frxCSVExport1;
    output::MailExportFields frxMailExport1;

    ReportToolPrinter CompPrinter;

    // --- fields ------------------------------------------------------------------------------
    int FFRReportType = frLaser;
    QPointer<TNorReportDesigner> FDesigner;
    // The view mirrored; set by the caller.
    QPointer<grid::TableView> DBG;
    // The screen's pixels per inch (its logical ones), by which centimetres become pixels;
    // tests set their own.
    double PixelsPerInch = 96;

    // Builds the layout of DBG and CompPrinterLink1 for the definition into frx (type 0 laser,
    // 1 dot-matrix); for design it also stores it in the definition and opens the designer.
    void ACreateFRDesingExecute(TNorReportDesigner *ADesigner, int AType, bool ForDesign);
    void SetReportDesign(TNorReportDesigner *ADesigner);
    // The designer's save: with the save-as flag the designer's own file dialog (false: the
    // designer saves to the file itself); otherwise the layout replaces the definition's
    // FastReportDesign, which is marked changed.
    bool frxDesigner1SaveReport(report::Report &Report, bool SaveAs);
    // "ReportFilterText" and "FirmaUnvanı" (without case) are empty texts; other names are
    // unknown here.
    QVariant frxGetValue(const QString &VarName);

private:
    // The source frx reads: the definition's rows, in an adapter of frx's own.
    std::unique_ptr<report::DataSetSource> m_masterSource;
};

// The run's data module, made on first use (by the first reporting-tool window).
TfReportToolDM *fReportToolDM();
// Drops the run's data module (tests start clean).
void resetReportToolDM();

// The value the generated layouts' names "ReportFilterText" and "FirmaUnvanı" have (an empty
// text; names compared without case, every form of I alike); invalid for any other name.
QVariant GeneratedLayoutValue(const QString &name);

// The band engine's source "MasterDataSet" over a query: it waits for the background fetch
// before its rows are read.
std::unique_ptr<report::DataSetSource> NewMasterSource(db::DataSet *query);

} // namespace nv::reporting
