// Constant lookups over OPTIONS on both back ends: the combos of list windows wired to the
// cached constants table, each listing its own section; F3 opening the constants window
// (TFSabitler) with its pick, cancel, new and edited entries and deletes.
#include "prompts/look_and_feel_fixture.h"
#include "modal_script.h"
#include "nvtest.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/list/constant_lookups.h"
#include "forms/list/constants_window.h"
#include "forms/opening/form_opener.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/grid/views/table_view.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

using namespace nv::forms;
using nv::core::FSDM;
using nv::core::gv;
using nv::grid::DBLookupCombo;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

// A list window over TESTKAYIT with one lookup combo per field of `constantFields` over the
// constants dataset; `plainLookup` adds one over a list of its own.
class TFKayitlar : public TFStdDev
{
public:
    // Builds the window over TESTKAYIT in ID order, so row 1 (Alfa, Büyük) is current after
    // opening, and stacks the combos in a new column at the top of the TSR panel. A single
    // DataSource over the shared FSDM->TSABITLER dataset serves every constant combo of the
    // window. dsDBG auto-edits, which is why a later test checks that merely showing an unlisted
    // value leaves the record in Browse.
    TFKayitlar(QWidget *parent, const QStringList &constantFields, bool plainLookup)
        : TFStdDev(parent)
    {
        setWindowTitle(QStringLiteral("Kayıtlar"));
        tDBG->eTableName = QStringLiteral("TESTKAYIT");
        tDBG->eOrder = QStringLiteral("ID");
        dsDBG->setAutoEdit(true);
        auto *column = new QVBoxLayout;
        // Index 0 puts the combo column above whatever TSR already holds; the static_cast requires
        // TSR's layout to be a QVBoxLayout.
        static_cast<QVBoxLayout *>(TSR->layout())->insertLayout(0, column);
        auto *constants = new nv::grid::DataSource(FSDM->TSABITLER, this);
        for (const QString &field : constantFields)
            column->addWidget(combo(field, constants));
        if (plainLookup) {
            // The plain combo lists a dataset named tListe over TESTKAYIT itself, not the
            // constants table, so the tests can check that it stays unwired.
            auto *own = new nv::core::TDDSet(this);
            own->setObjectName(QStringLiteral("tListe"));
            own->eTableName = QStringLiteral("TESTKAYIT");
            column->addWidget(combo(QStringLiteral("TUR"), new nv::grid::DataSource(own, this)));
        }
    }

    // Returns null when the window has no combo for the field, e.g. DURUM on a TFTurler window,
    // since only constructed combos carry an LC name.
    DBLookupCombo *lookup(const QString &field) const
    {
        return findChild<DBLookupCombo *>(QStringLiteral("LC") + field);
    }

private:
    // Key and list are both NAME, and the combo is bound to dsDBG's field, so a pick writes the
    // entry's NAME, not its VALUE, into the record.
    DBLookupCombo *combo(const QString &field, nv::grid::DataSource *list)
    {
        auto *c = new DBLookupCombo(TSR);
        c->setObjectName(QStringLiteral("LC") + field);
        c->setListSource(list);
        c->setKeyFieldNames(QStringLiteral("NAME"));
        c->setListFieldNames(QStringLiteral("NAME"));
        c->setDataSource(dsDBG);
        c->setDataField(field);
        return c;
    }
};

// One registered window class: its form name and the fields that get constant combos, with
// plainLookup adding the unwired TUR combo.
struct WindowClass
{
    const char *name;
    QStringList constantFields;
    bool plainLookup = false;
};

// kDurumlar has two constant combos, kTurler one, and kDuz none, only the plain lookup; the three
// cover both the wired and the unwired case.
const WindowClass kDurumlar{"TFDurumlar", {QStringLiteral("DURUM"), QStringLiteral("TUR")}};
const WindowClass kTurler{"TFTurler", {QStringLiteral("TUR")}};
const WindowClass kDuz{"TFDuz", {}, true};

// Item texts in list order, so the expectations check both membership and the by-name sort.
QStringList items(const DBLookupCombo *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

class Constants : public nvtest::PrivateModuleTest
{
protected:
    // Returns early when the backend is skipped or the base setup failed, leaving TearDown to
    // clean up. It seeds two TESTKAYIT rows and seven OPTIONS rows: Beta is inactive, Gama is
    // deleted and Orta sits in another section, so the TDBG.DURUM combo should list only Alfa and
    // Zeta. The forms are registered last, after the globals, the main window and the opener are
    // ready.
    void SetUp() override
    {
        PrivateModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        scope = std::make_unique<lftest::LayerScope>();
        resetFormsGlobals();
        FSDM->DB->execute(QStringLiteral("CREATE TABLE TESTKAYIT (ID INTEGER PRIMARY KEY, "
                                         "DURUM VARCHAR(200), TUR VARCHAR(200))"));
        FSDM->DB->execute(QStringLiteral(
            "INSERT INTO TESTKAYIT (ID, DURUM, TUR) VALUES (1, 'Alfa', 'Büyük'), (2, 'Zeta', 'Küçük')"));
        FSDM->DBSetup->execute(QStringLiteral("DELETE FROM OPTIONS"));
        const struct
        {
            const char *name, *section;
            bool active, deleted;
        } rows[] = {
            {"Zeta", "TDBG.DURUM", true, false},  {"Alfa", "TDBG.DURUM", true, false},
            {"Beta", "TDBG.DURUM", false, false}, {"Gama", "TDBG.DURUM", true, true},
            {"Küçük", "TDBG.TUR", true, false},   {"Büyük", "TDBG.TUR", true, false},
            {"Orta", "TKAYIT.DURUM", true, false},
        };
        for (const auto &r : rows)
            addEntry(QString::fromUtf8(r.name), QString::fromLatin1(r.section), r.active,
                     r.deleted);
        gv().MdiMode = true;
        gv().RightsCheckOn = false;
        main = lftest::mainWindow();
        main->resize(1000, 700);
        main->show();
        InstallFormOpener();
        RegisterConstantsWindow();
        for (const WindowClass *c : {&kDurumlar, &kTurler, &kDuz}) {
            // The class is copied, so the factory lambda owns its field list by value; each window
            // it builds gets that class's combos.
            const WindowClass w = *c;
            RegisterFormClass(QString::fromLatin1(w.name), [w](QWidget *p) {
                return new TFKayitlar(p, w.constantFields, w.plainLookup);
            });
        }
    }
    // Closes the opened windows before their classes are unregistered, and destroys the main
    // window before the layer scope, the reverse of SetUp.
    void TearDown() override
    {
        FreeOpenedWindows();
        for (const char *name : {"TFDurumlar", "TFTurler", "TFDuz"})
            UnregisterFormClass(QString::fromLatin1(name));
        main.reset();
        scope.reset();
        PrivateModuleTest::TearDown();
    }

    // The name is bound twice through :N, so each seeded entry's VALUE equals its NAME; CREATED
    // stays NULL unless a valid time is given.
    static void addEntry(const QString &name, const QString &section, bool active = true,
                         bool deleted = false, const QDateTime &created = {})
    {
        FSDM->DBSetup->execute(
            QStringLiteral("INSERT INTO OPTIONS (NAME, VALUE, SECTION, ACTIVE, DELETED, CREATED) "
                           "VALUES (:N, :N, :S, :A, :D, :C)"),
            {{QStringLiteral("N"), name},
             {QStringLiteral("S"), section},
             {QStringLiteral("A"), active},
             {QStringLiteral("D"), deleted},
             {QStringLiteral("C"), created.isValid() ? QVariant(created) : QVariant()}});
    }

    // The OPTIONS row of the entry: VALUE, SECTION, ACTIVE, DELETED, CREATED, MODIFIED.
    static QVariantList entry(const QString &name)
    {
        QSqlQuery q = FSDM->DBSetup->runQuery(
            QStringLiteral("SELECT VALUE, SECTION, ACTIVE, DELETED, CREATED, MODIFIED FROM "
                           "OPTIONS WHERE NAME = :N"),
            {{QStringLiteral("N"), name}}, true);
        QVariantList out;
        // No matching row gives an empty list, which the delete test uses to tell that an entry is
        // gone; otherwise the list has all six columns.
        if (q.next())
            for (int i = 0; i < 6; ++i)
                out << q.value(i);
        return out;
    }

    // OpenForm fills the slot kept in instances under the class name, so a later open of the same
    // class uses that same slot. The result is null when the form is missing or not a TFKayitlar.
    // Idle updates of the action list are switched off here, as they are for the constants window.
    TFKayitlar *open(const WindowClass &c)
    {
        QPointer<QWidget> &slot = instances[c.name];
        OpenForm(QString::fromLatin1(c.name), &slot, 0, QString(), false);
        auto *w = dynamic_cast<TFKayitlar *>(slot.data());
        if (w)
            w->StdActList->setIdleUpdates(false);
        return w;
    }

    // Presses F3 on the combo; the constants window runs `script`.
    static void pressF3(DBLookupCombo *combo, nvtest::ModalScript script)
    {
        // The script is registered before the key press, because the constants window opens
        // modally inside keyClick and only returns once the script has closed it.
        nvtest::expectModal(QStringLiteral("FSABITLER"), std::move(script));
        QTest::keyClick(combo, Qt::Key_F3);
    }

    // EXPECT_TRUE only records the failure and then returns null, so every caller asserts on the
    // result before using it.
    static TFSabitler *constantsWindow(QDialog *w)
    {
        auto *s = dynamic_cast<TFSabitler *>(w);
        EXPECT_TRUE(s);
        if (s)
            s->StdActList->setIdleUpdates(false);
        return s;
    }

    // The names the constants window lists.
    static QStringList listed(TFSabitler *w)
    {
        QStringList out;
        nv::core::TDDSet *ds = w->listDataSet();
        // Reads NAME by its field index for each record of the window's list dataset, in the
        // dataset's own order.
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->fieldValue(r, ds->fieldByName(QStringLiteral("NAME"))->index()).toString();
        return out;
    }

    std::unique_ptr<lftest::LayerScope> scope;
    std::unique_ptr<QMainWindow> main;
    // QPointer slots become null once their window is destroyed, so a stale entry reads as no
    // window.
    std::map<std::string, QPointer<QWidget>> instances;
};

// --- wiring -------------------------------------------------------------------------------------

TEST_P(Constants, TheSectionIsTheBoundDatasetAndFieldAndSelectsItsListedEntries)
{
    struct Case
    {
        const char *dataSet, *field, *section;
        QStringList entries;
    };
    // A quote in the dataset name must survive the quoting inside the generated filter; its entry
    // is stored under the uppercased T'X section.
    addEntry(QStringLiteral("Tırnak"), QStringLiteral("T'X.DURUM"));
    // The section keeps the object name and field as given, while the seeded sections are
    // uppercase (TDBG.DURUM, TKAYIT.DURUM); the cases expect them to match regardless of case.
    // tYok has no entries, so its filter selects nothing.
    const Case cases[] = {
        {"tDBG", "DURUM", "tDBG.DURUM", {"Alfa", "Zeta"}},
        {"tKayit", "Durum", "tKayit.Durum", {"Orta"}},
        {"t'X", "DURUM", "t'X.DURUM", {"Tırnak"}},
        {"tYok", "DURUM", "tYok.DURUM", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section);
        nv::core::TDDSet bound;
        bound.setObjectName(QString::fromUtf8(c.dataSet));
        nv::grid::DataSource boundSource(&bound);
        nv::grid::DataSource constants(FSDM->TSABITLER);
        DBLookupCombo combo;
        combo.setListSource(&constants);
        combo.setDataSource(&boundSource);
        combo.setDataField(QString::fromLatin1(c.field));
        // Besides returning the WHERE condition, the call stores the combo's section in
        // fg().CurrentConstantSection, which is checked next.
        const QString filter = ConstantLookupFilter(combo);
        EXPECT_EQ(fg().CurrentConstantSection, QString::fromUtf8(c.section));
        EXPECT_EQ(nvtest::firstColumn(*FSDM->DBSetup,
                                      QStringLiteral("SELECT NAME FROM OPTIONS WHERE ") + filter
                                          + QStringLiteral(" ORDER BY NAME")),
                  c.entries);
    }
}

TEST_P(Constants, WiredCombosListTheActiveEntriesOfTheirSectionByName)
{
    // Opening a window with constant combos is what activates the cached TSABITLER table.
    TFKayitlar *w = open(kDurumlar);
    ASSERT_TRUE(w);
    EXPECT_TRUE(FSDM->TSABITLER->isActive());
    struct Case
    {
        const char *field;
        QStringList listed;
        const char *shown;
    };
    // The lists come back sorted by name (Alfa before Zeta, although Zeta was seeded first), and
    // the shown values come from row 1, which holds Alfa and Büyük.
    const Case cases[] = {
        {"DURUM", {"Alfa", "Zeta"}, "Alfa"},
        {"TUR", {"Büyük", "Küçük"}, "Büyük"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        DBLookupCombo *combo = w->lookup(QString::fromLatin1(c.field));
        ASSERT_TRUE(combo);
        EXPECT_EQ(items(combo), c.listed);
        EXPECT_EQ(combo->shownText(), QString::fromUtf8(c.shown));
        EXPECT_FALSE(combo->headerVisible());
        EXPECT_EQ(combo->toolTip(), QString::fromUtf8(kConstantLookupHint));
        combo->setFocus(Qt::TabFocusReason);
        // Entering the combo switches the current section to its own; the list must be the same
        // before and after.
        ConstantLookupEnter(combo);
        EXPECT_EQ(fg().CurrentConstantSection, QStringLiteral("tDBG.") + c.field);
        EXPECT_EQ(items(combo), c.listed);
    }
}

TEST_P(Constants, OnlyWindowsWithConstantCombosOpenTheConstants)
{
    struct Case
    {
        const WindowClass *window;
        bool open;
    };
    // kDuz is opened first on purpose: once kTurler opens, TSABITLER stays active, so the reverse
    // order could not show that kDuz leaves it closed.
    for (const Case &c : {Case{&kDuz, false}, Case{&kTurler, true}}) {
        SCOPED_TRACE(c.window->name);
        TFKayitlar *w = open(*c.window);
        ASSERT_TRUE(w);
        EXPECT_EQ(FSDM->TSABITLER->isActive(), c.open);
    }
    // The plain lookup is left unwired.
    DBLookupCombo *plain = dynamic_cast<TFKayitlar *>(instances["TFDuz"].data())->lookup("TUR");
    EXPECT_TRUE(plain->toolTip().isEmpty());
    EXPECT_FALSE(plain->onKeyDown);
}

// --- F3 -----------------------------------------------------------------------------------------

TEST_P(Constants, F3OpensTheConstantsOfTheSectionAndAPickBecomesTheValue)
{
    // Zeta gets a fixed creation time so the edit case can show that editing keeps CREATED and
    // only sets MODIFIED.
    const QDateTime created(QDate(2020, 5, 1), QTime(10, 0));
    FSDM->DBSetup->execute(QStringLiteral("UPDATE OPTIONS SET CREATED = :C WHERE NAME = 'Zeta'"),
                           {{QStringLiteral("C"), created}});
    struct Case
    {
        const char *name;
        std::function<void(TFSabitler *)> work; // before the pick; null: cancel
        const char *value;                     // the combo's value afterwards
        QStringList listed;                    // the combo's list afterwards
    };
    // The cases run in order on one combo and their effects carry over: Yeni, added by the first
    // case, stays listed in the later ones, and cancelling keeps the Zeta picked by the edit case.
    const Case cases[] = {
        {"new entry without a value",
         [](TFSabitler *s) {
             s->DBG->controller()->appendRecord();
             s->tDBG->fieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("Yeni"));
             s->tDBG->post();
         },
         "Yeni", {"Alfa", "Yeni", "Zeta"}},
        {"edited entry",
         [](TFSabitler *s) {
             ASSERT_TRUE(s->tDBG->locate(QStringLiteral("NAME"), QStringLiteral("Zeta")));
             s->tDBG->edit();
             s->tDBG->fieldByName(QStringLiteral("VALUE"))->setValue(QStringLiteral("Z"));
             s->tDBG->post();
         },
         "Zeta", {"Alfa", "Yeni", "Zeta"}},
        {"cancelled", nullptr, "Zeta", {"Alfa", "Yeni", "Zeta"}},
    };
    TFKayitlar *w = open(kDurumlar);
    ASSERT_TRUE(w);
    DBLookupCombo *combo = w->lookup(QStringLiteral("DURUM"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        pressF3(combo, [&c, this](QDialog *d) {
            TFSabitler *s = constantsWindow(d);
            ASSERT_TRUE(s);
            EXPECT_EQ(s->windowTitle(), QStringLiteral("Sabitler"));
            EXPECT_EQ(s->listDataSet()->connection(), FSDM->DBSetup);
            QStringList listedBefore = listed(s);
            EXPECT_FALSE(listedBefore.contains(QStringLiteral("Beta")));
            EXPECT_FALSE(listedBefore.contains(QStringLiteral("Gama")));
            // Cancelling closes without ASec, so the combo keeps its earlier value.
            if (!c.work) {
                d->done(mrCancel);
                return;
            }
            c.work(s);
            // ASec picks the current record; in the edit case that is Zeta with VALUE Z, and the
            // combo takes Zeta, its NAME.
            EXPECT_TRUE(s->action(QStringLiteral("ASec"))->Execute());
        });
        EXPECT_EQ(combo->editValue().toString(), QString::fromUtf8(c.value));
        EXPECT_EQ(combo->shownText(), QString::fromUtf8(c.value));
        EXPECT_EQ(items(combo), c.listed);
        // The window's global reference is cleared once the window has closed.
        EXPECT_TRUE(fg().FSabitler.isNull());
    }
    // What the window wrote.
    const QVariantList made = entry(QStringLiteral("Yeni"));
    ASSERT_EQ(made.size(), 6);
    EXPECT_EQ(made[0].toString(), "Yeni");
    EXPECT_EQ(made[1].toString(), "TDBG.DURUM");
    EXPECT_TRUE(made[2].toBool());
    EXPECT_FALSE(made[3].toBool());
    EXPECT_FALSE(made[3].isNull());
    EXPECT_FALSE(made[4].isNull());
    EXPECT_TRUE(made[5].isNull());
    const QVariantList edited = entry(QStringLiteral("Zeta"));
    ASSERT_EQ(edited.size(), 6);
    EXPECT_EQ(edited[0].toString(), "Z");
    EXPECT_EQ(edited[4].toDateTime(), created);
    EXPECT_FALSE(edited[5].isNull());
    // The list row takes the picked value.
    w->tDBG->post();
    EXPECT_EQ(nvtest::firstColumn(*FSDM->DB, QStringLiteral("SELECT DURUM FROM TESTKAYIT WHERE ID = 1")),
              QStringList{"Zeta"});
}

TEST_P(Constants, AnEntryTakenOutOfTheListStillShowsOnRowsThatStoreIt)
{
    struct Case
    {
        const char *name;
        const char *change;
    };
    const Case cases[] = {
        {"inactive", "UPDATE OPTIONS SET ACTIVE = :F WHERE NAME = 'Alfa'"},
        {"deleted", "UPDATE OPTIONS SET DELETED = :T WHERE NAME = 'Alfa'"},
    };
    TFKayitlar *w = open(kDurumlar);
    ASSERT_TRUE(w);
    DBLookupCombo *combo = w->lookup(QStringLiteral("DURUM"));
    // Each case first restores Alfa to active and undeleted, then applies its own change, then
    // reloads the cached table with CloseOpen, so the second case does not inherit the first
    // case's change.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FSDM->DBSetup->execute(
            QStringLiteral("UPDATE OPTIONS SET ACTIVE = :T, DELETED = :F WHERE NAME = 'Alfa'"),
            {{QStringLiteral("T"), true}, {QStringLiteral("F"), false}});
        FSDM->DBSetup->execute(QString::fromLatin1(c.change),
                               {{QStringLiteral("T"), true}, {QStringLiteral("F"), false}});
        FSDM->TSABITLER->CloseOpen();
        // Alfa drops out of the list, yet row 1 still shows it with no item selected (index -1),
        // and the record stays in Browse instead of being put into edit.
        EXPECT_EQ(items(combo), QStringList{"Zeta"});
        EXPECT_EQ(combo->shownText(), "Alfa");
        EXPECT_EQ(combo->currentIndex(), -1);
        EXPECT_EQ(w->tDBG->fieldByName(QStringLiteral("DURUM"))->asString(), "Alfa");
        EXPECT_EQ(w->tDBG->state(), nv::db::DataSetState::Browse);
        // The next row shows its own listed value.
        w->tDBG->next();
        EXPECT_EQ(combo->shownText(), "Zeta");
        EXPECT_EQ(combo->currentIndex(), 0);
        w->tDBG->first();
    }
}

TEST_P(Constants, APickOnOneComboLeavesTheOtherWindowsListsAndValues)
{
    TFKayitlar *durumlar = open(kDurumlar);
    TFKayitlar *turler = open(kTurler);
    ASSERT_TRUE(durumlar && turler);
    DBLookupCombo *durum = durumlar->lookup(QStringLiteral("DURUM"));
    DBLookupCombo *tur = turler->lookup(QStringLiteral("TUR"));
    // The current section is pointed at the other window's combo first; the pick must still land
    // only on durum.
    ConstantLookupEnter(tur);
    pressF3(durum, [](QDialog *d) {
        TFSabitler *s = constantsWindow(d);
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->tDBG->locate(QStringLiteral("NAME"), QStringLiteral("Zeta")));
        EXPECT_TRUE(s->action(QStringLiteral("ASec"))->Execute());
    });
    struct Case
    {
        const char *name;
        DBLookupCombo *combo;
        QStringList listed;
        const char *shown;
    };
    const Case cases[] = {
        {"picked", durum, {"Alfa", "Zeta"}, "Zeta"},
        {"other window", tur, {"Büyük", "Küçük"}, "Büyük"},
        {"other combo", durumlar->lookup(QStringLiteral("TUR")), {"Büyük", "Küçük"}, "Büyük"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(items(c.combo), c.listed);
        EXPECT_EQ(c.combo->shownText(), QString::fromUtf8(c.shown));
    }
    // The cached table still holds all seven seeded rows: it keeps inactive, deleted and
    // other-section entries, and the pick added none.
    EXPECT_EQ(FSDM->TSABITLER->recordCount(), 7);
}

TEST_P(Constants, DeletingAnEntryInTheConstantsWindowRemovesItsRow)
{
    TFKayitlar *w = open(kDurumlar);
    ASSERT_TRUE(w);
    DBLookupCombo *combo = w->lookup(QStringLiteral("DURUM"));
    pressF3(combo, [](QDialog *d) {
        TFSabitler *s = constantsWindow(d);
        ASSERT_TRUE(s);
        EXPECT_EQ(listed(s), (QStringList{"Alfa", "Zeta"}));
        nv::grid::GridController *g = s->DBG->controller();
        // Row 1 is Zeta, since the window lists Alfa and Zeta in that order; the delete asks for
        // confirmation and the script answers Yes.
        g->setFocusedRow(1);
        nvtest::expectPrompt(Kind::YesNoCancel, QStringLiteral("Adet Seçili Kayıt Silinecektir"),
                             Answer::Yes);
        EXPECT_TRUE(s->action(QStringLiteral("ASil"))->Execute());
        EXPECT_EQ(listed(s), QStringList{"Alfa"});
        // The window closes by cancel, so the combo's value does not change; only the deletion
        // takes effect.
        d->done(mrCancel);
    });
    // The row is gone from OPTIONS, the combo's list drops Zeta, and row 1 still shows Alfa.
    EXPECT_TRUE(entry(QStringLiteral("Zeta")).isEmpty());
    EXPECT_EQ(items(combo), QStringList{"Alfa"});
    EXPECT_EQ(combo->shownText(), "Alfa");
}

// Runs the whole suite once for each backend in nvtest::AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, Constants, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
