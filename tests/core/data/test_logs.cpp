// The run log, the error log, the error policy and the message wrappers.
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "platform/text/translate.h"
#include "core/data/values.h"
#include "platform/ini/ini_file.h"
#include "platform/text/formats.h"
#include "nvtest.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <memory>

using namespace nv::core;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nvtest::Backend;

namespace {

// Splits the bytes, read as UTF-8, on CRLF only, so a bare LF stays inside its line. The empty
// piece after a final CRLF is dropped, so "a\r\nb\r\n" gives two lines, not three.
QStringList textLines(const QByteArray &data)
{
    QStringList lines = QString::fromUtf8(data).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every test starts and ends with values reset and caches empty, and TearDown also removes any
// translator a test set. This keeps settings, cached values and translation from leaking into the
// next test. Logs land beneath the temporary folder held in home.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetValues();
        ResetCaches();
    }
    void TearDown() override
    {
        setTranslator(nullptr);
        ResetCaches();
        resetValues();
    }
    nvtest::TempHome home;
};

// --- run log ---------------------------------------------------------------------------------

TEST_F(LogTest, RunLogFileNameLosesItsFolderAndSlashes)
{
    // Each case pairs a given name with the file expected in the Actions folder. Anything up to
    // the last backslash or drive colon goes, and each forward slash becomes a dot, so
    // "../../escape" turns into "......escape" and "/etc/passwd" into ".etc.passwd".
    struct Case
    {
        QString given, file;
    } cases[] = {
        {"14/12/2026", "14.12.2026"},
        {"C:\\Santral\\Logs\\14/12/2026", "14.12.2026"},
        {"Logs\\link 01/02/2027.Txt", "link 01.02.2027.Txt"},
        {"D:gunluk.log", "gunluk.log"},
        {"../../escape", "......escape"},
        {"/etc/passwd", ".etc.passwd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        AppendActionLog(c.given, "line of " + c.given);
        const QString path = home.file("Actions/" + c.file);
        ASSERT_TRUE(QFileInfo(path).isFile());
        // Each resulting file holds exactly one INI section, Liste, into which the entry went.
        EXPECT_EQ(nv::ini::IniFile(path).sections(), QStringList{"Liste"});
    }
    // Nothing was written outside the Actions folder.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"Actions"});
    // Six cases but five files: the first two names both reduce to "14.12.2026", so their entries
    // share one file.
    EXPECT_EQ(QDir(home.file("Actions")).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(LogTest, RunLogEntryHasDateTimeAndANumberAsKey)
{
    // One second of slack on each side, since the entry's stamp carries only whole seconds and the
    // clock may tick between the calls.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    AppendActionLog("gun.log", "ENQ gonderildi");
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const QStringList lines = textLines(home.readFile("Actions/gun.log"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "[Liste]");
    // An entry reads "dd.MM.yyyy HH:mm:ss (nn)=text", where the date, the time and a two-digit
    // number in brackets make up the key.
    static const QRegularExpression re(
        R"(^(\d\d\.\d\d\.\d{4}) (\d\d:\d\d:\d\d) \((\d\d)\)=ENQ gonderildi$)");
    const auto m = re.match(lines[1]);
    ASSERT_TRUE(m.hasMatch()) << lines[1].toStdString();
    const QDateTime stamp(nv::fmt::parseShortDate(m.captured(1)),
                          QTime::fromString(m.captured(2), "HH:mm:ss"));
    // The parsed stamp has no milliseconds, so the lower bound is cut down to its whole second
    // before comparing.
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, after);
    const int n = m.captured(3).toInt();
    // The number stays within 10 to 98, always two digits. That gives 89 numbers for each second,
    // which the suffix test below relies on.
    EXPECT_GE(n, 10);
    EXPECT_LE(n, 98);
}

TEST_F(LogTest, RunLogLinesWithTheSameKeyAreAllKept)
{
    // 300 entries written one after another can exceed the 89 numbers of one second. Keys must
    // still differ for no line to overwrite another, so the set of keys before '=' must reach 300.
    const int count = 300; // more lines in a second than there are numbers
    for (int i = 0; i < count; ++i)
        AppendActionLog("yogun.log", "satir " + QString::number(i));
    const QStringList lines = textLines(home.readFile("Actions/yogun.log"));
    ASSERT_EQ(lines.size(), count + 1);
    QSet<QString> keys;
    for (int i = 0; i < count; ++i) {
        const QString &l = lines[i + 1];
        const int eq = l.indexOf('=');
        ASSERT_GT(eq, 0);
        keys.insert(l.left(eq));
        EXPECT_EQ(l.mid(eq + 1), "satir " + QString::number(i));
    }
    EXPECT_EQ(keys.size(), count) << "every line has a key of its own";
}

TEST_F(LogTest, RunLogTakesASuffixWhenEveryNumberOfTheSecondIsTaken)
{
    // Every key of the next few seconds is already in the file.
    QByteArray text = "[Liste]\r\n";
    // Writes every key 10 to 98 for the current second and the four after it, 5 × 89 = 445 old
    // entries, so no plain number is free in whatever second the append lands.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 5; ++s) {
        const QDateTime t = now.addSecs(s);
        for (int n = 10; n <= 98; ++n)
            text += (nv::fmt::shortDate(t.date()) + ' ' + nv::fmt::longTime(t.time()) + " ("
                     + QString::number(n) + ")=old\r\n")
                        .toUtf8();
    }
    home.writeFile("Actions/dolu.log", text);
    AppendActionLog("dolu.log", "yeni");
    const QStringList lines = textLines(home.readFile("Actions/dolu.log"));
    // 445 old entries plus the header and the new line make 447. The new line reuses a taken key
    // with " #2" added before the '='.
    ASSERT_EQ(lines.size(), 5 * 89 + 2);
    static const QRegularExpression re(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d \(\d\d\) #2=yeni$)");
    EXPECT_TRUE(re.match(lines.last()).hasMatch()) << lines.last().toStdString();
}

TEST_F(LogTest, LineFeedsCannotBreakTheRunLog)
{
    // CR and LF inside a message are stored as the visible markers <CR> and <LF>. A message
    // holding "[Sahte]" on a line of its own therefore adds neither a section nor a key; the file
    // keeps one section and three lines.
    AppendActionLog("lf.log", "a\r\nb\n[Sahte]\nc=d");
    AppendActionLog("lf.log", "ikinci");
    const QStringList lines = textLines(home.readFile("Actions/lf.log"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].endsWith("=a<CR><LF>b<LF>[Sahte]<LF>c=d")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith("=ikinci"));
    EXPECT_EQ(nv::ini::IniFile(home.file("Actions/lf.log")).sections(), QStringList{"Liste"});
}

TEST_F(LogTest, RunLogAppendsAfterOtherContent)
{
    home.writeFile("Actions/eski.log", "[Liste]\r\n01.01.2020 10:00:00 (11)=eski");
    AppendActionLog("eski.log", "yeni");
    const QStringList lines = textLines(home.readFile("Actions/eski.log"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "01.01.2020 10:00:00 (11)=eski");
    EXPECT_TRUE(lines[2].endsWith("=yeni"));
}

TEST_F(LogTest, UnwritableRunLogIsSilent)
{
    // A folder named like the log makes opening the file fail, and an empty name is also tried.
    // Both calls return quietly, leave the folder as it was and show no prompt.
    QDir().mkpath(home.file("Actions/klasor.log")); // a folder where the file should be
    AppendActionLog("klasor.log", "kaybolur");
    AppendActionLog("", "adsiz");
    EXPECT_TRUE(QFileInfo(home.file("Actions/klasor.log")).isDir());
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

// --- error log -------------------------------------------------------------------------------

TEST_F(LogTest, ErrorLogEntryHasDateSectionAndTimeKey)
{
    // The error log is written here while FSDM is still null, so saving does not need it.
    ASSERT_EQ(FSDM, nullptr);
    const QDate today = QDate::currentDate();
    // The same two-line message is saved twice: the file gets one date section and two entries,
    // each with the inner LF kept as <LF>.
    SaveErrorLog("ilk hata\nikinci satir");
    SaveErrorLog("ilk hata\nikinci satir");
    const QByteArray data = home.readFile("Errors/ErrorLog.Txt");
    const QStringList lines = textLines(data);
    ASSERT_EQ(lines.size(), 3) << data.toStdString();
    // Around midnight the date may have moved on between the calls.
    EXPECT_TRUE(lines[0] == "[" + nv::fmt::shortDate(today) + "]"
                || lines[0] == "[" + nv::fmt::shortDate(today.addDays(1)) + "]");
    // The key is the time, " : " and an optional user part, empty here. The second of two messages
    // in one second may carry " #2", and the pattern accepts both forms.
    static const QRegularExpression re(R"(^\d\d:\d\d:\d\d : ?(#2)?=ilk hata<LF>ikinci satir$)");
    EXPECT_TRUE(re.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(re.match(lines[2]).hasMatch()) << lines[2].toStdString();
    // Distinct keys before '=' show the second entry did not replace the first.
    EXPECT_NE(lines[1].section('=', 0, 0).trimmed(), lines[2].section('=', 0, 0).trimmed())
        << "two messages of one second keep both";
}

TEST_F(LogTest, UnwritableErrorLogIsPutAsideAndAFreshOneStarted)
{
    // A folder in place of the file makes every write fail.
    QDir().mkpath(home.file("Errors/ErrorLog.Txt/x"));
    // A folder in the place of ErrorLog.Txt is moved aside under the name of today's date followed
    // by "ErrorLog.Txt". A fresh file is then started holding the message, and no prompt is shown.
    SaveErrorLog("mesaj");
    const QString aside = home.file("Errors/" + nv::fmt::shortDate(QDate::currentDate())
                                    + "ErrorLog.Txt");
    EXPECT_TRUE(QFileInfo(aside).isDir());
    ASSERT_TRUE(QFileInfo(home.file("Errors/ErrorLog.Txt")).isFile());
    EXPECT_TRUE(home.readFile("Errors/ErrorLog.Txt").contains("=mesaj"));
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

// --- message wrappers ------------------------------------------------------------------------

TEST_F(LogTest, BoxesGetTheUntranslatedTextTheBoxTranslates)
{
    // Only the box translates: a translation here would be looked up again as a Turkish text.
    setTranslator([](const QString &t) { return "TR[" + t + "]"; });
    // Information and Warning boxes are let through whatever their text. The three questions get
    // the queued answers Yes, No and Cancel, in that order.
    nvtest::allowPrompts(Kind::Information);
    nvtest::allowPrompts(Kind::Warning);
    nvtest::expectPrompt(Kind::Question, "", Answer::Yes);
    nvtest::expectPrompt(Kind::Question, "", Answer::No);
    nvtest::expectPrompt(Kind::Question, "", Answer::Cancel);
    // The translator wraps text in TR[...]. Recording "bilgi" rather than "TR[bilgi]" shows the
    // wrappers hand on the untranslated text.
    ShowMsg("bilgi");
    ShowWarning("uyari");
    EXPECT_TRUE(Confirm("emin misiniz"));
    EXPECT_FALSE(Confirm("emin misiniz"));
    EXPECT_FALSE(Confirm("emin misiniz")) << "a closed box is no Yes";
    const auto &shown = nvtest::shownPrompts();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].kind, Kind::Information);
    EXPECT_EQ(shown[0].text, "bilgi");
    EXPECT_EQ(shown[1].kind, Kind::Warning);
    EXPECT_EQ(shown[1].text, "uyari");
    EXPECT_EQ(shown[2].text, "emin misiniz");
    // Confirm's box offers no Cancel button and its text is not marked as formatted.
    EXPECT_FALSE(shown[2].canCancel);
    EXPECT_FALSE(shown[2].formatted);
}

TEST_F(LogTest, AskYesNoShowsTheTextAsGivenWithTheApplicationTitle)
{
    setTranslator([](const QString &t) { return "TR[" + t + "]"; });
    struct Case
    {
        Answer answer;
        bool result;
    } cases[] = {{Answer::Yes, true}, {Answer::No, false}, {Answer::Cancel, false}};
    // Each case installs a scoped handler that records the request and returns the case's answer,
    // so only Yes yields true. The request must be YesNoCancel with the application title and the
    // untranslated text.
    for (const auto &c : cases) {
        nv::prompt::Request seen;
        nv::prompt::ScopedHandler h([&](const nv::prompt::Request &r) {
            seen = r;
            return c.answer;
        });
        EXPECT_EQ(AskYesNo("Kaydedilsin mi?"), c.result);
        EXPECT_EQ(seen.kind, Kind::YesNoCancel);
        EXPECT_EQ(seen.text, "Kaydedilsin mi?");
        EXPECT_EQ(seen.title, nv::prompt::applicationTitle());
    }
}

TEST_F(LogTest, ErrorBoxesEndTheActionSilently)
{
    // Fallback text shown when no message, or an empty one, is given.
    const QString stopped = QString::fromUtf8("Program Akışı Durduruldu");
    // Markers are filled in one pass: an argument holding "%2" stays as it is, and a marker
    // without an argument, like %3, is left unfilled. An empty template shows the fallback even
    // when arguments are given.
    struct Case
    {
        std::function<void()> call;
        QString shown;
    } cases[] = {
        {[] { ShowError("hata"); }, "hata"},
        {[] { ShowErrorAndAbort(); }, stopped},
        {[] { ShowErrorAndAbort(""); }, stopped},
        {[] { ShowErrorAndAbort("dur"); }, "dur"},
        {[] { ShowErrorFmtAndAbort("", {"x"}); }, stopped},
        {[] { ShowErrorFmtAndAbort("%1 kaydi %2 tablosunda", {"5", "ODA"}); },
         "5 kaydi ODA tablosunda"},
        // An argument holding a marker is not filled again.
        {[] { ShowErrorFmtAndAbort("%1/%2", {"%2", "b"}); }, "%2/b"},
        {[] { ShowErrorFmtAndAbort("%1 %3", {"a"}); }, "a %3"},
    };
    // Per case the expected error is queued first. Then the call must throw nv::Abort, the last
    // prompt must carry exactly the expected text, and no queued prompt may be left over.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        nvtest::expectPrompt(Kind::Error, c.shown);
        EXPECT_THROW(c.call(), nv::Abort);
        ASSERT_FALSE(nvtest::shownPrompts().empty());
        EXPECT_EQ(nvtest::shownPrompts().back().text, c.shown);
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    }
}

TEST_F(LogTest, HandleErrorWithoutTheDataModuleShowsTheError)
{
    ASSERT_EQ(FSDM, nullptr);
    nvtest::expectPrompt(Kind::Error, "erken hata");
    // Without FSDM, HandleError shows the box and aborts, and it writes nothing to the error log.
    EXPECT_THROW(HandleError("erken hata"), nv::Abort);
    EXPECT_FALSE(QFileInfo::exists(home.file("Errors/ErrorLog.Txt")));
}

// --- the error policy on both back ends --------------------------------------------------------

class HandleErrorTest : public nvtest::ModuleTest
{
};

// Two switches in section "Error Handling" decide. With show on, or unset, there is a box and an
// Abort and nothing is logged. With show off, the message is logged when save is "1" or unset.
// Only "1" counts as on, so empty strings switch both off.
TEST_P(HandleErrorTest, TheTwoSwitchesDecide)
{
    struct Case
    {
        const char *show; // nullptr: not set, the default "1" holds
        const char *save;
        bool box, logged;
    } cases[] = {
        {nullptr, nullptr, true, false},
        {"1", "1", true, false},
        {"1", "0", true, false},
        {"0", "1", false, true},
        {"0", nullptr, false, true},
        {"0", "0", false, false},
        {"", "", false, false}, // only "1" counts as on
    };
    // A user is set so that a logged key carries it, checked below as " : OPR".
    FSDM->User = "OPR";
    int n = 0;
    for (const auto &c : cases) {
        // Numbered messages keep each case's entry apart, since the log file grows across the
        // loop.
        const QString message = "hata " + QString::number(++n);
        SCOPED_TRACE(message.toStdString());
        // Cache and the section's rows are cleared first, so one case's switches don't carry into
        // the next and unset switches fall back to their defaults.
        ClearConfigCache();
        database->exec({"DELETE FROM CONFIG WHERE SECTIONSTR='Error Handling'"});
        if (c.show)
            WriteConfig("Error Handling", "Error Mesajlarini Goster", c.show);
        if (c.save)
            WriteConfig("Error Handling", "Error Mesajlarini Kaydet", c.save);
        const size_t before = nvtest::shownPrompts().size();
        if (c.box) {
            nvtest::expectPrompt(Kind::Error, message);
            EXPECT_THROW(HandleError(message), nv::Abort);
        } else {
            EXPECT_NO_THROW(HandleError(message));
        }
        // Exactly one prompt more when a box is expected, none otherwise.
        EXPECT_EQ(nvtest::shownPrompts().size(), before + (c.box ? 1 : 0));
        const QByteArray log = home->readFile("Errors/ErrorLog.Txt");
        // Matching the '=' and the CRLF around the message keeps it from counting when it only
        // appears as part of a longer text.
        EXPECT_EQ(log.contains("=" + message.toUtf8() + "\r\n"), c.logged) << log.data();
        if (c.logged) {
            EXPECT_TRUE(log.contains(" : OPR")) << "the user is in the key";
        }
    }
}

// Runs every case once on each back end in nvtest::AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, HandleErrorTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
