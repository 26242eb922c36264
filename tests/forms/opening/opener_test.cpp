// The form opener over a real list on both back ends: the rights check of the three openers,
// the modes of a list window, reuse with MdiMode on, the record picker, the exemptions, the
// branch condition and the toolbar shortcuts.
#include "prompts/look_and_feel_fixture.h"
#include "nvtest.h"
#include "opening/opener_windows.h"
#include "opening/rights_rows.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_handlers.h"
#include "forms/base/rights_key.h"
#include "forms/opening/form_opener.h"
#include "forms/opening/form_tabs.h"
#include "modal_script.h"

#include <QApplication>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace nv::forms;
using nv::core::FSDM;
using nv::core::gv;
using nv::prompt::Kind;
using rightsrows::grantRights;
using openerwin::TFListe;

namespace {

// Caption of the TFListe class that OpenerClasses registers; the tests also use it as the rights
// key of the USERD rows they grant and as the text expected on the window's tab.
const QString kList = QStringLiteral("Liste Penceresi");

// Runs every test once per back end. Each test starts with TESTLISTE holding rows 1 to 3, the test
// window classes registered, MdiMode off, the rights check on, user level 0 and an empty group
// code, so no row or level grants a right until a test writes one.
class Opener : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FSDM->DB->execute(
            QStringLiteral("CREATE TABLE TESTLISTE (ID INTEGER PRIMARY KEY, ADI VARCHAR(30))"));
        for (const char *row : {"(1,'Ali')", "(2,'Veli')", "(3,'Ayşe')"})
            FSDM->DB->execute(QStringLiteral("INSERT INTO TESTLISTE (ID, ADI) VALUES ")
                              + QString::fromUtf8(row));
        classes = std::make_unique<openerwin::OpenerClasses>();
        // Reset for each test because tests change them: withMainWindow turns MdiMode on and the
        // branch test turns the rights check off. Level 0 with an empty UserG is nobody signed in.
        gv().MdiMode = false;
        gv().RightsCheckOn = true;
        gv().UserLevel = 0;
        FSDM->UserG.clear();
    }
    void TearDown() override
    {
        // The classes go before the main window: their destructor frees the windows the opener
        // still holds and restores the registry while the main window still exists.
        classes.reset();
        main.reset();
        ModuleTest::TearDown();
    }

    // The main window "FMain", shown, for openings with MdiMode on.
    void withMainWindow()
    {
        gv().MdiMode = true;
        main = lftest::mainWindow();
        main->show();
    }

    static QString lastPromptText()
    {
        const auto &shown = nvtest::shownPrompts();
        return shown.empty() ? QString() : shown.back().text;
    }

    std::unique_ptr<QMainWindow> main;
    std::unique_ptr<openerwin::OpenerClasses> classes;
    // The openers write the opened window here. As a QPointer it turns null once that window is
    // destroyed, which the tests read as the window being gone after a modal run or a refusal.
    QPointer<QWidget> instance;
};

// Signed out, all three openers refuse every class but TFLogin and TFLogin2, whatever the mode.
// Those two run modally and are gone once closed.
TEST_P(Opener, NobodySignedInOpensOnlyTheSignInWindows)
{
    struct Case
    {
        const char *className;
        int mode;
        const char *caption; // null: the window opens
    };
    const Case cases[] = {
        {"TFListe", 0, "Liste Penceresi"}, {"TFListe", 1, "Liste Penceresi"},
        {"TFListe", -1, "Liste Penceresi"}, {"TFBasit", 0, "Basit Pencere"},
        {"TFLogin", 0, nullptr},           {"TFLogin2", 0, nullptr},
    };
    for (const Case &c : cases) {
        const QString className = QString::fromLatin1(c.className);
        SCOPED_TRACE(className.toStdString() + " " + std::to_string(c.mode));
        if (c.caption)
            nvtest::expectPrompt(Kind::Information, QStringLiteral("Formunu Açma Yetkisi Yok"));
        else
            nvtest::expectModal(ComponentNameOf(className), mrOk);
        // The last argument true makes the opening modal here; the queued modal script closes
        // TFLogin with mrOk before OpenForm returns.
        OpenForm(className, &instance, c.mode, QString(), true);
        if (c.caption) {
            // The refusal starts with the group code, here the empty UserG, so the text opens with
            // a blank, then the fixed words with the window's caption in them.
            EXPECT_EQ(lastPromptText(), QStringLiteral(" Kodlu Grup veya Kullanıcının ")
                                            + QString::fromUtf8(c.caption)
                                            + QStringLiteral(" Formunu Açma Yetkisi Yok"));
        }
        EXPECT_TRUE(instance.isNull());
        // ComponentNameOf maps a class to its form name, e.g. TFLogin to FLOGIN, so no form of the
        // class is left living either way.
        EXPECT_EQ(FindForm(ComponentNameOf(className)), nullptr);
    }
    EXPECT_EQ(nvtest::modalRuns(), (QStringList{"FLOGIN", "FLOGIN2"}));

    // The two modal openers spell the refusal without Turkish letters.
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Formunu Acma Yetkisi Yok"));
    // Refused modal openers return mrNone and, unlike OpenForm, spell the fixed refusal words
    // without Turkish letters; the caption keeps its own letters.
    EXPECT_EQ(ShowFormModalWithRights(QStringLiteral("TFBasit"), &instance), mrNone);
    EXPECT_EQ(lastPromptText(),
              QStringLiteral(" Kodlu Grup veya Kullanicinin Basit Pencere Formunu Acma Yetkisi Yok"));
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Formunu Acma Yetkisi Yok"));
    EXPECT_EQ(ShowStdFormModal(QStringLiteral("TFListe"), &instance, QString()), mrNone);
    EXPECT_EQ(lastPromptText(), QStringLiteral(" Kodlu Grup veya Kullanicinin Liste Penceresi "
                                               "Formunu Acma Yetkisi Yok"));
    nvtest::expectModal(QStringLiteral("FLOGIN"), mrOk);
    // TFLogin also gets through this opener, which returns the window's own result; instance is
    // null again once the modal run has ended.
    EXPECT_EQ(ShowFormModalWithRights(QStringLiteral("TFLogin"), &instance), mrOk);
    EXPECT_TRUE(instance.isNull());
}

// A set NoRightMessage replaces the whole built refusal, group code and caption included, in
// OpenForm and in both modal openers.
TEST_P(Opener, NoRightMessageStandsForTheRefusalOfEachOpener)
{
    gv().NoRightMessage = QStringLiteral("Bu pencere size kapalı");
    nvtest::allowPrompts(Kind::Information);
    OpenForm(QStringLiteral("TFBasit"), &instance, 0, QString(), true);
    ShowFormModalWithRights(QStringLiteral("TFBasit"), &instance);
    ShowStdFormModal(QStringLiteral("TFListe"), &instance, QString());
    QStringList texts;
    for (const auto &p : nvtest::shownPrompts())
        texts << p.text;
    EXPECT_EQ(texts, QStringList(3, gv().NoRightMessage));
}

TEST_P(Opener, ListModesPrepareTheListBeforeTheShow)
{
    grantRights(QString(), kList, {3}); // change: records and new ones, but no list
    // Mode -1 opens for a new record: the list gets the filter 1=0, which no row meets, and waits
    // in Insert; the window is modal with AP 1.
    nvtest::expectModal(QStringLiteral("FLISTE"), [](QDialog *w) {
        auto *list = qobject_cast<TFListe *>(w);
        EXPECT_EQ(list->tList->eFilter, "1=0");
        EXPECT_EQ(list->tList->state(), nv::db::DataSetState::Insert);
        EXPECT_EQ(list->AP, 1);
        EXPECT_TRUE(list->Modal);
        w->done(mrOk);
    });
    OpenForm(QStringLiteral("TFListe"), &instance, -1, QString(), true);

    // Mode 1 with ID=2 loads that one row, Veli, and puts it in Edit; the filter is also kept in
    // OrgEFilter and FCSRFilitre.
    nvtest::expectModal(QStringLiteral("FLISTE"), [](QDialog *w) {
        auto *list = qobject_cast<TFListe *>(w);
        EXPECT_EQ(list->tList->recordCount(), 1);
        EXPECT_EQ(list->tList->fieldByName(QStringLiteral("ADI"))->asString(), "Veli");
        EXPECT_EQ(list->tList->state(), nv::db::DataSetState::Edit);
        EXPECT_EQ(list->OrgEFilter, "ID=2");
        EXPECT_EQ(list->FCSRFilitre, "ID=2");
        w->done(mrOk);
    });
    OpenForm(QStringLiteral("TFListe"), &instance, 1, QStringLiteral("ID=2"), true);

    // Without a record the window is not shown; the warning names the statement.
    nvtest::expectPrompt(Kind::Warning, QStringLiteral("Aradığınız kayıt bulunmadı ! ("));
    // ID=99 meets no row, so the window is never run modally. The warning carries the SELECT in
    // parentheses with the filter inside it.
    OpenForm(QStringLiteral("TFListe"), &instance, 1, QStringLiteral("ID=99"), true);
    const QString warning = lastPromptText();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Aradığınız kayıt bulunmadı ! (SELECT")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("ID=99"))) << warning.toStdString();
    EXPECT_TRUE(warning.endsWith(u')')) << warning.toStdString();

    // A list that may not change its rows stays browsing.
    RegisterFormClass(QStringLiteral("TFSalt"), [](QWidget *p) {
        auto *list = new TFListe(p, kList, QStringLiteral("TESTLISTE"));
        // Only inserts are allowed, so mode 1 cannot put the found row into Edit and the list
        // stays in Browse.
        list->tList->eAllowedUpdateKinds = nv::core::ukInsert;
        return list;
    });
    nvtest::expectModal(QStringLiteral("FSALT"), [](QDialog *w) {
        EXPECT_EQ(qobject_cast<TFListe *>(w)->tList->state(), nv::db::DataSetState::Browse);
        w->done(mrOk);
    });
    OpenForm(QStringLiteral("TFSalt"), &instance, 1, QStringLiteral("ID=2"), true);
    UnregisterFormClass(QStringLiteral("TFSalt"));

    // Listing needs the list right.
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Liste Penceresi Formunu Açma"));
    // Right 3 alone lacks right 1, so mode 0, which lists, is refused. The ID=99 opening added no
    // run.
    OpenForm(QStringLiteral("TFListe"), &instance, 0, QString(), true);
    EXPECT_EQ(nvtest::modalRuns(), (QStringList{"FLISTE", "FLISTE", "FSALT"}));
    EXPECT_TRUE(instance.isNull());
}

// Under MdiMode, non-modal openings of a living window reuse it. The list reopens only on a new
// filter, and the rights are asked again on every opening.
TEST_P(Opener, ReuseWithMdiModeReopensOnANewFilterAndChecksTheRightsAgain)
{
    withMainWindow();
    grantRights(QString(), kList, {1});
    // The last argument false opens non-modally: the window is shown top-level with no parent,
    // lists all three rows and gets one tab in FormTabs captioned kList.
    OpenForm(QStringLiteral("TFListe"), &instance, 0, QString(), false);
    auto *list = qobject_cast<TFListe *>(instance.data());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->parentWidget(), nullptr);
    EXPECT_EQ(list->windowType(), Qt::Window);
    EXPECT_FALSE(list->Modal);
    EXPECT_EQ(list->tList->recordCount(), 3);
    TFormTabBar *bar = FormTabs();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 1);
    EXPECT_EQ(bar->tabWindow(0), list);
    EXPECT_EQ(bar->tabText(0), kList);

    const int opens = list->opens;
    OpenForm(QStringLiteral("TFListe"), &instance, 0, QString(), false);
    EXPECT_EQ(instance.data(), list);
    EXPECT_EQ(list->opens, opens);

    // Minimized, then opened with ID=1: the same window is restored, its list reopens once on the
    // new filter with one row, and no second tab or window appears.
    list->showMinimized();
    OpenForm(QStringLiteral("TFListe"), &instance, 0, QStringLiteral("ID=1"), false);
    EXPECT_EQ(instance.data(), list);
    EXPECT_FALSE(list->isMinimized());
    EXPECT_EQ(list->opens, opens + 1);
    EXPECT_EQ(list->tList->eFilter, "ID=1");
    EXPECT_EQ(list->tList->recordCount(), 1);
    EXPECT_EQ(bar->count(), 1);
    EXPECT_EQ(OpenedWindows(), QList<QWidget *>{list});

    // The group lost the right: the living window is not shown to it.
    FSDM->DB->execute(QStringLiteral("UPDATE USERD SET LISTE = FALSE"));
    nv::core::ClearRightsCache();
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Liste Penceresi Formunu Açma"));
    // The refused opening also disposes of the living window: the pointer nulls, its tab goes and
    // OpenedWindows is empty.
    OpenForm(QStringLiteral("TFListe"), &instance, 0, QStringLiteral("ID=1"), false);
    EXPECT_TRUE(instance.isNull());
    EXPECT_EQ(bar->count(), 0);
    EXPECT_TRUE(OpenedWindows().isEmpty());
}

// A non-modal mode 1 opening that finds no row keeps the created window hidden and tabless. The
// next opening with a found row reuses it, shows it in Edit and only then adds the tab.
TEST_P(Opener, AWindowKeptHiddenForWantOfARecordGetsItsTabWhenShown)
{
    withMainWindow();
    grantRights(QString(), kList, {3});
    nvtest::expectPrompt(Kind::Warning, QStringLiteral("Aradığınız kayıt bulunmadı"));
    OpenForm(QStringLiteral("TFListe"), &instance, 1, QStringLiteral("ID=99"), false);
    auto *list = qobject_cast<TFListe *>(instance.data());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(FormTabs()->count(), 0);

    OpenForm(QStringLiteral("TFListe"), &instance, 1, QStringLiteral("ID=2"), false);
    EXPECT_EQ(instance.data(), list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->tList->state(), nv::db::DataSetState::Edit);
    ASSERT_EQ(FormTabs()->count(), 1);
    EXPECT_EQ(FormTabs()->tabWindow(0), list);
}

// ShowStdFormModal opens TFListe as a modal picker with SecModu on and the filter as FCSRFilitre.
// It gives mrRecordPicked only when the window set Secildi; otherwise it gives the window's own
// result.
TEST_P(Opener, PickerGives99OnlyWhenARecordWasPicked)
{
    grantRights(QString(), kList, {1});
    nvtest::expectModal(QStringLiteral("FLISTE"), [](QDialog *w) {
        auto *list = qobject_cast<TFListe *>(w);
        EXPECT_TRUE(list->SecModu);
        EXPECT_TRUE(list->Modal);
        EXPECT_EQ(list->AP, 0);
        EXPECT_EQ(list->FCSRFilitre, "ADI='Veli'");
        EXPECT_EQ(list->tList->recordCount(), 1);
        // The script plays the pick: the row's first field, ID 2, becomes SelectedRecordCode
        // before the window closes.
        fg().SelectedRecordCode = list->tList->fields(0)->asString();
        list->SecModu = false;
        list->Secildi = true;
        w->done(mrOk);
    });
    EXPECT_EQ(ShowStdFormModal(QStringLiteral("TFListe"), &instance, QStringLiteral("ADI='Veli'")),
              mrRecordPicked);
    EXPECT_EQ(fg().SelectedRecordCode, "2");
    EXPECT_TRUE(instance.isNull());

    // No filter lists every row; closed without a pick, the plain result comes back.
    nvtest::expectModal(QStringLiteral("FLISTE"), [](QDialog *w) {
        EXPECT_EQ(qobject_cast<TFListe *>(w)->tList->recordCount(), 3);
        w->done(mrCancel);
    });
    EXPECT_EQ(ShowStdFormModal(QStringLiteral("TFListe"), &instance, QString()), mrCancel);
    // The earlier code does not carry over: after a closing without a pick it reads empty.
    EXPECT_EQ(fg().SelectedRecordCode, "");
}

// The page argument chooses the right that is asked for. Page 0 needs the list right, which right
// 3 alone lacks; page 1 needs the refresh right, which it has, and then opens with PC on index 1.
TEST_P(Opener, ModalOpenerAsksTheRefreshRightForAPageAndExemptsTheForcedPasswordChange)
{
    grantRights(QString(), kList, {3});
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Liste Penceresi Formunu Acma"));
    EXPECT_EQ(ShowFormModalWithRights(QStringLiteral("TFListe"), &instance, 0), mrNone);
    nvtest::expectModal(QStringLiteral("FLISTE"), [](QDialog *w) {
        EXPECT_EQ(qobject_cast<TFListe *>(w)->PC->currentIndex(), 1);
        w->done(mrOk);
    });
    EXPECT_EQ(ShowFormModalWithRights(QStringLiteral("TFListe"), &instance, 1), mrOk);

    // A temporary password must be changed: no right keeps the user from the change.
    FSDM->isSifreDegissin = true;
    nvtest::expectModal(QStringLiteral("FSIFRED"), mrOk);
    EXPECT_EQ(ShowFormModalWithRights(QStringLiteral("TFSifreD"), &instance), mrOk);
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Basit Pencere Formunu Acma"));
    EXPECT_EQ(ShowFormModalWithRights(QStringLiteral("TFBasit"), &instance), mrNone);
    FSDM->isSifreDegissin = false;
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Şifre Değiştirme Formunu Acma"));
    EXPECT_EQ(ShowFormModalWithRights(QStringLiteral("TFSifreD"), &instance), mrNone);
}

TEST_P(Opener, CtrlAltYOpensTheRightsEditorOnTheWindowsRows)
{
    // Three rows: the editor's own list right for the empty code, and two GENEL rows, of which
    // only Test Penceresi belongs to the focused window.
    grantRights(QString(), QStringLiteral("Yetki Tanımlama"), {1});
    grantRights(QStringLiteral("GENEL"), QStringLiteral("Test Penceresi"), {1, 2});
    grantRights(QStringLiteral("GENEL"), QStringLiteral("Başka Pencere"), {1});
    // The system password check is stubbed to succeed, so the shortcut goes on to the editor.
    formHooks().checkSystemPassword = [] { return true; };
    std::unique_ptr<testwin::TFTest> form(MakeForm<testwin::TFTest>());
    form->closeAction = CloseAction::Hide;
    form->show();
    form->activateWindow();
    // QTest key events reach window shortcuts only in the active window, so the test waits for
    // activation and focuses an edit before pressing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Edit1->setFocus();

    nvtest::expectModal(QStringLiteral("FYETKITDEV"), [](QDialog *w) {
        auto *editor = qobject_cast<TFListe *>(w);
        EXPECT_EQ(editor->tList->eFilter, RightsEditorFilter(QStringLiteral("Test Penceresi")));
        EXPECT_EQ(editor->tList->recordCount(), 1);
        EXPECT_EQ(fg().RightsFormName, "Test Penceresi");
        EXPECT_TRUE(editor->Modal);
        EXPECT_EQ(fg().FYetkiTDev.data(), w);
        w->done(mrOk);
    });
    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    QTest::keyPress(form->Edit1, Qt::Key_Y, ctrlAlt);
    QTest::keyRelease(form->Edit1, Qt::Key_Y, ctrlAlt);
    EXPECT_EQ(nvtest::modalRuns(), QStringList{"FYETKITDEV"});
    // fg().FYetkiTDev held the editor during the run, as checked inside the script, and is null
    // once the editor has closed.
    EXPECT_TRUE(fg().FYetkiTDev.isNull());
}

// UserBranchConditionFor builds a WHERE fragment. Rows whose SUBEID is NULL or 0 always pass, and
// a branch that reads as a number adds its own rows; any other branch adds none.
TEST_P(Opener, BranchConditionSelectsTheRowsOfTheUsersBranch)
{
    FSDM->DB->execute(QStringLiteral("CREATE TABLE SUBELI (ID INTEGER PRIMARY KEY, SUBEID INTEGER)"));
    FSDM->DB->execute(
        QStringLiteral("INSERT INTO SUBELI (ID, SUBEID) VALUES (1,NULL),(2,0),(3,3),(4,7)"));
    auto rowsOf = [](const QString &condition) {
        // The condition is glued between WHERE and ORDER BY without blanks, so it must bring its
        // own leading and trailing blank.
        QSqlQuery q = FSDM->DB->runQuery(
            QStringLiteral("SELECT ID FROM SUBELI WHERE") + condition + QStringLiteral("ORDER BY ID"),
            {}, true);
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    };
    struct Case
    {
        const char *branch;
        QList<int> rows;
    };
    // Worked cases: '03' and ' 7 ' read as 3 and 7. ' ', '3 OR 1=1' and 'x' are no numbers and
    // leave only rows 1 and 2. The empty branch lets all four through.
    const Case cases[] = {
        {"", {1, 2, 3, 4}},  {"3", {1, 2, 3}}, {"03", {1, 2, 3}}, {" 7 ", {1, 2, 4}},
        {" ", {1, 2}},       {"3 OR 1=1", {1, 2}}, {"x", {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.branch);
        EXPECT_EQ(rowsOf(UserBranchConditionFor(QString::fromLatin1(c.branch))), c.rows);
    }

    // Each opening writes it for the signed-in user's branch.
    gv().RightsCheckOn = false;
    // With the rights check off, TFBasit opens without rows; the opening writes
    // gv().UserBranchCondition for branch 7, which selects rows 1, 2 and 4.
    gv().UserBranchId = QStringLiteral("7");
    nvtest::expectModal(QStringLiteral("FBASIT"), mrOk);
    OpenForm(QStringLiteral("TFBasit"), &instance, 0, QString(), true);
    EXPECT_EQ(rowsOf(gv().UserBranchCondition), (QList<int>{1, 2, 4}));
}

TEST_P(Opener, ButtonShortcutComesFromTheSetting)
{
    // Settings are looked up per caption as Standart Form <caption> Kısayolu under Sistem; the
    // value for Seç is no key sequence.
    nv::core::WriteConfig(QStringLiteral("Sistem"), QStringLiteral("Standart Form Kaydet Kısayolu"),
                          QStringLiteral("Ctrl+S"));
    nv::core::WriteConfig(QStringLiteral("Sistem"), QStringLiteral("Standart Form Sil Kısayolu"),
                          QStringLiteral("Ctrl+Shift+Del"));
    nv::core::WriteConfig(QStringLiteral("Sistem"), QStringLiteral("Standart Form Seç Kısayolu"),
                          QStringLiteral("Kontrol artı S"));
    QAction kaydet(QStringLiteral("Kaydet"));
    kaydet.setToolTip(QStringLiteral("Kaydı yaz"));
    // The shortcut is set and its text appended to the tooltip in parentheses, giving 'Kaydı yaz
    // (Ctrl+S)'; with no tooltip the appended part still starts with a blank.
    ApplyButtonShortcut(&kaydet);
    EXPECT_EQ(kaydet.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(kaydet.toolTip(), "Kaydı yaz (Ctrl+S)");

    QPushButton sil(QStringLiteral("Sil"));
    ApplyButtonShortcut(&sil);
    EXPECT_EQ(sil.shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
    EXPECT_EQ(sil.toolTip(), " (Ctrl+Shift+Del)");

    // No setting, and a setting that is no key sequence, leave the button alone.
    for (const QString &caption : {QStringLiteral("Yeni"), QStringLiteral("Seç")}) {
        // Yeni has no setting and Seç an unreadable one, so both keep their F2 and their tooltip.
        QAction action(caption);
        action.setShortcut(QKeySequence(Qt::Key_F2));
        action.setToolTip(QStringLiteral("İpucu"));
        ApplyButtonShortcut(&action);
        EXPECT_EQ(action.shortcut(), QKeySequence(Qt::Key_F2));
        EXPECT_EQ(action.toolTip(), "İpucu");
    }
    ApplyButtonShortcut(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, Opener, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
