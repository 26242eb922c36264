// Event handlers of the data module's own datasets.
#include "core/data/counters.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"

namespace nv::core {

// Wires the data module's datasets to its handlers, replacing any handler already set on those
// events, and builds the five location datasets. tSIRKETLER's before-open handler acts only on
// opens after this call.
void TFSDM::installDatasetHandlers()
{
    tUser->onNewRecord = [this](db::DataSet &ds) { tUserNewRecord(ds); };
    tUser->onBeforeDelete = [this](db::DataSet &ds) { tUserBeforeDelete(ds); };
    // Rights are deleted while the row is written, not in onBeforeDelete, so they go with the user
    // row's own delete.
    tUser->onRowWriting = [this](db::DataSet &ds, db::UpdateKind kind) {
        if (kind == db::UpdateKind::Delete)
            tUserDeleteRights(ds);
    };
    tDovizD->onNewRecord = [this](db::DataSet &ds) { tDovizDNewRecord(ds); };
    // Both the currency dataset and the rate-entry dataset date a new row with the program date.
    tKurGir->onNewRecord = [this](db::DataSet &ds) { tDovizDNewRecord(ds); };
    tMesaj->onNewRecord = [this](db::DataSet &ds) { tMesajNewRecord(ds); };
    // The command text is cleared and the table name set; the filter is rebuilt before each open.
    tSIRKETLER->setCommandText(QString());
    tSIRKETLER->eTableName = QStringLiteral("SIRKETLER");
    tSIRKETLER->onBeforeOpen = [this](db::DataSet &ds) { tSIRKETLERBeforeOpen(ds); };
    tSube->onAfterOpen = [this](db::DataSet &ds) { tSubeAfterOpen(ds); };

    // The places: each level a detail of the one above through REFID.
    struct Level
    {
        TDDSet **dataset;
        const char *name;
        int tag;
        const char *filter;
        TDDSet *master;
    };
    TULKE = TSEHIRLER = TILCE = TMAHALLE = TSEMT = nullptr;
    // Tag is the level, from 1 at the top to 5, and new rows copy it into REFTYPE. The master
    // field stays null here, and setMaster below links the levels.
    const Level levels[] = {
        {&TULKE, "TULKE", 1, "REFID IS NULL OR REFID = -1", nullptr},
        {&TSEHIRLER, "TSEHIRLER", 2, "REFID = :ID", nullptr},
        {&TILCE, "TILCE", 3, "REFID = :ID", nullptr},
        {&TMAHALLE, "TMAHALLE", 4, "REFTYPE=4 AND REFID = :ID", nullptr},
        {&TSEMT, "TSEMT", 5, "REFTYPE=5 AND REFID = :ID", nullptr},
    };
    for (const Level &l : levels) {
        // All five levels read LOCATIONS through scratch datasets on DBSetup and differ only in
        // eFilter and Tag.
        TDDSet *ds = scratch(l.name, DBSetup);
        ds->eTableName = QStringLiteral("LOCATIONS");
        ds->eFilter = QString::fromLatin1(l.filter);
        ds->Tag = l.tag;
        ds->onNewRecord = [this](db::DataSet &d) { LocationOnNewRecord(d); };
        *l.dataset = ds;
    }
    TSEHIRLER->setMaster(TULKE);
    TILCE->setMaster(TSEHIRLER);
    TMAHALLE->setMaster(TILCE);
    // TSEMT hangs from TILCE, not TMAHALLE, so quarters and areas are siblings under a district.
    TSEMT->setMaster(TILCE);
    // Only the first three levels check for child rows before a delete; quarters and areas have no
    // such check.
    for (TDDSet *ds : {TULKE, TSEHIRLER, TILCE})
        ds->onBeforeDelete = [this](db::DataSet &d) { ForeignCheck(d); };
    TDESIGNES->onNewRecord = [this](db::DataSet &d) { LocationOnNewRecord(d); };
}

void TFSDM::tDovizDNewRecord(db::DataSet &dataSet)
{
    dataSet.fieldByName(QStringLiteral("TARIH"))->setValue(QDateTime(ProgramDate(), QTime(0, 0)));
}

void TFSDM::tMesajNewRecord(db::DataSet &dataSet)
{
    dataSet.fieldByName(QStringLiteral("GONDEREN"))->setValue(User);
    dataSet.fieldByName(QStringLiteral("TARIH"))->setValue(QDateTime::currentDateTime());
    dataSet.fieldByName(QStringLiteral("OKUNDU"))->setValue(false);
}

void TFSDM::tSIRKETLERBeforeOpen(db::DataSet &)
{
    // Rebuilt on each open, so a change of the active module shows on the next open; rows with no
    // module appear in every module.
    tSIRKETLER->eFilter = QStringLiteral("MODUL IS NULL OR MODUL=") + QString::number(gv().ActiveModule);
}

void TFSDM::tSubeAfterOpen(db::DataSet &dataSet)
{
    // The list is rebuilt from scratch on each open with one entry per branch, and then the cursor
    // goes back to the first row.
    repSubeSec.clear();
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        repSubeSec.append({dataSet.fieldByName(QStringLiteral("SUBEADI"))->asString(),
                           dataSet.fieldByName(QStringLiteral("SUBEKODU"))->asString(),
                           dataSet.fieldByName(QStringLiteral("SUBEID"))->asInteger()});
    dataSet.first();
}

void TFSDM::tUserBeforeDelete(db::DataSet &)
{
    // Asks before the delete and shows an error when the user declines.
    if (!Confirm(QStringLiteral("Kullanıcı Yetkileriyle Birlikte Silinecektir; Emin misiniz ?")))
        ShowError(QStringLiteral("İşlem iptal Edildi"));
}

void TFSDM::tUserDeleteRights(db::DataSet &dataSet)
{
    // In the user row's transaction, before its delete: a delete that fails keeps the rights.
    db::Connection &c = dataSet.connection() ? *dataSet.connection() : MainConnection();
    c.execute(
        QStringLiteral("DELETE FROM USERD WHERE KODU=:KODU"),
        {{QStringLiteral("KODU"), dataSet.fieldByName(QStringLiteral("KODU"))->asString()}});
}

void TFSDM::LocationOnNewRecord(db::DataSet &dataSet)
{
    auto *ds = qobject_cast<TDDSet *>(&dataSet);
    // Only a TDDSet that has a REFTYPE field gets its Tag written; any other dataset is left as it
    // is.
    if (db::Field *f = dataSet.findField(QStringLiteral("REFTYPE")); f && ds)
        f->setValue(ds->Tag);
}

void TFSDM::ForeignCheck(db::DataSet &dataSet)
{
    // Any place whose parent is this row is a child, whatever its level: a quarter and an area
    // both hang from a district.
    const qint64 id = dataSet.fieldByName(QStringLiteral("ID"))->asLargeInt();
    // Any LOCATIONS row with this ID as its parent blocks the delete; LIMIT 1 because one such row
    // is enough.
    if (OpenReportQuery(QStringLiteral("SELECT ID FROM LOCATIONS WHERE REFID = %1 LIMIT 1").arg(id),
                        DBSetup))
        ShowError(QStringLiteral("Tanımlı alt kayıtlar olduğundan bu kaydı silemezsiniz."));
}

} // namespace nv::core
