// Key preview and the base window's two key combinations.
#include "nvtest.h"
#include "base/test_windows.h"

#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/virtual_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

using namespace nv::forms;
using testwin::TFTest;

namespace {

// Each test starts with a shown, active window whose Edit1 has focus, so key clicks pass through
// the window's preview.
class Keys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.reset(MakeForm<TFTest>());
        form->closeAction = CloseAction::Hide;
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Edit1->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), form->Edit1);
    }

    // The release is sent straight to Edit1, so the test chooses its modifiers and auto-repeat
    // flag freely.
    void releaseKey(Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
    {
        QKeyEvent e(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(form->Edit1, &e);
    }

    testwin::FormsStateGuard state;
    std::unique_ptr<TFTest> form;
    // recordOpenForm fills this with each window the opener is asked for.
    QList<testwin::OpenCall> opened;
};

TEST_F(Keys, EachKeyReachesThePreviewOnce)
{
    QTest::keyClick(form->Edit1, Qt::Key_A);
    QTest::keyClick(form->Edit1, Qt::Key_F5); // the edit ignores it: it goes on to the parents
    // The preview records Windows-style key codes: 'A' for the letter and VK_F1 + 4 for F5.
    EXPECT_EQ(form->keysDown, (QList<int>{'A', VK_F1 + 4}));
    EXPECT_EQ(form->keysUp, (QList<int>{'A', VK_F1 + 4}));
    // The text is "a": the preview saw the key and the edit still typed it.
    EXPECT_EQ(form->Edit1->text(), "a");
}

TEST_F(Keys, ConsumedKeyReachesNeitherTheControlNorAShortcut)
{
    int saved = 0;
    TAction *kaydet = form->StdActList->find(QStringLiteral("AKaydet"));
    kaydet->OnExecute = [&] { ++saved; };

    QTest::keyClick(form->Edit1, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(form->keysDown, (QList<int>{VK_CONTROL, 'K'})); // the modifier's own press too

    // Keys in consume are swallowed after the preview. Ctrl+K no longer saves and B types nothing,
    // yet both still appear in keysDown.
    form->consume = {'K', 'B'};
    QTest::keyClick(form->Edit1, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(form->Edit1, Qt::Key_B);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(form->Edit1->text(), "");
    // Control's own press is recorded each time but is not consumed.
    EXPECT_EQ(form->keysDown, (QList<int>{VK_CONTROL, 'K', VK_CONTROL, 'K', 'B'}));
}

// A box the window opens is a window of its own: its keys are not the window's to preview, so
// Return presses the box's default button even where the window takes Return for itself.
TEST_F(Keys, ABoxOverTheWindowTakesItsOwnKeys)
{
    form->consume = {VK_RETURN};
    bool pressed = false;
    // Queued before the question box runs, so it executes inside the box's loop. On any failure
    // the box is rejected so the question call returns.
    QTimer::singleShot(0, form.get(), [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !QTest::qWaitForWindowActive(box)) {
            ADD_FAILURE() << "no box";
            if (box)
                box->reject();
            return;
        }
        // Return goes to the box's window handle, taking the normal window path rather than a
        // direct widget send.
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        pressed = !box->isVisible();
        if (!pressed)
            box->reject();
    });
    const auto answer = QMessageBox::question(
        form.get(), QStringLiteral("Soru"), QStringLiteral("1 Adet Seçili Kayıt Silinecektir."),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(answer, QMessageBox::Yes);
    // While the box was active, the window's preview never saw Return.
    EXPECT_FALSE(form->keysDown.contains(VK_RETURN));
    // Back in the window, its preview has Return again.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Edit1->setFocus();
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(form->keysDown.contains(VK_RETURN));
}

TEST_F(Keys, HiddenActionShortcutActs)
{
    int runs = 0;
    form->StdActList->find(QStringLiteral("AGizli"))->OnExecute = [&] { ++runs; };
    QTest::keyClick(form->Edit1, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
}

TEST_F(Keys, CtrlAltLOpensTheDictionaryEditorOnReleaseOnly)
{
    testwin::recordOpenForm(opened);
    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    QTest::keyPress(form->Edit1, Qt::Key_L, ctrlAlt);
    EXPECT_TRUE(opened.isEmpty());
    // Three releases that must not open the editor: one with Shift added, an auto-repeat one, and
    // one missing Alt.
    releaseKey(Qt::Key_L, ctrlAlt | Qt::ShiftModifier);
    releaseKey(Qt::Key_L, ctrlAlt, true);
    releaseKey(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(opened.isEmpty());

    // A matching release while a mouse button is held does not open it either.
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    releaseKey(Qt::Key_L, ctrlAlt);
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(opened.isEmpty());

    releaseKey(Qt::Key_L, ctrlAlt);
    ASSERT_EQ(opened.size(), 1);
    // TFLangDict is asked for non-modally, with mode 0, no filter and no sender. fg().LangDictForm
    // records the window it came from.
    EXPECT_EQ(opened[0].className, "TFLangDict");
    EXPECT_EQ(opened[0].mode, 0);
    EXPECT_EQ(opened[0].filter, "");
    EXPECT_FALSE(opened[0].modal);
    EXPECT_EQ(opened[0].sender, nullptr);
    EXPECT_EQ(fg().LangDictForm, form.get());

    // The file back end opens the editor as the server does.
    nv::core::gv().SqlServerMode = false;
    releaseKey(Qt::Key_L, ctrlAlt);
    EXPECT_EQ(opened.size(), 2);
    // Restores SqlServerMode and the other shared values for later tests.
    nv::core::resetValues();
}

TEST_F(Keys, CtrlAltYOpensTheRightsEditorUnderTheRightsKey)
{
    testwin::recordOpenForm(opened);
    std::unique_ptr<TFTest> ali(new TFTest);
    // The title is set before the create step: the rights key later comes from this designed
    // caption, not the title shown afterwards.
    ali->setWindowTitle(QStringLiteral("Ali'nin")); // as its resource made it
    ali->runCreateStep();
    ali->closeAction = CloseAction::Hide;
    auto *item = new QLabel(QStringLiteral("Ali'nin Listesi"), ali.get());
    item->setObjectName(QStringLiteral("mnuFormCaption"));

    bool allowed = false;
    int asked = 0;
    formHooks().checkSystemPassword = [&] {
        ++asked;
        return allowed;
    };
    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    int key = 'Y';
    // Called directly with the Ctrl+Alt state, it asks for the system password once. When refused,
    // nothing opens and RightsFormName stays empty.
    ali->FormKeyUp(key, TShiftState(ssCtrl | ssAlt));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(fg().RightsFormName, "");

    allowed = true;
    ali->show(); // the show step puts the bar's caption on the window, translation another one
    // The title changes after show, yet the filter below still uses "Ali'nin", the designed
    // caption.
    ali->setWindowTitle(QStringLiteral("Ali's"));
    ali->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ali.get()));
    ali->Edit1->setFocus();
    QTest::keyPress(ali->Edit1, Qt::Key_Y, ctrlAlt);
    QTest::keyRelease(ali->Edit1, Qt::Key_Y, ctrlAlt);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].className, "TFYetkiTDev");
    EXPECT_EQ(opened[0].mode, 0);
    EXPECT_TRUE(opened[0].modal);
    EXPECT_EQ(opened[0].sender, nullptr);
    // The apostrophe is doubled for SQL, and the filter also covers the same name followed by "
    // Menu".
    EXPECT_EQ(opened[0].filter, "(FORM='Ali''nin' OR FORM='Ali''nin Menu')");
    EXPECT_EQ(fg().RightsFormName, "Ali'nin");
}

TEST(VirtualKeys, TableMapsBothWays)
{
    struct Case
    {
        int qt;
        Qt::KeyboardModifiers modifiers;
        int vk;
    } cases[] = {
        {Qt::Key_L, {}, 76},           {Qt::Key_Y, {}, 89},
        {Qt::Key_3, {}, '3'},          {Qt::Key_Return, {}, VK_RETURN},
        {Qt::Key_Escape, {}, VK_ESCAPE}, {Qt::Key_F3, {}, 114},
        {Qt::Key_F12, {}, 123},        {Qt::Key_Delete, {}, VK_DELETE},
        {Qt::Key_Insert, {}, VK_INSERT}, {Qt::Key_PageDown, {}, VK_NEXT},
        {Qt::Key_Up, {}, VK_UP},       {Qt::Key_7, Qt::KeypadModifier, VK_NUMPAD0 + 7},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD}, {Qt::Key_Udiaeresis, {}, 0},
    };
    for (const Case &c : cases) {
        // virtualKeyOf takes the key and its modifiers; Ü has no virtual key and gives 0.
        EXPECT_EQ(virtualKeyOf(c.qt, c.modifiers), c.vk) << c.qt;
        // The reverse check skips 0 and keypad keys, because qtKeyOf takes no modifiers and a
        // keypad code maps back to the plain digit, as the last check shows.
        if (c.vk && !(c.modifiers & Qt::KeypadModifier)) {
            EXPECT_EQ(qtKeyOf(c.vk), c.qt) << c.vk;
        }
    }
    EXPECT_EQ(qtKeyOf(VK_NUMPAD0 + 7), Qt::Key_7);
}

} // namespace
