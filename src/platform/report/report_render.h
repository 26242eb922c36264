#pragma once
// Draws prepared pages with QPainter onto any device: report pixels (1/96 inch) are scaled to
// the device's resolution. PDF, printers and images all go through renderPage.
#include "platform/report/prepared_report.h"

#include <QImage>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QPagedPaintDevice;

namespace nv::report {

// Draws the page with the painter's origin at the paper's top left; `dpi` is the device's
// resolution (the painter's device's logical dpi when 0).
void renderPage(QPainter &painter, const PreparedPage &page, double dpi = 0);

// The page as an image at the resolution, white paper.
QImage renderImage(const PreparedPage &page, double dpi);

// Writes the pages to a PDF file (fonts embedded), each page with its size and orientation.
// Throws nv::Error naming the path when it cannot be written, or when `progress` (after each
// page: pages done and their count) answers false.
void exportPdf(const PreparedReport &report, const QString &path, const QString &title = {},
               const std::function<bool(int done, int count)> &progress = {});

// Prints pages first..last (from 0; last -1: to the end) on the printer, each with its size and
// orientation. Throws nv::Error when the printer cannot start, or stops when `progress` (after
// each page: pages done and their count) answers false.
void printReport(const PreparedReport &report, QPrinter &printer, int first = 0, int last = -1,
                 const std::function<bool(int done, int count)> &progress = {});

// Sets the device's page size and orientation from the prepared page (before its painter
// begins or before newPage).
void applyPageLayout(QPagedPaintDevice &device, const PreparedPage &page);

} // namespace nv::report
