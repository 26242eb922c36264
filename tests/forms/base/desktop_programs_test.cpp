// Starting the editor and the calculator: programs with their arguments, recorded, never run.
#include "nvtest.h"

#include "forms/base/desktop_programs.h"

using namespace nv::forms;

namespace {

// The name holds spaces, a semicolon, $(...) and quotes. Each test expects it to arrive as one
// unchanged argument, not split or read by a shell.
const QString kOddName = QStringLiteral("/tmp/Gece Raporu; rm -rf x $(id) 'a'.txt");

TEST(DesktopPrograms, OpenInNotepadHandsTheFileOnAsOneArgument)
{
    nvtest::TempHome home;
    // With no editor entry in Deployment.ini the file goes to xdg-open. Once the entry is written,
    // the second call starts the set editor, as the two recorded starts show.
    OpenInNotepad(kOddName);
    home.writeFile("Deployment.ini", "[Programs]\nEditor=/usr/bin/mousepad\n");
    OpenInNotepad(kOddName);
    const auto &started = nvtest::startedPrograms();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].program, "xdg-open");
    EXPECT_EQ(started[0].arguments, QStringList{kOddName});
    EXPECT_EQ(started[1].program, "/usr/bin/mousepad");
    EXPECT_EQ(started[1].arguments, QStringList{kOddName});
    // Neither path is expected to show a prompt.
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST(DesktopPrograms, OpenDocumentStartsTheOpenerInItsWorkingFolder)
{
    nvtest::TempHome home;
    OpenDocument(kOddName, QStringLiteral("/tmp/Dış Aktarım"));
    // When no working folder is given, the recorded start has an empty one.
    OpenDocument(QStringLiteral("mailto:a@b.c"));
    const auto &started = nvtest::startedPrograms();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].program, "xdg-open");
    EXPECT_EQ(started[0].arguments, QStringList{kOddName});
    EXPECT_EQ(started[0].workingFolder, "/tmp/Dış Aktarım");
    EXPECT_EQ(started[1].arguments, QStringList{"mailto:a@b.c"});
    EXPECT_TRUE(started[1].workingFolder.isEmpty());
}

TEST(DesktopPrograms, RunCalculatorStartsTheSetProgramOrSaysThereIsNone)
{
    nvtest::TempHome home;
    // The expectation is set before the call. With no Calculator entry nothing starts, and an
    // information prompt naming the calculator is shown instead.
    nvtest::expectPrompt(nv::prompt::Kind::Information, "Hesap makinesi");
    RunCalculator();
    EXPECT_TRUE(nvtest::startedPrograms().empty());

    home.writeFile("Deployment.ini", "[Programs]\nCalculator=gnome-calculator\n");
    RunCalculator();
    ASSERT_EQ(nvtest::startedPrograms().size(), 1u);
    EXPECT_EQ(nvtest::startedPrograms()[0].program, "gnome-calculator");
    EXPECT_TRUE(nvtest::startedPrograms()[0].arguments.isEmpty());
}

TEST(DesktopPrograms, AProgramThatDoesNotStartIsSaid)
{
    nvtest::TempHome home;
    home.writeFile("Deployment.ini", "[Programs]\nCalculator=no-such-calculator\n");
    // The StartProgram request is cancelled, so the program counts as not started. The handler
    // then expects a warning whose text names the program.
    nv::prompt::ScopedHandler h([](const nv::prompt::Request &r) {
        if (r.kind == nv::prompt::Kind::StartProgram)
            return nv::prompt::Answer::Cancel;
        EXPECT_EQ(r.kind, nv::prompt::Kind::Warning);
        EXPECT_TRUE(r.text.contains("no-such-calculator")) << r.text.toStdString();
        return nv::prompt::Answer::Ok;
    });
    RunCalculator();
}

} // namespace
