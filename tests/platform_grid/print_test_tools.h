#pragma once
// Reading printed pages back with poppler's tools: the text of a page, the page count and size,
// and each text with the font and colour it was printed in.
#include "sales_view_fixture.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace gridtest
{

// The sales view with `rows` more sales in Ankara ("kisi000", "kisi001" ...), in the exports'
// shape (grouped with summaries, "zeki" filtered out), the names' column 120 pixels wide.
class LongSalesViewTest : public SalesViewTest
{
protected:
    void setUpRows(int rows);
};

// The tool's standard output; a failure of the test when it does not run or fails.
QString runTool(const QString &tool, const QStringList &args);
// pdftotext -layout of one page (from 1).
QString pageText(const QString &pdf, int page);
// pdfinfo's "Pages:" and "Page size:" lines (-1 and empty when missing).
int pdfPages(const QString &pdf);
QString pdfPageSize(const QString &pdf);

// A text as pdftohtml -xml gives it, with its font's family and colour ("#cc0000").
struct PrintedText {
    QString text;
    QString family;
    QString color;
};
QList<PrintedText> printedTexts(const QString &pdf);
// The first printed text that holds `part`; an empty one when none does.
PrintedText printedText(const QList<PrintedText> &texts, const QString &part);

} // namespace gridtest
