// The designer's window: its controls, menus and actions, its steps and the field chooser's
// link. The handlers live in rapor_tas_run.cpp and rapor_tas_output.cpp.
#include "output/legacy/rapor_tas.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "output/values/output_state.h"
#include "output/text/text_report_window.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"
#include "forms/base/actions.h"
#include "forms/base/bars.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv::output {

namespace {

// Column ruler shown above the editor: a mark every ten characters, so template lines can be laid
// out by column; FormShow gives it the editor's font so its characters line up with the editor's.
const QString kRuler = QStringLiteral(
    ".........1.........2.........3.........4.........5.........6.........7.........8........."
    "9.........100(A4).......110");

} // namespace

// Runs onDropDown before the list opens, so the entries filled by TabloListesi are the ones shown.
// With no callback set, the popup just opens on the current list.
void TableBox::showPopup()
{
    if (onDropDown)
        guarded(onDropDown);
    QComboBox::showPopup();
}

// Builds the frame: menu bar, tool bar, then a vertical splitter with the read-only grid and
// Panel1 above, and the ruler and editor below. Panel1 must exist before buildActions, which adds
// buttons to its layout. tableCB is only created in buildMenus, so the event filters can only be
// installed after both builders have run.
TFRaporTas::TFRaporTas(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FRaporTas"));
    setWindowTitle(QStringLiteral("Rapor Tasarim "));
    resize(1000, 700);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    // Both data sets are children of the window; they get their database connection in FormCreate,
    // not here.
    q = new core::TDDSet(this);
    q->setObjectName(QStringLiteral("q"));
    q2 = new core::TDDSet(this);
    q2->setObjectName(QStringLiteral("q2"));
    DataSource1 = new grid::DataSource(q, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource2 = new grid::DataSource(q2, this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    main->setMenuBar(MainMenu1);

    ToolBar1 = forms::MakeToolBar(this, QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    main->addWidget(ToolBar1);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    main->addWidget(split, 1);

    auto *top = new QWidget(split);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    cxStdGrid = new grid::GridControl(top);
    cxStdGrid->setObjectName(QStringLiteral("cxStdGrid"));
    // DBG is the grid's own view. Its controller is made read-only: no edit, insert, append or
    // delete. It keeps multi-select, the filter row and the footers.
    DBG = cxStdGrid->view();
    DBG->setObjectName(QStringLiteral("DBG"));
    grid::GridController *g = DBG->controller();
    g->setDataSource(DataSource1);
    g->setEditing(false);
    g->setInserting(false);
    g->setAppending(false);
    g->setDeleting(false);
    g->setMultiSelect(true);
    g->filterRow()->setVisible(true);
    g->setFooterVisible(true);
    g->setGroupFootersVisible(true);
    cxStdGrid->navigator()->setButtonsVisible(false);
    cxStdGrid->navigator()->setInfoPanelVisible(true);
    cxStdGrid->navigator()->show();
    topLayout->addWidget(cxStdGrid, 1);

    // Holds the action buttons that buildActions adds, with EBaslik placed after them.
    Panel1 = new QWidget(top);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(2, 2, 2, 2);
    EBaslik = new QLineEdit(Panel1);
    EBaslik->setObjectName(QStringLiteral("EBaslik"));
    topLayout->addWidget(Panel1);

    auto *bottom = new QWidget(split);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    Cetvel = new QLabel(kRuler, bottom);
    Cetvel->setObjectName(QStringLiteral("Cetvel"));
    MM = new QPlainTextEdit(bottom);
    MM->setObjectName(QStringLiteral("MM"));
    // No wrapping and fixed scroll bars keep each template line on one screen row under the ruler;
    // cb1Click switches wrapping on and off.
    MM->setLineWrapMode(QPlainTextEdit::NoWrap);
    MM->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MM->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bottomLayout->addWidget(Cetvel);
    bottomLayout->addWidget(MM, 1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    // Order matters: buildActions needs Panel1's layout, and buildMenus creates tableCB, which the
    // next line uses.
    buildActions();
    buildMenus();
    // Key presses in an editable combo box go to its line edit, so both objects are filtered to
    // catch Enter.
    for (QWidget *w : {static_cast<QWidget *>(tableCB), static_cast<QWidget *>(tableCB->lineEdit())})
        w->installEventFilter(this);
    setKeyPreview(true);
}

// Detaches DataSource1 from the grid's controller before the children are deleted, so the
// controller no longer refers to it during teardown.
TFRaporTas::~TFRaporTas()
{
    if (DBG && DBG->controller())
        DBG->controller()->setDataSource(nullptr);
}

// Each action gets a tool button in Panel1 through setDefaultAction, so the button's caption,
// enabled state and click follow the action. The action's execute lambda calls the given member
// step on this window.
void TFRaporTas::buildActions()
{
    m_actions = new forms::TActionList(this);
    const auto add = [this](const char *name, const QString &caption, void (TFRaporTas::*step)()) {
        forms::TAction *a = m_actions->add(QLatin1String(name), caption, {}, [this, step] {
            (this->*step)();
        });
        auto *b = new QToolButton(Panel1);
        b->setObjectName(QLatin1String(name) + QStringLiteral("Btn"));
        b->setDefaultAction(a);
        Panel1->layout()->addWidget(b);
        return a;
    };
    add("AHTMLGonder", QStringLiteral("HTML Gönder"), &TFRaporTas::HTMLGonder);
    add("AOtoGenislik", QStringLiteral("Oto Genişlik"), &TFRaporTas::OtoGenislik);
    // No handler: the action stays disabled.
    forms::TAction *hide = add("ATumunuGizle", QStringLiteral("Tümünü Gizle"), nullptr);
    // The stored lambda would call through the null step, so it is removed. OnUpdate then keeps
    // the action disabled on every update pass.
    hide->OnExecute = {};
    hide->OnUpdate = [](forms::TAction &a) { a.setEnabled(false); };
    hide->setEnabled(false);
    add("AYazdir", QStringLiteral("Yazdır"), &TFRaporTas::Yazdir);
    add("AExcelStd", QStringLiteral("Excel Std"), &TFRaporTas::ExcelStd);
    add("ATasarimiKaydet", QStringLiteral("Tasarımı Kaydet"), &TFRaporTas::GorunumKaydet);
    add("ATasarimiAc", QStringLiteral("Tasarımı Aç"), &TFRaporTas::GorunumAc);
    add("ANorvaniExcel", QStringLiteral("Norvani Excel"), &TFRaporTas::ANorvaniExcelExecute);
    add("ASQLCalistir", QStringLiteral("SQL Çalıştır"), &TFRaporTas::SQLCalistir);
    add("ARefreshColumns", QStringLiteral("Refresh Columns"), &TFRaporTas::RefreshColumns);
    // Added after the buttons, so in the horizontal layout the title edit sits to their right.
    Panel1->layout()->addWidget(EBaslik);
}

// item creates a QAction owned by and added to `owner`. It connects the step only when one is
// given, and records every action in m_menuItems so menuItem can find it by name. An empty key
// sequence leaves the action without a shortcut.
void TFRaporTas::buildMenus()
{
    const auto item = [this](QWidget *owner, const char *name, const QString &caption,
                             void (TFRaporTas::*step)(), const QKeySequence &key = {}) {
        auto *a = new QAction(caption, owner);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        owner->addAction(a);
        if (step)
            connect(a, &QAction::triggered, this, [this, step] { guarded([&] { (this->*step)(); }); });
        m_menuItems << a;
        return a;
    };

    Sistem1 = forms::AddSubMenu(MainMenu1, QStringLiteral("Sistem1"), QStringLiteral("Sistem"));
    item(Sistem1, "YeniRaporaBasla1", QStringLiteral("Yeni Rapora Basla"), &TFRaporTas::YeniRapor);
    // No step: this entry does nothing when chosen; the pop-up's SQLOlustur1 is the one wired to
    // SQLOlustur.
    item(Sistem1, "SQLOlustur2", QStringLiteral("SQL Olustur"), nullptr);
    item(Sistem1, "ListeDegisiklikYapilabilir1", QStringLiteral("Liste Değişiklik Yapılabilir"),
         &TFRaporTas::ListeDegisiklik)
        ->setCheckable(true);
    item(Sistem1, "FontDegistir1", QStringLiteral("Font Degistir"), &TFRaporTas::FontDegistir);
    item(Sistem1, "CiktilariEkrandaGoster1", QStringLiteral("Çiktilari Ekranda Göster"),
         &TFRaporTas::CiktilariEkranda);
    item(Sistem1, "CiktilariDOSModundaYazdir1", QStringLiteral("Çiktilari DOS Modunda Yazdir"),
         &TFRaporTas::CiktilariDos);
    item(Sistem1, "XMLOlarakKaydet1", QStringLiteral("XML Olarak Kaydet"),
         &TFRaporTas::XMLOlarakKaydet);
    // Kapat1 has no step of its own, so closing is connected separately here.
    connect(item(Sistem1, "Kapat1", QStringLiteral("Kapat"), nullptr), &QAction::triggered, this,
            [this] { close(); });
    // The F-key entries sit directly on the menu bar, each with its own key.
    const struct {
        const char *name, *caption;
        void (TFRaporTas::*step)();
        Qt::Key key;
    } keys[] = {
        {"F1RaporuSec1", "F1 Raporu Seç", &TFRaporTas::RaporuSec, Qt::Key_F1},
        {"F2SQLCalistir1", "F2 SQL Çalıştır", &TFRaporTas::SQLCalistir, Qt::Key_F2},
        {"F3SablonuOlustur1", "F3 Şablonu Oluştur", &TFRaporTas::SablonuOlustur, Qt::Key_F3},
        {"F4RaporuGoster1", "F4 Raporu Göster", &TFRaporTas::RaporuGoster, Qt::Key_F4},
        {"F5TasarimiKaydet1", "F5 Tasarımı Kaydet", &TFRaporTas::TasarimiKaydet, Qt::Key_F5},
        {"F6DilDegistir1", "F6 Dil Değiştir (EN)", &TFRaporTas::DilDegistir, Qt::Key_F6},
    };
    for (const auto &k : keys) {
        QAction *a = item(MainMenu1, k.name, QString::fromUtf8(k.caption), k.step, k.key);
        // The keys act anywhere in the window.
        addAction(a);
        // With WindowShortcut, the key fires while any widget of this window has focus, not only
        // the menu bar.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    // A menu-bar entry with no handler.
    item(MainMenu1, "xx1", QStringLiteral("xx"), nullptr);

    // The tool bar, with hints.
    const auto tool = [&item, this](const char *name, const QString &hint,
                                    void (TFRaporTas::*step)()) {
        // Tool entries also go through item, so they are in m_menuItems too. widgetForAction
        // returns the tool bar's button for the action, or null; only a button found this way is
        // renamed to name + "Btn".
        QAction *a = item(ToolBar1, name, hint, step);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        if (QWidget *button = ToolBar1->widgetForAction(a))
            button->setObjectName(QLatin1String(name) + QStringLiteral("Btn"));
    };
    tool("tbYeni", QStringLiteral("Yeni Rapora Basla"), &TFRaporTas::YeniRapor);
    tool("tbRaporSec", QStringLiteral("Raporu Seç"), &TFRaporTas::RaporuSec);
    tool("tbCalistir", QStringLiteral("SQL Çalıştır"), &TFRaporTas::SQLCalistir);
    tool("tbGoster", QStringLiteral("Raporu Göster"), &TFRaporTas::RaporuGoster);
    tool("tbKaydet", QStringLiteral("Tasarımı Kaydet"), &TFRaporTas::TasarimiKaydet);
    tool("tbKapat", QStringLiteral("Kapat"), &TFRaporTas::KapatClick);
    ToolBar1->addSeparator();
    Label1 = forms::AddBarStatic(ToolBar1, QStringLiteral("Label1"), QStringLiteral("Tablo :"));
    // Created here rather than in the constructor; the constructor installs its key filters once
    // buildMenus returns.
    tableCB = new TableBox(ToolBar1);
    tableCB->setObjectName(QStringLiteral("tableCB"));
    tableCB->setEditable(true);
    // NoInsert keeps typed text out of the list. Enter is taken by eventFilter and runs SQLOlustur
    // instead.
    tableCB->setInsertPolicy(QComboBox::NoInsert);
    tableCB->setMaxVisibleItems(30);
    tableCB->setMinimumWidth(180);
    tableCB->onDropDown = [this] { TabloListesi(); };
    ToolBar1->addWidget(tableCB);
    RCLABEL = forms::AddBarStatic(ToolBar1, QStringLiteral("RCLABEL"), QStringLiteral("Kayıt  : "));
    RCLABEL->setMinimumWidth(120);
    BitBtn2 = new QPushButton(QStringLiteral("Tablo Yapısı "), ToolBar1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BtnAlanSec = new QPushButton(QStringLiteral("Alanları Seç"), ToolBar1);
    BtnAlanSec->setObjectName(QStringLiteral("BtnAlanSec"));
    cb1 = new QCheckBox(QStringLiteral("Word Wrap"), ToolBar1);
    cb1->setObjectName(QStringLiteral("cb1"));
    CBOto = new QCheckBox(QStringLiteral("Oto.Kolon Genişliği"), ToolBar1);
    CBOto->setObjectName(QStringLiteral("CBOto"));
    for (QWidget *w : {static_cast<QWidget *>(BitBtn2), static_cast<QWidget *>(BtnAlanSec),
                       static_cast<QWidget *>(cb1), static_cast<QWidget *>(CBOto)})
        ToolBar1->addWidget(w);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn2Click(); }); });
    connect(BtnAlanSec, &QPushButton::clicked, this,
            [this] { guarded([this] { BtnAlanSecClick(); }); });
    // Both check boxes react to every toggle, whether it comes from the user or from code.
    connect(cb1, &QCheckBox::toggled, this, [this] { guarded([this] { cb1Click(); }); });
    connect(CBOto, &QCheckBox::toggled, this, [this] { guarded([this] { CBOtoClick(); }); });

    // The editor's pop-up.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    item(PopupMenu1, "SQLOlustur1", QStringLiteral("SQL Olustur"), &TFRaporTas::SQLOlustur);
    item(PopupMenu1, "RaporSablonunuHazirla1", QStringLiteral("Rapor Sablonunu Hazirla"),
         &TFRaporTas::SablonuOlustur);
    item(PopupMenu1, "SeciliSatirlariBirlestir1", QStringLiteral("Seçili Satirlari Birlestir"),
         &TFRaporTas::SatirlariBirlestir);
    item(PopupMenu1, "SeciliSatirlariBuyukHarfeCevir1",
         QStringLiteral("Seçili Satirlari Büyük Harfe Çevir"), &TFRaporTas::BuyukHarfeCevir);
    // Replaces the editor's default context menu with PopupMenu1, opened at the click point mapped
    // to screen coordinates.
    MM->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MM, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(MM->mapToGlobal(at)); });
}

forms::TAction *TFRaporTas::action(const QString &name) const
{
    return m_actions->find(name);
}

// Linear search by object name; the first match wins and a missing name gives nullptr. Names must
// differ: for example, SQLOlustur1 is the pop-up's entry and SQLOlustur2 the Sistem menu's.
QAction *TFRaporTas::menuItem(const QString &name) const
{
    for (QAction *a : m_menuItems)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// --- the field chooser's link ------------------------------------------------------------------

QString TFRaporTas::tableBoxText() const
{
    // For the editable box this is the typed text, which need not be an entry of the list.
    return tableCB->currentText();
}

core::TDDSet *TFRaporTas::designerDataSet() const
{
    // The field chooser gets q, the data set behind DataSource1 and the grid.
    return q;
}

void TFRaporTas::replaceFirstEditorLine(const QString &line)
{
    forms::ReplaceFirstLine(MM, line);
}

// --- steps -------------------------------------------------------------------------------------

void TFRaporTas::FormCreate()
{
    // Runs the base step first, then maximizes. q and q2 get FSDM's database only when FSDM
    // exists; otherwise they stay unconnected. The window then registers itself in outputState,
    // where FormDestroy clears it.
    TFormML::FormCreate();
    setWindowState(windowState() | Qt::WindowMaximized);
    if (core::FSDM) {
        q->setConnection(core::FSDM->DB);
        q2->setConnection(core::FSDM->DB);
    }
    outputState().FRaporTas = this;
}

void TFRaporTas::FormShow()
{
    // Re-attaches q to the grid's data source on every show. The ruler takes the editor's font so
    // its marks stay aligned after ScreenOutputFont is applied.
    DataSource1->setDataSet(q);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    MM->setFocus();
    MM->setFont(ScreenOutputFont());
    Cetvel->setFont(MM->font());
    TFormML::FormShow();
}

void TFRaporTas::FormClose(forms::CloseAction &action)
{
    // Closes the grid's data set before the base close step runs.
    q->close();
    TFormML::FormClose(action);
}

void TFRaporTas::FormDestroy()
{
    // Clears the shared pointer only if it still points here, so a designer registered later is
    // not unset.
    if (outputState().FRaporTas == this)
        outputState().FRaporTas = nullptr;
    TFormML::FormDestroy();
}

bool TFRaporTas::eventFilter(QObject *watched, QEvent *event)
{
    // Return or Enter in the table box runs SQLOlustur and returns true, so the combo box never
    // handles the key itself. Every other event goes to the base filter.
    if (event->type() == QEvent::KeyPress &&
        (watched == tableCB || watched == tableCB->lineEdit())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { SQLOlustur(); });
            return true;
        }
    }
    return TFormML::eventFilter(watched, event);
}

// --- the editor --------------------------------------------------------------------------------

QStringList TFRaporTas::editorLines() const
{
    // An empty editor gives no lines. Otherwise the text is split on '\n' and one trailing empty
    // element is dropped, but only when more than one element exists. For example, "a\nb\n" gives
    // [a, b], "a\n\n" gives [a, ""] and "\n" gives [""].
    const QString text = MM->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TFRaporTas::setEditorLines(const QStringList &lines)
{
    // Joined without a final newline, so reading the lines back through editorLines returns the
    // same list.
    MM->setPlainText(lines.join(u'\n'));
}

QString TFRaporTas::firstLine() const
{
    // value(0) returns an empty string when the editor has no lines.
    return editorLines().value(0);
}

void TFRaporTas::cb1Click()
{
    // Checked wraps at the editor's width; unchecked goes back to no wrapping, matching the
    // constructor's setting.
    MM->setLineWrapMode(cb1->isChecked() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

} // namespace nv::output
