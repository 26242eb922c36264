// Template files of the Tsr folder: code pages and byte-order marks, line ends, names found
// whatever their case, refused names and missing files, and the writer.
#include "nvtest.h"
#include "output/text/text_report.h"
#include "output/text/text_template_file.h"
#include "platform/error.h"
#include "platform/outside_file.h"
#include "platform/text/codec.h"
#include "qt_print.h"

#include <QFile>
#include <QStringEncoder>
#include <sys/stat.h>

using namespace nv::output;
using nv::prompt::Kind;

namespace
{

// Builds a TextReportRun with only the template name set, runs LoadTextTemplate on it and returns
// the lines it filled. Prompts and exceptions from the engine reach the caller, so the
// missing-file cases below call this inside EXPECT_THROW.
QStringList load(const QString &name)
{
    TextReportRun run;
    run.templateName = name;
    TextTemplateEngine(run).LoadTextTemplate();
    return run.lines;
}

// The WriteBom flag makes each Unicode file start with its byte-order mark. The reader must
// recognise the mark and drop it, or the first line would not compare equal.
QByteArray encoded(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder enc(encoding, QStringConverter::Flag::WriteBom);
    return enc.encode(text);
}

// The same text is written in three Unicode encodings and in code page 1254, which has no mark.
// For the ANSI case to pass, a file without a mark must be decoded as 1254.
TEST(TemplateFile, EncodingsAndLineEnds)
{
    nvtest::TempHome home;
    // The lines end in CRLF, LF, lone CR and CRLF in turn. The final CRLF only ends "Dört" and
    // must not add an empty fifth line.
    const QString text = QString::fromUtf8("Şube é\r\nİkinci ğ\nÜç\rDört\r\n");
    const QStringList lines = {QString::fromUtf8("Şube é"), QString::fromUtf8("İkinci ğ"),
                               QString::fromUtf8("Üç"), QString::fromUtf8("Dört")};
    struct Case {
        const char *file;
        QByteArray bytes;
    } cases[] = {
        {"ANSI.LST", nv::codec::encode(text, 1254)},
        {"UTF8.LST", encoded(text, QStringConverter::Utf8)},
        {"UTF16LE.LST", encoded(text, QStringConverter::Utf16LE)},
        {"UTF16BE.LST", encoded(text, QStringConverter::Utf16BE)},
    };
    // The code page file holds single bytes: Ş is 0xDE and é is 0xE9 in 1254.
    ASSERT_TRUE(cases[0].bytes.startsWith("\xDE"
                                          "ube \xE9"));
    // Every case is written under Tsr/ but loaded by its bare name, so the loader itself adds the
    // Tsr folder.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        home.writeFile(QStringLiteral("Tsr/") + c.file, c.bytes);
        EXPECT_EQ(load(c.file), lines);
    }
    // A last line without an end, and empty lines in between, are lines too.
    home.writeFile("Tsr/OPEN.LST", "a\r\n\r\n\nb");
    // Traced: "a" ends at the first CRLF, the second CRLF ends an empty line, the LF ends another,
    // and "b" has no end. That makes four lines.
    EXPECT_EQ(load("OPEN.LST"), QStringList({"a", "", "", "b"}));
    home.writeFile("Tsr/EMPTY.LST", "");
    // An empty file gives no lines at all, not one empty line.
    EXPECT_TRUE(load("EMPTY.LST").isEmpty());
}

// The folder is stored as TSR and the file as Liste.Lst. Both upper-case and lower-case lookups
// must find it, so folder and file names are matched without regard to case.
TEST(TemplateFile, NamesInAnyCase)
{
    nvtest::TempHome home;
    home.writeFile("TSR/Liste.Lst", "x");
    EXPECT_EQ(load("LISTE.LST"), QStringList({"x"}));
    EXPECT_EQ(load("liste.lst"), QStringList({"x"}));
}

TEST(TemplateFile, MissingOrRefusedTemplateShowsItsPath)
{
    nvtest::TempHome home;
    home.writeFile("x.LST", "outside");
    home.writeFile("Tsr/IN.LST", "inside");
    struct Case {
        QString name;
        QString path;
    } cases[] = {
        {"YOK.LST", home.path() + "Tsr/YOK.LST"},
        {"../x.LST", home.path() + "Tsr/../x.LST"},
        {"..\\x.LST", home.path() + "Tsr/..\\x.LST"},
        {"sub/IN.LST", home.path() + "Tsr/sub/IN.LST"},
        {"", home.path() + "Tsr/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The error prompt must be shown before Abort is thrown. allExpectedPromptsShown then
        // confirms that this case's scripted prompt was used.
        nvtest::expectPrompt(Kind::Error, c.path + " Form Dosyasi Bulunamadi");
        EXPECT_THROW(load(c.name), nv::Abort);
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    }
    // The last case, the empty name, puts the bare folder path in front of the message.
    EXPECT_EQ(nvtest::shownPrompts().back().text, home.path() + "Tsr/ Form Dosyasi Bulunamadi");
}

// The writer puts a UTF-8 byte-order mark first and CRLF after every line, the last one included.
// Reading the file back must give the same lines, the empty one and the non-ASCII characters among
// them.
TEST(TemplateFile, WriterKeepsEveryCharacter)
{
    nvtest::TempHome home;
    const QStringList lines = {QString::fromUtf8("Başlık € Ş é"), "", "[AD   ]"};
    SaveTextTemplate("YENI.LST", lines);
    const QByteArray bytes = home.readFile("Tsr/YENI.LST");
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("[AD   ]\r\n"));
    EXPECT_EQ(load("YENI.LST"), lines);
    // An existing folder of another case is used, and the file replaced whole.
    nvtest::TempHome other;
    other.writeFile("TSR/ESKI.LST", "old\r\nlines\r\n");
    SaveTextTemplate("eski.lst", {"new"});
    // The name eski.lst lands in the existing TSR/ESKI.LST. The old two lines are gone, and only
    // the mark and "new\r\n" remain.
    EXPECT_EQ(other.readFile("TSR/ESKI.LST"), QByteArray("\xEF\xBB\xBFnew\r\n"));
    // The writer refuses a name that leaves the folder, and the empty name, by throwing nv::Error.
    EXPECT_THROW(SaveTextTemplate("../ESKI.LST", {"x"}), nv::Error);
    EXPECT_THROW(SaveTextTemplate("", {"x"}), nv::Error);
}

// What is no regular file (a pipe would hold the reader) or too large is refused with its
// name; a missing file is none.
TEST(TemplateFile, OnlyRegularFilesOfTemplateSizeAreRead)
{
    // A.TSR has a mark and ends its lines in CRLF and then LF. Of the other files, BUYUK is one
    // byte over the limit, SINIR is exactly at it, BORU is a FIFO, Tsr is the folder itself and
    // YOK does not exist.
    nvtest::TempHome home;
    home.writeFile("Tsr/A.TSR", "\xEF\xBB\xBF" "bir\r\niki\n");
    QFile big(home.file("Tsr/BUYUK.TSR"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize grows the empty file to this size, so only the size can be the reason it is refused.
    ASSERT_TRUE(big.resize(nv::MaxTemplateFileBytes + 1));
    big.close();
    QFile edge(home.file("Tsr/SINIR.TSR"));
    ASSERT_TRUE(edge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(edge.resize(nv::MaxTemplateFileBytes));
    edge.close();
    // A FIFO opened for reading would block until a writer appears, so the reader has to refuse it
    // without reading from it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.file("Tsr/BORU.TSR")).constData(), 0600), 0);
    enum Outcome { Read, Refused, None };
    struct Case {
        const char *name;
        Outcome outcome;
    } cases[] = {
        {"Tsr/A.TSR", Read},        {"Tsr/SINIR.TSR", Read}, {"Tsr/BUYUK.TSR", Refused},
        {"Tsr/BORU.TSR", Refused}, {"Tsr", Refused},        {"Tsr/YOK.TSR", None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.file(c.name);
        // A refused path must throw FileRefused with the full path in its message. Reaching
        // ADD_FAILURE means the call returned instead.
        if (c.outcome == Refused) {
            try {
                (void)ReadTemplateFile(path);
                ADD_FAILURE() << "read";
            } catch (const nv::FileRefused &e) {
                EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            }
            continue;
        }
        // A read file gives a value and the missing file gives an empty optional. Neither case
        // throws.
        EXPECT_EQ(ReadTemplateFile(path).has_value(), c.outcome == Read);
    }
    // The mark is dropped and the CRLF and final LF ends give exactly two lines.
    EXPECT_EQ(ReadTemplateFile(home.file("Tsr/A.TSR")), (QStringList{"bir", "iki"}));
}

} // namespace
