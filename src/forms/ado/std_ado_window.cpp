// TFStdAdo: the window's resource (pages, bars, grids, menus) and the equal button slots.
#include "forms/ado/std_ado_window.h"

#include "core/data/ddset.h"
#include "forms/ado/grid_zebra.h"
#include "forms/base/page_control.h"
#include "forms/base/window_fonts.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/views/db_grid.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv::forms {

namespace {

// The button never becomes the default, so Enter does not press it, and its size is fixed at
// 90x27. Callers widen some buttons (BBul to 140, the record-page buttons to 130) after creation.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFixedSize(90, 27);
    return b;
}

// The header tool button uses a 24x24 standard style icon. It takes no focus, so clicking it
// leaves keyboard focus where it was.
QToolButton *image(QWidget *parent, const char *name, QStyle::StandardPixmap icon,
                   const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// This is a bare frame with only an object name. Panels that need a layout get one from their
// caller, and the others place their children by hand.
QFrame *panel(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

// Sorting is switched off on the grid itself, so a title click only raises titleClick.
// DBGTitleClick then decides the marking.
grid::DBGrid *dataGrid(QWidget *parent, const char *name)
{
    auto *g = new grid::DBGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->controller()->setSortMode(grid::GridController::SortMode::None);
    // The window's wheel rule: the dataset moves by the wheel-scroll lines.
    g->controller()->setWheelMovesDataSet(true);
    return g;
}

} // namespace

// The construction order matters. The dataset and data source come first because buildListPage
// binds DBG to dsDBG. The pages are added before the build* calls that lay widgets into them. The
// popup menu comes last because it attaches to DBG, RDBD and DBD.
TFStdAdo::TFStdAdo(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FStdAdo"));
    setWindowTitle(QStringLiteral("FStdAdo"));
    setFont(DesignFont("Tahoma", 11));
    resize(796, 520);

    tDBG = new core::TDDSet(this);
    tDBG->setObjectName(QStringLiteral("tDBG"));
    tDBG->setCommandTimeout(300);
    dsDBG = new grid::DataSource(tDBG, this);
    dsDBG->setObjectName(QStringLiteral("dsDBG"));
    // With auto-edit off, typing in a grid bound to dsDBG does not start an edit of tDBG by
    // itself.
    dsDBG->setAutoEdit(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    StdMenu = new QMenuBar(this);
    StdMenu->setObjectName(QStringLiteral("StdMenu"));
    // As the layout's menu bar, StdMenu sits above Panel1 and outside the stretched widgets.
    column->setMenuBar(StdMenu);

    buildHeader();
    column->addWidget(Panel1);
    PC = new TPageControl(this, QStringLiteral("PC"));
    // The stretch factor of 1 gives the page control all height left over after the menu and the
    // header.
    column->addWidget(PC, 1);
    TSG = PC->addPage(QStringLiteral("TSG"), QStringLiteral("Liste"));
    TSR = PC->addPage(QStringLiteral("TSR"), QStringLiteral("Kayit"));
    TSD = PC->addPage(QStringLiteral("TSD"), QStringLiteral("Detay"));
    buildListPage();
    buildRecordPage();
    buildDetailPage();
    buildPopupMenu();

    // DBG and DBD use the shared zebra colouring. RDBD uses drawRecordDetailRow, which captures
    // this window.
    DBG->controller()->onRowStyle = [](QStyleOptionViewItem &o, int n, grid::GridColumn *) {
        DrawGridZebraRow(o, n);
    };
    DBD->controller()->onRowStyle = [](QStyleOptionViewItem &o, int n, grid::GridColumn *) {
        DrawGridZebraRow(o, n);
    };
    RDBD->controller()->onRowStyle = [this](QStyleOptionViewItem &o, int n, grid::GridColumn *) {
        drawRecordDetailRow(o, n);
    };
    // Events of these two panels, the record page and the two grids go through this window's
    // eventFilter before their own handling.
    for (QWidget *w : {static_cast<QWidget *>(Panel4), static_cast<QWidget *>(Panel8),
                       static_cast<QWidget *>(TSR), static_cast<QWidget *>(DBD),
                       static_cast<QWidget *>(RDBD)})
        w->installEventFilter(this);
}

// The handler is copied into the slot. Every click runs it through guarded, so each button's click
// goes through the same guarded wrapper.
void TFStdAdo::bind(QAbstractButton *b, std::function<void()> handler)
{
    connect(b, &QAbstractButton::clicked, this, [handler] { guarded(handler); });
}

void TFStdAdo::buildHeader()
{
    // The header is a label whose centred text serves as the window's caption. The tool buttons
    // are laid over it by a row layout, with LOGO on the left and the others pushed right by a
    // stretch.
    Panel1 = new QLabel(QStringLiteral("Panel1"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFont(DesignFont("Tahoma", 19, true));
    Panel1->setFixedHeight(41);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 2, 4, 2);
    RapImg = image(Panel1, "RapImg", QStyle::SP_FileDialogDetailedView,
                   QStringLiteral("Rapor Hazırlamak İçin Tıklayınız"));
    LogImage = image(Panel1, "LogImage", QStyle::SP_FileDialogContentsView,
                     QStringLiteral("Log Tutma Aktif ; Kayıt Geçmişi İçin Tıklayınız"));
    GuvenlikImage = image(Panel1, "GuvenlikImage", QStyle::SP_VistaShield,
                          QStringLiteral("Güvenlik Sistemi Devrede, Yetkiler İçin Tıklayınız"));
    LOGO = image(Panel1, "LOGO", QStyle::SP_ComputerIcon, QString());
    row->addWidget(LOGO);
    row->addStretch();
    row->addWidget(RapImg);
    row->addWidget(LogImage);
    row->addWidget(GuvenlikImage);
    // Only RapImg and LOGO start visible. LogImage and GuvenlikImage stay hidden until something
    // shows them.
    LogImage->hide();
    GuvenlikImage->hide();
    btncevir = button(Panel1, "btncevir", QString());
    btncevir->hide();
    PHelp = panel(Panel1, "PHelp");
    PHelp->hide();
    // SBHelp is a child of the hidden PHelp, so it stays hidden with it. It has no layout and
    // keeps its default position in PHelp.
    SBHelp = new QToolButton(PHelp);
    SBHelp->setObjectName(QStringLiteral("SBHelp"));
    SBHelp->setText(QStringLiteral("&Help"));

    bind(RapImg, [this] { RapImgClick(); });
    bind(LogImage, [this] { LogImageClick(); });
    bind(GuvenlikImage, [this] { GuvenlikImageClick(); });
    bind(LOGO, [this] { LOGOClick(); });
    bind(btncevir, [this] { BtncevirClick(); });
    bind(SBHelp, [this] { SBHelpClick(); });
}

void TFStdAdo::buildListPage()
{
    auto *page = new QVBoxLayout(TSG);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Panel4 has no layout. Its buttons are moved by Panel4Resize through placeInSlots, so a
    // button added here must also be added to that list to get a place.
    Panel4 = panel(TSG, "Panel4");
    Panel4->setFixedHeight(37);
    NewRec = button(Panel4, "NewRec", QStringLiteral("&Ekle"));
    EditRec = button(Panel4, "EditRec", QStringLiteral("&Yenile"));
    DeleteRec = button(Panel4, "DeleteRec", QStringLiteral(" &Sil"));
    SelectRec = button(Panel4, "SelectRec", QStringLiteral(" Se&ç"));
    CloneRec = button(Panel4, "CloneRec", QStringLiteral("Ç&oğalt"));
    BtnDetay = button(Panel4, "BtnDetay", QStringLiteral("&Detay"));
    PrintRec = button(Panel4, "PrintRec", QStringLiteral("Ya&z"));
    Report = button(Panel4, "Report", QStringLiteral("&Listele"));
    btnFilitrele = button(Panel4, "btnFilitrele", QStringLiteral("&Filtrele"));
    BtnPost = button(Panel4, "BtnPost", QStringLiteral("Kapa&t"));
    // This second select button is hidden and runs the same SelectRecClick as SelectRec. It is
    // also left out of Panel4Resize's slots.
    SelectRecBYKCHE = button(Panel4, "SelectRecBYKCHE", QStringLiteral(" Se&Ç "));
    SelectRecBYKCHE->hide();
    page->addWidget(Panel4);

    PFilter = panel(TSG, "PFilter");
    PFilter->setFixedHeight(24);
    SBSil = new QToolButton(PFilter);
    SBSil->setObjectName(QStringLiteral("SBSil"));
    SBSil->setToolTip(QStringLiteral("Filitreleri Kaldırıp Tüm Kayıtları Gösterir"));
    SBSil->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    // PFilter has no layout, so SBSil sits at a fixed 22x22 spot in its top-left corner. The
    // filter edits are placed beside it by PlaceFilterEdits.
    SBSil->setGeometry(0, 0, 22, 22);
    page->addWidget(PFilter);

    DBG = dataGrid(TSG, "DBG");
    DBG->setOptions(grid::DBGrid::Editing | grid::DBGrid::Titles | grid::DBGrid::Indicator
                    | grid::DBGrid::ColumnResize | grid::DBGrid::ColLines | grid::DBGrid::RowLines
                    | grid::DBGrid::ConfirmDelete | grid::DBGrid::MultiSelect);
    DBG->controller()->setDataSource(dsDBG);
    page->addWidget(DBG, 1);

    // TabG is hidden until SetupTabs fills and shows it below the grid.
    TabG = new QTabBar(TSG);
    TabG->setObjectName(QStringLiteral("TabG"));
    TabG->hide();
    page->addWidget(TabG);

    GBALt = new QGroupBox(TSG);
    GBALt->setObjectName(QStringLiteral("GBALt"));
    auto *bottom = new QHBoxLayout(GBALt);
    bottom->setContentsMargins(4, 2, 4, 2);
    BBul = button(GBALt, "BBul", QStringLiteral("&Bul"));
    BBul->setFixedWidth(140);
    EAra = new QLineEdit(GBALt);
    EAra->setObjectName(QStringLiteral("EAra"));
    LCount = new QLabel(GBALt);
    LCount->setObjectName(QStringLiteral("LCount"));
    LCount->setToolTip(QStringLiteral("Tüm Kayıtlar İçin % Yazıp Filitreleyiniz..."));
    cbTarihFiltreVar = new QCheckBox(QStringLiteral("Tari&h Filtresi Var"), GBALt);
    cbTarihFiltreVar->setObjectName(QStringLiteral("cbTarihFiltreVar"));
    // The date filter box starts checked but hidden.
    cbTarihFiltreVar->setChecked(true);
    cbTarihFiltreVar->hide();
    EkFilitre = new QLabel(GBALt);
    EkFilitre->setObjectName(QStringLiteral("EkFilitre"));
    // The extra-filter label is white on maroon and hidden until SBEkFilitreClick sets a non-empty
    // filter.
    EkFilitre->setStyleSheet(QStringLiteral("color: white; background: maroon;"));
    EkFilitre->hide();
    SBEkFilitre = new QToolButton(GBALt);
    SBEkFilitre->setObjectName(QStringLiteral("SBEkFilitre"));
    SBEkFilitre->setToolTip(QStringLiteral("Ek Filitreler Girmenizi Sağlar"));
    SBEkFilitre->setText(QStringLiteral("..."));
    LBul = new QLabel(GBALt);
    LBul->setObjectName(QStringLiteral("LBul"));
    LBul->hide();
    bottom->addWidget(BBul);
    bottom->addWidget(EAra, 1);
    bottom->addWidget(SBEkFilitre);
    bottom->addWidget(EkFilitre);
    bottom->addWidget(cbTarihFiltreVar);
    bottom->addWidget(LCount);
    page->addWidget(GBALt);

    bind(NewRec, [this] { NewRecClick(); });
    bind(EditRec, [this] { EditRecClick(); });
    bind(DeleteRec, [this] { DeleteRecClick(); });
    bind(SelectRec, [this] { SelectRecClick(); });
    bind(SelectRecBYKCHE, [this] { SelectRecClick(); });
    bind(CloneRec, [this] { CloneRecClick(); });
    bind(BtnDetay, [this] { BtnDetayClick(); });
    // The filter button runs Filitrele directly, with no click handler of its own.
    bind(btnFilitrele, [this] { Filitrele(); });
    bind(Report, [this] { ReportClick(); });
    bind(SBSil, [this] { SBSilClick(); });
    // A title click reaches DBGTitleClick through guarded, just like the button clicks.
    connect(DBG->controller(), &grid::GridController::titleClick, this,
            [this](grid::GridColumn *c) { guarded([this, c] { DBGTitleClick(c); }); });
    PFilter->installEventFilter(this);
    // bindSearchHandlers must run after EAra, BBul and cbTarihFiltreVar exist, because it connects
    // to them.
    bindSearchHandlers();
    bind(BtnPost, [this] { BtnPostClick(); });
    // Esc presses "Kapa&t" while it can be pressed.
    setCancelButton(BtnPost);
    // Double-clicking a list row does the same as EditRec.
    connect(DBG->controller(), &grid::GridController::doubleClicked, this,
            [this] { guarded([this] { EditRecClick(); }); });
    connect(DBG->controller(), &grid::GridController::focusedItemChanged, this,
            [this](grid::GridColumn *, grid::GridColumn *c) {
                guarded([this, c] { DBGColEnter(c); });
            });
}

void TFStdAdo::buildRecordPage()
{
    auto *page = new QVBoxLayout(TSR);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The area has no layout. Panel3 keeps its fixed size inside it and is centred by
    // centrePanel3.
    auto *area = new QWidget(TSR);
    area->setObjectName(QStringLiteral("TSRArea"));
    Panel3 = panel(area, "Panel3");
    // Panel3 is 760x400. RDBD spans y 200 to 360 and PAltToplam spans y 364 to 394, both inside it
    // and 8 pixels from its left edge.
    Panel3->resize(760, 400);
    SCB = new QScrollArea(Panel3);
    SCB->setObjectName(QStringLiteral("SCB"));
    SCB->setFrameShape(QFrame::NoFrame);
    // The scroll area and the record-page grid start hidden, and the page shows only what a
    // derived window puts on Panel3.
    SCB->hide();
    RDBD = dataGrid(Panel3, "RDBD");
    RDBD->setGeometry(8, 200, 744, 160);
    RDBD->hide();
    PAltToplam = panel(Panel3, "PAltToplam");
    PAltToplam->setGeometry(8, 364, 744, 30);
    page->addWidget(area, 1);

    Panel5 = panel(TSR, "Panel5");
    Panel5->setFixedHeight(37);
    auto *bar = new QHBoxLayout(Panel5);
    bar->setContentsMargins(4, 2, 4, 2);
    BitBtn10 = button(Panel5, "BitBtn10", QStringLiteral("Kaydet ve &Yeni"));
    KYaz = button(Panel5, "KYaz", QStringLiteral("Kaydet ve Ya&zdır"));
    BitBtn22 = button(Panel5, "BitBtn22", QStringLiteral("Satır &Sil  "));
    BtnKaydet = button(Panel5, "BtnKaydet", QStringLiteral("&Kaydet"));
    BtnVazgec = button(Panel5, "BtnVazgec", QStringLiteral("&Vazgeç"));
    for (QPushButton *b : {BitBtn10, KYaz, BitBtn22, BtnKaydet, BtnVazgec}) {
        b->setFixedWidth(130);
        bar->addWidget(b);
    }
    // The stretch goes in at index 3, after BitBtn10, KYaz and BitBtn22. This pushes BtnKaydet and
    // BtnVazgec to the right end of the bar.
    bar->insertStretch(3);
    page->addWidget(Panel5);

    connect(RDBD->controller(), &grid::GridController::focusedItemChanged, this,
            [this](grid::GridColumn *, grid::GridColumn *c) {
                guarded([this, c] { RDBDColEnter(c); });
            });
    bind(BitBtn10, [this] { BitBtn10Click(); });
    bind(KYaz, [this] { KYazClick(); });
    bind(BitBtn22, [this] { BitBtn22Click(); });
    bind(BtnKaydet, [this] { BtnKaydetClick(); });
    bind(BtnVazgec, [this] { BtnVazgecClick(); });
}

void TFStdAdo::buildDetailPage()
{
    auto *page = new QVBoxLayout(TSD);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    Panel8 = panel(TSD, "Panel8");
    Panel8->setFixedHeight(37);
    // Like Panel4, Panel8 has no layout. Its buttons are placed by Panel8Resize.
    BtnAdd = button(Panel8, "BtnAdd", QStringLiteral("&Ekle"));
    BitBtn3 = button(Panel8, "BitBtn3", QStringLiteral("&Yenile"));
    BitBtn4 = button(Panel8, "BitBtn4", QStringLiteral(" &Sil  "));
    BitBtn5 = button(Panel8, "BitBtn5", QStringLiteral(" Se&ç "));
    BitBtn6 = button(Panel8, "BitBtn6", QStringLiteral("Ç&oğalt"));
    BitBtn7 = button(Panel8, "BitBtn7", QStringLiteral("Ya&zdır"));
    BitBtn9 = button(Panel8, "BitBtn9", QStringLiteral("&Yenile"));
    BitBtn8 = button(Panel8, "BitBtn8", QStringLiteral("&Excel"));
    BitBtn1 = button(Panel8, "BitBtn1", QStringLiteral("&Kapat"));
    page->addWidget(Panel8);

    DBD = dataGrid(TSD, "DBD");
    // DBD gets no data source here. Compared with DBG, its options add AlwaysShowSelection and
    // CancelOnExit.
    DBD->setOptions(grid::DBGrid::Editing | grid::DBGrid::Titles | grid::DBGrid::Indicator
                    | grid::DBGrid::ColumnResize | grid::DBGrid::ColLines | grid::DBGrid::RowLines
                    | grid::DBGrid::AlwaysShowSelection | grid::DBGrid::ConfirmDelete
                    | grid::DBGrid::CancelOnExit | grid::DBGrid::MultiSelect);
    page->addWidget(DBD, 1);

    auto *bottom = new QGroupBox(TSD);
    bottom->setObjectName(QStringLiteral("GBAltD"));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(4, 2, 4, 2);
    BBulD = button(bottom, "BBulD", QStringLiteral("&Bul"));
    EAraD = new QLineEdit(bottom);
    EAraD->setObjectName(QStringLiteral("EAraD"));
    LCountD = new QLabel(bottom);
    LCountD->setObjectName(QStringLiteral("LCountD"));
    DBakiye = new QLabel(bottom);
    DBakiye->setObjectName(QStringLiteral("DBakiye"));
    DBakiye->setFont(DesignFont("Tahoma", 12, true));
    DBakiye->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(BBulD);
    row->addWidget(EAraD, 1);
    row->addWidget(LCountD);
    row->addWidget(DBakiye, 1);
    page->addWidget(bottom);

    bind(BtnAdd, [this] { BtnAddClick(); });
    bind(BitBtn3, [this] { BitBtn3Click(); });
    bind(BitBtn4, [this] { BitBtn4Click(); });
    bind(BitBtn6, [this] { BitBtn6Click(); });
    bind(BitBtn7, [this] { BitBtn7Click(); });
    bind(BitBtn8, [this] { BitBtn8Click(); });
    bind(BitBtn9, [this] { BitBtn9Click(); });
    bind(BitBtn1, [this] { BitBtn1Click(); });
    // Double-clicking a detail row runs BitBtn3Click. BitBtn5 is the one Panel8 button left
    // without a click handler here.
    connect(DBD->controller(), &grid::GridController::doubleClicked, this,
            [this] { guarded([this] { BitBtn3Click(); }); });
}

void TFStdAdo::buildPopupMenu()
{
    PupM = new QMenu(this);
    PupM->setObjectName(QStringLiteral("PupM"));
    // Each menu entry pairs an object name and a UTF-8 caption with a member handler. The last two
    // entries reuse the header buttons' click handlers.
    struct Item
    {
        const char *name;
        const char *caption;
        void (TFStdAdo::*handler)();
    };
    const Item items[] = {
        {"KaytTarihesiLog1", "Kayıt Tarihçesi (Log)", &TFStdAdo::KaytTarihesiLog1Click},
        {"RaporFormat1", "Liste Çıktısı Dizaynını Göster", &TFStdAdo::RaporFormat1Click},
        {"ListektsnOtomaikDizaynEt1", "Liste Çıktısını Otomaik Dizayn Et",
         &TFStdAdo::ListektsnOtomaikDizaynEt1Click},
        {"YazdrFormat1", "Kayıt Yaz Formu Dizaynı", &TFStdAdo::YazdrFormat1Click},
        {"DetayRaporFormu1", "Detay Listesi Rapor Dizaynı", &TFStdAdo::DetayRaporFormu1Click},
        {"DetayYazdrFormu1", "Detay Listesi Kayıt Yaz Formu ", &TFStdAdo::DetayYazdrFormu1Click},
        {"AlanlarListedenSe1", "Formda Gözükecek Alanları Seç",
         &TFStdAdo::AlanlarListedenSe1Click},
        {"ListeAlanlar1", "Form Tasarım Dosyasını Aç", &TFStdAdo::ListeAlanlar1Click},
        {"ListeAlanlarnKaydet1", "Form Tasarımını Kaydet", &TFStdAdo::ListeAlanlarnKaydet1Click},
        {"LanguageDesign1", "Language Design", &TFStdAdo::LanguageDesign1Click},
        {"HepsiniSe1", "Tüm Kayıtları Seçili Yap", &TFStdAdo::HepsiniSe1Click},
        {"AktifParametreler1", "Aktif Parametreler", &TFStdAdo::AktifParametreler1Click},
        {"elefonRehberi1", "Telefon Rehberi", &TFStdAdo::elefonRehberi1Click},
        {"HesapMakinesi1", "Hesap Makinesi", &TFStdAdo::HesapMakinesi1Click},
        {"YetkiTanmlar1", "Yetki Tanımları", &TFStdAdo::GuvenlikImageClick},
        {"RaporTasarm1", "Rapor Tasarımı", &TFStdAdo::RapImgClick},
    };
    for (const Item &item : items) {
        QAction *a = PupM->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        // An entry with a null handler still appears in the menu but does nothing when chosen.
        if (item.handler) {
            const auto handler = item.handler;
            connect(a, &QAction::triggered, this,
                    [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
        }
    }
    // The calculator entry is found again by its object name to give it Shift+Ctrl+F12. Renaming
    // it in the table would silently drop the shortcut.
    if (QAction *calc = PupM->findChild<QAction *>(QStringLiteral("HesapMakinesi1")))
        calc->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F12));
    // One menu object serves all three grids.
    for (grid::DBGrid *g : {DBG, RDBD, DBD})
        g->controller()->setPopupMenu(PupM);
}

void TFStdAdo::keyPressEvent(QKeyEvent *event)
{
    // An Esc that no control took and no button answers does nothing.
    if (event->key() == Qt::Key_Escape && !(BtnPost->isVisible() && BtnPost->isEnabled())) {
        event->ignore();
        return;
    }
    TFormML::keyPressEvent(event);
}

void TFStdAdo::placeInSlots(QFrame *bar, const QList<QWidget *> &buttons)
{
    if (buttons.isEmpty())
        return;
    // Each button gets an equal slot and is centred in it. With Panel4 800 wide and its 10
    // buttons, the slot is 80. A 90-wide button lands at x = i*80 + (80-90)/2 = i*80 - 5, and at y
    // = (37-27)/2 = 5.
    const int slot = bar->width() / int(buttons.size());
    for (int i = 0; i < buttons.size(); ++i) {
        QWidget *b = buttons[i];
        b->move(i * slot + (slot - b->width()) / 2, (bar->height() - b->height()) / 2);
    }
}

void TFStdAdo::Panel4Resize()
{
    // The list order is the left-to-right order on the bar.
    placeInSlots(Panel4, {NewRec, EditRec, DeleteRec, SelectRec, CloneRec, BtnDetay, PrintRec,
                          Report, btnFilitrele, BtnPost});
}

void TFStdAdo::Panel8Resize()
{
    // BitBtn9 comes before BitBtn8 here, although BitBtn8 was created after it.
    placeInSlots(Panel8,
                 {BtnAdd, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7, BitBtn9, BitBtn8, BitBtn1});
}

void TFStdAdo::centrePanel3()
{
    QWidget *area = Panel3->parentWidget();
    // Both offsets are clamped at 0, so a smaller area pins Panel3 to the top-left instead of
    // pushing it off screen. For example, an area 700 wide with Panel3 at 760 gives (700-760)/2 =
    // -30, which becomes 0.
    Panel3->move(std::max(0, (area->width() - Panel3->width()) / 2),
                 std::max(0, (area->height() - Panel3->height()) / 2));
}

void TFStdAdo::drawRecordDetailRow(QStyleOptionViewItem &option, int recordNumber)
{
    // Selected rows keep the grid's own selection look.
    if (option.state.testFlag(QStyle::State_Selected))
        return;
    const QPalette &pal = option.widget ? option.widget->palette() : option.palette;
    // Odd record numbers get the widget's base colour and even ones a light pink. The text colour
    // is copied from the widget's palette so it matches both backgrounds.
    option.backgroundBrush =
        recordNumber % 2 == 1 ? pal.color(QPalette::Base) : QColor(254, 235, 240);
    option.palette.setColor(QPalette::Text, pal.color(QPalette::Text));
}

} // namespace nv::forms
