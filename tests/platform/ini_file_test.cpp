#include "nvtest.h"
#include "platform/ini/append_log.h"
#include "platform/ini/ini_file.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

using nv::ini::IniFile;

TEST(IniFile, SectionsAndKeysMatchWithoutCaseAndKeepOrder)
{
    nvtest::TempHome home;
    home.writeFile("a.ini", "; note\r\n[Alpha]\r\nZeta=1\r\nbeta = two \r\n[Gamma]\r\nk=v\r\n");
    IniFile ini(home.file("a.ini"));
    EXPECT_EQ(ini.readString("ALPHA", "BETA"), "two");
    EXPECT_EQ(ini.readString("gamma", "K"), "v");
    EXPECT_FALSE(ini.value("alpha", "missing").has_value());
    ini.writeString("alpha", "New", "x");
    ini.writeString("Delta", "d", "4");
    ASSERT_TRUE(ini.flush());
    EXPECT_EQ(home.readFile("a.ini"),
              "; note\r\n[Alpha]\r\nZeta=1\r\nbeta=two\r\nNew=x\r\n[Gamma]\r\nk=v\r\n[Delta]\r\nd=4\r\n");
    EXPECT_EQ(IniFile(home.file("a.ini")).keys("ALPHA"), QStringList({"Zeta", "beta", "New"}));
}

TEST(IniFile, EmptyValueIsNotMissing)
{
    nvtest::TempHome home;
    home.writeFile("b.ini", "[S]\nkey=\n");
    IniFile ini(home.file("b.ini"));
    ASSERT_TRUE(ini.value("S", "key").has_value());
    EXPECT_EQ(*ini.value("S", "key"), "");
    EXPECT_EQ(ini.readString("S", "key", "default"), "");
}

TEST(IniFile, Utf8AndOlderAnsiFilesReadTheSame)
{
    nvtest::TempHome home;
    const QString value = QString::fromUtf8("Veri Tabanı Dosyası Şüİ");
    home.writeFile("u.ini", ("[S]\nk=" + value + "\n").toUtf8());
    home.writeFile("w.ini", QByteArray("[S]\nk=") + QByteArray::fromHex("5665726920546162616efd20446f737961"));
    EXPECT_EQ(IniFile(home.file("u.ini")).readString("S", "k"), value);
    EXPECT_EQ(IniFile(home.file("w.ini")).readString("S", "k"), QString::fromUtf8("Veri Tabanı Dosya"));
}

TEST(IniFile, AppendEntryKeepsEveryLineOnOneLine)
{
    nvtest::TempHome home;
    const QString path = home.file("log.ini");
    ASSERT_TRUE(IniFile::appendEntry(path, "Liste", "k1", "first"));
    ASSERT_TRUE(IniFile::appendEntry(path, "Liste", "k2", "two\nlines"));
    ASSERT_TRUE(IniFile::appendEntry(path, "Liste", "k1", "again"));
    EXPECT_EQ(home.readFile("log.ini"), "[Liste]\r\nk1=first\r\nk2=two<LF>lines\r\nk1=again\r\n");
    // A file whose last section is another one gets the entry in its own section.
    home.writeFile("other.ini", "[Liste]\r\na=1\r\n[Other]\r\nb=2\r\n");
    ASSERT_TRUE(IniFile::appendEntry(home.file("other.ini"), "Liste", "c", "3"));
    IniFile other(home.file("other.ini"));
    EXPECT_EQ(other.keys("Liste"), QStringList({"a", "c"}));
}

TEST(AppendLog, KnowsItsKeysAndSeesWhatOthersWrote)
{
    nvtest::TempHome home;
    const QString path = home.file("gun.log");
    nv::ini::AppendLog &log = nv::ini::AppendLog::at(path);
    ASSERT_TRUE(log.append("Liste", "a", "1"));
    EXPECT_TRUE(log.refresh() && log.holds("liste", " A "));
    EXPECT_FALSE(log.refresh() && log.holds("Liste", "b"));
    // Another program adds a line, then one without its line break.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("b=2\r\nc=3");
    f.close();
    EXPECT_TRUE(log.refresh() && log.holds("Liste", "b"));
    EXPECT_TRUE(log.refresh() && log.holds("Liste", "c"));
    ASSERT_TRUE(log.append("Liste", "d", "4"));
    // A new section goes at the end; the earlier text stays as it was.
    ASSERT_TRUE(log.append("Ikinci", "e", "5"));
    EXPECT_EQ(home.readFile("gun.log"), "[Liste]\r\na=1\r\nb=2\r\nc=3\r\nd=4\r\n[Ikinci]\r\ne=5\r\n");
    // An entry of a section that is no longer the last one is put into it.
    ASSERT_TRUE(log.append("Liste", "f", "6"));
    IniFile ini(path);
    EXPECT_EQ(ini.keys("Liste"), QStringList({"a", "b", "c", "d", "f"}));
    EXPECT_EQ(ini.keys("Ikinci"), QStringList({"e"}));
    // The file replaced by a shorter one: its keys are those of the new file.
    home.writeFile("gun.log", "[Liste]\r\nz=9\r\n");
    EXPECT_FALSE(log.refresh() && log.holds("Liste", "a"));
    EXPECT_TRUE(log.refresh() && log.holds("Liste", "z"));
    QFile::remove(path);
    EXPECT_FALSE(log.refresh() && log.holds("Liste", "z"));
    ASSERT_TRUE(log.append("Liste", "y", "8"));
    EXPECT_EQ(home.readFile("gun.log"), "[Liste]\r\ny=8\r\n");
}

// Only the keys of the scope are kept; a scope below what the file holds (the clock went
// back) finds the keys already written, so no key is written twice.
TEST(AppendLog, KeepsTheKeysOfItsScopeAndFindsEarlierOnesWhenTheClockGoesBack)
{
    nvtest::TempHome home;
    const QString path = home.file("tarih.log");
    nv::ini::AppendLog &log = nv::ini::AppendLog::at(path);
    const auto write = [&](const QString &stamp, const QString &n) {
        log.setKeyScope("Liste", stamp);
        return log.refresh() && log.append("Liste", stamp + n, "x");
    };
    ASSERT_TRUE(write("16.12.2026 07:00:00 (", "10)"));
    ASSERT_TRUE(write("16.12.2026 07:00:01 (", "11)"));
    ASSERT_TRUE(write("16.12.2026 07:00:02 (", "12)"));
    struct Case
    {
        const char *stamp;
        const char *key;
        bool held;
    };
    for (const Case c : {Case{"16.12.2026 07:00:02 (", "16.12.2026 07:00:02 (12)", true},
                         Case{"16.12.2026 07:00:03 (", "16.12.2026 07:00:03 (12)", false},
                         Case{"16.12.2026 07:00:00 (", "16.12.2026 07:00:00 (10)", true},
                         Case{"16.12.2026 07:00:01 (", "16.12.2026 07:00:01 (11)", true},
                         Case{"16.12.2026 07:00:01 (", "16.12.2026 07:00:01 (12)", false}}) {
        log.setKeyScope("Liste", c.stamp);
        ASSERT_TRUE(log.refresh());
        EXPECT_EQ(log.holds("Liste", c.key), c.held) << c.key;
    }
    // A key outside the scope is looked up in the file.
    log.setKeyScope("Liste", "16.12.2026 07:00:05 (");
    EXPECT_TRUE(log.holds("Liste", "16.12.2026 07:00:00 (10)"));
    EXPECT_FALSE(log.holds("Liste", "16.12.2026 07:00:00 (11)"));
}

TEST(IniFile, OwnerOnlyFileIsNotReadableByOthers)
{
    nvtest::TempHome home;
    IniFile ini(home.file("Database.ini"));
    ini.writeString("SQL Server Params", "Pswd Encrypted", "123");
    ini.setOwnerOnly(true);
    ASSERT_TRUE(ini.flush());
    const auto perms = QFile::permissions(home.file("Database.ini"));
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST(IniFileText, ReadsAsTheFileReaderDoesWithOrWithoutTheMark)
{
    const QString body = QString::fromUtf8(
        "; yorum\r\n  [ Alan A ]  \r\n INDEX = 0x3 \r\nVisible=True\r\nAd = İsim = Soyad \r\n"
        "\r\n[B]\nTag=-12\nW=12px\nH=0x\nBig=99999999999\n");
    for (const QString &text : {body, QChar(0xFEFF) + body}) {
        const IniFile ini = IniFile::fromText(text);
        EXPECT_EQ(ini.sections(), QStringList({"Alan A", "B"}));
        EXPECT_EQ(ini.readInteger("alan a", "Index", -1), 3);
        EXPECT_EQ(ini.readString("Alan A", "ad"), QString::fromUtf8("İsim = Soyad"));
        EXPECT_FALSE(ini.value("Alan A", "; yorum").has_value());
        // "True" is no integer: the default stands, either way round.
        EXPECT_TRUE(ini.readBool("Alan A", "Visible", true));
        EXPECT_FALSE(ini.readBool("Alan A", "Visible", false));
        EXPECT_EQ(ini.readInteger("B", "Tag", 0), -12);
        EXPECT_TRUE(ini.readBool("B", "Tag", false));
        for (const char *key : {"W", "H", "Big", "Missing"})
            EXPECT_EQ(ini.readInteger("B", key, 7), 7) << key;
    }
}

// A text or file that starts with the mark more than once (a tool that adds one to a file that
// has one) reads its first section, and reads the same once written back.
TEST(IniFileText, MarksRepeatedAtTheStartAreSkippedAndTheTextWrittenBackReadsTheSame)
{
    const QString mark(QChar(0xFEFF));
    nvtest::TempHome home;
    home.writeFile("m.ini", QByteArray("\xEF\xBB\xBF").repeated(3) + "[S]\r\nk=1\r\n");
    IniFile file(home.file("m.ini"));
    for (IniFile ini : {IniFile::fromText(mark + mark + "[S]\r\nk=1\r\n"), file}) {
        EXPECT_EQ(ini.sections(), QStringList{"S"});
        EXPECT_EQ(ini.readString("S", "k"), "1");
        const IniFile back = IniFile::fromText(ini.text());
        EXPECT_EQ(back.sections(), QStringList{"S"});
        EXPECT_EQ(back.readString("S", "k"), "1");
    }
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(IniFile(home.file("m.ini")).sections(), QStringList{"S"});
}

TEST(IniFileText, WritesSectionsEachFollowedByAnEmptyLineAndKeepsBreaksOnOneLine)
{
    IniFile ini = IniFile::fromText({});
    ini.setBlankLineAfterSections(true);
    ini.writeString("ADI", "Index", "0");
    ini.writeString("ADI", "DefaultValue1", IniFile::oneLine("iki\r\nsatır"));
    ini.writeString("TUTAR", "Index", "1");
    EXPECT_EQ(ini.text(), QString::fromUtf8("[ADI]\r\nIndex=0\r\nDefaultValue1=iki<CR><LF>satır\r\n"
                                            "\r\n[TUTAR]\r\nIndex=1\r\n\r\n"));
    const IniFile back = IniFile::fromText(ini.text());
    EXPECT_EQ(back.keys("ADI"), QStringList({"Index", "DefaultValue1"}));
    EXPECT_EQ(IniFile::multiLine(back.readString("ADI", "DefaultValue1")),
              QString::fromUtf8("iki\r\nsatır"));
    // A text has no file to write.
    EXPECT_FALSE(IniFile::fromText({}).flush());
}

// A full disk (here the file-size limit) cuts an append: it fails, and once there is room
// again the next entry starts on a line of its own.
TEST(AppendLog, AnAppendThatDoesNotFitFailsAndLeavesEveryLineWhole)
{
    nvtest::TempHome home;
    const QString path = home.file("dolu.cincout");
    nv::ini::AppendLog &log = nv::ini::AppendLog::at(path);
    ASSERT_TRUE(log.append("Liste", "k1", "first"));
    const qint64 size = QFileInfo(path).size();

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = saved;
    full.rlim_cur = rlim_t(size + 6); // room for a few bytes of the next entry only
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    const bool written = log.append("Liste", "k2", "a line that does not fit");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);

    ASSERT_TRUE(log.append("Liste", "k3", "third"));
    EXPECT_EQ(home.readFile("dolu.cincout"), "[Liste]\r\nk1=first\r\nk3=third\r\n");
    EXPECT_EQ(IniFile(path).keys("Liste"), QStringList({"k1", "k3"}));
}
