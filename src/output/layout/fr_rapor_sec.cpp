/*
 * Builds the report chooser window and runs its commands. The list shows the files of one folder
 * below the program folder, and each run command loads the selected file into the host link before
 * preparing and outputting it. The caller first sets the folder, printer names, grid views and
 * host through the chooser link, then shows the window; host() throws when no host was set.
 * Running goes through forEachRow, which focuses each selected row of the list grid in turn and
 * reopens the detail dataset, so one output is made per row. File commands copy, rename, move to
 * SIL, design or download files and then refresh the list.
 */
#include "output/layout/fr_rapor_sec.h"

#include "core/data/connections.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/modal.h"
#include "forms/list/report_host_link.h"
#include "lang/dictionary.h"
#include "output/layout/fast_report_host.h"
#include "output/layout/fr_sor.h"
#include "output/mail/mail.h"
#include "output/layout/report_files.h"
#include "platform/app_folder.h"
#include "platform/db/dataset.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/prompt.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace nv::output {

namespace {

// Settings section under which the fixed printer is stored, read and written under the key built
// by printerKey().
const QString kPrinterSection = QStringLiteral("StdPrinter");

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Reads the switch that keys the fixed printer by folder and file as well as by computer; only the
// text "1" turns it on, and the default "0" keeps one printer per computer.
bool perTemplatePrinters()
{
    return core::ReadConfig(QStringLiteral("Rapor Seç"),
                            QStringLiteral("Form Adı bazinda Yazici Sabitlensin"),
                            QStringLiteral("0"))
           == QLatin1String("1");
}

} // namespace

TFRaporSec::TFRaporSec(QWidget *parent) : TFSimple(parent)
{
    setWindowTitle(QStringLiteral("Rapor Seç"));
    Panel2->setText(QStringLiteral("Rapor Seç"));
    setSizeGripEnabled(true);
    BtnPost->setText(QStringLiteral("&Yazdır"));
    // The inherited post button is relabelled and hidden; printing goes through BtnYazici instead.
    BtnPost->hide();

    auto *area = new QVBoxLayout(Panel3);
    RFLB = new QListWidget(Panel3);
    RFLB->setObjectName(QStringLiteral("RFLB"));
    area->addWidget(RFLB, 1);
    // Said under an empty list (a new install has no template yet).
    auto *none = new QLabel(Panel3);
    none->setObjectName(QStringLiteral("LRaporYok"));
    none->setWordWrap(true);
    none->hide();
    area->addWidget(none);

    auto *runRow = new QHBoxLayout;
    BtnEkran = makeButton(Panel3, "BtnEkran", QStringLiteral("&Ekran"));
    BtnYazici = makeButton(Panel3, "BtnYazici", QStringLiteral("&Yazıcı"));
    BtnMail = makeButton(Panel3, "BtnMail", QStringLiteral("E-&Mail"));
    for (QPushButton *b : {BtnEkran, BtnYazici, BtnMail})
        runRow->addWidget(b);
    area->addLayout(runRow);

    TasPanel = new QFrame(Panel3);
    TasPanel->setObjectName(QStringLiteral("TasPanel"));
    auto *tas = new QGridLayout(TasPanel);
    tas->setContentsMargins(0, 0, 0, 0);
    BtnUpload = makeButton(TasPanel, "BtnUpload", QStringLiteral("&Upload"));
    BtnGuncelle = makeButton(TasPanel, "BtnGuncelle", QStringLiteral("Güncelle"));
    BtnAdDegistir = makeButton(TasPanel, "BtnAdDegistir", QStringLiteral("&Ad Değiştir"));
    BtnRaporSil = makeButton(TasPanel, "BtnRaporSil", QStringLiteral("Rapor Sil"));
    BtnKopyala = makeButton(TasPanel, "BtnKopyala", QStringLiteral("K&opyala"));
    BtnTasarla = makeButton(TasPanel, "BtnTasarla", QStringLiteral("&Tasarla"));
    BtnYeniRapor = makeButton(TasPanel, "BtnYeniRapor", QStringLiteral("Yeni Rapor"));
    const QList<QPushButton *> tasButtons{BtnUpload,  BtnGuncelle, BtnAdDegistir, BtnRaporSil,
                                          BtnKopyala, BtnTasarla,  BtnYeniRapor};
    // Lays out the seven management buttons four per row: index 5 (Tasarla) goes to row 5/4 = 1,
    // column 5%4 = 1.
    for (int i = 0; i < tasButtons.size(); ++i)
        tas->addWidget(tasButtons[i], i / 4, i % 4);
    area->addWidget(TasPanel);

    PrinterPanel = new QFrame(Panel3);
    PrinterPanel->setObjectName(QStringLiteral("PrinterPanel"));
    auto *printerRow = new QHBoxLayout(PrinterPanel);
    printerRow->setContentsMargins(0, 0, 0, 0);
    CBPrinter = new QComboBox(PrinterPanel);
    CBPrinter->setObjectName(QStringLiteral("CBPrinter"));
    BtnYaziciSabitle = makeButton(PrinterPanel, "BtnYaziciSabitle",
                                  QStringLiteral("Seçilen Yazıcıyı Sabitle"));
    printerRow->addWidget(CBPrinter, 1);
    printerRow->addWidget(BtnYaziciSabitle);
    area->addWidget(PrinterPanel);

    bindButton(BtnEkran, [this] { BtnEkranClick(); });
    bindButton(BtnYazici, [this] { BtnYaziciClick(); });
    bindButton(BtnMail, [this] { BtnMailClick(); });
    bindButton(BtnUpload, [this] { BtnUploadClick(); });
    bindButton(BtnGuncelle, [this] { BtnGuncelleClick(); });
    bindButton(BtnAdDegistir, [this] { BtnAdDegistirClick(); });
    bindButton(BtnRaporSil, [this] { RaporSilExecute(); });
    bindButton(BtnKopyala, [this] { BtnKopyalaClick(); });
    bindButton(BtnTasarla, [this] { BtnTasarlaClick(); });
    bindButton(BtnYeniRapor, [this] { YeniRaporExecute(); });
    bindButton(BtnYaziciSabitle, [this] { YaziciSabitleExecute(); });
    // With per-template printers the stored printer depends on the selected file, so each change
    // of row selects it again; otherwise the one chosen in FormShow stays.
    connect(RFLB, &QListWidget::currentRowChanged, this, [this] {
        if (perTemplatePrinters())
            selectStoredPrinter();
    });
    resize(480, 420);
}

void TFRaporSec::FormShow()
{
    TFSimple::FormShow();
    BtnEkran->setDefault(true);
    RFLB->setFocus();
    BtnGuncelle->setToolTip(setup_altdizin + QStringLiteral(" Dizinindeki dosyalar gunceller."));
    selectStoredPrinter();
    // Users below level 5 lose the management buttons, and the window is shrunk by the panel's
    // height so no gap is left. The isHidden test keeps a second show from shrinking it again.
    if (core::gv().UserLevel < 5 && !TasPanel->isHidden()) {
        const int h = TasPanel->height();
        TasPanel->hide();
        resize(width(), height() - h);
    }
}

// --- the link --------------------------------------------------------------------------------

void TFRaporSec::setFolder(const QString &relativeFolder)
{
    // setup_altdizin keeps the relative name for printer keys, tooltips and transfers, while
    // m_folderPath is the full path that file names are appended to directly.
    setup_altdizin = relativeFolder;
    m_folderPath = ensureProgramFolder(relativeFolder);
    RefreshFiles();
}

void TFRaporSec::setPrinterNames(const QStringList &names)
{
    CBPrinter->clear();
    CBPrinter->addItems(names);
    // No printer is preselected here; selectStoredPrinter picks the stored one when the window is
    // shown.
    CBPrinter->setCurrentIndex(-1);
    // An empty list says why: the system has no printer ("&Yazıcı" then asks with the dialog).
    CBPrinter->setPlaceholderText(names.isEmpty() ? QStringLiteral("Yüklü yazıcı yok") : QString());
}

void TFRaporSec::setGridViews(grid::TableView *listView, grid::TableView *detailView)
{
    DBG = listView;
    RDBD = detailView;
}

int TFRaporSec::showChooser()
{
    return forms::ShowModal(this);
}

forms::ReportHostLink &TFRaporSec::host() const
{
    // Every host call goes through here, so a chooser used without setHost throws an Error instead
    // of dereferencing null.
    if (!m_host)
        throw Error(QStringLiteral("Rapor sunucusu yok"));
    return *m_host;
}

void TFRaporSec::check(bool ok) const
{
    if (ok)
        return;
    // Only a failed step gets here. The host's error text is read after the failure; a failure
    // with no text goes to abortAction.
    const QString error = host().errorText();
    if (error.isEmpty())
        abortAction();
    core::ShowError(error);
}

// --- files -----------------------------------------------------------------------------------

void TFRaporSec::RefreshFiles(const QString &select)
{
    // Signals are blocked while the list is rebuilt, so currentRowChanged does not reselect the
    // printer for each intermediate row.
    const QSignalBlocker block(RFLB);
    RFLB->clear();
    if (!m_folderPath.isEmpty())
        RFLB->addItems(QDir(m_folderPath).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    // Row 0 is the default. When `select` names a listed file, that row is chosen instead; an
    // empty list gets -1, so nothing is current.
    int row = 0;
    if (!select.isEmpty())
        for (int i = 0; i < RFLB->count(); ++i)
            if (RFLB->item(i)->text() == select)
                row = i;
    RFLB->setCurrentRow(RFLB->count() > 0 ? row : -1);
    // The empty-list hint is found by object name because the constructor keeps no member for it.
    // It shows the folder with native separators and is visible only while the list is empty.
    if (auto *none = findChild<QLabel *>(QStringLiteral("LRaporYok"))) {
        none->setText(QStringLiteral("Bu liste için henüz rapor dosyası yok (%1). \"Yeni Rapor\" "
                                     "ile bir rapor tasarlanabilir.")
                          .arg(QDir::toNativeSeparators(m_folderPath)));
        none->setVisible(RFLB->count() == 0);
    }
}

QString TFRaporSec::selectedFile() const
{
    const QListWidgetItem *item = RFLB->currentItem();
    return item ? item->text() : QString();
}

QString TFRaporSec::selectedPath() const
{
    const QString file = selectedFile();
    return file.isEmpty() ? QString() : m_folderPath + file;
}

// With per-template printers the key joins computer, relative folder and file, for example "PC1
// Faturalar A.fr3 Std Yazıcı". Otherwise it is just "PC1 Std Yazıcı": one printer per computer.
QString TFRaporSec::printerKey() const
{
    const QString computer = core::ComputerName();
    if (perTemplatePrinters())
        return computer + u' ' + setup_altdizin + u' ' + selectedFile()
               + QStringLiteral(" Std Yazıcı");
    return computer + QStringLiteral(" Std Yazıcı");
}

void TFRaporSec::selectStoredPrinter()
{
    const QString stored = core::ReadPcConfig(kPrinterSection, printerKey(), QString());
    // A stored name that is not in the combo gives findText -1, so no printer is selected rather
    // than a wrong one.
    CBPrinter->setCurrentIndex(stored.isEmpty() ? -1 : CBPrinter->findText(stored));
}

bool TFRaporSec::RaporuYukle()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return false;
    // A failed load goes through check; the standard objects are then filled for the same path.
    check(host().loadReport(path));
    host().fillStandardObjects(path);
    return true;
}

// --- running ---------------------------------------------------------------------------------

void TFRaporSec::forEachRow(const std::function<void(int row)> &action, bool detailOnlyUnselected)
{
    // Without a list grid the action runs once, numbered 1.
    if (!DBG) {
        action(1);
        return;
    }
    grid::GridController *list = DBG->controller();
    // With at most one selected row, the selection is reset to the focused row so that a lone
    // selection elsewhere is not used. With two or more selected rows, the user's selection
    // stands.
    if (list->selectedCount() <= 1) {
        list->clearSelection();
        list->selectFocusedRow();
    }
    db::DataSet *ds = list->dataSet();
    const QList<qint64> ids = list->selectedRowIds();
    int n = 0;
    // For each selected id the list dataset is moved to that row so the report reads it. The
    // number passed to the action starts at 1 and counts the rows run so far.
    for (qint64 id : ids) {
        if (ds)
            ds->gotoRowId(id);
        if (RDBD && RDBD->controller()->dataSource()) {
            grid::GridController *detail = RDBD->controller();
            db::DataSet *d = detail->dataSet();
            // With detailOnlyUnselected, a detail grid that has selected rows keeps its dataset
            // open as it is.
            if (d && (!detailOnlyUnselected || detail->selectedCount() == 0)) {
                // Opened again for the row now focused.
                d->close();
                d->open();
            }
        }
        action(++n);
    }
}

void TFRaporSec::BtnEkranClick()
{
    if (!RaporuYukle())
        return;
    const auto show = [this](int) {
        check(host().prepareReport());
        check(host().previewReport());
    };
    // In grid mode one preview is made per selected row; otherwise the list is not walked and the
    // report is shown once for the current data.
    if (DBG && DBG->controller()->gridMode())
        forEachRow(show, true);
    else
        show(1);
}

void TFRaporSec::BtnYaziciClick()
{
    if (!RaporuYukle())
        return;
    // Printing always walks the rows and reopens each detail dataset. The combo's current text is
    // passed as it is, including when it is empty.
    forEachRow(
        [this](int) {
            check(host().prepareReport());
            check(host().printReport(CBPrinter->currentText()));
        },
        false);
}

void TFRaporSec::BtnMailClick()
{
    if (!RaporuYukle())
        return;
    // With the default "1" each row is mailed through the host's own mail output; any other value
    // takes the PDF export path below.
    const bool mailProgram =
        core::ReadConfig(QStringLiteral("Fast Report Mail"),
                         QStringLiteral("Standart Bir Mail Programi Kullaniliyor"),
                         QStringLiteral("1"))
        == QLatin1String("1");
    const QString entry = selectedFile();
    // The lambda captures by reference; it runs only inside forEachRow, while entry and
    // mailProgram are still alive.
    forEachRow(
        [&](int mailNumber) {
            check(host().prepareReport());
            if (mailProgram) {
                check(host().mailReport());
                return;
            }
            // The PDF name is built from the file name and the time, for example A.fr3 at 14:05:09
            // gives A.fr3_14_05_09.pdf in the export folder.
            const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
            const QString pdf = core::ExportFolder() + entry + u'_'
                                + QString(time).replace(u':', u'_') + QStringLiteral(".pdf");
            check(host().exportReport(QStringLiteral("PDF"), pdf));
            QString to;
            // The address comes from frDB's EMAIL field on its current row. A missing dataset, an
            // inactive or ended one, or a missing field leaves it empty.
            if (db::DataSet *ds = host().boundDataSet(QStringLiteral("frDB")))
                if (ds->isActive() && !ds->eof())
                    if (db::Field *f = ds->findField(QStringLiteral("EMAIL")))
                        to = f->asString().trimmed();
            // mailNumber is the row count passed in by forEachRow.
            SendMail(to, MailExportSubject(QStringLiteral("."), host().currentReportName()),
                     QString(), 0, pdf, mailNumber, false);
        },
        false);
}

void TFRaporSec::BtnKopyalaClick()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    // Finds the first free suffix: when "X Kopya 1" is taken, the copy becomes "X Kopya 2". The
    // original stays selected after the refresh.
    int n = 1;
    while (QFileInfo::exists(path + QStringLiteral(" Kopya ") + QString::number(n)))
        ++n;
    if (!QFile::copy(path, path + QStringLiteral(" Kopya ") + QString::number(n)))
        throw Error(path + QStringLiteral(" kopyalanamadı"));
    RefreshFiles(selectedFile());
}

void TFRaporSec::RaporSilExecute()
{
    const QString file = selectedFile();
    if (file.isEmpty())
        return;
    if (!core::Confirm(file + lang::Tr(QStringLiteral(" Silinecektir; Emin misiniz?"))))
        return;
    // Deleting moves the file into the SIL subfolder with the first free " Sil-n" suffix, so
    // earlier deleted files of the same name are kept. The refresh then selects the first file.
    const QString sil = m_folderPath + QStringLiteral("SIL/");
    QDir().mkpath(sil);
    int n = 1;
    while (QFileInfo::exists(sil + file + QStringLiteral(" Sil-") + QString::number(n)))
        ++n;
    if (!QFile::rename(m_folderPath + file, sil + file + QStringLiteral(" Sil-") + QString::number(n)))
        throw Error(file + QStringLiteral(" silinemedi"));
    RefreshFiles();
}

void TFRaporSec::BtnAdDegistirClick()
{
    const QString file = selectedFile();
    if (file.isEmpty())
        return;
    const std::optional<QString> answer =
        prompt::askText(QStringLiteral("Kesra"), lang::Tr(QStringLiteral("Yeni adı")), file);
    // Only a plain name of a file not yet there: a path or an existing name would move or
    // overwrite another file, so it counts as no answer.
    if (!answer || answer->isEmpty() || *answer == file || !isPlainFileName(*answer)
        || answer->contains(QLatin1String("..")) || QFileInfo::exists(m_folderPath + *answer))
        return;
    // The refresh selects the file under its new name.
    if (!QFile::rename(m_folderPath + file, m_folderPath + *answer))
        throw Error(file + QStringLiteral(" yeniden adlandırılamadı"));
    RefreshFiles(*answer);
}

void TFRaporSec::BtnTasarlaClick()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    // The designer opens and saves in the chooser's own folder. The list is refreshed after
    // designReport returns, so a file saved under a new name shows up.
    check(host().loadReport(path));
    host().setDesignerFolders(m_folderPath, m_folderPath);
    host().designReport();
    RefreshFiles(selectedFile());
}

void TFRaporSec::YeniRaporExecute()
{
    // clearReport gives the designer an empty layout. Unlike Tasarla, nothing is loaded, so no
    // file needs to be selected first.
    host().setDesignerFolders(m_folderPath, m_folderPath);
    host().clearReport();
    host().designReport();
    RefreshFiles(selectedFile());
}

void TFRaporSec::YaziciSabitleExecute()
{
    // Stores the combo text under the current key. An empty choice stores an empty name, which
    // selectStoredPrinter reads as no printer.
    core::WritePcConfig(kPrinterSection, printerKey(), CBPrinter->currentText());
}

void TFRaporSec::BtnGuncelleClick()
{
    // Downloads the whole folder under the same relative name on both sides, then reloads the list
    // keeping the selection.
    FtpdenDizinIndir(setup_altdizin, setup_altdizin);
    RefreshFiles(selectedFile());
}

void TFRaporSec::BtnUploadClick()
{
    const QString file = selectedFile();
    // An upload needs a selected file and the upload code. The path is relative to the program
    // folder, joined with a backslash.
    if (file.isEmpty() || !AskUploadCode())
        return;
    FtpyeDosyaYukle(setup_altdizin + u'\\' + file, setup_altdizin);
}

} // namespace nv::output
