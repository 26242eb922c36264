/*
 * Sets up the reporting tool's band reports and hands out a single shared data module for the run.
 * The constructor fixes frx's default page, its exports and the designer's save hook.
 * ACreateFRDesingExecute unbinds frx's sources and binds a new master source over the definition's
 * query. It then builds the grid layout into frx from DBG and the component printer's settings,
 * and for design it stores that layout in the definition before opening the designer, whose saves
 * come back through frxDesigner1SaveReport. fReportToolDM creates the module on first call, and
 * resetReportToolDM destroys it so that the next call builds a new one.
 */
#include "reporting/definitions/report_tool_dm.h"

#include "platform/app_folder.h"
#include "platform/db/dataset.h"
#include "platform/grid/views/table_view.h"
#include "platform/report/report_file.h"
#include "reporting/definitions/report_designer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace nv::reporting {

ReportToolPrinter::ReportToolPrinter()
{
    grid::PrintSettings &s = CompPrinterLink1.settings;
    s.paper = QPageSize::A4;
    s.orientation = QPageLayout::Landscape;
    // Margins are in thousandths of a millimetre; the layout builder divides by 1000, so 8000
    // gives margins of 8 mm.
    s.marginLeft = s.marginTop = s.marginRight = s.marginBottom = 8000;
    s.title.clear();
}

std::unique_ptr<report::DataSetSource> NewMasterSource(db::DataSet *query)
{
    auto source = std::make_unique<report::DataSetSource>(query);
    // A report over rows that stopped coming is not printed as if they were all there.
    source->waitForRows = [ds = QPointer<db::DataSet>(query)] {
        // A dataset that is already destroyed leaves nothing to wait for, so the report reads on
        // without raising.
        if (!ds)
            return;
        ds->waitForFetched();
        if (!ds->fetchError().isEmpty())
            throw Error(ds->fetchError());
    };
    return source;
}

TfReportToolDM::TfReportToolDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("fReportToolDM"));
    // Without a primary screen, the default of 96 stays.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        PixelsPerInch = screen->logicalDotsPerInch();
    frx.engine().setObjectName(QStringLiteral("frx"));
    frx2.engine().setObjectName(QStringLiteral("frx2"));
    frx.engine().valueCallback = [this](const QString &name) { return frxGetValue(name); };
    // frx's default page: A4, right and bottom margins 10 mm.
    report::Page *page = frx.report().addPage();
    page->setPaper(report::PaperKind::A4);
    page->rightMarginMm = page->bottomMarginMm = 10;

    frxPreviewButtons.edit = true;

    frxPDFExport1.quality = 95;
    frxHTMLExport1.quality = 95;
    frxDesigner1.saveHook = [this](report::ReportDesigner &designer, bool saveAs) {
        return frxDesigner1SaveReport(designer.report(), saveAs);
    };
    // This is assigned after the save hook is set, so the options frx receives carry that hook.
    frx.designerOptions = frxDesigner1;
}

// m_masterSource is declared after frx and so is destroyed before it; unbinding here keeps frx
// from holding the source past that point.
TfReportToolDM::~TfReportToolDM()
{
    // The reports let go of the source before it goes.
    frx.bindSource(QString::fromLatin1(MasterDataSetName), nullptr);
}

void TfReportToolDM::SetReportDesign(TNorReportDesigner *ADesigner)
{
    FDesigner = ADesigner;
}

namespace {
// Without case, and I, ı, İ and i taken as one letter.
QString nameKey(const QString &name)
{
    // For example, "FİRMAUNVANI" and "FirmaUnvanı" both become "firmaunvani".
    QString key = name;
    key.replace(QChar(0x0130), u'i').replace(QChar(0x0131), u'i');
    return key.toCaseFolded();
}
} // namespace

QVariant GeneratedLayoutValue(const QString &name)
{
    const QString key = nameKey(name);
    // Each known name goes through the same key, so "reportfiltertext" or "FIRMAUNVANI" match too.
    for (const char *known : {"ReportFilterText", "FirmaUnvanı"})
        if (key == nameKey(QString::fromUtf8(known)))
            return QString();
    return {};
}

QVariant TfReportToolDM::frxGetValue(const QString &VarName)
{
    return GeneratedLayoutValue(VarName);
}

bool TfReportToolDM::frxDesigner1SaveReport(report::Report &Report, bool SaveAs)
{
    // Without a definition to keep it the designer saves to a file, as with save-as.
    if (SaveAs || !FDesigner)
        return false;
    FDesigner->FastReportDesign() = report::reportToXml(Report);
    FDesigner->SetDesigned(true);
    return true;
}

void TfReportToolDM::ACreateFRDesingExecute(TNorReportDesigner *ADesigner, int AType,
                                            bool ForDesign)
{
    FFRReportType = AType;
    SetReportDesign(ADesigner);

    // The template is read when the engine can read it; nothing of it is used.
    frx2.report().clear();
    const QString sablon = resolveNoCase(programFolder(), QStringLiteral("sablon.fr3"));
    if (QFileInfo(sablon).isFile())
        frx2.load(sablon);

    report::ReportEngine &engine = frx.engine();
    // Every source is unbound before m_masterSource is replaced, so the engine never holds the
    // previous source once it is destroyed.
    for (const QString &name : engine.sourceNames())
        frx.bindSource(name, nullptr);
    // Without a designer, the source wraps no query.
    m_masterSource = NewMasterSource(ADesigner ? ADesigner->AdoQuery() : nullptr);
    frx.bindSource(QString::fromLatin1(MasterDataSetName), m_masterSource.get());

    GridLayoutInput in;
    in.view = DBG ? DBG->controller() : nullptr;
    in.settings = &CompPrinter.CompPrinterLink1.settings;
    in.title = ADesigner ? ADesigner->ReportCaption() : QString();
    in.type = AType;
    in.pixelsPerInch = PixelsPerInch;
    in.logoFile = output::LogoFile();
    buildGridLayout(frx.report(), in);

    if (ForDesign && ADesigner) {
        ADesigner->FastReportDesign().clear();
        ADesigner->SetDesigned(true);
        ADesigner->FastReportDesign() = report::reportToXml(frx.report());
        frx.designerOptions = frxDesigner1;
        frx.design(frxDesigner1);
    }
}

namespace {
std::unique_ptr<TfReportToolDM> &dmHolder()
{
    static std::unique_ptr<TfReportToolDM> dm;
    return dm;
}
} // namespace

TfReportToolDM *fReportToolDM()
{
    auto &dm = dmHolder();
    // After resetReportToolDM, the next call makes a new module with fresh defaults.
    if (!dm)
        dm = std::make_unique<TfReportToolDM>();
    return dm.get();
}

void resetReportToolDM()
{
    dmHolder().reset();
}

} // namespace nv::reporting
