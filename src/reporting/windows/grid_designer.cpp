// TfrmDesign: the grid designer frame over one report definition.
#include "reporting/windows/grid_designer.h"

#include "core/text/central_server.h"
#include "core/data/fsdm.h"
#include "core/text/report_connection.h"
#include "forms/base/actions.h"
#include "forms/prompts/look_and_feel.h"
#include "forms/prompts/message_box.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/server_mode_dataset.h"
#include "platform/error.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"
#include "platform/ui/property_grid.h"
#include "platform/ui/sql_memo.h"
#include "reporting/routines/report_sql.h"
#include "reporting/routines/report_sql_internal.h"
#include "reporting/definitions/report_tables.h"
#include "reporting/definitions/report_tool_dm.h"
#include "reporting/definitions/reporting_hooks.h"
#include "reporting/windows/table_wizard.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace nv::reporting
{

using grid::GridColumn;
using grid::GridController;
using grid::SummaryPosition;
using ui::PropertyEditor;
using ui::PropertyRow;

namespace
{

using internal::kCheckBoxClass;
using internal::kCurrencyClass;
using internal::kDateClass;
using internal::kLookupClass;
using internal::kTextClass;
// Marks clipboard text written by doCopySettings. updatePaste and doPaste accept only text that
// starts with it, and doPaste's mid(12) skips its 12 characters to reach the guid.
const QLatin1String kCopyPrefix("~copyReport:");

// yes() and no() are the two values of the yes/no property rows. applyRow compares the edited text
// with yes(), so any other text counts as no.
QString yes() { return QStringLiteral("Evet"); }
QString no() { return QStringLiteral("Hayır"); }

// Editor class names match in any letter case, so a stored class written differently still selects
// the same rows and rules.
bool sameClass(const QString &a, QLatin1String b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The rows of each summary position: the category's caption after the column's name, the kind
// row and the format row.
struct SummaryRowNames {
    const char *category;
    const char *kind;
    const char *format;
};
// Indexed by summary position. PreparePopup maps the footer to 0 and the group footer to 1.
// ShowSummaryRows and propertyValueChanged walk all three positions and find rows by these
// captions.
constexpr SummaryRowNames summaryRowNames[3] = {
    {" Dip Toplam", "DipHesaplama", "DipFormat"},
    {" Grup Dip Toplam", "GrupDipHesaplama", "GrupDipFormat"},
    {" Grup Toplam", "GrupHesaplama", "GrupFormat"},
};

// The rows ShowColumnTypeRows puts under "Tip".
const char *const typeRowNames[] = {"Hizalama", "GörüntüBiçimi", "Tür", "Sorgu", "AnahtarAlan",
                                    "ListelenecekAlan"};

// Captions are decoded as UTF-8, so Turkish letters survive. Every caption comparison in this file
// builds both sides through u8.
QString u8(const char *text) { return QString::fromUtf8(text); }

// Values run 0 to 5 in list order: 0 is none, 1 sum, 2 minimum, 3 maximum, 4 count and 5 average.
// This is the numbering of the footer menu tags and the range SetSummaryKind accepts.
QList<ui::ImageComboItem> summaryKindItems()
{
    QList<ui::ImageComboItem> items;
    int kind = 0;
    for (const char *name : {"Yok", "Toplam", "En Az", "En Çok", "Adet", "Ortalama"})
        items.append({u8(name), kind++});
    return items;
}

QList<ui::ImageComboItem> alignmentItems()
{
    // The stored ordinals do not follow list order. For example, choosing "Ortalı" stores 2, which
    // alignmentOf turns into AlignHCenter.
    return {{u8("SolaDayalı"), 0}, {u8("Ortalı"), 2}, {u8("SağaDayalı"), 1}};
}

Qt::Alignment alignmentOf(int ordinal)
{
    // Any ordinal other than 1 or 2, including out-of-range ones, gives left alignment. Vertical
    // centring is always added.
    return (ordinal == 1 ? Qt::AlignRight : ordinal == 2 ? Qt::AlignHCenter : Qt::AlignLeft) |
           Qt::AlignVCenter;
}

// The index of the column's own summary item at a position; -1 when it has none.
int summaryIndex(const GridColumn *col, int position)
{
    // Items are matched by field name in any letter case, and the first match wins.
    const QList<grid::SummaryItem> &items =
        col->controller()->summary()->items(SummaryPosition(position));
    for (int i = 0; i < items.size(); ++i)
        if (items[i].fieldName.compare(col->fieldName(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int columnKind(const GridColumn *col, int position)
{
    const int i = summaryIndex(col, position);
    // A column with no item at this position reports kind 0, the same value as an explicit "Yok".
    return i < 0 ? 0
                 : int(col->controller()->summary()->items(SummaryPosition(position))[i].kind);
}

QString columnFormat(const GridColumn *col, int position)
{
    const int i = summaryIndex(col, position);
    // An empty format is returned when the column has no item here.
    return i < 0 ? QString()
                 : col->controller()->summary()->items(SummaryPosition(position))[i].format;
}

void setColumnSummary(GridColumn *col, int position, int kind, const QString &format)
{
    // Kind 0 removes the column's item if it has one. Otherwise the kind and format are written
    // into a new item or into the existing one, and the whole list is written back. For example,
    // kind 3 on a column with no item adds {field, 3, format}.
    grid::GridSummary *summary = col->controller()->summary();
    const auto pos = SummaryPosition(position);
    const int i = summaryIndex(col, position);
    if (kind == 0) {
        if (i >= 0)
            summary->removeItem(pos, i);
        return;
    }
    QList<grid::SummaryItem> items = summary->items(pos);
    if (i < 0) {
        summary->addItem(pos, {col->fieldName(), grid::SummaryKind(kind), format});
        return;
    }
    items[i].kind = grid::SummaryKind(kind);
    items[i].format = format;
    summary->setItems(pos, items);
}

bool isCurrencyColumn(const GridColumn *col)
{
    // An explicit currency class always counts. With no class at all, an integer or float field
    // counts too. Any other explicit class, such as date, wins over the field type.
    if (sameClass(col->properties().className, kCurrencyClass))
        return true;
    const db::Field *f = col->field();
    return col->properties().className.isEmpty() && f &&
           (db::isIntegerKind(f->dataType()) || db::isFloatKind(f->dataType()));
}

bool isDateColumn(const GridColumn *col)
{
    // Same rule as isCurrencyColumn, for dates.
    if (sameClass(col->properties().className, kDateClass))
        return true;
    const db::Field *f = col->field();
    return col->properties().className.isEmpty() && f && db::isDateKind(f->dataType());
}

// A check box shows no grey state; on an integer field it writes "1" and "0".
void hookEditor(GridColumn *col)
{
    // Works on a copy of the properties and writes it back with the column's current list source,
    // so that source is passed through unchanged.
    grid::EditorProperties p = col->properties();
    if (!sameClass(p.className, kCheckBoxClass))
        return;
    p.allowGrayed = false;
    const db::Field *f = col->field();
    // Only integer fields get "1" and "0"; other fields keep the editor's own checked and
    // unchecked values.
    if (f && db::isIntegerKind(f->dataType())) {
        p.valueChecked = QStringLiteral("1");
        p.valueUnchecked = QStringLiteral("0");
    }
    col->setProperties(p, col->listSource());
}

// The selection colours of the look and feel: the skin's when skins are on, else the
// application's.
QPalette selectionPalette()
{
    const forms::SkinController &skin = forms::lookAndFeel().dxSkinC;
    // The native style turns the skin palette off even while skins are on.
    return skin.UseSkins && !skin.NativeStyle ? forms::SkinPalette(skin.SkinName)
                                              : QApplication::palette();
}

QString clipboardText()
{
    const QClipboard *cb = QGuiApplication::clipboard();
    // A null clipboard reads as empty text, which disables paste.
    return cb ? cb->text() : QString();
}

void setClipboardText(const QString &text)
{
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->setText(text);
}

QString quotedLiteral(const QString &text)
{
    // Every single quote is doubled before wrapping. For example, ab'c becomes 'ab''c'.
    QString s = text;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

} // namespace

// --- the clone statement -----------------------------------------------------------------------

QString CloneReportStatement(const QString &DatabaseName, const db::Connection &Cnn)
{
    // Builds an INSERT ... SELECT that copies one row of the report table into the same table.
    // Each listed column reads itself, except GUID and TITLE, which come from parameters, and
    // RPRNAME, which becomes NULL. The casts give the two parameters a declared type and length
    // inside the select list.
    const QString table = ReportTableName(Cnn, DatabaseName);
    static const char *const columns[] = {
        "GUID",        "KULLANICI_ID", "SOL",         "UST",         "GENISLIK",
        "YUKSEKLIK",   "BASLIK",       "MESAJ",       "SILINDI",     "RENK",
        "GORUNURLUK",  "YENI_MI",      "TARIH",       "FIRMAID",     "STAKIPID",
        "REPORTTYPE",  "MODULEID",     "TITLE",       "SQL",         "GRIDDESIGN",
        "FRDESIGN",    "PAGEDESIGN",   "STYLESNAME",  "DEFAULTFORMAT", "PARENTID",
        "VIEW1",       "VIEW2",        "VIEW3",       "VIEW4",       "VIEW5",
        "ORDERNO",     "VIEW1_TITLE",  "VIEW2_TITLE", "VIEW3_TITLE", "VIEW4_TITLE",
        "VIEW5_TITLE", "PIVOTDESIGN",  "PIVOT_VIEW1", "PIVOT_VIEW2", "PIVOT_VIEW3",
        "PIVOT_VIEW4", "PIVOT_VIEW5",  "MASTERGUID",  "KEYFIELDS",   "RPRNAME"};
    QStringList names, values;
    for (const char *c : columns) {
        const QString name = QLatin1String(c);
        names << name;
        // For example, the column list starts "GUID, KULLANICI_ID" and the select list starts
        // "CAST(:NEWGUID AS VARCHAR(40)), KULLANICI_ID".
        if (name == QLatin1String("GUID"))
            values << QStringLiteral("CAST(:NEWGUID AS VARCHAR(40))");
        else if (name == QLatin1String("TITLE"))
            values << QStringLiteral("CAST(:TITLE AS VARCHAR(255))");
        else if (name == QLatin1String("RPRNAME"))
            values << QStringLiteral("NULL");
        else
            values << name;
    }
    // The source row is found with UPPER on both sides, so the guid's letter case does not matter.
    // When no row matches, nothing is inserted and no error is raised here.
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE UPPER(GUID) = "
                          "UPPER(:SOURCEGUID)")
        .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

void CloneReportRow(db::Connection &Cnn, const QString &DatabaseName, const QUuid &SourceGuid,
                    const QUuid &NewGuid, const QString &Title)
{
    // Opens the connection on demand. Both guids are passed as GuidText strings, the form the GUID
    // column is compared against.
    if (!Cnn.isOpen())
        Cnn.open();
    Cnn.execute(CloneReportStatement(DatabaseName, Cnn),
                {{QStringLiteral("NEWGUID"), GuidText(NewGuid)},
                 {QStringLiteral("TITLE"), Title},
                 {QStringLiteral("SOURCEGUID"), GuidText(SourceGuid)}});
}

// --- the grid level --------------------------------------------------------------------------

TDesignGrid::TDesignGrid(QWidget *parent) : QWidget(parent), m_navigator(new grid::GridNavigator(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The navigator starts alone in the layout; setView puts each view above it at index 0.
    layout->addWidget(m_navigator);
}

void TDesignGrid::setView(grid::TableView *view)
{
    // Setting the same view again is a no-op. Removing the old view from the layout does not
    // delete it; freeing stays with freeGridView.
    if (m_view == view)
        return;
    if (m_view)
        layout()->removeWidget(m_view);
    m_view = view;
    // The navigator follows the new view's controller, or drives nothing when the view is cleared.
    m_navigator->setController(view ? view->controller() : nullptr);
    if (!view)
        return;
    view->setParent(this);
    // Stretch 1 gives the view the spare height while the navigator keeps its own height.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, view, 1);
    view->show();
}

// --- the frame ---------------------------------------------------------------------------------

TfrmDesign::TfrmDesign(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmDesign"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    outer->addWidget(Splitter1);

    FMemo = new ui::SqlMemo(Splitter1);
    FMemo->setObjectName(QStringLiteral("FMemo"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    FMemo->setFont(courier);

    auto *lower = new QWidget(Splitter1);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    txtReportTitle = new QLineEdit(lower);
    txtReportTitle->setObjectName(QStringLiteral("txtReportTitle"));
    txtReportTitle->setAlignment(Qt::AlignCenter);
    txtReportTitle->setFont(QFont(QStringLiteral("Tahoma"), 10, QFont::Bold));
    lowerLayout->addWidget(txtReportTitle);

    DPage = new QTabWidget(lower);
    DPage->setObjectName(QStringLiteral("DPage"));
    lowerLayout->addWidget(DPage, 1);
    tsListe = new QWidget(DPage);
    tsListe->setObjectName(QStringLiteral("tsListe"));
    DPage->addTab(tsListe, QStringLiteral("Liste"));
    auto *pageLayout = new QHBoxLayout(tsListe);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *pageSplitter = new QSplitter(Qt::Horizontal, tsListe);
    pageSplitter->setObjectName(QStringLiteral("Splitter2"));
    pageLayout->addWidget(pageSplitter);

    cxGrid1 = new TDesignGrid(pageSplitter);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));

    pnlRight = new QFrame(pageSplitter);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto *right = new QGridLayout(pnlRight);
    right->setContentsMargins(2, 2, 2, 2);
    lblKeyFields = new QLabel(QStringLiteral("Anahtar Alan"), pnlRight);
    cbKeyFields = new QComboBox(pnlRight);
    cbKeyFields->setObjectName(QStringLiteral("cbKeyFields"));
    cbKeyFields->setEditable(true);
    lblKeyFields->setBuddy(cbKeyFields);
    lblReportId = new QLabel(QStringLiteral("Rapor Id"), pnlRight);
    txtReportId = new grid::ButtonEdit(pnlRight);
    txtReportId->setObjectName(QStringLiteral("txtReportId"));
    txtReportId->setReadOnly(true);
    txtReportId->addButton(QStringLiteral("..."));
    lblReportId->setBuddy(txtReportId);
    cxVerticalGrid1 = new ui::PropertyGrid(pnlRight);
    cxVerticalGrid1->setObjectName(QStringLiteral("cxVerticalGrid1"));
    cxVerticalGrid1->setRowHeaderWidth(82);
    right->addWidget(lblKeyFields, 0, 0);
    right->addWidget(cbKeyFields, 0, 1);
    right->addWidget(lblReportId, 1, 0);
    right->addWidget(txtReportId, 1, 1);
    right->addWidget(cxVerticalGrid1, 2, 0, 1, 2);
    // The grid takes three parts of the width to the property panel's one, and the SQL memo one
    // part of the height to the lower area's three.
    pageSplitter->setStretchFactor(0, 3);
    pageSplitter->setStretchFactor(1, 1);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 3);

    // The server-mode dataset behind the grid. Load and ExecuteQuery set its connection and
    // command, and it is closed before the view is freed.
    Q = new db::ServerModeDataSet(this);
    Q->setObjectName(QStringLiteral("Q"));

    // The template every view takes.
    repGridDefault = new grid::GridControl(this);
    // Never shown. SetupGridView copies its view settings and navigator state onto each new view,
    // so defaults live in one place.
    repGridDefault->setObjectName(QStringLiteral("repGridDefault"));
    repGridDefault->hide();
    {
        GridController *t = repGridDefault->view()->controller();
        ApplyReportViewDefaults(t);
        ApplyReportNavigatorDefaults(repGridDefault->navigator());
    }

    // Offered in the display-format row and the summary-format rows: the currency list for
    // currency columns, the date list for date columns.
    repCurrFormat = QStringList{u8("#,##0.00"), u8("#,##0.00(A);#,##0.00(B);''"),
                                u8("#,##0.00 ;-#,##0.00 ;''"), u8("#,##0.00 TL;-#,##0.00 TL; "),
                                u8("###0")};
    repDateFormat = QStringList{u8("dd.MM.yyyy"),         u8("dd.MM.yy"),
                                u8("dd.MMM.yyyy"),        u8("dd.MMMM.yyyy, ddd"),
                                u8("dd.MMMM.yyyy, dddd"), u8("yyyy-MM-dd")};
    // Index 1 means date and time. ShowColumnTypeRows and applyRow compare with this entry, so
    // only its exact text sets dateAndTime.
    repDateKind = QStringList{u8("ckTarih"), u8("ckTarihSaat")};

    // Pop-up menus of the grid.
    popFooter = new QMenu(this);
    popFooter->setObjectName(QStringLiteral("popFooter"));
    popFooterGroup = new QActionGroup(popFooter);
    // Exclusive, so exactly one kind is checked; PreparePopup checks the action whose data equals
    // the kind already in the footer.
    popFooterGroup->setExclusive(true);
    // The tag is stored as the action's data for PreparePopup and captured for footerChosen, which
    // applies it as the summary kind.
    auto footerItem = [&](const char *name, const char *caption, int tag) {
        QAction *a = popFooter->addAction(u8(caption));
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        a->setData(tag);
        popFooterGroup->addAction(a);
        connect(a, &QAction::triggered, this, guard([this, tag](bool) { footerChosen(tag); }));
        return a;
    };
    mnuToplam = footerItem("mnuToplam", "Toplam", 1);
    mnuEnAz = footerItem("mnuEnAz", "En Az", 2);
    mnuEnFazla = footerItem("mnuEnFazla", "En Fazla", 3);
    mnuAdet = footerItem("mnuAdet", "Adet", 4);
    mnuOrtalama = footerItem("mnuOrtalama", "Ortalama", 5);
    popFooter->addSeparator();
    mnuYok = footerItem("mnuYok", "Yok", 0);

    popContent = new QMenu(this);
    popContent->setObjectName(QStringLiteral("popContent"));
    mnuCopySettings = popContent->addAction(u8("Tüm Ayarlamaları Kopyala"));
    mnuCopySettings->setObjectName(QStringLiteral("mnuCopySettings"));
    connect(mnuCopySettings, &QAction::triggered, this, guard([this](bool) { doCopySettings(); }));
    mnuPaste = popContent->addAction(u8("Yapıştır"));
    mnuPaste->setObjectName(QStringLiteral("mnuPaste"));
    connect(mnuPaste, &QAction::triggered, this, guard([this](bool) { doPaste(); }));
    // Paste is re-checked each time the menu opens, because the clipboard can change between
    // openings.
    connect(popContent, &QMenu::aboutToShow, this, guard([this] { updatePaste(); }));

    buildActions();

    // Handlers of the editors.
    connect(FMemo, &QPlainTextEdit::textChanged, this, guard([this] {
                // FLoading stops Load's own setText calls from writing the values just read back
                // into the designer.
                if (FDesigner && !FLoading)
                    FDesigner->SetReportSql(FMemo->text());
            }));
    connect(txtReportTitle, &QLineEdit::textChanged, this, guard([this](const QString &text) {
                if (FDesigner && !FLoading)
                    FDesigner->setReportCaption(text);
            }));
    connect(cbKeyFields, &QComboBox::currentTextChanged, this,
            guard([this](const QString &text) {
                // ExecuteQuery refills this combo with FLoading set, so the refill does not
                // overwrite the designer's KeyFields.
                if (FDesigner && !FLoading)
                    FDesigner->setKeyFields(text);
            }));
    connect(txtReportId, &grid::ButtonEdit::buttonClicked, this,
            guard([this](int) { doCopyReportId(); }));
    connect(cxVerticalGrid1, &ui::PropertyGrid::valueChanged, this,
            guard([this](ui::PropertyRow *row) { propertyValueChanged(row); }));
    connect(cxVerticalGrid1, &ui::PropertyGrid::ellipsisClicked, this,
            guard([this](ui::PropertyRow *row) {
                // Only the "Sorgu" row's ellipsis acts, and it prepares the lookup of the focused
                // column.
                if (row->caption() != QLatin1String("Sorgu") || !FDesigner || !FGridView)
                    return;
                if (GridColumn *col = FGridView->controller()->focusedColumn())
                    PrepareLookupColumn(col, *FDesigner);
            }));
}

TfrmDesign::~TfrmDesign()
{
    // FDestroying is set first, so property-grid rebuilds triggered during teardown return early.
    // Q is closed before the view that reads it is freed.
    FDestroying = true;
    if (Q)
        Q->close();
    freeGridView();
}

void TfrmDesign::buildActions()
{
    ActionList1 = new forms::TActionList(this);
    auto add = [&](const char *name, const char *caption, std::function<void()> run) {
        forms::TAction *a = ActionList1->add(QLatin1String(name), u8(caption), {}, std::move(run));
        // Every action gets updateAction as its update handler, so all enabling rules live in one
        // method.
        a->OnUpdate = [this](forms::TAction &action) { updateAction(action); };
        return a;
    };
    AExecuteQuery = add("AExecuteQuery", "Çalıştır", [this] { ExecuteQuery(); });
    AHideAllColumns = add("AHideAllColumns", "Tüm Sütunları Gizle", [this] {
        if (FGridView)
            FGridView->controller()->hideAllColumns();
    });
    AShowAllColumns = add("AShowAllColumns", "Tüm Sütunları Göster", [this] {
        if (FGridView)
            FGridView->controller()->showAllColumns();
    });
    AFocusPreColumn = add("AFocusPreColumn", "Önceki Sütun", [this] { focusColumn(-1); });
    AFocusNextColumn = add("AFocusNextColumn", "Sonraki Sütun", [this] { focusColumn(1); });
    AMoveColumnLeft = add("AMoveColumnLeft", "Sola Taşı", [this] { moveColumn(-1); });
    AMoveColumnRight = add("AMoveColumnRight", "Sağa Taşı", [this] { moveColumn(1); });
    ASaveReport = add("ASaveReport", "Kaydet", [this] { doSaveReport(); });
    AResetColumns = add("AResetColumns", "Sütunları Sıfırla", [this] { doResetColumns(); });
    ASqlWizard = add("ASqlWizard", "Sql Sihirbazı", [this] { doSqlWizard(); });
    ABestFitAllColumns = add("ABestFitAllColumns", "En Uygun Genişlik", [this] {
        if (!FGridView)
            return;
        FGridView->controller()->bestFitAll();
        markChanged();
    });
    AShowAsFR = add("AShowAsFR", "FastReport Olarak Göster", [this] { doShowAsFR(); });
    ACreateFRDesing = add("ACreateFRDesing",
                          "Varsayılan FastReport Tasarımını Lazer Formatta Oluştur",
                          [this] { doCreateFR(frLaser); });
    ACreateFRDesingDM = add("ACreateFRDesingDM",
                            "Varsayılan FastReport Tasarımını Nokta Vuruşlu Formatta Oluştur",
                            [this] { doCreateFR(frDotMatrix); });
    ADesignFR = add("ADesignFR", "FastReport Tasarımını Aç...", [this] { doDesignFR(); });
    AClearFRDesign = add("AClearFRDesign", "FastReport Tasarımını Temizle", [this] { doClearFR(); });
    APageSetup = add("APageSetup", "Sayfa Ayarları", [this] { doPageSetup(); });
    AShowGridPreview = add("AShowGridPreview", "Önizle", [this] { doGridPreview(); });
    ASaveToServer = add("ASaveToServer", "Sunucuya Gönder", [this] {
        if (FDesigner)
            FDesigner->SaveReportToKesraServer();
    });
    AOpenRpr = add("AOpenRpr", "Rpr Dosyası Aç...", [this] { doOpenRpr(); });
    AShowReport = add("AShowReport", "Raporu Göster", [this] {
        if (FDesigner && reportingHooks().ShowReport)
            reportingHooks().ShowReport(GuidText(FDesigner->ReportId()), FDesigner->Cnn(),
                                        FDesigner->CnnList());
    });
    AUpdateFromServer = add("AUpdateFromServer", "Sunucudan Güncelle",
                            [this] { doUpdateFromServer(); });
    ACloneReport = add("ACloneReport", "Çoğalt", [this] { doCloneReport(); });
    // These two actions run nothing. ShowColumnProperties and propertyValueChanged use them as
    // captions, and updateAction leaves their enabled state alone.
    AColCaption = add("AColCaption", "", {});
    AColFilterCaption = add("AColFilterCaption", "Tip Ata", {});
}

void TfrmDesign::updateAction(forms::TAction &a)
{
    const bool loaded = FDesigner != nullptr;
    // The stored FastReport layout's size gates the layout actions. Creation is allowed below 10
    // bytes, and design and clear need at least one byte. For example, a 5-byte layout enables all
    // four.
    const qsizetype layout = loaded ? FDesigner->FastReportDesign().size() : 0;
    if (&a == ASaveReport)
        a.setEnabled(loaded && FDesigner->isDesigned());
    else if (&a == ACreateFRDesing || &a == ACreateFRDesingDM)
        a.setEnabled(loaded && layout < 10);
    else if (&a == ADesignFR || &a == AClearFRDesign)
        a.setEnabled(loaded && layout > 0);
    else if (&a == AColCaption || &a == AColFilterCaption)
        return;
    else
        a.setEnabled(loaded);
}

void TfrmDesign::UpdateActions()
{
    ActionList1->UpdateActions();
}

QList<QPair<QString, QString>> TfrmDesign::TypeItems()
{
    return {{QString(), QString()},
            {u8("Sayı"), kCurrencyClass},
            {u8("Tarih"), kDateClass},
            {u8("Açılan Liste"), kLookupClass},
            {u8("İşaret Kutusu"), kCheckBoxClass},
            {u8("Metin"), kTextClass}};
}

void TfrmDesign::markChanged()
{
    // Every edit funnels through here to flag the definition as designed, which enables
    // ASaveReport. Without a designer it does nothing.
    if (FDesigner)
        FDesigner->SetDesigned(true);
}

// --- loading -------------------------------------------------------------------------------

void TfrmDesign::freeGridView()
{
    if (!FGridView)
        return;
    // The view is detached from the container and the navigator, and loses its popup and event
    // filter, before it is freed. The selection is cleared because it holds the freed columns.
    cxGrid1->setView(nullptr);
    FGridView->controller()->setPopupMenu(nullptr);
    FGridView->removeEventFilter(this);
    FreeGridView(FGridView);
    FSelectedCells.clear();
}

void TfrmDesign::Load(TNorReportDesigner *ADesigner)
{
    // 1.
    FLoading = true;
    FSelectedCells.clear();
    FDesigner = ADesigner;
    // An owned designer survives only while it is the one being loaded. doOpenRpr's designer lives
    // through its own Load but is released when another designer is loaded.
    if (m_ownDesigner && m_ownDesigner.get() != ADesigner)
        m_ownDesigner.reset();
    // The guard runs on every exit, including the null-designer return and exceptions from
    // ExecuteQuery, so FLoading always ends false and the properties are rebuilt.
    const auto finish = qScopeGuard([this] {
        // 4.
        FLoading = false;
        ShowColumnProperties();
    });
    // 2.
    freeGridView();
    Q->close();
    // With no designer, the editors are emptied and no view is created.
    if (!FDesigner) {
        FMemo->setText(QString());
        txtReportTitle->clear();
        txtReportId->clear();
        return;
    }
    FMemo->setText(FDesigner->ReportSqlText());
    txtReportTitle->setText(FDesigner->ReportCaption());
    txtReportId->setText(GuidText(FDesigner->ReportId()));
    // The connection is set before the view is created on Q; it is null when the designer has
    // none.
    Q->setConnection(FDesigner->Cnn() ? &core::ReportConnectionOf(*FDesigner->Cnn()) : nullptr);
    FGridView = CreateServerModeViewFor(cxGrid1, Q);
    SetupGridView();
    // The layout is loaded into the new view before ExecuteQuery, whose step 4 saves the view's
    // design back into the designer.
    LoadGridDesign(FGridView, *FDesigner);
    TfReportToolDM *dm = fReportToolDM();
    LoadPreviewDesign(dm->CompPrinter.CompPrinterLink1, *FDesigner);
    // 3.
    ExecuteQuery();
    // Columns left without a bound field after the query are removed.
    RemoveUnboundServerModeColumns(FGridView);
}

void TfrmDesign::SetupGridView()
{
    grid::TableView *view = FGridView;
    cxGrid1->setView(view);
    view->copySettingsFrom(*repGridDefault->view());
    {
        const grid::GridNavigator *from = repGridDefault->navigator();
        grid::GridNavigator *to = cxGrid1->navigator();
        // isHidden reads the template navigator's own flag. isVisible would be false because the
        // template grid itself is hidden.
        to->setVisible(!from->isHidden());
        to->setInfoMask(from->infoMask());
        to->setInfoPanelVisible(from->infoPanelVisible());
        for (int b = 0; b < grid::GridNavigator::ButtonCount; ++b)
            to->setButtonVisible(b, from->buttonVisible(b));
    }
    GridController *c = view->controller();
    connect(c, &GridController::focusedItemChanged, this,
            guard([this](GridColumn *, GridColumn *) { ShowColumnProperties(); }));
    connect(c, &GridController::cellClicked, this,
            guard([this](GridColumn *col, Qt::KeyboardModifiers m) {
                // A Ctrl-click toggles the column in the selection; a plain click selects it
                // alone.
                SelectColumn(col, m & Qt::ControlModifier);
            }));
    connect(c, &GridController::contextMenuRequested, this,
            guard([this](const QPoint &, const grid::GridHitTest &hit) {
                const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
                // The popup is chosen at request time from where the click landed, and may be
                // none.
                FGridView->controller()->setPopupMenu(PreparePopup(hit, ctrl));
            }));
    c->onCellPaint = [this](QPainter *painter, const QStyleOptionViewItem &option, int,
                            GridColumn *col, bool &done) {
        // Only cells of selected columns are drawn here; setting done stops the default painting
        // for them.
        if (!col || !isColumnSelected(col))
            return;
        paintSelectedCell(painter, option);
        done = true;
    };
    c->setCellSelect(true);
    c->setMultiSelect(true);
    c->setHideSelection(false);
    c->setCellAutoHeight(true);
    c->setPopupMenu(popContent);
    // The filter lets eventFilter see the view's focus-in events.
    view->installEventFilter(this);
}

void TfrmDesign::paintSelectedCell(QPainter *painter, const QStyleOptionViewItem &option) const
{
    const QPalette palette = selectionPalette();
    painter->save();
    // The active highlight colours are used whatever the focus, so the selection looks the same
    // when the grid is unfocused.
    painter->fillRect(option.rect, palette.color(QPalette::Active, QPalette::Highlight));
    painter->setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
    painter->setFont(option.font);
    // The text is inset 3 pixels on each side and wraps within the cell.
    const QRect text = option.rect.adjusted(3, 0, -3, 0);
    painter->drawText(text, int(option.displayAlignment) | Qt::TextWordWrap, option.text);
    painter->restore();
}

bool TfrmDesign::eventFilter(QObject *watched, QEvent *event)
{
    // Any focus-in on the grid outside loading marks the design changed, even when nothing is then
    // edited.
    if (watched == FGridView && event->type() == QEvent::FocusIn && !FLoading)
        markChanged();
    return QFrame::eventFilter(watched, event);
}

void TfrmDesign::ExecuteQuery()
{
    if (!FDesigner)
        return;
    // 1.
    const QString sql = ResolveBugun(FMemo->text());
    // The command is set even when empty, so Q always carries the memo's current SQL.
    Q->setCommandText(sql);
    // 2.
    if (sql.trimmed().isEmpty()) {
        Q->close();
        return;
    }
    // 3.
    Q->close();
    db::Connection *cnn = FDesigner->Cnn();
    // A designer with no connection raises an error; an existing connection is opened on demand.
    if (!cnn)
        throw Error(QStringLiteral("Raporun bağlantısı yok."));
    if (!cnn->isOpen())
        cnn->open();
    Q->setConnection(&core::ReportConnectionOf(*cnn));
    // Field names are read from the SQL on the connection before Q opens.
    const QStringList fields = GetSqlFieldNames(sql, *cnn);
    {
        // FLoading is saved and restored rather than cleared, because ExecuteQuery also runs
        // inside Load, whose loading state must last until Load's own guard.
        const bool loading = FLoading;
        FLoading = true;
        const auto back = qScopeGuard([this, loading] { FLoading = loading; });
        cbKeyFields->clear();
        cbKeyFields->addItems(fields);
        const QString key = FDesigner->KeyFields();
        const auto at = std::find_if(fields.begin(), fields.end(), [&](const QString &f) {
            return f.compare(key, Qt::CaseInsensitive) == 0;
        });
        // A KeyFields value matching a field in any letter case is used with the field's own
        // spelling; for example, key "id" with fields [ID, AD] sets "ID". Otherwise Q's key falls
        // back to the first field, or empty text with no fields, and the combo shows the
        // designer's text unselected.
        if (!key.isEmpty() && at != fields.end()) {
            Q->setKeyFieldName(*at);
            cbKeyFields->setCurrentText(*at);
        } else {
            Q->setKeyFieldName(fields.value(0));
            cbKeyFields->setCurrentIndex(-1);
            cbKeyFields->setEditText(key);
        }
    }
    // 4.
    SaveGridDesign(FGridView, *FDesigner);
    Q->open();
    SetFieldDisplayLabels(Q);
    // 5.
    if (FGridView) {
        SetServerModeSource(FGridView, Q);
        RefreshGridColumns(FGridView);
    } else {
        // With no view, one is created on Q and set up as in Load.
        FSelectedCells.clear();
        FGridView = CreateServerModeViewFor(cxGrid1, Q);
        RefreshGridColumns(FGridView);
        SetupGridView();
        LoadGridDesign(FGridView, *FDesigner);
    }
    // 6.
    SetServerModeSource(FGridView, Q);
    LoadGridDesign(FGridView, *FDesigner);
    ApplySummaryItems(FGridView, *FDesigner);
    SetColumnCaptions(FGridView);
    PrepareLookupColumns(FGridView, *FDesigner);
    RemoveUnboundServerModeColumns(FGridView);
    // Columns that went leave the selection.
    const QList<GridColumn *> columns = FGridView->controller()->columns();
    FSelectedCells.erase(std::remove_if(FSelectedCells.begin(), FSelectedCells.end(),
                                        [&](GridColumn *c) { return !columns.contains(c); }),
                         FSelectedCells.end());
    // 7.
    for (GridColumn *col : columns)
        hookEditor(col);
}

void TfrmDesign::FreeAll()
{
    // FDestroying holds only during teardown and is reset by the guard, so the frame can load
    // again afterwards. The designer is dropped before the view is freed.
    FDestroying = true;
    const auto done = qScopeGuard([this] { FDestroying = false; });
    FDesigner = nullptr;
    Q->close();
    freeGridView();
    m_ownDesigner.reset();
}

TNorReportTypes TfrmDesign::GetDefatulReportType() const
{
    // Without a designer, the default is tnorRTGrid.
    return FDesigner ? FDesigner->DefaultReportType() : tnorRTGrid;
}

void TfrmDesign::SetDefaultReportType(TNorReportTypes Value)
{
    if (!FDesigner)
        return;
    FDesigner->setDefaultReportType(Value);
    // Setting the type marks the definition as designed directly.
    FDesigner->SetDesigned(true);
}

// --- selection -------------------------------------------------------------------------------

void TfrmDesign::SelectColumn(GridColumn *Column, bool Ctrl)
{
    if (!Column)
        return;
    // For example, with [A, B] selected, a Ctrl-click on B leaves [A], and a plain click on C
    // gives [C]. The viewport update repaints the selection.
    if (!Ctrl) {
        FSelectedCells = {Column};
    } else if (FSelectedCells.contains(Column)) {
        FSelectedCells.removeAll(Column);
    } else {
        FSelectedCells.append(Column);
    }
    if (FGridView)
        FGridView->viewport()->update();
}

bool TfrmDesign::isColumnSelected(const GridColumn *Column) const
{
    return std::find(FSelectedCells.begin(), FSelectedCells.end(), Column) !=
           FSelectedCells.end();
}

// --- properties ------------------------------------------------------------------------------

void TfrmDesign::ShowColumnProperties()
{
    // The rows are rebuilt from scratch for the focused column; nothing happens without a view or
    // during teardown.
    if (!FGridView || FDestroying)
        return;
    cxVerticalGrid1->clearRows();
    GridColumn *col = FGridView->controller()->focusedColumn();
    if (col && FDesigner) {
        const grid::EditorProperties &p = col->properties();
        cxVerticalGrid1->addRow(u8("Alan Adı"), col->fieldName(), PropertyEditor::ReadOnly);
        cxVerticalGrid1->addRow(u8("Başlık"), col->caption(), PropertyEditor::Text);
        // Default values are keyed by field name; a field with no entry shows empty text.
        cxVerticalGrid1->addRow(u8("VarsayılanDeğer1"),
                                FDesigner->FDefaultValues.value(col->fieldName()),
                                PropertyEditor::Text);
        cxVerticalGrid1->addRow(u8("VarsayılanDeğer2"),
                                FDesigner->FDefaultValues2.value(col->fieldName()),
                                PropertyEditor::Text);
        PropertyRow *r = cxVerticalGrid1->addRow(u8("Görünürlük"), col->visible() ? yes() : no(),
                                                 PropertyEditor::FixedList);
        r->setItems({yes(), no()});
        // Tag 1 means yes, and applyRow writes 1 or 0 back.
        r = cxVerticalGrid1->addRow(u8("FiltredeOtomatikGörünür"),
                                    col->tag() == 1 ? yes() : no(), PropertyEditor::FixedList);
        r->setItems({yes(), no()});
        r = cxVerticalGrid1->addRow(u8("Tip"), p.className, PropertyEditor::ImageCombo);
        QList<ui::ImageComboItem> types;
        for (const auto &[caption, className] : TypeItems())
            types.append({caption, className});
        r->setImageItems(types);
        ShowColumnTypeRows(col);
        AColCaption->setText(col->caption());
        AColFilterCaption->setText(p.className.isEmpty() ? u8("Tip Ata") : p.className);
    } else {
        AColCaption->setText(QString());
        AColFilterCaption->setText(u8("Tip Ata"));
    }
    // The focus callback is silent during loading and receives null when no column is focused.
    if (!FLoading && FOnFocusedColumnChanged)
        FOnFocusedColumnChanged(col);
}

void TfrmDesign::ShowColumnTypeRows(GridColumn *Column)
{
    // Every type row is removed first, and the while loop also removes duplicates, so a later call
    // after a type change leaves only the new class's rows.
    for (const char *name : typeRowNames)
        while (PropertyRow *r = cxVerticalGrid1->rowByCaption(u8(name)))
            cxVerticalGrid1->removeRow(r);
    PropertyRow *tip = cxVerticalGrid1->rowByCaption(u8("Tip"));
    if (!Column || !tip)
        return;
    const grid::EditorProperties &p = Column->properties();
    // A column with no editor class gets no type rows.
    if (p.className.isEmpty())
        return;
    // Each row is inserted after the previous one, keeping the order Hizalama, GörüntüBiçimi, Tür,
    // Sorgu, AnahtarAlan, ListelenecekAlan. The lookup's "Sorgu" row holds the column's header
    // hint.
    PropertyRow *last = cxVerticalGrid1->insertRow(tip, u8("Hizalama"), internal::alignmentOrdinal(Column),
                                                   PropertyEditor::ImageCombo);
    last->setImageItems(alignmentItems());
    const bool date = sameClass(p.className, kDateClass);
    if (date || sameClass(p.className, kCurrencyClass)) {
        last = cxVerticalGrid1->insertRow(last, u8("GörüntüBiçimi"), p.displayFormat,
                                          PropertyEditor::Combo);
        last->setItems(date ? repDateFormat : repCurrFormat);
    }
    if (date) {
        last = cxVerticalGrid1->insertRow(last, u8("Tür"),
                                          p.dateAndTime ? repDateKind[1] : repDateKind[0],
                                          PropertyEditor::FixedList);
        last->setItems(repDateKind);
    }
    if (sameClass(p.className, kLookupClass)) {
        last = cxVerticalGrid1->insertRow(last, u8("Sorgu"), Column->headerHint(),
                                          PropertyEditor::ButtonEdit);
        last = cxVerticalGrid1->insertRow(last, u8("AnahtarAlan"), p.keyFieldNames,
                                          PropertyEditor::Text);
        cxVerticalGrid1->insertRow(last, u8("ListelenecekAlan"), p.listFieldNames,
                                   PropertyEditor::Text);
    }
}

void TfrmDesign::ShowSummaryRows(GridColumn *Column)
{
    if (!Column || FDestroying)
        return;
    // One category per position, captioned with the field name and suffix, for example "TUTAR Dip
    // Toplam". An existing category with the same caption is deleted first, so repeated calls do
    // not stack.
    for (int position = 0; position < 3; ++position) {
        const SummaryRowNames &names = summaryRowNames[position];
        const QString caption = Column->fieldName() + u8(names.category);
        if (ui::PropertyCategory *old = cxVerticalGrid1->categoryByCaption(caption))
            delete old;
        ui::PropertyCategory *category = cxVerticalGrid1->addCategory(caption);
        PropertyRow *kind = cxVerticalGrid1->addRow(u8(names.kind), columnKind(Column, position),
                                                    PropertyEditor::ImageCombo, category);
        kind->setImageItems(summaryKindItems());
        PropertyRow *format = cxVerticalGrid1->addRow(
            u8(names.format), columnFormat(Column, position), PropertyEditor::Combo, category);
        // The format list follows the column type; other columns get a combo with no suggestions.
        if (isCurrencyColumn(Column))
            format->setItems(repCurrFormat);
        else if (isDateColumn(Column))
            format->setItems(repDateFormat);
    }
}

void TfrmDesign::propertyValueChanged(PropertyRow *Row)
{
    if (!FDesigner || !FGridView || !Row)
        return;
    markChanged();
    // The pending editor value is posted before the row's value is read.
    cxVerticalGrid1->postEditValue();
    const QString caption = Row->caption();
    const QVariant value = Row->value();
    GridController *c = FGridView->controller();
    // Summary rows are handled first. A kind row applies that kind to its position's columns. A
    // format row rewrites the format of each such column while keeping its kind. A column with
    // kind 0 has its item removed, so its format edit is not stored.
    for (int position = 0; position < 3; ++position) {
        const SummaryRowNames &names = summaryRowNames[position];
        if (caption == u8(names.kind)) {
            SetSummaryKind(position, value.toInt());
            return;
        }
        if (caption == u8(names.format)) {
            const QList<GridColumn *> columns = summaryColumns(position);
            for (GridColumn *col : columns)
                setColumnSummary(col, position, columnKind(col, position), value.toString());
            for (GridColumn *col : columns)
                applySummaryRule(col, position, columnKind(col, position));
            return;
        }
    }
    // An edit with nothing selected acts on the focused column.
    QList<GridColumn *> columns = FSelectedCells;
    if (columns.isEmpty() && c->focusedColumn())
        columns = {c->focusedColumn()};
    for (GridColumn *col : columns)
        applyRow(caption, value, col);
    // A type change rebuilds the type rows for the focused column.
    if (caption == u8("Tip"))
        ShowColumnTypeRows(c->focusedColumn());
    if (GridColumn *col = c->focusedColumn()) {
        AColCaption->setText(col->caption());
        AColFilterCaption->setText(col->properties().className.isEmpty()
                                       ? u8("Tip Ata")
                                       : col->properties().className);
    }
}

void TfrmDesign::applyRow(const QString &Caption, const QVariant &Value, GridColumn *Column)
{
    // Unknown captions, such as the read-only "Alan Adı", change nothing.
    const QString text = Value.toString();
    grid::EditorProperties p = Column->properties();
    auto setProperties = [&] { Column->setProperties(p, Column->listSource()); };
    if (Caption == u8("Başlık")) {
        Column->setCaption(text);
    } else if (Caption == u8("VarsayılanDeğer1")) {
        FDesigner->FDefaultValues.setValue(Column->fieldName(), text);
    } else if (Caption == u8("VarsayılanDeğer2")) {
        FDesigner->FDefaultValues2.setValue(Column->fieldName(), text);
    } else if (Caption == u8("Görünürlük")) {
        Column->setVisible(text == yes());
    } else if (Caption == u8("FiltredeOtomatikGörünür")) {
        Column->setTag(text == yes() ? 1 : 0);
    } else if (Caption == u8("Tip")) {
        // A new class replaces all editor properties with defaults, dropping format, alignment and
        // lookup fields. The same class in another letter case keeps them.
        if (p.className.compare(text, Qt::CaseInsensitive) != 0) {
            p = grid::EditorProperties{};
            p.className = text;
            setProperties();
            hookEditor(Column);
        }
    } else if (Caption == u8("GörüntüBiçimi")) {
        p.displayFormat = text;
        setProperties();
        // The display format is also copied onto the bound field, when there is one.
        if (db::Field *f = Column->field())
            f->displayFormat = text;
    } else if (Caption == u8("Hizalama")) {
        p.alignment = alignmentOf(Value.toInt());
        setProperties();
    } else if (Caption == u8("Sorgu")) {
        Column->setHeaderHint(text);
    } else if (Caption == u8("AnahtarAlan")) {
        p.keyFieldNames = text;
        setProperties();
    } else if (Caption == u8("ListelenecekAlan")) {
        p.listFieldNames = text;
        setProperties();
    } else if (Caption == u8("Tür")) {
        p.dateAndTime = text == repDateKind[1];
        setProperties();
    }
}

// --- summaries -------------------------------------------------------------------------------

QList<GridColumn *> TfrmDesign::summaryColumns(int Position) const
{
    // Position 2 takes only the focused column, 0 only the selected ones, and 1 the selected ones
    // plus the focused one. For example, with [A, B] selected and C focused, the positions give
    // [A, B], [A, B, C] and [C].
    GridColumn *focused = FGridView ? FGridView->controller()->focusedColumn() : nullptr;
    if (Position == 2)
        return focused ? QList<GridColumn *>{focused} : QList<GridColumn *>{};
    QList<GridColumn *> columns = FSelectedCells;
    if (Position == 1 && focused && !columns.contains(focused))
        columns.append(focused);
    return columns;
}

void TfrmDesign::applySummaryRule(GridColumn *Column, int Position, int Kind)
{
    // Mirrors the grid's summary into the definition's SummaryItems, keyed by position and the
    // column's object name in any letter case. Kind 0 removes the first match, a new pair is
    // appended with the grid's format, and an existing one re-reads kind and format from the grid.
    QList<TNorGridSumItem> &items = FDesigner->SummaryItems;
    const auto at = std::find_if(items.begin(), items.end(), [&](const TNorGridSumItem &i) {
        return i.Position == Position &&
               i.ColumnName.compare(Column->objectName(), Qt::CaseInsensitive) == 0;
    });
    if (Kind == 0) {
        if (at != items.end())
            items.erase(at);
    } else if (at == items.end()) {
        items.append(TNorGridSumItem::CreateItem(Column->objectName(),
                                                 columnFormat(Column, Position), Position, Kind));
    } else {
        at->Kind = columnKind(Column, Position);
        at->Format = columnFormat(Column, Position);
    }
}

void TfrmDesign::SetSummaryKind(int Position, int Kind)
{
    // Positions outside 0 to 2 and kinds outside 0 to 5 are ignored.
    if (!FDesigner || !FGridView || Position < 0 || Position > 2 || Kind < 0 || Kind > 5)
        return;
    markChanged();
    for (GridColumn *col : summaryColumns(Position)) {
        // Each column keeps the format it already has at this position.
        setColumnSummary(col, Position, Kind, columnFormat(col, Position));
        applySummaryRule(col, Position, Kind);
    }
}

QMenu *TfrmDesign::PreparePopup(const grid::GridHitTest &Hit, bool Ctrl)
{
    // The hit is kept so footerChosen later knows which footer and column were clicked.
    FLastHitTest = std::make_unique<grid::GridHitTest>(Hit);
    using Zone = grid::GridHitTest::Zone;
    if ((Hit.zone == Zone::Footer || Hit.zone == Zone::GroupFooter) && Hit.column && FGridView) {
        GridController *c = FGridView->controller();
        GridColumn *col = Hit.column;
        c->setFocusedColumn(col);
        // Right-clicking an unselected column selects it, added with Ctrl or alone without. An
        // already selected column keeps the multi-selection, so the chosen kind applies to all of
        // it.
        if (!isColumnSelected(col)) {
            if (!Ctrl)
                FSelectedCells.clear();
            FSelectedCells.append(col);
            FGridView->viewport()->update();
        }
        const int position = Hit.zone == Zone::Footer ? 0 : 1;
        const QList<grid::SummaryItem> &items = c->summary()->items(SummaryPosition(position));
        // Hit.item indexes this position's summary items; outside that range kind 0 is checked.
        const int kind = Hit.item >= 0 && Hit.item < items.size() ? int(items[Hit.item].kind) : 0;
        for (QAction *a : popFooterGroup->actions())
            a->setChecked(a->data().toInt() == kind);
        return popFooter;
    }
    // Cells and empty space get the content menu; any other zone gets no menu.
    if (Hit.zone == Zone::Cell || Hit.zone == Zone::None) {
        updatePaste();
        return popContent;
    }
    return nullptr;
}

void TfrmDesign::footerChosen(int Kind)
{
    if (!FLastHitTest)
        return;
    // The group footer maps to 1 and anything else to 0; the menu never reaches position 2.
    const int position = FLastHitTest->zone == grid::GridHitTest::Zone::GroupFooter ? 1 : 0;
    SetSummaryKind(position, Kind);
    if (FGridView)
        ShowSummaryRows(FLastHitTest->column ? FLastHitTest->column.data()
                                             : FGridView->controller()->focusedColumn());
}

// --- column actions --------------------------------------------------------------------------

void TfrmDesign::focusColumn(int Step)
{
    if (!FGridView)
        return;
    GridController *c = FGridView->controller();
    // Forward focus is left to the controller. Backward focus steps through the shown columns and
    // stays put on the first one or when the focused column is not shown.
    if (Step > 0) {
        c->focusNextColumn();
        return;
    }
    const QList<GridColumn *> shown = c->shownColumns();
    const qsizetype at = shown.indexOf(c->focusedColumn());
    if (at > 0)
        c->setFocusedColumn(shown[at - 1]);
}

void TfrmDesign::moveColumn(int Step)
{
    if (!FGridView)
        return;
    GridController *c = FGridView->controller();
    GridColumn *col = c->focusedColumn();
    if (!col)
        return;
    const int to = col->index() + Step;
    // The target must lie within 0 to columnCount-1, so a move past either end does nothing.
    if (to >= 0 && to < c->columnCount())
        col->setIndex(to);
}

void TfrmDesign::doSaveReport()
{
    if (!FDesigner)
        return;
    // 1.
    SaveGridDesign(FGridView, *FDesigner);
    // 2. A failure here does not stop the save.
    try {
        // The preview design becomes the print link's settings text as UTF-8. Any exception is
        // swallowed, so the save below still runs.
        FDesigner->PreviewDesign().clear();
        FDesigner->PreviewDesign() =
            fReportToolDM()->CompPrinter.CompPrinterLink1.settings.toText().toUtf8();
    } catch (...) {
    }
    // 3.
    FDesigner->SaveReport();
    // 4.
    if (FOnReportSaved)
        FOnReportSaved(FDesigner);
}

void TfrmDesign::doResetColumns()
{
    if (!FDesigner)
        return;
    // The grid's columns and all three summary positions are cleared, along with the definition's
    // defaults, summaries and layout. ExecuteQuery then rebuilds the columns from the SQL.
    if (FGridView) {
        GridController *c = FGridView->controller();
        c->clearColumns();
        for (int position = 0; position < 3; ++position)
            c->summary()->clear(SummaryPosition(position));
    }
    FSelectedCells.clear();
    FDesigner->FDefaultValues.clear();
    FDesigner->FDefaultValues2.clear();
    FDesigner->SummaryItems.clear();
    FDesigner->GridDesign().clear();
    markChanged();
    ExecuteQuery();
}

void TfrmDesign::doSqlWizard()
{
    if (!FDesigner || !FDesigner->Cnn())
        return;
    QString sql;
    TFReportingTableWizard::ShowWizard(*FDesigner->Cnn(), sql);
    // The memo changes only when the wizard returned SQL; the designer receives the memo's SQL
    // either way.
    if (!sql.isEmpty())
        FMemo->setText(sql);
    FDesigner->SetReportSql(FMemo->text());
}

// --- band layouts and printing -------------------------------------------------------------

void TfrmDesign::prepareDataModule()
{
    TfReportToolDM *dm = fReportToolDM();
    // The shared data module's grid and print link are pointed at this view, or at none, before
    // any printing or FastReport work.
    dm->DBG = FGridView;
    dm->CompPrinter.CompPrinterLink1.setView(FGridView ? FGridView->controller() : nullptr);
}

void TfrmDesign::doShowAsFR()
{
    if (!FDesigner)
        return;
    prepareDataModule();
    TfReportToolDM *dm = fReportToolDM();
    // The report reads the definition's rows: its query runs the SQL as it is now.
    db::DataSet *rows = FDesigner->AdoQuery();
    rows->close();
    rows->setCommandText(FDesigner->GetSql());
    rows->open();
    // A stored layout longer than 10 bytes is loaded, and a failed load stops here. A shorter one
    // is treated as absent, and a laser layout is built with false as the last argument, where
    // doCreateFR passes true.
    if (FDesigner->FastReportDesign().size() > 10) {
        if (!FDesigner->LoadFRDesign(dm->frx))
            return;
    } else {
        dm->ACreateFRDesingExecute(FDesigner, frLaser, false);
    }
    // When prepare fails, preview is skipped; either failure shows the engine's error text.
    if (!dm->frx.prepare() || !dm->frx.preview(dm->frxPreviewButtons))
        prompt::show(prompt::Kind::Information, dm->frx.errorText());
}

void TfrmDesign::doCreateFR(int Type)
{
    if (!FDesigner)
        return;
    prepareDataModule();
    fReportToolDM()->ACreateFRDesingExecute(FDesigner, Type, true);
}

void TfrmDesign::doDesignFR()
{
    // Design needs a non-empty layout, the same condition that enables ADesignFR.
    if (!FDesigner || FDesigner->FastReportDesign().isEmpty())
        return;
    prepareDataModule();
    TfReportToolDM *dm = fReportToolDM();
    dm->SetReportDesign(FDesigner);
    if (!FDesigner->LoadFRDesign(dm->frx))
        return;
    dm->frx.designerOptions = dm->frxDesigner1;
    dm->frx.design(dm->frxDesigner1);
}

void TfrmDesign::doClearFR()
{
    if (!FDesigner)
        return;
    // Only a Yes answer clears the layout.
    if (prompt::show(prompt::Kind::Question,
                     u8("Rapor tasarımını silmek istediğinizden emin misiniz ?")) !=
        prompt::Answer::Yes)
        return;
    FDesigner->FastReportDesign().clear();
    markChanged();
}

void TfrmDesign::doPageSetup()
{
    if (!FDesigner)
        return;
    prepareDataModule();
    fReportToolDM()->CompPrinter.CompPrinterLink1.pageSetup(this);
    // The design is marked changed whatever the page-setup dialog returned.
    markChanged();
}

void TfrmDesign::doGridPreview()
{
    if (!FDesigner)
        return;
    prepareDataModule();
    grid::GridPrintLink &link = fReportToolDM()->CompPrinter.CompPrinterLink1;
    // The preview title always follows the current report caption.
    link.settings.title = FDesigner->ReportCaption();
    link.preview(this);
}

// --- definitions from elsewhere --------------------------------------------------------------

void TfrmDesign::doOpenRpr()
{
    if (!FDesigner)
        return;
    // The designer built from the file gets this designer's module and master guid, passed as
    // empty text when null. It also takes the connections and database name. A null result leaves
    // the current designer shown.
    std::unique_ptr<TNorReportDesigner> d = TNorReportDesigner::CreateNewReportFromRprFile(
        FDesigner->Aktif_Modul, QString(),
        FDesigner->MasterGuid().isNull() ? QString() : GuidText(FDesigner->MasterGuid()));
    if (!d)
        return;
    d->setCnn(FDesigner->Cnn());
    d->setCnnList(FDesigner->CnnList());
    d->FDBName = FDesigner->FDBName;
    TNorReportDesigner *shown = d.get();
    // Ownership moves to the frame before Load, which keeps m_ownDesigner because it is the
    // designer being loaded.
    m_ownDesigner = std::move(d);
    Load(shown);
}

void TfrmDesign::doUpdateFromServer()
{
    if (!FDesigner)
        return;
    TNorReportDesigner *dsg = FDesigner;
    // 1.
    if (!dsg->isThereServerCopy())
        throw Error(u8("Sunucuda kopyası bulunamadı!"));
    // 2.
    Q->close();
    freeGridView();
    // 3. The central-server connection with the ordinary login (the run's own when there is a
    // data module); the definition's connections and name come back in every case.
    std::unique_ptr<db::Connection> own;
    // The data module's central connection is used when there is one; otherwise a temporary
    // connection is closed after the load.
    db::Connection *central = core::FSDM ? core::FSDM->dbNORVANI : nullptr;
    if (!central) {
        own = std::make_unique<db::Connection>();
        central = own.get();
    }
    // The connection is reset only when its string differs from the central one.
    if (const QString cs = core::CentralConnectionString(); central->connectionString() != cs) {
        central->close();
        central->setConnectionString(cs);
    }
    bool loaded = false;
    {
        // The guard gives the definition back its own connections and database name even when
        // LoadReport throws, and it runs before the temporary connection is closed.
        const auto restore = qScopeGuard(
            [dsg, cnn = dsg->Cnn(), list = dsg->CnnList(), name = dsg->FDBName] {
                dsg->setCnn(cnn);
                dsg->setCnnList(list);
                dsg->FDBName = name;
            });
        central->open();
        dsg->setCnn(central);
        dsg->setCnnList(central);
        dsg->FDBName = QLatin1String(kCentralDatabase);
        loaded = dsg->LoadReport(GuidText(dsg->ReportId()), false);
    }
    if (own)
        own->close();
    // A failed load rebuilds the view and ends with Abort.
    if (!loaded) {
        // The definition kept what it had: shown again as it was, nothing marked.
        Load(dsg);
        throw Abort();
    }
    // 4.
    dsg->setNew(false);
    Load(dsg);
    // Designed is set after Load, so the pulled definition counts as changed and can be saved.
    dsg->SetDesigned(true);
}

void TfrmDesign::doCloneReport()
{
    if (!FDesigner)
        return;
    // 1.
    const std::optional<QString> title =
        prompt::askText(u8("Rapor Çoğalt"), u8("Yani oluşacak rapor için başlık yazınız"),
                        u8("Kopyası - ") + FDesigner->ReportCaption());
    // A cancelled prompt gives no title and nothing is cloned.
    if (!title)
        return;
    db::Connection *list = FDesigner->CnnList();
    if (!list)
        throw Error(QStringLiteral("Raporun liste bağlantısı yok."));
    // 2.
    QUuid guid;
    NewGuid(guid);
    // FDatabaseName, when set, overrides the designer's database name.
    const QString database = FDatabaseName.isEmpty() ? FDesigner->FDBName : FDatabaseName;
    // The copy is written through the list connection under a fresh guid; the frame keeps showing
    // the source report.
    CloneReportRow(*list, database, FDesigner->ReportId(), guid, *title);
    // 3.
    forms::TFConfirmMsgForm::ShowMsg(u8("Kopya rapor oluşturuldu!"));
}

// --- the clipboard ---------------------------------------------------------------------------

void TfrmDesign::updatePaste()
{
    // Paste is enabled only for text carrying the copy prefix.
    mnuPaste->setEnabled(clipboardText().startsWith(kCopyPrefix));
}

void TfrmDesign::doCopySettings()
{
    if (FDesigner)
        setClipboardText(kCopyPrefix + GuidText(FDesigner->ReportId()));
}

void TfrmDesign::doPaste()
{
    const QString text = clipboardText();
    if (!FDesigner || !FGridView || !text.startsWith(kCopyPrefix))
        return;
    // A temporary designer with this designer's connections loads the copied report by the guid
    // after the prefix.
    TNorReportDesigner other;
    other.setCnn(FDesigner->Cnn());
    other.setCnnList(FDesigner->CnnList());
    other.FDBName = FDesigner->FDBName;
    // A text that names no report shows the load's box and changes nothing.
    if (!other.LoadReport(text.mid(12), false))
        return;
    // The copied layout is applied to this grid, and columns it does not bind are removed.
    LoadGridDesign(FGridView, other);
    RemoveUnboundServerModeColumns(FGridView);
    // The layout's summaries and default values come with it, under this grid's columns.
    FDesigner->SummaryItems = other.SummaryItems;
    FDesigner->FDefaultValues = other.FDefaultValues;
    FDesigner->FDefaultValues2 = other.FDefaultValues2;
    GridController *c = FGridView->controller();
    // All three positions are cleared before ApplySummaryItems, so the old summaries do not remain
    // beside the pasted ones.
    for (int position = 0; position < 3; ++position)
        c->summary()->clear(SummaryPosition(position));
    ApplySummaryItems(FGridView, *FDesigner);
    markChanged();
    ShowColumnProperties();
}

void TfrmDesign::doCopyReportId()
{
    // For example, the id text abc is copied as ShowReport('abc').
    setClipboardText(QStringLiteral("ShowReport(") + quotedLiteral(txtReportId->text()) +
                     QStringLiteral(")"));
    prompt::show(prompt::Kind::Information, u8("Rapor Id bilgisi panoya kopyalandı."));
}

} // namespace nv::reporting
