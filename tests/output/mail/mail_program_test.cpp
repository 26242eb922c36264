// The hand-off of a message to the mail program (recorded, never started).
#include "nvtest.h"

#include "output/mail/mail_program.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace nv::output;

namespace {

class MailProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("xdg-email").isEmpty())
            GTEST_SKIP() << "xdg-email not installed";
    }
    nvtest::TempHome home;
};

TEST_F(MailProgram, ArgumentsForTwoRecipientsAndAFile)
{
    EXPECT_EQ(SendMailMapi("Oda Çıkış\r\nRaporu", "satir 1\nsatir 2", "/tmp/rapor.pdf",
                           {"a@otel.com", "", " b@otel.com "}, "ben@otel.com", "Ben"),
              0);
    ASSERT_EQ(nvtest::startedPrograms().size(), 1u);
    const auto &run = nvtest::startedPrograms()[0];
    EXPECT_EQ(run.program, QStandardPaths::findExecutable("xdg-email"));
    EXPECT_EQ(run.arguments,
              (QStringList{"--utf8", "--subject", "Oda ÇıkışRaporu", "--body", "satir 1\nsatir 2",
                           "--attach", "/tmp/rapor.pdf", "a@otel.com", "b@otel.com"}));
}

TEST_F(MailProgram, RecipientsMustBeOneAddressEach)
{
    for (const char *bad : {"-x@y", "a@b c@d", "a@b,c@d", "a@b\n-x@y c@d", "nobody"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SendMailMapi("s", "t", {}, {QString::fromUtf8(bad)}, {}, {}), std::exception);
    }
    EXPECT_TRUE(nvtest::startedPrograms().empty());
    // Line ends removed, a recipient stays one argument.
    EXPECT_EQ(SendMailMapi("s", "t", {}, {"a@b\r\n.com"}, {}, {}), 0);
    ASSERT_EQ(nvtest::startedPrograms().size(), 1u);
    EXPECT_EQ(nvtest::startedPrograms()[0].arguments.last(), "a@b.com");
}

TEST_F(MailProgram, ALongBodyGoesAsAnAttachedFile)
{
    const QString body(300 * 1024, u'ş');
    EXPECT_EQ(SendMailMapi("s", body, {}, {"a@b.com"}, {}, {}), 0);
    ASSERT_EQ(nvtest::startedPrograms().size(), 1u);
    const QStringList args = nvtest::startedPrograms()[0].arguments;
    EXPECT_FALSE(args.contains("--body"));
    const int at = args.indexOf("--attach");
    ASSERT_GE(at, 0);
    QFile f(args[at + 1]);
    EXPECT_TRUE(args[at + 1].startsWith(home.path() + "Temp/"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), body);
}

TEST_F(MailProgram, MissingMailProgramGivesMinusOne)
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    nvtest::expectPrompt(nv::prompt::Kind::Error, "Error sending mail (-1).");
    const int result = SendMailMapi("s", "t", {}, {"a@b.com"}, {}, {});
    qputenv("PATH", path);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(nvtest::startedPrograms().empty());
}

} // namespace
