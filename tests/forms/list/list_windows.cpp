/*
 * Builds the example list window for the list window tests and the fixture helpers that register
 * and open it. The TFOrnekListe constructor points the main dataset at TESTLISTE, or at the
 * setup's own statement, and unless the setup turns editors off it adds record-page editors bound
 * to that dataset plus a lookup over TESTGRUP. ReadFormValues later copies the remaining setup
 * values into the window. ListClass ties the class name's registration to its own lifetime, and
 * openList replaces that registration before each open, so the window sees the setup captured in
 * the factory.
 */
#include "list/list_windows.h"

#include "core/data/ddset.h"
#include "core/data/values.h"
#include "forms/base/actions.h"
#include "forms/base/form_globals.h"
#include "forms/opening/form_opener.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/editors/lookup_combo.h"

#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace listwin {

TFOrnekListe::TFOrnekListe(QWidget *parent, const ListSetup &setup)
    : TFStdDev(parent), m_setup(setup)
{
    setWindowTitle(kCaption);
    tDBG->eTableName = QStringLiteral("TESTLISTE");
    tDBG->eOrder = QStringLiteral("ID");
    // With a statement of its own the table name is cleared, so the dataset runs the command text,
    // and eNotClrCT is set so that text stays when the window is shown.
    if (!setup.commandText.isEmpty()) {
        tDBG->eTableName.clear();
        tDBG->setCommandText(setup.commandText);
        tDBG->eNotClrCT = true;
    }
    // The three real columns are declared only in this case, so that the missing column joins a
    // fixed field list; every other setup keeps the dataset's own field list.
    if (!setup.missingColumn.isEmpty()) {
        for (const char *name : {"ID", "ADI", "GRUP"})
            tDBG->addFieldDef({QString::fromLatin1(name)});
        nv::db::FieldDef extra{setup.missingColumn, nv::db::FieldKind::String, 20};
        tDBG->addFieldDef(extra);
    }
    // The hook reads m_setup rather than the constructor argument because it runs later, when the
    // list opens; the static_cast takes the dataset to be a TDDSet.
    tDBG->onBeforeOpen = [this](nv::db::DataSet &ds) {
        if (m_setup.beforeOpen)
            m_setup.beforeOpen(static_cast<nv::core::TDDSet &>(ds));
    };
    // Each afterOpen signal bumps opens, so a test can count how often the list was opened or
    // reopened.
    connect(tDBG, &nv::db::DataSet::afterOpen, this, [this] { ++opens; });
    for (int i = 0; i < setup.menuItems; ++i)
        StdMenu->addAction(QStringLiteral("Menü %1").arg(i + 1));
    // Without record editors, tGrup stays null, so ReadFormValues opens no group list.
    if (!setup.recordEditors)
        return;
    tGrup = new nv::core::TDDSet(this);
    tGrup->setObjectName(QStringLiteral("tGrup"));
    tGrup->eTableName = QStringLiteral("TESTGRUP");
    tGrup->eOrder = QStringLiteral("KODU");
    auto *groups = new nv::grid::DataSource(tGrup, this);
    auto *column = new QVBoxLayout;
    // The editors go into a new column layout inserted at the top of the record page's layout,
    // which the cast takes to be a QVBoxLayout.
    static_cast<QVBoxLayout *>(TSR->layout())->insertLayout(0, column);
    EADI = new nv::grid::DBEdit(TSR);
    EADI->setObjectName(QStringLiteral("EADI"));
    EADI->setDataSource(dsDBG);
    EADI->setDataField(QStringLiteral("ADI"));
    MNOT = new nv::grid::DBMemo(TSR);
    MNOT->setObjectName(QStringLiteral("MNOT"));
    MNOT->setDataSource(dsDBG);
    // EADI, MNOT and CBADI all edit the same ADI field, so a change made in one of them shows in
    // the others.
    MNOT->setDataField(QStringLiteral("ADI"));
    CBADI = new nv::grid::DBComboBox(TSR);
    CBADI->setObjectName(QStringLiteral("CBADI"));
    CBADI->setItems({QStringLiteral("Ali"), QStringLiteral("Veli"), QStringLiteral("Ayşe")});
    CBADI->setDataSource(dsDBG);
    CBADI->setDataField(QStringLiteral("ADI"));
    LCGRUP = new nv::grid::DBLookupCombo(TSR);
    LCGRUP->setObjectName(QStringLiteral("LCGRUP"));
    // The lookup matches the list's GRUP against TESTGRUP's KODU and shows its ADI; its rows come
    // from tGrup, which is opened in ReadFormValues.
    LCGRUP->setListSource(groups);
    LCGRUP->setKeyFieldNames(QStringLiteral("KODU"));
    LCGRUP->setListFieldNames(QStringLiteral("ADI"));
    LCGRUP->setDataSource(dsDBG);
    LCGRUP->setDataField(QStringLiteral("GRUP"));
    LBilgi = new QLabel(QStringLiteral("Bilgi"), TSR);
    LBilgi->setObjectName(QStringLiteral("LBilgi"));
    for (QWidget *w : std::initializer_list<QWidget *>{EADI, MNOT, CBADI, LCGRUP, LBilgi})
        column->addWidget(w);
}

void TFOrnekListe::ReadFormValues()
{
    // The base reading runs only when the setup has a form row; otherwise only the values set
    // below apply.
    if (m_setup.formRow)
        TFStdDev::ReadFormValues();
    KayitSayfasiAktif = m_setup.keepRecordPage;
    if (!m_setup.detailTable.isEmpty()) {
        DETAYTABLO = m_setup.detailTable;
        DETAYKEY = QStringLiteral("KODU");
        MASTERKEY = QStringLiteral("GRUP");
    }
    // A null caption keeps the window's own value, while an empty but non-null caption replaces
    // it.
    if (!m_setup.CTSG.isNull())
        CTSG = m_setup.CTSG;
    if (!m_setup.CTSR.isNull())
        CTSR = m_setup.CTSR;
    if (!m_setup.CTSD.isNull())
        CTSD = m_setup.CTSD;
    FGridFilter = m_setup.gridFilter;
    // The group list is opened here only, after the form values have been read.
    if (tGrup)
        tGrup->open();
}

void TFOrnekListe::FormResize()
{
    ++resizes;
    TFStdDev::FormResize();
}

ListClass::ListClass(const ListSetup &setup)
{
    // The factory captures a copy of the setup, so every window it creates gets the same values.
    nv::forms::InstallFormOpener();
    nv::forms::RegisterFormClass(QStringLiteral("TFOrnekListe"), [setup](QWidget *p) {
        return new TFOrnekListe(p, setup);
    });
}

ListClass::~ListClass()
{
    // Opened windows are freed before the class goes, so none outlives its registration.
    nv::forms::FreeOpenedWindows();
    nv::forms::UnregisterFormClass(QStringLiteral("TFOrnekListe"));
}

void ListWindowTest::createTables()
{
    nv::core::FSDM->DB->execute(QStringLiteral(
        "CREATE TABLE TESTLISTE (ID INTEGER PRIMARY KEY, ADI VARCHAR(30), GRUP VARCHAR(10))"));
    nv::core::FSDM->DB->execute(
        QStringLiteral("CREATE TABLE TESTGRUP (KODU VARCHAR(10) PRIMARY KEY, ADI VARCHAR(30))"));
}

void ListWindowTest::showMain()
{
    // MDI mode is on and the rights check off before the main window is created.
    nv::core::gv().MdiMode = true;
    nv::core::gv().RightsCheckOn = false;
    main = lftest::mainWindow();
    main->resize(1200, 900);
    main->show();
}

void ListWindowTest::TearDown()
{
    // The registration is dropped before the main window is destroyed and before the base teardown
    // runs.
    classes.reset();
    main.reset();
    LayerModuleTest::TearDown();
}

TFOrnekListe *ListWindowTest::openList(const ListSetup &setup, int mode, const QString &filter)
{
    // Resetting first runs the old object's destructor, which frees opened windows and unregisters
    // the class; doing this after the new registration would remove the new one.
    classes.reset();
    classes = std::make_unique<ListClass>(setup);
    // Opens non-modally into instance. qobject_cast yields null if nothing opened, and then idle
    // updates are left alone.
    nv::forms::OpenForm(QStringLiteral("TFOrnekListe"), &instance, mode, filter, false);
    auto *w = qobject_cast<TFOrnekListe *>(instance.data());
    if (w)
        w->StdActList->setIdleUpdates(false);
    return w;
}

} // namespace listwin
