// The reporting tool's unit routines: running a report by GUID with its rights, the definition of
// a legacy RPR file, the download of the central reports, and the design level.
#include "core/text/central_server.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/db/connection.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"
#include "reporting/windows/filter_frame.h"
#include "reporting/windows/filter_window.h"
#include "reporting/windows/report_main.h"
#include "reporting/definitions/report_tables.h"
#include "reporting/definitions/reporting_hooks.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace nv::reporting
{

namespace
{

db::Connection &programConnection()
{
    if (!core::FSDM)
        throw Error(QStringLiteral("Veri modülü yok."));
    return *core::FSDM->DB;
}

// The rights table of the report tables, or empty where the database keeps none (a central copy
// without rights rows).
QString rightsTable(db::Connection &c, const QString &database)
{
    if (db::sameName(database, QLatin1String(kCentralDatabase)) &&
        !db::SchemaReader::create(c)->hasTable(QStringLiteral("RT_USERRIGHTS")))
        return {};
    return ReportTableName(c, database, QStringLiteral("RT_USERRIGHTS"));
}

// The column names of a table, in upper case.
QStringList columnNames(db::Connection &c, const QString &table)
{
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table), {}, true);
    const QSqlRecord r = q.record();
    QStringList names;
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i).toUpper();
    return names;
}

} // namespace

int ReportDesignLevel()
{
    bool ok = false;
    const int level = core::ReadConfig(QStringLiteral("Sistem"),
                                       QStringLiteral("Yetki Seviyesinin Altında Kurulusu Gosterme"),
                                       QStringLiteral("4"))
                          .trimmed()
                          .toInt(&ok);
    return ok ? level : 0;
}

bool MayDesignReports()
{
    return ReportDesignLevel() < core::gv().UserLevel;
}

void DesignReportChecked(TNorReportDesigner *dsg, const QString &ADatabaseName)
{
    if (!MayDesignReports()) {
        core::ShowMsg(QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
        throw Abort();
    }
    TFReportingToolMain::DesignReport(dsg, ADatabaseName);
}

bool ReportHiddenFromGroup(db::Connection &ListCnn, const QString &DatabaseName,
                           const QString &ReportGuid, const QString &UserGroup)
{
    const QString rights = rightsTable(ListCnn, DatabaseName);
    if (rights.isEmpty())
        return false;
    const QString reports = ReportTableName(ListCnn, DatabaseName);
    const QString sql =
        QStringLiteral("SELECT R.MASTERGUID, (SELECT COUNT(*) FROM %2 UR WHERE UR.REPORTID = "
                       "R.REPORTID AND UR.USERCODE = :USERCODE AND UR.RIGHTS < 1) FROM %1 R "
                       "WHERE R.GUID = :GUID")
            .arg(reports, rights);
    // The report, then each category above it; a broken chain (a loop) ends after a while.
    QString guid = ReportGuid;
    for (int depth = 0; depth < 100 && !guid.trimmed().isEmpty(); ++depth) {
        QSqlQuery q = ListCnn.runQuery(
            sql, {{QStringLiteral("USERCODE"), UserGroup}, {QStringLiteral("GUID"), guid}}, true);
        if (!q.next())
            return false;
        if (q.value(1).toInt() > 0)
            return true;
        guid = q.value(0).toString();
    }
    return false;
}

db::Connection *CentralReportsConnection()
{
    const QString cs = core::CentralConnectionString();
    if (cs.isEmpty())
        throw Error(QStringLiteral(
            "Merkezi rapor sunucusu tanımlı değil (Deployment.ini, \"Central Server\")."));
    db::Connection *c = core::FSDM->dbNORVANI;
    if (c->connectionString() != cs) {
        c->close();
        c->setConnectionString(cs);
    }
    return c;
}

void ShowReport(const QString &ReportGuid, db::Connection *ReportCnn, db::Connection *ListCnn)
{
    auto d = std::make_unique<TNorReportDesigner>();
    d->setCnn(ReportCnn ? ReportCnn : &programConnection());
    if (ListCnn) {
        d->setCnnList(ListCnn);
        if (ListCnn->connectionString() != d->Cnn()->connectionString())
            d->FDBName = QLatin1String(kCentralDatabase);
    } else {
        d->setCnnList(&programConnection());
    }
    // The rights hide a report from the tree; a GUID from elsewhere meets the same rule.
    const QString group = core::FSDM ? core::FSDM->UserG : QString();
    if (ReportHiddenFromGroup(*d->CnnList(), d->FDBName, ReportGuid, group)) {
        core::ShowMsg(QStringLiteral("Yetkiniz Yok"));
        return;
    }
    // A definition that did not load has said why; its empty SQL is not the report's.
    if (!d->LoadReport(ReportGuid, true))
        return;
    auto *frame = new TfrmFilter(nullptr);
    frame->setDesigner(d.get());
    frame->PrepareFilter(d.get());
    d->setFrameFilter(frame);
    if (d->GetSql().isEmpty()) {
        d.reset();
        core::ShowMsg(QStringLiteral("Raporun Sql i yok!"));
        return;
    }
    TfrmFilter *filter = frame;
    if (!TFReportingToolFilter::ShowFilterForm(filter, true))
        return;
    const auto &preview = reportingHooks().PreviewShowReport;
    if (!preview)
        return;
    // The preview takes the definition over.
    TNorReportDesigner *designer = d.release();
    preview(designer, frame, false, designer->SelectedReportType);
}

std::unique_ptr<TNorReportDesigner> FindReportByRprName(const QString &RprName, bool SearchServer)
{
    db::Connection *local = &programConnection();
    const int module = core::gv().ActiveModule;
    if (auto d = TNorReportDesigner::GetByRprName(module, local, true,
                                                  QLatin1String(kSetupDatabase), RprName))
        return d;
    // A central copy that is not configured, or has no report table yet, holds nothing.
    if (!SearchServer || core::CentralConnectionString().isEmpty())
        return nullptr;
    db::Connection *central = CentralReportsConnection();
    if (!central->isOpen())
        central->open();
    if (!central->tableExists(ReportTableName(*central, QLatin1String(kCentralDatabase))))
        return nullptr;
    auto d = TNorReportDesigner::GetByRprName(module, central, true,
                                              QLatin1String(kCentralDatabase), RprName);
    if (!d)
        return nullptr;
    // The central definition is copied into the setup database with its GUID; the central copy
    // is only read.
    d->setCnn(local);
    d->setCnnList(local);
    d->FDBName = QLatin1String(kSetupDatabase);
    d->setNew(true);
    d->SaveReport();
    return d;
}

void TFReportingToolMain::DownloadReportsFromServer(db::Connection *ServerCnn,
                                                    db::Connection *LocalCnn, int Aktif_Modul)
{
    if (!core::AskYesNo(QStringLiteral("Tüm raporlar sunucudan güncellenecek. Emin misiniz ?")))
        return;
    if (!ServerCnn || !LocalCnn)
        throw Error(QStringLiteral("Rapor bağlantısı yok."));
    const QString serverTable = ReportTableName(*ServerCnn, QLatin1String(kCentralDatabase));
    const QString localTable = ReportTableName(*LocalCnn, QLatin1String(kSetupDatabase));
    const db::Params module{{QStringLiteral("MODULEID"), Aktif_Modul}};

    // Copied: the local columns but the identity that the server rows have too; the streams
    // read as their bytes.
    const QStringList serverColumns = columnNames(*ServerCnn, serverTable);
    QStringList copied;
    QStringList selected{QStringLiteral("GUID"), QStringLiteral("MASTERGUID")};
    for (const QString &name : columnNames(*LocalCnn, localTable)) {
        if (name == QLatin1String("REPORTID") || !serverColumns.contains(name))
            continue;
        copied << name;
        selected << (IsStreamColumn(name) ? StreamReadSql(*ServerCnn, name) + QStringLiteral(" AS ")
                                          : QString()) +
                        name;
    }
    if (!serverColumns.contains(QLatin1String("GUID")) ||
        !serverColumns.contains(QLatin1String("MASTERGUID")))
        throw Error(QStringLiteral("Sunucudaki rapor tablosunda GUID sütunu yok."));
    QSqlQuery server = ServerCnn->runQuery(QStringLiteral("SELECT %1 FROM %2 WHERE MODULEID = "
                                                          ":MODULEID ORDER BY REPORTID")
                                               .arg(selected.join(QStringLiteral(", ")), serverTable),
                                           module, true);
    const int guidAt = 0, masterAt = 1, firstCopied = 2;

    while (server.next()) {
        const QVariant guid = server.value(guidAt);
        const QVariant master = server.value(masterAt);
        // The column's own comparison, which ignores case, finds the local row.
        QSqlQuery found = LocalCnn->runQuery(
            QStringLiteral("SELECT GUID, MASTERGUID FROM %1 WHERE GUID = :GUID").arg(localTable),
            {{QStringLiteral("GUID"), guid}}, true);
        if (found.next()) {
            const QVariant storedGuid = found.value(0);
            const QString localMaster = found.value(1).toString();
            found = QSqlQuery();
            // GUIDs alike but for case are the same parent.
            if (localMaster.compare(master.toString(), Qt::CaseInsensitive) != 0)
                LocalCnn->execute(
                    QStringLiteral("UPDATE %1 SET MASTERGUID = :MASTERGUID WHERE GUID = :GUID")
                        .arg(localTable),
                    {{QStringLiteral("MASTERGUID"), master}, {QStringLiteral("GUID"), storedGuid}});
            continue;
        }
        found = QSqlQuery();
        QStringList names;
        QStringList placed;
        db::Params params;
        for (int i = 0; i < copied.size(); ++i) {
            const QString &name = copied[i];
            const QVariant value = server.value(firstCopied + i);
            if (IsStreamColumn(name)) {
                // A stream only when the server has one; otherwise the column stays NULL.
                const QByteArray bytes = StreamFromColumn(value);
                if (bytes.isEmpty())
                    continue;
                names << name;
                placed << StreamWriteSql(*LocalCnn, name);
                params.insert(name, StreamParam(bytes));
            } else {
                names << name;
                placed << u':' + name;
                params.insert(name, value);
            }
        }
        LocalCnn->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(localTable, names.join(QStringLiteral(", ")),
                                   placed.join(QStringLiteral(", "))),
                          params);
    }
}

} // namespace nv::reporting
