/*
 * Shows a report definition's rows in a window with four stacked pages: a grid, a hidden cross
 * page, a band-report preview and a read-only spreadsheet. The ribbon tab index chooses the page
 * of the same index. ShowReport builds the window, takes or copies the designer and builds the
 * final SQL from the definition, the filter and the designed order. It then picks a server-mode
 * view over Q or a fetched view over QAdo, opens the data, and either runs a direct output and
 * releases the window or shows it. In grid mode, the grid's own sort and filter are turned into
 * SQL around FFinalSql, and the rows are fetched again. Band-engine jobs set FBusy through the
 * preview's progress signals, and closing or destroying waits for such a job before the designer
 * and filter are freed.
 */
#include "reporting/windows/report_preview.h"

#include "core/data/report_connection.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/modal.h"
#include "forms/list/grid_filter_sql.h"
#include "lang/dictionary.h"
#include "output/mail/mail_program.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/server_mode_dataset.h"
#include "platform/error.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/export/grid_export.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/grid/layouts/grid_view_state.h"
#include "platform/grid/model/grid_style_sheet.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"
#include "platform/grid/xlsx/grid_xlsx_export.h"
#include "platform/report/band_report.h"
#include "platform/report/report_file.h"
#include "platform/report/report_model.h"
#include "platform/report/report_preview.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/status_bar.h"
#include "reporting/windows/filter_frame.h"
#include "reporting/windows/filter_window.h"
#include "reporting/windows/grid_designer.h"
#include "reporting/definitions/report_designer.h"
#include "reporting/routines/report_sql.h"
#include "reporting/definitions/report_tables.h"
#include "reporting/definitions/report_tool_dm.h"
#include "reporting/definitions/reporting_hooks.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace nv::reporting
{

// --- date literals and the grid filter -----------------------------------------------------------

QString DateToSqlLiteral(const QDate &Date, const db::Dialect &Dialect)
{
    return Dialect.dateLiteral(Date);
}

QString DateTimeToSqlLiteral(const QDateTime &DateTime)
{
    return QLatin1Char('\'') + DateTime.time().toString(QStringLiteral("HH:mm")) +
           QLatin1Char('\'');
}

namespace
{
// A value counts as empty only when it is null or an empty string; a zero number or a false
// boolean is a real value here.
bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// A text value of a text field compares as the start of the text (not with "<>" and "NOT
// LIKE"); a comparison with an empty value: "=" asks for null, "<>" for not null, any other
// operator adds nothing.
bool isText(const db::DataSet *dataSet, const QString &fieldName)
{
    const db::Field *f = dataSet ? dataSet->findField(fieldName) : nullptr;
    // An unknown field, or no dataset at all, counts as text, so its string values still get the
    // start-of-text rewrite.
    return f ? db::isTextKind(f->dataType()) : true;
}

// Rewrites the filter tree in place. Nested lists are handled first by recursion. A string value
// on a numeric field keeps its operator. Expression operators and two-value conditions (hasPair)
// are never rewritten.
void prepareValues(grid::FilterList &list, const db::DataSet *dataSet)
{
    // The iterator is advanced by hand because erasing returns the next item; the increment at the
    // bottom must be skipped after an erase.
    for (auto it = list.items.begin(); it != list.items.end();) {
        if (it->isList) {
            prepareValues(it->list, dataSet);
        } else if (grid::FilterCondition &c = it->condition;
                   !grid::isExpressionOperator(c.op) && !c.hasPair() && !isEmptyValue(c.value) &&
                   c.value.typeId() == QMetaType::QString && isText(dataSet, c.fieldName) &&
                   c.op != grid::FilterOperator::NotEqual && c.op != grid::FilterOperator::NotLike) {
            // A text value matches its start.
            c.op = grid::FilterOperator::Like;
        } else if (!grid::isExpressionOperator(c.op) && isEmptyValue(c.value)) {
            if (c.op == grid::FilterOperator::Equal) {
                c.op = grid::FilterOperator::Blank;
            } else if (c.op == grid::FilterOperator::NotEqual) {
                c.op = grid::FilterOperator::NonBlank;
            } else {
                // Example: "Amount > empty" is dropped here, while "Name = empty" became Blank
                // above. A nested list whose conditions are all dropped is itself kept as an empty
                // list.
                it = list.items.erase(it);
                continue;
            }
        }
        ++it;
    }
}
} // namespace

// Turns grid filter criteria into SQL text for the preview's outer WHERE. Refused receives the
// parts the converter could not express, and only when the pointer is non-null.
QString PreviewFilterToSql(const grid::FilterCriteria &Criteria, const db::DataSet *DataSet,
                           const db::Dialect &Dialect, QStringList *Refused)
{
    // The rewrite works on a copy, so the criteria the grid still holds and shows keep the user's
    // own operators.
    grid::FilterCriteria criteria = Criteria;
    prepareValues(criteria.root(), DataSet);
    forms::GridFilterSql sql{Dialect, DataSet};
    sql.guestNameContains = false;
    sql.datesByDay = true;
    const QString text = sql.criteria(criteria);
    if (Refused)
        *Refused = sql.refused;
    // All or nothing: if any part was refused, an empty string is returned rather than a partial
    // condition.
    return sql.refused.isEmpty() ? text : QString();
}

// --- the slot dialog -----------------------------------------------------------------------------

TFReportingViews::TFReportingViews(QWidget *parent)
    : QDialog(parent), Grid(new QTableWidget(5, 2, this)),
      btnTamam(new QPushButton(QStringLiteral("Tamam"), this)),
      btnVazgec(new QPushButton(QStringLiteral("Vazgeç"), this))
{
    // Object names are set so that child lookups by name and saved layouts can find these widgets.
    setObjectName(QStringLiteral("FReportingViews"));
    setWindowTitle(QStringLiteral("Rapor Görünümleri"));
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Görünüm Adı"), QString()});
    // The name column takes the free width; the check column stays as narrow as its box.
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are only picked, never edited; the dialog's result is the focused row.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnTamam->setObjectName(QStringLiteral("btnTamam"));
    btnVazgec->setObjectName(QStringLiteral("btnVazgec"));
    btnTamam->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnTamam);
    buttons->addWidget(btnVazgec);
    auto *top = new QVBoxLayout(this);
    top->addWidget(Grid);
    top->addLayout(buttons);
    // Each button ends the modal loop with the matching forms result; the caller compares that
    // result with mrOk.
    connect(btnTamam, &QPushButton::clicked, this, [this] { done(forms::mrOk); });
    connect(btnVazgec, &QPushButton::clicked, this, [this] { done(forms::mrCancel); });
    // Starts with five blank, unchecked rows with the first focused, so the grid always has a
    // current row before the caller fills it.
    setSlots({}, {}, 1);
    resize(360, 240);
}

// Rebuilds all five rows on each call; setItem replaces and frees any item already in a cell.
void TFReportingViews::setSlots(const std::array<QString, 5> &Captions,
                                const std::array<bool, 5> &HasView, int FocusedSlot)
{
    for (int i = 0; i < 5; ++i) {
        auto *name = new QTableWidgetItem(Captions[size_t(i)]);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Grid->setItem(i, 0, name);
        auto *check = new QTableWidgetItem;
        // The flags leave out ItemIsUserCheckable, so the box only reports whether a slot holds a
        // saved view and cannot be toggled.
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        check->setCheckState(HasView[size_t(i)] ? Qt::Checked : Qt::Unchecked);
        Grid->setItem(i, 1, check);
    }
    setFocusedSlot(FocusedSlot);
}

int TFReportingViews::focusedSlot() const
{
    const int row = Grid->currentRow();
    // Slots are 1-based: row 2 gives slot 3, and no current row gives 0, which the caller treats
    // as "nothing chosen".
    return row >= 0 && row < 5 ? row + 1 : 0;
}

void TFReportingViews::setFocusedSlot(int Slot)
{
    // A slot outside 1..5 leaves the current cell as it was.
    if (Slot >= 1 && Slot <= 5)
        Grid->setCurrentCell(Slot - 1, 0);
}

// --- the window ----------------------------------------------------------------------------------

namespace
{

// The object name is the key that action() later uses with findChild, so each name passed here
// must be unique in the window.
QAction *newAction(QObject *owner, const QString &name, const QString &caption)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(name);
    return a;
}

QString viewName(int n)
{
    // For example, n = 3 gives the base text followed by " 3"; this text is both the slot's
    // caption and the Name stored with a saved view.
    return QStringLiteral("Görünüm ") + QString::number(n);
}

// A file name with the workbook's extension: ".xls" and others become ".xlsx".
QString workbookName(const QString &path)
{
    // Examples: "a.XLSX" is returned unchanged, "a.xls" and "a.csv" become "a.xlsx", and "report"
    // becomes "report.xlsx".
    const QFileInfo fi(path);
    if (fi.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return path;
    // The suffix and its dot are cut off before ".xlsx" is appended.
    const QString base = fi.suffix().isEmpty() ? path : path.left(path.size() - fi.suffix().size() - 1);
    return base + QStringLiteral(".xlsx");
}

// Header line written before the print settings that are appended to a saved grid state;
// RestoreView searches for it to find those settings again.
const char *const kViewSection = "[PreviewView]";

} // namespace

// The printer links and the band report are owned by unique_ptr members and live as long as the
// window.
TFReportingToolPreview::TFReportingToolPreview(QWidget *parent)
    : TFormML(parent), CompPrinter(std::make_unique<ReportToolPrinter>()),
      m_frx(std::make_unique<report::BandReport>())
{
    setObjectName(QStringLiteral("FReportingToolPreview"));
    setWindowFlags(Qt::Window);
    // The band engine gets its value callback once, before any layout is prepared on this window.
    m_frx->engine().valueCallback = GeneratedLayoutValue;
    repGridDefault = new grid::TableView(this);
    repGridDefault->setObjectName(QStringLiteral("repGridDefault"));
    // Hidden template grid: its defaults are copied into whichever view a run creates.
    repGridDefault->hide();
    {
        // The template every view of a run takes.
        grid::GridController *t = repGridDefault->controller();
        ApplyReportViewDefaults(t);
    }

    Q = new db::ServerModeDataSet(this);
    Q->setObjectName(QStringLiteral("Q"));
    QAdo = new db::DataSet(this);
    QAdo->setObjectName(QStringLiteral("QAdo"));
    // With background fetch, open() can return before all rows have arrived; fetchProgress and
    // fetchComplete report the rest, and fillSheet waits for them.
    QAdo->setBackgroundFetch(true);
    dsAdo = new grid::DataSource(QAdo, this);
    dsAdo->setObjectName(QStringLiteral("dsAdo"));

    buildRibbon();
    buildPages();
    // buildStatusBar looks up actDurdur by name, so the ribbon that creates it must be built
    // first.
    buildStatusBar();
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(Ribbon);
    top->addWidget(PC, 1);
    top->addWidget(SBar);

    connect(QAdo, &db::DataSet::fetchProgress, this, [this](int rows, int maximum) {
        // The maximum passed is never below the row count, so a fetch with an unknown total still
        // shows a full bar rather than overflowing.
        ui::setProgress(ProgressBar1, rows, std::max(maximum, rows));
        ProgressBar1->show();
    });
    connect(QAdo, &db::DataSet::fetchComplete, this, [this] {
        ProgressBar1->hide();
        // The spreadsheet page is rebuilt from the new rows the next time it is shown or printed.
        m_sheetStale = true;
        // Rows that stopped coming are no whole report: the user is told.
        if (!QAdo->fetchError().isEmpty()) {
            SBar->setPanelText(0, QAdo->fetchError());
            prompt::show(prompt::Kind::Error, QAdo->fetchError());
        }
    });
    resize(1000, 700);
}

TFReportingToolPreview::~TFReportingToolPreview() = default;

void TFReportingToolPreview::buildRibbon()
{
    Ribbon = new ui::Ribbon(this);
    Ribbon->setObjectName(QStringLiteral("Ribbon"));
    auto *tasarla = newAction(this, QStringLiteral("actTasarla"), QStringLiteral("Tasarla"));
    // Every ribbon handler runs through nv::guarded, so a failing handler is routed there rather
    // than leaving the slot.
    connect(tasarla, &QAction::triggered, this, [this] { nv::guarded([this] { Tasarla(); }); });
    Ribbon->setApplicationAction(tasarla);

    // Creates a large button for an action and connects it to a handler that takes the window
    // pointer. The action is returned so that the caller can adjust it, as done for actDurdur.
    const auto add = [this](ui::RibbonGroup *g, const QString &name, const QString &caption,
                            auto handler) {
        QAction *a = newAction(this, name, caption);
        g->addLargeButton(a);
        connect(a, &QAction::triggered, this, [this, handler] { nv::guarded([this, handler] { handler(this); }); });
        return a;
    };

    // "Grid"
    rTabListe = Ribbon->addTab(QStringLiteral("rTabListe"), QStringLiteral("Grid"));
    ui::RibbonGroup *g = rTabListe->addGroup(QStringLiteral("grpListeRapor"), QStringLiteral(" Rapor "));
    // This button and actFrFiltrele on the band tab call the same Filtrele, which reruns whichever
    // output the active page shows.
    add(g, QStringLiteral("actGridFiltrele"), QStringLiteral("Filtrele"), std::mem_fn(&TFReportingToolPreview::Filtrele));
    g = rTabListe->addGroup(QStringLiteral("grpListeEylem"), QStringLiteral(" Eylem "));
    add(g, QStringLiteral("actGridOnizle"), QStringLiteral("Önizle"), std::mem_fn(&TFReportingToolPreview::Onizle));
    add(g, QStringLiteral("actGridYazdir"), QStringLiteral("Yazdır"), std::mem_fn(&TFReportingToolPreview::Yazdir));
    add(g, QStringLiteral("actGridExcel"), QStringLiteral("Excel'e Gönder"), std::mem_fn(&TFReportingToolPreview::ExcelGonder));
    add(g, QStringLiteral("actGridWeb"), QStringLiteral("Web Sayfası"), std::mem_fn(&TFReportingToolPreview::WebSayfasi));
    add(g, QStringLiteral("actGridPdf"), QStringLiteral("PDF"), std::mem_fn(&TFReportingToolPreview::Pdf));
    g = rTabListe->addGroup(QStringLiteral("grpListeSecenek"), QStringLiteral("Seçenekler"));
    add(g, QStringLiteral("actSayfaAyarlari"), QStringLiteral("Sayfa Ayarları"), std::mem_fn(&TFReportingToolPreview::SayfaAyarlari));
    g = rTabListe->addGroup(QStringLiteral("grpGorunumler"), QStringLiteral("Görünümler"));
    add(g, QStringLiteral("actGorunumuKaydet"), QStringLiteral("Görünümü Kaydet"), std::mem_fn(&TFReportingToolPreview::GorunumuKaydet));
    QList<QAction *> views;
    // Five checkable slot actions carry their slot number as data. They stay hidden until
    // UpdateViewActions finds a stored view for them.
    for (int n = 1; n <= 5; ++n) {
        QAction *a = newAction(this, QStringLiteral("actGorunum%1").arg(n), viewName(n));
        a->setCheckable(true);
        a->setData(n);
        connect(a, &QAction::triggered, this, [this, n] { nv::guarded([this, n] { RestoreView(n); }); });
        views << a;
    }
    grpViews = g->addRadioGroup(views);
    g = rTabListe->addGroup(QStringLiteral("grpListeKapat"), QStringLiteral("Kapat"));
    // Closing goes through FormCloseQuery, which refuses while a band job runs.
    add(g, QStringLiteral("actGridKapat"), QStringLiteral("Kapat"), [](TFReportingToolPreview *w) { w->close(); });

    rTabCapraz = Ribbon->addTab(QStringLiteral("rTabCapraz"), QStringLiteral("Çapraz"));
    // The tab stays in the ribbon while hidden, so tab indices still match the stacked pages: the
    // band tab and the preview both sit at index 2.
    rTabCapraz->setVisible(false);

    // "Fast-Report"
    rTabRapor = Ribbon->addTab(QStringLiteral("rTabRapor"), QStringLiteral("Fast-Report"));
    g = rTabRapor->addGroup(QStringLiteral("grpFrRapor"), QStringLiteral("Rapor"));
    add(g, QStringLiteral("actFrFiltrele"), QStringLiteral("Filtrele"), std::mem_fn(&TFReportingToolPreview::Filtrele));
    QAction *ozel = newAction(this, QStringLiteral("actOzelTasarim"), QStringLiteral("Özel Tasarım"));
    QAction *lazer = newAction(this, QStringLiteral("actDinamikLazer"), QStringLiteral("Dinamik (Lazer)"));
    QAction *nokta = newAction(this, QStringLiteral("actDinamikNokta"), QStringLiteral("Dinamik (Nokta Vuruşlu)"));
    for (QAction *a : {ozel, lazer, nokta})
        a->setCheckable(true);
    // Custom, laser and dot-matrix layouts exclude each other; Filtrele reads which one is checked
    // to rerun it.
    grpFrType = g->addRadioGroup({ozel, lazer, nokta});
    connect(ozel, &QAction::triggered, this, [this] { nv::guarded([this] { OzelTasarim(); }); });
    connect(lazer, &QAction::triggered, this, [this] { nv::guarded([this] { Dinamik(frLaser); }); });
    connect(nokta, &QAction::triggered, this, [this] { nv::guarded([this] { Dinamik(frDotMatrix); }); });
    // Stop starts disabled; updateFrActions enables it only while FBusy is set.
    add(g, QStringLiteral("actDurdur"), QStringLiteral("Durdur"), std::mem_fn(&TFReportingToolPreview::Durdur))->setEnabled(false);
    g = rTabRapor->addGroup(QStringLiteral("grpFrEylem"), QStringLiteral("Eylem"));
    add(g, QStringLiteral("actFrYazdir"), QStringLiteral("Yazdır"), std::mem_fn(&TFReportingToolPreview::Yazdir));
    add(g, QStringLiteral("actMailGonder"), QStringLiteral("Mail Gönder"), std::mem_fn(&TFReportingToolPreview::MailGonder));
    add(g, QStringLiteral("actFrExcel"), QStringLiteral("Excel'e Gönder"), std::mem_fn(&TFReportingToolPreview::ExcelGonder));
    add(g, QStringLiteral("actFrPdf"), QStringLiteral("PDF"), std::mem_fn(&TFReportingToolPreview::Pdf));
    g = rTabRapor->addGroup(QStringLiteral("grpFrSayfa"), QStringLiteral("Sayfa"));
    add(g, QStringLiteral("actIlkSayfa"), QStringLiteral("İlk Sayfa"), [](TFReportingToolPreview *w) { w->frxPreview1->first(); });
    add(g, QStringLiteral("actOncekiSayfa"), QStringLiteral("Önceki Sayfa"), [](TFReportingToolPreview *w) { w->frxPreview1->prior(); });
    cmbPage = g->addCombo(QStringLiteral("cmbPage"));
    cmbPage->setEditable(true);
    cmbPage->setHint(QStringLiteral("Görüntülenen Sayfa"));
    connect(cmbPage, &ui::RibbonCombo::changed, this, [this](const QString &text) {
        bool ok = false;
        // Text that is not a number is ignored; " 7 " moves to page 7.
        const int page = text.trimmed().toInt(&ok);
        if (ok)
            frxPreview1->setPage(page);
    });
    add(g, QStringLiteral("actSonrakiSayfa"), QStringLiteral("Sonraki Sayfa"), [](TFReportingToolPreview *w) { w->frxPreview1->next(); });
    add(g, QStringLiteral("actSonSayfa"), QStringLiteral("Son Sayfa"), [](TFReportingToolPreview *w) { w->frxPreview1->last(); });
    add(g, QStringLiteral("actKucult"), QStringLiteral("Küçült"), [](TFReportingToolPreview *w) {
        w->frxPreview1->zoomOut();
        // The step zoom changes the preview directly, so the combo text is rewritten to the new
        // rounded percent.
        w->WriteZoomBack();
    });
    cmbZoom = g->addCombo(QStringLiteral("cmbZoom"));
    cmbZoom->setEditable(true);
    cmbZoom->setItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                       QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%"),
                       QStringLiteral("Sayfa Genişliği"), QStringLiteral("Tam Sayfa")});
    cmbZoom->setText(QStringLiteral("100%"));
    connect(cmbZoom, &ui::RibbonCombo::changed, this, &TFReportingToolPreview::ZoomComboChanged);
    add(g, QStringLiteral("actBuyut"), QStringLiteral("Büyüt"), [](TFReportingToolPreview *w) {
        w->frxPreview1->zoomIn();
        w->WriteZoomBack();
    });
    g = rTabRapor->addGroup(QStringLiteral("grpFrKapat"), QStringLiteral(" Kapat "));
    add(g, QStringLiteral("actFrKapat"), QStringLiteral("Kapat"), [](TFReportingToolPreview *w) { w->close(); });

    // "Norvani Excel"
    rTabExcel = Ribbon->addTab(QStringLiteral("rTabExcel"), QStringLiteral("Norvani Excel"));
    g = rTabExcel->addGroup(QStringLiteral("grpExcel"), QStringLiteral("Excel"));
    add(g, QStringLiteral("actYenidenYukle"), QStringLiteral("Yeniden Yükle"), std::mem_fn(&TFReportingToolPreview::ReloadSheet));
    add(g, QStringLiteral("actKaydet"), QStringLiteral("Kaydet"), std::mem_fn(&TFReportingToolPreview::SaveSheet));
    g = rTabExcel->addGroup(QStringLiteral("grpExcelRapor"), QStringLiteral("  Rapor  "));
    add(g, QStringLiteral("actExcelOnizle"), QStringLiteral("Önizle"), std::mem_fn(&TFReportingToolPreview::Onizle));
    add(g, QStringLiteral("actExcelYazdir"), QStringLiteral("Yazdır"), std::mem_fn(&TFReportingToolPreview::Yazdir));
    add(g, QStringLiteral("actExcelPdf"), QStringLiteral("PDF"), std::mem_fn(&TFReportingToolPreview::Pdf));

    connect(Ribbon, &ui::Ribbon::tabChanged, this, [this](ui::RibbonTab *tab) {
        // A tab that is not found gives -1, and nothing is switched.
        const int page = int(Ribbon->tabs().indexOf(tab));
        if (page >= 0)
            nv::guarded([this, page] { ShowPage(page); });
    });
}

void TFReportingToolPreview::buildPages()
{
    PC = new QStackedWidget(this);
    PC->setObjectName(QStringLiteral("PC"));

    auto *gridPage = new QWidget(PC);
    gridPage->setObjectName(QStringLiteral("tsGrid"));
    auto *gl = new QVBoxLayout(gridPage);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(0);
    grpReporTitle = new QLabel(gridPage);
    grpReporTitle->setObjectName(QStringLiteral("grpReporTitle"));
    grpReporTitle->setAlignment(Qt::AlignCenter);
    // The same bold title font is used for the spreadsheet page title.
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    grpReporTitle->setFont(titleFont);
    ProgressBar1 = new QProgressBar(gridPage);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    cxGrid1 = new TDesignGrid(gridPage);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The navigator under the run's view, as the template grid has it.
    cxGrid1->navigator()->setObjectName(QStringLiteral("cxGrid1Navigator"));
    // The run's navigator takes the same defaults as the template's.
    ApplyReportNavigatorDefaults(cxGrid1->navigator());
    gl->addWidget(grpReporTitle);
    gl->addWidget(ProgressBar1);
    gl->addWidget(cxGrid1, 1);
    PC->addWidget(gridPage);

    // Empty placeholder page; it keeps the band preview at index 2 and the spreadsheet at index 3.
    cxPivot = new QWidget(PC);
    cxPivot->setObjectName(QStringLiteral("cxPivot"));
    PC->addWidget(cxPivot);

    frxPreview1 = new report::ReportPreview(PC);
    frxPreview1->setObjectName(QStringLiteral("frxPreview1"));
    frxPreview1->setOutlineVisible(true);
    frxPreview1->outline()->setMaximumWidth(121);
    // The outline is held at 121 pixels so that the page area takes the rest of the width.
    frxPreview1->outline()->resize(121, frxPreview1->outline()->height());
    PC->addWidget(frxPreview1);
    // Status panel 0 and the page combo follow the preview's current page, whether it was moved by
    // buttons or by scrolling.
    connect(frxPreview1, &report::ReportPreview::pageChanged, this, [this](int page, int count) {
        SBar->setPanelText(0, QString::asprintf("Hazır - %d / %d", page, count));
        cmbPage->setText(QString::number(page));
    });
    // These three signals drive FBusy and the Stop action through onProgressStart, onProgress and
    // onProgressStop.
    connect(frxPreview1, &report::ReportPreview::workStarted, this, [this] { onProgressStart(); });
    connect(frxPreview1, &report::ReportPreview::workProgress, this,
            [this](report::ReportPreview::Work work, int position, int count) {
                onProgress(int(work), position, count);
            });
    connect(frxPreview1, &report::ReportPreview::workStopped, this, [this] { onProgressStop(); });

    auto *sheetPage = new QWidget(PC);
    sheetPage->setObjectName(QStringLiteral("tsExcel"));
    auto *sl = new QVBoxLayout(sheetPage);
    sl->setContentsMargins(0, 0, 0, 0);
    grpExcelTitle = new QLabel(sheetPage);
    grpExcelTitle->setObjectName(QStringLiteral("grpExcelTitle"));
    grpExcelTitle->setAlignment(Qt::AlignCenter);
    grpExcelTitle->setFont(titleFont);
    dxSpreadSheet1 = new QTableView(sheetPage);
    dxSpreadSheet1->setObjectName(QStringLiteral("dxSpreadSheet1"));
    dxSpreadSheet1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sheetModel = new QStandardItemModel(this);
    // The model belongs to the window and is filled only by fillSheet; the view shows it
    // read-only.
    dxSpreadSheet1->setModel(m_sheetModel);
    sl->addWidget(grpExcelTitle);
    sl->addWidget(dxSpreadSheet1, 1);
    PC->addWidget(sheetPage);
}

void TFReportingToolPreview::buildStatusBar()
{
    SBar = new ui::StatusBar(this);
    SBar->setObjectName(QStringLiteral("SBar"));
    // Panels are added in this order: text, job tools, a panel given -1, grid tools. The calls to
    // setPanelVisible with 1 and 3 elsewhere refer to the job tools and the grid tools.
    SBar->addPanel(300);
    frxProgress = new QProgressBar(SBar);
    frxProgress->setObjectName(QStringLiteral("frxProgress"));
    frxProgress->setMaximumWidth(160);
    btnDurdurPanel = new QToolButton(SBar);
    btnDurdurPanel->setDefaultAction(action(QStringLiteral("actDurdur")));
    SBar->addToolPanel({frxProgress, btnDurdurPanel});
    // The progress bar and stop button show only while a band job runs.
    SBar->setPanelVisible(1, false);
    SBar->addPanel(-1);

    QAction *gridMod = newAction(this, QStringLiteral("actGridMod"), QStringLiteral("Grid Mod"));
    gridMod->setCheckable(true);
    // Turning grid mode on takes the grid's current sort as the SQL order. Turning it off clears
    // both order and filter, so the plain final statement is loaded and the grid sorts and filters
    // the loaded rows itself. Data are reopened only if they were already open.
    connect(gridMod, &QAction::triggered, this, [this](bool on) {
        nv::guarded([this, on] {
            setGridMode(on);
            if (on && FGridView)
                FGridOrder = GetGridOrderBy(FGridView);
            else {
                FGridOrder.clear();
                FGridFilter.clear();
            }
            if (QAdo->isActive())
                openAdo();
        });
    });
    QAction *hide = newAction(this, QStringLiteral("actTumSutunlariGizle"), QStringLiteral("Tüm Sütunları Gizle"));
    connect(hide, &QAction::triggered, this, [this] { if (FGridView) FGridView->controller()->hideAllColumns(); });
    QAction *show = newAction(this, QStringLiteral("actTumSutunlariGoster"), QStringLiteral("Tüm Sütunları Göster"));
    connect(show, &QAction::triggered, this, [this] { if (FGridView) FGridView->controller()->showAllColumns(); });
    QAction *fit = newAction(this, QStringLiteral("actEnUygunGenislik"), QStringLiteral("En Uygun Genişlik"));
    connect(fit, &QAction::triggered, this, [this] { if (FGridView) FGridView->controller()->bestFitAll(); });
    QList<QWidget *> tools;
    for (QAction *a : {gridMod, hide, show, fit}) {
        auto *b = new QToolButton(SBar);
        // Button names drop the "act" prefix of their action, so actGridMod gives btnGridMod.
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        b->setDefaultAction(a);
        tools << b;
    }
    SBar->addToolPanel(tools);
}

QAction *TFReportingToolPreview::action(const QString &ObjectName) const
{
    // findChild gives nullptr for an unknown name. Most callers use the result without a check, so
    // each name passed must match an action created in the build methods.
    return findChild<QAction *>(ObjectName);
}

int &TFReportingToolPreview::ShellOpenDelayMs()
{
    // A single static value for all windows, returned by reference so it can be changed;
    // shellOpenLater waits this long (4000 ms by default).
    static int ms = 4000;
    return ms;
}

int &TFReportingToolPreview::CloseWaitMs()
{
    // Upper bound, 1000 ms by default, that FormDestroy waits for a cancelled band job.
    static int ms = 1000;
    return ms;
}

// --- running a report ----------------------------------------------------------------------------

TFReportingToolPreview *TFReportingToolPreview::ShowReport(TNorReportDesigner *&ADesigner,
                                                           TfrmFilter *AFilter, bool ReloadCopy,
                                                           int ReportType)
{
    if (!ADesigner)
        return nullptr;
    fReportToolDM();
    auto *w = new TFReportingToolPreview;
    w->runCreateStep();
    // The tab of the output type; the pages follow once the data are there.
    w->Ribbon->setActiveTab(ReportType >= tnorRTCustom && ReportType <= tnorRTDynDotMatrix
                                ? w->rTabRapor
                                : w->rTabListe);
    // The page is set straight from the tab index. m_ready is still false here, so ShowPage would
    // open no data anyway.
    w->PC->setCurrentIndex(w->Ribbon->tabs().indexOf(w->Ribbon->activeTab()));

    // The caller's designer is kept as well, so saved views also reach the caller's definition
    // when this window works on a copy.
    w->OrgDesigner = ADesigner;
    if (ReloadCopy) {
        w->Designer = new TNorReportDesigner;
        // With ReloadCopy the caller keeps ownership of its designer, and this window frees only
        // its own copy.
        w->Designer->CopyFrom(*ADesigner);
    } else {
        // Taken over: the window frees it.
        w->Designer = ADesigner;
        ADesigner = nullptr;
    }
    TNorReportDesigner *dsg = w->Designer;
    w->FFilter = new TfrmFilter;
    w->FFilter->hide();
    // The filter form is prepared from the definition first, then takes over the caller's filter
    // values, so a reload keeps the user's filter.
    w->FFilter->PrepareFilter(dsg);
    if (AFilter)
        w->FFilter->AssingSettings(AFilter);

    w->grpReporTitle->setText(dsg->ReportCaption());
    w->grpExcelTitle->setText(dsg->ReportCaption());
    // No connection on the definition gives both datasets a null connection.
    db::Connection *twin = dsg->Cnn() ? &core::ReportConnectionOf(*dsg->Cnn()) : nullptr;
    w->Q->setConnection(twin);
    w->QAdo->setConnection(twin);
    dsg->setAdoQuery(w->QAdo);
    dsg->SetFrxPreviewObject(w->frxPreview1);
    // The band engine reads the definition's dataset under the master name; finishDestroy unbinds
    // it before the designer is deleted.
    w->m_frx->bindSource(QString::fromLatin1(MasterDataSetName), dsg->FRDataSet());

    try {
        // The first statement carries only the filter; the designed order is added once the grid
        // design has been loaded.
        w->SetFinalSql(AddFilterToSql(dsg->GetSql(), w->FFilter));
        // Key fields select a server-mode view over Q. Without them, a fetched view over QAdo is
        // used, and its progress bar is shown at once.
        if (!dsg->KeyFields().isEmpty()) {
            w->FGridView = CreateServerModeViewFor(w->cxGrid1, w->Q);
        } else {
            w->ProgressBar1->show();
            w->FGridView = CreateDBTableView(w->cxGrid1, w->QAdo);
        }
        w->FGridView->setObjectName(QStringLiteral("FGridView"));
        w->cxGrid1->setView(w->FGridView);
        grid::GridController *c = w->FGridView->controller();
        // The template settings are copied first, and the fixed look below overrides them.
        w->FGridView->copySettingsFrom(*w->repGridDefault);
        c->setCellAutoHeight(true);
        c->setStyleSheet(grid::GridStyleSheet::builtIn(QStringLiteral("DevExpress")));
        c->setGridLines(false);
        w->FGridView->setIndicatorVisible(true);
        w->FGridView->setIndicatorPaintedEmpty(true);
        // Only fetched views turn grid sorting and filtering into SQL; server-mode views get no
        // such handlers.
        if (!IsServerModeView(w->FGridView)) {
            connect(c, &grid::GridController::sortingChanged, w, [w] {
                nv::guarded([w] { w->GridSortChanged(); });
            });
            connect(c->filter(), &grid::GridFilter::changed, w, [w] {
                nv::guarded([w] { w->GridFilterChanged(); });
            });
        }
        RefreshGridColumns(w->FGridView);
        LoadGridDesign(w->FGridView, *dsg);
        // The order is read after the design has been loaded, so it reflects the designed sort;
        // AdoText reuses it when a grid filter wraps the statement.
        w->m_designedOrder = GetGridOrderBy(w->FGridView);
        w->SetFinalSql(AddOrderByToSql(w->FFinalSql, w->m_designedOrder));
        w->OpenReportData();
        LoadPreviewDesign(w->CompPrinter->CompPrinterLink1, *dsg);
    } catch (...) {
        w->m_ready = true;
        w->UpdateViewActions();
        forms::ShowNonModal(w, forms::WindowShow::Maximized);
        throw;
    }
    w->m_ready = true;
    w->UpdateViewActions();
    w->updateFrActions();
    w->SBar->setPanelVisible(3, w->activePage() == PageGrid);
    // Grid mode cannot be used on server-mode views (setGridMode ignores them), so its button is
    // hidden there.
    w->action(QStringLiteral("actGridMod"))->setVisible(!IsServerModeView(w->FGridView));

    switch (ReportType) {
    // Direct outputs never show the window; it is released right after the preview or export.
    case tnorRTGridPre:
        w->Onizle();
        w->Release();
        return nullptr;
    case tnorRTExcel:
        w->ExcelGonder();
        w->Release();
        return nullptr;
    default: break;
    }
    forms::ShowNonModal(w, forms::WindowShow::Maximized);
    switch (ReportType) {
    // Band types run through their actions after the window is shown, so the checked state and the
    // guarded handler apply as for a click.
    case tnorRTCustom: w->action(QStringLiteral("actOzelTasarim"))->trigger(); break;
    case tnorRTDynLaser: w->action(QStringLiteral("actDinamikLazer"))->trigger(); break;
    case tnorRTDynDotMatrix: w->action(QStringLiteral("actDinamikNokta"))->trigger(); break;
    default: break;
    }
    return w;
}

void TFReportingToolPreview::SetFinalSql(const QString &Sql)
{
    // Every final statement passes through ResolveBugun before it is stored; all later SQL is
    // built from FFinalSql.
    FFinalSql = ResolveBugun(Sql);
}

// Builds the fetched dataset's statement. Example: with the filter "(A = 1)", no grid order and
// the designed order "B", the result is SELECT * FROM (final) T WHERE 1=1 AND (A = 1) ORDER BY B.
// With only a grid order "C", the result is SELECT * FROM (final) T ORDER BY C. With neither, it
// is the final statement plus a space.
QString TFReportingToolPreview::AdoText() const
{
    if (!FGridFilter.isEmpty()) {
        QString text = QStringLiteral("SELECT * FROM (") + FFinalSql + QStringLiteral(") T WHERE 1=1 AND ") +
                       FGridFilter + QLatin1Char(' ');
        // The designed order ends the outer statement when the grid gives none.
        const QString order = !FGridOrder.isEmpty() ? FGridOrder : m_designedOrder;
        if (!order.isEmpty())
            text += QStringLiteral(" ORDER BY ") + order;
        return text;
    }
    if (!FGridOrder.isEmpty())
        return QStringLiteral("SELECT * FROM (") + FFinalSql + QStringLiteral(") T ") +
               QStringLiteral(" ORDER BY ") + FGridOrder;
    return FFinalSql + QLatin1Char(' ');
}

bool TFReportingToolPreview::gridMode() const
{
    // No view means grid mode is off.
    return FGridView && FGridView->controller()->gridMode();
}

void TFReportingToolPreview::setGridMode(bool On)
{
    // Server-mode views are left alone, and the action's check state is not touched for them.
    if (!FGridView || IsServerModeView(FGridView))
        return;
    FGridView->controller()->setGridMode(On);
    // The check follows the state set in code, so the button matches when OpenReportData switches
    // the mode.
    if (QAction *a = action(QStringLiteral("actGridMod")))
        a->setChecked(On);
}

void TFReportingToolPreview::openAdo()
{
    // A preview running over the rows stops first.
    cancelEngine();
    // The dataset is closed before its command changes; the new text takes effect on the next
    // open.
    QAdo->close();
    QAdo->setCommandText(AdoText());
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    m_sheetStale = true;
    QAdo->open();
    // A result that finished loading inside open() hides the bar at once; otherwise fetchComplete
    // hides it.
    if (!QAdo->fetching())
        ProgressBar1->hide();
}

void TFReportingToolPreview::openQ()
{
    Q->close();
    // Q gets the final statement without the grid's order or filter text; only AdoText adds those.
    Q->setCommandText(FFinalSql);
    m_sheetStale = true;
    Q->open();
}

void TFReportingToolPreview::OpenReportData()
{
    RefreshGridColumns(FGridView);
    LoadGridDesign(FGridView, *Designer);
    // The statement's field names supply the key when the definition names none; an empty list
    // gives an empty key name.
    const QStringList names = GetSqlFieldNames(FFinalSql, *Designer->Cnn());
    if (IsServerModeView(FGridView)) {
        Q->close();
        Q->setKeyFieldName(!Designer->KeyFields().isEmpty() ? Designer->KeyFields()
                                                            : names.value(0));
        openQ();
    } else {
        QAdo->close();
        // When grid mode is already on or summaries exist, grid mode goes off and the whole
        // statement is loaded. Otherwise it goes on, and the grid's designed sort becomes the SQL
        // order.
        if (gridMode() || !Designer->SummaryItems.isEmpty()) {
            // The grid filters and sums the loaded rows itself.
            setGridMode(false);
            FGridOrder.clear();
            FGridFilter.clear();
        } else {
            setGridMode(true);
            FGridOrder = GetGridOrderBy(FGridView);
        }
        openAdo();
    }
    // Columns and design are applied again after the data have been opened, followed by summaries,
    // lookups and captions.
    RefreshGridColumns(FGridView);
    LoadGridDesign(FGridView, *Designer);
    ApplySummaryItems(FGridView, *Designer);
    PrepareLookupColumns(FGridView, *Designer);
    applyColumnCaptions();
}

void TFReportingToolPreview::applyColumnCaptions()
{
    // Check-box columns never show a third, grayed state. On integer fields the stored values 1
    // and 0 mean checked and unchecked.
    for (grid::GridColumn *col : FGridView->controller()->columns()) {
        grid::EditorProperties p = col->properties();
        if (p.className == QLatin1String("TcxCheckBoxProperties")) {
            p.allowGrayed = false;
            if (const db::Field *f = col->field(); f && db::isIntegerKind(f->dataType())) {
                p.valueChecked = QStringLiteral("1");
                p.valueUnchecked = QStringLiteral("0");
            }
            col->setProperties(p);
        }
        // The shown caption is translated from the stored caption, so repeated calls do not
        // translate an already translated text.
        col->setShownCaption(lang::Tr(col->caption()));
    }
}

void TFReportingToolPreview::GridSortChanged()
{
    // Ignored while the window is still being built and outside grid mode, where the grid sorts
    // its own rows.
    if (!m_ready || !gridMode())
        return;
    FGridOrder = GetGridOrderBy(FGridView);
    // An empty order does not reopen, so removing every sort keeps the rows in their current
    // order.
    if (!FGridOrder.isEmpty() && QAdo->isActive())
        openAdo();
}

// Returns false when the new criteria cannot be turned into SQL, and true otherwise. Inactive or
// empty criteria give empty filter text, which reloads the rows without a WHERE.
bool TFReportingToolPreview::GridFilterChanged()
{
    if (!m_ready || !gridMode() || m_restoringFilter)
        return true;
    grid::GridController *c = FGridView->controller();
    const grid::FilterCriteria &criteria = c->filter()->criteria();
    QString text;
    if (criteria.isActive() && !criteria.isEmpty()) {
        QStringList refused;
        // Without a connection, SQLite's dialect is used for the text.
        text = PreviewFilterToSql(criteria, QAdo, QAdo->connection() ? QAdo->connection()->dialect()
                                                                     : db::Dialect::of(db::Backend::SQLite),
                                  &refused);
        if (!refused.isEmpty()) {
            // The rows of the previous filter stay, and so does the filter that gave them.
            const grid::FilterCriteria previous = m_lastFilter;
            // The old criteria are put back after this handler returns, not from inside the
            // filter's own change notification.
            QTimer::singleShot(0, this, [this, previous] {
                if (!FGridView)
                    return;
                // The flag makes the change caused by putting the criteria back return early
                // instead of reloading.
                m_restoringFilter = true;
                FGridView->controller()->filter()->setCriteria(previous);
                m_restoringFilter = false;
            });
            prompt::show(prompt::Kind::Information,
                         QStringLiteral("Filtre uygulanamadı:\n") + refused.join(u'\n'));
            return false;
        }
    }
    // Only accepted criteria are remembered, so a refused filter always falls back to the last one
    // that worked.
    m_lastFilter = criteria;
    FGridFilter = text;
    openAdo();
    return true;
}

// --- show, close, destroy -------------------------------------------------------------------------

void TFReportingToolPreview::FormShow()
{
    TFormML::FormShow();
    if (Designer)
        setWindowTitle(Designer->ReportCaption());
}

void TFReportingToolPreview::FormCloseQuery(bool &canClose)
{
    TFormML::FormCloseQuery(canClose);
    if (FBusy)
        canClose = false;
}

void TFReportingToolPreview::FormClose(forms::CloseAction &Action)
{
    TFormML::FormClose(Action);
    // The window is always freed on close, which leads into FormDestroy.
    Action = forms::CloseAction::Free;
}

void TFReportingToolPreview::cancelEngine()
{
    // frxPreview1 is checked for null because openAdo calls this too.
    if (frxPreview1 && frxPreview1->busy())
        frxPreview1->cancel();
}

void TFReportingToolPreview::FormDestroy()
{
    if (frxPreview1->busy()) {
        // A job still on the way is told to stop and given its time.
        frxPreview1->cancel();
        QDeadlineTimer deadline(CloseWaitMs());
        // Events are processed in slices of up to 50 ms, so with the default setting the wait
        // lasts about a second at most.
        while (frxPreview1->busy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (frxPreview1->busy()) {
        // The job runs below this call (a Release from the events it lets through) and still
        // reads the definition's rows: the rest of the destroy waits for its end.
        m_destroyWhenIdle = true;
        return;
    }
    finishDestroy();
}

bool TFReportingToolPreview::event(QEvent *e)
{
    // A deletion that arrives while a job is still busy is swallowed; onProgressStop calls
    // deleteLater again once m_deleteWhenIdle is set.
    if (e->type() == QEvent::DeferredDelete) {
        if (frxPreview1->busy()) {
            // Deleted once the job stopped (onProgressStop).
            frxPreview1->cancel();
            m_deleteWhenIdle = true;
            return true;
        }
        // A destroy that was postponed is finished here, before the base class handles the
        // deletion.
        if (std::exchange(m_destroyWhenIdle, false))
            finishDestroy();
    }
    return TFormML::event(e);
}

// Teardown order: the designer and the band engine let go of this window's preview and data first,
// and the datasets close before the grid view that shows them is freed. The designer is deleted
// last, and the base destroy runs after everything else.
void TFReportingToolPreview::finishDestroy()
{
    if (Designer)
        Designer->SetFrxPreviewObject(nullptr);
    m_frx->bindSource(QString::fromLatin1(MasterDataSetName), nullptr);
    if (TfReportToolDM *dm = fReportToolDM(); dm->DBG == FGridView)
        dm->DBG = nullptr;
    QAdo->close();
    Q->close();
    FreeGridView(FGridView);
    if (FFilter) {
        FFilter->FreeAll();
        delete FFilter;
        FFilter = nullptr;
    }
    if (Designer) {
        // The designer's query pointer is cleared only when it is this window's QAdo.
        if (Designer->AdoQuery() == QAdo)
            Designer->setAdoQuery(nullptr);
        delete Designer;
        Designer = nullptr;
    }
    TFormML::FormDestroy();
}

// --- pages -------------------------------------------------------------------------------------------

int TFReportingToolPreview::activePage() const
{
    return PC->currentIndex();
}

void TFReportingToolPreview::ShowPage(int Page)
{
    PC->setCurrentIndex(Page);
    SBar->setPanelVisible(3, Page == PageGrid);
    // Before ShowReport finishes, only the widget switches, and no data are opened.
    if (!m_ready)
        return;
    // A server-mode grid opens Q the first time it is shown.
    if (Page == PageGrid && IsServerModeView(FGridView)) {
        if (!Q->isActive())
            openQ();
    } else if (Page == PageSheet) {
        // The spreadsheet is rebuilt only when the rows changed since it was last filled.
        if (m_sheetStale)
            fillSheet();
    } else {
        if (!QAdo->isActive())
            openAdo();
        // An empty band page runs a layout by itself. A design shorter than 11 bytes counts as
        // absent and gets the laser layout; otherwise the custom design runs, matching the
        // threshold in updateFrActions.
        if (Page == PageFastReport && frxPreview1->pageCount() == 0 && !FBusy) {
            if (Designer->FastReportDesign().size() < 11)
                action(QStringLiteral("actDinamikLazer"))->trigger();
            else
                action(QStringLiteral("actOzelTasarim"))->trigger();
        }
    }
}

void TFReportingToolPreview::Filtrele()
{
    // A cancelled filter dialog leaves SQL and data as they are.
    if (FBusy)
        return;
    if (!TFReportingToolFilter::ShowFilterForm(FFilter, false))
        return;
    // The statement is rebuilt from ReportSqlText with the new filter and the designed order,
    // replacing the earlier final statement.
    SetFinalSql(AddOrderByToSql(AddFilterToSql(Designer->ReportSqlText(), FFilter), m_designedOrder));
    if (activePage() == PageGrid && IsServerModeView(FGridView)) {
        openQ();
    } else {
        openAdo();
        // On the band page, the layout whose action is checked is run again over the newly opened
        // rows.
        if (activePage() == PageFastReport) {
            if (action(QStringLiteral("actOzelTasarim"))->isChecked())
                OzelTasarim();
            else if (action(QStringLiteral("actDinamikNokta"))->isChecked())
                Dinamik(frDotMatrix);
            else if (action(QStringLiteral("actDinamikLazer"))->isChecked())
                Dinamik(frLaser);
        }
    }
    if (activePage() == PageSheet)
        fillSheet();
}

void TFReportingToolPreview::Tasarla()
{
    if (FBusy)
        return;
    // The design hook runs only if one is installed. Afterwards, a new window opens from a copy
    // with this window's filter and the designer's selected type, and this one closes.
    if (reportingHooks().DesignReport)
        reportingHooks().DesignReport(Designer, QString::fromLatin1(kSetupDatabase));
    // ShowReport takes the pointer by reference, so a local is passed to keep Designer itself
    // unchanged.
    TNorReportDesigner *dsg = Designer;
    ShowReport(dsg, FFilter, true, Designer->SelectedReportType);
    close();
}

// --- saved views ---------------------------------------------------------------------------------------

void TFReportingToolPreview::UpdateViewActions()
{
    for (int n = 1; n <= 5; ++n) {
        QAction *a = action(QStringLiteral("actGorunum%1").arg(n));
        // A stored view counts only when it is longer than 10 bytes, the same test GorunumuKaydet
        // uses for its check boxes.
        const bool has = Designer && Designer->Preview(n).size() > 10;
        a->setEnabled(has);
        a->setVisible(has);
    }
}

void TFReportingToolPreview::GorunumuKaydet()
{
    if (!FGridView || !Designer)
        return;
    std::array<QString, 5> captions;
    std::array<bool, 5> has{};
    int focused = 1;
    for (int n = 1; n <= 5; ++n) {
        const QString c = Designer->PreviewCaption(n);
        // A slot without a caption on the copy shows the caption of the caller's definition.
        captions[size_t(n - 1)] = c.isEmpty() && OrgDesigner ? OrgDesigner->PreviewCaption(n) : c;
        has[size_t(n - 1)] = Designer->Preview(n).size() > 10;
        // The slot whose action is checked is focused; with none checked, slot 1 is.
        if (action(QStringLiteral("actGorunum%1").arg(n))->isChecked())
            focused = n;
    }
    TFReportingViews dialog(this);
    dialog.setSlots(captions, has, focused);
    if (forms::ShowModal(&dialog) != forms::mrOk)
        return;
    const int n = dialog.focusedSlot();
    // Cancel or no focused row saves nothing.
    if (n < 1)
        return;
    // The appended text is the section header, a Name line, then the grid print settings as a
    // section; RestoreView skips the first two to reach the settings.
    const QString appended = QString::fromLatin1(kViewSection) + QStringLiteral("\nName=") + viewName(n) +
                             QLatin1Char('\n') + CompPrinter->CompPrinterLink1.settings.toSection();
    const QByteArray bytes = grid::saveViewState(*FGridView->controller(), appended).toUtf8();
    const QString title = viewName(n);
    // Both the working copy and the caller's definition get the view, so a later reload keeps it.
    for (TNorReportDesigner *d : {Designer, OrgDesigner.data()}) {
        if (!d)
            continue;
        d->setPreview(n, bytes);
        d->setPreviewCaption(n, title);
    }
    // Only this slot of the row changes: the other slots and the definition stay as stored.
    db::Connection *list = Designer->CnnList();
    if (list) {
        const QString table = ReportTableName(*list, Designer->FDBName);
        // Only this slot's two columns are updated, keyed by the report's GUID.
        const int rows = list->execute(
            QStringLiteral("UPDATE %1 SET VIEW%2 = %3, VIEW%2_TITLE = :TITLE WHERE GUID = :GUID")
                .arg(table)
                .arg(n)
                .arg(StreamWriteSql(*list, QStringLiteral("VIEW"))),
            {{QStringLiteral("VIEW"), StreamParam(bytes)},
             {QStringLiteral("TITLE"), title},
             {QStringLiteral("GUID"), GuidText(Designer->ReportId())}});
        if (rows == 0) {
            // Not stored yet: the definition is saved whole, with its views.
            TNorReportDesigner *d = OrgDesigner ? OrgDesigner.data() : Designer;
            const bool forPreview = d->FForPreview;
            // FForPreview is set only for this save and then restored to its earlier value.
            d->FForPreview = true;
            d->SaveReport();
            d->FForPreview = forPreview;
        }
    }
    UpdateViewActions();
    // The saved slot becomes the checked one, so the next save focuses it.
    action(QStringLiteral("actGorunum%1").arg(n))->setChecked(true);
}

void TFReportingToolPreview::RestoreView(int Slot, bool Force)
{
    if (!FGridView || !Designer || Slot < 1 || Slot > 5)
        return;
    const QByteArray &bytes = Designer->Preview(Slot);
    // A normal restore needs more than 10 bytes, like UpdateViewActions. Force also accepts a
    // 10-byte state, and 9 bytes or fewer never restore.
    if (bytes.size() <= 9 || (!Force && bytes.size() <= 10))
        return;
    QString appended;
    // A state the grid cannot read leaves both the grid and the print settings unchanged.
    if (!grid::restoreViewState(*FGridView->controller(), QString::fromUtf8(bytes), &appended))
        return;
    const qsizetype at = appended.indexOf(QLatin1String(kViewSection));
    if (at >= 0) {
        QString rest = appended.mid(at);
        const qsizetype next = rest.indexOf(QLatin1String("\n["));
        // The header section is skipped by jumping to the next line that starts with "[". For
        // example, "[PreviewView]\nName=...\n[X]\n..." leaves "[X]\n...". No following section
        // leaves nothing to read.
        rest = next >= 0 ? rest.mid(next + 1) : QString();
        grid::PrintSettings settings = CompPrinter->CompPrinterLink1.settings;
        // Settings are read into a copy and applied only when parsing succeeds.
        if (!rest.isEmpty() && settings.fromSection(rest))
            CompPrinter->CompPrinterLink1.settings = settings;
    }
}

// --- outputs ---------------------------------------------------------------------------------------------

namespace
{
void titled(grid::PrintLink &link, const QString &title)
{
    link.settings.title = title;
}
} // namespace

grid::PrintLink &TFReportingToolPreview::sheetLink()
{
    // The link is built on first use and after any data change, so the returned reference always
    // refers to a live link.
    if (m_sheetStale || !m_sheetLink)
        fillSheet();
    return *m_sheetLink;
}

void TFReportingToolPreview::Onizle()
{
    const QString caption = Designer->ReportCaption();
    if (activePage() == PageGrid) {
        grid::GridPrintLink &link = CompPrinter->CompPrinterLink1;
        // The stored preview design is reloaded into the grid link before each preview, then the
        // current view is attached.
        LoadPreviewDesign(link, *Designer);
        link.setView(FGridView->controller());
        titled(link, caption);
        link.preview(this);
    } else if (activePage() == PageSheet) {
        grid::PrintLink &link = sheetLink();
        titled(link, caption);
        // The band page has nothing to do here; it has its own preview.
        link.preview(this);
    }
}

void TFReportingToolPreview::Yazdir()
{
    const QString caption = Designer->ReportCaption();
    if (activePage() == PageGrid) {
        grid::GridPrintLink &link = CompPrinter->CompPrinterLink1;
        link.setView(FGridView->controller());
        titled(link, caption);
        link.printWithDialog(caption);
    } else if (activePage() == PageSheet) {
        grid::PrintLink &link = sheetLink();
        titled(link, caption);
        link.printWithDialog(caption);
    } else if (frxPreview1->pageCount() > 0) {
        // The band page prints only when prepared pages exist.
        frxPreview1->printWithPrompt({});
    }
}

void TFReportingToolPreview::runPdfExport(const QString &Caption)
{
    const std::optional<QString> path =
        prompt::askSaveFile(QStringLiteral("PDF"), QStringLiteral("PDF (*.pdf)|*.pdf"));
    if (!path)
        return;
    QString file = *path;
    // The ".pdf" suffix is added only when the name has none; "x.txt" stays as it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    if (activePage() == PageGrid) {
        grid::GridPrintLink &link = CompPrinter->CompPrinterLink1;
        LoadPreviewDesign(link, *Designer);
        link.setView(FGridView->controller());
        titled(link, Caption);
        link.exportPdf(file);
    } else if (activePage() == PageSheet) {
        grid::PrintLink &link = sheetLink();
        titled(link, Caption);
        link.exportPdf(file);
    } else {
        // The shared export options are copied, so setting the title here does not change them for
        // other windows.
        report::ExportOptions o = fReportToolDM()->frxPDFExport1;
        o.title = Caption;
        frxPreview1->exportTo(report::ExportFormat::Pdf, file, o);
    }
}

void TFReportingToolPreview::Pdf()
{
    runPdfExport(Designer->ReportCaption());
}

void TFReportingToolPreview::shellOpenLater(const QString &Path)
{
    // The file opens once the export had its time, whether or not the window is still there.
    QTimer::singleShot(ShellOpenDelayMs(), qApp, [Path] {
        nv::guarded([&Path] { forms::OpenDocument(Path); });
    });
}

void TFReportingToolPreview::ExcelGonder()
{
    // Only the grid page exports the grid, and only that export opens the file afterwards.
    if (activePage() == PageGrid) {
        const std::optional<QString> path = prompt::askSaveFile(
            QStringLiteral("Excel'e Gönder"), QStringLiteral("Excel Çalışma Kitabı (*.xlsx)|*.xlsx"));
        if (!path)
            return;
        const QString file = workbookName(*path);
        grid::exportWorkbook(*FGridView->controller(), file);
        shellOpenLater(file);
        return;
    }
    // The embedded preview's pages as a workbook.
    const std::optional<QString> path = prompt::askSaveFile(
        QStringLiteral("Excel'e Gönder"), QStringLiteral("Excel Çalışma Kitabı (*.xlsx)|*.xlsx"));
    if (!path)
        return;
    const QString file = workbookName(*path);
    report::ExportOptions o = fReportToolDM()->frxXLSExport1;
    o.title = Designer->ReportCaption();
    frxPreview1->exportTo(report::ExportFormat::Xlsx, file, o);
}

void TFReportingToolPreview::WebSayfasi()
{
    // Web pages are made only from the grid page; on other pages the button does nothing.
    if (activePage() != PageGrid)
        return;
    const std::optional<QString> path = prompt::askSaveFile(
        QStringLiteral("Web Sayfası"), QStringLiteral("Web Sayfası (*.html)|*.html"));
    if (!path)
        return;
    QString file = *path;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".html");
    grid::exportHtml(*FGridView->controller(), file);
    shellOpenLater(file);
}

void TFReportingToolPreview::SayfaAyarlari()
{
    grid::GridPrintLink &link = CompPrinter->CompPrinterLink1;
    // The page setup works on the grid link with the stored preview design loaded, whatever page
    // is active.
    LoadPreviewDesign(link, *Designer);
    link.setView(FGridView->controller());
    link.pageSetup(this);
}

// --- the band engine's page -------------------------------------------------------------------------------

void TFReportingToolPreview::updateFrActions()
{
    action(QStringLiteral("actOzelTasarim"))
        ->setEnabled(!FBusy && Designer && Designer->FastReportDesign().size() > 10);
    action(QStringLiteral("actDinamikLazer"))->setEnabled(!FBusy);
    action(QStringLiteral("actDinamikNokta"))->setEnabled(!FBusy);
    // Stop is the only action enabled while busy; the three layouts are enabled only while idle.
    action(QStringLiteral("actDurdur"))->setEnabled(FBusy);
}

void TFReportingToolPreview::OzelTasarim()
{
    if (FBusy || Designer->FastReportDesign().size() <= 10)
        return;
    // Any running job is cancelled before the layout changes.
    cancelEngine();
    action(QStringLiteral("actOzelTasarim"))->setChecked(true);
    if (!QAdo->isActive())
        openAdo();
    // The designer prepares its own design into frxPreview1, the preview it was given in
    // ShowReport.
    Designer->PreviewAsFastReport();
}

void TFReportingToolPreview::Dinamik(int Type)
{
    if (FBusy)
        return;
    cancelEngine();
    // The old pages are cleared before the layout is rebuilt, so a failed prepare leaves the page
    // empty.
    frxPreview1->clear();
    action(Type == frDotMatrix ? QStringLiteral("actDinamikNokta") : QStringLiteral("actDinamikLazer"))
        ->setChecked(true);
    if (!QAdo->isActive())
        openAdo();
    TfReportToolDM *dm = fReportToolDM();
    // The shared module builds the layout from this window's grid view and its current print
    // settings.
    dm->DBG = FGridView;
    dm->CompPrinter.CompPrinterLink1.settings = CompPrinter->CompPrinterLink1.settings;
    dm->ACreateFRDesingExecute(Designer, Type, false);
    // Static texts (not data fields) are shown in the user's language.
    for (report::TextObject *t : dm->frx.report().textObjects()) {
        // Texts with '[' contain data fields and stay as they are; empty texts are skipped.
        if (t->text.isEmpty() || t->text.contains(u'['))
            continue;
        QString s = t->text.trimmed();
        s.remove(u'\r');
        // Line breaks are removed before translation, so "Line one\r\nLine two" is looked up as
        // "Line oneLine two".
        s.remove(u'\n');
        t->text = lang::Tr(s);
    }
    const QByteArray xml = report::reportToXml(dm->frx.report());
    // The layout is copied as XML into the window's own band report, which is what frxPreview1
    // prepares.
    report::reportFromXml(m_frx->report(), xml, Designer->ReportCaption());
    m_frx->report().dataSourceNames = {QString::fromLatin1(MasterDataSetName)};
    m_frx->bindSource(QString::fromLatin1(MasterDataSetName), Designer->FRDataSet());
    // A cancelled prepare shows no error; any other failure shows the engine's text.
    if (!frxPreview1->prepare(m_frx->engine()) && !m_frx->engine().wasCancelled())
        prompt::show(prompt::Kind::Error, m_frx->engine().errorText());
}

void TFReportingToolPreview::Durdur()
{
    cancelEngine();
}

void TFReportingToolPreview::MailGonder()
{
    if (frxPreview1->pageCount() == 0 || !m_tempDir)
        m_tempDir = m_tempDir ? std::move(m_tempDir) : std::make_unique<QTemporaryDir>();
    // Mail is sent only when the band page has prepared pages.
    if (frxPreview1->pageCount() == 0)
        return;
    // The PDF goes into the window's temporary directory under a fixed name, so each mail
    // overwrites the previous file.
    const QString file = m_tempDir->filePath(QStringLiteral("Rapor.pdf"));
    report::ExportOptions o = fReportToolDM()->frxPDFExport1;
    o.title = Designer->ReportCaption();
    frxPreview1->exportTo(report::ExportFormat::Pdf, file, o);
    const output::MailExportFields &m = fReportToolDM()->frxMailExport1;
    QStringList to;
    // A value of "." in the shared mail settings means no address; the same holds for the message.
    if (m.address != QLatin1String("."))
        to << m.address;
    output::SendMailMapi(output::MailExportSubject(m.subject, Designer->ReportCaption()),
                         m.message != QLatin1String(".") ? m.message : QString(), file, to, {}, {});
}

void TFReportingToolPreview::onProgressStart()
{
    // FBusy set here is what blocks closing, filtering and new layouts until onProgressStop.
    FBusy = true;
    SBar->setPanelVisible(1, true);
    frxProgress->setValue(0);
    updateFrActions();
}

void TFReportingToolPreview::onProgress(int Work, int Position, int Max)
{
    // The maximum never drops below the position, so the bar never overflows.
    frxProgress->setMaximum(std::max(Max, Position));
    frxProgress->setValue(Position);
    switch (report::ReportPreview::Work(Work)) {
    case report::ReportPreview::Work::Preparing:
        SBar->setPanelText(0, QStringLiteral("Hazırlanıyor..."));
        break;
    case report::ReportPreview::Work::Exporting:
        SBar->setPanelText(0, QStringLiteral("Dışa Aktarılıyor..."));
        break;
    case report::ReportPreview::Work::Printing:
        SBar->setPanelText(0, QStringLiteral("Yazdırılıyor..."));
        break;
    }
}

void TFReportingToolPreview::onProgressStop()
{
    // During destruction only the busy flag is cleared, and the deferred deletion is requested
    // again if event() swallowed one.
    if (isBeingDestroyed()) {
        // A job stopped by the free: nothing more is shown, the window goes now.
        FBusy = false;
        if (std::exchange(m_deleteWhenIdle, false))
            deleteLater();
        return;
    }
    SBar->setPanelVisible(1, false);
    SBar->setPanelText(0, QString::asprintf("Hazır - %d / %d", frxPreview1->currentPage(),
                                            frxPreview1->pageCount()));
    FBusy = false;
    updateFrActions();
    // The close is queued so it runs after the stop signal has returned and FBusy is already
    // clear.
    if (m_closeWhenIdle)
        QTimer::singleShot(0, this, [this] { close(); });
}

void TFReportingToolPreview::ZoomComboChanged(const QString &Text)
{
    if (Text == QStringLiteral("Sayfa Genişliği")) {
        frxPreview1->setZoomMode(report::ReportPreview::ZoomMode::PageWidth);
    } else if (Text == QLatin1String("Tam Sayfa")) {
        frxPreview1->setZoomMode(report::ReportPreview::ZoomMode::WholePage);
    } else {
        // Percent signs and spaces are stripped: "150 %" gives 150, which means zoom 1.5.
        QString s = Text;
        s.remove(u'%');
        s.remove(u' ');
        bool ok = false;
        const double percent = s.toDouble(&ok);
        // Text that is not a number, or a value of zero or less, is ignored, and the combo keeps
        // what was typed.
        if (!ok || percent <= 0)
            return;
        frxPreview1->setZoom(percent / 100.0);
    }
    // Written back once the combo finished its own change.
    QMetaObject::invokeMethod(this, &TFReportingToolPreview::WriteZoomBack, Qt::QueuedConnection);
}

void TFReportingToolPreview::WriteZoomBack()
{
    // For example, a zoom of 1.237 shows as "124%".
    cmbZoom->setText(QString::number(std::lround(frxPreview1->zoom() * 100)) + u'%');
}

// --- the spreadsheet page -----------------------------------------------------------------------------------

QString TFReportingToolPreview::SheetFileName() const
{
    // There is no name until the temporary directory and the designer exist.
    if (!m_tempDir || !Designer)
        return {};
    QString guid = GuidText(Designer->ReportId());
    guid.remove(u'{');
    guid.remove(u'}');
    // Braces are removed from the GUID; a report without a GUID text uses "Rapor.xlsx".
    return m_tempDir->filePath((guid.isEmpty() ? QStringLiteral("Rapor") : guid) +
                               QStringLiteral(".xlsx"));
}

void TFReportingToolPreview::fillSheet()
{
    if (!FGridView)
        return;
    if (!m_tempDir)
        m_tempDir = std::make_unique<QTemporaryDir>();
    grid::GridController *c = FGridView->controller();
    // A background fetch is waited out first, so the sheet holds every row rather than only those
    // loaded so far.
    if (db::DataSet *ds = c->dataSet(); ds && ds->fetching())
        ds->waitForFetched();
    const QList<grid::ExportColumn> columns = grid::exportColumns(*c);
    m_sheetModel->clear();
    m_sheetModel->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const grid::ExportColumn &col : columns)
        captions << col.caption;
    m_sheetModel->setHorizontalHeaderLabels(captions);
    grid::walkExport(*c, {}, [this](const grid::ExportRow &row) {
        QList<QStandardItem *> items;
        // A group row becomes a single bold cell in the first column, holding its caption.
        if (row.kind == grid::ExportRow::Kind::Group) {
            auto *item = new QStandardItem(row.caption);
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            items << item;
        } else {
            for (const grid::ExportCell &cell : row.cells) {
                auto *item = new QStandardItem(cell.text);
                if (cell.value.typeId() == QMetaType::Double || cell.value.typeId() == QMetaType::Int ||
                    cell.value.typeId() == QMetaType::LongLong)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // Rows other than records, such as summaries, are shown in bold.
                if (row.kind != grid::ExportRow::Kind::Record) {
                    QFont f = item->font();
                    f.setBold(true);
                    item->setFont(f);
                }
                items << item;
            }
        }
        m_sheetModel->appendRow(items);
    });
    // The same rows are also written as a workbook into the temporary directory, under
    // SheetFileName.
    if (m_tempDir->isValid())
        grid::exportWorkbook(*c, SheetFileName());
    // A new print link is built over the refilled model and takes the third printer link's
    // settings.
    m_sheetLink = std::make_unique<grid::TablePrintLink>(m_sheetModel);
    m_sheetLink->settings = CompPrinter->CompPrinterLink3.settings;
    m_sheetStale = false;
}

void TFReportingToolPreview::ReloadSheet()
{
    fillSheet();
}

void TFReportingToolPreview::SaveSheet()
{
    const std::optional<QString> path = prompt::askSaveFile(
        QStringLiteral("Kaydet"), QStringLiteral("MS Excel 2007-2013|*.xlsx|MS Excel 97-2003|*.xls"));
    if (!path)
        return;
    QString file = *path;
    // A ".bin" name is kept; any other suffix, including ".xls" from the second filter, becomes
    // ".xlsx".
    if (QFileInfo(file).suffix().compare(QLatin1String("bin"), Qt::CaseInsensitive) != 0)
        file = workbookName(file);
    // An existing file is replaced only when the question is answered Yes.
    if (QFileInfo::exists(file)
        && prompt::show(prompt::Kind::Question,
                        QFileInfo(file).fileName() + QStringLiteral(" zaten var.\nDeğiştirmek istiyor musunuz?"))
               != prompt::Answer::Yes)
        return;
    if (m_sheetStale || SheetFileName().isEmpty() || !QFileInfo::exists(SheetFileName()))
        fillSheet();
    // The chosen file is written from the grid itself, not copied from the temporary workbook.
    grid::exportWorkbook(*FGridView->controller(), file);
}

// --- the hook ----------------------------------------------------------------------------------------------

void InstallPreviewHooks()
{
    // The installed hook drops the returned window; the window frees itself when closed.
    reportingHooks().PreviewShowReport = [](TNorReportDesigner *&Designer, TfrmFilter *Filter,
                                            bool ReloadCopy, int ReportType) {
        TFReportingToolPreview::ShowReport(Designer, Filter, ReloadCopy, ReportType);
    };
}

} // namespace nv::reporting
