/*
 * Builds the rights editor over USERD. The constructor defines the fields, the name lookup through
 * tUser, the grid columns and the menu items, whose handlers run inside guarded. Each adding item
 * asks first, then runs one INSERT…SELECT for the rights key and one for its menu row, and opens
 * the list again. These statements are written with the back end's Boolean literals. Each
 * all-rights item edits the current row and moves on. Closing the editor clears the rights cache.
 */
#include "shell/rights_editor.h"

#include "core/data/ddset.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "lang/dictionary.h"
#include "platform/error.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>

namespace nv::shell {

namespace {

// The nine rights the all-rights items set and clear, in the order of the grid's columns;
// GORUNTULE stays as it is.
const char *const kNineRights[] = {"LISTE", "EKLE",   "YENILE", "SIL",  "SEC",
                                   "COGALT", "YAZDIR", "DETAY",  "RAPOR"};

// One grid column: the field it shows, its UTF-8 caption, its width and whether it shows.
struct ColumnDef
{
    const char *field;
    const char *caption;
    int width;
    bool visible = true;
};
// Added to the grid in this order; the three id columns stay hidden.
const ColumnDef kColumns[] = {
    {"KODU", "Grup Kodu", 90},     {"ADI", "Grup Adı", 160},  {"FORM", "Form Adı", 200},
    {"LISTE", "Liste", 45},        {"EKLE", "Ekle", 45},      {"YENILE", "Yenile", 45},
    {"SIL", "Sil", 45},            {"SEC", "Seç", 45},        {"COGALT", "Çoğalt", 45},
    {"YAZDIR", "Yazdır", 45},      {"DETAY", "Detay", 45},    {"RAPOR", "Listele", 45},
    {"USERDID", "USERDID", 40, false}, {"USERID", "USERID", 40, false},
    {"FGRUBU", "FGRUBU", 40, false},
};

// The head shared by both statements selects KODU. The caller then appends the quoted key as FORM
// and nine right values in the order LISTE … RAPOR.
const QString kInsertHead = QStringLiteral(
    "INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,DETAY,RAPOR) SELECT KODU,");

// Codes that have no row for the key yet. A row without a code is no code: NOT IN over a list
// holding NULL would hold for nobody.
QString withoutRow(const QString &form)
{
    // Compares the column named by RightsFormWord with the quoted key.
    return QStringLiteral(" KODU NOT IN (SELECT KODU FROM USERD WHERE") + core::gv().RightsFormWord
           + QStringLiteral("=") + core::SqlQuote(form) + QStringLiteral(" AND KODU IS NOT NULL)");
}

QString usersTable(const db::Dialect &d)
{
    // The dialect quotes the name, since USER is an SQL keyword.
    return d.identifier(QStringLiteral("USER"));
}

// "CASE WHEN YETKISI>=n THEN true ELSE false END" in the back end's Boolean literals, which
// PostgreSQL also asks for as CASE results.
QString levelAtLeast(int level)
{
    const db::Dialect &d = core::LiteralDialect();
    return QStringLiteral("CASE WHEN YETKISI>=%1 THEN %2 ELSE %3 END")
        .arg(QString::number(level), d.trueLiteral(), d.falseLiteral());
}

void addField(core::TDDSet *ds, const char *name, db::FieldKind kind, int size = 0)
{
    db::FieldDef def{QString::fromLatin1(name), kind, size};
    ds->addFieldDef(def);
}

} // namespace

QString AddUsersRightsSql(const QString &form)
{
    const db::Dialect &d = core::LiteralDialect();
    // Nine copies of the true literal, so every right is on.
    const QString all = QStringList(9, d.trueLiteral()).join(u',');
    // Users are the rows whose YGRUBU is false or NULL.
    return kInsertHead + core::SqlQuote(form) + u',' + all + QStringLiteral(" FROM ")
           + usersTable(d) + QStringLiteral(" WHERE (YGRUBU=") + d.falseLiteral()
           + QStringLiteral(" OR YGRUBU IS NULL) AND") + withoutRow(form);
}

QString AddGroupsRightsSql(const QString &form)
{
    const db::Dialect &d = core::LiteralDialect();
    const QString t = d.trueLiteral();
    // The rights are set by level: LISTE needs at least 1, EKLE 2, YENILE and COGALT 3, SIL 4;
    // SEC, YAZDIR, DETAY and RAPOR are always on. For example, YETKISI 2 gives LISTE and EKLE on
    // and YENILE, SIL and COGALT off.
    const QStringList rights = {levelAtLeast(1), levelAtLeast(2), levelAtLeast(3),
                                levelAtLeast(4), t,               levelAtLeast(3),
                                t,               t,               t};
    // COALESCE treats NULL as false, so groups are exactly the rows the user statement leaves out.
    return kInsertHead + core::SqlQuote(form) + u',' + rights.join(u',') + QStringLiteral(" FROM ")
           + usersTable(d) + QStringLiteral(" WHERE COALESCE(YGRUBU,") + d.falseLiteral()
           + QStringLiteral(")<>") + d.falseLiteral() + QStringLiteral(" AND") + withoutRow(form);
}

TFYetkiTDev::TFYetkiTDev(QWidget *parent) : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FYetkiTDev"));
    setWindowTitle(QStringLiteral("Yetki Tanımlama"));

    tUser = new core::TDDSet(this);
    tUser->setObjectName(QStringLiteral("tUser"));
    tUser->eTableName = QStringLiteral("\"user\"");
    tUser->eColumns = QStringLiteral("KODU,ADI");

    tDBG->eTableName = QStringLiteral("USERD");
    tDBG->eOrder = QStringLiteral("KODU");
    // The auto-increment key cannot be edited.
    db::FieldDef key{QStringLiteral("USERDID"), db::FieldKind::AutoInc};
    key.readOnly = true;
    key.isKey = true;
    tDBG->addFieldDef(key);
    addField(tDBG, "KODU", db::FieldKind::String, 15);
    addField(tDBG, "FGRUBU", db::FieldKind::String, 15);
    addField(tDBG, "FORM", db::FieldKind::String, 50);
    // GORUNTULE is a field but has no grid column, and no all-rights item changes it.
    for (const char *name : {"LISTE", "EKLE", "YENILE", "SIL", "SEC", "COGALT", "YAZDIR", "RAPOR",
                             "DETAY", "GORUNTULE"})
        addField(tDBG, name, db::FieldKind::Boolean);
    // ADI is not stored. It is looked up by the row's KODU in tUser, which holds both users and
    // groups.
    db::FieldDef name{QStringLiteral("ADI"), db::FieldKind::String, 30};
    name.lookup = true;
    name.properties.keyFields = QStringLiteral("KODU");
    name.properties.lookupDataSet = tUser;
    name.properties.lookupKeyFields = QStringLiteral("KODU");
    name.properties.lookupResultField = QStringLiteral("ADI");
    tDBG->addFieldDef(name);
    // The names are read again with every opening of the list, so added users show theirs.
    tDBG->onBeforeOpen = [this](db::DataSet &) {
        tUser->close();
        tUser->open();
    };
    // A new row belongs to the rights key being edited.
    tDBG->onNewRecord = [](db::DataSet &ds) {
        ds.fieldByName(QStringLiteral("FORM"))->setAsString(forms::fg().RightsFormName);
    };

    grid::GridController *g = DBG->controller();
    for (const ColumnDef &c : kColumns) {
        grid::GridColumn *column = g->addColumn(QString::fromLatin1(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setVisible(c.visible);
    }

    // Adds a named item to StdMenu that calls the member function through guarded.
    auto item = [this](const char *name, const char *caption, void (TFYetkiTDev::*click)()) {
        QAction *a = StdMenu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, click] { guarded([&] { (this->*click)(); }); });
        return a;
    };
    KullanicilariEkle1 = item("KullanicilariEkle1", "Kullanıcıları Ekle",
                              &TFYetkiTDev::KullanicilariEkleClick);
    GruplariEkle1 = item("GruplariEkle1", "Grupları Ekle", &TFYetkiTDev::GruplariEkleClick);
    KullaniciyaTumYetkileriVer1 = item("KullaniciyaTumYetkileriVer1",
                                       "Kullanıcıya Tüm Yetkileri Ver",
                                       &TFYetkiTDev::TumYetkileriVerClick);
    KullanicidanTumYetkileriAl1 = item("KullanicidanTumYetkileriAl1",
                                       "Kullanıcıdan Tüm Yetkileri Al",
                                       &TFYetkiTDev::TumYetkileriAlClick);
    KullaniciTanimlariFormu1 = item("KullaniciTanimlariFormu1", "Kullanıcı Tanımları Formu",
                                    &TFYetkiTDev::KullaniciTanimlariFormuClick);
    // These two stay hidden; the form item's handler does nothing.
    KullanicilariEkle1->setVisible(false);
    KullaniciTanimlariFormu1->setVisible(false);
}

void TFYetkiTDev::FormShow()
{
    TFStdDev::FormShow();
    // The caption is the rights key, a space, and the translated "Yetkileri".
    CTSG = forms::fg().RightsFormName + u' ' + lang::Tr(QStringLiteral("Yetkileri"));
    mnuFormCaption->setText(CTSG);
}

void TFYetkiTDev::FormClose(forms::CloseAction &action)
{
    TFStdDev::FormClose(action);
    // However the editor was opened, the next ask for a right reads the rows it changed.
    core::ClearRightsCache();
}

void TFYetkiTDev::addRows(const QString &question, QString (*statement)(const QString &form))
{
    // When the answer is no, nothing runs.
    if (!core::AskYesNo(question))
        return;
    const QString form = forms::fg().RightsFormName;
    core::RunSql(statement(form));
    // The second run is for the menu row: key "X" gives "X Menu". Because only codes without a row
    // get one, repeating an item adds nothing.
    core::RunSql(statement(form + QStringLiteral(" Menu")));
    // Without a filtered grid only the row number is refreshed.
    if (tGrid)
        tGrid->CloseOpen();
    RecordNoShow();
}

void TFYetkiTDev::KullanicilariEkleClick()
{
    addRows(QStringLiteral("Listede Olmayan Kullanıcılar Eklenecektir; Emin misiniz ?"),
            AddUsersRightsSql);
}

void TFYetkiTDev::GruplariEkleClick()
{
    addRows(QStringLiteral("Listede Olmayan Gruplar Eklenecektir; Emin misiniz ?"),
            AddGroupsRightsSql);
}

void TFYetkiTDev::setAllRights(bool on, const QString &emptyText)
{
    // Uses the filtered set the opener gave when there is one, otherwise the editor's own set.
    core::TDDSet *ds = tGrid ? tGrid.data() : tDBG;
    if (!ds->isActive() || ds->isEmpty())
        throw Error(lang::Tr(emptyText));
    ds->edit();
    for (const char *name : kNineRights)
        ds->fieldByName(QString::fromLatin1(name))->setAsBoolean(on);
    ds->post();
    // Moving to the next row lets repeated clicks work down the list one row at a time.
    ds->next();
}

void TFYetkiTDev::TumYetkileriVerClick()
{
    setAllRights(true, QStringLiteral("Önce Grup ve Kullanıcıları Ekleyiniz..."));
}

void TFYetkiTDev::TumYetkileriAlClick()
{
    // The message is spelt as the program has always shown it.
    setAllRights(false, QStringLiteral("Önce Grup ve Kullaıcıları Ekleyiniz..."));
}

} // namespace nv::shell
