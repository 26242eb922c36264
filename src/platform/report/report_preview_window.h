#pragma once
// The preview window: a dialog around the preview control with the report's preview buttons
// (print, export, zoom, find, outline, page setup, navigator, edit), each switchable by the
// caller. Page setup changes paper, orientation and margins of every page of the layout and
// prepares the report again; edit, offered only when allowed, hands the layout to the caller's
// designer hook and prepares again after it. Its captions are text slots for translation.
// The window and its page setup dialog run through the modal runner (the program's modal
// seam, which hosts install).
#include "platform/report/report_model.h"
#include "platform/report/report_preview.h"
#include "platform/ui/modal_runner.h"
#include "platform/ui/text_holder.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace nv::report {

class ReportEngine;

// Runs a dialog modally and returns its result; QDialog::exec until a host installs its own:
// the platform's one modal runner, which the grid's windows use too.
using ModalRunner = ui::ModalRunner;
using ui::runModal;
using ui::setModalRunner;

struct PreviewButtons {
    bool print = true;
    bool exportButton = true;
    bool zoom = true;
    bool find = true;
    bool outline = true;
    bool pageSetup = true;
    bool navigator = true;
    bool edit = false; // shown only when the caller allows it and gives a designer hook
};

// Paper, orientation and margins of a page setup.
struct PageSetup {
    PaperKind paper = PaperKind::A4;
    double widthMm = 210; // portrait, for a custom paper
    double heightMm = 297;
    Orientation orientation = Orientation::Portrait;
    double leftMm = 10, topMm = 10, rightMm = 10, bottomMm = 10;

    static PageSetup of(const Page &page);
    void applyTo(Page &page) const;
};

class ReportPageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr auto ComponentName = "ReportPageSetup";
    explicit ReportPageSetupDialog(const PageSetup &setup, QWidget *parent = nullptr);
    PageSetup setup() const;

    QComboBox *paper() const { return m_paper; }
    QRadioButton *portrait() const { return m_portrait; }
    QRadioButton *landscape() const { return m_landscape; }
    QDoubleSpinBox *margin(int side) const { return m_margins[side]; } // left, top, right, bottom

private:
    QComboBox *m_paper = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
};

class ReportPreviewWindow : public QDialog, public ui::TextHolder
{
    Q_OBJECT
public:
    static constexpr auto ComponentName = "ReportPreviewWindow";

    // Shows the engine's prepared pages; the engine prepares again after page setup and edit.
    explicit ReportPreviewWindow(ReportEngine &engine, const PreviewButtons &buttons = {},
                                 QWidget *parent = nullptr);

    // The caller's designer; the edit button is shown only with one and `buttons.edit`.
    std::function<void(Report &report)> designHook;
    void setDesignHook(std::function<void(Report &report)> hook);
    // The printer a print goes to without the prompt (empty: the prompt asks).
    QString fixedPrinter;

    ReportPreview *preview() const { return m_preview; }
    // The window's actions by their object name ("actPrint", "actNext" ...).
    QAction *action(const QString &name) const;
    QComboBox *zoomCombo() const { return m_zoom; }
    QLineEdit *pageEdit() const { return m_pageEdit; }
    QLineEdit *findEdit() const { return m_findEdit; }
    QLabel *statusText() const { return m_status; }
    QPushButton *stopButton() const { return m_stop; }

    // The window's work, as its buttons do it; errors go to the prompt seam.
    void printReport();
    void exportReport(ExportFormat format);
    bool findText();
    // Runs the page setup dialog; on Ok prepares again.
    bool pageSetup();
    void edit();
    // Prepares the report again and shows it; false on an error (shown) or a cancel.
    bool prepareAgain();
    // Runs the window through the modal runner.
    int run();

    QList<ui::TextSlot> textSlots() override;

private:
    QAction *addAction(QToolBar *bar, const char *name, const QString &caption, bool shown);
    void applyZoomText(const QString &text);
    void showZoom();
    void showPage();
    void guarded(const std::function<void()> &work);

    ReportEngine &m_engine;
    PreviewButtons m_buttons;
    ReportPreview *m_preview = nullptr;
    QToolBar *m_bar = nullptr;
    QComboBox *m_zoom = nullptr;
    QLineEdit *m_pageEdit = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_stop = nullptr;
    QWidget *m_progressPanel = nullptr;
    QList<QAction *> m_actions;
};

} // namespace nv::report
