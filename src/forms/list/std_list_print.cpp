// The list window's print preview: the print link on the active grid with the window's caption
// as its title, and the paper of the per-computer setting.
#include "forms/list/list_print.h"
#include "forms/list/std_list_window.h"

#include "core/data/settings.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/grid/views/table_view.h"

#include <QScopeGuard>

namespace nv::forms {

namespace {

const QString kSistem = QStringLiteral("Sistem");

// The print settings of the designed link.
grid::PrintSettings designedSettings(const TGridReportLink &link)
{
    grid::PrintSettings s;
    ApplyPaperCode(s, PaperDesigned);
    s.orientation = link.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    const int margin = int(link.marginMm * 1000 + 0.5);
    s.marginLeft = s.marginTop = s.marginRight = s.marginBottom = margin;
    s.headerDistance = int(link.headerMm * 1000 + 0.5);
    s.footerDistance = int(link.footerMm * 1000 + 0.5);
    s.shrinkToPageWidth = link.shrinkToPageWidth;
    s.title = link.printTitle;
    s.header.right = link.rightHeader.join(u'\n');
    s.footer.right = link.rightFooter;
    return s;
}

// A size setting in thousandths of a millimetre; its default when it is no positive number.
int paperLength(const QString &key, int defaultValue)
{
    bool ok = false;
    const int v =
        core::ReadPcConfig(kSistem, key, QString::number(defaultValue)).trimmed().toInt(&ok);
    return ok && v > 0 ? v : defaultValue;
}

} // namespace

void ApplyPaperCode(grid::PrintSettings &settings, int code, int width, int height)
{
    if (code == PaperDesigned || !settings.setPaperCode(code, width, height))
        settings.setPaperCode(grid::paperCodeCustom, kDesignedPaperWidth, kDesignedPaperHeight);
}

ListPreview &listPreview()
{
    static ListPreview preview;
    return preview;
}

void RunListPreview(grid::GridPrintLink &link, QWidget *window)
{
    if (const ListPreview &preview = listPreview()) {
        preview(link, window);
        return;
    }
    link.preview(window);
}

void TFStdDev::dxStdPrinterBeforePreview(grid::PrintSettings &settings)
{
    const QString paper = core::ReadPcConfig(
        kSistem, QStringLiteral("Liste Yazdir Kagit Boyutu(A4,A5,Letter,Custom)"),
        QStringLiteral("A4")).trimmed();
    const auto is = [&paper](const char *name) {
        return paper.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("A4"))
        ApplyPaperCode(settings, PaperA4);
    else if (is("A5"))
        ApplyPaperCode(settings, PaperA5);
    else if (is("Letter"))
        ApplyPaperCode(settings, PaperLetter);
    else if (is("Custom"))
        ApplyPaperCode(settings, PaperCustom,
                       paperLength(QStringLiteral("Liste Yazdir Kagit Boyutu Yatay"), 210000),
                       paperLength(QStringLiteral("Liste Yazdir Kagit Boyutu Dikey"), 297000));
}

void TFStdDev::AListeleExecute()
{
    // The list's after-scroll handler stays away while the preview runs, and comes back in
    // every case.
    QPointer<core::TDDSet> list = listDataSet();
    std::function<void(db::DataSet &)> afterScroll;
    if (list)
        std::swap(afterScroll, list->onAfterScroll);
    const auto restore = qScopeGuard([&] {
        if (list)
            list->onAfterScroll = afterScroll;
    });
    AktifGridBul();
    if (!AktifGrid)
        return;
    dxStdCPLink1->printTitle = windowTitle();
    grid::GridPrintLink link(AktifGrid->view()->controller());
    link.settings = designedSettings(*dxStdCPLink1);
    link.settings.titleFont = QFont(QStringLiteral("Arial"), 14);
    dxStdPrinterBeforePreview(link.settings);
    RunListPreview(link, this);
}

} // namespace nv::forms
