// Reading template and report files: what is no regular file or too large is not read.
#include "nvtest.h"

#include "output/rpr_file.h"
#include "output/text_template_file.h"

#include <QFile>
#include <sys/stat.h>

using namespace nv::output;

namespace {

// These are the same six files as in the text-folder reader test. Here every case goes through
// both ReadTemplateFile and ReadRprLines, and both must agree. Each unreadable case, the missing
// file included, gives an empty optional.
TEST(TemplateFiles, OnlyRegularFilesOfTemplateSizeAreRead)
{
    nvtest::TempHome home;
    home.writeFile("Tsr/A.TSR", "\xEF\xBB\xBF" "bir\r\niki\n");
    QFile big(home.file("Tsr/BUYUK.TSR"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(MaxTemplateFileBytes + 1));
    big.close();
    QFile edge(home.file("Tsr/SINIR.TSR"));
    ASSERT_TRUE(edge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(edge.resize(MaxTemplateFileBytes));
    edge.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.file("Tsr/BORU.TSR")).constData(), 0600), 0);
    struct Case {
        const char *name;
        bool read;
    } cases[] = {
        {"Tsr/A.TSR", true},    {"Tsr/SINIR.TSR", true}, {"Tsr/BUYUK.TSR", false},
        {"Tsr/BORU.TSR", false}, {"Tsr", false},         {"Tsr/YOK.TSR", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadTemplateFile(home.file(c.name)).has_value(), c.read);
        EXPECT_EQ(ReadRprLines(home.file(c.name)).has_value(), c.read);
    }
    // The mark is dropped and both line ends are split, which leaves exactly two lines.
    EXPECT_EQ(ReadTemplateFile(home.file("Tsr/A.TSR")), (QStringList{"bir", "iki"}));
}

} // namespace
