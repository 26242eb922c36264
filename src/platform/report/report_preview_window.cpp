/*
 * Builds the preview window around a ReportPreview and the page setup dialog it opens. Every
 * toolbar and export menu action is kept in m_actions by object name, so that action() can find
 * it, textSlots() can offer its caption and the work handlers can disable and enable it together.
 * Toolbar actions drive the preview; the preview's pageChanged, zoomChanged and work signals flow
 * back into showPage, showZoom and the status bar's progress panel. Page setup and edit change the
 * engine's layout and then call prepareAgain, which replaces the shown pages only when preparing
 * succeeds.
 */
#include "platform/report/report_preview_window.h"

#include "platform/error.h"
#include "platform/report/report_actions.h"
#include "platform/report/report_engine.h"
#include "platform/ui/prompt.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv::report {

namespace {

// Matched by applyZoomText through the combo's current item texts, not through these constants, so
// translated captions set by textSlots still select the page modes.
const QString WidthText = QStringLiteral("Sayfa Genişliği");
const QString WholeText = QStringLiteral("Tam Sayfa");
// Their places in the zoom combo, after the percentages.
constexpr int WidthItem = 6;
// The six percentages 25% to 200% fill indexes 0 to 5, so the width entry sits at 6 and the whole
// page entry at 7; adding or removing a percentage means moving both indexes.
constexpr int WholeItem = 7;

// Pairs a paper kind with its combo caption; the kind is stored as the item's data and read back
// by ReportPageSetupDialog::setup.
struct PaperName {
    PaperKind kind;
    const char *name;
};
constexpr PaperName Papers[] = {
    {PaperKind::A4, "A4"}, {PaperKind::A5, "A5"}, {PaperKind::Letter, "Letter"},
    {PaperKind::Custom, "Özel"}};

// Makes a millimetre spin box from 0 to `max` with one decimal; the value is set after the range,
// so a value above `max` is held at `max`.
QDoubleSpinBox *mmBox(QWidget *parent, const char *name, double value, double max)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(0, max);
    b->setDecimals(1);
    b->setSuffix(QStringLiteral(" mm"));
    b->setValue(value);
    return b;
}

// Export menu caption for a format; a value outside the switch gives an empty caption.
QString exportCaption(ExportFormat f)
{
    switch (f) {
    case ExportFormat::Pdf: return QStringLiteral("PDF Dosyası");
    case ExportFormat::Html: return QStringLiteral("HTML Dosyası");
    case ExportFormat::Text: return QStringLiteral("Metin Dosyası");
    case ExportFormat::Csv: return QStringLiteral("CSV Dosyası");
    case ExportFormat::Png: return QStringLiteral("PNG Resmi");
    case ExportFormat::Jpeg: return QStringLiteral("JPEG Resmi");
    case ExportFormat::Xlsx: return QStringLiteral("Excel Dosyası");
    }
    return {};
}

// Indexes the table by the enum's integer value, so its order has to follow ExportFormat's order
// from Pdf to Xlsx.
QString exportActionName(ExportFormat f)
{
    static const char *const names[] = {"actExportPdf", "actExportHtml", "actExportText",
                                        "actExportCsv", "actExportPng",  "actExportJpeg",
                                        "actExportXlsx"};
    return QLatin1String(names[int(f)]);
}

} // namespace

// --- page setup -------------------------------------------------------------------------------

PageSetup PageSetup::of(const Page &page)
{
    // Copies the paper, size, orientation and margin fields of one page; the page setup dialog is
    // seeded from the layout's first page this way.
    PageSetup s;
    s.paper = page.paper;
    s.widthMm = page.paperWidthMm;
    s.heightMm = page.paperHeightMm;
    s.orientation = page.orientation;
    s.leftMm = page.leftMarginMm;
    s.topMm = page.topMarginMm;
    s.rightMm = page.rightMarginMm;
    s.bottomMm = page.bottomMarginMm;
    return s;
}

void PageSetup::applyTo(Page &page) const
{
    // Paper kind and size go through setPaper together rather than as separate field writes.
    page.setPaper(paper, widthMm, heightMm);
    page.orientation = orientation;
    page.leftMarginMm = leftMm;
    page.topMarginMm = topMm;
    page.rightMarginMm = rightMm;
    page.bottomMarginMm = bottomMm;
}

ReportPageSetupDialog::ReportPageSetupDialog(const PageSetup &setup, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QLatin1String(ComponentName));
    setWindowTitle(QStringLiteral("Sayfa Ayarları"));
    auto *layout = new QVBoxLayout(this);

    auto *paperBox = new QGroupBox(QStringLiteral("Kağıt"), this);
    auto *paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("cbPaper"));
    for (const PaperName &p : Papers)
        m_paper->addItem(QString::fromUtf8(p.name), int(p.kind));
    // findData gives -1 for a paper kind that has no entry, and std::max turns that into the first
    // entry (A4).
    m_paper->setCurrentIndex(std::max(0, m_paper->findData(int(setup.paper))));
    m_width = mmBox(paperBox, "edPaperWidth", setup.widthMm, 2000);
    m_height = mmBox(paperBox, "edPaperHeight", setup.heightMm, 2000);
    paperForm->addRow(QStringLiteral("Boyut"), m_paper);
    paperForm->addRow(QStringLiteral("Genişlik"), m_width);
    paperForm->addRow(QStringLiteral("Yükseklik"), m_height);
    // Width and height are editable only for the custom paper; run once now for the starting state
    // and again on each paper change.
    const auto customOnly = [this] {
        const bool custom = m_paper->currentData().toInt() == int(PaperKind::Custom);
        m_width->setEnabled(custom);
        m_height->setEnabled(custom);
    };
    connect(m_paper, &QComboBox::currentIndexChanged, this, customOnly);
    customOnly();
    layout->addWidget(paperBox);

    auto *orientBox = new QGroupBox(QStringLiteral("Yön"), this);
    auto *orient = new QHBoxLayout(orientBox);
    m_portrait = new QRadioButton(QStringLiteral("Dikey"), orientBox);
    m_portrait->setObjectName(QStringLiteral("rbPortrait"));
    m_landscape = new QRadioButton(QStringLiteral("Yatay"), orientBox);
    m_landscape->setObjectName(QStringLiteral("rbLandscape"));
    (setup.orientation == Orientation::Landscape ? m_landscape : m_portrait)->setChecked(true);
    orient->addWidget(m_portrait);
    orient->addWidget(m_landscape);
    layout->addWidget(orientBox);

    auto *marginBox = new QGroupBox(QStringLiteral("Kenar Boşlukları"), this);
    auto *margins = new QFormLayout(marginBox);
    // The four arrays run left, top, right, bottom, the same order setup() and margin(side) use
    // for m_margins.
    const double values[] = {setup.leftMm, setup.topMm, setup.rightMm, setup.bottomMm};
    const char *const names[] = {"edLeft", "edTop", "edRight", "edBottom"};
    const QString captions[] = {QStringLiteral("Sol"), QStringLiteral("Üst"),
                                QStringLiteral("Sağ"), QStringLiteral("Alt")};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = mmBox(marginBox, names[i], values[i], 200);
        margins->addRow(captions[i], m_margins[i]);
    }
    layout->addWidget(marginBox);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("btnOk"));
    buttons->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

PageSetup ReportPageSetupDialog::setup() const
{
    PageSetup s;
    // Width and height are read even when disabled, so a standard paper returns the sizes the
    // dialog was opened with.
    s.paper = PaperKind(m_paper->currentData().toInt());
    s.widthMm = m_width->value();
    s.heightMm = m_height->value();
    s.orientation = m_landscape->isChecked() ? Orientation::Landscape : Orientation::Portrait;
    s.leftMm = m_margins[0]->value();
    s.topMm = m_margins[1]->value();
    s.rightMm = m_margins[2]->value();
    s.bottomMm = m_margins[3]->value();
    return s;
}

// --- the window -------------------------------------------------------------------------------

ReportPreviewWindow::ReportPreviewWindow(ReportEngine &engine, const PreviewButtons &buttons,
                                         QWidget *parent)
    : QDialog(parent, Qt::Window), m_engine(engine), m_buttons(buttons)
{
    setObjectName(QLatin1String(ComponentName));
    setWindowTitle(QStringLiteral("Önizleme"));
    resize(900, 700);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("PreviewBar"));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_bar);
    m_preview = new ReportPreview(this);
    layout->addWidget(m_preview, 1);

    // Each addAction call adds the action to m_actions; buttons the caller switches off stay in
    // the list but are hidden.
    addAction(m_bar, "actPrint", QStringLiteral("Yazdır"), buttons.print);
    QAction *exp = addAction(m_bar, "actExport", QStringLiteral("Dışa Aktar"),
                             buttons.exportButton);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ExportMenu"));
    // Export menu actions also go into m_actions, so the work handlers disable them and action()
    // finds them by their "actExport..." names.
    for (ExportFormat f : exportFormats()) {
        QAction *a = menu->addAction(exportCaption(f));
        a->setObjectName(exportActionName(f));
        m_actions << a;
        connect(a, &QAction::triggered, this, [this, f] { exportReport(f); });
    }
    exp->setMenu(menu);
    // InstantPopup makes a click on the export button open the format menu directly.
    if (auto *b = qobject_cast<QToolButton *>(m_bar->widgetForAction(exp)))
        b->setPopupMode(QToolButton::InstantPopup);
    m_bar->addSeparator();

    addAction(m_bar, "actZoomOut", QStringLiteral("Küçült"), buttons.zoom);
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("cbZoom"));
    m_zoom->setEditable(true);
    m_zoom->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                      QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%"),
                      WidthText, WholeText});
    m_zoom->setMinimumContentsLength(12);
    // addWidget returns the toolbar action that holds the widget; hiding that action hides the
    // combo along with the zoom buttons.
    m_bar->addWidget(m_zoom)->setVisible(buttons.zoom);
    addAction(m_bar, "actZoomIn", QStringLiteral("Büyüt"), buttons.zoom);
    m_bar->addSeparator();

    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("edFind"));
    m_findEdit->setMaximumWidth(160);
    m_bar->addWidget(m_findEdit)->setVisible(buttons.find);
    addAction(m_bar, "actFind", QStringLiteral("Bul"), buttons.find);
    QAction *outline = addAction(m_bar, "actOutline", QStringLiteral("Ana Hat"), buttons.outline);
    outline->setCheckable(true);
    outline->setChecked(buttons.outline);
    m_preview->setOutlineVisible(buttons.outline);
    addAction(m_bar, "actPageSetup", QStringLiteral("Sayfa Ayarları"), buttons.pageSetup);
    m_bar->addSeparator();

    addAction(m_bar, "actFirst", QStringLiteral("İlk Sayfa"), buttons.navigator);
    addAction(m_bar, "actPrior", QStringLiteral("Önceki Sayfa"), buttons.navigator);
    m_pageEdit = new QLineEdit(this);
    m_pageEdit->setObjectName(QStringLiteral("edPage"));
    m_pageEdit->setToolTip(QStringLiteral("Görüntülenen Sayfa"));
    // The validator limits typing to 1 to 999999, but an empty field still reaches the
    // returnPressed handler as page 0.
    m_pageEdit->setValidator(new QIntValidator(1, 999999, m_pageEdit));
    m_pageEdit->setMaximumWidth(60);
    m_bar->addWidget(m_pageEdit)->setVisible(buttons.navigator);
    addAction(m_bar, "actNext", QStringLiteral("Sonraki Sayfa"), buttons.navigator);
    addAction(m_bar, "actLast", QStringLiteral("Son Sayfa"), buttons.navigator);
    m_bar->addSeparator();
    // Starts hidden whatever `buttons` says; setDesignHook shows it when `buttons.edit` is set and
    // a hook is given.
    addAction(m_bar, "actEdit", QStringLiteral("Düzenle"), false);
    addAction(m_bar, "actClose", QStringLiteral("Kapat"), true);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("SBar"));
    status->setSizeGripEnabled(false);
    m_status = new QLabel(status);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    status->addWidget(m_status, 1);
    m_progressPanel = new QWidget(status);
    auto *panel = new QHBoxLayout(m_progressPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(m_progressPanel);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    // A 0 to 0 range shows the bar as busy with no known total until a progress signal gives a
    // count.
    m_progress->setRange(0, 0);
    m_stop = new QPushButton(QStringLiteral("Durdur"), m_progressPanel);
    m_stop->setObjectName(QStringLiteral("btnStop"));
    panel->addWidget(m_progress);
    panel->addWidget(m_stop);
    status->addPermanentWidget(m_progressPanel);
    m_progressPanel->hide();
    layout->addWidget(status);

    connect(action(QStringLiteral("actPrint")), &QAction::triggered, this, [this] { printReport(); });
    // showZoom follows each step so the combo text matches the factor the preview settled on.
    connect(action(QStringLiteral("actZoomIn")), &QAction::triggered, this, [this] {
        m_preview->zoomIn();
        showZoom();
    });
    connect(action(QStringLiteral("actZoomOut")), &QAction::triggered, this, [this] {
        m_preview->zoomOut();
        showZoom();
    });
    // textActivated covers choosing a listed entry; editingFinished covers a typed value such as
    // "130".
    connect(m_zoom, &QComboBox::textActivated, this, &ReportPreviewWindow::applyZoomText);
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { applyZoomText(m_zoom->currentText()); });
    connect(action(QStringLiteral("actFind")), &QAction::triggered, this, [this] { findText(); });
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { findText(); });
    connect(outline, &QAction::toggled, m_preview, &ReportPreview::setOutlineVisible);
    connect(action(QStringLiteral("actPageSetup")), &QAction::triggered, this, [this] { pageSetup(); });
    connect(action(QStringLiteral("actFirst")), &QAction::triggered, m_preview, &ReportPreview::first);
    connect(action(QStringLiteral("actPrior")), &QAction::triggered, m_preview, &ReportPreview::prior);
    connect(action(QStringLiteral("actNext")), &QAction::triggered, m_preview, &ReportPreview::next);
    connect(action(QStringLiteral("actLast")), &QAction::triggered, m_preview, &ReportPreview::last);
    connect(m_pageEdit, &QLineEdit::returnPressed, this,
            [this] { m_preview->setPage(m_pageEdit->text().toInt()); showPage(); });
    connect(action(QStringLiteral("actEdit")), &QAction::triggered, this, [this] { edit(); });
    connect(action(QStringLiteral("actClose")), &QAction::triggered, this, &QDialog::accept);
    connect(m_stop, &QPushButton::clicked, m_preview, &ReportPreview::cancel);

    connect(m_preview, &ReportPreview::pageChanged, this, &ReportPreviewWindow::showPage);
    connect(m_preview, &ReportPreview::zoomChanged, this, &ReportPreviewWindow::showZoom);
    connect(m_preview, &ReportPreview::workStarted, this, [this](ReportPreview::Work) {
        // Only "Durdur" answers while the work runs.
        m_bar->setEnabled(false);
        for (QAction *a : std::as_const(m_actions))
            a->setEnabled(false);
        m_progressPanel->show();
        m_stop->setEnabled(true);
        m_progress->setRange(0, 0);
    });
    connect(m_preview, &ReportPreview::workProgress, this,
            [this](ReportPreview::Work work, int position, int count) {
                // Indexed by the Work value, so the texts follow the enum order Preparing,
                // Exporting, Printing.
                static const char *const texts[] = {"Hazırlanıyor...", "Dışa Aktarılıyor...",
                                                    "Yazdırılıyor..."};
                m_status->setText(QString::fromUtf8(texts[int(work)]));
                // Preparing reports rows and pages with no total, so its bar stays busy; exporting
                // and printing move it, e.g. position 3 of count 10 fills 30%.
                if (work != ReportPreview::Work::Preparing && count > 0) {
                    m_progress->setRange(0, count);
                    m_progress->setValue(position);
                }
            });
    connect(m_preview, &ReportPreview::workStopped, this, [this](ReportPreview::Work) {
        m_progressPanel->hide();
        // Enabling every action also enables the navigator buttons at either end, so showPage then
        // disables those the current page rules out and restores the "Hazır" status text.
        m_stop->setEnabled(false);
        m_bar->setEnabled(true);
        for (QAction *a : std::as_const(m_actions))
            a->setEnabled(true);
        showPage();
    });

    // Shows what the engine has already prepared; the window does not prepare on opening.
    m_preview->setPrepared(engine.prepared());
    m_preview->setZoomMode(ReportPreview::ZoomMode::PageWidth);
    // Called directly so the combo and the status bar show the starting state without waiting for
    // a preview signal.
    showZoom();
    showPage();
}

QAction *ReportPreviewWindow::addAction(QToolBar *bar, const char *name, const QString &caption,
                                        bool shown)
{
    QAction *a = bar->addAction(caption);
    a->setObjectName(QLatin1String(name));
    // Visibility only; enabling is left to showPage and the work handlers.
    a->setVisible(shown);
    m_actions << a;
    return a;
}

QAction *ReportPreviewWindow::action(const QString &name) const
{
    return actionNamed(m_actions, name);
}

void ReportPreviewWindow::setDesignHook(std::function<void(Report &)> hook)
{
    designHook = std::move(hook);
    // The button shows only with both `buttons.edit` and a hook; assigning designHook directly
    // leaves the button's visibility as it was.
    action(QStringLiteral("actEdit"))->setVisible(m_buttons.edit && bool(designHook));
}

void ReportPreviewWindow::guarded(const std::function<void()> &work)
{
    // Only std::exception and its subclasses are caught and shown as an error prompt; any other
    // exception leaves the function.
    try {
        work();
    } catch (const std::exception &e) {
        prompt::show(prompt::Kind::Error, QString::fromUtf8(e.what()));
    }
}

void ReportPreviewWindow::showPage()
{
    const int page = m_preview->currentPage();
    const int count = m_preview->pageCount();
    // With no pages this reads "0 / 0" and all four navigator buttons end up disabled.
    m_status->setText(QStringLiteral("Hazır - %1 / %2").arg(page).arg(count));
    m_pageEdit->setText(QString::number(page));
    // On page 1 of 3, first and prior are disabled while next and last stay enabled; on page 3 of
    // 3 it is the other way round.
    action(QStringLiteral("actPrior"))->setEnabled(page > 1);
    action(QStringLiteral("actFirst"))->setEnabled(page > 1);
    action(QStringLiteral("actNext"))->setEnabled(page < count);
    action(QStringLiteral("actLast"))->setEnabled(page < count);
}

void ReportPreviewWindow::showZoom()
{
    // Blocks the combo's signals so setting its index or text here does not feed back into
    // applyZoomText.
    const QSignalBlocker block(m_zoom);
    switch (m_preview->zoomMode()) {
    case ReportPreview::ZoomMode::PageWidth: m_zoom->setCurrentIndex(WidthItem); break;
    case ReportPreview::ZoomMode::WholePage: m_zoom->setCurrentIndex(WholeItem); break;
    case ReportPreview::ZoomMode::Percent:
        // A factor of 1.25 shows as "125%"; qRound keeps fractional factors to whole percents.
        m_zoom->setCurrentText(QString::number(qRound(m_preview->zoom() * 100)) + u'%');
        break;
    }
}

void ReportPreviewWindow::applyZoomText(const QString &text)
{
    if (text == m_zoom->itemText(WidthItem))
        m_preview->setZoomMode(ReportPreview::ZoomMode::PageWidth);
    else if (text == m_zoom->itemText(WholeItem))
        m_preview->setZoomMode(ReportPreview::ZoomMode::WholePage);
    else {
        QString t = text;
        // Spaces and the percent sign are dropped and a comma becomes a decimal point, so "12,5 %"
        // gives 12.5 and a factor of 0.125.
        t.remove(u'%').remove(u' ');
        bool ok = false;
        const double percent = t.replace(u',', u'.').toDouble(&ok);
        // Text that does not parse, or a value of zero or less, changes nothing; showZoom below
        // puts the current zoom back into the combo.
        if (ok && percent > 0)
            m_preview->setZoom(percent / 100);
    }
    showZoom();
}

void ReportPreviewWindow::printReport()
{
    guarded([this] {
        PrintJob job;
        job.documentName = windowTitle();
        // With a fixed printer the job goes straight to that printer with no prompt; otherwise the
        // prompt chooses, and its result is not used here.
        if (!fixedPrinter.isEmpty()) {
            job.printerName = fixedPrinter;
            m_preview->print(job);
        } else {
            m_preview->printWithPrompt(job);
        }
    });
}

void ReportPreviewWindow::exportReport(ExportFormat format)
{
    const std::optional<QString> path =
        prompt::askSaveFile(QStringLiteral("Dışa Aktar"), exportFilter(format));
    // Both a cancelled file prompt (no value) and an empty path skip the export.
    if (!path || path->isEmpty())
        return;
    guarded([&] {
        ExportOptions o;
        o.title = windowTitle();
        m_preview->exportTo(format, *path, o);
    });
}

bool ReportPreviewWindow::findText()
{
    // The preview carries the search on from the item found last and shows the page it lands on.
    const bool found = m_preview->find(m_findEdit->text());
    // An empty search text fails quietly and leaves the status text as it was.
    if (!found && !m_findEdit->text().isEmpty())
        m_status->setText(QStringLiteral("Bulunamadı: %1").arg(m_findEdit->text()));
    return found;
}

bool ReportPreviewWindow::prepareAgain()
{
    // While other work runs, returns false without preparing and without a prompt.
    if (m_preview->busy())
        return false;
    if (m_preview->prepare(m_engine))
        return true;
    // A cancel is not reported; any other failure shows the engine's error text, and the pages
    // shown before stay.
    if (!m_engine.wasCancelled())
        prompt::show(prompt::Kind::Error, m_engine.errorText());
    return false;
}

bool ReportPreviewWindow::pageSetup()
{
    Report &report = m_engine.report();
    // A layout without pages has nothing to seed the dialog from, so no dialog opens.
    if (report.pages().empty())
        return false;
    ReportPageSetupDialog dialog(PageSetup::of(*report.pages().front()), this);
    if (runModal(&dialog) != QDialog::Accepted)
        return false;
    const PageSetup s = dialog.setup();
    // The settings read from the first page are applied to every page of the layout before
    // preparing again.
    for (const auto &page : report.pages())
        s.applyTo(*page);
    // The result is prepareAgain's, so false can also mean the report failed to prepare after the
    // change.
    return prepareAgain();
}

void ReportPreviewWindow::edit()
{
    // Checked again because edit() is public and can be called while the button is hidden.
    if (!m_buttons.edit || !designHook)
        return;
    guarded([this] {
        // If the hook throws, guarded shows the error and prepareAgain is skipped, leaving the old
        // pages on view.
        designHook(m_engine.report());
        prepareAgain();
    });
}

int ReportPreviewWindow::run()
{
    // Goes through the installed modal runner instead of calling exec directly, so hosts decide
    // how the window runs.
    return runModal(this);
}

QList<ui::TextSlot> ReportPreviewWindow::textSlots()
{
    QList<ui::TextSlot> out;
    appendActionSlots(out, m_actions);
    // The zoom combo's two named entries; the percentages are no words.
    out.append({ui::TextSlotKind::ItemsByItem, QStringLiteral("cbZoom"),
                  {m_zoom->itemText(WidthItem), m_zoom->itemText(WholeItem)},
                  [this](const QStringList &t) {
                      // Tolerates shorter lists: each entry is replaced only when a text for it is
                      // given.
                      if (t.size() > 0)
                          m_zoom->setItemText(WidthItem, t[0]);
                      if (t.size() > 1)
                          m_zoom->setItemText(WholeItem, t[1]);
                  }});
    return out;
}

} // namespace nv::report
