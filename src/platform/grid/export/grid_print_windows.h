#pragma once
// The windows of the print links: the page setup window over the print settings (paper,
// orientation, margins, header and footer distances, the six header and footer texts) and the
// print preview over a link's pages, whose print and page setup buttons are the link's. Both
// run through the modal seam (platform/ui/modal_runner.h).
#include "platform/grid/export/grid_print_settings.h"

#include <QDialog>
#include <QPrintPreviewDialog>

class QComboBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QRadioButton;

namespace nv::grid
{

class PrintLink;

class PageSetupWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr auto ComponentName = "GridPageSetup";

    explicit PageSetupWindow(const PrintSettings &settings, QWidget *parent = nullptr);

    // The settings given, with what the window shows.
    PrintSettings settings() const;

    // Ok: refused with an error while the margins leave no room on the paper.
    void accept() override;

    QComboBox *paper() const { return m_paper; }
    QDoubleSpinBox *paperWidth() const { return m_width; }
    QDoubleSpinBox *paperHeight() const { return m_height; }
    QRadioButton *portrait() const { return m_portrait; }
    QRadioButton *landscape() const { return m_landscape; }
    // Left, top, right, bottom, in millimetres.
    QDoubleSpinBox *margin(int side) const { return m_margins[side]; }
    QDoubleSpinBox *headerDistance() const { return m_headerDistance; }
    QDoubleSpinBox *footerDistance() const { return m_footerDistance; }
    // Left, centre, right.
    QPlainTextEdit *headerText(int part) const { return m_header[part]; }
    QPlainTextEdit *footerText(int part) const { return m_footer[part]; }

private:
    PrintSettings m_settings;
    QComboBox *m_paper = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
    QDoubleSpinBox *m_headerDistance = nullptr;
    QDoubleSpinBox *m_footerDistance = nullptr;
    QPlainTextEdit *m_header[3] = {};
    QPlainTextEdit *m_footer[3] = {};
};

class PrintPreviewWindow : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    static constexpr auto ComponentName = "GridPrintPreview";

    // The preview paints the link's pages; the preview's orientation buttons change the link's
    // settings.
    explicit PrintPreviewWindow(PrintLink &link, QWidget *parent = nullptr);

    QPrintPreviewWidget *previewWidget() const;
    int pageCount() const;
    // The preview's print and page setup buttons.
    QAction *printAction() const { return m_print; }
    QAction *pageSetupAction() const { return m_pageSetup; }

    // What the buttons do: the link's printer prompt (closing the preview once printed) and
    // the link's page setup (painting the pages again after Ok).
    void printPages();
    void pageSetup();

private:
    void paint(QPrinter *printer);

    PrintLink &m_link;
    QAction *m_print = nullptr;
    QAction *m_pageSetup = nullptr;
};

} // namespace nv::grid
