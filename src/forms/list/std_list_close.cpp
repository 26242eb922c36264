// The list window's closing: Kapat (Esc), back from the detail page, the closing questions and
// the close step; moving through the list.
#include "forms/list/std_list_window.h"

#include "core/data/ddset.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/prompts/status_line.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/views/table_view.h"

#include <QLabel>

namespace nv::forms {

namespace {

// Closes the list window and moves through its rows. KapatExecute picks its step by the active
// page: on TSG it closes or hides the window, on TSR it cancels an insert or goes through
// BtnVazgecClick, and on TSD it goes back through ADgeriExecute. FormCloseQuery asks before
// unsaved record-page changes are dropped, and it holds m_closeQuery true while BtnVazgecClick
// runs, so that the cancel does not switch pages. FormClose offers to post, then closes the list
// and detail datasets. moveInList carries out first, prior, next and last, and only next reopens
// the record or detail rows.
bool inserting(const db::DataSet *ds)
{
    return ds && ds->isActive() && ds->state() == db::DataSetState::Insert;
}

} // namespace

bool TFStdDev::hideOnClose() const
{
    // A missing or unreadable setting falls back to "1", which means hide; any other stored value
    // makes the window close instead.
    const QString def = QStringLiteral("1");
    return core::ReadConfigChecked(QStringLiteral("Sistem"),
                                   QStringLiteral("Formlar Kapata Bastıgında Hafizada Kalsın"), def)
               .value_or(def)
           == def;
}

void TFStdDev::KapatExecute()
{
    core::SqlWaitCursor busy;
    if (onPage("TSG")) {
        if (Modal || isRunningModal() || !hideOnClose())
            close();
        else
            hide();
    } else if (onPage("TSR")) {
        // An inserted record row is dropped without a question; any other state goes through
        // BtnVazgecClick, which asks and returns to TSG.
        if (inserting(tRec()))
            tRec()->cancel();
        else
            BtnVazgecClick(action(QStringLiteral("Kapat")));
    } else if (onPage("TSD")) {
        ADgeriExecute();
    }
}

void TFStdDev::ADgeriExecute()
{
    // Any AP other than 2 only returns to TSG, and PCChange is called by hand so the page-change
    // logic runs; only AP == 2 ends the window.
    if (AP != 2) {
        PC->setActivePage(QStringLiteral("TSG"));
        PCChange(PC);
        return;
    }
    if (Modal || isRunningModal() || !hideOnClose())
        done(mrOk);
    else
        hide();
}

void TFStdDev::FormCloseQuery(bool &canClose)
{
    TFormML::FormCloseQuery(canClose);
    core::TDDSet *ds = listDataSet();
    if (!canClose || !onPage("TSR") || !ds || !ds->isActive()
        || ds->state() == db::DataSetState::Browse)
        return;
    if (!core::Confirm(QStringLiteral("Kaydetmeden kapatıyorsunuz. Emin misiniz?"))) {
        canClose = false;
        return;
    }
    // Once confirmed, an inserted record row is simply cancelled and the close goes on.
    if (inserting(tRec())) {
        tRec()->cancel();
        return;
    }
    // The Back guard resets m_closeQuery even if BtnVazgecClick throws; while the flag is set,
    // BtnVazgecClick returns before it changes page or closes.
    m_closeQuery = true;
    struct Back
    {
        bool &flag;
        ~Back() { flag = false; }
    } back{m_closeQuery};
    BtnVazgecClick(this);
}

void TFStdDev::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    core::TDDSet *ds = listDataSet();
    if (ds && ds->isActive() && dsDBG->state() != db::DataSetState::Browse
        && core::Confirm(QStringLiteral("Yaptığınız değişiklik kaydedilecektir emin misiniz?"))) {
        // A failed post is reported, but the close goes on; Abort is swallowed because the message
        // has already been shown.
        try {
            ds->post();
        } catch (const Abort &) {
            // The post-error event told the failure.
        } catch (const std::exception &e) {
            core::ShowMsg(exceptionText(e) + QStringLiteral(" : Form Kapanacaktır ! Kayıt Yapılamadı."));
        }
    }
    // The list dataset is closed whether or not the post ran.
    try {
        if (ds)
            ds->close();
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        core::ShowMsg(exceptionText(e));
    }
    SetStatusText(QString(), 0);
    // Pending detail edits are cancelled, not posted, and only when the TSD page exists and its
    // view has a data source.
    if (PC->page(QStringLiteral("TSD")) && DBD->controller()->dataSource() && tDetay) {
        try {
            if (tDetay->isActive() && tDetay->state() != db::DataSetState::Browse)
                tDetay->cancel();
            tDetay->close();
        } catch (const Abort &) {
        } catch (const std::exception &e) {
            core::ShowMsg(exceptionText(e) + QStringLiteral(" : Table Kapatılamıyor"));
        }
    }
    SecModu = false;
    // In MDI mode the form is freed; otherwise it is only hidden.
    action = core::gv().MdiMode ? CloseAction::Free : CloseAction::Hide;
}

// --- moving -------------------------------------------------------------------------------------

void TFStdDev::moveInList(void (db::DataSet::*move)(), bool reopen)
{
    core::TDDSet *ds = listDataSet();
    if (!ds || !ds->isActive())
        return;
    // With Browser set, AKaydetExecute records the selected code and returns without closing or
    // changing page, so the move can carry on after the save.
    if (core::gv().ActiveModule == 16 && onPage("TSG")
        && ds->state() != db::DataSetState::Browse) {
        Browser = true;
        struct Back
        {
            bool &flag;
            ~Back() { flag = false; }
        } back{Browser};
        AKaydetExecute();
    }
    (ds->*move)();
    grid::GridController *g = DBG->controller();
    // The selection is reduced to the newly focused row.
    g->clearSelection();
    g->selectFocusedRow();
    // Only next passes reopen, which opens the record or detail rows of the current page if they
    // are closed.
    if (!reopen)
        return;
    if (onPage("TSR"))
        if (db::DataSet *r = RDBD->controller()->dataSet(); r && !r->isActive())
            r->open();
    if (onPage("TSD"))
        if (db::DataSet *d = DBD->controller()->dataSet(); d && !d->isActive())
            d->open();
    mnuFormCaption->setText(onPage("TSG") ? CTSG : CTSD_Olustur());
}

void TFStdDev::AIlkKayitExecute()
{
    moveInList(&db::DataSet::first, false);
}

void TFStdDev::AOncekiExecute()
{
    moveInList(&db::DataSet::prior, false);
}

void TFStdDev::ASonrakiExecute()
{
    moveInList(&db::DataSet::next, true);
}

void TFStdDev::ASonKayitExecute()
{
    moveInList(&db::DataSet::last, false);
}

} // namespace nv::forms
