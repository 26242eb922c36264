/*
 * Writes a prepared report to a file as PDF, HTML, plain text, CSV, PNG or JPEG images, or an xlsx
 * workbook. exportReport checks the file name and hands off to one exporter per format. Each
 * exporter walks the pages in order, reads each page's items and calls step after every page, so
 * the options' progress callback can stop the export by returning false, which throws an Error.
 * Text, CSV and xlsx work only from non-empty texts in place order; CSV and xlsx group them into
 * rows through textRows. HTML and image exports write several files beside the given path and
 * return all of their paths.
 */
#include "platform/report/report_export.h"

#include "platform/error.h"
#include "platform/report/report_format.h"
#include "platform/report/report_render.h"
#include "platform/text/csv_text.h"
#include "platform/xlsx/xlsx_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace nv::report {

namespace {

// Text export: report pixels per character and the distance of tops that still share a line.
constexpr double CharPixels = 7.0;
// The distance is measured from the first text of a line, not the previous one: tops 100, 103 and
// 106 give 100 and 103 on one line, and 106 on the next.
constexpr double SameLinePixels = 4.0;
// xlsx export: left edges this close are one column.
constexpr double SameColumnPixels = 2.0;

// Every writer reports a failed file through this one message, with the path in the platform's
// separators.
[[noreturn]] void cannotWrite(const QString &path)
{
    throw Error(QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(path)));
}

// QSaveFile writes to a temporary file and only replaces the file at path on commit, so a short
// write or a failed commit throws and leaves any earlier file there untouched.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        cannotWrite(path);
}

// A file beside `path`: its folder, its own name, then `tail` (made here, never from data).
QString sibling(const QString &path, const QString &tail)
{
    // completeBaseName drops only the last suffix: "out/report.v2.html" with "_1.png" gives
    // "out/report.v2_1.png".
    const QFileInfo fi(path);
    return fi.absoluteDir().filePath(fi.completeBaseName() + tail);
}

// Without a progress callback this does nothing; a callback returning false ends the export by
// throwing, so the caller gets no list of written files.
void step(const ExportOptions &o, int done, int count, const QString &path)
{
    if (o.progress && !o.progress(done, count))
        throw Error(QStringLiteral("The export to %1 was stopped")
                        .arg(QDir::toNativeSeparators(path)));
}

// The page's texts that are not empty, by place; they point into `items`.
std::vector<const PreparedItem *> textsByPlace(const PageItems &items)
{
    // erase_if keeps the order PageItems::textsByPlace gave.
    std::vector<const PreparedItem *> out = items.textsByPlace();
    std::erase_if(out, [](const PreparedItem *it) { return it->text.isEmpty(); });
    return out;
}

// --- HTML ---------------------------------------------------------------------------------------

QString px(double v)
{
    // One decimal: 12.345 becomes "12.3px".
    return QString::number(v, 'f', 1) + QStringLiteral("px");
}

QString cssColor(const QColor &c, const QColor &fallback)
{
    // An invalid colour takes the fallback: white for fills, black for texts and lines.
    return (c.isValid() ? c : fallback).name(QColor::HexRgb);
}

// A font family as a CSS string: only letters, digits, blanks and hyphens pass.
QString cssFamily(const QString &name)
{
    // Dropping quotes, semicolons and the like means the name cannot end the single-quoted CSS
    // string or the style attribute; "Times \"New\"" becomes "'Times New', sans-serif".
    QString out;
    for (const QChar c : name)
        if (c.isLetterOrNumber() || c == u' ' || c == u'-')
            out += c;
    // A name with nothing left after filtering falls back to plain sans-serif.
    return out.isEmpty() ? QStringLiteral("sans-serif")
                         : QStringLiteral("'%1', sans-serif").arg(out);
}

QString boxStyle(const QRectF &r)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4")
        .arg(px(r.left()), px(r.top()), px(r.width()), px(r.height()));
}

QString htmlText(const QString &text)
{
    // Escaping comes first so the <br> tags added below stay tags; \r\n is folded first so it
    // gives one break, not two.
    QString s = text.toHtmlEscaped();
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\n', QStringLiteral("<br>"));
    return s;
}

QString textDiv(const PreparedItem &it)
{
    // Indexed by int(hAlign), so this table must follow the order of HAlign's values.
    static const char *const aligns[] = {"left", "center", "right", "justify"};
    QString style = boxStyle(it.rect);
    // Fixed-pitch texts use the browser's monospace font whatever font name they carry.
    style += QStringLiteral(";font-family:%1;font-size:%2pt;color:%3;text-align:%4")
                 .arg(it.fixedPitch ? QStringLiteral("monospace") : cssFamily(it.font.name))
                 .arg(it.font.size)
                 .arg(cssColor(it.color, Qt::black))
                 .arg(QLatin1String(aligns[int(it.hAlign)]));
    if (it.font.style & Bold)
        style += QStringLiteral(";font-weight:bold");
    if (it.font.style & Italic)
        style += QStringLiteral(";font-style:italic");
    // Both flags give "underline line-through"; underline alone leaves a trailing blank, which CSS
    // accepts.
    if (it.font.style & (Underline | StrikeOut))
        style += QStringLiteral(";text-decoration:%1%2")
                     .arg(it.font.style & Underline ? QStringLiteral("underline ") : QString(),
                          it.font.style & StrikeOut ? QStringLiteral("line-through") : QString());
    // Without nowrap the browser wraps the text at the div's width.
    if (!it.wordWrap)
        style += QStringLiteral(";white-space:nowrap");
    return QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n").arg(style, htmlText(it.text));
}

} // namespace

// --- names and dispatch ---------------------------------------------------------------------

bool exportFormatFromName(const QString &name, ExportFormat *format)
{
    // Several formats have two names, e.g. HTM and JPG.
    static const std::pair<const char *, ExportFormat> names[] = {
        {"PDF", ExportFormat::Pdf},   {"HTML", ExportFormat::Html}, {"HTM", ExportFormat::Html},
        {"TXT", ExportFormat::Text},  {"TEXT", ExportFormat::Text}, {"CSV", ExportFormat::Csv},
        {"PNG", ExportFormat::Png},   {"JPEG", ExportFormat::Jpeg}, {"JPG", ExportFormat::Jpeg},
        {"XLSX", ExportFormat::Xlsx},
    };
    // Matching is trimmed and case-insensitive, so " pdf " is PDF; an unknown name returns false
    // and leaves *format as it was.
    const QString n = name.trimmed();
    for (const auto &[text, f] : names)
        if (n.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            *format = f;
            return true;
        }
    return false;
}

QString exportFilter(ExportFormat format)
{
    // Each string has Qt's file-dialog filter form, a label followed by patterns in parentheses; a
    // value outside the enum gives an empty string.
    switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("PDF (*.pdf)");
    case ExportFormat::Html: return QStringLiteral("HTML (*.html *.htm)");
    case ExportFormat::Text: return QStringLiteral("Text (*.txt)");
    case ExportFormat::Csv: return QStringLiteral("CSV (*.csv)");
    case ExportFormat::Png: return QStringLiteral("PNG (*.png)");
    case ExportFormat::Jpeg: return QStringLiteral("JPEG (*.jpg *.jpeg)");
    case ExportFormat::Xlsx: return QStringLiteral("Excel (*.xlsx)");
    }
    return {};
}

const std::vector<ExportFormat> &exportFormats()
{
    static const std::vector<ExportFormat> all{ExportFormat::Pdf,  ExportFormat::Xlsx,
                                               ExportFormat::Html, ExportFormat::Text,
                                               ExportFormat::Csv,  ExportFormat::Png,
                                               ExportFormat::Jpeg};
    return all;
}

QStringList exportReport(const PreparedReport &report, ExportFormat format, const QString &path,
                         const ExportOptions &options)
{
    // A blank name throws before any exporter runs, so nothing is written.
    if (path.trimmed().isEmpty())
        throw Error(QStringLiteral("No file name was given for the export"));
    switch (format) {
    case ExportFormat::Pdf:
        // The PDF exporter takes only the title and the progress callback from the options.
        exportPdf(report, path, options.title, options.progress);
        return {path};
    // HTML and image exports may write several files, so their own lists are returned; the other
    // formats write only path.
    case ExportFormat::Html: return exportHtml(report, path, options);
    case ExportFormat::Text: exportText(report, path, options); return {path};
    case ExportFormat::Csv: exportCsv(report, path, options); return {path};
    case ExportFormat::Png: return exportImages(report, path, "PNG", options);
    case ExportFormat::Jpeg: return exportImages(report, path, "JPEG", options);
    case ExportFormat::Xlsx: exportXlsx(report, path, options); return {path};
    }
    return {};
}

// --- rows -------------------------------------------------------------------------------------

std::vector<std::vector<const PreparedItem *>> textRows(const PreparedPage &page,
                                                        const PageItems &items)
{
    // One slot per band row of the page; a negative bandRows counts as zero.
    std::vector<std::vector<const PreparedItem *>> rows(size_t(std::max(0, page.bandRows)));
    std::vector<const PreparedItem *> unplaced;
    for (const PreparedItem *it : textsByPlace(items)) {
        // An item whose row index is out of range is treated as unplaced.
        if (it->row >= 0 && size_t(it->row) < rows.size())
            rows[size_t(it->row)].push_back(it);
        else
            unplaced.push_back(it);
    }
    // Items not placed by a band (made by hand) each stand on a row of their own.
    for (const PreparedItem *it : unplaced)
        rows.push_back({it});
    // Slots that no item fell into are dropped, so every remaining row has a front item.
    std::erase_if(rows, [](const auto &r) { return r.empty(); });
    for (auto &r : rows)
        std::stable_sort(r.begin(), r.end(), [](const PreparedItem *a, const PreparedItem *b) {
            return a->rect.left() < b->rect.left();
        });
    // Rows are ordered by the top of their leftmost item, so an unplaced item lands among the band
    // rows by its own top.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.front()->rect.top() < b.front()->rect.top();
    });
    return rows;
}

// --- HTML -------------------------------------------------------------------------------------

QStringList exportHtml(const PreparedReport &report, const QString &path,
                       const ExportOptions &options)
{
    // The HTML path is listed first even though it is written last, after the pictures.
    QStringList written{path};
    std::vector<std::pair<QString, QImage>> pictures;
    QString html;
    // The .t padding uses TextPaddingY and TextPaddingX, so text sits inside its box as it does
    // elsewhere.
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1"
                           "</title>\n<style>\nbody{background:#808080;margin:0}\n"
                           ".page{position:relative;overflow:hidden;background:#fff;"
                           "margin:8px auto}\n.page>*{position:absolute;margin:0;"
                           "box-sizing:border-box}\n.t{padding:%2 %3;overflow:hidden}\n"
                           "</style>\n</head>\n<body>\n")
                .arg(options.title.toHtmlEscaped(), px(TextPaddingY), px(TextPaddingX));
    const int count = int(report.pages.size());
    for (int n = 0; n < count; ++n) {
        const PreparedPage &page = report.pages[size_t(n)];
        const PageItems items = page.items();
        const QSizeF size = page.sizePixels();
        // Pages get ids page1, page2 and so on, in page order.
        html += QStringLiteral("<div class=\"page\" id=\"page%1\" style=\"width:%2;height:%3\">\n")
                    .arg(n + 1)
                    .arg(px(size.width()), px(size.height()));
        // Fills first, under the texts; then pictures and texts by place; lines on top.
        for (const PreparedItem &it : items)
            if (it.kind == PreparedItem::Fill)
                html += QStringLiteral("<div style=\"%1;background:%2\"></div>\n")
                            .arg(boxStyle(it.rect), cssColor(it.color, Qt::white));
        for (const PreparedItem &it : items) {
            if (it.kind != PreparedItem::Picture || it.image.isNull())
                continue;
            // Pictures are numbered across the whole report: report.html gets report_1.png,
            // report_2.png and so on; a null image is skipped and takes no number.
            const QString file = sibling(path, QStringLiteral("_%1.png").arg(pictures.size() + 1));
            pictures.emplace_back(file, it.image);
            // Only the file name is used, since the picture sits beside the HTML; it is
            // percent-encoded for the URL and then HTML-escaped for the attribute.
            const QString src = QString::fromLatin1(
                QUrl::toPercentEncoding(QFileInfo(file).fileName()));
            // contain keeps the picture's proportions inside the box; fill stretches it to the
            // box.
            html += QStringLiteral("<img src=\"%1\" alt=\"\" style=\"%2;object-fit:%3\">\n")
                        .arg(src.toHtmlEscaped(), boxStyle(it.rect),
                             it.keepAspectRatio ? QStringLiteral("contain")
                                                : QStringLiteral("fill"));
        }
        for (const PreparedItem *it : textsByPlace(items))
            html += textDiv(*it);
        // All lines of a page go into one SVG, placed after the texts so they draw on top; a page
        // without lines gets no SVG.
        QString lines;
        for (const PreparedItem &it : items)
            if (it.kind == PreparedItem::Line)
                lines += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" "
                                        "stroke=\"%5\" stroke-width=\"%6\"/>")
                             .arg(it.line.x1())
                             .arg(it.line.y1())
                             .arg(it.line.x2())
                             .arg(it.line.y2())
                             .arg(cssColor(it.color, Qt::black))
                             .arg(it.lineWidth);
        if (!lines.isEmpty())
            html += QStringLiteral("<svg style=\"left:0;top:0\" width=\"%1\" height=\"%2\">%3"
                                   "</svg>\n")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(lines);
        html += QStringLiteral("</div>\n");
        step(options, n + 1, count, path);
    }
    html += QStringLiteral("</body>\n</html>\n");
    // Pictures are saved only after every page is built, and a failing picture throws before the
    // HTML file is written.
    for (const auto &[file, image] : pictures) {
        QSaveFile f(file);
        if (!f.open(QIODevice::WriteOnly) || !image.save(&f, "PNG") || !f.commit())
            cannotWrite(file);
        written << file;
    }
    writeFile(path, html.toUtf8());
    return written;
}

// --- text and CSV -----------------------------------------------------------------------------

void exportText(const PreparedReport &report, const QString &path, const ExportOptions &options)
{
    QStringList out;
    const int count = int(report.pages.size());
    for (int n = 0; n < count; ++n) {
        const PageItems items = report.pages[size_t(n)].items();
        const std::vector<const PreparedItem *> texts = textsByPlace(items);
        // Columns count from the page's leftmost text, so the margin is no run of blanks.
        double margin = 0;
        if (!texts.empty())
            margin = (*std::min_element(texts.begin(), texts.end(), [](auto *a, auto *b) {
                         return a->rect.left() < b->rect.left();
                     }))->rect.left();
        QStringList lines;
        size_t i = 0;
        while (i < texts.size()) {
            // The items whose tops are this close share the line; a text of several lines
            // runs on into the lines below it.
            const double top = texts[i]->rect.top();
            const qsizetype first = lines.size();
            // The loop assumes texts close in top follow one another in place order.
            for (; i < texts.size() && texts[i]->rect.top() - top <= SameLinePixels; ++i) {
                const PreparedItem &it = *texts[i];
                // Both \n and \r\n split the text into the lines it spans.
                const QStringList parts = it.text.split(QRegularExpression(QStringLiteral("\r?\n")));
                int column = int(std::lround((it.rect.left() - margin) / CharPixels));
                // A right-aligned text ends at its right edge: right 170, margin 30 gives 20, and
                // a 6-character first part starts at 14. The max keeps it from starting left of
                // its own box; only the first part's length is used.
                if (it.hAlign == HAlign::Right)
                    column = std::max(column,
                                      int(std::lround((it.rect.right() - margin) / CharPixels)) -
                                          int(parts.front().size()));
                for (qsizetype k = 0; k < parts.size(); ++k) {
                    // A text of several lines adds lines below the group's first line as needed,
                    // and later texts of the group write into the same lines.
                    while (lines.size() <= first + k)
                        lines << QString();
                    QString &line = lines[first + k];
                    // When the line already reaches the column, one blank separates the texts
                    // instead of padding, so no text overwrites another.
                    if (!line.isEmpty() && line.size() >= column)
                        line += u' ';
                    else
                        line = line.leftJustified(column, u' ');
                    line += parts[k];
                }
            }
        }
        // A form-feed line separates pages.
        if (n > 0)
            out << QStringLiteral("\f");
        for (const QString &l : lines)
            out << l;
        step(options, n + 1, count, path);
    }
    writeFile(path, (out.join(u'\n') + u'\n').toUtf8());
}

namespace {
QString csvCell(const QString &given)
{
    // The formula guard runs before quoting, so its result is quoted too when needed.
    const QString text = fmt::csvFormulaGuard(given);
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString s = text;
    // Quotes are doubled inside the quoted cell: a"b becomes "a""b".
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}
} // namespace

void exportCsv(const PreparedReport &report, const QString &path, const ExportOptions &options)
{
    QString out;
    const int count = int(report.pages.size());
    for (int n = 0; n < count; ++n) {
        const PreparedPage &page = report.pages[size_t(n)];
        const PageItems items = page.items();
        for (const auto &row : textRows(page, items)) {
            QStringList cells;
            for (const PreparedItem *it : row)
                cells << csvCell(it->text);
            // Cells are separated by semicolons and rows end in CRLF; pages follow one another
            // with no separator.
            out += cells.join(u';') + QStringLiteral("\r\n");
        }
        step(options, n + 1, count, path);
    }
    writeFile(path, out.toUtf8());
}

// --- images -----------------------------------------------------------------------------------

QStringList exportImages(const PreparedReport &report, const QString &path, const char *format,
                         const ExportOptions &options)
{
    // A path without a suffix takes the format's name: "out" with PNG gives out_1.png, out_2.png;
    // "out.jpeg" keeps jpeg.
    const QString suffix = QFileInfo(path).suffix().isEmpty()
                               ? QString::fromLatin1(format).toLower()
                               : QFileInfo(path).suffix();
    QStringList written;
    const int count = int(report.pages.size());
    // Quality is clamped to the range the image writer takes.
    const int quality = std::clamp(options.quality, 0, 100);
    for (int n = 0; n < count; ++n) {
        const QString file = sibling(path, QStringLiteral("_%1.%2").arg(n + 1).arg(suffix));
        // Each page is rendered at options.imageDpi.
        const QImage image = renderImage(report.pages[size_t(n)], options.imageDpi);
        QSaveFile f(file);
        if (!f.open(QIODevice::WriteOnly) || !image.save(&f, format, quality) || !f.commit())
            cannotWrite(file);
        written << file;
        step(options, n + 1, count, path);
    }
    return written;
}

// --- xlsx -------------------------------------------------------------------------------------

void exportXlsx(const PreparedReport &report, const QString &path, const ExportOptions &options)
{
    // Columns: the left edges of all texts, the close ones taken as one.
    std::vector<double> lefts;
    // Edges are gathered over all pages, so a column lines up on every page.
    for (const PreparedPage &page : report.pages)
        for (const PreparedItem &it : page.items())
            if (it.kind == PreparedItem::Text && !it.text.isEmpty())
                lefts.push_back(it.rect.left());
    std::sort(lefts.begin(), lefts.end());
    std::vector<double> columns;
    // An edge within 2 px of the last kept edge merges with it: 10, 11.5, 13 and 20 give columns
    // 10, 13 and 20, since 13 is 3 px past 10.
    for (double l : lefts)
        if (columns.empty() || l - columns.back() > SameColumnPixels)
            columns.push_back(l);
    // The last column edge not beyond left + 2: with columns 10, 13 and 20, left 20 gives column 2
    // and left 9 gives column 0; a left more than 2 px before the first edge gives -1, which the
    // caller clamps to 0.
    const auto columnOf = [&](double left) {
        const auto it = std::upper_bound(columns.begin(), columns.end(), left + SameColumnPixels);
        return int(it - columns.begin()) - 1;
    };

    xlsx::Workbook book;
    // Every page goes to this one sheet.
    xlsx::Worksheet &sheet = book.addWorksheet(QStringLiteral("Rapor"));
    std::vector<double> widths(columns.size(), 0);
    // Sheet rows run on across pages with no gap: one sheet row per textRows row.
    int row = 0;
    const int count = int(report.pages.size());
    for (int n = 0; n < count; ++n) {
        const PreparedPage &page = report.pages[size_t(n)];
        const PageItems items = page.items();
        for (const auto &cells : textRows(page, items)) {
            for (const PreparedItem *it : cells) {
                const int col = std::max(0, columnOf(it->rect.left()));
                // Two texts in one column of a row: the later one goes on beside it.
                const QString had = sheet.text(row, col);
                // Earlier text in the cell is kept and the new text appended after a blank.
                sheet.writeText(row, col, had.isEmpty() ? it->text : had + u' ' + it->text);
                // The widest text in each column sets its width.
                widths[size_t(col)] = std::max(widths[size_t(col)], it->rect.width());
            }
            ++row;
        }
        step(options, n + 1, count, path);
    }
    // Column widths in characters from the texts' widths in report pixels.
    for (size_t c = 0; c < widths.size(); ++c)
        if (widths[c] > 0)
            sheet.setColumnWidth(int(c), std::max(1.0, widths[c] / CharPixels));
    // A failed save is reported with the same message as every other failed write.
    try {
        book.save(path);
    } catch (const Error &) {
        cannotWrite(path);
    }
}

} // namespace nv::report
