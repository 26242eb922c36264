#pragma once
// The pages a print link paints: a table of columns and rows (records, group rows, group
// footers, the footer) with their looks, laid out on the paper of the print settings: the title
// on the first page, the column captions on every page, the page header and footer texts with
// their macros replaced. The layout is reckoned in points, so a preview and a printer of
// another resolution break the pages alike.
#include "platform/grid/export/grid_export.h"
#include "platform/grid/export/grid_print_settings.h"
#include "platform/grid/model/grid_style.h"

#include <QDateTime>
#include <QFont>

class QPrinter;

namespace nv::grid
{

struct PrintColumn {
    QString caption;
    int width = 0; // view pixels, 96 to the inch
    Qt::Alignment alignment = Qt::AlignLeft;
    StyleValues title; // over the bold caption
};

struct PrintRow {
    ExportRow::Kind kind = ExportRow::Kind::Record;
    int level = 0;
    QString caption; // group rows
    // Group rows and footers: their band's look.
    StyleValues style;
    std::vector<QString> cells; // one per column; none for group rows
    // Records: each cell's look (none: the plain one).
    std::vector<StyleValues> looks;
};

struct PrintTable {
    QList<PrintColumn> columns;
    std::vector<PrintRow> rows;
    // The records' text; captions, group rows and footers print it bold.
    QFont font = defaultFont();
    bool gridLines = true;

    static QFont defaultFont();
};

// A page header or footer text with its macros replaced: the band engine's "[Page#]",
// "[TotalPages#]", "[Date]" and "[Time]", and the pack's "[Sayfa #]"/"[Page #]", "[Toplam
// Sayfalar]"/"[Total Pages]", "[Tarih Yazdırma]"/"[Date Printed]", "[Saat Yazdırma]"/"[Time
// Printed]" and "[Page # of Pages #]" ("Page 1 of 2"). Other bracketed texts stay.
QString replacePageMacros(const QString &text, int page, int totalPages, const QDateTime &now);

// The pages of the table: paints those in the printer's page range (all when none is set) and
// returns how many the table has. The printer's page layout is set from the settings. Throws
// nv::Error when the margins leave no room on the paper or the printer cannot start.
int printTable(const PrintTable &table, const PrintSettings &settings, const QDateTime &now,
               QPrinter &printer);

} // namespace nv::grid
