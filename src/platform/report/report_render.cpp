/*
 * Turns prepared pages into QPainter calls and drives the paged devices that take them. renderPage
 * scales report pixels to the device's resolution and draws each item by its kind; renderImage,
 * exportPdf and printReport each set up their device and call renderPage once per page. For PDF
 * and printing, applyPageLayout sets a page's size and orientation before the painter begins for
 * the first page and before newPage for each later one, so one report may mix paper sizes. A
 * progress callback runs after each page and may stop the run.
 */
#include "platform/report/report_render.h"

#include "platform/error.h"
#include "platform/report/report_format.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace nv::report {

namespace {

// Draws one text item inside its rectangle less the padding, with the font scaled by fontScale so
// that its point size is not enlarged by the world scale a second time.
void drawText(QPainter &p, const PreparedItem &it, double fontScale)
{
    // An empty text draws nothing and changes neither the font nor the pen.
    if (it.text.isEmpty())
        return;
    QFont font = toQFont(it.font, it.fixedPitch);
    font.setPointSizeF(font.pointSizeF() * fontScale);
    p.setFont(font);
    // An invalid colour means black text.
    p.setPen(it.color.isValid() ? it.color : QColor(Qt::black));
    const QRectF inner = it.rect.adjusted(TextPaddingX, TextPaddingY, -TextPaddingX, -TextPaddingY);
    const int flags = alignmentFlags(it.hAlign, it.vAlign, it.wordWrap);
    // Clip only a text that would run over its rectangle: clip paths cost in every PDF. The
    // font's pixels on the device are report pixels before the world scale.
    const QFontMetricsF fm(font, p.device());
    const QRectF need = fm.boundingRect(QRectF(0, 0, inner.width(), 1e7), flags, it.text);
    // Half a pixel of slack keeps rounding in the measure from turning on a clip.
    if (need.width() > inner.width() + 0.5 || need.height() > inner.height() + 0.5) {
        p.save();
        // The clip is the whole item rectangle, padding included, intersected with any clip
        // already set; save and restore take it off again.
        p.setClipRect(it.rect, Qt::IntersectClip);
        p.drawText(inner, flags, it.text);
        p.restore();
    } else {
        p.drawText(inner, flags, it.text);
    }
}

// A null image draws nothing. Without keepAspectRatio the image is stretched over the whole
// rectangle. With it, the image is scaled to fit inside and stays at the top left unless center is
// set. For example, a 200x100 image in a 100x100 rectangle becomes 100x50 and moves down to y 25
// when centred.
void drawPicture(QPainter &p, const PreparedItem &it)
{
    if (it.image.isNull())
        return;
    QRectF target = it.rect;
    if (it.keepAspectRatio) {
        QSizeF size = it.image.size();
        size.scale(it.rect.size(), Qt::KeepAspectRatio);
        target.setSize(size);
        if (it.center)
            target.moveCenter(it.rect.center());
    }
    p.drawImage(target, it.image);
}

// The page size always takes the shorter side as its width, and the orientation comes from which
// side is longer, so 297 x 210 mm gives a 210 x 297 size turned to landscape. A square page counts
// as portrait. Margins are zero because items are placed from the paper's corner.
QPageLayout layoutOf(const PreparedPage &page)
{
    // The portrait size, turned by the orientation: a standard size is known by its name.
    const QSizeF mm = page.paperSizeMm;
    const QSizeF portrait(std::min(mm.width(), mm.height()), std::max(mm.width(), mm.height()));
    const bool landscape = mm.width() > mm.height();
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace

// A dpi of 0 or below falls back to the device's logical horizontal dpi. The painter state is
// saved and restored around the whole page, so the caller's transform and hints are left as they
// were.
void renderPage(QPainter &painter, const PreparedPage &page, double dpi)
{
    if (dpi <= 0)
        dpi = painter.device()->logicalDpiX();
    // Maps report pixels to device pixels: at 600 dpi with 96 report pixels per inch, the scale is
    // 6.25.
    const double scale = dpi / PixelsPerInch;
    // Fonts are sized in points for the device; the world scale would size them twice.
    const double fontScale = PixelsPerInch / painter.device()->logicalDpiY();
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const PreparedItem &it : page.items()) {
        switch (it.kind) {
        case PreparedItem::Fill:
            painter.fillRect(it.rect, it.color);
            break;
        case PreparedItem::Text:
            drawText(painter, it, fontScale);
            break;
        case PreparedItem::Line:
            // Lines fall back to black like text, and their width is in report pixels that are
            // scaled with everything else.
            painter.setPen(QPen(it.color.isValid() ? it.color : QColor(Qt::black), it.lineWidth));
            painter.drawLine(it.line);
            break;
        case PreparedItem::Picture:
            drawPicture(painter, it);
            break;
        }
    }
    painter.restore();
}

QImage renderImage(const PreparedPage &page, double dpi)
{
    // The image size is the page's report-pixel size times dpi / PixelsPerInch, rounded and at
    // least 1x1; for example, a 794 x 1123 page at 192 dpi gives 1588 x 2246.
    const QSizeF px = page.sizePixels() * (dpi / PixelsPerInch);
    QImage image(qMax(1, qRound(px.width())), qMax(1, qRound(px.height())),
                 QImage::Format_ARGB32_Premultiplied);
    // The resolution is stored in dots per metre (dpi / 0.0254), so a saved image carries its dpi.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // The new image's pixels are not initialised and items paint only what they cover, so the
    // paper is filled white first.
    image.fill(Qt::white);
    QPainter p(&image);
    renderPage(p, page, dpi);
    p.end();
    return image;
}

void applyPageLayout(QPagedPaintDevice &device, const PreparedPage &page)
{
    device.setPageLayout(layoutOf(page));
}

void exportPdf(const PreparedReport &report, const QString &path, const QString &title,
               const std::function<bool(int done, int count)> &progress)
{
    // The writer works at 600 dpi, and renderPage receives that as the device resolution. With no
    // pages, no layout is set and the painter only begins and ends.
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Santral"));
    if (!report.pages.empty())
        applyPageLayout(writer, report.pages.front());
    QPainter p;
    if (!p.begin(&writer))
        throw Error(QStringLiteral("%1 cannot be written").arg(path));
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            applyPageLayout(writer, report.pages[i]);
            writer.newPage();
        }
        renderPage(p, report.pages[i], writer.resolution());
        // A false answer ends the painter, deletes the partly written file and throws, so a
        // stopped export leaves no file behind.
        if (progress && !progress(int(i) + 1, int(report.pages.size()))) {
            p.end();
            QFile::remove(path);
            throw Error(QStringLiteral("The export to %1 was stopped").arg(path));
        }
    }
    // A painter end that fails, or a file missing afterwards, is reported as a write failure.
    if (!p.end() || !QFile::exists(path))
        throw Error(QStringLiteral("%1 cannot be written").arg(path));
}

// Clamps the range: a last below 0 or past the end becomes the last page, and a first below 0
// becomes 0. For example, 5 pages with first 2 and last -1 print indexes 2..4, with progress given
// as 1..3 of 3. An empty report, or a first past last, returns without starting the printer.
void printReport(const PreparedReport &report, QPrinter &printer, int first, int last,
                 const std::function<bool(int done, int count)> &progress)
{
    const int count = int(report.pages.size());
    if (last < 0 || last >= count)
        last = count - 1;
    first = std::max(0, first);
    if (first > last)
        return;
    // Full-page mode puts the painter's origin at the paper's corner rather than at the printable
    // area, which matches the origin renderPage expects.
    printer.setFullPage(true);
    applyPageLayout(printer, report.pages[size_t(first)]);
    QPainter p;
    if (!p.begin(&printer))
        throw Error(QStringLiteral("The printer \"%1\" cannot start").arg(printer.printerName()));
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            applyPageLayout(printer, report.pages[size_t(i)]);
            printer.newPage();
        }
        renderPage(p, report.pages[size_t(i)], printer.resolution());
        if (progress && !progress(i - first + 1, last - first + 1)) {
            // A false answer aborts the job at the printer and leaves the loop; unlike exportPdf,
            // nothing is thrown.
            printer.abort();
            break;
        }
    }
    p.end();
}

} // namespace nv::report
