// Deployment.ini read once: a change to the file or its folder is told by the watcher and read
// then; until then no value reads the file again.
#include "nvtest.h"
#include "platform/deployment.h"
#include "watchdog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <gtest/gtest.h>

namespace {

QString ansi()
{
    return nv::deploymentValue(QStringLiteral("Codepages"), QStringLiteral("Ansi"));
}

// The value, or the message of the refusal.
QString ansiOrRefusal()
{
    try {
        return ansi();
    } catch (const nv::Error &e) {
        return e.message();
    }
}

// Written behind the program's back: only the watcher can tell it.
void put(const QString &path, const QByteArray &text)
{
    QSaveFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    ASSERT_TRUE(f.commit());
}

// The value once events were handled, waiting at most 20 s for it to become `expected`.
QString seenWithin(const QString &expected)
{
    QDeadlineTimer deadline(20000);
    QString value = ansiOrRefusal();
    while (value != expected && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        value = ansiOrRefusal();
    }
    return value;
}

TEST(DeploymentFile, AChangeIsReadWhenTheWatcherTellsOfItAndNotBefore)
{
    nvtest::TempHome home;
    QCoreApplication::processEvents();
    EXPECT_EQ(ansi(), QString());
    struct Step {
        const char *what;
        const char *file; // below the program folder; nullptr: remove the file
        QByteArray text;
        const char *seen;
    } steps[] = {
        // Made later under another spelling: the folder's watch tells of it.
        {"made", "DEPLOYMENT.INI", "[Codepages]\r\nAnsi=1252\r\n", "1252"},
        {"changed in place", "DEPLOYMENT.INI", "[Codepages]\r\nAnsi=1250\r\n", "1250"},
        {"removed", nullptr, {}, ""},
        {"made again", "Deployment.ini", "[codepages]\r\nansi=1254\r\n", "1254"},
    };
    QString current = ansi();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        const QDir dir(home.path());
        if (s.file) {
            if (QByteArray(s.what) == "changed in place") {
                QFile f(home.file(s.file));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(s.text);
            } else {
                put(home.file(s.file), s.text);
            }
        } else {
            for (const QString &name : dir.entryList({"deployment.ini"}, QDir::Files))
                ASSERT_TRUE(QFile::remove(home.file(name)));
        }
        // No value reads the file before the change is told.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(ansi(), current);
        current = QString::fromLatin1(s.seen);
        EXPECT_EQ(seenWithin(current), current);
    }
}

// Tests give each case a program folder of their own and write the file through the test
// folder, reading it back at once.
TEST(DeploymentFile, AnotherProgramFolderOrAFileWrittenByTheTestIsReadAtOnce)
{
    nvtest::TempHome first;
    first.writeFile("Deployment.ini", "[Codepages]\r\nAnsi=1251\r\n");
    EXPECT_EQ(ansi(), "1251");
    {
        nvtest::TempHome second;
        EXPECT_EQ(ansi(), QString());
        second.writeFile("Deployment.ini", "[Codepages]\r\nAnsi=1253\r\n");
        EXPECT_EQ(ansi(), "1253");
    }
    EXPECT_EQ(ansi(), "1251");
    first.writeFile("Deployment.ini", "[Codepages]\r\nAnsi=1257\r\n");
    EXPECT_EQ(ansi(), "1257");
}

// An older Deployment.ini that is no UTF-8 is read in the default ANSI code page, not in the
// one it names (which would need the file read first).
TEST(DeploymentFile, AnOlderFileInTheAnsiCodePageIsReadInTheDefaultOne)
{
    nvtest::TempHome home;
    const nvtest::Watchdog watchdog("reading an ANSI Deployment.ini", std::chrono::seconds(30));
    home.writeFile("Deployment.ini",
                   "[Codepages]\r\nAnsi=1252\r\n[Instance]\r\nPassword=\xFE\xF0\xFD\r\n");
    EXPECT_EQ(ansi(), "1252");
    EXPECT_EQ(nv::deploymentValue("Instance", "Password"), QString::fromUtf8("şğı"));
}

// A Deployment.ini that is no file is refused, with its name, until it is one.
TEST(DeploymentFile, ARefusedFileIsToldUntilItChanges)
{
    nvtest::TempHome home;
    ASSERT_TRUE(QDir().mkpath(home.file("Deployment.ini")));
    nv::forgetDeployment();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(ansiOrRefusal().contains(home.file("Deployment.ini")))
            << ansiOrRefusal().toStdString();
    ASSERT_TRUE(QDir(home.file("Deployment.ini")).removeRecursively());
    put(home.file("Deployment.ini"), "[Codepages]\r\nAnsi=1254\r\n");
    EXPECT_EQ(seenWithin("1254"), "1254");
}

} // namespace
