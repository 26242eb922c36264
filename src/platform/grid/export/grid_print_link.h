#pragma once
// The component printer's links: a grid view's link and a plain table's link print their rows
// on the pages of the print settings (grid_print_pages.h). A link offers the page setup window,
// the print preview (both through the modal seam, platform/ui/modal_runner.h), printing through
// the printer prompt or to a named printer, and PDF to a file.
//
// The grid link prints what the view shows (the export walk, every group expanded) in the
// view's styles: the captions in the header styles, the records in the content styles and the
// row-style hook, group rows, group footers and the footer in their band styles. With shrink
// on, the columns are scaled to the printable width.
#include "platform/grid/export/grid_print_pages.h"
#include "platform/grid/export/grid_print_settings.h"

#include <QDateTime>

class QAbstractItemModel;
class QPrinter;
class QWidget;

namespace nv::grid
{

class GridController;

class PrintLink
{
public:
    virtual ~PrintLink() = default;

    PrintSettings settings;
    // The time the date and time macros print (now when unset).
    QDateTime printTime;

    // What the pages show, read when they are painted.
    virtual PrintTable table() const = 0;

    // Prints on a printer made ready by the caller (its page layout is set from the settings;
    // a page range it holds is kept); returns the pages of the document.
    int print(QPrinter &printer) const;
    // Writes the pages as a PDF file at `path` (replaced only once complete); throws nv::Error
    // when it cannot.
    int exportPdf(const QString &path) const;
    // Prints to a printer by name (empty: the default one); pages `fromPage` to `toPage`, all
    // when both are 0. Throws nv::Error for a printer that is not installed (no job is sent).
    int printTo(const QString &printerName, int copies = 1, int fromPage = 0, int toPage = 0) const;
    // The printer prompt (printer, copies, range), then printTo; false when it was cancelled.
    bool printWithDialog(const QString &title = {}) const;
    // The page setup window over the settings; true when it was closed with Ok (the settings
    // then hold what it shows).
    bool pageSetup(QWidget *parent = nullptr);
    // The print preview of the pages; its print and page setup are the link's. Returns the
    // window's result.
    int preview(QWidget *parent = nullptr);

    // The name jobs and the preview carry: the title, or "Liste" without one.
    QString documentName() const;

protected:
    QDateTime now() const;
};

class GridPrintLink : public PrintLink
{
public:
    explicit GridPrintLink(const GridController *view) : m_view(view) {}

    const GridController *view() const { return m_view; }
    void setView(const GridController *view) { m_view = view; }

    PrintTable table() const override;

private:
    const GridController *m_view;
};

// The rows of a plain item model (the preview's spreadsheet page): the horizontal header's
// captions, the display texts, and the model's alignment, colour and font roles.
class TablePrintLink : public PrintLink
{
public:
    explicit TablePrintLink(const QAbstractItemModel *model) : m_model(model) {}

    // View pixels per column; a missing or non-positive width is measured from the texts.
    std::vector<int> columnWidths;

    PrintTable table() const override;

private:
    const QAbstractItemModel *m_model;
};

} // namespace nv::grid
