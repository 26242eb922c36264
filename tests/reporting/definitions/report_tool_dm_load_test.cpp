// A stored definition's band-engine objects across a load: the layout read back from
// FRDESIGN previews, and loading drops the definition's own report and its source.
#include "report_designer_fixture.h"

#include "modal_script.h"
#include "platform/report/band_report.h"
#include "platform/report/report_file.h"
#include "platform/report/report_preview_window.h"
#include "platform/report/report_source.h"

namespace nvtest {
namespace {

using namespace nv::report;
using nv::reporting::GuidText;

class ReportToolDMLoad : public ReportDesignerTest
{
};

TEST_P(ReportToolDMLoad, LoadingDropsTheOwnReportAndTheSource)
{
    Report layout;
    Band *title = layout.addPage()->addBand(BandKind::ReportTitle, "ReportTitle1");
    title->addText("Memo1", QRectF(0, 0, 300, 20), "Kayıtlı [FirmaUnvanı]");
    auto d = newReport();
    d->FastReportDesign() = reportToXml(layout);
    d->SaveReport();
    const QString g = GuidText(d->ReportId());

    auto loaded = designer();
    ASSERT_TRUE(loaded->LoadReport(g, false));
    QStringList shown;
    expectModal(QLatin1String(ReportPreviewWindow::ComponentName), [&](QDialog *w) {
        shown = static_cast<ReportPreviewWindow *>(w)->preview()->prepared().pages.at(0).texts();
        w->done(QDialog::Accepted);
    });
    loaded->PreviewAsFastReport();
    EXPECT_EQ(shown, QStringList{"Kayıtlı "});
    ASSERT_TRUE(loaded->frxR);
    const DataSetSource *source = loaded->FRDataSet();
    ASSERT_NE(source, nullptr);

    // A failed load keeps what the definition had.
    expectPrompt(nv::prompt::Kind::Information, "Rapor Yok");
    EXPECT_FALSE(loaded->LoadReport(GuidText(QUuid::createUuid()), false));
    EXPECT_TRUE(loaded->frxR);

    const std::weak_ptr<nv::reporting::DefinitionReport> before = loaded->frxR;
    ASSERT_TRUE(loaded->LoadReport(g, false));
    EXPECT_FALSE(loaded->frxR);
    EXPECT_TRUE(before.expired());
    // A new adapter, on the query.
    EXPECT_EQ(loaded->FRDataSet()->dataSet(), loaded->AdoQuery());
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportToolDMLoad, ::testing::ValuesIn(AllBackends),
                         BackendParamName());

} // namespace
} // namespace nvtest
