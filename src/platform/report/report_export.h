#pragma once
// Exports of prepared pages to a path, without a dialog. Every file an export writes lies in
// the folder of the path it was given, under names made here from the path's own name (never
// from data): pictures of an HTML page as "<name>_<n>.png", pages as images "<name>_<page>.png".
// Each throws nv::Error naming the path when a file cannot be written.
#include "platform/report/prepared_report.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace nv::report {

enum class ExportFormat { Pdf, Html, Text, Csv, Png, Jpeg, Xlsx };

struct ExportOptions {
    QString title;        // the document's title (PDF, HTML)
    int quality = 95;     // PDF and JPEG picture quality, 0..100
    double imageDpi = 96; // PNG and JPEG pages
    // After each page: pages done and their count; false stops the export (an error then).
    std::function<bool(int done, int count)> progress;
};

// "PDF", "HTML" ("HTM"), "TXT" ("TEXT"), "CSV", "PNG", "JPEG" ("JPG"), "XLSX", without case;
// false for any other name.
bool exportFormatFromName(const QString &name, ExportFormat *format);
// The save dialog's filter of the format ("PDF (*.pdf)").
QString exportFilter(ExportFormat format);
// The formats the preview offers, in the order of its menu.
const std::vector<ExportFormat> &exportFormats();

// Writes the report in the format; returns the files written, the path's own first.
QStringList exportReport(const PreparedReport &report, ExportFormat format, const QString &path,
                         const ExportOptions &options = {});

// One UTF-8 file: pages in order, each a box of its size holding its items placed by position;
// texts escaped; pictures as PNG files beside it.
QStringList exportHtml(const PreparedReport &report, const QString &path,
                       const ExportOptions &options = {});
// The texts by position into lines of fixed-width characters; a form feed between pages.
void exportText(const PreparedReport &report, const QString &path,
                const ExportOptions &options = {});
// One line per band row holding text, its texts from left to right between ";".
void exportCsv(const PreparedReport &report, const QString &path,
               const ExportOptions &options = {});
// One image per page, "<name>_<page>.<suffix>", pages from 1.
QStringList exportImages(const PreparedReport &report, const QString &path, const char *format,
                         const ExportOptions &options = {});
// One sheet: band rows as rows, texts as cells in the column of their left edge.
void exportXlsx(const PreparedReport &report, const QString &path,
                const ExportOptions &options = {});

// The band rows of a page that hold text, top to bottom, each its texts left to right; they
// point into `items`, the page's, which the caller holds meanwhile.
std::vector<std::vector<const PreparedItem *>> textRows(const PreparedPage &page,
                                                        const PageItems &items);

} // namespace nv::report
