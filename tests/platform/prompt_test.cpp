// The prompt seam's own answer where no screen can answer a box (tests run offscreen).
#include "platform/ui/prompt.h"

#include "platform/app_folder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStringList>

using namespace nv::prompt;

TEST(PromptSeam, OffscreenBoxesAreWrittenOutAndAnsweredAsACancel)
{
    // The test depends on the offscreen platform, where no box can be answered on screen.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    QStringList written;
    // Collects each text the seam writes out; the writer is reset afterwards so later boxes do not
    // append to this list.
    setUnattendedWriter([&](const QString &text) { written << text; });
    // An empty Handler keeps the seam's own boxes for the scope of this test.
    const ScopedHandler plainBoxes(Handler{}); // the seam's own boxes, no script
    struct Case
    {
        Kind kind;
        const char *text;
    };
    const Case cases[] = {{Kind::Information, "Bağlantı bilgisi tanımlı değil"},
                          {Kind::Error, "Bağlantı kurulamadı"},
                          {Kind::Question, "Devam edilsin mi?"},
                          {Kind::YesNoCancel, "Kaydedilsin mi?"}};
    for (const Case &c : cases) {
        // stderr is captured per box; its line must contain ": ", the application title, ": " and
        // the text.
        testing::internal::CaptureStderr();
        // Every kind, Question and YesNoCancel included, answers Cancel.
        EXPECT_EQ(show(c.kind, QString::fromUtf8(c.text)), Answer::Cancel) << c.text;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string(": ") + applicationTitle().toStdString() + ": " + c.text),
                  std::string::npos)
            << err;
    }
    setUnattendedWriter({});
    const QStringList expected{QString::fromUtf8("Bağlantı bilgisi tanımlı değil"),
                               QString::fromUtf8("Bağlantı kurulamadı"),
                               QString::fromUtf8("Devam edilsin mi?"),
                               QString::fromUtf8("Kaydedilsin mi?")};
    EXPECT_EQ(written, expected);
}

// The dialogs take Qt's form of the "Description|pattern" filters the windows pass.
TEST(PromptSeam, FileFiltersInTheWindowsFormReachTheDialogInQtsForm)
{
    // Each Description|pattern pair becomes "Description (pattern)", and pairs are joined by ";;".
    // Semicolons inside a pattern become spaces, and a text with no bar passes unchanged.
    const struct {
        const char *given, *qt;
    } cases[] = {
        {"Excel Çalışma Kitabı (*.xlsx)|*.xlsx", "Excel Çalışma Kitabı (*.xlsx)"},
        {"MS Excel 2007-2013|*.xlsx|MS Excel 97-2003|*.xls",
         "MS Excel 2007-2013 (*.xlsx);;MS Excel 97-2003 (*.xls)"},
        {"Word Belge|*.doc*|Tümü|*.*", "Word Belge (*.doc*);;Tümü (*.*)"},
        {"Tablolar|*.xls;*.csv", "Tablolar (*.xls *.csv)"},
        {"*.rpr", "*.rpr"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qtFileFilter(QString::fromUtf8(c.given)), QString::fromUtf8(c.qt)) << c.given;
}

TEST(PromptSeam, FileDialogsStartInTheProgramFolder)
{
    // Relative values, the empty one included, get the program folder string prepended as it is;
    // an absolute path is returned unchanged.
    const QString home = nv::programFolder();
    const struct {
        const char *value, *start;
    } cases[] = {
        {"", ""},
        {"Liste.xlsx", "Liste.xlsx"},
        {"Rapor/Liste.xlsx", "Rapor/Liste.xlsx"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fileDialogStart(QString::fromUtf8(c.value)), home + QString::fromUtf8(c.start))
            << c.value;
    EXPECT_EQ(fileDialogStart(QStringLiteral("/tmp/a.pdf")), QStringLiteral("/tmp/a.pdf"));
}
