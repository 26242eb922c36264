/*
 * Builds XML and tab-separated text from a view's export walk, and writes them to a file or the
 * clipboard. exportColumns gives captions and field names, and walkExport calls back once per row.
 * Each form appends that row to one growing string, naming XML elements with xmlElementName and
 * escaping with xmlText, or quoting text cells with tabCell.
 */
#include "platform/grid/export/grid_text_export.h"

#include "platform/grid/controller/grid_controller.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>

namespace nv::grid
{

namespace
{

// Escaped as the HTML export escapes, and without the characters XML 1.0 cannot hold.
QString xmlText(const QString &text)
{
    // Keeps valid surrogate pairs whole. Drops controls other than tab, LF and CR, lone
    // surrogates, U+FFFE and U+FFFF: "a\x01b" gives "ab".
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean += c;
            clean += text.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || c.isSurrogate()
            || u == 0xFFFE || u == 0xFFFF)
            continue;
        clean += c;
    }
    // toHtmlEscaped covers <, >, & and the double quote; the apostrophe is added so the text also
    // fits inside single-quoted attributes.
    return clean.toHtmlEscaped().replace(u'\'', QStringLiteral("&apos;"));
}

bool nameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool nameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
}

const char *elementOf(ExportRow::Kind kind)
{
    switch (kind) {
    case ExportRow::Kind::Record: return "Record";
    case ExportRow::Kind::Group: return "Group";
    case ExportRow::Kind::GroupFooter: return "GroupFooter";
    case ExportRow::Kind::Footer: return "Footer";
    }
    // Reached only for a value outside the four enumerators.
    return "Record";
}

} // namespace

QString xmlElementName(const QString &fieldName)
{
    QString name;
    for (const QChar c : fieldName)
        name += nameChar(c) ? c : u'_';
    // Example: "2nd col" becomes "2nd_col", then "_2nd_col" because a digit cannot start a name.
    // "xmlData" gives "_xmlData", and an empty name gives "_".
    if (name.isEmpty() || !nameStart(name.front())
        || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        name.prepend(u'_');
    return name;
}

QString xmlOf(const GridController &view, const ExportOptions &options)
{
    QStringList names;
    for (const ExportColumn &c : exportColumns(view))
        names << xmlElementName(c.fieldName);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Grid name=\"%1\">\n")
                      .arg(xmlText(view.view()->objectName()));
    walkExport(view, options, [&](const ExportRow &r) {
        const QString element = QString::fromLatin1(elementOf(r.kind));
        // A group row is one element, with its level as an attribute and its caption as text, and
        // no column children.
        if (r.kind == ExportRow::Kind::Group) {
            xml += QStringLiteral("  <Group level=\"%1\">%2</Group>\n")
                       .arg(r.level)
                       .arg(xmlText(r.caption));
            return;
        }
        xml += QStringLiteral("  <") + element + QStringLiteral(">\n");
        // Cells beyond the number of columns are left out.
        for (size_t i = 0; i < r.cells.size() && i < size_t(names.size()); ++i)
            xml += QStringLiteral("    <%1>%2</%1>\n").arg(names[qsizetype(i)],
                                                        xmlText(r.cells[i].text));
        xml += QStringLiteral("  </") + element + QStringLiteral(">\n");
    });
    xml += QStringLiteral("</Grid>\n");
    return xml;
}

void exportXml(const GridController &view, const QString &path, const ExportOptions &options)
{
    writeFileWhole(path, xmlOf(view, options).toUtf8());
}

QString tabCell(const QString &text)
{
    // Example: he said "hi" is written as "he said ""hi""" inside outer quotes; plain text is
    // returned unchanged.
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r')
        && !text.contains(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString tabTextOf(const GridController &view, const ExportOptions &options, bool recordsOnly)
{
    QStringList captions;
    for (const ExportColumn &c : exportColumns(view))
        captions << tabCell(c.caption);
    // The caption line comes first in every form, the clipboard's included.
    QString text = captions.join(u'\t') + u'\n';
    walkExport(view, options, [&](const ExportRow &r) {
        // recordsOnly drops group rows, group footers and footers.
        if (recordsOnly && r.kind != ExportRow::Kind::Record)
            return;
        if (r.kind == ExportRow::Kind::Group) {
            text += tabCell(r.caption) + u'\n';
            return;
        }
        QStringList cells;
        for (const ExportCell &cell : r.cells)
            cells << tabCell(cell.text);
        text += cells.join(u'\t') + u'\n';
    });
    return text;
}

void exportText(const GridController &view, const QString &path, const ExportOptions &options)
{
    writeFileWhole(path, tabTextOf(view, options).toUtf8());
}

void copyToClipboard(const GridController &view, const ExportOptions &options)
{
    QGuiApplication::clipboard()->setText(tabTextOf(view, options, true));
}

} // namespace nv::grid
