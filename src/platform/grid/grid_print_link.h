#pragma once
// The component printer's link of a grid view: its pages from the print settings and what the
// view shows (the export walk, every group expanded): the title on the first page, the column
// headers on every page, the rows, group rows, group footers and the footer, and the page
// header and footer texts with "[Date]", "[Time]", "[Page#]" and "[TotalPages#]" replaced.
// With shrink on, the columns are scaled to the printable width.
#include "platform/grid/grid_print_settings.h"

#include <QDateTime>

class QPrinter;

namespace nv::grid
{

class GridController;

// A page header or footer text with the band engine's page macros replaced.
QString replacePageMacros(const QString &text, int page, int totalPages, const QDateTime &now);

class GridPrintLink
{
public:
    explicit GridPrintLink(const GridController *view) : m_view(view) {}

    PrintSettings settings;
    // The time the date and time macros print (now when unset).
    QDateTime printTime;

    // Prints on a printer made ready by the caller (its page layout is set from the settings);
    // returns the pages printed.
    int print(QPrinter &printer) const;
    // Writes the pages as a PDF file at `path`; throws nv::Error when it cannot.
    int exportPdf(const QString &path) const;

private:
    const GridController *m_view;
};

} // namespace nv::grid
