// TFStdAdo: new, edit, copy, delete, mandatory fields, save, cancel, the record print, the
// record-detail and detail pages, and the audit row of descendants.
#include "forms/ado/std_ado_window.h"

#include "core/data/dd_transaction.h"
#include "core/data/ddset.h"
#include "core/tools/ddset_repair.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "forms/base/page_control.h"
#include "forms/list/record_rules.h"
#include "lang/dictionary.h"
#include "platform/app_folder.h"
#include "platform/db/db_error.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/views/db_grid.h"
#include "platform/ini/ini_file.h"
#include "platform/text/formats.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTime>

namespace nv::forms {

using lang::Tr;

namespace {

// Drives the record cycle of TFStdAdo's master dataset tDBG and its detail and record-detail
// datasets. The new, edit, clone and delete handlers check their button's enabled state, set
// IslemMode and OldRecord, then open the record page through RecordShow. save posts the master and
// the record-detail, inside one TDDTransaction when tDBG caches updates, and the save,
// save-and-new and save-and-print buttons build on it, then leave the page or end the dialog
// depending on AP. tAcikRD remembers whether RecordShow found the record-detail open, so save,
// cancel and print close only what it opened.
bool isBatch(const db::DataSet *ds)
{
    return ds && ds->cachedUpdates();
}

// A blank update table name means read-only: insert, edit and delete are skipped, though the
// record page still opens for new and edit.
bool isReadOnly(const db::DataSet &ds)
{
    return ds.updateTableName().trimmed().isEmpty();
}

} // namespace

// Without a TSR page only the grid gets focus. Otherwise page 1 is shown, tAcikRD records whether
// the record-detail was already open, and it is opened; an open error other than Abort is not
// rethrown but offered to offerTableRepair when the dataset is a TDDSet.
void TFStdAdo::RecordShow()
{
    RecordNoShow();
    if (!PC->page(QStringLiteral("TSR"))) {
        DBG->setFocus();
        return;
    }
    BtnVazgec->show();
    showPageIndex(1);
    PCChange(PC);
    db::DataSet *rd = recordDetailDataSet();
    if (!rd)
        return;
    tAcikRD = rd->isActive();
    try {
        rd->open();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        if (auto *t = qobject_cast<core::TDDSet *>(rd))
            offerTableRepair(*t, e);
    }
}

void TFStdAdo::NewRecClick()
{
    // Every way to a new row (the button, save and new) passes the add right.
    if (!NewRec->isEnabled())
        return;
    IslemMode = QStringLiteral("EKLE");
    OldRecord = NullRowValues(*tDBG);
    if (!isReadOnly(*tDBG))
        tDBG->insert();
    RecordShow();
    // The save, save-and-new, print and record-detail delete buttons are enabled for the new row.
    if (PC->page(QStringLiteral("TSR")))
        for (QPushButton *b : {BtnKaydet, BitBtn10, KYaz, BitBtn22})
            b->setEnabled(true);
}

void TFStdAdo::EditRecClick()
{
    if (!EditRec->isEnabled() || !tDBG->isActive() || tDBG->isEmpty())
        return;
    IslemMode = QStringLiteral("YENILE");
    // Current values are kept so LogTut can show before --> after for changed fields.
    OldRecord = CurrentRowValues(*tDBG);
    if (!isReadOnly(*tDBG))
        tDBG->edit();
    RecordShow();
}

void TFStdAdo::CloneRecClick()
{
    if (!CloneRec->isEnabled())
        return;
    OldRecord = NullRowValues(*tDBG);
    IslemMode = QStringLiteral("COGALT");
    if (!CopyCurrentRecord(*tDBG))
        return;
    RecordShow();
}

void TFStdAdo::DeleteRecClick()
{
    // Delete runs only from page 0 on an active, writable, non-empty list.
    if (!DeleteRec->isEnabled() || activePageIndex() != 0 || !tDBG->isActive()
        || isReadOnly(*tDBG) || tDBG->isEmpty())
        return;
    IslemMode = QStringLiteral("SIL");
    OldRecord = NullRowValues(*tDBG);
    // The current row joins the selection, so the count is at least 1 even with nothing selected.
    DBG->controller()->setRowSelected(tDBG->rowId(), true);
    const int count = DBG->controller()->selectedCount();
    if (!core::AskYesNo(QString::number(count) + u' '
                        + Tr(QStringLiteral("Adet Seçili Kayıt Silinecektir. Emin misiniz ? "))))
        return;
    try {
        DBG->controller()->deleteSelected();
        // Cached-update deletions reach the database only at applyUpdates; any failure other than
        // Abort is rethrown as an Error with ListDeleteFailed's text after RecordNoShow.
        if (isBatch(tDBG))
            tDBG->applyUpdates();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        const QString text = ListDeleteFailed(e, *tDBG);
        RecordNoShow();
        throw Error(text);
    }
    RecordNoShow();
}

void TFStdAdo::ZorunluAlanKontrol()
{
    if (!isVisible())
        return;
    // Throws naming the first missing field, so save stops before any post.
    if (const db::Field *f = FirstMissingField(*tDBG, ZorunluAlanlar))
        throw Error(f->fieldName()
                    + Tr(QStringLiteral(" Alanı Doldurulması Zorunludur\rLütfen Kaydetmeden Önce "
                                        "Bu Alanı Doldurunuz")));
}

void TFStdAdo::setSelectedRecordCode()
{
    // The first field's text is the record code; no row or no fields gives an empty code.
    fg().SelectedRecordCode = tDBG->isActive() && !tDBG->isEmpty() && tDBG->fieldCount() > 0
                                  ? tDBG->fields(0)->asString()
                                  : QString();
}

// Returns false after a message when a post or apply fails; Abort still propagates. The master is
// posted only when dsDBG is not browsing; a non-batch master with a batch record-detail then posts
// and applies the record-detail on its own.
bool TFStdAdo::save()
{
    ZorunluAlanKontrol();
    db::DataSet *rd = recordDetailDataSet();
    if (dsDBG->state() != db::DataSetState::Browse) {
        try {
            if (isBatch(tDBG))
                saveBatch(isBatch(rd) ? rd : nullptr);
            else
                tDBG->post();
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            core::ShowMsg(QStringLiteral("Kayıt yapılamadı : ") + exceptionText(e));
            return false;
        }
    }
    if (!isBatch(tDBG) && isBatch(rd)) {
        try {
            if (rd->state() != db::DataSetState::Browse)
                rd->post();
            rd->applyUpdates();
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            core::ShowMsg(QStringLiteral("Detay kaydı yapılamadı : ") + exceptionText(e));
            return false;
        }
    }
    // Closes the record-detail only if RecordShow found it closed, also when nothing was posted.
    if (rd && !tAcikRD)
        rd->close();
    return true;
}

// The master first, then the record-detail rows, in one transaction: a failure stores neither
// and keeps both as they were.
void TFStdAdo::saveBatch(db::DataSet *rd)
{
    // A record-detail that is not a TDDSet cannot join the transaction, so master and detail are
    // posted and applied one after the other.
    auto *detail = qobject_cast<core::TDDSet *>(rd);
    if (rd && !detail) {
        tDBG->post();
        tDBG->applyUpdates();
        if (rd->state() != db::DataSetState::Browse)
            rd->post();
        rd->applyUpdates();
        return;
    }
    // Declared before the guards so it outlives them: each dataset gets its previous transaction
    // back before group is destroyed, also when Post throws.
    core::TDDTransaction group;
    QPointer<core::TDDTransaction> masterGroup = tDBG->eTransaction();
    QPointer<core::TDDTransaction> detailGroup = detail ? detail->eTransaction() : nullptr;
    struct Restore
    {
        core::TDDSet *ds;
        QPointer<core::TDDTransaction> previous;
        ~Restore()
        {
            if (ds)
                ds->setETransaction(previous);
        }
    };
    Restore restoreDetail{detail, detailGroup};
    Restore restoreMaster{tDBG, masterGroup};
    group.AddDataSet(tDBG);
    if (detail)
        group.AddDataSet(detail);
    group.setCachedUpdates(true);
    group.Post();
}

void TFStdAdo::BtnKaydetClick()
{
    // Restores the cursor on every exit, including a throw from save or done.
    struct Arrow
    {
        ~Arrow() { QApplication::restoreOverrideCursor(); }
    } arrow;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    if (!save())
        return;
    // When AP is 1 a successful save stores the record code and ends the dialog with mrOk, unless
    // save-and-new set KaydetYeni.
    if (AP == 1) {
        setSelectedRecordCode();
        if (!KaydetYeni)
            done(mrOk);
        return;
    }
    leaveRecordPage();
}

void TFStdAdo::leaveRecordPage()
{
    showPageIndex(0);
    PCChange(PC);
}

void TFStdAdo::BtnVazgecClick()
{
    // Batch datasets also drop pending cached changes, not only the current edit; null or inactive
    // ones are skipped.
    const auto cancelOf = [](db::DataSet *ds) {
        if (!ds || !ds->isActive())
            return;
        if (isBatch(ds)) {
            if (ds->state() != db::DataSetState::Browse)
                ds->cancel();
            ds->cancelUpdates();
        } else {
            ds->cancel();
        }
    };
    // The record-detail is cancelled before the master and closed only if RecordShow opened it.
    if (db::DataSet *rd = recordDetailDataSet()) {
        cancelOf(rd);
        if (!tAcikRD)
            rd->close();
    }
    cancelOf(tDBG);
    // When AP is 1 cancelling closes the form instead of showing page 0.
    if (AP == 1) {
        close();
        return;
    }
    leaveRecordPage();
}

void TFStdAdo::BitBtn10Click()
{
    // AP is set to 0 and stays so, making BtnKaydetClick return to page 0; Clear resets KaydetYeni
    // on every exit.
    AP = 0;
    KaydetYeni = true;
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{KaydetYeni};
    BtnKaydetClick();
    // A save that failed keeps its record: no new one.
    if (dsDBG->state() != db::DataSetState::Browse)
        return;
    NewRecClick();
}

void TFStdAdo::KYazClick()
{
    if (tDBG->state() == db::DataSetState::Browse && !tDBG->isEmpty())
        tDBG->edit();
    if (!save())
        return;
    KayitYazdir();
    if (db::DataSet *rd = recordDetailDataSet(); rd && !tAcikRD)
        rd->close();
    if (AP == 1) {
        setSelectedRecordCode();
        done(mrOk);
    } else {
        leaveRecordPage();
    }
}

// Works from Tnm/<first 8 characters of objectName>.Tnm and prints nothing without that folder or
// file. An empty Raporlar section gets '<objectName> Formu' written; with one key the template
// stays objectName, with two or more TFRPFSec chooses and the chosen key's value names the
// template.
void TFStdAdo::KayitYazdir()
{
    const QString name = objectName();
    const QString file = name.left(8);
    const QString path = programPath(QStringLiteral("Tnm/") + file + QStringLiteral(".Tnm"));
    if (!QFileInfo(programPath(QStringLiteral("Tnm"))).isDir() || !QFileInfo::exists(path))
        return;
    ini::IniFile layout(path);
    const QString section = QStringLiteral("Raporlar");
    QStringList keys = layout.keys(section);
    if (keys.isEmpty()) {
        layout.writeString(section, name + QStringLiteral(" Formu"), name);
        layout.flush();
        keys = layout.keys(section);
    }
    QString templateName = name;
    if (keys.size() >= 2) {
        TFormML *chooser = CreateForm(QStringLiteral("TFRPFSec"));
        auto *list = chooser->findChild<QListWidget *>(QStringLiteral("LB"));
        if (list) {
            list->clear();
            list->addItems(keys);
            list->setCurrentRow(0);
        }
        const int result = ShowModal(chooser);
        const QString chosen = list && list->currentItem() ? list->currentItem()->text() : QString();
        FreeForm(chooser);
        // A modal result of 10 returns without printing.
        if (result == 10)
            return;
        templateName = layout.value(section, chosen).value_or(QString());
    }
    QString frf = layout.value(QStringLiteral("Yazdır"), QStringLiteral("FRF Dizaynı Kullan"))
                      .value_or(QString());
    // A missing 'FRF Dizaynı Kullan' value is written as 1, so the FR3 route is the default.
    if (frf.isEmpty()) {
        frf = QStringLiteral("1");
        layout.writeString(QStringLiteral("Yazdır"), QStringLiteral("FRF Dizaynı Kullan"), frf);
        layout.flush();
    }

    db::DataSet *rd = recordDetailDataSet();
    db::DataSet *d = PC->page(QStringLiteral("TSD")) ? detailDataSet() : nullptr;
    tDBG->disableControls();
    QList<db::DataSet *> opened;
    // On every exit closes and re-enables each dataset opened below, whether or not it was open
    // before, then re-enables the master.
    struct Back
    {
        core::TDDSet *master;
        QList<db::DataSet *> &opened;
        ~Back()
        {
            for (db::DataSet *ds : opened) {
                ds->close();
                ds->enableControls();
            }
            master->enableControls();
        }
    } back{tDBG, opened};
    for (db::DataSet *ds : {rd, d}) {
        if (!ds)
            continue;
        ds->disableControls();
        ds->open();
        opened << ds;
    }
    const StdAdoHooks &hooks = stdAdoHooks();
    if (frf == QLatin1String("1")) {
        if (!hooks.runFr3)
            throw Error(QStringLiteral("Rapor çalıştırılamıyor: ") + templateName
                        + QStringLiteral(".FR3"));
        hooks.runFr3(templateName + QStringLiteral(".FR3"), tDBG, rd, d);
    } else {
        // The second source prefers the detail, then the record-detail, then tDBG itself.
        db::DataSet *second = d ? d : rd ? rd : static_cast<db::DataSet *>(tDBG);
        StdAdoReportOutput(templateName + QStringLiteral(".Rpf"), tDBG, second);
    }
}

void TFStdAdo::BitBtn22Click()
{
    db::DataSet *rd = recordDetailDataSet();
    if (!rd || !rd->isActive() || rd->isEmpty() || !DeleteRec->isEnabled())
        return;
    if (core::Confirm(QStringLiteral("Seçili Satır Silinecektir ; Emin misiniz ?")))
        rd->deleteRecord();
}

// Acts only on a new master row: it is posted and put back into Edit; a failed post shows the
// message and moves focus back.
void TFStdAdo::RDBDEnter()
{
    if (tDBG->state() != db::DataSetState::Insert)
        return;
    ZorunluAlanKontrol();
    try {
        tDBG->post();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        core::ShowMsg(exceptionText(e));
        focusPreviousChild();
        return;
    }
    tDBG->edit();
}

void TFStdAdo::BtnAddClick()
{
    if (db::DataSet *d = detailDataSet(); d && NewRec->isEnabled()) {
        d->append();
        DBD->setFocus();
    }
}

void TFStdAdo::BitBtn3Click()
{
    if (db::DataSet *d = detailDataSet();
        d && d->isActive() && !d->isEmpty() && EditRec->isEnabled()) {
        d->edit();
        DBD->setFocus();
    }
}

// Same selection rule as DeleteRecClick, but errors from deleteSelected are not caught and no
// applyUpdates follows.
void TFStdAdo::BitBtn4Click()
{
    db::DataSet *d = detailDataSet();
    if (!d || !d->isActive() || d->isEmpty() || !DeleteRec->isEnabled())
        return;
    IslemMode = QStringLiteral("SIL");
    OldRecord = NullRowValues(*d);
    DBD->controller()->setRowSelected(d->rowId(), true);
    const int count = DBD->controller()->selectedCount();
    if (core::AskYesNo(QString::number(count) + u' '
                       + Tr(QStringLiteral("Adet Seçili Kayıt Silinecektir. Emin misiniz ? "))))
        DBD->controller()->deleteSelected();
}

void TFStdAdo::BitBtn6Click()
{
    db::DataSet *d = detailDataSet();
    if (!d || !CloneRec->isEnabled())
        return;
    IslemMode = QStringLiteral("COGALT");
    OldRecord = NullRowValues(*d);
    CopyRules rules;
    // The copy leaves out record keys; its result is not checked.
    rules.recordKeys = false;
    CopyCurrentRecord(*d, rules);
}

void TFStdAdo::BitBtn9Click()
{
    if (db::DataSet *d = detailDataSet()) {
        d->close();
        d->open();
    }
}

void TFStdAdo::BitBtn1Click()
{
    // With AP at 2 this ends the dialog; otherwise it returns to page 0.
    if (AP == 2) {
        done(mrOk);
        return;
    }
    leaveRecordPage();
}

void TFStdAdo::DBDExit()
{
    db::DataSet *d = detailDataSet();
    // Asks only for a modified detail in Edit or Insert; a no leaves the change pending.
    if (!d || !d->modified()
        || (d->state() != db::DataSetState::Edit && d->state() != db::DataSetState::Insert))
        return;
    if (core::Confirm(QStringLiteral(
            "Yaptığınız Değişiklikler Kaydedilmedi; Kaydetmek İster misiniz ?")))
        d->post();
}

void TFStdAdo::LogTut()
{
    if (!core::gv().ListLogOn)
        return;
    // Page 2 with a detail logs the detail, anything else the master.
    db::DataSet *ds = activePageIndex() == 2 && detailDataSet() ? detailDataSet() : tDBG;
    if (!ds->isActive() || ds->fieldCount() == 0)
        return;
    try {
        QStringList lines;
        QString changes;
        const bool refresh = IslemMode == QLatin1String("YENILE");
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const db::Field *f = ds->fields(i);
            const bool secret = core::IsSensitiveColumn(f->fieldName());
            const auto text = [&](const QVariant &v) {
                // Sensitive columns log *** for any non-null value and an empty text for null.
                if (secret)
                    return v.isNull() ? QString() : QStringLiteral("***");
                return db::Field::textOf(f->dataType(), v);
            };
            QString line = f->fieldName().leftJustified(12, u' ') + QStringLiteral("\t:");
            const QString now = text(f->value());
            // The first field is always written, and its text is also what InsertLogRow receives.
            if (i == 0) {
                lines << line + u'"' + now + u'"';
                continue;
            }
            // OldRecord is read by field position; a field beyond its size counts as null.
            const QVariant old = size_t(i) < OldRecord.size() ? OldRecord[size_t(i)] : QVariant();
            const QString before = text(old);
            if (now.isEmpty() && before.isEmpty())
                continue;
            if (refresh && !old.isNull() && before != now) {
                // Only in YENILE mode does a changed, previously non-null field get 'before -->
                // now' and a place in the summary; a DateTime whose date value is below 1, e.g.
                // 0.5, is left unmarked.
                const bool timeOnly = f->dataType() == db::FieldKind::DateTime
                                      && fmt::toDateValue(f->asDateTime()) < 1;
                if (!timeOnly) {
                    changes += before + QStringLiteral("->") + now + u' ';
                    line += QStringLiteral(" \"") + before + QStringLiteral("\"\t-->\t");
                }
            }
            lines << line + QStringLiteral(" \"") + now + u'"';
        }
        const core::DataModuleValues &v = core::gv();
        if (!v.HostName.isEmpty())
            lines << QStringLiteral("Host and IP : ") + v.HostName + u' ' + v.HostAddress;
        // TDDSets name their table through TableNameFind, other datasets through updateTableName.
        const QString table = qobject_cast<core::TDDSet *>(ds)
                                  ? static_cast<core::TDDSet *>(ds)->TableNameFind()
                                  : ds->updateTableName();
        core::InsertLogRow(core::MainConnection(), core::FSDM ? core::FSDM->User : QString(),
                           IslemMode, table, ds->fields(0)->asString(), changes,
                           lines.join(QStringLiteral("\r\n")));
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        core::ShowMsg(QStringLiteral("Log Tutulamıyor; ") + exceptionText(e));
    }
}

} // namespace nv::forms
