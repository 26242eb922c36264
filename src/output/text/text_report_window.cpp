/*
 * The report preview window shows the report lines in a text box and offers, by toolbar or by F1
 * to F9, saving to a text file, a font change, opening a text file, Windows or DOS printing, mail
 * and the printer settings. SetReportLines keeps the lines as they came, printer codes and all,
 * next to the text shown. DOS printing uses those original lines while the shown text is
 * unchanged; every other action reads the lines back from the box. Fonts, line counts and switches
 * come from the PC's Printer settings.
 */
#include "output/text/text_report_window.h"

#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "platform/text/translate.h"
#include "core/data/values.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/virtual_keys.h"
#include "forms/opening/form_opener.h"
#include "output/print/dos_print.h"
#include "output/print/dos_printer_window.h"
#include "output/mail/mail_program.h"
#include "output/values/output_state.h"
#include "output/values/output_values.h"
#include "output/print/print_lines.h"
#include "output/print/printer_codes.h"
#include "output/text/report_output.h"
#include "platform/error.h"
#include "platform/outside_file.h"
#include "platform/print/line_printer.h"
#include "platform/print/printer_list.h"
#include "platform/text/codec.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"
#include "platform/ui/status_bar.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include <cerrno>

namespace nv::output
{

namespace {

const QString kPrinter = QStringLiteral("Printer");

// A per-PC Printer setting, or `def` when it is not set.
QString pc(const char *key, const char *def)
{
    return core::ReadPcConfig(kPrinter, QString::fromUtf8(key), QString::fromUtf8(def));
}

// The integer in `text`, or `fallback` when the text is not one.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

TFCikti::TFCikti(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FCikti"));
    setWindowTitle(QStringLiteral("Rapor Çiktisi"));
    // A fixed border: the window is maximised and not sized by hand.
    setSizeGripEnabled(false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    resize(900, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each toolbar action runs its step inside guarded, with the hint (or else the caption) as its
    // tooltip and status tip.
    auto action = [this](QAction *&a, const char *name, const QString &caption,
                         const QString &hint, void (TFCikti::*step)()) {
        a = ToolBar1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setStatusTip(hint.isEmpty() ? caption : hint);
        connect(a, &QAction::triggered, this, [this, step] { guarded([&] { (this->*step)(); }); });
    };
    action(btnKaydet, "btnKaydet", QStringLiteral("F1 : Kaydet"), {}, &TFCikti::Kaydet);
    action(btnBuyut, "btnBuyut", QStringLiteral("F2 : Büyüt"), {}, &TFCikti::FontDegistir);
    action(btnAc, "btnAc", QStringLiteral("F3 : Aç"), {}, &TFCikti::Ac);
    action(btnGrafik, "btnGrafik", QStringLiteral("F4 : Grafik"), QStringLiteral("Windows Çiktisi"),
           &TFCikti::WindowsYazdir);
    action(btnText, "btnText", QStringLiteral("F5 : Text"), QStringLiteral("Dos Çiktisi"),
           &TFCikti::DosYazdir);
    action(btnEMail, "btnEMail", QStringLiteral("F7 EMail..."), {}, &TFCikti::MailGonder);
    action(btnAyarlar, "btnAyarlar", QStringLiteral("F8 : Ayarlar"), {}, &TFCikti::Ayarlar);
    // Close is connected directly, not through guarded.
    btnKapat = ToolBar1->addAction(QStringLiteral("F9 : Kapat"));
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    btnKapat->setStatusTip(btnKapat->text());
    connect(btnKapat, &QAction::triggered, this, [this] { close(); });

    // The lines per page and the font size for Windows printing, edited in the toolbar and read at
    // print time.
    GroupBox1 = new QGroupBox(QStringLiteral("Windowsta Yazdirirken"), ToolBar1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *group = new QHBoxLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("Satir"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    ESS = new QLineEdit(GroupBox1);
    ESS->setObjectName(QStringLiteral("ESS"));
    ESS->setMaximumWidth(50);
    Label2 = new QLabel(QStringLiteral("Font"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    EFB = new QLineEdit(GroupBox1);
    EFB->setObjectName(QStringLiteral("EFB"));
    EFB->setMaximumWidth(50);
    group->addWidget(Label1);
    group->addWidget(ESS);
    group->addWidget(Label2);
    group->addWidget(EFB);
    ToolBar1->addWidget(GroupBox1);
    // The filter catches double-clicks on the toolbar for the page estimate.
    ToolBar1->installEventFilter(this);
    layout->addWidget(ToolBar1);

    M = new QPlainTextEdit(this);
    M->setObjectName(QStringLiteral("M"));
    M->setLineWrapMode(QPlainTextEdit::NoWrap);
    M->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    M->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QString hint = QStringLiteral("Sag tus menüsü ile fontu degistirebilirsiniz.");
    M->setToolTip(hint);
    M->setStatusTip(hint);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Fontudegistir1 = PopupMenu1->addAction(QStringLiteral("Fontu Degistir"));
    Fontudegistir1->setObjectName(QStringLiteral("Fontudegistir1"));
    connect(Fontudegistir1, &QAction::triggered, this,
            [this] { guarded([this] { FontDegistir(); }); });
    // The right-click menu offers the font change.
    M->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(M, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(M->mapToGlobal(at)); });
    layout->addWidget(M, 1);

    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->addPanel();
    layout->addWidget(StatusBar1);
    setKeyPreview(true);
}

void TFCikti::FormCreate()
{
    TFormML::FormCreate();
    setWindowState(windowState() | Qt::WindowMaximized);
    // Registers the window as the shared preview; FormDestroy clears that only while it still
    // points here.
    outputState().FCikti = this;
}

void TFCikti::FormDestroy()
{
    if (outputState().FCikti == this)
        outputState().FCikti = nullptr;
    TFormML::FormDestroy();
}

void TFCikti::FormShow()
{
    TFormML::FormShow();
    ESS->setText(pc("Windows Çıktısında Satır Sayısı", "75"));
    EFB->setText(pc("Windows Çıktısındaki Font Büyüklüğü", "9"));
    M->setFont(ScreenOutputFont());
    M->setReadOnly(core::gv().ScreenOutputLocked);
    // The text shown when the window appears is what gets mailed; later edits are not.
    m_mailText = M->toPlainText();
}

bool TFCikti::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on the toolbar shows the line and page estimate and is consumed.
    if (watched == ToolBar1 && event->type() == QEvent::MouseButtonDblClick) {
        guarded([this] { SayfaTahmini(); });
        return true;
    }
    // Status tips from every watched object go to the status bar's first panel.
    if (event->type() == QEvent::StatusTip && watched != StatusBar1) {
        StatusBar1->setPanelText(0, static_cast<QStatusTipEvent *>(event)->tip());
    }
    return TFormML::eventFilter(watched, event);
}

void TFCikti::SetReportLines(const QStringList &lines)
{
    m_lines = lines;
    // The box shows printer codes as text; m_shownText keeps that text so DosYazdir can tell
    // whether the user edited it.
    m_shownText = PrinterCodesAsText(lines).join(u'\n');
    M->setPlainText(m_shownText);
}

QStringList TFCikti::Lines() const
{
    // The lines as they are now in the box, edits included.
    return M->toPlainText().split(u'\n');
}

void TFCikti::FormKeyDown(int &key, forms::TShiftState shift)
{
    TFormML::FormKeyDown(key, shift);
    // Alt with a function key is left to the base handling.
    if (shift == forms::TShiftState(forms::ssAlt))
        return;
    switch (key) {
    case forms::VK_F1:
        Kaydet();
        break;
    // The function key codes are consecutive, so VK_F1 + 1 is F2 and so on up to F9.
    case forms::VK_F1 + 1:
        FontDegistir();
        break;
    case forms::VK_F1 + 2:
        Ac();
        break;
    case forms::VK_F1 + 3:
        WindowsYazdir();
        break;
    case forms::VK_F1 + 4:
        DosYazdir();
        break;
    case forms::VK_F1 + 5:
        core::ShowMsg(QStringLiteral("Filitreleme Ekranindayken Cikti Turu Olarak Excel Seciniz"));
        break;
    case forms::VK_F1 + 6:
        forms::OpenDocument(QStringLiteral("mailto:"));
        break;
    case forms::VK_F1 + 7:
        Ayarlar();
        break;
    case forms::VK_F1 + 8:
        close();
        break;
    default:
        return;
    }
    // A handled key is cleared so nothing else acts on it.
    key = 0;
}

void TFCikti::Kaydet()
{
    const std::optional<QString> chosen = prompt::askSaveFile(
        QString(), QStringLiteral("Text (*.txt)"), core::AppFolder(QStringLiteral("Text")));
    if (!chosen)
        return;
    QString file = *chosen;
    // A name without an extension gets .TXT, so "rapor" becomes "rapor.TXT".
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".TXT");
    if (!core::Confirm(file + u' ' + core::Translate(QStringLiteral("Kaydedilsin mi ?"))))
        return;
    // Saves the box's lines, edits included.
    SaveReportText(file, Lines());
}

void TFCikti::FontDegistir()
{
    AskScreenOutputFont(M);
}

QFont ScreenOutputFont()
{
    QFont font(pc("Ekran Çıktı Font Adı", "Courier"));
    font.setStyleHint(QFont::TypeWriter);
    // A size setting that is not a number falls back to 9.
    font.setPointSize(numberOr(pc("Ekran Çıktı Font Büyüklüğü", "9"), 9));
    return font;
}

bool AskScreenOutputFont(QPlainTextEdit *editor)
{
    prompt::FontChoice choice;
    choice.family = editor->font().family();
    choice.pointSize = editor->font().pointSize();
    choice.bold = editor->font().bold();
    choice.italic = editor->font().italic();
    if (!prompt::askFont(choice, true))
        return false;
    QFont font(choice.family, choice.pointSize);
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    font.setStyleHint(QFont::TypeWriter);
    editor->setFont(font);
    // Only the family and the size are stored; bold and italic apply to this box only.
    core::WritePcConfig(kPrinter, QStringLiteral("Ekran Çıktı Font Adı"), choice.family);
    core::WritePcConfig(kPrinter, QStringLiteral("Ekran Çıktı Font Büyüklüğü"),
                        QString::number(choice.pointSize));
    return true;
}

void TFCikti::Ac()
{
    const std::optional<QString> chosen = prompt::askOpenFile(
        QString(), QStringLiteral("Text (*.txt)"), core::AppFolder(QStringLiteral("Text")));
    if (!chosen)
        return;
    // The file is read up to MaxTemplateFileBytes, decoded as plain text, and its CR LF pairs
    // become LF.
    const std::optional<QByteArray> bytes = readOutsideFile(*chosen, MaxTemplateFileBytes);
    if (!bytes)
        throw Error(QStringLiteral("Dosya açılamadı: ") + *chosen + QStringLiteral(" : ")
                    + qt_error_string(ENOENT));
    QString text = codec::decodePlainText(*bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Opening a file drops the original lines, so DOS printing then uses the box's lines.
    m_lines.clear();
    m_shownText.clear();
    M->setPlainText(text);
}

void TFCikti::WindowsYazdir()
{
    prompt::PrinterChoice choice;
    choice.printerName = print::defaultPrinterName();
    if (!prompt::askPrinter(choice))
        return;
    const bool fixed = pc("Font Genişliğini Sabitle", "1") == QLatin1String("1");
    const QStringList lines = PrinterCodesAsText(Lines());
    // The landscape choice is passed in with the lines, the landscape limit and the font size,
    // before the printer is set up.
    AskOrientation(lines, pc("Windows Çıktısında Yatay Baskıya Geçiş Sınırı", "105"), EFB->text(),
                   choice.landscape);

    QPrinter printer(QPrinter::HighResolution);
    prompt::setPrinterOf(printer, choice);
    printer.setPageOrientation(choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(choice.copies);
    // A page range is set only when the choice gives a start page.
    if (choice.fromPage > 0)
        printer.setFromTo(choice.fromPage, choice.toPage);
    // With the direct setting the box's text is printed as it is, and the line and font settings
    // are not used.
    if (pc("Rich Editten Direk Yazdır", "0") == QLatin1String("1")) {
        printer.setDocName(QStringLiteral("Ekrandan Yazıcıya"));
        M->print(&printer);
        return;
    }
    printer.setDocName(windowTitle());
    PrintLinesOptions o;
    o.linesPerPage = ESS->text();
    o.fontSize = EFB->text();
    o.fontName = pc("Windows Çıktısındaki Font Adı", "Courier New");
    o.landscape = choice.landscape;
    o.fixedPitch = fixed;
    print::PainterLinePrinter lp(&printer);
    PrintLines(lines, lp, o);
    // A printer that could not be opened is reported after the attempt.
    if (!lp.ok())
        throw Error(QStringLiteral("Yazıcı açılamadı: ") + choice.printerName);
}

void TFCikti::DosYazdir()
{
    TFDosCikti *w = forms::MakeForm<TFDosCikti>();
    outputState().FDosCikti = w;
    // The DOS output window is freed however this returns, including when PrintDosFile throws.
    struct Freed
    {
        TFDosCikti *w;
        ~Freed() { forms::FreeForm(w); }
    } freed{w};
    if (forms::ShowModal(w) != forms::mrOk)
        return;
    // The report as it came, printer codes and all, unless the user changed the text.
    QStringList lines = !m_lines.isEmpty() && M->toPlainText() == m_shownText ? m_lines : Lines();
    PrintDosFile(lines, ov().ColumnTitle1, ov().ColumnTitle2);
}

void TFCikti::MailGonder()
{
    // Mails the text captured when the window was shown.
    SendMailMapi(windowTitle(), m_mailText, QString(), {}, QString(), QString());
}

void TFCikti::Ayarlar()
{
    QPointer<QWidget> instance;
    forms::ShowFormModalWithRights(QStringLiteral("TFPrnSetup"), &instance, 0, this);
}

void TFCikti::SayfaTahmini()
{
    const QString dosText = pc("DOS Çıktı Satır Sayısı", "55");
    bool ok = false;
    const int dos = dosText.trimmed().toInt(&ok);
    // A DOS line count that is not a number stops with an error.
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(dosText));
    const int count = int(Lines().size());
    // Pages are the line count divided by the DOS line count less 2, rounded down: 230 lines at 55
    // give 230 / 53 = 4. A count of 2 or less shows "?".
    const QString pages = dos > 2 ? QString::number(count / (dos - 2)) : QStringLiteral("?");
    core::ShowMsg(core::Translate(QStringLiteral("Satir Sayisi:")) + QString::number(count)
                  + QStringLiteral("  ") + core::Translate(QStringLiteral("Yaklaşık Sayfa Sayısı:"))
                  + pages);
}

// Reapplies the screen font and the Windows print fields from the settings; a size that is not a
// number falls back to 9.
void TFCikti::ApplySettings()
{
    QFont font = M->font();
    font.setPointSize(numberOr(pc("Ekran Çıktı Font Büyüklüğü", "9"), 9));
    font.setFamily(pc("Ekran Çıktı Font Adı", "Courier"));
    M->setFont(font);
    ESS->setText(pc("Windows Çıktısında Satır Sayısı", "75"));
    EFB->setText(pc("Windows Çıktısındaki Font Büyüklüğü", "9"));
}

} // namespace nv::output
