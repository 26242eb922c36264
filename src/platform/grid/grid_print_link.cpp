/*
 * Lays a grid view's exported rows out on printer pages with a QPainter, and writes the same pages
 * as a PDF. print first collects every export column and row from the view, then works out the
 * column widths and splits the rows into page ranges, and only then paints. Each page gets its
 * header and footer bands, the title on page one, the column headers and that page's rows. The
 * page count is known before any painting, so "[TotalPages#]" can be filled on every page.
 * exportPdf runs print on a PDF printer aimed at the temporary path replaceFile hands it.
 */
#include "platform/grid/grid_print_link.h"

#include "platform/error.h"
#include "platform/grid/grid_controller.h"
#include "platform/grid/grid_export.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

namespace nv::grid
{

// Each macro is replaced wherever it occurs; for example "Page [Page#] of [TotalPages#]" on page 2
// of 5 gives "Page 2 of 5", and "[Date]" prints as dd.MM.yyyy.
QString replacePageMacros(const QString &text, int page, int totalPages, const QDateTime &now)
{
    // replace works in place, so a copy of the const text is taken first.
    QString out = text;
    return out.replace(QStringLiteral("[Date]"), now.toString(QStringLiteral("dd.MM.yyyy")))
        .replace(QStringLiteral("[Time]"), now.toString(QStringLiteral("HH:mm")))
        .replace(QStringLiteral("[Page#]"), QString::number(page))
        .replace(QStringLiteral("[TotalPages#]"), QString::number(totalPages));
}

namespace
{

// Millimetre thousandths to device pixels.
double devicePx(int micrometres, const QPrinter &printer)
{
    // An inch is 25400 micrometres; for example a 10000 µm (10 mm) margin at 1200 dpi is 10000 /
    // 25400 × 1200 ≈ 472 device pixels.
    return micrometres / 25400.0 * printer.resolution();
}
} // namespace

int GridPrintLink::print(QPrinter &printer) const
{
    // The printer's own margins stay zero: the link places everything on the paper itself.
    QPageLayout layout = settings.pageLayout();
    // The minimum margins are cleared first because QPageLayout refuses margins below its minimum,
    // which could reject the zero margins.
    layout.setMinimumMargins({});
    layout.setMargins({});
    printer.setPageLayout(layout);
    const QList<ExportColumn> columns = exportColumns(*m_view);
    std::vector<ExportRow> rows;
    ExportOptions texts;
    texts.shownText = true;
    // All rows are gathered before any painting, so the page ranges and the total page count are
    // known up front.
    walkExport(*m_view, texts, [&](const ExportRow &r) { rows.push_back(r); });

    QPainter p;
    if (!p.begin(&printer))
        throw Error(QStringLiteral("Yazıcı açılamadı"));
    // The margins are zero, so the paper rectangle starts at 0,0 and painter coordinates match the
    // paper.
    const QRectF paper(QPointF(0, 0), QSizeF(layout.fullRectPixels(printer.resolution()).size()));
    // The box is the paper minus the settings' margins; title, column headers and rows go inside
    // it, while the header and footer bands are placed by their own distances from the paper
    // edges.
    const QRectF box(paper.left() + devicePx(settings.marginLeft, printer),
                     paper.top() + devicePx(settings.marginTop, printer),
                     paper.width() - devicePx(settings.marginLeft + settings.marginRight, printer),
                     paper.height() - devicePx(settings.marginTop + settings.marginBottom, printer));
    QFont font = p.font();
    font.setPointSizeF(9);
    p.setFont(font);
    // Every header cell, row and band is 1.4 font heights tall.
    const double lineH = p.fontMetrics().height() * 1.4;
    // An inch has 72 points, so resolution / 36 device pixels is the padding on each side of a
    // cell's text.
    const double pad = printer.resolution() / 36.0; // 2 pt
    const auto cellText = [&](const QString &text, double width) {
        // Text is elided on the right to fit the cell width less the padding on both sides.
        return p.fontMetrics().elidedText(text, Qt::ElideRight, int(width - 2 * pad));
    };
    QFont titleFont = settings.titleFont;
    // With no title, no room is reserved for it on page one.
    const double titleH = settings.title.isEmpty() ? 0 : QFontMetrics(titleFont, &printer).height() * 1.6;

    // Column widths from the view's pixels (96 to the inch), scaled to the box when shrinking.
    std::vector<double> widths;
    double total = 0;
    for (const ExportColumn &c : columns) {
        // View widths count 96 px to the inch, so a 96 px column at 1200 dpi becomes 1200 device
        // pixels; a zero or negative width counts as 1 px so no column vanishes.
        widths.push_back(std::max(1, c.width) / 96.0 * printer.resolution());
        total += widths.back();
    }
    // Only too-wide columns are scaled: each width is multiplied by box width / total, so together
    // they fill the box exactly; with shrink off they are left as they are and may reach past the
    // box.
    if (settings.shrinkToPageWidth && total > box.width())
        for (double &w : widths)
            w *= box.width() / total;

    // Pages: rows that fit under the headers of each page.
    std::vector<std::pair<size_t, size_t>> pages;
    {
        size_t at = 0;
        bool first = true;
        // do/while makes an empty export still produce one page with its headers.
        do {
            // Each page gives one line to the column headers, and page one also gives room to the
            // title. For example, with a box height of 10000, lineH 200 and titleH 320, page one
            // holds 47 rows and later pages hold 49.
            const double room = box.height() - lineH - (first ? titleH : 0);
            // At least one row goes on each page, so the loop always advances even when the room
            // is less than one line.
            const size_t fit = std::max<size_t>(1, size_t(room / lineH));
            const size_t end = std::min(rows.size(), at + fit);
            pages.push_back({at, end});
            at = end;
            first = false;
        } while (at < rows.size());
    }
    // The time is taken once, so every page shows the same date and time.
    const QDateTime now = printTime.isValid() ? printTime : QDateTime::currentDateTime();
    const int totalPages = int(pages.size());
    // The left, centre and right parts share one band one line high, each aligned to its own side.
    const auto drawParts = [&](const PrintSettings::Parts &parts, double y, int page) {
        const QRectF band(box.left(), y, box.width(), lineH);
        p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter,
                   replacePageMacros(parts.left, page, totalPages, now));
        p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter,
                   replacePageMacros(parts.centre, page, totalPages, now));
        p.drawText(band, Qt::AlignRight | Qt::AlignVCenter,
                   replacePageMacros(parts.right, page, totalPages, now));
    };
    QFont bold = font;
    bold.setBold(true);
    for (int page = 0; page < totalPages; ++page) {
        if (page > 0)
            printer.newPage();
        p.setFont(font);
        // The page numbers given to the macros count from 1.
        drawParts(settings.header, paper.top() + devicePx(settings.headerDistance, printer), page + 1);
        // The footer band's bottom edge sits footerDistance above the paper bottom.
        drawParts(settings.footer,
                  paper.bottom() - devicePx(settings.footerDistance, printer) - lineH, page + 1);
        double y = box.top();
        if (page == 0 && !settings.title.isEmpty()) {
            p.setFont(titleFont);
            p.drawText(QRectF(box.left(), y, box.width(), titleH), Qt::AlignHCenter | Qt::AlignVCenter,
                       settings.title);
            y += titleH;
        }
        p.setFont(bold);
        double x = box.left();
        for (int c = 0; c < columns.size(); ++c) {
            const QRectF cell(x, y, widths[size_t(c)], lineH);
            // Header cells are framed; data rows are not.
            p.drawRect(cell);
            p.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       cellText(columns[c].caption, widths[size_t(c)]));
            x += widths[size_t(c)];
        }
        y += lineH;
        for (size_t i = pages[size_t(page)].first; i < pages[size_t(page)].second; ++i) {
            const ExportRow &r = rows[i];
            // Record rows use the normal font; group rows and every other row kind are bold.
            p.setFont(r.kind == ExportRow::Kind::Record ? font : bold);
            if (r.kind == ExportRow::Kind::Group) {
                // A group row shows only its caption, indented by one line height per nesting
                // level.
                p.drawText(QRectF(box.left() + r.level * lineH, y, box.width(), lineH),
                           Qt::AlignLeft | Qt::AlignVCenter, r.caption);
            } else {
                x = box.left();
                for (size_t c = 0; c < r.cells.size(); ++c) {
                    p.drawText(QRectF(x, y, widths[c], lineH).adjusted(pad, 0, -pad, 0),
                               Qt::AlignLeft | Qt::AlignVCenter, cellText(r.cells[c].text, widths[c]));
                    x += widths[c];
                }
            }
            y += lineH;
        }
    }
    p.end();
    return totalPages;
}

int GridPrintLink::exportPdf(const QString &path) const
{
    if (!QFileInfo(path).absoluteDir().exists())
        throw Error(QStringLiteral("Dosyanın klasörü yok: ") + QDir::toNativeSeparators(path));
    int pages = 0;
    replaceFile(path, [&](const QString &temp) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temp);
        pages = print(printer);
    });
    return pages;
}

} // namespace nv::grid
