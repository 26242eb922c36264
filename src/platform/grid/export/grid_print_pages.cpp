/*
 * Lays a PrintTable out on paper and paints it. planPages converts column widths from view pixels
 * to points, measures each row's height on the printer (wrapping long record texts) and splits the
 * rows into pages. printTable then paints the pages in the printer's range through PagePainter,
 * which scales points to device pixels, and passes the header and footer texts through
 * replacePageMacros for each page. printTable fixes the printer's margins at zero and sets its
 * page layout before planning, because the plan's coordinates start at the paper's corner and its
 * heights are measured at the printer's resolution.
 */
#include "platform/grid/export/grid_print_pages.h"

#include "platform/error.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/text/formats.h"

#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace nv::grid
{

QFont PrintTable::defaultFont()
{
    QFont f;
    f.setPointSizeF(9);
    return f;
}

QString replacePageMacros(const QString &text, int page, int totalPages, const QDateTime &now)
{
    // A text without an opening bracket is returned unchanged, without building any values.
    if (!text.contains(u'['))
        return text;
    const QString pageNo = QString::number(page), total = QString::number(totalPages);
    const QString date = fmt::shortDate(now.date()), time = fmt::longTime(now.time());
    const struct {
        const char16_t *name;
        const QString *value;
    } macros[] = {
        {u"Page#", &pageNo},          {u"Sayfa #", &pageNo},        {u"Page #", &pageNo},
        {u"TotalPages#", &total},     {u"Toplam Sayfalar", &total}, {u"Total Pages", &total},
        {u"Date", &date},             {u"Tarih Yazdırma", &date},   {u"Date Printed", &date},
        {u"Time", &time},             {u"Saat Yazdırma", &time},    {u"Time Printed", &time},
    };
    // Filled once for the combined macro; for example, page 1 of 2 gives "Page 1 of 2".
    const QString pageOf = QStringLiteral("Page %1 of %2").arg(pageNo, total);
    // One pass, so that a replaced text is never read as a macro again.
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'[', at);
        // When there is no opening bracket left, or the last one is never closed, the rest of the
        // text is copied as it is.
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        if (close < 0) {
            out += QStringView(text).mid(at);
            break;
        }
        out += QStringView(text).mid(at, open - at);
        // The name runs from this '[' to the first ']' after it and is compared
        // case-insensitively, so "[page#]" also matches.
        const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
        const QString *value = nullptr;
        if (name.compare(u"Page # of Pages #", Qt::CaseInsensitive) == 0)
            value = &pageOf;
        for (const auto &m : macros)
            if (!value && name.compare(QStringView(m.name), Qt::CaseInsensitive) == 0)
                value = m.value;
        // For example, in "[Note [Date]" the name "Note [Date" matches nothing, so '[' is copied
        // and reading restarts right after it, where "[Date]" is then found and replaced.
        if (value) {
            out += *value;
            at = close + 1;
        } else {
            // Not a macro: the bracket stays and the text after it is read again.
            out += u'[';
            at = open + 1;
        }
    }
    return out;
}

namespace
{

// Margins are held in micrometres: an inch is 25400 of them and 72 points.
constexpr double pointsPerMicrometre = 72.0 / 25400.0;
// View pixels are 96 to the inch, so 100 pixels become 75 points.
constexpr double pointsPerViewPixel = 72.0 / 96.0;
constexpr double padding = 2;       // points either side of a cell's text
constexpr double rowFactor = 1.6;   // a row's height in its font's sizes
const QColor lineColor(192, 192, 192);

double fontPoints(const QFont &f)
{
    // A pixel-sized font reports no point size, so its pixel size is converted instead; for
    // example, 12 pixels give 9 points.
    return f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * pointsPerViewPixel;
}

double printRowHeight(const QFont &f)
{
    // For example, a 9-point font gives rows 14.4 points high.
    return fontPoints(f) * rowFactor;
}

// The laid-out table: fonts, heights and widths in points, rows broken into pages.
struct PrintPlan {
    QRectF paper, box;
    QFont body, bold;
    std::vector<double> widths;
    std::vector<double> heights; // of the rows
    double captionHeight = 0, titleHeight = 0, headerHeight = 0, footerHeight = 0;
    std::vector<std::pair<size_t, size_t>> pages;
};

int lineCount(const PrintSettings::Parts &parts)
{
    // The band is as many body rows high as its longest part has lines. For example, a left part
    // "a\nb" with one-line others gives 2.
    int n = 1;
    for (const QString *t : {&parts.left, &parts.centre, &parts.right})
        n = std::max(n, int(t->count(u'\n')) + 1);
    return n;
}

QString oneBreak(QString text)
{
    // Stored texts may hold "\r\n"; the painter breaks at "\n".
    return text.remove(u'\r');
}

// Words to the next line, a word longer than the line broken.
QTextOption wrapping(Qt::Alignment align = Qt::AlignLeft)
{
    QTextOption o(align);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

// The height in points of a cell's text wrapped to its width, measured on the device: a row's
// when it fits on one line.
double textHeight(const QFont &f, const QString &text, double width, const QPaintDevice *device)
{
    // k converts points to device pixels. room is the cell width less both paddings, in those
    // pixels, and at least 1. For example, at 600 dpi k is 8.33, and a 100-point cell gives 800
    // pixels.
    const double k = device->logicalDpiX() / 72.0;
    const double room = std::max(1.0, (width - 2 * padding) * k);
    // A single line that fits takes the plain row height without any layout.
    if (!text.contains(u'\n') && QFontMetricsF(f, device).horizontalAdvance(text) <= room)
        return printRowHeight(f);
    // Each paragraph is laid out on its own, and the heights of its lines are summed in device
    // pixels.
    double lines = 0;
    for (const QString &paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, f, device);
        layout.setTextOption(wrapping());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            lines += line.height();
        }
        layout.endLayout();
    }
    // The sum is converted back to points, and the same spacing a one-line row has above its font
    // size (0.6 of it) is added; the result is never below one row.
    return std::max(printRowHeight(f), lines / k + (rowFactor - 1) * fontPoints(f));
}

PrintPlan planPages(const PrintTable &t, const PrintSettings &s, const QPageLayout &page,
                    const QPaintDevice *device)
{
    PrintPlan l;
    // The paper rectangle starts at the origin because printTable zeroes the printer's margins.
    l.paper = QRectF(QPointF(0, 0), page.fullRect(QPageLayout::Point).size());
    l.box = l.paper.adjusted(s.marginLeft * pointsPerMicrometre, s.marginTop * pointsPerMicrometre,
                             -s.marginRight * pointsPerMicrometre,
                             -s.marginBottom * pointsPerMicrometre);
    l.body = t.font;
    l.bold = t.font;
    l.bold.setBold(true);
    const double bodyH = printRowHeight(l.body);
    // The title takes twice its font size in points, or nothing when there is no title.
    l.titleHeight = s.title.isEmpty() ? 0 : fontPoints(s.titleFont) * 2;
    l.headerHeight = lineCount(s.header) * bodyH;
    l.footerHeight = lineCount(s.footer) * bodyH;
    // The box must hold the title and at least two body rows; otherwise the error stops the print
    // before anything is painted.
    if (l.box.width() <= 0 || l.box.height() <= l.titleHeight + 2 * bodyH)
        throw Error(QStringLiteral("Kenar boşlukları kağıtta yer bırakmıyor"));

    double total = 0;
    for (const PrintColumn &c : t.columns) {
        // Widths below 1 pixel count as 1, so no column is zero wide.
        l.widths.push_back(std::max(1, c.width) * pointsPerViewPixel);
        total += l.widths.back();
    }
    // Shrinking only narrows the table. Every width gets the same factor; for example, 600 points
    // in a 480-point box are scaled by 0.8. Narrower tables keep their widths.
    if (s.shrinkToPageWidth && total > l.box.width())
        for (double &w : l.widths)
            w *= l.box.width() / total;

    // The caption row is as high as the tallest wrapped caption, each measured in its title font
    // over bold.
    l.captionHeight = printRowHeight(l.bold);
    for (qsizetype c = 0; c < t.columns.size(); ++c)
        l.captionHeight = std::max(l.captionHeight, textHeight(t.columns[c].title.fontOver(l.bold),
                                                               t.columns[c].caption,
                                                               l.widths[size_t(c)], device));
    l.heights.reserve(t.rows.size());
    for (const PrintRow &r : t.rows) {
        const bool record = r.kind == ExportRow::Kind::Record;
        // Records start from the body font and other rows from bold, each with its style laid over
        // it. A cell with its own font can then raise the height.
        double h = printRowHeight(r.style.fontOver(record ? l.body : l.bold));
        for (const StyleValues &look : r.looks)
            if (look.font)
                h = std::max(h, printRowHeight(look.fontOver(l.body)));
        // A record's long texts take the lines they need.
        for (size_t c = 0; record && c < r.cells.size() && c < l.widths.size(); ++c)
            h = std::max(h, textHeight((c < r.looks.size() ? r.looks[c] : StyleValues{}).fontOver(l.body),
                                       r.cells[c], l.widths[c], device));
        l.heights.push_back(h);
    }

    // As many rows as fit under the captions (and the title on the first page), one at least.
    size_t at = 0;
    do {
        // The first page loses the title's height. Rows are added while they fit in the room that
        // is left; for example, 500 points of room hold 34 rows of 14.4 points.
        double room = l.box.height() - l.captionHeight - (l.pages.empty() ? l.titleHeight : 0);
        size_t end = at;
        // end == at admits one row even when it is taller than a whole page, so the loop always
        // moves on. The do-while gives an empty table one page of captions.
        while (end < t.rows.size() && (end == at || l.heights[end] <= room)) {
            room -= l.heights[end];
            ++end;
        }
        l.pages.push_back({at, end});
        at = end;
    } while (at < t.rows.size());
    return l;
}

// Paints on the printer in points.
class PagePainter
{
public:
    // scale is device pixels per point: the printer's resolution over 72.
    PagePainter(QPainter &p, double scale) : m_p(p), m_k(scale) {}

    QRectF device(const QRectF &r) const
    {
        return {r.x() * m_k, r.y() * m_k, r.width() * m_k, r.height() * m_k};
    }
    void setFont(const QFont &f)
    {
        // The font is passed to the painter only when it differs from the last one set.
        if (!m_fontSet || !(f == m_font)) {
            m_p.setFont(f);
            m_font = f;
            m_fontSet = true;
        }
    }
    void fill(const QRectF &r, const QColor &c)
    {
        // White counts as no fill, so the paper is left as it is.
        if (c.isValid() && c != Qt::white)
            m_p.fillRect(device(r), c);
    }
    void frame(const QRectF &r, const QColor &c)
    {
        m_p.setPen(c);
        m_p.drawRect(device(r));
    }
    void line(const QPointF &a, const QPointF &b, const QColor &c)
    {
        m_p.setPen(c);
        m_p.drawLine(a * m_k, b * m_k);
    }
    // Cut: one line, elided; Wrapped: the lines it takes; Whole: one line, never cut.
    enum class Fit { Cut, Wrapped, Whole };
    void text(const QRectF &r, Qt::Alignment align, const QString &text, const QColor &color,
              Fit fit = Fit::Cut)
    {
        if (text.isEmpty())
            return;
        const QRectF d = device(r.adjusted(padding, 0, -padding, 0));
        QString shown = text;
        // An invalid colour falls back to black.
        m_p.setPen(color.isValid() ? color : QColor(Qt::black));
        if (fit == Fit::Wrapped) {
            m_p.drawText(d, shown, wrapping(align));
            return;
        }
        if (fit == Fit::Cut) {
            // Cut text is kept on one line and elided at the right when it is wider than the cell.
            shown.replace(u'\n', u' ');
            if (m_p.fontMetrics().horizontalAdvance(shown) > d.width())
                shown = m_p.fontMetrics().elidedText(shown, Qt::ElideRight, int(d.width()));
        }
        // Whole text may run past its cell; with right alignment it grows to the left.
        m_p.drawText(d, int(align) | (fit == Fit::Whole ? Qt::TextDontClip : 0), shown);
    }

private:
    QPainter &m_p;
    double m_k;
    QFont m_font;
    bool m_fontSet = false;
};

Qt::Alignment horizontalOf(Qt::Alignment a)
{
    // Only the horizontal part is kept, left when none is set, and the text is always centred
    // vertically. For example, right|top becomes right|vcenter.
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    return (h ? h : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace

int printTable(const PrintTable &t, const PrintSettings &s, const QDateTime &now,
               QPrinter &printer)
{
    // The printer's own margins stay zero and its origin is the paper's corner: everything is
    // placed on the paper here.
    printer.setFullPage(true);
    // The margins are zeroed in the layout too, so planPages sees the full paper and places the
    // settings' margins itself.
    QPageLayout page = s.pageLayout();
    page.setMinimumMargins({});
    page.setMargins({});
    printer.setPageLayout(page);
    // The plan is made with the printer as the device, so text heights match its resolution.
    const PrintPlan l = planPages(t, s, page, &printer);
    const int totalPages = int(l.pages.size());
    int first = 1, last = totalPages;
    // A range applies only when it has a start, and its end is cut to the table's last page. For
    // example, with 3 pages a range of 2 to 1000000 prints pages 2 and 3, and a range of 5 to 0
    // throws before the painter starts.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = printer.toPage() > 0 ? std::min(totalPages, printer.toPage()) : totalPages;
        if (first > last)
            throw Error(QStringLiteral("Belgede %1. sayfa yok (%2 sayfa)").arg(first).arg(totalPages));
    }

    QPainter p;
    if (!p.begin(&printer))
        throw Error(QStringLiteral("Yazıcı açılamadı"));
    PagePainter pp(p, printer.resolution() / 72.0);
    const QColor black(Qt::black);
    // Each part is painted across the whole band in its own alignment (left, centre and right),
    // with its macros replaced for this page and never cut.
    const auto drawParts = [&](const PrintSettings::Parts &parts, double top, double height,
                               int pageNo) {
        const QRectF band(l.box.left(), top, l.box.width(), height);
        const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        const QString *texts[] = {&parts.left, &parts.centre, &parts.right};
        for (int i = 0; i < 3; ++i)
            pp.text(band, aligns[i] | Qt::AlignVCenter,
                    oneBreak(replacePageMacros(*texts[i], pageNo, totalPages, now)), black,
                    PagePainter::Fit::Whole);
    };
    // Group rows are indented once per level by the view's group indent, converted to points.
    const double indent = GridController::GroupIndent * pointsPerViewPixel;
    for (int pageNo = first; pageNo <= last; ++pageNo) {
        // Each page after the first one painted starts a new sheet; the first needs none.
        if (pageNo > first)
            printer.newPage();
        pp.setFont(l.body);
        // The header starts headerDistance below the paper's top, and the footer ends
        // footerDistance above the paper's bottom, apart from the margins box.
        drawParts(s.header, s.headerDistance * pointsPerMicrometre, l.headerHeight, pageNo);
        drawParts(s.footer, l.paper.bottom() - s.footerDistance * pointsPerMicrometre - l.footerHeight,
                  l.footerHeight, pageNo);
        double y = l.box.top();
        // The title is printed only on page 1, matching the plan, which reserves its height only
        // on the first page. A range that starts later never shows it.
        if (pageNo == 1 && l.titleHeight > 0) {
            pp.setFont(s.titleFont);
            pp.text(QRectF(l.box.left(), y, l.box.width(), l.titleHeight), Qt::AlignCenter,
                    s.title, black);
            y += l.titleHeight;
        }
        double x = l.box.left();
        // The captions are repeated on every page, each filled, framed in black and wrapped.
        for (qsizetype c = 0; c < t.columns.size(); ++c) {
            const PrintColumn &col = t.columns[c];
            const QRectF cell(x, y, l.widths[size_t(c)], l.captionHeight);
            pp.fill(cell, col.title.color);
            pp.frame(cell, black);
            pp.setFont(col.title.fontOver(l.bold));
            pp.text(cell, Qt::AlignLeft | Qt::AlignVCenter, col.caption, col.title.textColor,
                    PagePainter::Fit::Wrapped);
            x += l.widths[size_t(c)];
        }
        // right marks where the columns end, so band rows are as wide as the columns rather than
        // the box.
        const double right = x;
        y += l.captionHeight;
        // pageNo counts from 1, and each page holds a half-open range of rows.
        const auto [from, to] = l.pages[size_t(pageNo - 1)];
        for (size_t i = from; i < to; ++i) {
            const PrintRow &r = t.rows[i];
            const double h = l.heights[i];
            // A group row fills the band, indents its caption by its level and ends with a grey
            // line.
            if (r.kind == ExportRow::Kind::Group) {
                const QRectF band(l.box.left(), y, right - l.box.left(), h);
                pp.fill(band, r.style.color);
                pp.setFont(r.style.fontOver(l.bold));
                pp.text(band.adjusted(r.level * indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        r.caption, r.style.textColor);
                pp.line(band.bottomLeft(), band.bottomRight(), lineColor);
            } else if (r.kind == ExportRow::Kind::Record) {
                x = l.box.left();
                // Cells beyond the column count are not painted.
                for (size_t c = 0; c < r.cells.size() && c < l.widths.size(); ++c) {
                    const QRectF cell(x, y, l.widths[c], h);
                    const StyleValues look = c < r.looks.size() ? r.looks[c] : StyleValues{};
                    pp.fill(cell, look.color);
                    if (t.gridLines)
                        pp.frame(cell, lineColor);
                    pp.setFont(look.fontOver(l.body));
                    pp.text(cell, horizontalOf(t.columns[qsizetype(c)].alignment), r.cells[c],
                            look.textColor, PagePainter::Fit::Wrapped);
                    x += l.widths[c];
                }
            } else {
                // Group footers and the footer: their summaries under their columns.
                const QRectF band(l.box.left(), y, right - l.box.left(), h);
                pp.fill(band, r.style.color);
                // Footer bands start with a black line across their full width.
                pp.line(band.topLeft(), band.topRight(), black);
                pp.setFont(r.style.fontOver(l.bold));
                x = l.box.left();
                for (size_t c = 0; c < r.cells.size() && c < l.widths.size(); ++c) {
                    // A sum is never cut: wider than its column it reaches to the left.
                    pp.text(QRectF(x, y, l.widths[c], h), Qt::AlignRight | Qt::AlignVCenter,
                            r.cells[c], r.style.textColor, PagePainter::Fit::Whole);
                    x += l.widths[c];
                }
            }
            y += h;
        }
    }
    p.end();
    // The count covers every page of the table, not just those painted in the range.
    return totalPages;
}

} // namespace nv::grid
