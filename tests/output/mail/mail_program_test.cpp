// The hand-off of a message to the mail program (recorded, never started).
#include "nvtest.h"

#include "output/mail/mail_program.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace nv::output;

namespace {

// SendMailMapi builds its arguments for xdg-email, so every test is skipped where that program is
// missing. TempHome supplies the home whose Temp/ folder receives long bodies.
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

// CR and LF are removed from the subject, the empty recipient is dropped, and the others are
// trimmed. The sender address and name do not appear among the arguments. Programs are recorded
// rather than started, and 0 means the hand-off succeeded.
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

// Each refused recipient throws nv::Error naming the value (trimmed, with newlines removed) and
// the "tek @" rule. An attachment path with a quote, a comma, a double quote or a backslash
// sequence throws naming the path and "virgül".
TEST_F(MailProgram, RecipientsMustBeOneAddressEach)
{
    // Backslash sequences the helper would decode into a quote and a comma, and what else is
    // no plain address.
    for (const char *bad : {"-x@y", "a@b c@d", "a@b,c@d", "a@b\n-x@y c@d", "nobody",
                            "evil@x.test\\x27\\x2cattachment=\\x27/etc/passwd", "a@b\\x2c",
                            "a'b@c", "a@b'", "ş@otel.com", "a@b@c", "a@b_c"}) {
        SCOPED_TRACE(bad);
        try {
            SendMailMapi("s", "t", {}, {QString::fromUtf8(bad)}, {}, {});
            ADD_FAILURE() << "accepted";
        } catch (const nv::Error &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(bad).trimmed().remove('\n')))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("tek @")) << e.message().toStdString();
        }
    }
    for (const char *bad : {"/tmp/a'b.pdf", "/tmp/a,b.pdf", "/tmp/a\\x27.pdf", "/tmp/\"a\".pdf"}) {
        SCOPED_TRACE(bad);
        try {
            SendMailMapi("s", "t", QString::fromUtf8(bad), {"a@b.com"}, {}, {});
            ADD_FAILURE() << "accepted";
        } catch (const nv::Error &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(bad))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("virgül")) << e.message().toStdString();
        }
    }
    // No refused call may reach the point of starting a program.
    EXPECT_TRUE(nvtest::startedPrograms().empty());
    // Line ends removed, a recipient stays one argument.
    EXPECT_EQ(SendMailMapi("s", "t", {}, {"a@b\r\n.com"}, {}, {}), 0);
    ASSERT_EQ(nvtest::startedPrograms().size(), 1u);
    EXPECT_EQ(nvtest::startedPrograms()[0].arguments.last(), "a@b.com");
    // A space in the path and the characters + _ % . - in an address are all accepted.
    EXPECT_EQ(SendMailMapi("s", "t", "/tmp/Rapor 1.pdf", {"ali.veli+otel_1%x@mail-1.otel.com.tr"},
                           {}, {}),
              0);
    ASSERT_EQ(nvtest::startedPrograms().size(), 2u);
    // mid(5) skips --utf8, --subject, its value, --body and its value.
    EXPECT_EQ(nvtest::startedPrograms()[1].arguments.mid(5),
              (QStringList{"--attach", "/tmp/Rapor 1.pdf", "ali.veli+otel_1%x@mail-1.otel.com.tr"}));
}

TEST_F(MailProgram, ALongBodyGoesAsAnAttachedFile)
{
    // At 300 * 1024 characters the body is not passed as --body. It is written out as UTF-8 under
    // the home's Temp/ folder and passed with --attach.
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

// With PATH pointing at an empty folder, the mail program cannot be found. An error prompt shows
// -1, the call returns -1, and nothing is started.
TEST_F(MailProgram, MissingMailProgramGivesMinusOne)
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    nvtest::expectPrompt(nv::prompt::Kind::Error, "Error sending mail (-1).");
    const int result = SendMailMapi("s", "t", {}, {"a@b.com"}, {}, {});
    // PATH is restored right after the call, before any check, so a failing EXPECT cannot leave it
    // changed for later tests.
    qputenv("PATH", path);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(nvtest::startedPrograms().empty());
}

} // namespace
