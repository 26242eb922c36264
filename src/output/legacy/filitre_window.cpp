/*
 * Runs a text report file (.RPR) through a query form. The file is read and parsed into its SQL
 * and template, and its field list fills the condition rows. The user's bounds, extra WHERE text,
 * sort and grouping are turned into a final SQL, which runs on FSDM's q over the report
 * connection. The rows then go, by the chosen output kind, to a chart form, a FastReport layout,
 * an Excel workbook or the text output engine. A second page shows the raw file for editing and
 * saving, after which RaporuOku parses it again. RaporuOku must run before buildConditions and
 * runReport, because it sets m_fullPath, m_fileSql, m_runSql and m_templateLines, which they read.
 */
#include "output/legacy/filitre_window.h"

#include "core/data/counters.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/norvani_db.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/text/sql_text.h"
#include "core/data/values.h"
#include "core/data/report_connection.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "forms/base/page_control.h"
#include "forms/opening/user_rights.h"
#include "forms/prompts/input_prompts.h"
#include "forms/prompts/look_and_feel.h"
#include "forms/prompts/password_prompts.h"
#include "lang/dictionary.h"
#include "output/layout/fast_report_host.h"
#include "output/layout/fast_report_runners.h"
#include "output/layout/fr_sor.h"
#include "output/values/output_state.h"
#include "output/values/output_values.h"
#include "output/layout/report_files.h"
#include "output/text/report_output.h"
#include "output/legacy/rpr_sql.h"
#include "output/text/text_template_file.h"
#include "platform/app_folder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "platform/grid/xlsx/grid_xlsx_export.h"
#include "platform/report/report_model.h"
#include "platform/ui/prompt.h"
#include "platform/ui/radio_group.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv::output {

namespace filitre_detail {

// Config section and key of the lines-per-page value kept per PC; FormShow and outputRows read it
// with a default of 75.
const QString kPrinter = QStringLiteral("Printer");
const QString kLinesKey = QStringLiteral("Windows Çıktısında Satır Sayısı");
const QString kReports = QStringLiteral("Raporlar");

// True only when the stored value is exactly "1"; a missing key reads as "0".
bool configOn(const QString &section, const QString &key)
{
    return core::ReadConfig(section, key, QStringLiteral("0")) == QLatin1String("1");
}

// The skins off for the report tools, and back as they were.
class NativeStyleScope
{
public:
    // Saves the whole skin controller before forcing the native style.
    NativeStyleScope() : m_saved(forms::lookAndFeel().dxSkinC)
    {
        forms::lookAndFeel().dxSkinC.NativeStyle = true;
    }
    ~NativeStyleScope()
    {
        // A saved skin named "Native" is not restored: the controller is left as it is at that
        // point.
        if (m_saved.SkinName != QLatin1String("Native"))
            forms::lookAndFeel().dxSkinC = m_saved;
    }
    NativeStyleScope(const NativeStyleScope &) = delete;
    NativeStyleScope &operator=(const NativeStyleScope &) = delete;

private:
    forms::SkinController m_saved;
};

// The hourglass for the scope.
using WaitCursor = core::SqlWaitCursor;

// QDate::dayOfWeek gives 1 for Monday up to 7 for Sunday, so % 7 turns Sunday into 0, the first
// entry, and leaves Monday to Saturday at 1 to 6.
QString dayName(const QDate &d)
{
    static const char *names[] = {"Pazar",    "Pazartesi", "Salı",     "Çarşamba",
                                  "Perşembe", "Cuma",      "Cumartesi"};
    return QString::fromUtf8(names[d.dayOfWeek() % 7]);
}

// The day.month.year form that ParseDateDMY reads back in EDeger0KeyDown.
QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Auto-raised tool buttons, drawn flat until hovered, for the heading strip.
QToolButton *flatButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setAutoRaise(true);
    return b;
}

QLabel *label(QWidget *parent, const QString &name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

} // namespace filitre_detail
using namespace filitre_detail;

// Builds both pages and the button row, then wires each button to its handler through guarded, so
// no handler's Abort or Error escapes the slot.
TFFilitre::TFFilitre(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FFilitre"));
    setWindowTitle(QStringLiteral("Sorgu"));
    auto *main = new QVBoxLayout(this);

    // Panel1 is a label that holds the report title (read back by heading()) and also hosts the
    // tool buttons in its own layout.
    Panel1 = label(this, QStringLiteral("Panel1"), QString());
    Panel1->setMinimumHeight(34);
    Panel1->setAlignment(Qt::AlignCenter);
    QFont headingFont = Panel1->font();
    headingFont.setBold(true);
    headingFont.setPointSize(headingFont.pointSize() + 3);
    Panel1->setFont(headingFont);
    auto *heading = new QHBoxLayout(Panel1);
    heading->setContentsMargins(4, 2, 4, 2);
    SpeedButton1 = flatButton(Panel1, "SpeedButton1", QStringLiteral("Yetkiler"));
    btnDownload = flatButton(Panel1, "btnDownload", QStringLiteral("Güncelle"));
    btnUpload = flatButton(Panel1, "btnUpload", QStringLiteral("&Upload"));
    // cb1 toggles line wrap of the design editor; PCChange shows it only on the design page.
    cb1 = new QCheckBox(Panel1);
    cb1->setObjectName(QStringLiteral("cb1"));
    cb1->hide();
    heading->addWidget(cb1);
    heading->addStretch(1);
    for (QToolButton *b : {SpeedButton1, btnDownload, btnUpload})
        heading->addWidget(b);
    main->addWidget(Panel1);

    PC = new forms::TPageControl(this, QStringLiteral("PC"));
    Rapor = PC->addPage(QStringLiteral("Rapor"), QStringLiteral("Rapor"));
    Tasarim = PC->addPage(QStringLiteral("Tasarim"), QStringLiteral("&Tasarım"));
    PC->setTabsVisible(true);
    main->addWidget(PC, 1);

    // --- page "Rapor" ---
    auto *page = new QGridLayout(Rapor);
    GroupBox1 = new QGroupBox(QStringLiteral("Göre &Sırala"), Rapor);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *order = new QGridLayout(GroupBox1);
    OrderByEdit = new QComboBox(GroupBox1);
    OrderByEdit->setObjectName(QStringLiteral("OrderByEdit"));
    ESS = new QLineEdit(GroupBox1);
    ESS->setObjectName(QStringLiteral("ESS"));
    GruplaE = new QComboBox(GroupBox1);
    GruplaE->setObjectName(QStringLiteral("GruplaE"));
    order->addWidget(OrderByEdit, 0, 0, 1, 2);
    order->addWidget(label(GroupBox1, QStringLiteral("Label3"),
                           QStringLiteral("Sayfadaki Satır Sayısı")), 1, 0);
    order->addWidget(ESS, 1, 1);
    order->addWidget(label(GroupBox1, QStringLiteral("Label4"), QStringLiteral("Göre Grupla")),
                     2, 0);
    order->addWidget(GruplaE, 2, 1);
    page->addWidget(GroupBox1, 0, 0);

    GroupBox7 = new QGroupBox(Rapor);
    GroupBox7->setObjectName(QStringLiteral("GroupBox7"));
    auto *extra = new QVBoxLayout(GroupBox7);
    LabelOrnek = label(GroupBox7, QStringLiteral("Label5"),
                       QStringLiteral("Örnek : AND KODU LIKE 'AHMET*' AND YASI>21"));
    EkWhere = new QLineEdit(GroupBox7);
    EkWhere->setObjectName(QStringLiteral("EkWhere"));
    extra->addWidget(LabelOrnek);
    extra->addWidget(label(GroupBox7, QStringLiteral("Label6"), QStringLiteral("Ek Koşullar")));
    extra->addWidget(EkWhere);
    GroupBox7->installEventFilter(this);
    page->addWidget(GroupBox7, 1, 0);

    // The item index is the output kind stored in ListOutputType: 2 sends to Excel, 4 draws a
    // chart, and 6 and 7 run a FastReport layout. outputRows branches on these indexes.
    RGCiktiTuru = new ui::RadioGroup(
        QStringLiteral("RGCiktiTuru"), QStringLiteral("Çıktı Şekli"),
        {QStringLiteral("&1 Ekran I"), QStringLiteral("&2 Ekran II"),
         QStringLiteral("&3 Excele Gönder"), QStringLiteral("&4 Dosyaya Ekle"),
         QStringLiteral("&5 Grafik Çiz"), QStringLiteral("&6 XML Oluştur"),
         QStringLiteral("&7 Fast Report"), QStringLiteral("&8 Fast Report3")},
        Rapor);
    page->addWidget(RGCiktiTuru, 0, 1, 2, 1);

    GBKosul = new QGroupBox(Rapor);
    GBKosul->setObjectName(QStringLiteral("GBKosul"));
    auto *rows = new QGridLayout(GBKosul);
    rows->addWidget(label(GBKosul, QStringLiteral("Label1"), QStringLiteral("Alan Adı")), 0, 0);
    rows->addWidget(label(GBKosul, QStringLiteral("Label2"), QStringLiteral("İlk Değer")), 0, 2);
    rows->addWidget(label(GBKosul, QStringLiteral("Label7"), QStringLiteral("Son Değer")), 0, 5);
    // Each condition row has a field combo, a first bound with its name label, a copy button, and
    // a second bound with its label. The operator combo and the And/Or radios are created but stay
    // hidden.
    for (int i = 0; i < Rows; ++i) {
        const QString n = QString::number(i);
        TableCB[i] = new QComboBox(GBKosul);
        TableCB[i]->setObjectName(QStringLiteral("TableCB") + n);
        OperatorCB[i] = new QComboBox(GBKosul);
        OperatorCB[i]->setObjectName(QStringLiteral("OperatorCB") + n);
        OperatorCB[i]->hide();
        RBVe[i] = new QRadioButton(QStringLiteral("Ve"), GBKosul);
        RBVe[i]->setObjectName(QStringLiteral("RBVe") + n);
        RBVe[i]->setChecked(true);
        RBVe[i]->hide();
        RBVeya[i] = new QRadioButton(QStringLiteral("Veya"), GBKosul);
        RBVeya[i]->setObjectName(QStringLiteral("RBVeya") + n);
        RBVeya[i]->hide();
        EDeger[i] = new QLineEdit(GBKosul);
        EDeger[i]->setObjectName(QStringLiteral("EDeger") + n);
        BtnCopy[i] = button(GBKosul, "", QStringLiteral(">"));
        BtnCopy[i]->setObjectName(QStringLiteral("BtnCopy") + n);
        BtnCopy[i]->setMaximumWidth(28);
        EDegerS[i] = new QLineEdit(GBKosul);
        // Rows 0 and 1 spell the second edit "Edeger", the rest "EDeger". rowOfEdit reads only the
        // seventh character, the row digit, so both spellings work.
        EDegerS[i]->setObjectName((i < 2 ? QStringLiteral("Edeger") : QStringLiteral("EDeger")) +
                                  n + u's');
        EDegerAdi[i] = label(GBKosul, QStringLiteral("EDeger") + n + QStringLiteral("adi"), {});
        EDegerSAdi[i] = label(GBKosul, QStringLiteral("Edeger") + n + QStringLiteral("sadi"), {});
        for (QLabel *l : {EDegerAdi[i], EDegerSAdi[i]})
            l->setMinimumWidth(120);
        const int r = i + 1;
        rows->addWidget(TableCB[i], r, 0);
        rows->addWidget(EDeger[i], r, 2);
        rows->addWidget(EDegerAdi[i], r, 3);
        rows->addWidget(BtnCopy[i], r, 4);
        rows->addWidget(EDegerS[i], r, 5);
        rows->addWidget(EDegerSAdi[i], r, 6);
        // Key presses on the bound edits reach eventFilter, which drives EDeger0KeyDown.
        for (QLineEdit *e : {EDeger[i], EDegerS[i]})
            e->installEventFilter(this);
        connect(BtnCopy[i], &QPushButton::clicked, this, [this, i] { BtnCopy0Click(i); });
    }
    // Only the first row's field change is watched, for the department picker of TableCB0Change.
    connect(TableCB[0], &QComboBox::currentTextChanged, this, [this] { TableCB0Change(); });
    page->addWidget(GBKosul, 2, 0, 1, 2);

    // A hidden grid that serves only as the model for the Excel export in exportGrid.
    DBG = new grid::TableView(Rapor);
    DBG->setObjectName(QStringLiteral("DBG"));
    DBG->controller()->setReadOnly(true);
    DBG->controller()->setMultiSelect(true);
    DBG->controller()->filterRow()->setVisible(true);
    DBG->hide();
    page->addWidget(DBG, 3, 0, 1, 2);

    // --- page "&Tasarım" ---
    auto *design = new QVBoxLayout(Tasarim);
    NRaporAdi = label(Tasarim, QStringLiteral("NRaporAdi"), QStringLiteral("Dosya Adi :"));
    MMTasarim = new QPlainTextEdit(Tasarim);
    MMTasarim->setObjectName(QStringLiteral("MMTasarim"));
    MMTasarim->setLineWrapMode(QPlainTextEdit::NoWrap);
    MMTasarim->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MMTasarim->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    design->addWidget(NRaporAdi);
    design->addWidget(MMTasarim, 1);

    // --- the buttons ---
    auto *buttons = new QHBoxLayout;
    btnNewReportStyle = button(this, "btnNewReportStyle", QStringLiteral("Yeni Rapor Formatı"));
    btnNewReportStyle->hide();
    Raporla = button(this, "Raporla", QStringLiteral("&Raporla"));
    Vazgec = button(this, "Vazgec", QStringLiteral("&Kapat"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("&Menüye Ekle"));
    BDizayn = button(this, "BDizayn", QStringLiteral("&Dizayn"));
    buttons->addWidget(btnNewReportStyle);
    buttons->addStretch(1);
    for (QPushButton *b : {Raporla, Vazgec, BitBtn1, BDizayn})
        buttons->addWidget(b);
    main->addLayout(buttons);
    setCancelButton(Vazgec);

    // With no FSDM there is no data source, and exportGrid then binds nothing.
    if (core::FSDM)
        dsFSDMq = new grid::DataSource(core::FSDM->q, this);
    dsFSDMq ? dsFSDMq->setObjectName(QStringLiteral("dsFSDMq")) : void();

    // Wraps a member handler so that Abort ends it silently and Error shows its message in a
    // prompt; other exception types pass on.
    auto guarded = [this](auto fn) {
        return [this, fn] {
            try {
                (this->*fn)();
            } catch (const Abort &) {
            } catch (const Error &e) {
                prompt::show(prompt::Kind::Error, e.message());
            }
        };
    };
    connect(Raporla, &QPushButton::clicked, this, guarded(&TFFilitre::RaporlaClick));
    connect(Vazgec, &QPushButton::clicked, this, guarded(&TFFilitre::VazgecClick));
    connect(BitBtn1, &QPushButton::clicked, this, guarded(&TFFilitre::BitBtn1Click));
    connect(BDizayn, &QPushButton::clicked, this, guarded(&TFFilitre::BDizaynClick));
    connect(SpeedButton1, &QToolButton::clicked, this, guarded(&TFFilitre::SpeedButton1Click));
    connect(btnDownload, &QToolButton::clicked, this, guarded(&TFFilitre::btnDownloadClick));
    connect(btnUpload, &QToolButton::clicked, this, guarded(&TFFilitre::btnUploadClick));
    connect(btnNewReportStyle, &QPushButton::clicked, this,
            guarded(&TFFilitre::btnNewReportStyleClick));
    connect(cb1, &QCheckBox::toggled, this, guarded(&TFFilitre::cb1Click));
    connect(RGCiktiTuru, &ui::RadioGroup::itemClicked, this,
            guarded(&TFFilitre::RGCiktiTuruClick));
    // PCChange runs on every tab switch; RaporuOku and PCChange block PC's signals when they move
    // back to page 0 themselves.
    connect(PC, &QTabWidget::currentChanged, this, guarded(&TFFilitre::PCChange));
    resize(900, 640);
}

// Unbinds the grid before the form's children, dsFSDMq among them, are deleted.
TFFilitre::~TFFilitre()
{
    if (DBG && DBG->controller())
        DBG->controller()->setDataSource(nullptr);
}

// The field kind (for example Date) as declared in the template lines of the file read last.
RprFieldKind TFFilitre::kindOf(const QString &field) const
{
    return RprKindOf(m_templateLines, field);
}

// Name of the FastReport layout that belongs to the current report file; it is looked up in the
// FR3 folder.
QString TFFilitre::layoutName() const
{
    return RprLayoutName(RaporAdi);
}

QString TFFilitre::heading() const
{
    return Panel1->text();
}

// Fills an editor with the report file's lines as they are on disk now; a file that can't be read
// leaves the editor empty.
void TFFilitre::showDesign(QPlainTextEdit *editor) const
{
    editor->clear();
    if (const std::optional<QStringList> lines = ReadRprLines(m_fullPath))
        editor->setPlainText(lines->join(u'\n'));
}

// Centres the form, restores the lines-per-page value, reads the report and focuses the first
// enabled condition row. RGCiktiTuruClick then sets the design button's visibility for the user's
// level.
void TFFilitre::FormShow()
{
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    ESS->setText(core::ReadPcConfig(kPrinter, kLinesKey, QStringLiteral("75")));
    RaporuOku();
    if (TableCB[0]->isEnabled())
        TableCB[0]->setFocus();
    else if (TableCB[1]->isEnabled())
        TableCB[1]->setFocus();
    RGCiktiTuruClick();
    TFormML::FormShow();
}

// Clears the report texts and the extra SQL left by buildConditions, so the next report starts
// without them.
void TFFilitre::FormClose(forms::CloseAction &action)
{
    core::gv().ReportConditionsText.clear();
    core::gv().ReportTitleText.clear();
    ov().EkSQL.clear();
    TFormML::FormClose(action);
}

// Rereads the report file and rebuilds everything that depends on it. It is called on show and
// after saving edits; disabled (locked) rows are kept, while enabled ones are refilled.
void TFFilitre::RaporuOku()
{
    WaitCursor wait;
    m_template.clear();
    auto &v = core::gv();
    // A name with a folder part is used as the path itself, and RaporAdi keeps only the file name;
    // otherwise the file comes from the RPR folder. Backslashes become slashes first, so
    // "Rpr\X.RPR" yields X.RPR.
    if (RaporAdi.contains(u'\\') || RaporAdi.contains(u'/')) {
        m_fullPath = QString(RaporAdi).replace(u'\\', u'/');
        RaporAdi = QFileInfo(m_fullPath).fileName();
    } else {
        m_fullPath = core::RPRFolder() + RaporAdi;
    }
    if (!isPlainFileName(RaporAdi))
        core::ShowError(QStringLiteral("Rapor adı geçersiz : ") + RaporAdi);
    // In SQL Server mode, a file of the same name in RprSS under the program folder, found without
    // regard to case, takes precedence.
    if (v.SqlServerMode) {
        const QString server = resolveNoCase(programFolder(), QStringLiteral("RprSS/") + RaporAdi);
        if (QFileInfo::exists(server))
            m_fullPath = server;
    }
    ensureProgramFolder(v.RprFolderName);
    const std::optional<QStringList> read = ReadRprLines(m_fullPath);
    if (!read)
        core::ShowError(QDir::toNativeSeparators(m_fullPath) + u' ' +
                        lang::Tr(QStringLiteral("Rapor Dosyasi Bulunamadi")));
    const QStringList lines = *read;
    // A copy of what was read; failures are of no matter.
    try {
        // The Rprs folder keeps a copy of the file read last. The old copy is removed first
        // because QFile::copy does not overwrite an existing file.
        const QString copy = ensureProgramFolder(QStringLiteral("Rprs")) + RaporAdi;
        QFile::remove(copy);
        QFile::copy(m_fullPath, copy);
    } catch (const Error &) {
    }
    const RprFile file = ParseRprLines(lines);
    // A type 7 file (Fast Report3) whose layout is not in the FR3 folder falls back to 2, the
    // Excel output.
    if (file.outputType) {
        v.ListOutputType = *file.outputType;
        if (v.ListOutputType == 7 && !QFileInfo::exists(core::FR3Folder() + layoutName()))
            v.ListOutputType = 2;
    }
    BDizayn->setVisible(v.ListOutputType == 7);
    // m_fileSql stays the file's own SQL; each build in buildConditions replaces m_runSql.
    m_runSql = m_fileSql = file.sql;

    // Branch lock.
    const QString branch = core::FSDM && core::FSDM->DB ? core::FSDM->DB->eSUBEID : QString();
    // When the SQL names SUBEID and the database has a branch, the first enabled row becomes a
    // disabled SUBEID row with both bounds set to that branch. A row already locked to SUBEID is
    // left alone, so a reread does not lock a second row.
    if (m_runSql.contains(QLatin1String("SUBEID")) && !branch.isEmpty()) {
        int found = -1;
        for (int i = 0; i < Rows && found < 0; ++i)
            if (TableCB[i]->currentText() == QLatin1String("SUBEID"))
                found = i;
        if (found < 0 || TableCB[found]->isEnabled()) {
            for (int i = 0; i < Rows; ++i) {
                if (!TableCB[i]->isEnabled())
                    continue;
                TableCB[i]->clear();
                TableCB[i]->addItem(QStringLiteral("SUBEID"));
                EDeger[i]->setText(branch);
                EDegerS[i]->setText(branch);
                for (QWidget *w : {static_cast<QWidget *>(TableCB[i]),
                                   static_cast<QWidget *>(EDeger[i]),
                                   static_cast<QWidget *>(EDegerS[i])})
                    w->setEnabled(false);
                break;
            }
        }
    }
    // Stock-count reports get row 1 preset to TARIH, with the latest count date of the user's
    // branch as both bounds.
    m_stockCount = m_runSql.contains(QLatin1String("QMUH_SAYIM2"));

    m_templateLines = file.templateLines;
    // The text template is saved only when the file has more than its first line. A save error
    // goes to HandleError without stopping the read.
    if (lines.size() > 1) {
        try {
            SaveTextTemplate(RaporAdi, m_templateLines);
        } catch (const Error &e) {
            core::HandleError(e.message());
        }
    }
    m_title = RprTitle(m_templateLines);
    const bool sbl = IsSblReport(RaporAdi);
    m_fields = RprFields(m_templateLines, sbl);
    // An SBL report with any template lines, or any report with a detail line, keeps the joined
    // template in m_template; otherwise it stays empty, as cleared above.
    bool hasDetail = sbl && !m_templateLines.isEmpty();
    for (const QString &l : m_templateLines)
        hasDetail = hasDetail || IsRprDetailLine(l);
    if (hasDetail)
        m_template = m_templateLines.join(u'\n');

    // The leading empty item lets a row, the sort or the grouping be left unset.
    QStringList items{QString()};
    items += m_fields;
    for (int i = 0; i < Rows; ++i) {
        if (!TableCB[i]->isEnabled())
            continue;
        // Signals are blocked so that refilling TableCB[0] does not run TableCB0Change.
        const QSignalBlocker block(TableCB[i]);
        TableCB[i]->clear();
        TableCB[i]->addItems(items);
    }
    for (QComboBox *box : {OrderByEdit, GruplaE}) {
        box->clear();
        box->addItems(items);
    }
    showDesign(MMTasarim);
    NRaporAdi->setText(QStringLiteral("Dosya Adi : ") + QDir::toNativeSeparators(m_fullPath));
    Panel1->setText(m_title);
    {
        // Signals are blocked so that the move back to the first page does not run PCChange.
        const QSignalBlocker block(PC);
        PC->setCurrentIndex(0);
    }
    Raporla->setText(lang::Tr(QStringLiteral("&Raporla")));
    RGCiktiTuru->setItemIndex(v.ListOutputType);

    if (m_stockCount && TableCB[1]->findText(QStringLiteral("TARIH")) >= 0) {
        TableCB[1]->setCurrentText(QStringLiteral("TARIH"));
        // The date lookup is optional: Abort and errors leave both bounds as they were.
        try {
            const QDateTime last = core::SqlLookupDate(
                QStringLiteral("SELECT MAX(TARIH) FROM SAYIM2 WHERE SUBEID = ") +
                core::SqlQuote(u'0' + v.UserBranchId));
            if (last.isValid()) {
                EDeger[1]->setText(dateText(last.date()));
                EDegerS[1]->setText(dateText(last.date()));
            }
        } catch (const Abort &) {
        } catch (const Error &) {
        }
    }
}

// Page 0 puts the form back into report mode. Page 1, the design page, may require the counter
// code first; on refusal the form returns to page 0 and ShowError reports it. The design page
// turns Raporla into the save button.
void TFFilitre::PCChange()
{
    if (PC->currentIndex() == 0) {
        Raporla->setText(lang::Tr(QStringLiteral("&Raporla")));
        setWindowState(windowState() & ~Qt::WindowMaximized);
        cb1->hide();
        RaporShow();
        return;
    }
    if (configOn(QStringLiteral("Yetkilendirme"), QStringLiteral("Raporlama Sistemi Sifreli")) &&
        !forms::AskCounterCode()) {
        {
            const QSignalBlocker block(PC);
            PC->setCurrentIndex(0);
        }
        RaporShow();
        core::ShowError(QStringLiteral("Yetkili Değilsiniz. Bu Modulu Kullanamazsınız..."));
    }
    setWindowTitle(RaporAdi);
    Raporla->setText(lang::Tr(QStringLiteral("Kayde&t")));
    setWindowState(windowState() | Qt::WindowMaximized);
    cb1->show();
    btnNewReportStyle->show();
}

void TFFilitre::RaporShow()
{
    btnNewReportStyle->hide();
}

// On the design page, this saves the editor's text to the report file after confirmation and
// rereads it. On the report page, it builds the SQL from the conditions and runs it.
void TFFilitre::RaporlaClick()
{
    if (PC->currentIndex() == 1) {
        if (!core::Confirm(QStringLiteral("Rapor Tasarımında Değişiklikleri kaydetmek İstiyor musunuz")))
            return;
        // Unchecking cb1 also runs cb1Click, which sets the editor back to no wrap.
        cb1->setChecked(false);
        MMTasarim->setLineWrapMode(QPlainTextEdit::NoWrap);
        WriteRprLines(m_fullPath, MMTasarim->toPlainText().split(u'\n'));
        core::ShowMsg(QStringLiteral("Yaptığınız Değişiklikler Kaydedildi."));
        RaporuOku();
        return;
    }
    buildConditions();
    runReport();
}

// Checks rights on the file's SQL and gathers all inputs for BuildRprSql. It stores the built SQL
// in m_runSql, its extra SQL in EkSQL and the conditions text in ReportConditionsText.
void TFFilitre::buildConditions()
{
    auto &v = core::gv();
    const QString upper = m_fileSql.toUpper();
    const QString group = core::FSDM ? core::FSDM->UserG : QString();
    // The test is on substrings of the upper-cased SQL, so any text containing USER or CONFIG, a
    // column name included, refuses the report.
    if (upper.contains(QLatin1String("USER")) || upper.contains(QLatin1String("CONFIG")))
        core::ShowError(QStringLiteral("Bu tablolarla rapor alinamaz"));
    const struct {
        const char *word, *key, *message;
    } guarded[] = {
        {"FOLYO", "Folyo Islem Listesi", "Folyo Islem Listesini Görme Yetkiniz Yok"},
        {"GYR", "Gunluk Yonetim Raporu", "Gunluk Yonetim Raporunu Görme Yetkiniz Yok"},
        {"DEPISL", "Folyo Islem Listesi", "Folyo Islem Listesini Görme Yetkiniz Yok"},
    };
    // Each listed word in the SQL needs its list right for the user's group; FOLYO and DEPISL
    // share one right.
    for (const auto &g : guarded)
        if (upper.contains(QLatin1String(g.word)) &&
            !forms::HasListRight(group, QString::fromUtf8(g.key)))
            core::ShowError(QString::fromUtf8(g.message));

    RprSqlInput in;
    in.fileSql = m_fileSql;
    in.extraWhere = EkWhere->text();
    in.orderBy = OrderByEdit->currentText();
    in.programDateSql = core::ProgramDateSql();
    in.period = CurrentRprPeriod();
    in.backend = core::FSDM ? core::FSDM->DB->backend() : db::Backend::SQLite;
    const QString runUpper = m_runSql.toUpper();
    // This test reads m_runSql, the previous build or the file's SQL before any build. The branch
    // condition is added only when the config flag is set, the active module is 16, and that SQL
    // names FATURA, CARIISLEM or CEKBORDRO.
    if (configOn(QStringLiteral("Raporlama"),
                 QStringLiteral("Sube SQL fatura,CariISLEM ve CekBordro Rap Ekle")) &&
        v.ActiveModule == 16 &&
        (runUpper.contains(QLatin1String("FATURA")) ||
         runUpper.contains(QLatin1String("CARIISLEM")) ||
         runUpper.contains(QLatin1String("CEKBORDRO"))))
        in.branchCondition = v.UserBranchCondition;
    // Every row goes in, empty or not; locked tells BuildRprSql which rows the branch lock fixed.
    for (int i = 0; i < Rows; ++i) {
        RprConditionRow row;
        row.field = TableCB[i]->currentText();
        row.kind = kindOf(row.field);
        row.first = EDeger[i]->text();
        row.second = EDegerS[i]->text();
        row.locked = !TableCB[i]->isEnabled();
        in.rows << row;
    }
    v.ReportConditionsText.clear();
    v.ReportTitleText.clear();
    ov().EkSQL.clear();

    // Grouping rewrites the template and puts the group field first in the sort. Group KOD with
    // sort TARIH gives "KOD,TARIH", an empty sort gives "KOD", and a sort already containing KOD
    // is kept.
    if (!GruplaE->currentText().isEmpty()) {
        applyGrouping();
        const QString g = GruplaE->currentText();
        const QString o = OrderByEdit->currentText();
        in.orderBy = o.isEmpty() ? g : (o.contains(g) ? o : g + u',' + o);
    }
    const RprSql built = BuildRprSql(in);
    m_runSql = built.sql;
    ov().EkSQL = built.extraSql;
    v.ReportConditionsText = built.conditionsText;
}

// Marks the grouping field with a caret in the last detail line of the template and saves the
// template; the report file itself is not touched.
void TFFilitre::applyGrouping()
{
    const std::optional<QStringList> read = ReadRprLines(m_fullPath);
    if (!read)
        return;
    // Drops the file's first line, and the next one as well when the file carries an output type.
    QStringList lines = read->mid(1);
    const RprFile file = ParseRprLines(*read);
    if (file.outputType)
        lines.removeFirst();
    const QString g = GruplaE->currentText();
    // Walks back from the end to the first detail line it meets; index 0 is never tested, and only
    // one line changes.
    for (qsizetype i = lines.size() - 1; i >= 1; --i) {
        if (!IsRprDetailLine(lines[i]))
            continue;
        QString line = lines[i];
        // The old mark is removed, and a new one goes before the first occurrence of the field,
        // but only when "[" is right before it. With field KOD, "[KOD] [^ADI]" becomes "[^KOD]
        // [ADI]".
        const qsizetype caret = line.indexOf(u'^');
        if (caret >= 0)
            line.remove(caret, 1);
        const qsizetype at = line.indexOf(g);
        if (at > 0 && line[at - 1] == u'[')
            line.insert(at, u'^');
        lines[i] = line;
        break;
    }
    SaveTextTemplate(RaporAdi, lines);
}

// Opens the built SQL on FSDM's q over the report connection and passes the rows to outputRows. q
// is closed again whether the output works or throws.
void TFFilitre::runReport()
{
    WaitCursor wait;
    auto &v = core::gv();
    db::DataSet *q = core::FSDM->q;
    q->close();
    struct Close
    {
        db::DataSet *q;
        ~Close() {}
    } closer{q};
    const db::Backend backend = core::FSDM->DB->backend();
    if (v.ShowSqlWithFilters)
        prompt::show(prompt::Kind::Information, m_runSql);
    // Report files are downloaded and edited by others: one query, read without writing.
    if (!core::IsOneSelect(m_runSql, backend))
        core::ShowError(QStringLiteral("Rapor SQL'i tek bir sorgu değil; çalıştırılmadı : ") +
                        m_runSql.left(200));
    bool ok = false;
    // The timeout comes from the Raporlar config; it is 300 when the key is missing or not a whole
    // number.
    int timeout = core::ReadConfig(kReports, QStringLiteral("Zaman Asimi Suresi"),
                                   QStringLiteral("300"))
                      .toInt(&ok);
    if (!ok)
        timeout = 300;
    q->setConnection(&core::ReportConnectionOf(*core::FSDM->DB));
    q->setCommandText(m_runSql);
    // The dataset's own timeout is put back on both the failing and the working path, so other
    // users of q keep theirs.
    const int previous = q->commandTimeout();
    q->setCommandTimeout(timeout);
    try {
        q->open();
    } catch (...) {
        q->setCommandTimeout(previous);
        q->close();
        throw;
    }
    q->setCommandTimeout(previous);
    if (QWidget *w = QApplication::activeWindow())
        w->raise();
    // The chosen output kind is stored for the next time this report is read.
    v.ListOutputType = RGCiktiTuru->itemIndex();
    try {
        outputRows();
    } catch (...) {
        q->close();
        throw;
    }
    q->close();
}

// Sends the open rows on by output kind. 4 opens the chart form on q, 6 and 7 run the FastReport
// layout, and 2 exports the grid when the Excel config asks to save first. Everything else, 2
// included when that config is off, goes through the text output engine.
void TFFilitre::outputRows()
{
    auto &v = core::gv();
    db::DataSet *q = core::FSDM->q;
    const int type = RGCiktiTuru->itemIndex();
    if (type == 4) {
        outputState().dsGrafik = q;
        QPointer<QWidget> chart;
        forms::OpenForm(QStringLiteral("TFGrafik"), &chart, 0, {}, true, this);
        return;
    }
    if (type == 6 || type == 7) {
        v.ReportTitleText = heading();
        RunFR3Report(layoutName(), q);
        return;
    }
    if (type == 2 && core::ReadPcConfig(QStringLiteral("Excel"),
                                        QStringLiteral("Excel Ciktisini Once Kaydedip Sonra Goster"),
                                        QStringLiteral("0")) == QLatin1String("1")) {
        v.ReportTitleText = heading();
        exportGrid();
        return;
    }
    // The lines-per-page value typed in ESS is stored in the PC config before output and read back
    // into ESS afterwards.
    core::WritePcConfig(kPrinter, kLinesKey, ESS->text());
    if (!IsSblReport(RaporAdi)) {
        ReportOutput(RaporAdi, q, q);
    } else {
        // One output per row, over a copy of the rows: the engine may move q.
        const QString printer =
            core::ReadConfig(kPrinter, QStringLiteral("Şablon Standart Printer"), QString());
        const int count = q->recordCount();
        // A row that can't be reached ends the loop; rows already sent to output stay output.
        for (int row = 0; row < count; ++row) {
            if (!q->moveTo(row))
                break;
            ReportOutput(RaporAdi, q, nullptr, printer);
        }
    }
    ESS->setText(core::ReadPcConfig(kPrinter, kLinesKey, QStringLiteral("75")));
}

// Shows q's rows in the hidden grid only for the export; Unbind detaches them on every way out.
void TFFilitre::exportGrid()
{
    grid::GridController *c = DBG->controller();
    c->setDataSource(dsFSDMq);
    struct Unbind
    {
        grid::GridController *c;
        ~Unbind() { c->setDataSource(nullptr); }
    } unbind{c};
    // Without designed columns the view shows one column per field of the rows.
    QString name = RaporAdi;
    // Cuts the name at the first ".RPR", in any case, when it is not at the start: "STOK.rpr"
    // becomes "STOK.xlsx" in the export folder.
    const qsizetype dot = name.indexOf(QLatin1String(".RPR"), 0, Qt::CaseInsensitive);
    if (dot > 0)
        name.truncate(dot);
    const QString path = core::ExportFolder() + name + QStringLiteral(".xlsx");
    grid::exportWorkbook(*c, path);
    // Waits OpenDelayMs before asking the system to open the workbook.
    WaitBeforeOpening(OpenDelayMs);
    forms::OpenDocument(path, QFileInfo(path).absolutePath());
}

void TFFilitre::VazgecClick()
{
    done(2);
}

// Returns the row digit of a bound edit's name: "EDeger3" and "Edeger1s" give 3 and 1. Names of
// six characters or fewer, or a non-digit in that place, give -1.
int TFFilitre::rowOfEdit(const QLineEdit *edit) const
{
    // The seventh character of the edit's name.
    const QString name = edit->objectName();
    return name.size() > 6 ? name.at(6).digitValue() : -1;
}

// Also serves as the test of whether an edit is one of the bound edits: any other edit gives null.
QLabel *TFFilitre::labelOfEdit(const QLineEdit *edit) const
{
    for (int i = 0; i < Rows; ++i) {
        if (edit == EDeger[i])
            return EDegerAdi[i];
        if (edit == EDegerS[i])
            return EDegerSAdi[i];
    }
    return nullptr;
}

// Left and Right keep the name label. Any other key except Up and Down clears it, since new text
// is being typed. Up and Down step to the neighbouring value of the row's field.
void TFFilitre::EDeger0KeyDown(QLineEdit *edit, int key)
{
    const int row = rowOfEdit(edit);
    QLabel *name = labelOfEdit(edit);
    if (row < 0 || row >= Rows || !name)
        return;
    const QString field = TableCB[row]->currentText();
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        return;
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        name->clear();
        return;
    }
    const bool up = key == Qt::Key_Up;
    // Date fields step by one day: Up goes one day earlier and Down one day later, starting from
    // today when the edit is empty. Text that doesn't parse is left as it is.
    if (kindOf(field) == RprFieldKind::Date) {
        if (edit->text().trimmed().isEmpty())
            edit->setText(dateText(QDate::currentDate()));
        QDate d;
        try {
            d = core::ParseDateDMY(edit->text().trimmed());
        } catch (const Error &) {
            return;
        }
        d = d.addDays(up ? -1 : 1);
        edit->setText(dateText(d));
        name->setText(dateText(d) + u' ' + dayName(d));
        return;
    }
    // Other fields ask RprNeighbourSql for the next value above or below the current text; an
    // empty SQL means there is no such query for this field.
    const QString sql = RprNeighbourSql(m_fileSql, field, edit->text(), up,
                                        core::ProgramDateSql(), CurrentRprPeriod());
    if (sql.isEmpty() || !core::FSDM)
        return;
    // The query runs on the report connection only if it is a single select. No rows, Abort or any
    // std::exception leave the edit unchanged.
    try {
        if (!core::IsOneSelect(sql, core::FSDM->DB->backend()))
            return;
        db::DataSet ds;
        ds.setConnection(&core::ReportConnectionOf(*core::FSDM->DB));
        ds.setCommandText(sql);
        ds.open();
        if (ds.recordCount() == 0)
            return;
        ds.first();
        edit->setText(ds.fields(0)->asString());
        // The name label takes FIELDADI, then FIELDNAME, then ADI, whichever the row has first;
        // with none of them, the label keeps its cleared text.
        db::Field *named = ds.findField(field + QStringLiteral("ADI"));
        if (!named)
            named = ds.findField(field + QStringLiteral("NAME"));
        if (!named)
            named = ds.findField(QStringLiteral("ADI"));
        if (named)
            name->setText(named->asString());
    } catch (const Abort &) {
    } catch (const std::exception &) {
    }
}

// Up and Down on a bound edit are consumed after EDeger0KeyDown, so the edit itself does not
// handle them; other keys still reach the edit. A click on GroupBox7 opens the design viewer, and
// a double-click in the department list takes the current item.
bool TFFilitre::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && labelOfEdit(edit)) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            EDeger0KeyDown(edit, key);
            if (key == Qt::Key_Up || key == Qt::Key_Down)
                return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == GroupBox7) {
        try {
            GroupBox7Click();
        } catch (const Abort &) {
        } catch (const Error &e) {
            prompt::show(prompt::Kind::Error, e.message());
        }
        return true;
    } else if (event->type() == QEvent::MouseButtonDblClick && DepartmanList &&
               watched == DepartmanList->viewport()) {
        if (QListWidgetItem *item = DepartmanList->currentItem())
            departmentChosen(item->text());
        return true;
    }
    return TFormML::eventFilter(watched, event);
}

// Copies the first bound to the second, giving a range of one value.
void TFFilitre::BtnCopy0Click(int row)
{
    if (row < 0 || row >= Rows)
        return;
    EDegerS[row]->setText(EDeger[row]->text());
    EDegerS[row]->setFocus();
}

// Only the report whose heading is "AYLIK DEVAM CIZELGESI RAPORU", with DEPADI in row 0, gets the
// picker. It is built at most once per form: once DepartmanPanel exists, the function returns at
// once.
void TFFilitre::TableCB0Change()
{
    if (heading() != QLatin1String("AYLIK DEVAM CIZELGESI RAPORU") ||
        TableCB[0]->currentText() != QLatin1String("DEPADI") || DepartmanPanel)
        return;
    // The panel covers the whole Rapor page, and the list fills it except for a 20-pixel strip at
    // the bottom.
    DepartmanPanel = new QFrame(Rapor);
    DepartmanPanel->setObjectName(QStringLiteral("DepartmanPanel"));
    DepartmanPanel->setGeometry(Rapor->rect());
    DepartmanList = new QListWidget(DepartmanPanel);
    DepartmanList->setObjectName(QStringLiteral("DepartmanList"));
    DepartmanList->setGeometry(0, 0, DepartmanPanel->width() - 1, DepartmanPanel->height() - 20);
    DepartmanList->viewport()->installEventFilter(this);
    // The rows come from PDEPARTMAN through FSDM's q2 on the main connection; an error is shown,
    // but the panel still opens.
    try {
        db::DataSet *q2 = core::FSDM->q2;
        q2->close();
        q2->setConnection(core::FSDM->DB);
        q2->setCommandText(QStringLiteral("SELECT * FROM PDEPARTMAN"));
        q2->open();
        for (q2->first(); !q2->eof(); q2->next())
            DepartmanList->addItem(q2->fieldByName(QStringLiteral("DEPADI"))->asString());
        q2->close();
    } catch (const Abort &) {
    } catch (const Error &e) {
        prompt::show(prompt::Kind::Error, e.message());
    }
    DepartmanPanel->show();
    DepartmanPanel->raise();
}

// Row 0 gets the department as its first bound and the same name followed by a dot as its second
// bound.
void TFFilitre::departmentChosen(const QString &item)
{
    EDeger[0]->setText(item);
    EDegerS[0]->setText(item + u'.');
    if (DepartmanPanel)
        DepartmanPanel->hide();
}

// Appends "title=file name" to the user's menu file, using the file name as the title when the
// report has none. Each call adds a line even if the same entry is already there. A missing menu
// file starts empty, and its folder is created.
void TFFilitre::BitBtn1Click()
{
    if (!core::Confirm(QStringLiteral("Seçtiğiniz Rapor Raporlar Menüsüne Eklenecek ; Emin misiniz ?")))
        return;
    const QString file = core::gv().UserMenuFile;
    if (file.isEmpty())
        throw Error(QStringLiteral("Kullanıcı menü dosyası yok"));
    QStringList lines = ReadRprLines(file).value_or(QStringList());
    QString title = m_title.trimmed();
    if (title.isEmpty())
        title = RaporAdi;
    lines << title + u'=' + RaporAdi;
    QDir().mkpath(QFileInfo(file).absolutePath());
    WriteRprLines(file, lines);
    core::ShowMsg(QStringLiteral("Seçtiğiniz Rapor Raporlar Menüsüne Eklendi."));
}

// Opens the FastReport designer on the current layout, with q's rows for the preview. style and
// clean undo their work on any exit, clean first since it is declared later: q is closed, the host
// freed and the report texts cleared.
void TFFilitre::BDizaynClick()
{
    NativeStyleScope style;
    auto &v = core::gv();
    struct Clean
    {
        QPointer<TFFastReport3> host;
        ~Clean()
        {
            if (core::FSDM)
                core::FSDM->q->close();
            if (host)
                forms::FreeForm(host);
            core::gv().ReportConditionsText.clear();
            core::gv().ReportTitleText.clear();
        }
    } clean;
    const QString layout = layoutName();
    // With the config flag set, designing needs the list right for the layout.
    if (configOn(kReports, QStringLiteral("Menudeki Raporlar Liste Yetkisi Ile Sinirli")) &&
        !forms::HasListRight(core::FSDM->UserG, layout))
        core::ShowError(layout + lang::Tr(QStringLiteral(" raporunu almaya yetkili degilsiniz.")));
    db::DataSet *q = core::FSDM->q;
    q->close();
    q->setConnection(&core::ReportConnectionOf(*core::FSDM->DB));
    q->setCommandText(m_runSql);
    // The rows for the designer's preview: one query, read on the report connection.
    if (core::IsOneSelect(m_runSql, core::FSDM->DB->backend()))
        q->open();
    clean.host = static_cast<TFFastReport3 *>(forms::CreateForm(QStringLiteral("TFFastReport3")));
    TFFastReport3 *host = clean.host;
    host->bindSource(QStringLiteral("frDB"), q);
    const QString path = core::FR3Folder() + layout;
    // A missing layout is created from the built-in one, and the user is told to use FSDM.q as the
    // data.
    if (!QFileInfo::exists(path)) {
        TFFastReport3::SaveBuiltInLayout(path);
        if (!host->loadReport(path))
            throw Error(host->errorText());
        core::ShowMsg(QStringLiteral("Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."));
    } else if (!host->loadReport(path)) {
        throw Error(host->errorText());
    }
    BindDetailQueries(host);
    // Every pushed override cursor is popped, so the designer doesn't open under a wait cursor.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    host->designReport();
    (void)v;
}

// Shows the report file's current lines, modally, in the MM editor of TFRaporTas; nothing happens
// when that form can't be created.
void TFFilitre::GroupBox7Click()
{
    forms::TFormML *designer = forms::CreateForm(QStringLiteral("TFRaporTas"), this);
    if (!designer)
        return;
    if (auto *mm = designer->findChild<QPlainTextEdit *>(QStringLiteral("MM")))
        showDesign(mm);
    forms::ShowModalAndFree(designer);
}

// After the system password, opens the rights form for this report, filtered by FORM equal to its
// quoted name.
void TFFilitre::SpeedButton1Click()
{
    if (!forms::AskSystemPassword())
        return;
    forms::fg().RightsFormName = RaporAdi;
    forms::OpenForm(QStringLiteral("TFYetkiTDev"), &forms::fg().FYetkiTDev, 0,
                    QStringLiteral("FORM=") + core::SqlQuote(RaporAdi), false, this);
}

// Asks the transfer for the report file and its layout, as "folder\file" entries joined by ";",
// and then shows the file as it is on disk on the design page. The parsed report (conditions, SQL,
// fields) is not reread here.
void TFFilitre::btnDownloadClick()
{
    if (!core::Confirm(QStringLiteral("Dosya Kesra Bilişim sitesinden güncellenecek. Emin misiniz?")))
        return;
    const auto &v = core::gv();
    FtpdenDosyaIndir(v.RprFolderName + u'\\' + RaporAdi + u';' + v.Fr3FolderName + u'\\' +
                         layoutName(),
                     v.RprFolderName);
    showDesign(MMTasarim);
}

// After the upload code is given, uploads the report file, plus its layout only when one exists in
// the FR3 folder.
void TFFilitre::btnUploadClick()
{
    if (!AskUploadCode())
        return;
    const auto &v = core::gv();
    QString files = v.RprFolderName + u'\\' + RaporAdi;
    if (QFileInfo::exists(core::FR3Folder() + layoutName()))
        files += u';' + v.Fr3FolderName + u'\\' + layoutName();
    FtpyeDosyaYukle(files, v.RprFolderName);
}

// Every report tool hook is optional, and a missing one ends the call. A report already made from
// this file name is shown. Otherwise a new definition is built from the file for the active module
// and opened in the designer under the native style; the definition is freed on return.
void TFFilitre::btnNewReportStyleClick()
{
    auto &tool = outputState().reportTool;
    if (!tool.FindReportByRprName)
        return;
    const QString guid = tool.FindReportByRprName(QFileInfo(m_fullPath).fileName(), true);
    if (!guid.isEmpty()) {
        if (tool.ShowReport)
            tool.ShowReport(guid);
        return;
    }
    if (!tool.CreateNewReportFromRprFile || !tool.DesignReport)
        return;
    std::unique_ptr<QObject> definition = tool.CreateNewReportFromRprFile(
        core::gv().ActiveModule, m_fullPath, nullptr, core::FSDM ? core::FSDM->DB : nullptr);
    if (!definition)
        return;
    NativeStyleScope style;
    tool.DesignReport(definition.get(), QStringLiteral("KESRASETUP"));
}

// Wraps the design text at the editor's width while cb1 is checked.
void TFFilitre::cb1Click()
{
    MMTasarim->setLineWrapMode(cb1->isChecked() ? QPlainTextEdit::WidgetWidth
                                                : QPlainTextEdit::NoWrap);
    MMTasarim->viewport()->update();
}

// Below level 6, this can only turn the design button on, and only when the config flag is set and
// the group has the refresh right for the layout; it never hides it. From level 6 on, the button
// shows only while Fast Report3 (index 7) is chosen.
void TFFilitre::RGCiktiTuruClick()
{
    const auto &v = core::gv();
    if (v.UserLevel < 6) {
        if (configOn(kReports, QStringLiteral("Menudeki Raporlar Dizayn Yetkisi Sinirli")) &&
            core::FSDM && forms::HasRefreshRight(core::FSDM->UserG, layoutName()))
            BDizayn->setVisible(true);
        return;
    }
    BDizayn->setVisible(RGCiktiTuru->itemIndex() == 7);
}

} // namespace nv::output
