// Names from data that become file names in the program folder.
#include "platform/app_folder.h"

#include <gtest/gtest.h>

TEST(PlainFileNameTest, OnlyANameWithoutFolderPartsIsPlain)
{
    // Plain means a single name. Empty, "." and "..", either slash, a drive prefix such as "C:"
    // and a control character all fail. A name that only starts with "..", or one with non-ASCII
    // letters, passes.
    const struct
    {
        const char *name;
        bool plain;
    } cases[] = {{"Firma A", true}, {"firma.2024", true}, {"..x", true},   {"Şirket", true},
                 {"", false},       {".", false},         {"..", false},   {"a/b", false},
                 {"../b", false},   {"a\\b", false},      {"C:a", false},  {"a\tb", false},
                 {"/etc/passwd", false}};
    for (const auto &c : cases)
        EXPECT_EQ(nv::isPlainFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
}
