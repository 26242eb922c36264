/*
 * Runs poppler's command-line tools as child processes and parses what they print, for the print
 * and export tests. runTool is the only path to the tools: on a timeout or nonzero exit it records
 * a gtest failure and returns an empty string. Each parser then falls back on that, giving -1
 * pages, an empty size or no texts. setUpRows builds the long fixture on top of SalesViewTest's
 * setup and then applies its export shape.
 */
#include "print_test_tools.h"

#include "platform/grid/controller/grid_controller.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace gridtest
{

void LongSalesViewTest::setUpRows(int rows)
{
    // The base SetUp runs first; when the backend is not available the test is skipped and no rows
    // are inserted.
    SalesViewTest::SetUp();
    if (IsSkipped())
        return;
    for (int i = 0; i < rows; ++i)
        conn.execute("INSERT INTO SATIS (SEHIR, AD, ADET) VALUES ('Ankara', :A, 1)",
                     {{"A", QString("kisi%1").arg(i, 3, 10, QChar('0'))}});
    // Reopening makes the dataset hold the rows just inserted before exportShape groups and
    // filters them.
    sales.close();
    sales.open();
    exportShape();
    // Wide enough for the names whatever the back end's default width.
    c->columnByFieldName("AD")->setWidth(120);
}

QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    // A run longer than 60 seconds counts as a failure, the same as a nonzero exit code.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pageText(const QString &pdf, int page)
{
    return runTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout",
                                 pdf, "-"});
}

int pdfPages(const QString &pdf)
{
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(runTool("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfPageSize(const QString &pdf)
{
    const auto m = QRegularExpression(R"(Page size:\s+([^\n]+))").match(runTool("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QList<PrintedText> printedTexts(const QString &pdf)
{
    QXmlStreamReader xml(runTool("pdftohtml", {"-xml", "-i", "-stdout", "-q", pdf}));
    // Maps each fontspec id to its family and colour. A text whose font id has not been seen gets
    // empty strings from the default pair.
    QHash<QString, std::pair<QString, QString>> fonts;
    QList<PrintedText> out;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"fontspec") {
            fonts.insert(a.value("id").toString(),
                         {a.value("family").toString(), a.value("color").toString()});
        } else if (xml.name() == u"text") {
            const auto font = fonts.value(a.value("font").toString());
            // IncludeChildElements keeps the words of inline child elements, such as bold markup,
            // inside one text.
            out << PrintedText{xml.readElementText(QXmlStreamReader::IncludeChildElements),
                               font.first, font.second};
        }
    }
    return out;
}

PrintedText printedText(const QList<PrintedText> &texts, const QString &part)
{
    // The search follows document order, so the first text containing the part is returned.
    for (const PrintedText &t : texts)
        if (t.text.contains(part))
            return t;
    return {};
}

} // namespace gridtest
