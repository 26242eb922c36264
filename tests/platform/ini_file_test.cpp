#include "nvtest.h"
#include "platform/ini/ini_file.h"

#include <QFile>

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
