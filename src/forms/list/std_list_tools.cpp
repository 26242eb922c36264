// The list window's tools on what its grids show: the exports into the user's folder, the Excel
// export of the framework, the clipboard copy, selection and column tools and the pressed
// states of the list grid's group-by box, footer, group footers and filter box.
#include "forms/list/list_export_names.h"
#include "forms/list/list_output_hooks.h"
#include "forms/list/std_list_window.h"

#include "core/data/ddset.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/desktop_programs.h"
#include "forms/prompts/wait_window.h"
#include "platform/app_folder.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/views/grid_filter_box.h"
#include "platform/grid/export/grid_text_export.h"
#include "platform/grid/views/table_view.h"
#include "platform/grid/xlsx/grid_xlsx_export.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>

namespace nv::forms {

namespace {

// Runs `click` on a left press on the watched widget.
class PressFilter : public QObject
{
public:
    // The parent owns the filter, so a filter made with the watched widget as parent is deleted
    // along with that widget.
    PressFilter(QObject *parent, std::function<void()> click)
        : QObject(parent), m_click(std::move(click))
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Any mouse button's press runs the callback, not only the left one; `guarded` runs it on
        // each press.
        if (event->type() == QEvent::MouseButtonPress)
            guarded(m_click);
        // Returning false never consumes the event, so the watched widget still gets its own press
        // handling.
        return false;
    }

private:
    std::function<void()> m_click;
};

// The rows an export or a copy takes: the selected ones, else the focused one.
grid::ExportOptions chosenRows(const grid::GridController &c, bool shownText = false)
{
    // The rows are taken from the controller at call time. For example, with no rows selected and
    // the focused row at index 3, rowIds holds that one row's id. With no focus (index -1), rowIds
    // stays empty.
    grid::ExportOptions options;
    options.shownText = shownText;
    QList<qint64> ids = c.selectedRowIds();
    if (ids.isEmpty() && c.focusedRow() >= 0)
        ids << c.focusedRowId();
    options.rowIds = ids;
    return options;
}

// Default-built options, with no row ids and shownText left at its default; the record and detail
// copies pass these.
grid::ExportOptions allRows()
{
    return {};
}

// The user's folder (ends with a separator), made when missing.
QString userFolder()
{
    // The configured user folder is used first. Only when it is empty does the fallback "Users/"
    // come from the program folder.
    QString folder = core::gv().UserFolder;
    if (folder.isEmpty())
        folder = ensureProgramFolder(QStringLiteral("Users/"));
    // mkpath also makes missing parent folders, so each export finds the folder in place.
    QDir().mkpath(folder);
    // The trailing separator lets callers append a file name directly, as exportActive does.
    return QDir(folder).absolutePath() + u'/';
}

// Runs `tool` on the active view, when there is one.
void onActiveView(TFStdDev &window, const std::function<void(grid::GridController &)> &tool)
{
    // AktifTblView is a QPointer filled by AktifTblViewBul, so it can be null here; then the tool
    // does nothing.
    window.AktifTblViewBul();
    if (window.AktifTblView)
        tool(*window.AktifTblView->controller());
}

} // namespace

void TFStdDev::bindToolHandlers()
{
    // bounded(100) excludes its bound, so the suffix is 0 to 99.
    RandomSuffix = [] { return int(QRandomGenerator::global()->bounded(100)); };
    // action() throws for an unknown name, so each bound name must already exist. The constructor
    // calls buildActions before this method.
    const auto bind = [this](const char *name, void (TFStdDev::*handler)()) {
        // The member pointer is captured by value, so each action calls its own handler on this
        // window.
        action(QString::fromLatin1(name))->OnExecute = [this, handler] { (this->*handler)(); };
    };
    bind("AExceleGonder", &TFStdDev::AExceleGonderExecute);
    bind("AHTMLGonder", &TFStdDev::AHTMLGonderExecute);
    bind("AXMLGonder", &TFStdDev::AXMLGonderExecute);
    bind("ATextGonder", &TFStdDev::ATextGonderExecute);
    bind("AElExcel", &TFStdDev::AElExcelExecute);
    bind("ADexcel", &TFStdDev::ADexcelExecute);
    bind("AListele", &TFStdDev::AListeleExecute);
    bind("AYazdir", &TFStdDev::AYazdirExecute);
    bind("ADYazdir", &TFStdDev::ADYazdirExecute);
    bind("ARaporlama", &TFStdDev::ARaporlamaExecute);
    bind("AExceldenOku", &TFStdDev::AExceldenOkuExecute);
    bind("ACopyClip", &TFStdDev::ACopyClipExecute);
    bind("ATumunuSec", &TFStdDev::ATumunuSecExecute);
    bind("ATumBirak", &TFStdDev::ATumBirakExecute);
    bind("AOtoKolonGenis", &TFStdDev::AOtoKolonGenisExecute);
    bind("AEkranaSig", &TFStdDev::AEkranaSigExecute);
    bind("AOtoEdit", &TFStdDev::AOtoEditExecute);
    bind("AGruplama", &TFStdDev::AGruplamaExecute);
    bind("AAltBilgi", &TFStdDev::AAltBilgiExecute);
    bind("AGrupAltBilgi", &TFStdDev::AGrupAltBilgiExecute);
    bind("AGFilitre", &TFStdDev::AGFilitreExecute);
    bind("ADilTablo", &TFStdDev::ADilTabloExecute);
    bind("AFormTasAc", &TFStdDev::AFormTasAcExecute);
    bind("btnFormCalismaParametreleri", &TFStdDev::btnFormCalismaParametreleriClick);
    // The tool menu's items are built each time it is about to open, not once.
    connect(bbislem, &QMenu::aboutToShow, this, [this] { guarded([this] { bbislemPopup(); }); });
    // Any press on the branch box toggles the list footer, with the filter owned by the box.
    BESubeler->installEventFilter(new PressFilter(BESubeler, [this] { AAltBilgiExecute(); }));

    // The pressed states follow the list grid: the group-by box shown, the footer hidden,
    // group footers under expanded groups, the filter box while a filter is set.
    grid::GridFilterBox::of(cxStdGrid)->setMode(grid::GridFilterBox::Mode::NonEmpty);
    // Setting the group-by box visible here makes AGruplama start pressed once syncToolStates
    // reads the grid.
    DBG->controller()->setGroupByBoxVisible(true);
    // The four toggles are made checkable before syncToolStates gives them their first pressed
    // state.
    for (const char *name : {"AGruplama", "AAltBilgi", "AGrupAltBilgi", "AGFilitre"})
        action(QString::fromLatin1(name))->setCheckable(true);
    syncToolStates();
}

// Each toggle handler calls this after changing the grid, so the pressed states are read back from
// the grid, not kept separately. AGFilitre counts as pressed only in the Always mode.
void TFStdDev::syncToolStates()
{
    const grid::GridController *c = DBG->controller();
    action(QStringLiteral("AGruplama"))->setChecked(c->groupByBoxVisible());
    action(QStringLiteral("AAltBilgi"))->setChecked(c->footerVisible());
    action(QStringLiteral("AGrupAltBilgi"))
        ->setChecked(c->groupFooterMode() == grid::GridController::GroupFooters::Always);
    action(QStringLiteral("AGFilitre"))
        ->setChecked(filterBox()->mode() == grid::GridFilterBox::Mode::Always);
}

grid::GridFilterBox *TFStdDev::filterBox() const
{
    return grid::GridFilterBox::of(cxStdGrid);
}

// --- exports ----------------------------------------------------------------------------------

void TFStdDev::openLater(const QString &path, const QString &workingFolder)
{
    // The timer's context is the application and the lambda holds copies of the strings, not this.
    // The document still opens after OpenDelayMs (1000 by default) even if the window closed
    // meanwhile.
    QTimer::singleShot(OpenDelayMs, QCoreApplication::instance(), [path, workingFolder] {
        // The inner lambda captures by reference the outer lambda's own copies, which live for the
        // whole call.
        guarded([&] { OpenDocument(path, workingFolder); });
    });
}

void TFStdDev::AExceleGonderExecute()
{
    AktifGridBul();
    if (!AktifGrid)
        return;
    const grid::GridController &c = *AktifGrid->view()->controller();
    // Any stored value other than "0" exports the texts the grid shows. The default "0" keeps the
    // raw values.
    const bool shownTexts = core::ReadConfig(QStringLiteral("Excel"),
                                             QStringLiteral("Sayi Formati Griddeki Gibi Olsun"),
                                             QStringLiteral("0")) != QLatin1String("0");
    // Read as the setting is kept; the grid writes no .xls, so every export is a workbook.
    core::ReadConfig(QStringLiteral("Excel"), QStringLiteral("XLSX Formatinda Olsun"), QString());
    // The name adds the caption, today's date and a 0 to 99 suffix. No working folder is passed
    // when it is opened.
    const QString path = FreeExcelExportPath(userFolder(), windowTitle(), Today(), RandomSuffix);
    grid::exportWorkbook(c, path, chosenRows(c, shownTexts));
    openLater(path, {});
}

// The path is the same for each export of a given caption, e.g. "<userFolder>Liste.html". The user
// folder is also the working folder for opening it.
void TFStdDev::exportActive(const QString &extension,
                            void (*write)(const grid::GridController &, const QString &,
                                          const grid::ExportOptions &))
{
    AktifGridBul();
    if (!AktifGrid)
        return;
    const grid::GridController &c = *AktifGrid->view()->controller();
    const QString folder = userFolder();
    const QString path = folder + ExportCaption(windowTitle()) + u'.' + extension;
    write(c, path, chosenRows(c));
    openLater(path, folder);
}

void TFStdDev::AHTMLGonderExecute()
{
    exportActive(QStringLiteral("html"), &grid::exportHtml);
}

void TFStdDev::AXMLGonderExecute()
{
    exportActive(QStringLiteral("xml"), &grid::exportXml);
}

void TFStdDev::ATextGonderExecute()
{
    exportActive(QStringLiteral("txt"), &grid::exportText);
}

// The view's column visibility is copied onto the dataset fields for SendToExcel. A field with no
// column of the same name keeps its current visibility.
void TFStdDev::AElExcelExecute()
{
    AktifTableBul();
    if (!AktifTblView || !AktifTable)
        return;
    db::DataSet *ds = AktifTable;
    const grid::GridController *c = AktifTblView->controller();
    ShowBusyCursor();
    // Every field is visible again afterwards, whatever the export did.
    const auto restore = qScopeGuard([ds = QPointer<db::DataSet>(ds)] {
        if (ds)
            for (int i = 0; i < ds->fieldCount(); ++i)
                ds->fields(i)->visible = true;
        HideBusy();
    });
    for (int i = 0; i < ds->fieldCount(); ++i) {
        db::Field *f = ds->fields(i);
        if (const grid::GridColumn *column = c->columnByFieldName(f->fieldName()))
            f->visible = column->visible();
    }
    SendToExcel(ds, mnuFormCaption->text());
}

void TFStdDev::ADexcelExecute()
{
    // The detail dataset is tDetay when set, else TDBD; no emptiness check is made here.
    SendToExcel(tDetay ? tDetay.data() : TDBD, mnuFormCaption->text());
}

void TFStdDev::BtnDExcelClick()
{
    // The detail dataset is chosen the same way as in ADexcelExecute.
    db::DataSet *detail = tDetay ? tDetay.data() : TDBD;
    if (!detail || !detail->isActive() || detail->isEmpty())
        core::ShowError(QStringLiteral("Gönderilecek Kayıt Yok ! "));
    SendToExcel(detail, mnuFormCaption->text());
}

// --- clipboard, selection and columns -------------------------------------------------------

void TFStdDev::ACopyClipExecute()
{
    // On the list page only the chosen rows are copied; on the record and detail pages every row
    // is copied. On any other page nothing is copied.
    if (onPage("TSG"))
        grid::copyToClipboard(*DBG->controller(), chosenRows(*DBG->controller()));
    else if (onPage("TSR") && RDBD)
        grid::copyToClipboard(*RDBD->controller(), allRows());
    else if (onPage("TSD") && DBD)
        grid::copyToClipboard(*DBD->controller(), allRows());
}

void TFStdDev::ATumunuSecExecute()
{
    onActiveView(*this, [](grid::GridController &c) { c.selectAll(); });
}

void TFStdDev::ATumBirakExecute()
{
    onActiveView(*this, [](grid::GridController &c) { c.clearSelection(); });
}

void TFStdDev::AOtoKolonGenisExecute()
{
    onActiveView(*this, [](grid::GridController &c) { c.bestFitAll(); });
}

void TFStdDev::AEkranaSigExecute()
{
    // Each call flips auto width, so two calls restore the first setting.
    onActiveView(*this,
                 [](grid::GridController &c) { c.setColumnAutoWidth(!c.columnAutoWidth()); });
}

void TFStdDev::AOtoEditExecute()
{
    // This only turns auto edit on; nothing in these tools turns it off again.
    dsDBG->setAutoEdit(true);
}

void TFStdDev::HepsiniSe1Click()
{
    // This always selects in the list grid, whereas ATumunuSecExecute selects in the active view.
    DBG->controller()->selectAll();
}

// --- the list grid's bars ---------------------------------------------------------------------

void TFStdDev::AGruplamaExecute()
{
    grid::GridController *c = DBG->controller();
    const bool pressed = !c->groupByBoxVisible();
    c->setGroupByBoxVisible(pressed);
    // Hiding the box also ungroups. The grouped columns are shown again first, while
    // groupedColumns() still lists them, and only then is the grouping cleared.
    if (!pressed) {
        for (grid::GridColumn *column : c->groupedColumns())
            column->setVisible(true);
        c->setGrouping({});
    }
    syncToolStates();
}

void TFStdDev::AAltBilgiExecute()
{
    grid::GridController *c = DBG->controller();
    const bool pressed = !c->footerVisible();
    // The footer's totals cover every row only outside grid mode.
    c->setGridMode(!pressed);
    c->setFooterVisible(pressed);
    syncToolStates();
}

void TFStdDev::AGrupAltBilgiExecute()
{
    using Mode = grid::GridController::GroupFooters;
    grid::GridController *c = DBG->controller();
    // Always switches to Hidden; any other mode switches to Always.
    c->setGroupFooterMode(c->groupFooterMode() == Mode::Always ? Mode::Hidden : Mode::Always);
    syncToolStates();
}

void TFStdDev::AGFilitreExecute()
{
    using Mode = grid::GridFilterBox::Mode;
    grid::GridFilterBox *box = filterBox();
    // Always switches back to NonEmpty, the mode set at binding; any other mode switches to
    // Always.
    box->setMode(box->mode() == Mode::Always ? Mode::NonEmpty : Mode::Always);
    syncToolStates();
}

} // namespace nv::forms
