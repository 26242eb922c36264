// The base window's lifecycle: two-step construction, close actions, freeing, modal results,
// default and cancel buttons, the opener callbacks.
#include "modal_script.h"
#include "nvtest.h"
#include "base/test_windows.h"

#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "platform/error.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <memory>

using namespace nv::forms;
using testwin::TFTest;

namespace {

// flushDeletes delivers pending deleteLater calls, so a freed window is really gone before a
// QPointer is checked.
class Lifecycle : public ::testing::Test
{
protected:
    testwin::FormsStateGuard state;

    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(Lifecycle, CreateStepSeesTheDerivedClass)
{
    std::unique_ptr<TFTest> plain(MakeForm<TFTest>());
    std::unique_ptr<TFTest> derived(MakeForm<testwin::TFTestDerived>());
    EXPECT_EQ(plain->createdKind, "TFTest");
    EXPECT_EQ(derived->createdKind, "TFTestDerived");
    // Only the create step ran, and it saw the complete derived class, so createdKind names the
    // most derived class.
    EXPECT_EQ(derived->steps, QStringList{"create"});
    // The create step is what makes the eight design handles.
    EXPECT_EQ(derived->designNodes().size(), 8);
}

TEST_F(Lifecycle, ConstructionWithoutTheCreateStepRunsNoStep)
{
    RegisterFormClass<TFTest>(QStringLiteral("TFTest"));
    // ConstructForm only builds the object: no step runs and no handles exist, yet the component
    // name FTEST is already set.
    std::unique_ptr<TFormML> form = ConstructForm(QStringLiteral("TFTest"));
    auto *test = qobject_cast<TFTest *>(form.get());
    ASSERT_TRUE(test);
    EXPECT_TRUE(test->steps.isEmpty());
    EXPECT_TRUE(test->designNodes().isEmpty());
    EXPECT_EQ(test->objectName(), "FTEST");
    UnregisterFormClass(QStringLiteral("TFTest"));
}

TEST_F(Lifecycle, ThrowingCreateStepLeavesNoWindow)
{
    int destroyed = 0;
    struct Throwing : TFTest
    {
        // The flags are set in the constructor so that the create step, run after construction,
        // sees them and throws.
        explicit Throwing(int *d)
        {
            throwInCreate = true;
            destroyCount = d;
            setObjectName(QStringLiteral("FTHROWING"));
        }
    };
    nvtest::expectPrompt(nv::prompt::Kind::Error, QStringLiteral("Oluşturulamadı"));
    bool caught = false;
    // guarded catches the rethrown error, shows the expected error prompt and returns false.
    const bool ran = nv::guarded([&] {
        try {
            MakeForm<Throwing>(&destroyed);
        } catch (const nv::Error &e) {
            caught = e.message() == QStringLiteral("Oluşturulamadı");
            throw;
        }
    });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(caught);
    EXPECT_EQ(destroyed, 0);
    // After the failed create step, no window is findable under its name.
    EXPECT_FALSE(FindForm(QStringLiteral("FTHROWING")));
}

TEST_F(Lifecycle, RegistryCreatesByClassNameWithTheComponentName)
{
    // The class is registered under another name. The component name drops the leading T
    // (TFSIRKETLER gives FSIRKETLER), FindForm matches it in any case, and an unregistered name
    // throws.
    RegisterFormClass<testwin::TFTestDerived>(QStringLiteral("TFSIRKETLER"));
    std::unique_ptr<TFormML> form(CreateForm(QStringLiteral("TFSIRKETLER")));
    EXPECT_EQ(form->objectName(), "FSIRKETLER");
    EXPECT_EQ(static_cast<TFTest *>(form.get())->createdKind, "TFTestDerived");
    EXPECT_EQ(FindForm(QStringLiteral("fsirketler")), form.get());
    EXPECT_THROW(CreateForm(QStringLiteral("TFYOK")), nv::Error);
    UnregisterFormClass(QStringLiteral("TFSIRKETLER"));
    // ComponentNameOf derives the name without any registration.
    EXPECT_EQ(ComponentNameOf(QStringLiteral("TFLangDict")), "FLANGDICT");
}

// For each close action: whether the window is still visible afterwards and whether it was freed.
struct CloseCase
{
    CloseAction action;
    bool visibleAfter;
    bool freed;
};

class CloseActions : public Lifecycle, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(CloseActions, NonModalWindowFollowsItsCloseAction)
{
    int destroyed = 0;
    QPointer<TFTest> form(MakeForm<TFTest>());
    form->destroyCount = &destroyed;
    form->closeAction = GetParam().action;
    form->show();
    form->close();
    // Free defers the delete; flushing makes the QPointer null now.
    flushDeletes();
    EXPECT_EQ(form.isNull(), GetParam().freed);
    EXPECT_EQ(destroyed, GetParam().freed ? 1 : 0);
    // A window that was not freed is freed here, and the destroy count reaches one.
    if (form) {
        EXPECT_EQ(form->isVisible(), GetParam().visibleAfter);
        EXPECT_EQ(form->steps, (QStringList{"create", "show", "closequery", "close"}));
        FreeForm(form);
        EXPECT_EQ(destroyed, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, CloseActions,
                         ::testing::Values(CloseCase{CloseAction::Hide, false, false},
                                           CloseCase{CloseAction::Free, false, true},
                                           CloseCase{CloseAction::None, true, false}));

TEST_F(Lifecycle, RefusedCloseQueryKeepsTheWindow)
{
    std::unique_ptr<TFTest> form(MakeForm<TFTest>());
    form->refuseClose = true;
    form->show();
    form->close();
    EXPECT_TRUE(form->isVisible());
    // closequery is the last step recorded: the refusal stopped close before the close step.
    EXPECT_EQ(form->steps.last(), "closequery");
    form->refuseClose = false;
    form->closeAction = CloseAction::Hide;
}

TEST_F(Lifecycle, ListWindowKeepsItsCloseActionOthersAreFreed)
{
    CloseAction kept = CloseAction::Hide;
    testwin::TFStdDevChild list;
    // FormClose on a list window leaves the action as given, while a message window turns Hide
    // into Free.
    list.FormClose(kept);
    EXPECT_EQ(kept, CloseAction::Hide);
    CloseAction other = CloseAction::Hide;
    testwin::TFMesajForm message;
    message.FormClose(other);
    EXPECT_EQ(other, CloseAction::Free);
}

TEST_F(Lifecycle, ModalWindowIsFreedOnceByItsRunner)
{
    int destroyed = 0;
    QPointer<TFTest> form(MakeForm<TFTest>());
    form->destroyCount = &destroyed;
    nvtest::expectModal(QStringLiteral("FTEST"), mrOk);
    // ShowModalAndFree returns the modal result and frees the window exactly once, as the destroy
    // count after flushing shows.
    EXPECT_EQ(ShowModalAndFree(form), mrOk);
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Lifecycle, DoneResultReachesTheCaller)
{
    std::unique_ptr<TFTest> form(MakeForm<TFTest>());
    form->closeAction = CloseAction::Hide;
    nvtest::expectModal(QStringLiteral("FTEST"), 99);
    // The value passed to done, 99, comes back from ShowModal and stays in modalResult; the window
    // is hidden afterwards.
    EXPECT_EQ(ShowModal(form.get()), 99);
    EXPECT_EQ(form->modalResult(), 99);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Lifecycle, EscapeAndTitleBarCloseGiveCancel)
{
    std::unique_ptr<TFTest> form(MakeForm<TFTest>());
    form->closeAction = CloseAction::Hide;
    nvtest::expectModal(QStringLiteral("FTEST"),
                        [](QDialog *w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(form->exec(), mrCancel);
    nvtest::expectModal(QStringLiteral("FTEST"), [](QDialog *w) { w->windowHandle()->close(); });
    EXPECT_EQ(form->exec(), mrCancel);
    // Both Escape and the title-bar close ran the close step.
    EXPECT_EQ(form->steps.count("close"), 2);
}

TEST_F(Lifecycle, EscapePressesTheCancelButtonWhenThereIsOne)
{
    std::unique_ptr<TFTest> form(MakeForm<TFTest>());
    form->closeAction = CloseAction::Hide;
    form->setCancelButton(form->btnVazgec);
    // With a cancel button, Escape clicks it, so the result is whatever its handler passes to
    // done, here 7.
    QObject::connect(form->btnVazgec, &QPushButton::clicked, form.get(), [&] { form->done(7); });
    nvtest::expectModal(QStringLiteral("FTEST"),
                        [](QDialog *w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(form->exec(), 7);
    EXPECT_EQ(form->cancelClicks, 1);
}

TEST_F(Lifecycle, EnterInAnEditPressesOnlyTheDefaultButton)
{
    // Runs once without and once with a default button. Return in an edit clicks btnTamam only
    // when it is the default, and never clicks btnVazgec.
    for (const bool withDefault : {false, true}) {
        std::unique_ptr<TFTest> form(MakeForm<TFTest>());
        if (withDefault)
            form->setDefaultButton(form->btnTamam);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Edit1->setFocus();
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        EXPECT_EQ(form->okClicks, withDefault ? 1 : 0) << withDefault;
        EXPECT_EQ(form->cancelClicks, 0) << withDefault;
        form->closeAction = CloseAction::Hide;
    }
}

TEST_F(Lifecycle, OpenerCallbacksRunOnceEach)
{
    std::unique_ptr<TFTest> opener(MakeForm<TFTest>());
    QList<QWidget *> shown, destroyed;
    opener->setStdFormOnShow([&](QWidget *f) { shown << f; });
    opener->setStdFormOnDestroy([&](QWidget *f) { destroyed << f; });
    QList<QWidget *> tabsRemoved;
    formHooks().removeFormTab = [&](QWidget *f) { tabsRemoved << f; };

    TFTest *opened = MakeForm<TFTest>();
    // FCSRSender is the opener: its show callback fires on every show, and its destroy callback
    // and the tab-removal hook fire when the window is freed.
    opened->FCSRSender = opener.get();
    opened->show();
    opened->hide();
    opened->show();
    EXPECT_EQ(shown, (QList<QWidget *>{opened, opened}));
    FreeForm(opened);
    EXPECT_EQ(destroyed, QList<QWidget *>{opened});
    EXPECT_EQ(tabsRemoved, QList<QWidget *>{opened});

    // An opener embedded in a base window reaches that window's callbacks.
    auto *embedded = new QPushButton(opener.get());
    TFTest *second = MakeForm<TFTest>();
    second->FCSRSender = embedded;
    // This opener is a button inside the base window, and its callbacks are reached through that
    // window. NoShowInWindowList keeps the tab-removal hook from running.
    second->NoShowInWindowList = true;
    second->show();
    FreeForm(second);
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(destroyed.size(), 2);
    EXPECT_EQ(tabsRemoved.size(), 1); // not for a window outside the window list
}

TEST_F(Lifecycle, ShowStepTakesTheBarCaptionItem)
{
    std::unique_ptr<TFTest> form(MakeForm<TFTest>());
    auto *item = new QLabel(QStringLiteral("Şirketler Listesi"), form.get());
    item->setObjectName(QStringLiteral("mnuFormCaption"));
    // The show step takes the title from the child named mnuFormCaption, while designedCaption
    // keeps the caption from the design.
    form->show();
    EXPECT_EQ(form->windowTitle(), "Şirketler Listesi");
    EXPECT_EQ(form->designedCaption(), "Test Penceresi");
    form->closeAction = CloseAction::Hide;
}

} // namespace
