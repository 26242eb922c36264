/*
 * Connects a print table to its outputs. Each link's table() builds a PrintTable, and print,
 * exportPdf, printTo and the two prompts all end in printTable with the link's settings and print
 * time. The grid link reads the controller's shown columns, band styles and export walk, and folds
 * the cell styles and the row-style hook into per-cell looks. The plain-model link reads a
 * QAbstractItemModel's display, alignment, colour and font roles, and measures any widths it is
 * not given. The table is rebuilt on every print call, so it follows the data at that moment; the
 * settings change only through pageSetup.
 */
#include "platform/grid/export/grid_print_link.h"

#include "platform/db/dataset_field.h"
#include "platform/error.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/export/grid_export.h"
#include "platform/grid/model/grid_log.h"
#include "platform/printer_name.h"
#include "platform/grid/export/grid_print_windows.h"
#include "platform/ui/modal_runner.h"
#include "platform/ui/prompt.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStyleOptionViewItem>

namespace nv::grid
{

// --- the link's outputs -----------------------------------------------------------------------

QDateTime PrintLink::now() const
{
    // A fixed printTime gives repeated prints the same date and time; when it is unset, each call
    // reads the clock anew.
    return printTime.isValid() ? printTime : QDateTime::currentDateTime();
}

QString PrintLink::documentName() const
{
    // This name is used for the job, for the PDF's document name and as the prompt's default
    // title.
    return settings.title.isEmpty() ? QStringLiteral("Liste") : settings.title;
}

int PrintLink::print(QPrinter &printer) const
{
    // table() is built afresh here. printTable overwrites the printer's page layout from the
    // settings but keeps the page range the caller set.
    return printTable(table(), settings, now(), printer);
}

int PrintLink::exportPdf(const QString &path) const
{
    // The folder is checked first, so a missing directory fails with a message naming the path
    // before any printer or file is made.
    if (!QFileInfo(path).absoluteDir().exists())
        throw Error(QStringLiteral("Dosyanın klasörü yok: ") + QDir::toNativeSeparators(path));
    int pages = 0;
    // replaceFile hands the lambda the path to write. pages is captured by reference so that the
    // count printed inside reaches the return value.
    replaceFile(path, [&](const QString &temp) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temp);
        printer.setDocName(documentName());
        pages = print(printer);
    });
    return pages;
}

int PrintLink::printTo(const QString &printerName, int copies, int fromPage, int toPage) const
{
    // The requested name is resolved against the default printer and the installed printers before
    // a QPrinter is made from it.
    const QString listed = print::installedPrinter(
        printerName, QPrinterInfo::defaultPrinterName(), QPrinterInfo::availablePrinterNames());
    QPrinter printer(QPrinterInfo::printerInfo(listed), QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setDocName(documentName());
    // A copies value of 0 or below is raised to 1.
    printer.setCopyCount(std::max(1, copies));
    // A range is set only when either end is given, and a missing start becomes page 1. For
    // example, fromPage 0 and toPage 3 print pages 1 to 3, while fromPage 3 and toPage 0 set 3 to
    // 1000000, which printTable cuts to the table's last page.
    if (fromPage > 0 || toPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        // An open end runs to the last page.
        printer.setFromTo(std::max(1, fromPage), toPage > 0 ? toPage : 1000000);
    }
    return print(printer);
}

bool PrintLink::printWithDialog(const QString &title) const
{
    prompt::PrinterChoice choice;
    choice.printerName = QPrinterInfo::defaultPrinterName();
    // The prompt starts on the default printer and on the orientation in the settings.
    choice.landscape = settings.orientation == QPageLayout::Landscape;
    if (!prompt::askPrinter(choice, title.isEmpty() ? documentName() : title))
        return false;
    // When a file is chosen in the prompt, the output is a PDF and the copies and page range are
    // not used.
    if (!choice.outputFile.isEmpty()) {
        exportPdf(choice.outputFile);
        return true;
    }
    printTo(choice.printerName, choice.copies, choice.fromPage, choice.toPage);
    return true;
}

bool PrintLink::pageSetup(QWidget *parent)
{
    PageSetupWindow window(settings, parent);
    // On cancel the settings stay as they were; only an accepted window's settings replace them.
    if (ui::runModal(&window) != QDialog::Accepted)
        return false;
    settings = window.settings();
    return true;
}

int PrintLink::preview(QWidget *parent)
{
    PrintPreviewWindow window(*this, parent);
    return ui::runModal(&window);
}

// --- the grid view's rows ---------------------------------------------------------------------

namespace
{

// An explicit column alignment wins. Otherwise integer and float fields print right-aligned and
// boolean fields centred; everything else, including a column without a field, prints left.
Qt::Alignment alignmentOf(const GridColumn *column)
{
    if (column->alignment())
        return column->alignment();
    const db::Field *f = column->field();
    if (f && (db::isIntegerKind(f->dataType()) || db::isFloatKind(f->dataType())))
        return Qt::AlignRight;
    if (f && f->dataType() == db::FieldKind::Boolean)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// A colour or brush role's colour; invalid for none.
QColor colourOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QColor)
        return v.value<QColor>();
    if (v.typeId() == QMetaType::QBrush)
        return v.value<QBrush>().color();
    return {};
}

// A band's style over the colour the view fills it with when it has none.
StyleValues bandLook(const GridController &view, GridController::Band band, QPalette::ColorRole fill)
{
    StyleValues under;
    under.color = view.view()->palette().color(fill);
    return view.bandStyle(band).over(under);
}

} // namespace

PrintTable GridPrintLink::table() const
{
    PrintTable t;
    // shown is kept because the record looks below are built over the same columns in the same
    // order, so looks[c] matches column c.
    const QList<GridColumn *> shown = m_view->shownColumns();
    for (const GridColumn *c : shown)
        t.columns << PrintColumn{c->caption(), shownColumnWidth(*m_view, c), alignmentOf(c),
                                 m_view->titleStyle(c)};
    t.gridLines = m_view->gridLines();
    // Group rows and the footer fall back to the Button colour and group footers to Window. The
    // three looks are worked out once and copied into every band row.
    const StyleValues group = bandLook(*m_view, GridController::Band::Group, QPalette::Button);
    const StyleValues groupFooter =
        bandLook(*m_view, GridController::Band::GroupFooter, QPalette::Window);
    const StyleValues footer = bandLook(*m_view, GridController::Band::Footer, QPalette::Button);

    // The records' looks as the view's delegate gives them: the content styles, then the
    // row-style hook with the record's number among those printed.
    QStyleOptionViewItem base;
    // base mirrors the delegate's option with the print font, so the hook's changes can be
    // detected by comparing the option against it.
    base.widget = m_view->view();
    base.palette = m_view->view()->palette();
    base.font = t.font;
    // record counts only record rows, so group rows and footers do not shift the numbers given to
    // cellStyle and the hook.
    int record = 0;
    ExportOptions texts;
    texts.shownText = true;
    walkExport(*m_view, texts, [&](const ExportRow &r) {
        PrintRow row;
        row.kind = r.kind;
        row.level = r.level;
        row.caption = r.caption;
        row.cells.reserve(r.cells.size());
        for (const ExportCell &cell : r.cells)
            row.cells.push_back(cell.text);
        switch (r.kind) {
        case ExportRow::Kind::Group:
            row.style = group;
            break;
        case ExportRow::Kind::GroupFooter:
            row.style = groupFooter;
            break;
        case ExportRow::Kind::Footer:
            row.style = footer;
            break;
        case ExportRow::Kind::Record:
            row.looks.reserve(size_t(shown.size()));
            for (GridColumn *c : shown) {
                StyleValues look = m_view->cellStyle(record, c);
                // Without a hook, the content style from cellStyle is used as it is.
                if (m_view->onRowStyle) {
                    QStyleOptionViewItem option = base;
                    applyStyle(option, look);
                    // A throwing hook is logged, and the look keeps whatever the option held at
                    // that point, so one failing call does not stop the print.
                    try {
                        m_view->onRowStyle(option, record + 1, c);
                    } catch (const std::exception &e) {
                        qCWarning(lcGrid) << "row style:" << e.what();
                    }
                    // Only what differs from base is taken back: a brush that was set, a different
                    // text colour, a different font. For example, a hook that only sets a red
                    // background leaves the text colour and font from cellStyle.
                    if (option.backgroundBrush.style() != Qt::NoBrush)
                        look.color = option.backgroundBrush.color();
                    if (option.palette.color(QPalette::Text) != base.palette.color(QPalette::Text))
                        look.textColor = option.palette.color(QPalette::Text);
                    if (!(option.font == base.font))
                        look.font = option.font;
                }
                row.looks.push_back(std::move(look));
            }
            // The counter is advanced after the cells, so the hook sees record + 1, which counts
            // from 1.
            ++record;
            break;
        }
        t.rows.push_back(std::move(row));
    });
    return t;
}

// --- a plain model's rows ---------------------------------------------------------------------

PrintTable TablePrintLink::table() const
{
    PrintTable t;
    // Without a model the table is empty, with no columns and no rows.
    if (!m_model)
        return t;
    const int columns = m_model->columnCount(), rows = m_model->rowCount();
    const QFontMetrics metrics(t.font);
    // Measured widths read a few hundred rows, as a best fit does.
    const int measured = std::min(rows, 500);
    for (int c = 0; c < columns; ++c) {
        PrintColumn col;
        col.caption = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Alignment is read from row 0 only. A model without that role gives 0, which the page
        // painting treats as left.
        if (rows > 0)
            col.alignment =
                Qt::Alignment(m_model->index(0, c).data(Qt::TextAlignmentRole).toInt());
        col.width = size_t(c) < columnWidths.size() ? columnWidths[size_t(c)] : 0;
        // The width is the widest of the caption and the measured texts in the default print font,
        // plus 12 pixels. For example, a 40-pixel caption and an 88-pixel longest text give 100.
        if (col.width <= 0) {
            int w = metrics.horizontalAdvance(col.caption);
            for (int r = 0; r < measured; ++r)
                w = std::max(w, metrics.horizontalAdvance(m_model->index(r, c).data().toString()));
            col.width = w + 12;
        }
        t.columns << col;
    }
    t.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        PrintRow row;
        row.cells.reserve(size_t(columns));
        row.looks.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const QModelIndex i = m_model->index(r, c);
            row.cells.push_back(i.data(Qt::DisplayRole).toString());
            StyleValues look;
            // A colour may come from either a QColor or a QBrush value. Any other type leaves the
            // colour invalid, and the painter then skips it.
            look.color = colourOf(i.data(Qt::BackgroundRole));
            look.textColor = colourOf(i.data(Qt::ForegroundRole));
            if (const QVariant v = i.data(Qt::FontRole); v.typeId() == QMetaType::QFont)
                look.font = v.value<QFont>();
            row.looks.push_back(std::move(look));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

} // namespace nv::grid
