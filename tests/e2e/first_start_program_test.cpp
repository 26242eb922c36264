// The program's first start from an empty program folder: a stop signal while the database
// choice waits for an answer ends the program, and no link starts.
#include "link_fixture.h"
#include "nvtest.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>

namespace {

using e2e::Program;

TEST(FirstStartProgramStop, AStopSignalWhileTheChoiceIsOpenEndsTheProgram)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        nvtest::TempHome home;
        QProcessEnvironment env;
        env.insert(QStringLiteral("SANTRAL_HOME"), home.path());
        Program p;
        ASSERT_TRUE(p.start(env));
        // The connection parameters are written with their defaults just before the choice
        // opens; it then waits, offscreen, for an answer that never comes.
        ASSERT_TRUE(nvtest::waitFor([&] { return QFileInfo::exists(home.file("Database.Ini")); },
                                    60000))
            << p.errors().toStdString();
        QTest::qWait(500);
        ASSERT_TRUE(p.running()) << p.errors().toStdString();
        p.signal(signal);
        // Five seconds on a quiet machine; the room is for a loaded one.
        ASSERT_TRUE(p.waitFinished(20000)) << p.errors().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        // No link: no day file, no lock of the program folder.
        EXPECT_TRUE(QDir(home.file("Actions")).entryList({"*.cincout"}).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(home.file("Santral.lck")));
    }
}

} // namespace
