// The list window's resource: pages, grids, datasets, bars, menus and the print link, with
// their component names, captions and switches. No data and no setting is read here.
#include "forms/list/std_list_window.h"

#include "core/data/ddset.h"
#include "core/data/utilities.h"
#include "forms/base/window_fonts.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/editors/layout_control.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/status_bar.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace nv::forms {

namespace {

int &liveCount()
{
    // A function-local static shared by every list window. The constructor increments it and the
    // destructor decrements it.
    static int n = 0;
    return n;
}

QFrame *panel(QWidget *parent, const char *name)
{
    // The parent owns the frame; the object name is what lookups by name find.
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

QMenu *popup(QWidget *owner, const char *name)
{
    auto *m = new QMenu(owner);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

// A grid control and its view, named as the window's code finds them.
grid::GridControl *gridControl(QWidget *parent, const char *name, const char *viewName,
                               grid::TableView *&view)
{
    // The view comes from the control and is returned through `view`, so the caller's member (DBG,
    // RDBD or DBD) is set as the grid is built.
    auto *g = new grid::GridControl(parent);
    g->setObjectName(QString::fromLatin1(name));
    view = g->view();
    view->setObjectName(QString::fromLatin1(viewName));
    return g;
}

// The view's filter row with its info text; the list grid shows it from the start, the record
// and detail grids when their navigator's filter button is pressed.
void setFilterInfo(grid::TableView *view, const QString &text, bool shown)
{
    grid::FilterRow *row = view->controller()->filterRow();
    // The info text is set even when the row starts hidden, so it is ready when the row is shown.
    row->setInfoText(text);
    row->setVisible(shown);
}

} // namespace

int LiveListWindows()
{
    return liveCount();
}

TFStdDev::TFStdDev(QWidget *parent) : TFormML(parent)
{
    // The count rises before installWheelRule, since the wheel rule works only while at least one
    // list window is alive.
    ++liveCount();
    installWheelRule();
    setObjectName(QStringLiteral("FStdDev"));
    setWindowTitle(QStringLiteral("Standart Form"));
    // The window-type bits are cleared and Qt::Window is set, so the form is a top-level window
    // even when it has a parent.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    setFont(DesignFont("Tahoma", 11));
    resize(900, 560);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    StdMenu = new QMenuBar(this);
    StdMenu->setObjectName(QStringLiteral("StdMenu"));
    column->setMenuBar(StdMenu);

    // The datasets and data sources are made before buildPages, which binds the list grid to
    // dsDBG.
    tDBG = new core::TDDSet(this);
    tDBG->setObjectName(QStringLiteral("tDBG"));
    tDBG->setCommandTimeout(300);
    dsDBG = new grid::DataSource(tDBG, this);
    dsDBG->setObjectName(QStringLiteral("dsDBG"));
    // The list starts without auto edit; AOtoEditExecute turns it on.
    dsDBG->setAutoEdit(false);
    TDBD = new core::TDDSet(this);
    TDBD->setObjectName(QStringLiteral("TDBD"));
    dsDBD = new grid::DataSource(TDBD, this);
    dsDBD->setObjectName(QStringLiteral("dsDBD"));

    // Bars and actions come before the layout adds the bars and before bindToolHandlers looks
    // actions up by name.
    buildBars();
    buildActions();
    for (QToolBar *bar : {BMBarCaption, BMBarSmlStd, BMBarDBNav, PStdT})
        column->addWidget(bar);
    buildPages();
    column->addWidget(PC, 1);

    SBar = new ui::StatusBar(this);
    SBar->setObjectName(QStringLiteral("SBar"));
    // The status bar has two panels of 500 each; the second one holds the filter note.
    SBar->addPanel(500);
    SBar->addPanel(500);
    // The status bar stays hidden until something shows it, such as FilterNote when its text is
    // set.
    SBar->hide();
    column->addWidget(SBar);
    bindFilterHandlers();

    dxStdPrinter = new QObject(this);
    dxStdPrinter->setObjectName(QStringLiteral("dxStdPrinter"));
    // The report link is a child of dxStdPrinter and is deleted with it.
    dxStdCPLink1 = new TGridReportLink(dxStdPrinter);
    dxStdCPLink1->setObjectName(QStringLiteral("dxStdCPLink1"));
    dsStdPageStp = new QObject(this);
    dsStdPageStp->setObjectName(QStringLiteral("dsStdPageStp"));

    cxGPopM = popup(this, "cxGPopM");
    DBGPop = popup(this, "DBGPop");
    DBDPop = popup(this, "DBDPop");
    cxGridPMenu = popup(this, "cxGridPMenu");
    cxGPM = popup(this, "cxGPM");
    // Only the list and detail grids get a popup menu here; the record grid gets none.
    DBG->controller()->setPopupMenu(DBGPop);
    DBD->controller()->setPopupMenu(DBDPop);

    connect(dsDBG, &grid::DataSource::stateChanged, this, [this] { dsDBGStateChange(); });
    // These are plain callbacks on the dataset rather than signal connections.
    tDBG->onAfterScroll = [this](db::DataSet &) { tDBGAfterScroll(); };
    tDBG->onAfterCancel = [this](db::DataSet &) { CancelBatch_DigerDetayTablolar(); };
    connect(tDBG, &db::DataSet::afterOpen, this,
            [] { core::TimingTraceAdd(QStringLiteral("Grid After Open"), 0); });
    connect(DBG->controller(), &grid::GridController::doubleClicked, this,
            [this] { guarded([this] { DBGDblClick(); }); });
    connect(RDBD->controller(), &grid::GridController::doubleClicked, this,
            [this] { guarded([this] { RDBDDblClick(); }); });
    // All three views run the same focused-record handler.
    for (grid::TableView *view : {DBG, RDBD, DBD})
        connect(view->controller(), &grid::GridController::focusedRecordChanged, this,
                [this] { guarded([this] { DBGFocusedRecordChanged(); }); });
    // The record and tool bindings come last, since they need the grids, the datasets and the
    // actions built above.
    bindRecordHandlers();
    bindToolHandlers();
}

TFStdDev::~TFStdDev()
{
    // The count drops first, so LiveListWindows already excludes this window while its children
    // are torn down.
    --liveCount();
    // The datasets go with the children; what their going tells the views must not reach
    // the window's handlers any more.
    // (Pages dropped at the show took their views with them.)
    for (grid::TableView *view : findChildren<grid::TableView *>())
        view->controller()->disconnect(this);
    // The second loop covers every remaining child, datasets and data sources included, and
    // removes their connections to this window.
    for (QObject *sender : findChildren<QObject *>())
        disconnect(sender, nullptr, this, nullptr);
}

void TFStdDev::buildPages()
{
    PC = new TPageControl(this);
    // The page tabs sit along the bottom edge.
    PC->setTabPosition(QTabWidget::South);
    TSG = PC->addPage(QStringLiteral("TSG"), QStringLiteral("Liste"));
    TSR = PC->addPage(QStringLiteral("TSR"), QStringLiteral("Kayit"));
    TSD = PC->addPage(QStringLiteral("TSD"), QStringLiteral("Detay"));

    // The list page.
    auto *list = new QVBoxLayout(TSG);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    cxStdGrid = gridControl(TSG, "cxStdGrid", "DBG", DBG);
    grid::GridController *g = DBG->controller();
    g->setDataSource(dsDBG);
    // The list starts in grid mode; AAltBilgiExecute turns grid mode off while the footer is
    // shown.
    g->setGridMode(true);
    // Multi-select lets chosenRows pick up several rows for exports and copies.
    g->setMultiSelect(true);
    g->setEditing(false);
    g->setInserting(false);
    g->setDeleting(false);
    g->setColumnAutoWidth(true);
    g->setSortMode(grid::GridController::SortMode::Collect);
    setFilterInfo(DBG, QStringLiteral("Filtrelemek için burayi kullaniniz"), true);
    g->setNewItemRowText(QStringLiteral("Yeni bir kayıt eklemek için buraya basınız"));
    g->setEmptyText(QStringLiteral("<Listelenecek Kayit Yok>"));
    // Group footers start in the Always mode, so AGrupAltBilgi starts pressed.
    g->setGroupFooterMode(grid::GridController::GroupFooters::Always);
    // The navigator shows only its info panel, without buttons.
    cxStdGrid->navigator()->setButtonsVisible(false);
    cxStdGrid->navigator()->setInfoPanelVisible(true);
    cxStdGrid->navigator()->show();
    list->addWidget(cxStdGrid, 1);
    TabG = new QTabBar(TSG);
    TabG->setObjectName(QStringLiteral("TabG"));
    // The tab strip starts hidden; SetupTabs fills it.
    TabG->hide();
    list->addWidget(TabG);
    GBAlt = new QGroupBox(TSG);
    GBAlt->setObjectName(QStringLiteral("GBAlt"));
    LCount = new QLabel(GBAlt);
    LCount->setObjectName(QStringLiteral("LCount"));
    LCount->setToolTip(QStringLiteral("Tüm Kayitlar Için % Yazip Filitreleyiniz..."));
    GBAlt->hide();
    list->addWidget(GBAlt);
    Panel1 = panel(TSG, "Panel1");
    Panel1->hide();
    list->addWidget(Panel1);

    // The record page: the record grid with its total panels, and the layout control that
    // derived windows fill.
    auto *record = new QVBoxLayout(TSR);
    record->setContentsMargins(0, 0, 0, 0);
    Panel3 = panel(TSR, "Panel3");
    auto *p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    cxStdRGrid = gridControl(Panel3, "cxStdRGrid", "RDBD", RDBD);
    grid::GridController *r = RDBD->controller();
    r->setAppending(true);
    r->setAlwaysShowEditor(true);
    setFilterInfo(RDBD, QStringLiteral("Aramak Için Buraya Yaziniz"), false);
    // The record grid's filter row applies each change immediately.
    r->filterRow()->setApplyMode(grid::FilterRow::ApplyMode::Immediately);
    cxStdRGrid->navigator()->setInfoMask(QStringLiteral("[RecordIndex] /  [RecordCount]"));
    // The record grid starts hidden inside Panel3.
    cxStdRGrid->hide();
    p3->addWidget(cxStdRGrid, 1);
    PAltToplam = panel(Panel3, "PAltToplam");
    PAltToplam->hide();
    p3->addWidget(PAltToplam);
    Panel5 = panel(Panel3, "Panel5");
    Panel5->hide();
    p3->addWidget(Panel5);
    record->addWidget(Panel3, 1);
    LC = new grid::LayoutControl(TSR);
    LC->setObjectName(QStringLiteral("LC"));
    // The layout control's root group starts hidden; derived windows add their own items to it.
    LC->root()->setHiddenGroup(true);
    LC->hide();
    record->addWidget(LC, 1);

    // The detail page.
    auto *detail = new QVBoxLayout(TSD);
    detail->setContentsMargins(0, 0, 0, 0);
    cxStdDGrid = gridControl(TSD, "cxStdDGrid", "DBD", DBD);
    grid::GridController *d = DBD->controller();
    d->setGridMode(true);
    d->setAppending(true);
    d->setEmptyText(QStringLiteral("Kayıt Yok"));
    setFilterInfo(DBD, QStringLiteral("Aramak Için Buraya Yaziniz"), false);
    d->yearFormat = QStringLiteral("yyyy");
    d->dateFormat = QStringLiteral("dd.mm.yyyy");
    d->hourFormat = QStringLiteral("HH:MM");
    // This is set as a dynamic property on the view, read by name elsewhere.
    DBD->setProperty("ignoreTimeInDateFilters", true);
    cxStdDGrid->navigator()->setInfoMask(QStringLiteral("[RecordIndex] /  [RecordCount]"));
    detail->addWidget(cxStdDGrid, 1);
}

void TFStdDev::setTRec(core::TDDSet *dataSet)
{
    // A null dataset only clears FtRec; the handler saved earlier stays in tRecOrgBeforeInsert.
    FtRec = dataSet;
    if (!dataSet)
        return;
    // The dataset's existing BeforeInsert handler is saved before tRecBeforeInsert takes its
    // place.
    tRecOrgBeforeInsert = dataSet->onBeforeInsert;
    dataSet->onBeforeInsert = [this](db::DataSet &ds) { tRecBeforeInsert(ds); };
}

} // namespace nv::forms
