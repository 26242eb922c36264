/*
 * Sets up the "Rapor Yetkileri" list over RT_USERRIGHTS. Lookups show each row's report title from
 * RT_REPORTS and its group name from the users' list, and an action adds a RIGHTS 1 row for every
 * user group that has no row for the current report. The report number is shared state in
 * g_reportId: it is read from the list's filter each time the list opens and when the window
 * shows, and the add action refuses to run until it is positive. The group column's drop-down is
 * caught as its editor appears on the grid's viewport, narrowed to groups while open and widened
 * again when its popup hides.
 */
#include "reporting/windows/report_user_rights.h"

#include "core/data/fsdm.h"
#include "core/data/sql_helpers.h"
#include "forms/base/form_registry.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/error.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/ui/guard.h"
#include "reporting/definitions/report_tables.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QMenu>
#include <QRegularExpression>

namespace nv::reporting
{

namespace
{

// The report the add action works on; 0 means none, and a later filter that names no report leaves
// the last matched number in place.
int g_reportId = 0;

db::FieldDef field(const char *name, db::FieldKind kind, int size, const char *label,
                   bool visible = true)
{
    db::FieldDef def{QString::fromLatin1(name), kind, size};
    def.properties.displayLabel = QString::fromUtf8(label);
    def.properties.visible = visible;
    return def;
}

// The row's `key` value is looked up in `listKey` of `list` and the field shows `result`, e.g.
// REPORTID 7 shows the TITLE of the RT_REPORTS row whose REPORTID is 7.
db::FieldDef lookupField(const char *name, int size, const char *label, db::DataSet *list,
                         const char *key, const char *listKey, const char *result)
{
    db::FieldDef def = field(name, db::FieldKind::String, size, label);
    def.lookup = true;
    def.properties.keyFields = QString::fromLatin1(key);
    def.properties.lookupDataSet = list;
    def.properties.lookupKeyFields = QString::fromLatin1(listKey);
    def.properties.lookupResultField = QString::fromLatin1(result);
    return def;
}

// The report number a list filter "REPORTID=" + n names becomes the one rows are added for.
void takeReportId(const QString &filter)
{
    // Only a filter that is exactly one REPORTID comparison matches, with free spacing and case:
    // "reportid = 12" gives 12, while "REPORTID=12 AND RIGHTS=1" or an empty filter match nothing
    // and keep the previous number.
    static const QRegularExpression numbered(QStringLiteral("^\\s*REPORTID\\s*=\\s*(\\d+)\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = numbered.match(filter);
    if (m.hasMatch())
        g_reportId = m.captured(1).toInt();
}

} // namespace

int &ReportUserRightsReportId()
{
    return g_reportId;
}

void ResetReportUserRights()
{
    g_reportId = 0;
}

// The rights table is named through the setup database and the users table through the dialect's
// quoting of "user". A null YGRUBU counts as false, so only rows flagged as groups are inserted.
// The report id is bound twice under two names, once for the inserted value and once for the
// subquery that skips codes already present.
QString AddReportGroupsSql(const db::Connection &companyConnection)
{
    const db::Dialect &d = companyConnection.dialect();
    const QString rights =
        d.crossDatabaseName(QLatin1String(kSetupDatabase), QStringLiteral("RT_USERRIGHTS"));
    return QStringLiteral("INSERT INTO %1 (USERCODE,RIGHTS,REPORTID) "
                          "SELECT KODU,1,CAST(:REPORTID1 AS INTEGER) FROM %2 "
                          "WHERE COALESCE(YGRUBU,%3)=%4 AND KODU NOT IN "
                          "(SELECT DISTINCT COALESCE(USERCODE,'') FROM %1 "
                          "WHERE REPORTID=CAST(:REPORTID2 AS INTEGER))")
        .arg(rights, d.identifier(QStringLiteral("user")), d.falseLiteral(), d.trueLiteral());
}

TFReportUserRights::TFReportUserRights(QWidget *parent) : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FReportUserRights"));
    setWindowTitle(QStringLiteral("Rapor Yetkileri"));

    db::Connection *setup = core::FSDM ? core::FSDM->DBSetup : nullptr;
    TRT_REPORTS = new core::TDDSet(this);
    TRT_REPORTS->setObjectName(QStringLiteral("TRT_REPORTS"));
    TRT_REPORTS->setConnection(setup);
    TRT_REPORTS->setCommandText(QStringLiteral("SELECT  * FROM RT_REPORTS "));
    {
        db::FieldDef id{QStringLiteral("REPORTID"), db::FieldKind::AutoInc};
        id.readOnly = true;
        id.isKey = true;
        TRT_REPORTS->addFieldDef(id);
        TRT_REPORTS->addFieldDef({QStringLiteral("TITLE"), db::FieldKind::String, 100});
        TRT_REPORTS->addFieldDef({QStringLiteral("GUID"), db::FieldKind::String, 50});
    }

    tDBG->setConnection(setup);
    tDBG->eTableName = QStringLiteral("RT_USERRIGHTS");
    {
        db::FieldDef id = field("RT_USERRIGHTSID", db::FieldKind::AutoInc, 0, "", false);
        id.readOnly = true;
        id.isKey = true;
        tDBG->addFieldDef(id);
    }
    tDBG->addFieldDef(field("USERCODE", db::FieldKind::String, 15, "Kullanıcı Grubu"));
    tDBG->addFieldDef(field("RIGHTS", db::FieldKind::Smallint, 0, "Raporu Görsün"));
    tDBG->addFieldDef(field("REPORTID", db::FieldKind::Integer, 0, "", false));
    tDBG->addFieldDef(lookupField("RAPORADI", 100, "Rapor Adı", TRT_REPORTS, "REPORTID",
                                  "REPORTID", "TITLE"));
    tDBG->addFieldDef(lookupField("USERGNAME", 30, "Kullanıcı Grup Adı",
                                  core::FSDM ? core::FSDM->tUser : nullptr, "USERCODE", "KODU",
                                  "ADI"));
    // The lookups read their lists again with every opening of the list.
    tDBG->onBeforeOpen = [this](db::DataSet &) {
        // A window opened again for another report lists that one's rows.
        takeReportId(tDBG->eFilter);
        // The report list is always read anew, even when already open, while tUser is only opened
        // when it is closed.
        TRT_REPORTS->close();
        TRT_REPORTS->open();
        if (core::FSDM && !core::FSDM->tUser->isActive())
            core::FSDM->tUser->open();
    };

    grid::GridController *g = DBG->controller();
    // The two key columns stay hidden. RIGHTS is edited as a check box storing "1" and "0", and
    // the group name gets a lookup combo whose popup is hooked in eventFilter.
    for (const char *name : {"RT_USERRIGHTSID", "USERCODE", "USERGNAME", "RIGHTS", "REPORTID",
                             "RAPORADI"}) {
        grid::GridColumn *column = g->addColumn(QString::fromLatin1(name));
        const QString n = column->fieldName();
        column->setVisible(n != QLatin1String("RT_USERRIGHTSID") &&
                           n != QLatin1String("REPORTID"));
        if (n == QLatin1String("RIGHTS")) {
            grid::EditorProperties p;
            p.className = QStringLiteral("TcxCheckBoxProperties");
            p.valueChecked = QStringLiteral("1");
            p.valueUnchecked = QStringLiteral("0");
            column->setProperties(p);
        } else if (n == QLatin1String("USERGNAME")) {
            column->setEditorKind(grid::EditorKind::LookupCombo);
        }
    }
    // The cell editors are made on the grid's viewport: the group combo is found there.
    DBG->viewport()->installEventFilter(this);

    KullaniciGruplariniEkle1 = bbislem->addAction(QStringLiteral("Kullanıcı Gruplarını Ekle"));
    KullaniciGruplariniEkle1->setObjectName(QStringLiteral("KullaniciGruplariniEkle1"));
    connect(KullaniciGruplariniEkle1, &QAction::triggered, this,
            [this] { guarded([this] { KullaniciGruplariniEkleClick(); }); });
}

void TFReportUserRights::FormShow()
{
    TFStdDev::FormShow();
    // The number is also taken on show, so it follows the filter the window was shown with even
    // when the list was not reopened.
    takeReportId(tDBG->eFilter);
}

void TFReportUserRights::KullaniciGruplariniEkleClick()
{
    // Rows for no report would hide nothing and show nowhere.
    if (g_reportId <= 0)
        throw Error(QStringLiteral("Yetkileri eklenecek rapor seçilmedi."));
    // The statement runs on the company connection, not the setup one the list reads, which is why
    // AddReportGroupsSql names RT_USERRIGHTS through the setup database. Example: for report 12
    // with groups A and B, where A already has a row, one RIGHTS 1 row for B is added. The list is
    // then reopened to show it.
    db::Connection &c = *core::FSDM->DB;
    c.execute(AddReportGroupsSql(c), {{QStringLiteral("REPORTID1"), g_reportId},
                                      {QStringLiteral("REPORTID2"), g_reportId}});
    tDBG->close();
    tDBG->open();
}

void TFReportUserRights::USERGNAMEPropertiesInitPopup()
{
    core::TDDSet *users = core::FSDM->tUser;
    // The narrowing is applied to FSDM's shared users' list itself, so CloseUp must take it off
    // again.
    users->setFilterText(QStringLiteral("YGRUBU=1"));
    users->setFiltered(true);
}

void TFReportUserRights::USERGNAMEPropertiesCloseUp()
{
    core::TDDSet *users = core::FSDM->tUser;
    users->setFiltered(false);
    users->setFilterText(QString());
}

bool TFReportUserRights::eventFilter(QObject *watched, QEvent *event)
{
    // ChildPolished on the viewport announces each new cell editor. A lookup combo that appears
    // while USERGNAME is the focused column and has no onInitPopup yet gets the hook once, and its
    // popup window is watched so that its hiding can be seen.
    if (event->type() == QEvent::ChildPolished && watched == DBG->viewport()) {
        auto *combo = qobject_cast<grid::LookupComboBase *>(
            static_cast<QChildEvent *>(event)->child());
        grid::GridColumn *column = DBG->controller()->focusedColumn();
        if (combo && column && column->fieldName() == QLatin1String("USERGNAME") &&
            !combo->onInitPopup) {
            combo->onInitPopup = [this](QWidget *) { USERGNAMEPropertiesInitPopup(); };
            combo->view()->window()->installEventFilter(this);
        }
    } else if (event->type() == QEvent::Hide && qobject_cast<QWidget *>(watched) &&
               watched != DBG->viewport()) {
        // Any watched widget other than the viewport is one of those popup windows, and its Hide
        // ends the narrowing; every event still goes on to the base filter.
        guarded([this] { USERGNAMEPropertiesCloseUp(); });
    }
    return TFStdDev::eventFilter(watched, event);
}

} // namespace nv::reporting
