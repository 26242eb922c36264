// Option lists of combo boxes from the folder OPT of a program folder of its own.
#include "nvtest.h"
#include "qt_print.h"

#include "forms/base/option_files.h"
#include "platform/text/codec.h"

#include <QComboBox>
#include <QFile>

using nv::forms::LoadComboItemsFromFile;

namespace {

QStringList itemsOf(const QComboBox &c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

// The object name cbOdaTipi is the file name used when LoadComboItemsFromFile is given none.
// TempHome supplies the program folder the files are read from and written to.
class OptionFiles : public ::testing::Test
{
protected:
    OptionFiles() { combo.setObjectName("cbOdaTipi"); }
    nvtest::TempHome home;
    QComboBox combo;
};

TEST_F(OptionFiles, AFileOnlyInTheProgramFolderIsCopiedIntoOptAndLoaded)
{
    // Both CRLF and LF end a line. The blank line stays as an empty item, and the final newline
    // adds none.
    home.writeFile("Odalar.txt", "101\r\n102 Deniz\r\n\r\n103\n");
    LoadComboItemsFromFile(&combo, "Odalar");
    EXPECT_EQ(itemsOf(combo), (QStringList{"101", "102 Deniz", "", "103"}));
    // The copy in OPT is byte for byte the same as the program folder's file.
    EXPECT_EQ(home.readFile("OPT/Odalar.txt"), "101\r\n102 Deniz\r\n\r\n103\n");
}

TEST_F(OptionFiles, AFileInTheCodePageIsReadAndTheNameFoundWhateverItsCase)
{
    // The file is written in code page 1254 under an all-capitals name, so both decoding and the
    // case-blind name match are tested. The earlier "eski" item is replaced.
    home.writeFile("OPT/CBODATIPI.TXT",
                   nv::codec::encode(QString::fromUtf8("Çift Kişilik\r\nŞezlonglu\r\n"), 1254));
    combo.addItems({"eski"});
    LoadComboItemsFromFile(&combo);
    EXPECT_EQ(itemsOf(combo),
              (QStringList{QString::fromUtf8("Çift Kişilik"), QString::fromUtf8("Şezlonglu")}));
}

TEST_F(OptionFiles, WithoutAFileTheCurrentListIsWritten)
{
    combo.addItems({"Tek", QString::fromUtf8("Çift")});
    // No file exists yet, so the current items are saved into OPT as UTF-8 lines ending in CRLF.
    LoadComboItemsFromFile(&combo, "Tipler.txt");
    EXPECT_EQ(itemsOf(combo), (QStringList{"Tek", QString::fromUtf8("Çift")}));
    EXPECT_EQ(home.readFile("OPT/Tipler.txt"), QString::fromUtf8("Tek\r\nÇift\r\n").toUtf8());

    QComboBox other;
    // The name is given without ".txt" here, yet it finds the file the first call wrote.
    LoadComboItemsFromFile(&other, "Tipler");
    EXPECT_EQ(itemsOf(other), itemsOf(combo));
}

} // namespace
