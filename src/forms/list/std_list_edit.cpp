// The list window's record editing: add, edit, show, delete, copy, save, cancel and pick, the
// mandatory fields, and the list dataset's post errors.
#include "forms/list/std_list_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/schema_upkeep.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/list/record_rules.h"
#include "lang/dictionary.h"
#include "platform/db/db_error.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"

#include <QApplication>

namespace nv::forms {

using lang::Tr;

namespace {

// Edits the list window's records. listDataSet holds the list rows and tRec holds the record rows,
// which are slaves of the list row while they have a master. Add, edit and show put the list
// dataset into insert, edit or browse state and open the record page through RecordShow. Delete
// works on the grid selection, and copy goes through CopyCurrentRecord with CopyRules.
// AKaydetExecute commits in a fixed order: it hands in the editors, checks the mandatory fields,
// posts the list rows, posts the record rows, handles the other detail tables, and then leaves the
// page. BtnVazgecClick cancels in that same dataset order. Post errors pass from tDBGPostError
// through postErrorText, which can repair a key counter. The flags Browser, KaydettenSonraKapatma
// and m_closeQuery steer these steps, and the last two are reset by scope guards.
bool changing(const db::DataSet &ds)
{
    return ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
}

// Cancels the row being edited and, under cached updates, every pending change.
void cancelAll(db::DataSet &ds)
{
    if (!ds.cachedUpdates()) {
        ds.cancel();
        return;
    }
    if (changing(ds))
        ds.cancel();
    ds.cancelUpdates();
}

// A unique-key failure on the table's own key: SQLite's primary-key code, or the key's
// constraint on PostgreSQL ("PK_" + table as the upkeep names it, or the server's own name).
bool isKeyConflict(const db::DbError &e, const QString &table)
{
    // For a table CARI, the constraints "pk_cari" and "CARI_PKEY" match without regard to case; an
    // empty constraint name or another unique index gives false.
    if (e.kind() != db::ErrorKind::UniqueKey)
        return false;
    if (e.nativeCode() == QLatin1String("1555"))
        return true;
    const QString c = e.constraint();
    return !c.isEmpty()
           && (c.compare(QStringLiteral("PK_") + table, Qt::CaseInsensitive) == 0
               || c.compare(table + QStringLiteral("_pkey"), Qt::CaseInsensitive) == 0);
}

const char kDeleteQuestion[] = "Adet Seçili Kayıt Silinecektir. Emin misiniz ? ";

} // namespace

bool TFStdDev::isReadOnly() const
{
    const core::TDDSet *ds = listDataSet();
    // The list counts as read-only when there is no dataset or when its update table name is blank
    // or only whitespace.
    return !ds || ds->updateTableName().trimmed().isEmpty();
}

bool TFStdDev::isBatch() const
{
    const core::TDDSet *ds = listDataSet();
    return ds && ds->cachedUpdates();
}

void TFStdDev::handInEditors()
{
    // Each view that exists and has a dataset pushes its open editor's value first; then both
    // datasets take the edited values into their current rows.
    for (grid::TableView *view : {DBG, RDBD, DBD})
        if (view && view->controller()->dataSet())
            view->controller()->handInEditor();
    if (core::TDDSet *ds = listDataSet())
        ds->updateRecord();
    if (tRec())
        tRec()->updateRecord();
}

// --- add, edit, show --------------------------------------------------------------------------

void TFStdDev::AEkleExecute()
{
    core::TDDSet *ds = listDataSet();
    if (!ds)
        return;
    // On the record page with the record grid shown, Ekle appends a record row instead of starting
    // a new list row.
    if (onPage("TSR") && recordGridShown()) {
        cxStdRGrid->setFocus();
        if (RDBD->controller()->dataSet())
            RDBD->controller()->appendRecord();
        return;
    }
    // Unsaved list changes are saved before the new row is started; declining the question cancels
    // the add.
    if (onPage("TSR") && changing(*ds)) {
        if (!core::Confirm(QStringLiteral(
                "Girdiğiniz bilgiler kaydedilerek yeni bir kayıt açılacaktır. Emin misiniz?")))
            return;
        AKaydetExecute();
    }
    // Browser is cleared so that a later AKaydetExecute can close the window or change the page
    // instead of staying.
    Browser = false;
    if (!ds->isActive())
        ds->open();
    if (isReadOnly()) {
        core::ShowMsg(QStringLiteral("Sadece Okuma Modu Aktif"));
        return;
    }
    ds->insert();
    RecordShow();
}

void TFStdDev::AYenileExecute()
{
    core::TDDSet *ds = listDataSet();
    if (!ds)
        return;
    Browser = false;
    // Permission comes from the action's own Update: a disabled action throws. The empty check is
    // skipped in Insert state.
    TAction *a = action(QStringLiteral("AYenile"));
    a->Update();
    if (!a->isEnabled())
        throw Error(QStringLiteral("Yetkiniz Yok"));
    if (ds->state() != db::DataSetState::Insert && ds->isEmpty())
        throw Error(QStringLiteral("Kayıt Yok!"));
    if (isReadOnly()) {
        core::ShowMsg(QStringLiteral("Sadece Okuma Modu"));
        return;
    }
    ds->edit();
    RecordShow();
}

void TFStdDev::AGorExecute()
{
    core::TDDSet *ds = listDataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        throw Error(QStringLiteral("Kayıt Yok!"));
    // With auto-edit off, typing on a viewed row cannot put it into edit state.
    dsDBG->setAutoEdit(false);
    RecordShow();
}

// --- delete -----------------------------------------------------------------------------------

void TFStdDev::ASilExecute()
{
    // The record grid deletes only its own selected rows, and TSD never deletes.
    if (onPage("TSR") && recordGridShown()) {
        if (RDBD->controller()->dataSet())
            RDBD->controller()->deleteSelected();
        return;
    }
    if (isReadOnly() || onPage("TSD"))
        return;
    deleteSelectedRows();
    RecordNoShow();
}

void TFStdDev::KayitSil()
{
    if (!onPage("TSG") || isReadOnly())
        return;
    // A delete only runs from TSG; IslemMode is set and OldRecord cleared before the rows go.
    IslemMode = QStringLiteral("SIL");
    OldRecord = {};
    deleteSelectedRows();
    RecordNoShow();
}

void TFStdDev::deleteSelectedRows()
{
    core::TDDSet *ds = listDataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    grid::GridController *g = DBG->controller();
    // The focused row goes with a single selection (and stands for none).
    if (g->selectedCount() <= 1)
        g->setRowSelected(ds->rowId(), true);
    const int count = g->selectedCount();
    // The count leads the question, for example "3 Adet Seçili Kayıt…"; answering no leaves the
    // selection as it was.
    if (!core::AskYesNo(QString::number(count) + u' ' + Tr(QString::fromUtf8(kDeleteQuestion))))
        return;
    try {
        g->deleteSelected();
        // Under cached updates the deletion is sent at once instead of waiting for a save.
        if (ds->cachedUpdates())
            ds->applyUpdates();
    } catch (const Abort &) {
        // Abort passes through unchanged; any other failure clears the selection, resets the page
        // and is thrown again with the text from ListDeleteFailed.
        throw;
    } catch (const std::exception &e) {
        const QString text = ListDeleteFailed(e, *ds);
        g->clearSelection();
        RecordNoShow();
        throw Error(text);
    }
}

// --- copy -------------------------------------------------------------------------------------

void TFStdDev::AddCloneIgnore(const QString &fieldName)
{
    FIgnoreList.append(fieldName);
}

void TFStdDev::ACogaltExecute()
{
    copyRecord(true);
}

void TFStdDev::CloneRecClick()
{
    IslemMode = QStringLiteral("COGALT");
    copyRecord(false);
}

void TFStdDev::copyRecord(bool withRules)
{
    db::DataSet *source = nullptr;
    // CloneRecClick, which passes false, always copies the list row. Ekle with rules copies the
    // list row on TSG or a record-grid row on TSR; otherwise nothing is copied.
    const bool fromList = onPage("TSG") || !withRules;
    if (fromList)
        source = listDataSet();
    else if (onPage("TSR") && recordGridShown() && tRec() && tRec()->isActive()
             && !tRec()->isEmpty())
        source = tRec();
    if (!source)
        return;
    CopyRules rules;
    if (withRules) {
        rules.ignored = FIgnoreList;
        // In the ZEB module, DURUM, MUHFC and FISNO are left out of the copy only when they are
        // integer fields; a text DURUM would still be copied.
        if (core::gv().ModuleCode == QLatin1String("ZEB"))
            rules.excluded = [](const db::Field &f) {
                static const QStringList names = {QStringLiteral("DURUM"), QStringLiteral("MUHFC"),
                                                  QStringLiteral("FISNO")};
                return db::isIntegerKind(f.dataType())
                       && names.contains(f.fieldName(), Qt::CaseInsensitive);
            };
    }
    // When CopyCurrentRecord refuses, no page is shown and no focus moves.
    if (!CopyCurrentRecord(*source, rules))
        return;
    if (fromList)
        RecordShow();
    else
        RDBD->controller()->focusFirstVisibleColumn();
}

// --- mandatory fields and save --------------------------------------------------------------

void TFStdDev::ZorunluAlanKontrol()
{
    // The list is rebuilt on every call, even when the check itself is skipped; for example,
    // "KOD,,ADI," gives KOD and ADI.
    ZorunluAlanlar = ZorunluAlan.split(u',', Qt::SkipEmptyParts);
    core::TDDSet *ds = listDataSet();
    if (!isVisible() || !ds || !ds->isActive())
        return;
    // The message shows the field's display label, or its field name when the label is empty; %s
    // is replaced after translation.
    if (const db::Field *f = FirstMissingField(*ds, ZorunluAlanlar, true))
        throw Error(Tr(QStringLiteral("%s Alanı Doldurulması Zorunludur. Lütfen Kaydetmeden Önce "
                                      "Bu Alanı Doldurunuz"))
                        .replace(QStringLiteral("%s"), f->displayLabel.isEmpty() ? f->fieldName() : f->displayLabel));
}

void TFStdDev::setSelectedRecordCode()
{
    const core::TDDSet *ds = listDataSet();
    // The selected code is the first field's text, or empty when there is no current row.
    fg().SelectedRecordCode = ds && ds->isActive() && !ds->isEmpty() && ds->fieldCount() > 0
                                  ? ds->fields(0)->asString()
                                  : QString();
}

void TFStdDev::AKaydetExecute()
{
    // OneSave resets KaydettenSonraKapatma and restores the cursor set below on every exit,
    // including exceptions, so the flag holds for one save only.
    struct OneSave
    {
        bool &flag;
        ~OneSave()
        {
            flag = false;
            QApplication::restoreOverrideCursor();
        }
    } oneSave{KaydettenSonraKapatma};
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // 1
    handInEditors();
    if (grid::DataSource *source = DBG->controller()->dataSource())
        if (auto *ds = qobject_cast<core::TDDSet *>(source->dataSet())) {
            // tGrid is pointed at the grid's dataset again on each save.
            tGrid = ds;
            // With the list's connection; an open dataset on another one keeps it, as the
            // change would close it and drop the row being saved.
            if (tDBG->connection() && ds->connection() != tDBG->connection() && !ds->isActive())
                ds->setConnection(tDBG->connection());
        }
    // 2
    ZorunluAlanKontrol();
    // 3
    core::TDDSet *ds = listDataSet();
    if (ds && ds->isActive()) {
        if (onPage("TSG"))
            DBG->controller()->handInEditor();
        // The list row's post would read the record rows again and drop a batch still to be
        // sent: they are apart from their master meanwhile.
        core::TDDSet *rec = tRec();
        // The record rows are detached only when they have pending updates and a master; Reattach
        // restores the master even if the post throws.
        db::DataSet *master = rec && rec->hasPendingUpdates() ? rec->master() : nullptr;
        struct Reattach
        {
            db::DataSet *rec, *master;
            ~Reattach()
            {
                if (master)
                    rec->setMaster(master);
            }
        } reattach{rec, master};
        if (master)
            rec->setMaster(nullptr);
        if (ds->state() != db::DataSetState::Browse)
            ds->post();
        if (ds->cachedUpdates())
            ds->applyUpdates();
    }
    // 4
    if (core::TDDSet *rec = tRec(); rec && rec->isActive()) {
        if (rec->state() != db::DataSetState::Browse)
            rec->post();
        if (rec->cachedUpdates()) {
            // The filter is turned off during applyUpdates, and Refilter turns it back on even if
            // applyUpdates throws.
            const bool filtered = rec->filtered();
            rec->setFiltered(false);
            struct Refilter
            {
                db::DataSet *ds;
                bool on;
                ~Refilter() { ds->setFiltered(on); }
            } refilter{rec, filtered};
            rec->applyUpdates();
        }
        // When the window closes after the save, the record dataset is left open.
        if (!KaydettenSonraKapatma)
            rec->close();
    }
    // 5
    UpdateBatch_DigerDetayTablolar();
    // 6
    if (KaydettenSonraKapatma)
        return;
    // After a save with AP 1 or -1, or with Browser, the selected code is recorded. Browser keeps
    // the window open; otherwise it ends with mrOk or closes. Any other AP returns to TSG.
    if ((AP == 1 || AP == -1 || Browser) && !m_importing) {
        setSelectedRecordCode();
        if (!Browser) {
            if (Modal || isRunningModal())
                done(mrOk);
            else
                close();
        }
        return;
    }
    PC->setActivePage(QStringLiteral("TSG"));
    PCChange(PC);
}

// --- cancel and pick ----------------------------------------------------------------------------

void TFStdDev::BtnVazgecClick(QObject *)
{
    // 1
    handInEditors();
    core::TDDSet *ds = listDataSet();
    // 2
    if (ds && ds->isActive() && (ds->modified() || ds->hasPendingUpdates())
        && !core::Confirm(QStringLiteral("Yaptığınız değişiklikler kaydedilmeyecek ! Emin misiniz ?")))
        return;
    // 3
    if (RDBD && RDBD->controller()->dataSource() && tRec() && tRec()->isActive()) {
        cancelAll(*tRec());
        tRec()->close();
    }
    // 4
    if (ds && ds->isActive())
        cancelAll(*ds);
    // 5: while the window is closing, the closing goes on by itself.
    if (m_closeQuery)
        return;
    // AP 1 closes the window; otherwise the window returns to the list page and is raised.
    if (AP == 1) {
        close();
        return;
    }
    PC->setActivePage(QStringLiteral("TSG"));
    PCChange(PC);
    raise();
}

void TFStdDev::ASecExecute()
{
    // Outside pick mode, Sec behaves like show; in pick mode it records the code and ends with
    // result 99 and Secildi set.
    if (!SecModu) {
        RecordShow();
        return;
    }
    setSelectedRecordCode();
    SecModu = false;
    Secildi = true;
    done(99);
}

// --- unbound handlers ---------------------------------------------------------------------------

void TFStdDev::BtnPostClick()
{
    close();
    QApplication::restoreOverrideCursor();
}

void TFStdDev::RDBDEnter()
{
    core::TDDSet *ds = listDataSet();
    // Only a list row in insert state is posted on entering the record grid; it is then put back
    // into edit so it stays editable. On any failure, focus goes back to the previous control.
    if (!ds || ds->state() != db::DataSetState::Insert)
        return;
    try {
        ZorunluAlanKontrol();
        ds->post();
    } catch (const Abort &) {
        focusPreviousChild();
        return;
    } catch (const std::exception &e) {
        core::ShowMsg(exceptionText(e));
        focusPreviousChild();
        return;
    }
    ds->edit();
}

// --- post errors --------------------------------------------------------------------------------

QString TFStdDev::postErrorText(const Error &error)
{
    const QString message = error.message();
    core::TDDSet *ds = listDataSet();
    // The first field is the one taken as the counter key.
    db::Field *first = ds && ds->fieldCount() > 0 ? ds->fields(0) : nullptr;
    const auto *dbError = dynamic_cast<const db::DbError *>(&error);
    // The counter repair is offered only for a database key conflict on the table's own key, when
    // the first field takes its value from a counter.
    if (dbError && first && ds && isKeyConflict(*dbError, ds->TableNameFind())
        && core::TDDSet::takesCounterKey(first)
        && core::Confirm(QStringLiteral("Sayaç Otomatik Düzeltilsin mi ?"))) {
        // The counter is raised to the largest key + 1 (never lowered), then the row takes a
        // new key; the fix is told only when both worked.
        try {
            core::ResetCounter(core::MainConnection(), ds->TableNameFind(), first->fieldName());
            first->setValue(ds->SayacBul());
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            // If the repair fails, the translated original message is shown with the repair error
            // on a new line.
            return Tr(message) + u'\r' + exceptionText(e);
        }
        return Tr(message + QStringLiteral(" Hatası Düzeltildi"));
    }
    const QString required = QStringLiteral(" must have a value");
    // For "Field KOD must have a value", mid(6) skips the six characters of "Field ", which gives
    // "KOD alanını doldurmak zorundasınız!".
    if (const qsizetype at = message.indexOf(required); at >= 0)
        return Tr(message.mid(6, at - 6) + QStringLiteral(" alanını doldurmak zorundasınız!"));
    return Tr(message);
}

void TFStdDev::tDBGPostError(db::DataSet &, const Error &error, db::DataAction &action)
{
    const QString text = postErrorText(error);
    core::ShowMsg(text);
    // The message has already been shown, which is why callers such as FormClose catch Abort
    // silently.
    action = db::DataAction::Abort;
}

} // namespace nv::forms
