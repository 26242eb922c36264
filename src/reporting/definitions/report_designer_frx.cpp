// The band-engine members of a report definition: the source "MasterDataSet" over its query,
// its own report object and the preview of its stored layout.
#include "reporting/definitions/report_designer.h"

#include "platform/db/dataset.h"
#include "platform/error.h"
#include "platform/report/band_report.h"
#include "platform/report/report_file.h"
#include "platform/report/report_preview.h"
#include "platform/ui/prompt.h"
#include "reporting/definitions/report_tool_dm.h"

namespace nv::reporting {

// The definition's own report with an adapter of its own; a preview holds a share of it, so it
// stays whole when the definition goes meanwhile.
struct DefinitionReport
{
    report::BandReport report;
    std::unique_ptr<report::DataSetSource> source;
    QPointer<report::ReportPreview> preview;
};

void FRDataSetDeleter::operator()(report::DataSetSource *source) const
{
    delete source;
}

report::DataSetSource *TNorReportDesigner::FRDataSet()
{
    db::DataSet *query = AdoQuery();
    if (!m_frDataSet)
        m_frDataSet.reset(NewMasterSource(query).release());
    else if (m_frDataSet->dataSet() != query)
        *m_frDataSet = *NewMasterSource(query); // the same adapter, on the query now
    return m_frDataSet.get();
}

bool TNorReportDesigner::LoadFRDesign(report::BandReport &Report, report::ReportDataSource *Source)
{
    for (const QString &name : Report.engine().sourceNames())
        Report.bindSource(name, nullptr);
    report::Report layout;
    try {
        report::reportFromXml(layout, FastReportDesign(), ReportCaption());
    } catch (const Error &e) {
        // Nothing of a layout the engine cannot read runs.
        Report.report().clear();
        prompt::show(prompt::Kind::Information, e.message());
        return false;
    }
    layout.dataSourceNames = {QString::fromLatin1(MasterDataSetName)};
    Report.report().swap(layout);
    Report.bindSource(QString::fromLatin1(MasterDataSetName), Source ? Source : FRDataSet());
    return true;
}

std::shared_ptr<DefinitionReport> TNorReportDesigner::ownReport()
{
    // The engine keeps no global list of sources: a report reads only what is bound to it.
    if (!frxR) {
        frxR = std::make_shared<DefinitionReport>();
        // A generated layout stored here names what the tool's data module answers.
        frxR->report.engine().valueCallback = GeneratedLayoutValue;
    }
    return frxR;
}

void TNorReportDesigner::PreviewAsFastReport()
{
    if (FastReportDesign().size() < 10)
        return;
    const std::shared_ptr<DefinitionReport> r = ownReport();
    r->source = NewMasterSource(AdoQuery());
    if (!LoadFRDesign(r->report, r->source.get()))
        return;
    if (r->preview) {
        if (!r->preview->prepare(r->report.engine()) && !r->report.engine().wasCancelled())
            prompt::show(prompt::Kind::Error, r->report.engine().errorText());
        return;
    }
    if (!r->report.preview())
        prompt::show(prompt::Kind::Error, r->report.errorText());
}

void TNorReportDesigner::SetFrxPreviewObject(report::ReportPreview *Preview)
{
    ownReport()->preview = Preview;
}

} // namespace nv::reporting
