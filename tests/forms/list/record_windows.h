#pragma once
// A list window over real tables for the record editing tests: KAYIT (ID, ADI, GRUP) with an
// editor on its record page, the rows of KAYITSATIR (SID, KAYITID, NOTU) in the record grid or
// as the detail table when asked, opened through the opener; stand-ins of the change-log viewer
// and the documents dialog.
#include "prompts/look_and_feel_fixture.h"
#include "modal_script.h"
#include "nvtest.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/list/std_list_window.h"
#include "forms/opening/form_opener.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/db_editors.h"

#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace recwin {

struct EditSetup
{
    QString table = QStringLiteral("KAYIT");
    bool rows = false;   // the record grid over KAYITSATIR
    bool detail = false; // KAYITSATIR as the detail table (KAYITID = the list's ID)
    bool cached = false; // the list and the record rows under cached updates (batch)
    QString commandText; // a statement of its own (read-only with a subquery)
};

// A list window over the setup's table with an editor on its record page.
class TFKayitListe : public nv::forms::TFStdDev
{
public:
    TFKayitListe(QWidget *parent, const EditSetup &setup) : TFStdDev(parent), m_setup(setup)
    {
        setWindowTitle(QStringLiteral("Kayıt Listesi"));
        tDBG->eTableName = setup.table;
        tDBG->eOrder = setup.table == QLatin1String("KAYIT") ? QStringLiteral("ID") : QString();
        if (!setup.commandText.isEmpty()) {
            tDBG->eTableName.clear();
            tDBG->setCommandText(setup.commandText);
            tDBG->eNotClrCT = true;
        }
        auto *editor = new nv::grid::DBEdit(TSR);
        editor->setObjectName(QStringLiteral("EADI"));
        editor->setDataSource(dsDBG);
        editor->setDataField(setup.table == QLatin1String("KAYIT") ? QStringLiteral("ADI")
                                                                  : QStringLiteral("KOD"));
        static_cast<QVBoxLayout *>(TSR->layout())->insertWidget(0, editor);
        tDBG->setCachedUpdates(setup.cached);
        if (!setup.rows)
            return;
        tSatir = new nv::core::TDDSet(this);
        tSatir->setObjectName(QStringLiteral("tSatir"));
        tSatir->eTableName = QStringLiteral("KAYITSATIR");
        tSatir->eFilter = QStringLiteral("KAYITID=:ID");
        tSatir->eOrder = QStringLiteral("SID");
        tSatir->setMaster(tDBG);
        tSatir->setCachedUpdates(setup.cached);
        tSatir->onBeforeInsert = [this](nv::db::DataSet &) { ++keptBeforeInserts; };
        tSatir->onNewRecord = [this](nv::db::DataSet &ds) {
            ds.fieldByName(QStringLiteral("KAYITID"))
                ->setValue(tDBG->fieldByName(QStringLiteral("ID"))->value());
        };
        RDBD->controller()->setDataSource(new nv::grid::DataSource(tSatir, this));
    }

    void ReadFormValues() override
    {
        KayitSayfasiAktif = true;
        if (m_setup.detail) {
            DETAYTABLO = QStringLiteral("KAYITSATIR");
            DETAYKEY = QStringLiteral("KAYITID");
            MASTERKEY = QStringLiteral("ID");
        }
    }
    QStringList ignored() const { return FIgnoreList; }

    nv::core::TDDSet *tSatir = nullptr;
    int keptBeforeInserts = 0;

private:
    EditSetup m_setup;
};

// Stand-ins of the change-log viewer and the documents dialog.
class TFLog : public nv::forms::TFormML, public nv::forms::OpenerFields
{
public:
    explicit TFLog(QWidget *parent = nullptr) : TFormML(parent) {}
};

class TFStdBelge : public nv::forms::TFormML
{
public:
    explicit TFStdBelge(QWidget *parent = nullptr) : TFormML(parent) {}
};

inline const QString kClass = QStringLiteral("TFKayitListe");
inline const QString kComponent = QStringLiteral("FKAYITLISTE");

// Fixture: KAYIT with three rows (1 Ali A, 2 Veli B, 3 Ayşe A) and KAYITSATIR with one row of
// record 1 (a foreign key to KAYIT), a shown MDI main window, the rights check off, the opener
// and the stand-ins registered.
class RecordListTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral(
            "CREATE TABLE KAYIT (ID INTEGER PRIMARY KEY, ADI VARCHAR(30), GRUP VARCHAR(10))"));
        db().execute(QStringLiteral("INSERT INTO KAYIT (ID, ADI, GRUP) VALUES (1, 'Ali', 'A'), "
                                    "(2, 'Veli', 'B'), (3, 'Ayşe', 'A')"));
        db().execute(QStringLiteral("CREATE TABLE KAYITSATIR (SID INTEGER PRIMARY KEY, KAYITID "
                                    "INTEGER REFERENCES KAYIT (ID), NOTU VARCHAR(30))"));
        db().execute(
            QStringLiteral("INSERT INTO KAYITSATIR (SID, KAYITID, NOTU) VALUES (1, 1, 'ilk')"));
        nv::core::gv().MdiMode = true;
        nv::core::gv().RightsCheckOn = false;
        nv::forms::InstallFormOpener();
        nv::forms::RegisterFormClass<TFLog>(QStringLiteral("TFLog"));
        nv::forms::RegisterFormClass<TFStdBelge>(QStringLiteral("TFStdBelge"));
        main = lftest::mainWindow();
        main->show();
    }
    void TearDown() override
    {
        nv::forms::FreeOpenedWindows();
        if (QWidget *belge = nv::forms::FindForm(QStringLiteral("FStdBelge")))
            nv::forms::FreeForm(belge);
        nv::forms::UnregisterFormClass(kClass);
        nv::forms::UnregisterFormClass(QStringLiteral("TFLog"));
        nv::forms::UnregisterFormClass(QStringLiteral("TFStdBelge"));
        main.reset();
        ModuleTest::TearDown();
    }

    static nv::db::Connection &db() { return *nv::core::FSDM->DB; }

    static void registerWindow(const EditSetup &setup)
    {
        nv::forms::UnregisterFormClass(kClass);
        nv::forms::RegisterFormClass(kClass,
                                     [setup](QWidget *p) { return new TFKayitListe(p, setup); });
    }

    TFKayitListe *open(const EditSetup &setup = {}, int mode = 0, const QString &filter = {})
    {
        registerWindow(setup);
        nv::forms::OpenForm(kClass, &instance, mode, filter, false);
        auto *w = dynamic_cast<TFKayitListe *>(instance.data());
        if (w)
            w->StdActList->setIdleUpdates(false);
        return w;
    }

    static QStringList column(const QString &sql) { return nvtest::firstColumn(db(), sql); }
    static QString lastPrompt()
    {
        const auto &shown = nvtest::shownPrompts();
        return shown.empty() ? QString() : shown.back().text;
    }
    static void yes(nv::prompt::Kind kind, const QString &text)
    {
        nvtest::expectPrompt(kind, text, nv::prompt::Answer::Yes);
    }

    std::unique_ptr<QMainWindow> main;
    QPointer<QWidget> instance;
};

} // namespace recwin
