/*
 * Builds the layout only; the caller supplies the report and the MasterDataSet rows that fill it.
 */
#pragma once
// The band layout of the report benchmarks: a title, a header reprinted on each page, a data
// band of kColumns texts (K1..Kn, the first one striped) and a page footer with the page count.
#include "platform/report/report_model.h"

#include <QColor>
#include <QRectF>

namespace benchband
{

using namespace nv::report;

constexpr int kColumns = 8;

inline void buildLayout(Report &report)
{
    Page *page = report.addPage();
    page->orientation = Orientation::Landscape;
    Band *title = page->addBand(BandKind::ReportTitle, QStringLiteral("ReportTitle1"));
    title->height = 40;
    title
        ->addText(QStringLiteral("Baslik"), QRectF(0, 0, 1000, 32),
                  QStringLiteral("Misafir Listesi"))
        ->font.size = 16;
    Band *header = page->addBand(BandKind::Header, QStringLiteral("Header1"));
    header->reprintOnNewPage = true;
    Band *data = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"));
    data->dataSource = QStringLiteral("MasterDataSet");
    data->height = 20;
    header->height = 20;
    for (int c = 0; c < kColumns; ++c) {
        // Each column is 130 units across with a 128-wide text, leaving a 2-unit gap; the eighth
        // column (c = 7) starts at 910 and ends at 1038.
        const QRectF cell(c * 130, 0, 128, 20);
        TextObject *h = header->addText(QStringLiteral("H%1").arg(c), cell,
                                        QStringLiteral("Kolon %1").arg(c + 1));
        h->font.style = Bold;
        h->font.size = 8;
        TextObject *t = data->addText(QStringLiteral("D%1").arg(c), cell,
                                      QStringLiteral("[MasterDataSet.\"K%1\"]").arg(c + 1));
        t->font.size = 8;
        t->wordWrap = false;
        t->vAlign = VAlign::Center;
        if (c == 0) {
            // The condition `<Line> mod 2 = 0` shades even lines in light grey while keeping the
            // text's own font.
            t->highlight = {QStringLiteral("<Line> mod 2 = 0"), true, t->font,
                            QColor(235, 235, 235)};
        }
    }
    Band *footer = page->addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"));
    footer->height = 20;
    // Right-aligned in the 200-wide box from 800 to 1000, so the page count ends where the title's
    // width ends.
    footer
        ->addText(QStringLiteral("Sayfa"), QRectF(800, 0, 200, 20),
                  QStringLiteral("Sayfa : [Page#]/[TotalPages#]"))
        ->hAlign = HAlign::Right;
}

} // namespace benchband
