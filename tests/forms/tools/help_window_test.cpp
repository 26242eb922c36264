// The help window on real files of a program folder: loading (HTML, plain text, RTF), the notes
// and the help saved by "&Close" and "Kaydet", Esc, and files that cannot be written.
#include "base/test_windows.h"
#include "modal_script.h"
#include "nvtest.h"
#include "window_input.h"

#include "forms/base/form_handlers.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "forms/tools/help_window.h"
#include "forms/tools/tool_windows.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

using namespace nv::forms;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

// Drives the help window TFHelp against files in a temporary home, where the help for window NAME
// is read from Help/NAME and the user notes from Help/NAMEEk. ShowHelpWindow makes or reuses the
// single FHELP form, so show() looks it up again after each call. TearDown frees that form and
// resets the help values, so no later test sees an earlier instance or path. SetUp registers the
// tool window classes before anything is shown. Prompts are scripted with expectPrompt before the
// action that raises them, and the scripted answers decide whether files are written.
class HelpWindow : public ::testing::Test
{
protected:
    void SetUp() override { RegisterToolWindows(); }
    void TearDown() override
    {
        // FindForm gives null when no help window was made, so only an existing one is freed.
        if (QWidget *w = FindForm(QStringLiteral("FHELP")))
            FreeForm(w);
        resetHelpValues();
    }

    // The help of window `name`, as a window's help button shows it.
    TFHelp *show(const QString &name)
    {
        // The cast yields null if the FHELP form is not a TFHelp, which the callers' ASSERT_TRUE
        // catches.
        ShowHelpWindow(name);
        auto *w = qobject_cast<TFHelp *>(FindForm(QStringLiteral("FHELP")));
        return w;
    }
    // Paths are relative to the temporary home, for example Help/FKARTEk.
    bool exists(const QString &file) const { return QFile::exists(home.file(file)); }

    // The program folder whose Help subfolder the window reads and writes.
    nvtest::TempHome home;
    testwin::FormsStateGuard state;
};

TEST_F(HelpWindow, WithoutFilesBothPagesAreEmptyCloseWritesEmptyNotesAndEscNone)
{
    TFHelp *w = show(QStringLiteral("FKART"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(QDir(home.file(QStringLiteral("Help"))).exists()) << "made when missing";
    EXPECT_TRUE(w->HelpText->toPlainText().isEmpty());
    EXPECT_TRUE(w->KullaniciText->toPlainText().isEmpty());
    EXPECT_TRUE(w->HelpText->isReadOnly());
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);
    // HelpPath is the home's Help/FKART, without the Ek suffix used for the notes.
    EXPECT_EQ(helpValues().HelpPath, home.file(QStringLiteral("Help/FKART")));
    // Closing with empty, unchanged notes writes an empty FKARTEk and asks nothing.
    w->BtnKapat->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(exists(QStringLiteral("Help/FKARTEk")));
    EXPECT_TRUE(home.readFile(QStringLiteral("Help/FKARTEk")).isEmpty());

    // Showing another window's help must return the same instance.
    ASSERT_EQ(show(QStringLiteral("FIKI")), w) << "one instance, kept";
    w->KullaniciText->insertPlainText(QStringLiteral("kaybolur"));
    // Esc hides the window and drops the typed notes, so no FIKIEk is written.
    QTest::keyClick(w->KullaniciText, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(exists(QStringLiteral("Help/FIKIEk")));
}

// Alt+H of a window that runs modally shows the help beside it: the help takes a click and
// keys while the window stays open, and stays open after it.
TEST_F(HelpWindow, AltHOfAModalWindowShowsAHelpThatTakesClicksAndKeys)
{
    bool worked = false;
    // The lambda runs while the dialog is shown modally.
    nvtest::runInModalWindow([&](QDialog *dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // Alt+H is sent to the dialog's window handle, as a real key press would be.
        nvtest::pressKey(dialog->windowHandle(), Qt::Key_H, Qt::AltModifier);
        // The button's mnemonic clicks it as a person sees it: pressed, then let go.
        nvtest::waitFor([] { return FindForm(QStringLiteral("FHELP")) != nullptr; });
        auto *help = qobject_cast<TFHelp *>(FindForm(QStringLiteral("FHELP")));
        ASSERT_TRUE(help) << "Alt+H showed no help";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        // The second tab holds the notes editor; typing there shows that the help takes keys while
        // the modal dialog is still up.
        help->PageControl1->setCurrentIndex(1);
        nvtest::clickWidget(help->KullaniciText);
        nvtest::typeText(help->windowHandle(), QStringLiteral("not"));
        EXPECT_EQ(help->KullaniciText->toPlainText(), QStringLiteral("not"));
        EXPECT_TRUE(dialog->isVisible());
        worked = true;
        // Closing the dialog with mrCancel ends the modal run, and the help must stay visible
        // after it.
        dialog->done(mrCancel);
    });
    // worked is set only if every assertion in the lambda passed, since a failed ASSERT returns
    // from the lambda early.
    EXPECT_TRUE(worked);
    QWidget *help = FindForm(QStringLiteral("FHELP"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
}

TEST_F(HelpWindow, ModifiedNotesAreSavedOnlyWhenTheQuestionIsAnsweredYes)
{
    TFHelp *w = show(QStringLiteral("FNOT"));
    ASSERT_TRUE(w);
    // With NV_SCREENS set, a picture of the window with sample HTML is saved there, and the sample
    // is cleared before the notes are checked.
    if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty()) {
        w->HelpText->setHtml(QStringLiteral("<h3>Müşteri Kartı</h3><p>Kayıtlar burada.</p>"));
        w->grab().save(screens + QStringLiteral("/forms61-help.png"));
        w->HelpText->clear();
    }
    w->KullaniciText->insertPlainText(QStringLiteral("benim notum"));
    const QString question = QStringLiteral("Kullanıcı Notlarında Yaptığınız Değişiklikler");
    // Answered No, the close is cancelled: the window stays and no notes file is written.
    nvtest::expectPrompt(Kind::Question, question, Answer::No);
    w->BtnKapat->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(exists(QStringLiteral("Help/FNOTEk")));
    // Answered Yes, the notes are saved and the window hides.
    nvtest::expectPrompt(Kind::Question, question, Answer::Yes);
    w->BtnKapat->click();
    EXPECT_FALSE(w->isVisible());

    // Shown again, the notes come back.
    show(QStringLiteral("FNOT"));
    // Loaded notes leave the notes document unmodified.
    EXPECT_EQ(w->KullaniciText->toPlainText(), QStringLiteral("benim notum"));
    EXPECT_FALSE(w->KullaniciText->document()->isModified());
}

TEST_F(HelpWindow, KaydetWritesTheMadeWritableHelpAndTheNotes)
{
    // The help file holds plain text, which is shown as it is.
    home.writeFile(QStringLiteral("Help/FYAZ"), "eski yardım");
    TFHelp *w = show(QStringLiteral("FYAZ"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->HelpText->toPlainText(), QStringLiteral("eski yardım")) << "plain text";
    // The help page stays read-only until this action is triggered.
    w->YazlabilirYap1->trigger();
    EXPECT_FALSE(w->HelpText->isReadOnly());
    w->HelpText->setPlainText(QStringLiteral("yeni yardım"));
    w->KullaniciText->setPlainText(QStringLiteral("not"));
    const QString question = QStringLiteral("Değişiklikler Kaydedilecektir; Emin misiniz ?");
    // Answered No, the old help file is left untouched.
    nvtest::expectPrompt(Kind::Question, question, Answer::No);
    w->Kaydet1->trigger();
    EXPECT_EQ(home.readFile(QStringLiteral("Help/FYAZ")), "eski yardım");
    nvtest::expectPrompt(Kind::Question, question, Answer::Yes);
    w->Kaydet1->trigger();
    // Answered Yes, both the help and the notes are written; contains() is used because the help
    // is written as HTML.
    EXPECT_TRUE(QString::fromUtf8(home.readFile(QStringLiteral("Help/FYAZ"))).contains("yeni yardım"));
    EXPECT_TRUE(QString::fromUtf8(home.readFile(QStringLiteral("Help/FYAZEk"))).contains("not"));
    // Written as HTML, read back as HTML.
    w->close();
    // show() reuses the same window, so w still points at it.
    show(QStringLiteral("FYAZ"));
    EXPECT_EQ(w->HelpText->toPlainText(), QStringLiteral("yeni yardım"));
}

TEST_F(HelpWindow, NotesThatCannotBeWrittenAreReportedAndTheWindowStaysOpen)
{
    // A folder where the notes file would be: no file can be written there, not even by root.
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("Help/FKILITEk"))));
    // Nor read: that is told when the window opens.
    nvtest::expectPrompt(Kind::Error, QStringLiteral("Dosya açılamadı"));
    TFHelp *w = show(QStringLiteral("FKILIT"));
    ASSERT_TRUE(w);
    nvtest::expectPrompt(Kind::Error, QStringLiteral("Dosya yazılamadı"));
    // Close tries to write the notes, reports the failure and keeps the window open.
    w->BtnKapat->click();
    EXPECT_TRUE(w->isVisible());
    // Kaydet asks first and then fails the same way.
    nvtest::expectPrompt(Kind::Question, QStringLiteral("Değişiklikler Kaydedilecektir"), Answer::Yes);
    nvtest::expectPrompt(Kind::Error, QStringLiteral("Dosya yazılamadı"));
    w->Kaydet1->trigger();
}

TEST_F(HelpWindow, AHelpFileThatIsRefusedIsToldAndTheWindowOpensReadOnlyWithItsNotes)
{
    // A folder in place of the help file is refused with an error, while the notes file next to it
    // still loads.
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("Help/FKLASOR"))));
    home.writeFile(QStringLiteral("Help/FKLASOREk"), "kendi notum");
    nvtest::expectPrompt(Kind::Error, QStringLiteral("normal bir dosya değil"));
    TFHelp *w = show(QStringLiteral("FKLASOR"));
    ASSERT_TRUE(w);
    nvtest::verifyScriptsDone();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->HelpText->toPlainText().isEmpty());
    EXPECT_TRUE(w->HelpText->isReadOnly());
    EXPECT_EQ(w->KullaniciText->toPlainText(), QStringLiteral("kendi notum"));
    EXPECT_FALSE(w->KullaniciText->document()->isModified());
}

TEST_F(HelpWindow, AnRtfHelpFileShowsItsText)
{
    // The RTF holds a font table, a generator group, code-page escapes, a Unicode escape, a tab
    // and escaped braces; the expected text shows which of these become text.
    home.writeFile(QStringLiteral("Help/FRTF"),
                   "{\\rtf1\\ansi\\ansicpg1254{\\fonttbl{\\f0\\fswiss Arial;}}"
                   "{\\*\\generator Msftedit;}\\f0\\fs20 Merhaba \\'fe\\'fd\\'dd\\par "
                   "ikinci\\tab sat\\u305?r \\{x\\}\\par}");
    TFHelp *w = show(QStringLiteral("FRTF"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->HelpText->toPlainText(), QStringLiteral("Merhaba şıİ\nikinci\tsatır {x}"));
}

TEST(RtfReader, ControlWordsGroupsAndEscapesBecomeText)
{
    const std::pair<const char *, const char *> cases[] = {
        {"{\\rtf1 d\\'fc\\'f0me}", "düğme"},
        {"{\\rtf1\\uc2 a\\u351\\'3f\\'3fb}", "aşb"},
        {"{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}x\\line y}", "x\ny"},
        {"{\\rtf1 a{\\*\\unknown gizli}b\\\\c}", "ab\\c"},
        {"{\\rtf1 yar\\'fdm", "yarım"},
    };
    for (const auto &[rtf, text] : cases)
        EXPECT_EQ(RtfToText(QByteArray(rtf)), QString::fromUtf8(text)) << rtf;
}

} // namespace
