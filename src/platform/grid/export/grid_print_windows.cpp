/*
 * Builds the two print windows of a grid link. The page setup window copies the given settings
 * into combo, spin and text boxes; settings() reads them back over that copy, and accept checks
 * the result before closing. The print preview window paints a link's pages onto a PDF-format
 * printer and copies the printer's orientation into the link's settings on each repaint. It also
 * reroutes the dialog's own print and page setup actions to the link's. Lengths move between
 * thousandths of a millimetre and the boxes' millimetres through millimetres() and micrometres().
 */
#include "platform/grid/export/grid_print_windows.h"

#include "platform/grid/model/grid_log.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace nv::grid
{

namespace
{

// The papers the window offers; another one the settings hold is added by its name.
const QPageSize::PageSizeId offeredPapers[] = {QPageSize::A4,     QPageSize::A5,
                                               QPageSize::A3,     QPageSize::B5,
                                               QPageSize::Letter, QPageSize::Legal};

// Returns a millimetre spin box with two decimals, started from a length in thousandths: 8000
// shows as 8.00 mm. A start value above maximum is clamped by the box.
QDoubleSpinBox *millimetres(QWidget *parent, const char *name, int micrometres, double maximum)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(2);
    box->setRange(0, maximum);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(micrometres / 1000.0);
    return box;
}

int micrometres(const QDoubleSpinBox *box)
{
    // Converts back to thousandths, rounded to the nearest. 12.34 * 1000 is not exact in binary,
    // and qRound still gives 12340.
    return qRound(box->value() * 1000);
}

QPlainTextEdit *partEdit(QWidget *parent, const char *name, const QString &text)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setTabChangesFocus(true);
    // Carriage returns are removed so CRLF texts show one break per line; settings() reads the
    // text back with LF breaks only.
    edit->setPlainText(QString(text).remove(u'\r'));
    // Leaves room for three text lines plus 10 pixels for the frame.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 10);
    return edit;
}

} // namespace

// --- page setup -------------------------------------------------------------------------------

PageSetupWindow::PageSetupWindow(const PrintSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QLatin1String(ComponentName));
    setWindowTitle(QStringLiteral("Sayfa Ayarları"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    auto *paperBox = new QGroupBox(QStringLiteral("Kağıt"), this);
    auto *paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("cbPaper"));
    // Each item's data is the page size id, which settings() reads back through currentData.
    for (QPageSize::PageSizeId id : offeredPapers)
        m_paper->addItem(QPageSize::name(id), int(id));
    // A stored paper outside the offered list is added by its name, so findData below finds it and
    // opening the window does not change the paper.
    if (settings.paper != QPageSize::Custom && m_paper->findData(int(settings.paper)) < 0)
        m_paper->addItem(QPageSize::name(settings.paper), int(settings.paper));
    m_paper->addItem(QStringLiteral("Özel"), int(QPageSize::Custom));
    m_paper->setCurrentIndex(m_paper->findData(int(settings.paper)));
    // The width and height boxes start at the custom size, or at the chosen paper's size in
    // thousandths: A4 gives 210000 by 297000, shown as 210.00 and 297.00 mm.
    const QSizeF custom = settings.paper == QPageSize::Custom
                              ? QSizeF(settings.paperWidth, settings.paperHeight)
                              : QPageSize(settings.paper).size(QPageSize::Millimeter) * 1000;
    m_width = millimetres(paperBox, "edPaperWidth", int(custom.width()), 5000);
    m_height = millimetres(paperBox, "edPaperHeight", int(custom.height()), 5000);
    paperForm->addRow(QStringLiteral("Boyut"), m_paper);
    paperForm->addRow(QStringLiteral("Genişlik"), m_width);
    paperForm->addRow(QStringLiteral("Yükseklik"), m_height);
    // Width and height are editable only while Custom is chosen; the lambda is called once at once
    // to match the starting paper.
    const auto customOnly = [this] {
        const bool on = m_paper->currentData().toInt() == int(QPageSize::Custom);
        m_width->setEnabled(on);
        m_height->setEnabled(on);
    };
    connect(m_paper, &QComboBox::currentIndexChanged, this, customOnly);
    customOnly();
    auto *orientation = new QWidget(paperBox);
    auto *orientRow = new QHBoxLayout(orientation);
    orientRow->setContentsMargins(0, 0, 0, 0);
    m_portrait = new QRadioButton(QStringLiteral("Dikey"), orientation);
    m_portrait->setObjectName(QStringLiteral("rbPortrait"));
    m_landscape = new QRadioButton(QStringLiteral("Yatay"), orientation);
    m_landscape->setObjectName(QStringLiteral("rbLandscape"));
    (settings.orientation == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);
    orientRow->addWidget(m_portrait);
    orientRow->addWidget(m_landscape);
    paperForm->addRow(QStringLiteral("Yön"), orientation);
    top->addWidget(paperBox);

    auto *marginBox = new QGroupBox(QStringLiteral("Kenar Boşlukları"), this);
    auto *margins = new QFormLayout(marginBox);
    // Left, top, right, bottom: the same order as m_margins and settings().
    const int values[] = {settings.marginLeft, settings.marginTop, settings.marginRight,
                          settings.marginBottom};
    const char *const names[] = {"edMarginLeft", "edMarginTop", "edMarginRight", "edMarginBottom"};
    const QString captions[] = {QStringLiteral("Sol"), QStringLiteral("Üst"), QStringLiteral("Sağ"),
                                QStringLiteral("Alt")};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = millimetres(marginBox, names[i], values[i], 1000);
        margins->addRow(captions[i], m_margins[i]);
    }
    m_headerDistance = millimetres(marginBox, "edHeaderDistance", settings.headerDistance, 1000);
    m_footerDistance = millimetres(marginBox, "edFooterDistance", settings.footerDistance, 1000);
    margins->addRow(QStringLiteral("Üst Bilgi"), m_headerDistance);
    margins->addRow(QStringLiteral("Alt Bilgi"), m_footerDistance);
    top->addWidget(marginBox);

    auto *texts = new QGroupBox(QStringLiteral("Üst ve Alt Bilgi"), this);
    auto *grid = new QGridLayout(texts);
    const QString columns[] = {QStringLiteral("Sol"), QStringLiteral("Orta"), QStringLiteral("Sağ")};
    for (int i = 0; i < 3; ++i)
        grid->addWidget(new QLabel(columns[i], texts), 0, i + 1);
    grid->addWidget(new QLabel(QStringLiteral("Üst Bilgi"), texts), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Alt Bilgi"), texts), 2, 0);
    const QString *headers[] = {&settings.header.left, &settings.header.centre,
                                &settings.header.right};
    const QString *footers[] = {&settings.footer.left, &settings.footer.centre,
                                &settings.footer.right};
    const char *const headerNames[] = {"edHeaderLeft", "edHeaderCentre", "edHeaderRight"};
    const char *const footerNames[] = {"edFooterLeft", "edFooterCentre", "edFooterRight"};
    for (int i = 0; i < 3; ++i) {
        m_header[i] = partEdit(texts, headerNames[i], *headers[i]);
        m_footer[i] = partEdit(texts, footerNames[i], *footers[i]);
        grid->addWidget(m_header[i], 1, i + 1);
        grid->addWidget(m_footer[i], 2, i + 1);
    }
    layout->addWidget(texts);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel does not become the default button when it takes focus, so Enter keeps pressing Ok.
    cancel->setAutoDefault(false);
    ok->setDefault(true);
    // accepted goes to the overriding accept, so Ok runs its checks before the window closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &PageSetupWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

PrintSettings PageSetupWindow::settings() const
{
    // Starting from the given settings keeps what the window does not show: title, title font and
    // shrinking to the page width.
    PrintSettings s = m_settings;
    s.paper = QPageSize::PageSizeId(m_paper->currentData().toInt());
    // For a standard paper, the given width and height stay as they were, whatever the disabled
    // boxes show.
    if (s.paper == QPageSize::Custom) {
        s.paperWidth = micrometres(m_width);
        s.paperHeight = micrometres(m_height);
    }
    s.orientation = m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    s.marginLeft = micrometres(m_margins[0]);
    s.marginTop = micrometres(m_margins[1]);
    s.marginRight = micrometres(m_margins[2]);
    s.marginBottom = micrometres(m_margins[3]);
    s.headerDistance = micrometres(m_headerDistance);
    s.footerDistance = micrometres(m_footerDistance);
    s.header = {m_header[0]->toPlainText(), m_header[1]->toPlainText(), m_header[2]->toPlainText()};
    s.footer = {m_footer[0]->toPlainText(), m_footer[1]->toPlainText(), m_footer[2]->toPlainText()};
    return s;
}

void PageSetupWindow::accept()
{
    const PrintSettings s = settings();
    // The boxes allow 0, so a custom size can still be zero here.
    if (s.paper == QPageSize::Custom && (s.paperWidth <= 0 || s.paperHeight <= 0)) {
        prompt::show(prompt::Kind::Error, QStringLiteral("Kağıdın genişliği ve yüksekliği sıfırdan "
                                                         "büyük olmalıdır."));
        return;
    }
    // Paper size in thousandths, taken from the layout so orientation applies: A4 landscape is
    // 297000 wide, and left and right margins of 8000 leave 281000.
    const QSizeF paper = s.pageLayout().fullRect(QPageLayout::Millimeter).size() * 1000;
    // When the two margins together reach the paper's width or height, no room is left: the error
    // shows and the window stays open.
    if (s.marginLeft + s.marginRight >= paper.width() ||
        s.marginTop + s.marginBottom >= paper.height()) {
        prompt::show(prompt::Kind::Error,
                     QStringLiteral("Kenar boşlukları kağıtta yazılacak yer bırakmıyor."));
        return;
    }
    QDialog::accept();
}

// --- print preview ----------------------------------------------------------------------------

PrintPreviewWindow::PrintPreviewWindow(PrintLink &link, QWidget *parent)
    : QPrintPreviewDialog(parent), m_link(link)
{
    setObjectName(QLatin1String(ComponentName));
    setWindowTitle(link.documentName());
    resize(1000, 750);
    // The preview's printer is only painted on: as a PDF printer it takes any paper, where a
    // printer's driver might put another in place of one it does not list.
    printer()->setOutputFormat(QPrinter::PdfFormat);
    printer()->setDocName(link.documentName());
    // With full page, painter coordinates start at the paper's corner rather than at the printable
    // area.
    printer()->setFullPage(true);
    printer()->setPageLayout(link.settings.pageLayout());
    // Every repaint of the preview, including the one after page setup, calls paint with the
    // preview's printer.
    connect(this, &QPrintPreviewDialog::paintRequested, this, &PrintPreviewWindow::paint);
    // The dialog's own print and page setup buttons would open Qt's dialogs over its printer:
    // they run the link's instead. They are known by the texts the dialog gave them.
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    const QString setupText = QCoreApplication::translate("QPrintPreviewDialog", "Page setup");
    // The first action found with each text is taken.
    for (QAction *a : findChildren<QAction *>()) {
        if (!m_print && a->text() == printText)
            m_print = a;
        else if (!m_pageSetup && a->text() == setupText)
            m_pageSetup = a;
    }
    if (m_print) {
        // Removes the handlers this dialog connected to the action, so only the link's handler
        // runs.
        disconnect(m_print, &QAction::triggered, this, nullptr);
        connect(m_print, &QAction::triggered, this, guard([this](bool) { printPages(); }));
    }
    if (m_pageSetup) {
        disconnect(m_pageSetup, &QAction::triggered, this, nullptr);
        connect(m_pageSetup, &QAction::triggered, this, guard([this](bool) { pageSetup(); }));
    }
    // When an action is not found, its button keeps the dialog's own behaviour.
    if (!m_print || !m_pageSetup)
        qCWarning(lcGrid) << "print preview: its print or page setup button was not found";
}

QPrintPreviewWidget *PrintPreviewWindow::previewWidget() const
{
    // Returns null when the dialog holds no preview widget; pageCount then gives 0.
    return findChild<QPrintPreviewWidget *>();
}

int PrintPreviewWindow::pageCount() const
{
    const QPrintPreviewWidget *w = previewWidget();
    return w ? w->pageCount() : 0;
}

void PrintPreviewWindow::paint(QPrinter *printer)
{
    // The preview's orientation buttons turn the printer: the settings follow them.
    m_link.settings.orientation = printer->pageLayout().orientation();
    // The link paints through guarded onto the printer the preview passes, which yields the
    // preview's pages.
    guarded([&] { m_link.print(*printer); });
}

void PrintPreviewWindow::printPages()
{
    // The preview closes only when the link's print call returns true; a false result keeps it
    // open.
    if (m_link.printWithDialog(windowTitle()))
        accept();
}

void PrintPreviewWindow::pageSetup()
{
    // Nothing changes when the link's page setup returns false.
    if (!m_link.pageSetup(this))
        return;
    // The new layout goes to the preview's printer, then updatePreview asks for a repaint, which
    // calls paint again on the new page.
    printer()->setPageLayout(m_link.settings.pageLayout());
    if (QPrintPreviewWidget *w = previewWidget())
        w->updatePreview();
}

} // namespace nv::grid
