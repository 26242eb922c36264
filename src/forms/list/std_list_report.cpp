// The list window's printing: the report chooser over the layout-report host with the window's
// datasets as report sources, the legacy report designer on the active view's statement, the
// list template through the output dispatcher, and the text templates in the editor.
#include "forms/list/list_output_hooks.h"
#include "forms/list/report_chooser_link.h"
#include "forms/list/report_host_link.h"
#include "forms/list/std_list_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/text/text_templates.h"
#include "core/data/values.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/form_globals.h"
#include "forms/base/modal.h"
#include "forms/opening/form_opener.h"
#include "forms/prompts/password_prompts.h"
#include "lang/dictionary.h"
#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/views/table_view.h"
#include "platform/print/printer_list.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>

namespace nv::forms
{

namespace
{

// The datasets whose controls are off while a print runs, on again afterwards.
class ControlsOff
{
public:
    // Each non-null dataset has its controls turned off and is kept. A null entry, such as a
    // window with no record or detail dataset, is skipped, so it is never switched back on.
    explicit ControlsOff(std::initializer_list<db::DataSet *> dataSets)
    {
        for (db::DataSet *ds : dataSets)
            if (ds) {
                ds->disableControls();
                m_dataSets << ds;
            }
    }
    // Only datasets that still exist get their controls back. A QPointer that went null because
    // its dataset was deleted during the print is passed over.
    ~ControlsOff()
    {
        for (const QPointer<db::DataSet> &ds : m_dataSets)
            if (ds)
                ds->enableControls();
    }
    // Copying is deleted so that one owner switches each dataset back on exactly once. A copy
    // would run enableControls a second time.
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    QList<QPointer<db::DataSet>> m_dataSets;
};

// A window made by class name that is no window of the expected kind.
[[noreturn]] void notOfKind(const QString &className)
{
    // The throw comes before the chooser, host or designer is used, so the callers' scope guards
    // still free whatever window was already found or created.
    throw Error(QStringLiteral("Pencere açılamıyor: ") + className);
}

// The template opens in the editor only when the system password check passes. Otherwise nothing
// happens.
void openTemplate(const QString &name)
{
    if (CheckSystemPassword())
        OpenInNotepad(core::TemplatePath(name));
}

} // namespace

// --- the report chooser -----------------------------------------------------------------------

void TFStdDev::AYazdirExecute()
{
    core::TDDSet *list = listDataSet();
    // 1
    grid::GridController *c = DBG->controller();
    // When the grid has rows but none is selected, the focused row becomes the selection. If the
    // filter row holds the focus, the focus first moves to row 0 so that a data row is selected.
    if (c->rowCount() > 0 && c->selectedCount() == 0) {
        if (c->filterRow() && c->filterRow()->isFocused())
            c->setFocusedRow(0);
        c->selectFocusedRow();
    }
    // 2: saved without closing the window or leaving the page.
    if (onPage("TSR")) {
        // The flag is set before the save, so the save keeps the window open and stays on the
        // record page.
        KaydettenSonraKapatma = true;
        AKaydetExecute();
    }
    // 3
    const ControlsOff off{list, tRec(), tDetay.data()};
    // Pending events are handled now that the controls are off, before any form is looked up or
    // created.
    QCoreApplication::processEvents();

    QPointer<QWidget> chooserWindow;
    QPointer<QWidget> hostWindow;
    // A guarded pointer lets the cleanup tell whether the list dataset was deleted before it puts
    // the scroll handler back.
    QPointer<core::TDDSet> scrolled = list;
    std::function<void(db::DataSet &)> afterScroll;
    // This is true only after the handler has been swapped out. A throw before step 7 therefore
    // leaves the dataset's own handler untouched.
    bool detached = false;
    // 10, in every case (the controls come on with `off`).
    const auto after = qScopeGuard([&] {
        if (chooserWindow)
            FreeForm(chooserWindow);
        if (hostWindow)
            FreeForm(hostWindow);
        guarded([this] { PCChange(PC); });
        if (detached && scrolled)
            scrolled->onAfterScroll = afterScroll;
    });
    // 4
    chooserWindow = FindForm(QStringLiteral("FRaporSec"));
    // An existing chooser window is reused. One is created only when none is found.
    if (!chooserWindow)
        chooserWindow = CreateForm(QStringLiteral("TFRaporSec"));
    ReportChooserLink *chooser = AsReportChooser(chooserWindow);
    if (!chooser)
        notOfKind(QStringLiteral("TFRaporSec"));
    // 5
    QString folder = QStringLiteral("RPRTSR/") + objectName() + u'/';
    if (!FOzelYazdirDizin.isEmpty())
        folder += FOzelYazdirDizin + u'/';
    // The folder is rebuilt when none is set yet or a special folder is given. Otherwise the
    // existing RaporDizin is kept and only created if it is missing.
    if (RaporDizin.isEmpty() || !FOzelYazdirDizin.isEmpty())
        RaporDizin = ensureProgramFolder(folder);
    else
        QDir().mkpath(RaporDizin);
    // 6
    chooser->setFolder(QDir(programFolder()).relativeFilePath(RaporDizin));
    chooser->setPrinterNames(print::printerNames());
    // 7
    if (scrolled) {
        // The swap leaves the dataset with an empty handler, so moving through rows during the
        // report fires nothing. The old handler waits in afterScroll.
        std::swap(afterScroll, scrolled->onAfterScroll);
        detached = true;
    }
    // 8
    if (QWidget *old = FindForm(QStringLiteral("FFastReport3")))
        FreeForm(old);
    hostWindow = CreateForm(QStringLiteral("TFFastReport3"));
    ReportHostLink *host = AsReportHost(hostWindow);
    if (!host)
        notOfKind(QStringLiteral("TFFastReport3"));
    host->bindSource(QStringLiteral("frDB"), list);
    host->bindSource(QStringLiteral("frDB2"), tRec());
    host->bindSource(QStringLiteral("frDB3"), tDetay.data());
    // frDB4 is bound only when the window has a child dataset named QBAKIYE, and frDB6 only when
    // the branch table exists and is open. No frDB5 is bound here.
    if (auto *balance = findChild<db::DataSet *>(QStringLiteral("QBAKIYE")))
        host->bindSource(QStringLiteral("frDB4"), balance);
    if (core::FSDM && core::FSDM->tSube && core::FSDM->tSube->isActive())
        host->bindSource(QStringLiteral("frDB6"), core::FSDM->tSube);
    // The same report folder serves as both designer folders.
    host->setDesignerFolders(RaporDizin, RaporDizin);
    // 9
    chooser->setGridViews(DBG, tRec() ? RDBD : nullptr);
    chooser->setHost(host);
    chooser->showChooser();
}

void TFStdDev::ADYazdirExecute()
{
    // This takes the same chooser path as AYazdirExecute.
    AYazdirExecute();
}

// --- the legacy report designer ------------------------------------------------------------

void TFStdDev::ARaporlamaExecute()
{
    // If the key password prompt fails, nothing opens.
    if (!CheckKeyPassword(QString::fromUtf8("Rapor Tasarıma Giriş Şifresi")))
        return;
    // AktifTableBul fills AktifTable from the view on the current page. Without a dataset there,
    // the designer is not opened.
    AktifTableBul();
    if (!AktifTable)
        return;
    // The statement is read before the designer form is found or created.
    const QString statement = AktifTable->commandText();
    QPointer<QWidget> designer = FindForm(QStringLiteral("FRaporTas"));
    if (!designer)
        designer = CreateForm(QStringLiteral("TFRaporTas"));
    // The designer is freed however the method ends, including when notOfKind throws or ShowModal
    // returns.
    const auto freed = qScopeGuard([&designer] {
        if (designer)
            FreeForm(designer);
    });
    auto *dialog = qobject_cast<QDialog *>(designer.data());
    if (!dialog)
        notOfKind(QStringLiteral("TFRaporTas"));
    // The statement is added only when the designer has a plain-text child named MM. Otherwise the
    // dialog opens without it.
    if (auto *editor = designer->findChild<QPlainTextEdit *>(QStringLiteral("MM")))
        editor->appendPlainText(statement);
    ShowModal(dialog);
}

// --- the list template ----------------------------------------------------------------------

void TFStdDev::ReportClick()
{
    QPointer<QWidget> chooser;
    // Cancelling the type chooser ends the print before any check.
    if (ShowFormModalWithRights(QStringLiteral("TFLCTuru"), &chooser, 0, this) == mrCancel)
        return;
    core::TDDSet *list = listDataSet();
    if (!list || !list->isActive() || list->isEmpty())
        core::ShowError(QStringLiteral("Yazdırılacak Kayıt Yok ! "));
    const QString caption = mnuFormCaption->text();
    // The question is the menu caption, a space, then the translated confirmation text. Answering
    // no ends the method.
    if (!core::AskYesNo(caption + u' ' +
                        lang::Tr(QStringLiteral("Yazdırılacaktır. Emin misiniz ? "))))
        return;
    const ControlsOff off{list};
    // The caption becomes the global report title before the dispatcher runs.
    core::gv().ReportTitleText = caption;
    // The name is built from the first eight characters of the window name. For example,
    // "FSTOKLISTE" gives "FSTOKLIS.Lst".
    const QString name = objectName().left(8) + QStringLiteral(".Lst");
    const auto &dispatch = stdAdoHooks().printText;
    // If no print dispatcher is registered, the method throws an error that names the template.
    if (!dispatch)
        throw Error(QStringLiteral("Rapor çalıştırılamıyor: ") + name);
    dispatch(name, list, list);
}

void TFStdDev::KYazClick()
{
    core::TDDSet *list = listDataSet();
    // A list in browse state is put into edit, so the save that follows has an edited row. The
    // chooser opens after the save.
    if (list && list->isActive() && list->state() == db::DataSetState::Browse)
        list->edit();
    AKaydetExecute();
    AYazdirExecute();
}

void TFStdDev::RaporFormat1Click()
{
    // Built as in ReportClick, ending in ".Rpf" here, so "FSTOKLISTE" gives "FSTOKLIS.Rpf".
    openTemplate(objectName().left(8) + QStringLiteral(".Lst"));
}

void TFStdDev::YazdrFormat1Click()
{
    openTemplate(objectName().left(8) + QStringLiteral(".Rpf"));
}

void TFStdDev::DetayRaporFormu1Click()
{
    // Detail templates add a leading D, so "FSTOKLISTE" gives "DFSTOKLIS.Lst".
    openTemplate(u'D' + objectName().left(8) + QStringLiteral(".Lst"));
}

void TFStdDev::DetayYazdrFormu1Click()
{
    openTemplate(u'D' + objectName().left(8) + QStringLiteral(".Rpf"));
}

} // namespace nv::forms
