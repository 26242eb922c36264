// The report files of the dispatcher: the extension swap, the language copies and the refresh
// from the maker's server through the transfer hook, on both back ends.
#include "nvtest.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "output/values/output_state.h"
#include "output/layout/report_files.h"
#include "platform/db/connection.h"
#include "platform/error.h"

#include <QFile>
#include <QFileInfo>

using namespace nv::output;

namespace {

// Each case shows how ReplaceFileExtSql builds its result: the whole name is upper-cased, the part
// from the last dot on is replaced by the extension (also upper-cased), and a name with no dot
// gets no extension at all, so "abc" with ".X" stays "ABC". A trailing dot counts as an empty
// extension, so "x." becomes "X.FR3".
TEST(ReplaceFileExtSql, ReplacesTheLastExtensionInUpperCase)
{
    const struct
    {
        const char *name, *ext, *expected;
    } cases[] = {
        {"a.b.c", ".FR3", "A.B.FR3"},
        {"abc", ".X", "ABC"},
        {"rapor.lst", ".fr3", "RAPOR.FR3"},
        {"x.", ".FR3", "X.FR3"},
        // A quote went to the database as SQL text before; here it is a letter like any other.
        {"o'brien.lst", ".FR3", "O'BRIEN.FR3"},
    };
    // Streaming the input name after the check names the failing case in the test output.
    for (const auto &c : cases)
        EXPECT_EQ(ReplaceFileExtSql(QString::fromUtf8(c.name), QString::fromUtf8(c.ext)),
                  QString::fromUtf8(c.expected))
            << c.name;
}

// With no hook installed, each of the three transfer wrappers returns false. Once hooks are
// installed, they receive their arguments unchanged and their result comes back as is, so the
// upload hook's false is returned as false.
TEST(TransferHooks, AnEmptyHookBringsNothingAndSaysNothing)
{
    // The hooks live in the shared outputState(), so anything an earlier test left there is
    // cleared first.
    resetOutputState();
    EXPECT_FALSE(FtpdenDosyaIndir("FR3\\A.FR3", ""));
    EXPECT_FALSE(FtpyeDosyaYukle("FR3\\A.FR3", ""));
    EXPECT_FALSE(FtpdenDizinIndir("FR3", "FR3"));
    QStringList calls;
    auto &t = outputState().transfer;
    // The lambdas capture the local list by reference, so they must not outlive this test; the
    // reset at the end removes them.
    t.FtpdenDosyaIndir = [&](const QString &f, const QString &d) {
        calls << "in " + f + " " + d;
        return true;
    };
    t.FtpyeDosyaYukle = [&](const QString &f, const QString &d) {
        calls << "out " + f + " " + d;
        return false;
    };
    t.FtpdenDizinIndir = [&](const QString &r, const QString &l) {
        calls << "dir " + r + " " + l;
        return true;
    };
    // A semicolon list of files goes to the hook as one string; the wrapper does not split it.
    EXPECT_TRUE(FtpdenDosyaIndir("RPR\\A.RPR;FR3\\A.FR3", "RPR"));
    EXPECT_FALSE(FtpyeDosyaYukle("RPR\\A.RPR", ""));
    EXPECT_TRUE(FtpdenDizinIndir("Tsr", "Tsr"));
    // The upload got an empty folder, which is why its record ends in a trailing space.
    EXPECT_EQ(calls, QStringList({"in RPR\\A.RPR;FR3\\A.FR3 RPR", "out RPR\\A.RPR ",
                                  "dir Tsr Tsr"}));
    resetOutputState();
}

// Each test starts from reset values with translation on, so the language code alone decides the
// target folder.
class LocalizedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nv::core::resetValues();
        nv::core::gv().TranslationOn = true;
    }
    void TearDown() override { nv::core::resetValues(); }
    QString text(const QString &relative) const
    {
        return QFile::exists(home.file(relative)) ? QString::fromUtf8(home.readFile(relative))
                                                  : QStringLiteral("<none>");
    }
    nvtest::TempHome home;
};

// With language "de", the copy into FR3_de comes from FR3_en when that folder holds the file,
// otherwise from the plain FR3. "EN" and "En" both land in FR3_en, so the language code is
// lower-cased in the folder name.
TEST_F(LocalizedFiles, TheCopyComesFromTheEnglishFolderThenThePlainOne)
{
    const struct
    {
        const char *language;
        bool english; // FR3_en holds the file
        const char *target;
        const char *expected;
    } cases[] = {
        {"de", true, "FR3_de/A.FR3", "english"},
        {"de", false, "FR3_de/A.FR3", "plain"},
        {"EN", false, "FR3_en/A.FR3", "plain"},
        {"En", false, "FR3_en/A.FR3", "plain"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Each case gets its own fresh folder, so a copy made by an earlier case cannot count as
        // an existing file here.
        nvtest::TempHome own;
        own.writeFile("FR3/A.FR3", "plain");
        if (c.english)
            own.writeFile("FR3_en/A.FR3", "english");
        nv::core::gv().LanguageCode = QString::fromUtf8(c.language);
        CopyLocalizedFile("A.FR3", "FR3");
        EXPECT_EQ(QString::fromUtf8(own.readFile(c.target)), QString::fromUtf8(c.expected));
    }
}

TEST_F(LocalizedFiles, AFileThereStaysAndATurkishSessionCopiesNothing)
{
    home.writeFile("FR3/A.FR3", "plain");
    home.writeFile("FR3_de/A.FR3", "own");
    nv::core::gv().LanguageCode = "de";
    // FR3_de/A.FR3 already exists, so it is kept rather than overwritten with FR3's "plain". The
    // folder is given with a trailing backslash and is still accepted.
    CopyLocalizedFile("A.FR3", "FR3\\");
    EXPECT_EQ(text("FR3_de/A.FR3"), "own");
    // No source: nothing, and the language folder is there.
    CopyLocalizedFile("B.FR3", "FR3");
    EXPECT_EQ(text("FR3_de/B.FR3"), "<none>");
    // The language folder is made even when no source file was there to copy.
    EXPECT_TRUE(QFileInfo(home.file("FR3_de")).isDir());

    // With translation off nothing is created, not even the language folder.
    nv::core::gv().TranslationOn = false;
    nv::core::gv().LanguageCode = "fr";
    CopyLocalizedFile("A.FR3", "FR3");
    EXPECT_FALSE(QFileInfo::exists(home.file("FR3_fr")));
}

// Every case must throw nv::Error: parent references with either slash, an absolute folder, an
// empty file or folder name, and a language code that holds path parts.
TEST_F(LocalizedFiles, NamesOutsideTheProgramFolderAreRefused)
{
    home.writeFile("FR3/A.FR3", "plain");
    nv::core::gv().LanguageCode = "de";
    const struct
    {
        const char *file, *folder, *language;
    } cases[] = {
        {"..\\Database.ini", "FR3", "de"}, {"../A.FR3", "FR3", "de"}, {"A.FR3", "..", "de"},
        {"A.FR3", "FR3\\..\\..", "de"},    {"A.FR3", "/tmp", "de"},   {"A.FR3", "", "de"},
        {"", "FR3", "de"},                 {"A.FR3", "FR3", "x/../.."},
    };
    // SCOPED_TRACE joins file, folder and language so a failure names the case.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.folder + " " + c.language);
        nv::core::gv().LanguageCode = QString::fromUtf8(c.language);
        EXPECT_THROW(CopyLocalizedFile(QString::fromUtf8(c.file), QString::fromUtf8(c.folder)),
                     nv::Error);
    }
}

// The refresh on both back ends, the transfer hook recording its calls and, when told to,
// bringing the file.
class ReportRefresh : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        // If the base fixture skipped or failed, there is no database to work on, so no hook is
        // installed.
        if (IsSkipped() || HasFatalFailure())
            return;
        resetOutputState();
        // The hook records "files | folder" for each call. When bring is set, it replaces the
        // first list entry's file with the text "new", the way a real download would change the
        // file.
        outputState().transfer.FtpdenDosyaIndir = [this](const QString &files,
                                                         const QString &folder) {
            calls << files + " | " + folder;
            if (bring) {
                // The transfer puts a new file in place of the old one.
                QString path = files.section(u';', 0, 0);
                path.replace(u'\\', u'/');
                QFile::remove(home->file(path));
                home->writeFile(path, "new");
            }
            return true;
        };
    }
    void TearDown() override
    {
        // The hook captures this, so it must be removed before the fixture is destroyed.
        resetOutputState();
        nvtest::ModuleTest::TearDown();
    }
    // The stored version of the file, "<none>" without a row.
    QString stored(const QString &file) const
    {
        // Reads the CONFIG row in section 'Rapor Versiyon' whose key is the whole file string,
        // list or not.
        const QStringList v = nvtest::firstColumn(
            *nv::core::FSDM->DB,
            "SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR = 'Rapor Versiyon' AND KEYNAME = '" +
                file + "'");
        return v.isEmpty() ? QStringLiteral("<none>") : v.first();
    }
    void store(const QString &file, const QString &version)
    {
        // The write is followed by an uncache, so the next read by UpdateReportFromFtp sees this
        // version rather than a cached one.
        nv::core::WriteConfig("Rapor Versiyon", file, version);
        nv::core::UncacheConfigValue("Rapor Versiyon", file);
    }

    QStringList calls;
    bool bring = true;
};

TEST_P(ReportRefresh, SwitchedOffOrUpToDateAsksNothing)
{
    home->writeFile("FR3/A.FR3", "old");
    // With automatic refresh switched off, the result is false even for B.FR3, which does not
    // exist.
    nv::core::WriteConfig("ftp", "Raporlari Otomatik ftp sitesinden guncelle", "0");
    nv::core::UncacheConfigValue("ftp", "Raporlari Otomatik ftp sitesinden guncelle");
    EXPECT_FALSE(UpdateReportFromFtp("B.FR3", "FR3", "1.0"));
    nv::core::WriteConfig("ftp", "Raporlari Otomatik ftp sitesinden guncelle", "1");
    nv::core::UncacheConfigValue("ftp", "Raporlari Otomatik ftp sitesinden guncelle");
    // The first read stores the wanted version: the file there is taken as that version.
    EXPECT_FALSE(UpdateReportFromFtp("A.FR3", "FR3", "1.0"));
    EXPECT_EQ(stored("A.FR3"), "1.0");
    // The stored version now equals the wanted one, so a folder given with a trailing backslash
    // also leads to no transfer.
    EXPECT_FALSE(UpdateReportFromFtp("A.FR3", "FR3\\", "1.0"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(home->readFile("FR3/A.FR3"), "old");
}

TEST_P(ReportRefresh, AMissingOrOutdatedFileIsFetchedAndItsVersionStored)
{
    // A.FR3 is missing, so a transfer is asked for. The file is prefixed with the folder and a
    // backslash, and the folder gets a trailing backslash. The version is stored only after the
    // file has arrived.
    EXPECT_TRUE(UpdateReportFromFtp("A.FR3", "FR3", "1.0"));
    EXPECT_EQ(calls, QStringList{"FR3\\A.FR3 | FR3\\"});
    EXPECT_EQ(home->readFile("FR3/A.FR3"), "new");
    EXPECT_EQ(stored("A.FR3"), "1.0");

    // No server configured: nothing tried.
    calls.clear();
    outputState().transfer.serverConfigured = [] { return false; };
    EXPECT_FALSE(UpdateReportFromFtp("E.FR3", "FR3", "1.0"));
    EXPECT_TRUE(calls.isEmpty());
    // An empty serverConfigured hook does not block the transfer: the rest of the test fetches
    // again.
    outputState().transfer.serverConfigured = {};

    calls.clear();
    home->writeFile("RPR/B.RPR", "old");
    // The stored 0.9 is lower than the wanted 1.0, so the file counts as outdated. The key is the
    // whole list.
    store("B.RPR;B.FR3", "0.9");
    // Of a list only the first entry is looked at; the list goes to the transfer whole.
    EXPECT_TRUE(UpdateReportFromFtp("B.RPR;B.FR3", "RPR", "1.0"));
    EXPECT_EQ(calls, QStringList{"RPR\\B.RPR;B.FR3 | RPR\\"});
    EXPECT_EQ(stored("B.RPR;B.FR3"), "1.0");
}

TEST_P(ReportRefresh, ADownloadThatBringsNothingKeepsTheVersion)
{
    bring = false;
    // The result is still true although nothing arrived. True means a transfer was tried, not that
    // it worked.
    EXPECT_TRUE(UpdateReportFromFtp("A.FR3", "FR3", "1.0"));
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(stored("A.FR3"), "<none>");
    // An outdated file left in place is not taken for the new version.
    home->writeFile("FR3/C.FR3", "old");
    store("C.FR3", "0.9");
    EXPECT_TRUE(UpdateReportFromFtp("C.FR3", "FR3", "1.0"));
    // The transfer ran but the file is still "old", so the stored version stays 0.9. The version
    // moves to 1.0 only once the file has really changed.
    EXPECT_EQ(stored("C.FR3"), "0.9");
    EXPECT_EQ(calls.size(), 2);
    bring = true;
    EXPECT_TRUE(UpdateReportFromFtp("C.FR3", "FR3", "1.0"));
    EXPECT_EQ(stored("C.FR3"), "1.0");
    // Without a transfer installed nothing comes and nothing is said.
    resetOutputState();
    // True again with no hook at all, which fits true meaning only that a refresh was needed.
    EXPECT_TRUE(UpdateReportFromFtp("D.FR3", "FR3", "1.0"));
    EXPECT_EQ(stored("D.FR3"), "<none>");
}

// Refused: a file name holding a path (even in a later list entry), a folder below or above the
// top level, and an absolute folder. Each throws nv::Error.
TEST_P(ReportRefresh, NamesFromLayoutsCannotLeaveTheProgramFolder)
{
    const struct
    {
        const char *file, *folder;
    } cases[] = {
        {"..\\Database.ini", "FR3"}, {"A.FR3;..\\..\\x", "FR3"}, {"A.FR3", "FR3\\sub"},
        {"A.FR3", ".."},             {"A.FR3", "/etc"},          {"A/B.FR3", "FR3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.folder);
        EXPECT_THROW(UpdateReportFromFtp(QString::fromUtf8(c.file), QString::fromUtf8(c.folder),
                                         "1.0"),
                     nv::Error);
    }
    // No case reached the hook, so the names are checked before any transfer starts.
    EXPECT_TRUE(calls.isEmpty());
}

// Every ReportRefresh test runs once per back end in nvtest::AllBackends, with the back end's name
// in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, ReportRefresh, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
