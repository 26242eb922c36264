// The rights editor on both back ends, opened through the opener by Ctrl+Alt+Y on a base
// window and by a list window's rights action, each after the system password: its title,
// columns and menu, a new row's window, the items that add groups and users, the items that
// set and clear all rights, and the rights cache cleared whenever it closes.
#include "editor_fixture.h"

#include "core/data/sql_helpers.h"
#include "forms/base/modal.h"
#include "forms/base/rights_key.h"
#include "forms/list/settings_filter.h"
#include "forms/opening/form_opener.h"
#include "forms/opening/user_rights.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "shell/rights_editor.h"
#include "shell/settings_editor.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QSqlQuery>
#include <QTest>

using namespace nv::forms;
using nv::core::FSDM;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nv::shell::TFConfig;
using nv::shell::TFYetkiTDev;

namespace {

// The base window's name. The editor lists its rows and those of the same name with the Menu
// suffix.
const QString kWindow = QStringLiteral("Deneme Penceresi");
const QString kMenuRow = kWindow + QStringLiteral(" Menu");
// The confirmation texts asked by the add-groups and add-users items.
const QString kGroupsQuestion = QStringLiteral("Listede Olmayan Gruplar Eklenecektir");
const QString kUsersQuestion = QStringLiteral("Listede Olmayan Kullanıcılar Eklenecektir");
// The columns in the grid's order; the tenth, GORUNTULE, is no column.
const QStringList kRights = {"LISTE", "EKLE",  "YENILE", "SIL",   "SEC",
                             "COGALT", "YAZDIR", "DETAY", "RAPOR", "GORUNTULE"};

using EditorScript = std::function<void(TFYetkiTDev *)>;

// Each test gets a new TFDeneme base window. The helpers write user and USERD rows directly and
// read them back as digit strings, so a test can open the editor, drive it from a script and check
// the stored rights after it closes.
class RightsEditor : public shelltest::EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window.reset(MakeForm<shelltest::TFDeneme>());
    }
    void TearDown() override
    {
        window.reset();
        EditorTest::TearDown();
    }

    // The editor's run: the script, then the window closed as the user closes it.
    static void expectEditor(EditorScript script)
    {
        // The script runs while the editor is modal. If the editor is still open afterwards,
        // reject closes it as a user would.
        nvtest::expectModal("FYETKITDEV", [script](QDialog *d) {
            script(static_cast<TFYetkiTDev *>(d));
            if (d->isVisible())
                d->reject();
        });
    }
    // Ctrl+Alt+Y on the base window, the system password typed.
    void openByKey(EditorScript script)
    {
        // The password answer is queued before the key, so it is ready when the key handler asks
        // for it.
        typeSystemPassword();
        expectEditor(std::move(script));
        int key = 'Y';
        window->FormKeyUp(key, TShiftState(ssCtrl | ssAlt));
    }

    static void addUser(const QString &code, const QVariant &isGroup, int level = 1)
    {
        // ADI is the code followed by " Adı", which the new-row test expects the editor to look
        // up.
        exec("INSERT INTO \"user\" (KODU,ADI,YETKISI,YGRUBU) VALUES (:k,:a,:y,:g)",
             {{"k", code}, {"a", code + QStringLiteral(" Adı")}, {"y", level}, {"g", isGroup}});
    }
    // A USERD row whose true columns are the given ones.
    static void addRow(const QVariant &code, const QString &form, const QStringList &rights)
    {
        // Each right becomes the dialect's true or false literal, written into the SQL in kRights
        // order. For example, {"SIL"} gives three falses, one true, then six falses.
        QStringList values;
        for (const QString &r : kRights)
            values << (rights.contains(r) ? nv::core::LiteralDialect().trueLiteral()
                                          : nv::core::LiteralDialect().falseLiteral());
        exec("INSERT INTO USERD (KODU,FORM," + kRights.join(',') + ") VALUES (:k,:f,"
                 + values.join(',') + ")",
             {{"k", code}, {"f", form}});
    }
    // The rows of the code for the form, each as ten digits in the order of kRights.
    static QStringList rows(const QString &code, const QString &form)
    {
        // The columns follow kRights, so digit i is right i. For example, a row with only
        // GORUNTULE reads 0000000001.
        QSqlQuery q = FSDM->DB->runQuery("SELECT " + kRights.join(',')
                                             + " FROM USERD WHERE KODU=:k AND FORM=:f",
                                         {{"k", code}, {"f", form}}, true);
        QStringList out;
        while (q.next()) {
            QString bits;
            for (int i = 0; i < kRights.size(); ++i)
                bits += q.value(i).toBool() ? u'1' : u'0';
            out << bits;
        }
        return out;
    }
    static int rowCount()
    {
        return nv::core::SqlLookup("SELECT COUNT(*) FROM USERD").toInt();
    }

    std::unique_ptr<shelltest::TFDeneme> window;
};

TEST_P(RightsEditor, AnEmptySystemPasswordIsSetBeforeTheEditorOpens)
{
    nv::core::WriteSecretSetting("Sistem", shelltest::kSystemKey, "");
    // The caches are reset so that the empty stored value is the one read.
    nv::core::ResetCaches();
    int key = 'Y';
    // Cancelled: nothing opens, nothing is stored.
    nvtest::expectInput(Kind::Password, "", "", nv::prompt::Answer::Cancel);
    nvtest::expectPrompt(Kind::Information, QString::fromUtf8("Yetkiniz Yok"));
    window->FormKeyUp(key, TShiftState(ssCtrl | ssAlt));
    EXPECT_TRUE(nvtest::modalRuns().isEmpty());
    EXPECT_EQ(column("SELECT VALUESTR FROM CONFIG WHERE KEYNAME='Sistem Şifresi'").value(0), "");

    // New and repeat: stored as its hash, then the editor opens.
    bool opened = false;
    // A new password and its repeat. They match, so the password is stored and the editor opens.
    nvtest::expectInput(Kind::Password, "", "Ilk1");
    nvtest::expectInput(Kind::Password, "", "Ilk1");
    // opened is true only if both queued answers were used before the editor's script ran.
    expectEditor([&](TFYetkiTDev *) { opened = nvtest::allExpectedPromptsShown(); });
    key = 'Y';
    window->FormKeyUp(key, TShiftState(ssCtrl | ssAlt));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(nv::core::VerifyPasswordHash(
        column("SELECT VALUESTR FROM CONFIG WHERE KEYNAME='Sistem Şifresi'").value(0), "Ilk1"));
    // The next time the password set is asked.
    typeSystemPassword("Ilk1");
    expectEditor([](TFYetkiTDev *) {});
    key = 'Y';
    window->FormKeyUp(key, TShiftState(ssCtrl | ssAlt));
    // Two editor runs in all, because the cancelled first attempt opened none.
    EXPECT_EQ(nvtest::modalRuns(), QStringList({"FYETKITDEV", "FYETKITDEV"}));
}

TEST_P(RightsEditor, ShowsTheWindowsRowsUnderItsTitleAndANewRowIsForTheWindow)
{
    addUser("GENEL", true, 2);
    addRow("GENEL", kMenuRow, {"LISTE"});
    // A row for another window, which the editor must not list.
    addRow("GENEL", "Başka Pencere", {"LISTE"});
    QString title;
    QStringList shown, hidden, items;
    QList<bool> itemsVisible;
    QString newForm, lookedUp;
    QStringList listed;
    openByKey([&](TFYetkiTDev *w) {
        title = w->mnuFormCaption->text();
        for (nv::grid::GridColumn *c : w->DBG->controller()->columns())
            (c->visible() ? shown : hidden) << (c->visible() ? c->caption() : c->fieldName());
        for (QAction *a : w->StdMenu->actions()) {
            items << a->text();
            itemsVisible << a->isVisible();
        }
        for (w->tDBG->first(); !w->tDBG->eof(); w->tDBG->next())
            listed << w->tDBG->fieldByName("FORM")->asString();
        // Appending fills FORM with the window's name, and setting KODU is expected to look up ADI
        // from the user row.
        w->tDBG->append();
        newForm = w->tDBG->fieldByName("FORM")->asString();
        w->tDBG->fieldByName("KODU")->setAsString("GENEL");
        lookedUp = w->tDBG->fieldByName("ADI")->asString();
        w->tDBG->post();
    });
    EXPECT_EQ(fg().RightsFormName, kWindow);
    EXPECT_EQ(title, kWindow + QStringLiteral(" Yetkileri"));
    EXPECT_EQ(shown, QStringList({"Grup Kodu", "Grup Adı", "Form Adı", "Liste", "Ekle", "Yenile",
                                  "Sil", "Seç", "Çoğalt", "Yazdır", "Detay", "Listele"}));
    EXPECT_EQ(hidden, QStringList({"USERDID", "USERID", "FGRUBU"}));
    EXPECT_EQ(items, QStringList({"Kullanıcıları Ekle", "Grupları Ekle",
                                  "Kullanıcıya Tüm Yetkileri Ver", "Kullanıcıdan Tüm Yetkileri Al",
                                  "Kullanıcı Tanımları Formu"}));
    // Only the add-groups item and the two all-rights items are visible.
    EXPECT_EQ(itemsVisible, QList<bool>({false, true, true, true, false}));
    EXPECT_EQ(listed, QStringList{kMenuRow}) << "the window's rows and its menu row's only";
    EXPECT_EQ(newForm, kWindow);
    EXPECT_EQ(lookedUp, "GENEL Adı");
    // The posted row holds no rights: all ten digits are 0.
    EXPECT_EQ(rows("GENEL", kWindow), QStringList{"0000000000"});
}

TEST_P(RightsEditor, AddingGroupsTwiceGivesEachGroupOneRowByItsLevelForTheWindowAndItsMenu)
{
    struct Group
    {
        const char *code;
        int level;
        const char *rights; // LISTE EKLE YENILE SIL SEC COGALT YAZDIR DETAY RAPOR GORUNTULE
    };
    // Level 0 gives SEC, YAZDIR, DETAY and RAPOR. Level 1 adds LISTE, 2 adds EKLE, 3 adds YENILE
    // and COGALT, and 4 adds SIL. Level 7 gets the same as 4. GORUNTULE is never set.
    const Group groups[] = {
        {"G0", 0, "0000101110"}, {"G1", 1, "1000101110"}, {"G2", 2, "1100101110"},
        {"G3", 3, "1110111110"}, {"G4", 4, "1111111110"}, {"G7", 7, "1111111110"},
    };
    for (const Group &g : groups)
        addUser(g.code, true, g.level);
    // Users with a null or false YGRUBU are no groups and must get no rows.
    addUser("ALI", QVariant(), 7);
    addUser("VELI", false, 7);
    // A group whose window row exists already keeps that row and gets only the menu row.
    addUser("ESKI", true, 4);
    addRow("ESKI", kWindow, {"GORUNTULE"});
    // A row without a code takes no group's place.
    addRow(QVariant(), kWindow, {"LISTE"});
    int listed = 0;
    openByKey([&](TFYetkiTDev *w) {
        for (int i = 0; i < 2; ++i) {
            // Answering Yes twice shows that the second run adds no duplicate rows.
            nvtest::expectPrompt(Kind::YesNoCancel, kGroupsQuestion, Answer::Yes);
            w->GruplariEkle1->trigger();
        }
        listed = w->tDBG->recordCount();
    });
    for (const Group &g : groups) {
        SCOPED_TRACE(g.code);
        EXPECT_EQ(rows(g.code, kWindow), QStringList{g.rights});
        EXPECT_EQ(rows(g.code, kMenuRow), QStringList{g.rights});
    }
    EXPECT_EQ(rows("ESKI", kWindow), QStringList{"0000000001"}) << "its own row kept";
    EXPECT_EQ(rows("ESKI", kMenuRow), QStringList{"1111111110"});
    EXPECT_TRUE(rows("ALI", kWindow).isEmpty());
    EXPECT_TRUE(rows("VELI", kWindow).isEmpty());
    // Seven groups with two rows each (one of them there before) and the row without a code.
    EXPECT_EQ(rowCount(), 2 * 7 + 1);
    EXPECT_EQ(listed, 2 * 7 + 1) << "the list opened again";
}

TEST_P(RightsEditor, AddingUsersGivesAllNineRightsOnceToUsersThatAreNoGroup)
{
    addUser("ALI", QVariant());
    addUser("VELI", false);
    addUser("G1", true, 1);
    // A non-group user with a menu row already, which must be kept as it is.
    addRow("VELI", kMenuRow, {});
    openByKey([&](TFYetkiTDev *w) {
        // No adds nothing. Then Yes twice checks that the second run adds no duplicates.
        nvtest::expectPrompt(Kind::YesNoCancel, kUsersQuestion, Answer::No);
        w->KullanicilariEkle1->trigger();
        EXPECT_EQ(rowCount(), 1) << "No adds nothing";
        for (int i = 0; i < 2; ++i) {
            nvtest::expectPrompt(Kind::YesNoCancel, kUsersQuestion, Answer::Yes);
            w->KullanicilariEkle1->trigger();
        }
        // Two users times two forms give four rows, and the group gets none.
        EXPECT_EQ(w->tDBG->recordCount(), 4);
    });
    EXPECT_EQ(rows("ALI", kWindow), QStringList{"1111111110"});
    EXPECT_EQ(rows("ALI", kMenuRow), QStringList{"1111111110"});
    EXPECT_EQ(rows("VELI", kWindow), QStringList{"1111111110"});
    EXPECT_EQ(rows("VELI", kMenuRow), QStringList{"0000000000"}) << "its own row kept";
    EXPECT_TRUE(rows("G1", kWindow).isEmpty());
    EXPECT_EQ(rowCount(), 4);
}

TEST_P(RightsEditor, TheAllRightsItemsSetAndClearNineColumnsKeepTheViewRightAndMoveOn)
{
    addRow("A", kWindow, {"GORUNTULE"});
    addRow("B", kWindow, {"SIL"});
    // A holds only the view right, B only SIL, and C nothing.
    addRow("C", kWindow, {});
    int afterGive = -1, afterTake = -1;
    openByKey([&](TFYetkiTDev *w) {
        w->tDBG->first();
        // Giving on the first row moves the cursor to the next one, so the second give reaches B.
        // Taking on the first row then clears A's nine rights but keeps GORUNTULE.
        w->KullaniciyaTumYetkileriVer1->trigger();
        afterGive = w->tDBG->recNo();
        w->KullaniciyaTumYetkileriVer1->trigger();
        w->tDBG->first();
        w->KullanicidanTumYetkileriAl1->trigger();
        afterTake = w->tDBG->recNo();
    });
    // recNo 1 after each item is the row after the first.
    EXPECT_EQ(afterGive, 1);
    EXPECT_EQ(afterTake, 1);
    EXPECT_EQ(rows("A", kWindow), QStringList{"0000000001"});
    EXPECT_EQ(rows("B", kWindow), QStringList{"1111111110"});
    EXPECT_EQ(rows("C", kWindow), QStringList{"0000000000"});
}

TEST_P(RightsEditor, TheAllRightsItemsOnAnEmptyListRaiseTheirTextsAndChangeNothing)
{
    addRow("A", "Başka Pencere", {"LISTE"});
    openByKey([&](TFYetkiTDev *w) {
        // Each item raises its own error text when the list holds no row for the window. The other
        // window's row is not listed.
        nvtest::expectPrompt(Kind::Error, "Önce Grup ve Kullanıcıları Ekleyiniz...");
        w->KullaniciyaTumYetkileriVer1->trigger();
        nvtest::expectPrompt(Kind::Error, "Önce Grup ve Kullaıcıları Ekleyiniz...");
        w->KullanicidanTumYetkileriAl1->trigger();
        // Neither item leaves the list in an edit state.
        EXPECT_EQ(w->tDBG->state(), nv::db::DataSetState::Browse);
    });
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(rows("A", "Başka Pencere"), QStringList{"1000000000"});
    EXPECT_EQ(rowCount(), 1);
}

TEST_P(RightsEditor, AChangeHoldsForTheNextWindowOnceTheEditorClosedHoweverItWasOpened)
{
    const QString group = QStringLiteral("GENEL");
    const QString config = QStringLiteral("Konfigürasyon Tablosu");
    nv::core::gv().RightsCheckOn = true;
    // With rights checks on and the user's group set, opening a window is checked against this
    // group's rows.
    FSDM->UserG = group;
    // The group also gets rows for the forms Yetki Tanımlama and Yetki Tanımlama Menu, besides the
    // two forms it changes.
    addRow(group, "Yetki Tanımlama", {"LISTE", "YENILE"});
    addRow(group, "Yetki Tanımlama Menu", {"LISTE", "EKLE", "YENILE", "SIL"});
    addRow(group, kWindow, {"LISTE", "YENILE"});
    addRow(group, config, {"LISTE"});
    // The refresh right is read once before the editor runs. The later refusal therefore shows
    // that the right was read again after the editor closed.
    ASSERT_TRUE(HasRefreshRight(group, kWindow));

    // Ctrl+Alt+Y on the window, from the keyboard.
    typeSystemPassword();
    expectEditor([&](TFYetkiTDev *w) {
        ASSERT_TRUE(w->tDBG->locate("FORM", kWindow));
        // Taking all rights clears the nine columns of the window's row.
        w->KullanicidanTumYetkileriAl1->trigger();
    });
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->Edit1->setFocus();
    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // A real key press and release on a child edit, so the key reaches the window as typed.
    QTest::keyPress(window->Edit1, Qt::Key_Y, ctrlAlt);
    QTest::keyRelease(window->Edit1, Qt::Key_Y, ctrlAlt);
    ASSERT_TRUE(nvtest::allExpectedPromptsShown());
    nvtest::expectPrompt(Kind::Information, "Formunu Açma Yetkisi Yok");
    // The opening is refused with the information prompt, since the group's window row lost its
    // rights.
    OpenForm("TFDeneme", nullptr, 0, {}, true);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown()) << "the next opening was refused";

    // The rights action of a list window, on the list window's own rights.
    bool deleteBefore = true, deleteAfter = false;
    nvtest::expectModal("FCONFIG", [&](QDialog *d) {
        auto *list = static_cast<TFConfig *>(d);
        // The value before the change is false, as the config row has only LISTE.
        deleteBefore = list->YetkiSil;
        typeSystemPassword();
        expectEditor([&](TFYetkiTDev *w) {
            ASSERT_TRUE(w->tDBG->locate("FORM", config));
            w->KullaniciyaTumYetkileriVer1->trigger();
        });
        // The list window's rights action opens the editor on top of it, with the password answer
        // queued first.
        list->action("AYetkiler")->trigger();
        d->reject();
    });
    OpenForm("TFConfig", nullptr, 0, SettingsEditorFilter(config), true);
    nvtest::expectModal("FCONFIG", [&](QDialog *d) {
        deleteAfter = static_cast<TFConfig *>(d)->YetkiSil;
        d->reject();
    });
    // A second list window, which must see the rights given in the editor that just closed.
    OpenForm("TFConfig", nullptr, 0, SettingsEditorFilter(config), true);
    EXPECT_FALSE(deleteBefore);
    EXPECT_TRUE(deleteAfter);
    // Two editor runs, each followed by one list window run.
    EXPECT_EQ(nvtest::modalRuns(),
              QStringList({"FYETKITDEV", "FCONFIG", "FYETKITDEV", "FCONFIG"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, RightsEditor, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
