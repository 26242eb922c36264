/*
 * Builds and drives the reporting tool window: a ribbon over a two-page tab widget that holds the
 * report tree frame on page 0 and the grid designer frame on page 1. The constructor and
 * buildRibbon create the widgets and ribbon items, and most ribbon items forward to the frames'
 * own actions. wireFrames then binds the frames' callbacks, hides the page tabs and attaches the
 * ribbon contexts; it needs the tabs that buildRibbon created. ShowReports keeps one library
 * window in ReportingToolWindow(), while DesignReport creates a new modal window on every call.
 * Ribbon tab changes pick the page, and application focus changes show or hide the two contexts.
 */
#include "reporting/windows/report_main.h"

#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/base/actions.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "platform/db/connection.h"
#include "platform/error.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/guard.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/tree_list.h"
#include "reporting/windows/filter_frame.h"
#include "reporting/windows/grid_designer.h"
#include "reporting/definitions/report_tables.h"
#include "reporting/definitions/report_tool_dm.h"
#include "reporting/windows/report_tree.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace nv::reporting
{

namespace
{

// The rights window the library opens.
QPointer<QWidget> g_rightsWindow;

// True when widget is the container or one of its descendants; a null on either side gives false,
// so focus coming from or going to no widget counts as outside.
bool inside(const QWidget *widget, const QWidget *container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

} // namespace

// The function-local static exists from first use; QPointer turns null by itself when the window
// is destroyed, so a destroyed window never reads as open.
QPointer<TFReportingToolMain> &ReportingToolWindow()
{
    static QPointer<TFReportingToolMain> window;
    return window;
}

// Clears the pointer as well, so the next ShowReports builds a new window instead of bringing this
// one forward.
void ResetReportingTool()
{
    if (QPointer<TFReportingToolMain> w = ReportingToolWindow())
        forms::FreeForm(w);
    ReportingToolWindow() = nullptr;
    if (g_rightsWindow)
        forms::FreeForm(g_rightsWindow);
}

// Layout from top to bottom: ribbon, tab widget with stretch 1 so it takes the spare height,
// status bar.
TFReportingToolMain::TFReportingToolMain(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FReportingToolMain"));
    setWindowTitle(QStringLiteral("Raporlama Aracı"));
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Ribbon = new ui::Ribbon(this);
    Ribbon->setObjectName(QStringLiteral("Ribbon"));
    layout->addWidget(Ribbon);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    // The pages are created without a parent; addTab reparents them into the tab widget.
    tsTree = new QWidget;
    tsTree->setObjectName(QStringLiteral("tsTree"));
    tsDesign = new QWidget;
    tsDesign->setObjectName(QStringLiteral("tsDesign"));
    PC->addTab(tsTree, QStringLiteral("Rapor Ağacı"));
    PC->addTab(tsDesign, QStringLiteral("Tasarım"));
    layout->addWidget(PC, 1);

    auto *treeLayout = new QVBoxLayout(tsTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    frmTree1 = new TfrmTree(tsTree);
    frmTree1->setObjectName(QStringLiteral("frmTree1"));
    frmTree1->RPanel->setVisible(false);
    treeLayout->addWidget(frmTree1, 1);
    cxButton1 = new QPushButton(QStringLiteral("Raporla"), tsTree);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setAutoDefault(false);
    treeLayout->addWidget(cxButton1);

    auto *designLayout = new QVBoxLayout(tsDesign);
    designLayout->setContentsMargins(0, 0, 0, 0);
    frmDesign1 = new TfrmDesign(tsDesign);
    frmDesign1->setObjectName(QStringLiteral("frmDesign1"));
    designLayout->addWidget(frmDesign1, 1);

    StatusBar = new ui::StatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->addPanel();
    layout->addWidget(StatusBar);

    Action1 = new QAction(QStringLiteral("Action1"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    Action1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    // WindowShortcut lets Ctrl+Alt+S fire while any widget of this window has focus; addAction
    // makes it active without a menu.
    Action1->setShortcutContext(Qt::WindowShortcut);
    addAction(Action1);
    connect(Action1, &QAction::triggered, this, [this] { guarded([this] { Action1Execute(); }); });

    // Must follow the frames' creation, because the ribbon items wrap actions that belong to
    // frmTree1 and frmDesign1.
    buildRibbon();

    connect(cxButton1, &QPushButton::clicked, this, [this] { guarded([this] { mnuRaporlaClick(); }); });
    // A double-click on a tree item runs the focused report, the same as the button.
    connect(frmTree1->TTree, &QTreeWidget::itemDoubleClicked, this,
            [this] { guarded([this] { mnuRaporlaClick(); }); });
    // Lets eventFilter turn Return or Enter on the tree into running the report.
    frmTree1->TTree->installEventFilter(this);
    connect(Ribbon, &ui::Ribbon::tabChanged, this,
            [this](ui::RibbonTab *tab) { guarded([this, tab] { RibbonTabChanged(tab); }); });
    // Contexts change only when focus crosses the border of the grid or the tree. A move from one
    // grid cell to another leaves both checks unchanged. A move from the tree to the grid shows
    // Context0 and hides Context1.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        guarded([this, old, now] {
            // The frames are null after FormDestroy, but this connection to qApp lasts as long as
            // the window object, so focus changes during teardown still reach this handler.
            if (!frmTree1 || !frmDesign1)
                return;
            const QWidget *grid = frmDesign1->cxGrid1;
            const QWidget *tree = frmTree1->TTree;
            if (inside(now, grid) != inside(old, grid)) {
                Context0->setVisible(inside(now, grid));
                // Once wireFrames has run, rTabGridTasarim belongs to Context0, so leaving the
                // grid moves the ribbon to rTabDesign when that tab is shown.
                if (!inside(now, grid) && rTabDesign->isVisible())
                    Ribbon->setActiveTab(rTabDesign);
            }
            if (inside(now, tree) != inside(old, tree))
                Context1->setVisible(inside(now, tree));
        });
    });
    resize(910, 648);
}

void TFReportingToolMain::buildRibbon()
{
    // Creates a window-owned action that calls the given member function through a
    // pointer-to-member.
    const auto own = [this](const char *name, const char *caption, void (TFReportingToolMain::*run)()) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        return a;
    };
    mnuRaporla = own("mnuRaporla", "Raporla", &TFReportingToolMain::mnuRaporlaClick);
    mnuRaporDuzenle = own("mnuRaporDuzenle", "Rapor Düzenle", &TFReportingToolMain::mnuRaporDuzenleClick);
    mnuYetkilendirme = own("mnuYetkilendirme", "Yetkilendirme", &TFReportingToolMain::mnuYetkilendirmeClick);
    mnuDownload = own("mnuDownload", "Kesra Sunucudan Raporları İndir",
                      &TFReportingToolMain::mnuDownloadClick);
    // A ribbon item with its own caption for a frame's action: it runs the action and follows
    // its enabled and visible states.
    const auto captioned = [this](QAction *target, const char *caption) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        // The name is the target's with "rb" in front, so ATreeNewReport gives rbATreeNewReport.
        a->setObjectName(QStringLiteral("rb") + target->objectName());
        const auto follow = [a, target] {
            a->setEnabled(target->isEnabled());
            a->setVisible(target->isVisible());
        };
        // Run once at once, so the item starts in the target's current state before any change
        // signal arrives.
        follow();
        // QAction::changed fires on enabled and visible changes; with a as the context object, the
        // connection ends when a is deleted.
        connect(target, &QAction::changed, a, follow);
        connect(a, &QAction::triggered, target, &QAction::trigger);
        return a;
    };

    TfrmTree *t = frmTree1;
    rTabTreeMain = Ribbon->addTab(QStringLiteral("rTabTreeMain"), QStringLiteral("Tasarım"));
    ui::RibbonGroup *g = rTabTreeMain->addGroup(QStringLiteral("grpRapor"), QStringLiteral("Rapor"));
    g->addLargeButton(mnuRaporla);
    g->addLargeButton(captioned(t->ATreeNewReport, "Rapor Ekle"));
    g->addLargeButton(mnuRaporDuzenle);
    g->addLargeButton(captioned(t->ATreeDeleteNode, "Rapor Sil"));
    g->addLargeButton(captioned(t->ATreeCloneReport, "Çoğalt"));
    g = rTabTreeMain->addGroup(QStringLiteral("grpAgac"), QStringLiteral("Rapor Ağacı Tasarımı"));
    QAction *deleteNode = captioned(t->ATreeDeleteNode, "Sil");
    // ATreeDeleteNode gets two ribbon items, and both would be named rbATreeDeleteNode; this one
    // is renamed so the names stay distinct.
    deleteNode->setObjectName(QStringLiteral("rbATreeDeleteNode2"));
    for (QAction *a : {captioned(t->ATreeNewNode, "Yeni Kategori"),
                       captioned(t->ATreeNewSubNode, "Yeni Alt Kategori"), deleteNode,
                       captioned(t->ATreeExpand, "Genişlet"), captioned(t->ATreeColapse, "Daralt"),
                       captioned(t->ATreeMoveUp, "Yukarı Taşı"),
                       captioned(t->ATreeMoveDown, "Aşağı Taşı"),
                       captioned(t->ATreeMoveLeft, "Üst Kategoriye Taşı"),
                       captioned(t->ATreeReorderAll, "Sıralamayı Düzenle"),
                       captioned(t->ATreeRename, "İsim Değiştir"), mnuYetkilendirme})
        g->addSmallButton(a);
    g = rTabTreeMain->addGroup(QStringLiteral("grpKesra"), QStringLiteral("Kesra"));
    g->addLargeButton(mnuDownload);

    TfrmDesign *d = frmDesign1;
    rTabDesign = Ribbon->addTab(QStringLiteral("rTabDesign"), QStringLiteral("Tasarım"));
    g = rTabDesign->addGroup(QStringLiteral("grpTasarim"), QStringLiteral("Tasarım"));
    // Sending to the server does not wait for a change to save: a button of its own.
    for (QAction *a : {d->ASaveReport, d->ASaveToServer, d->ACloneReport, d->AUpdateFromServer,
                       d->AOpenRpr, d->AExecuteQuery})
        g->addLargeButton(a);
    g = rTabDesign->addGroup(QStringLiteral("grpYardimci"), QStringLiteral("Yardımcı"));
    g->addLargeButton(d->ASqlWizard);
    g->addLargeButton(d->ABestFitAllColumns);
    g = rTabDesign->addGroup(QStringLiteral("grpRaporlama"), QStringLiteral("  Raporlama  "));
    g->addLargeButton(d->APageSetup);
    g->addLargeButton(d->AShowGridPreview);
    auto *frMenu = new QMenu(this);
    frMenu->setObjectName(QStringLiteral("popFR"));
    for (QAction *a : {d->ACreateFRDesing, d->ACreateFRDesingDM, d->ADesignFR, d->AClearFRDesign})
        frMenu->addAction(a);
    g->addDropDownButton(frMenu, d->AShowAsFR);
    lstDefaultType = g->addList(QStringLiteral("lstDefaultType"),
                                QStringLiteral("Varsayılan Rapor Çıktısı"));
    // lstDefaultTypeClick and lstDefaultTypeGetData read these positions as TNorReportTypes
    // values, so the order must match that enum.
    lstDefaultType->setItems({QStringLiteral("Liste"), QStringLiteral("Liste Önizleme"),
                              QStringLiteral("Özel"), QStringLiteral("Dinamik (Laser)"),
                              QStringLiteral("Dinamik (Nokta Vuruşlu)"), QStringLiteral("Excel")});
    connect(lstDefaultType, &ui::RibbonList::dataRequested, this,
            [this] { guarded([this] { lstDefaultTypeGetData(); }); });
    connect(lstDefaultType, &ui::RibbonList::itemClicked, this,
            [this](int i) { guarded([this, i] { lstDefaultTypeClick(i); }); });
    g = rTabDesign->addGroup(QStringLiteral("grpSonuc"), QStringLiteral("Sonuç"));
    g->addLargeButton(d->AShowReport);

    rTabGridTasarim = Ribbon->addTab(QStringLiteral("rTabGridTasarim"), QStringLiteral("Grid Tasarım"));
    g = rTabGridTasarim->addGroup(QStringLiteral("grpListe"), QStringLiteral("Liste Tasarımı"));
    g->addSmallButton(d->AShowAllColumns);
    g->addSmallButton(d->AHideAllColumns);
    g->addSmallButton(d->AResetColumns);
    txtColumnCaption = g->addEdit(QStringLiteral("txtColumnCaption"), QStringLiteral("Sütun Başlığı"));
    connect(txtColumnCaption, &ui::RibbonEdit::changed, this,
            [this](const QString &text) { guarded([this, text] { txtColumnCaptionChange(text); }); });
    for (QAction *a : {d->AFocusPreColumn, d->AFocusNextColumn, d->AMoveColumnLeft, d->AMoveColumnRight})
        g->addSmallButton(a);

    rTabTreeDesign = Ribbon->addTab(QStringLiteral("rTabTreeDesign"), QStringLiteral("Ağaç Tasarım"));

    // The contexts share a caption; wireFrames attaches Context0 to the grid tab and Context1 to
    // the tree design tab, and the focus handler shows each one.
    Context0 = Ribbon->addContext(QStringLiteral("Context0"), QStringLiteral("Tasarım Yardımcısı"));
    Context1 = Ribbon->addContext(QStringLiteral("Context1"), QStringLiteral("Tasarım Yardımcısı"));
}

void TFReportingToolMain::FormCreate()
{
    TFormML::FormCreate();
    if (!fReportToolDM())
        throw Error(QStringLiteral("Raporlama aracının veri modülü yok."));
    // Only the tree tab can start visible, and only for users above the design level; the other
    // tabs stay hidden until a design starts.
    rTabTreeMain->setVisible(MayDesignReports());
    for (ui::RibbonTab *tab : Ribbon->tabs())
        if (tab != rTabTreeMain)
            tab->setVisible(false);
    // With no tab to show, no empty band either.
    Ribbon->setVisible(MayDesignReports());
    // Centred on the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFReportingToolMain::setDatabaseName(const QString &Name)
{
    // The window and both frames are kept on the same database name.
    FDatabaseName = Name;
    frmTree1->setDatabaseName(Name);
    frmDesign1->setDatabaseName(Name);
}

void TFReportingToolMain::wireFrames()
{
    const auto startDesign = [this](bool isNew) {
        // FStartNewReport is true only while the design tabs are being shown and activated, and
        // false again afterwards.
        return [this, isNew](TNorReportDesigner *) {
            FStartNewReport = isNew;
            rTabDesign->setVisible(true);
            rTabGridTasarim->setVisible(true);
            Ribbon->setActiveTab(rTabDesign);
            FStartNewReport = false;
        };
    };
    frmTree1->setOnStartDesign(startDesign(false));
    frmTree1->setOnNewReport(startDesign(true));
    frmDesign1->setOnFocusedColumnChanged(
        [this](grid::GridColumn *column) { FocusedColumnChanged(column); });
    // In the design view rTabTreeMain is hidden and the tree was never prepared, so only the
    // library view passes saved reports to the tree.
    frmDesign1->setOnReportSaved([this](TNorReportDesigner *d) {
        if (rTabTreeMain->isVisible())
            frmTree1->ReportSaved(d);
    });
    // With the tab bar hidden, the page changes only through RibbonTabChanged or setCurrentIndex.
    PC->tabBar()->hide();
    rTabGridTasarim->setContext(Context0);
    rTabTreeDesign->setContext(Context1);
}

TFReportingToolMain *TFReportingToolMain::ShowReports(db::Connection *DB, int Aktif_Modul,
                                                      const QString &FUserG,
                                                      db::Connection *ListDB,
                                                      const QString &DatabaseName)
{
    QPointer<TFReportingToolMain> &single = ReportingToolWindow();
    // An open library window is brought forward; the arguments of this call are then not used.
    if (single) {
        forms::ShowNonModal(single, forms::WindowShow::Forward);
        return single;
    }
    // The cast relies on the registry creating this class for the name.
    auto *w = static_cast<TFReportingToolMain *>(forms::CreateForm(QStringLiteral("TFReportingToolMain")));
    single = w;
    w->DB = DB;
    w->FUserG = FUserG;
    // Example: ListDB null gives DBList == DB, so the tree lists and loads reports through the
    // same connection.
    w->DBList = ListDB ? ListDB : DB;
    w->setDatabaseName(DatabaseName);
    if (DatabaseName == QLatin1String(kCentralDatabase))
        w->setWindowTitle(w->windowTitle() + QStringLiteral(" (Server Mod)"));
    // Abort passes on unchanged. Any other error is shown, DBBakim runs on DB, and the window
    // still opens.
    try {
        w->frmTree1->PrepareReports(w->DB, w->frmDesign1, FUserG, w->DBList, DatabaseName,
                                    Aktif_Modul);
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // The window still opens, with an empty tree, once the report tables are there.
        prompt::show(prompt::Kind::Information, exceptionText(e));
        TNorReportDesigner::DBBakim(w->DB);
    }
    // Runs after PrepareReports, so the frame callbacks are bound only once the tree is filled.
    w->wireFrames();
    forms::ShowNonModal(w);
    return w;
}

void TFReportingToolMain::DesignReport(TNorReportDesigner *dsg, const QString &ADatabaseName)
{
    auto *w = static_cast<TFReportingToolMain *>(forms::CreateForm(QStringLiteral("TFReportingToolMain")));
    w->DB = dsg->Cnn();
    w->setDatabaseName(ADatabaseName);
    // The ribbon is forced visible here whatever MayDesignReports says; DesignReportChecked is the
    // caller that checks the design level.
    w->Ribbon->setVisible(true);
    w->Ribbon->setTabHeadersVisible(true);
    w->Ribbon->setGroupsVisible(true);
    w->rTabTreeMain->setVisible(false);
    w->wireFrames();
    w->rTabDesign->setVisible(true);
    w->rTabGridTasarim->setVisible(true);
    w->Ribbon->setActiveTab(w->rTabDesign);
    w->PC->setCurrentIndex(1);
    // A failed load is kept until the modal window has closed and been freed, then rethrown, so
    // the window is shown and freed either way.
    std::exception_ptr loadError;
    try {
        w->frmDesign1->Load(dsg);
    } catch (...) {
        loadError = std::current_exception();
    }
    forms::ShowModalAndFree(w);
    if (loadError)
        std::rethrow_exception(loadError);
}

void TFReportingToolMain::FormClose(forms::CloseAction &action)
{
    TFormML::FormClose(action);
    // The designer frame releases its state on every close, in both views.
    frmDesign1->FreeAll();
    // Only the library window clears the singleton, so the next ShowReports creates a new window;
    // its close action becomes Hide.
    if (ReportingToolWindow() == this) {
        ReportingToolWindow() = nullptr;
        action = forms::CloseAction::Hide;
    }
}

void TFReportingToolMain::FormDestroy()
{
    // The filter is removed before the tree it watches is deleted. The frames are deleted and set
    // to null, so eventFilter and the focus handler see null afterwards.
    frmTree1->TTree->removeEventFilter(this);
    frmTree1->FreeAll();
    frmDesign1->FreeAll();
    delete frmTree1;
    frmTree1 = nullptr;
    delete frmDesign1;
    frmDesign1 = nullptr;
    TFormML::FormDestroy();
}

QString TFReportingToolMain::focusedReportGuid()
{
    return frmTree1->GetSelectedReportUUID(true);
}

void TFReportingToolMain::mnuRaporlaClick()
{
    const QString guid = focusedReportGuid();
    // An empty GUID means no report is selected, and nothing runs.
    if (!guid.isEmpty())
        ShowReport(guid, DB, DBList);
}

void TFReportingToolMain::mnuRaporDuzenleClick()
{
    const QString guid = focusedReportGuid();
    if (guid.isEmpty())
        return;
    TNorReportDesigner *d = frmTree1->frmFilter1->Designer();
    if (!d)
        return;
    // Modal; if the load fails, the error comes back from here, and the node title is not updated.
    DesignReport(d, FDatabaseName);
    if (QTreeWidgetItem *node = frmTree1->FocusedNode())
        frmTree1->TTree->setValue(node, QStringLiteral("TTreeTITLE"), d->ReportCaption());
}

void TFReportingToolMain::mnuYetkilendirmeClick()
{
    // The rights of the focused report; with none focused the whole list, which adds nothing.
    QString filter;
    // Example: a focused report with REPORTID 42 gives the filter "REPORTID=42"; an id of 0 or a
    // value that is not a number leaves the filter empty.
    if (!focusedReportGuid().isEmpty())
        if (const int id = frmTree1->NodeValue(frmTree1->FocusedNode(), QStringLiteral("REPORTID")).toInt();
            id > 0)
            filter = QStringLiteral("REPORTID=") + QString::number(id);
    forms::OpenForm(QStringLiteral("TFReportUserRights"), &g_rightsWindow, 0, filter);
}

void TFReportingToolMain::mnuDownloadClick()
{
    // In the central library, DBList is the central connection and DB the program's, so the
    // central copy goes from DBList to DB. Otherwise it goes from CentralReportsConnection() to
    // the data module's DB.
    const bool central = FDatabaseName == QLatin1String(kCentralDatabase);
    DownloadReportsFromServer(central ? DBList : CentralReportsConnection(),
                              central ? DB : core::FSDM->DB, frmTree1->Aktif_Modul());
}

void TFReportingToolMain::Action1Execute()
{
    // For the library window, FormClose clears the singleton, so ShowReportingTool opens a new
    // library over the central copy instead of bringing this one forward.
    close();
    ShowReportingTool();
}

void TFReportingToolMain::lstDefaultTypeGetData()
{
    // The designer's current default type is shown by its position in the list, the enum value as
    // an index.
    lstDefaultType->setItemIndex(int(frmDesign1->GetDefatulReportType()));
}

void TFReportingToolMain::lstDefaultTypeClick(int index)
{
    frmDesign1->SetDefaultReportType(TNorReportTypes(index));
}

void TFReportingToolMain::FocusedColumnChanged(grid::GridColumn *ANewColumn)
{
    // A null column clears the caption box.
    txtColumnCaption->setText(ANewColumn ? ANewColumn->caption() : QString());
}

void TFReportingToolMain::txtColumnCaptionChange(const QString &text)
{
    grid::TableView *view = frmDesign1->GridView();
    if (!view)
        return;
    if (grid::GridColumn *column = view->controller()->focusedColumn())
        column->setCaption(text);
}

void TFReportingToolMain::RibbonTabChanged(ui::RibbonTab *tab)
{
    // Any other tab leaves the current page as it is.
    if (tab == rTabDesign || tab == rTabGridTasarim)
        PC->setCurrentIndex(1);
    else if (tab == rTabTreeDesign || tab == rTabTreeMain)
        PC->setCurrentIndex(0);
}

bool TFReportingToolMain::eventFilter(QObject *watched, QEvent *event)
{
    if (frmTree1 && watched == frmTree1->TTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // While an item is being edited in place, Return stays with the editor; otherwise the key
        // runs the report and is consumed.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !frmTree1->TTree->isEditing()) {
            guarded([this] { mnuRaporlaClick(); });
            return true;
        }
    }
    return TFormML::eventFilter(watched, event);
}

void ShowReportingTool()
{
    core::TFSDM *m = core::FSDM;
    if (!m)
        throw Error(QStringLiteral("Veri modülü yok."));
    // Opens the library on the program's connection, listing through the central connection, with
    // the central database name, the active module and the user group.
    TFReportingToolMain::ShowReports(m->DB, core::gv().ActiveModule, m->UserG,
                                     CentralReportsConnection(), QLatin1String(kCentralDatabase));
}

} // namespace nv::reporting
