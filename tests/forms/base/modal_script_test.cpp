// The modal seam and the test scripts that play modal windows and prompts.
#include "modal_script.h"
#include "nvtest.h"
#include "base/test_windows.h"

#include "forms/base/modal.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest-spi.h>
#include <memory>

using namespace nv::forms;
using testwin::TFTest;

namespace {

// Hide replaces the Free default of TFTest, so the close step at the end of a run only hides the
// form. Tests can then still read its fields after ShowModal returns.
std::unique_ptr<TFTest> window(const QString &name)
{
    std::unique_ptr<TFTest> f(MakeForm<TFTest>());
    f->setObjectName(name);
    f->closeAction = CloseAction::Hide;
    return f;
}

// The outer script queues the inner script and opens the inner form itself, so the two runs nest
// and each one consumes its own script.
TEST(ModalScripts, NestedRunsEachPlayTheirScript)
{
    auto outer = window(QStringLiteral("FOUTER"));
    auto inner = window(QStringLiteral("FINNER"));
    int innerResult = -1;
    int depthInside = 0;
    // A script gets the running window as a QDialog and decides the run's result by calling done
    // on it.
    nvtest::expectModal(QStringLiteral("FOUTER"), [&](QDialog *w) {
        nvtest::expectModal(QStringLiteral("FINNER"), [&](QDialog *i) {
            // Read inside the inner script, where both runs are still open, so the depth is 2.
            depthInside = modalDepth();
            // The script receives a QDialog, so it casts back to TFTest to reach Edit1. The typed
            // text is checked on the form after both runs end.
            QTest::keyClicks(static_cast<TFTest *>(i)->Edit1, QStringLiteral("ic"));
            i->done(mrNo);
        });
        innerResult = ShowModal(inner.get());
        w->done(mrYes);
    });
    EXPECT_EQ(ShowModal(outer.get()), mrYes);
    EXPECT_EQ(innerResult, mrNo);
    EXPECT_EQ(depthInside, 2);
    EXPECT_EQ(modalDepth(), 0);
    EXPECT_EQ(inner->Edit1->text(), "ic");
    // Runs are recorded in the order they started, so the outer form comes first even though the
    // inner one ends first.
    EXPECT_EQ(nvtest::modalRuns(), (QStringList{"FOUTER", "FINNER"}));
}

TEST(ModalScripts, ModalWindowIsParentedToTheActiveWindow)
{
    // The main window must really be active before the dialog opens, because ShowModal takes the
    // active window as the parent.
    auto main = window(QStringLiteral("FMAINTEST"));
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    auto dialog = window(QStringLiteral("FDIALOG"));
    QWidget *parentInside = nullptr;
    nvtest::expectModal(QStringLiteral("FDIALOG"), [&](QDialog *w) {
        parentInside = w->parentWidget();
        w->done(mrOk);
    });
    EXPECT_EQ(ShowModal(dialog.get()), mrOk);
    EXPECT_EQ(parentInside, main.get());
    // The dialog is parented to the main window yet stays a window of its own rather than becoming
    // a child widget.
    EXPECT_TRUE(dialog->isWindow());
    dialog.reset();
}

TEST(ModalScripts, RunWithoutAScriptFailsAndEndsWithCancel)
{
    auto form = window(QStringLiteral("FNOSCRIPT"));
    int result = -1;
    // EXPECT_NONFATAL_FAILURE swallows the expected failure, and the assignment inside it still
    // records the result.
    EXPECT_NONFATAL_FAILURE(result = ShowModal(form.get()), "FNOSCRIPT ran without a script");
    EXPECT_EQ(result, mrCancel);
}

TEST(ModalScripts, ScriptThatLeavesItsWindowOpenFails)
{
    auto form = window(QStringLiteral("FOPEN"));
    // refuseClose makes FormCloseQuery deny the close, so the script's done(mrOk) cannot end the
    // window.
    form->refuseClose = true;
    nvtest::expectModal(QStringLiteral("FOPEN"), [](QDialog *w) { w->done(mrOk); });
    int result = -1;
    EXPECT_NONFATAL_FAILURE(result = ShowModal(form.get()), "left its window open");
    EXPECT_EQ(result, mrCancel);
}

// verifyScriptsDone reports scripts that were queued but never used. Modal scripts are named by
// form, prompt scripts by their text.
TEST(ModalScripts, ScriptsThatNeverCameFailAtTheEnd)
{
    nvtest::expectModal(QStringLiteral("FNEVER"), mrOk);
    EXPECT_NONFATAL_FAILURE(nvtest::verifyScriptsDone(), "FNEVER was expected and never ran");
    nvtest::expectPrompt(nv::prompt::Kind::Information, QStringLiteral("Hiç gelmedi"));
    EXPECT_NONFATAL_FAILURE(nvtest::verifyScriptsDone(), "never came: Hiç gelmedi");
}

TEST(PromptScripts, TextInputGetsItsTextAnswer)
{
    // Text prompts are matched by their text, the second argument of askText, not by the title.
    nvtest::expectTextPrompt(QStringLiteral("KAYDET"), QStringLiteral("Save"));
    nvtest::expectTextPrompt(QStringLiteral("SIL"), QString(), nv::prompt::Answer::Cancel);
    // This script gives no answer text, so the prompt's start value is what comes back.
    nvtest::expectPrompt(nv::prompt::Kind::TextInput, QStringLiteral("ADI"));
    EXPECT_EQ(nv::prompt::askText(QStringLiteral("Yeni Etiket"), QStringLiteral("KAYDET"),
                                  QStringLiteral("Kaydet")),
              QStringLiteral("Save"));
    EXPECT_EQ(nv::prompt::askText(QStringLiteral("Yeni Etiket"), QStringLiteral("SIL")),
              std::nullopt);
    // An Ok without a text keeps the start value.
    EXPECT_EQ(nv::prompt::askText(QString(), QStringLiteral("ADI"), QStringLiteral("Adı")),
              QStringLiteral("Adı"));
    // Every prompt is recorded in the order it was shown, with its title, start value and kind.
    ASSERT_EQ(nvtest::shownPrompts().size(), 3u);
    EXPECT_EQ(nvtest::shownPrompts()[0].title, "Yeni Etiket");
    EXPECT_EQ(nvtest::shownPrompts()[0].value, "Kaydet");
    EXPECT_EQ(nvtest::shownPrompts()[0].kind, nv::prompt::Kind::TextInput);
}

TEST(PromptScripts, UnscriptedTextInputFailsAndIsCancelled)
{
    // Starting from "x" shows that the cancelled prompt really replaced the value with nullopt.
    std::optional<QString> answer = QStringLiteral("x");
    EXPECT_NONFATAL_FAILURE(answer = nv::prompt::askText(QString(), QStringLiteral("Soru")),
                            "unscripted prompt: Soru");
    EXPECT_EQ(answer, std::nullopt);
}

TEST(PromptScripts, FormattedPromptsAreMatchedByTheirFilledTurkishText)
{
    nv::prompt::Request r;
    r.kind = nv::prompt::Kind::Question;
    r.text = QStringLiteral("%s odası %d gece kalacak mı?");
    // The arguments fill %s and %d in order, giving "101 odası 3 gece kalacak mı?".
    r.args = {QStringLiteral("101"), 3};
    r.formatted = true;
    r.canCancel = true;
    // The script text is only the start of the filled text, so a match does not need the whole
    // question.
    nvtest::expectPrompt(nv::prompt::Kind::Question, QStringLiteral("101 odası 3 gece"),
                         nv::prompt::Answer::Cancel);
    EXPECT_EQ(nv::prompt::show(r), nv::prompt::Answer::Cancel);
    ASSERT_EQ(nvtest::shownPrompts().size(), 1u);
    const nvtest::ShownPrompt &p = nvtest::shownPrompts()[0];
    EXPECT_EQ(p.text, QStringLiteral("101 odası 3 gece kalacak mı?"));
    EXPECT_EQ(p.pattern, r.text);
    EXPECT_EQ(p.args, r.args);
    EXPECT_TRUE(p.canCancel);
    // A pattern its arguments cannot fill is shown as written, not lost.
    r.args = {QStringLiteral("101"), QStringLiteral("üç")};
    EXPECT_EQ(r.formattedText(), r.text);
}

TEST(PromptScripts, PasswordAndFilePromptsGetTheirAnswers)
{
    using nv::prompt::Kind;
    // Password and file prompts are scripted with expectInput and matched by kind and text.
    nvtest::expectInput(Kind::Password, QStringLiteral("Şifre"), QStringLiteral("gizli"));
    nvtest::expectInput(Kind::SaveFile, QStringLiteral("Kaydet"), QStringLiteral("/tmp/a.xml"));
    nvtest::expectInput(Kind::OpenFile, QStringLiteral("Aç"), QString(),
                        nv::prompt::Answer::Cancel);
    EXPECT_EQ(nv::prompt::askPassword(QString(), QStringLiteral("Şifre Giriniz")),
              QStringLiteral("gizli"));
    EXPECT_EQ(nv::prompt::askSaveFile(QStringLiteral("Kaydet"), QStringLiteral("XML (*.xml)"),
                                      QStringLiteral("/tmp/d.xml")),
              QStringLiteral("/tmp/a.xml"));
    EXPECT_EQ(nv::prompt::askOpenFile(QStringLiteral("Aç"), QString()), std::nullopt);
    ASSERT_EQ(nvtest::shownPrompts().size(), 3u);
    // The second recorded prompt is the save-file one; it keeps the filter and start path it was
    // asked with, not the scripted answer.
    EXPECT_EQ(nvtest::shownPrompts()[1].filter, QStringLiteral("XML (*.xml)"));
    EXPECT_EQ(nvtest::shownPrompts()[1].value, QStringLiteral("/tmp/d.xml"));
    std::optional<QString> file = QStringLiteral("x");
    EXPECT_NONFATAL_FAILURE(file = nv::prompt::askOpenFile(QStringLiteral("Seç"), QString()),
                            "unscripted prompt: Seç");
    EXPECT_EQ(file, std::nullopt);
}

} // namespace
