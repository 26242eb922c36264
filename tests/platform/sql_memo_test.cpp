// The SQL memo's highlighter: the formats it gives keywords, comments and quoted texts, read
// back from the memo's own text layout.
#include "platform/ui/sql_memo.h"
#include "qt_print.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

using nv::ui::SqlMemo;

namespace
{

enum class Look { Plain, Keyword, Comment, Text };

// How the highlighter shows the character at `column` of line `line`.
Look lookAt(const SqlMemo &memo, int line, int column)
{
    const QTextBlock block = memo.document()->findBlockByNumber(line);
    QTextCharFormat f;
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (column >= r.start && column < r.start + r.length)
            f = r.format;
    const bool navy = f.foreground().color() == QColor(0, 0, 128);
    if (f.fontWeight() == QFont::Bold && !navy)
        return Look::Keyword;
    if (navy && f.fontItalic())
        return Look::Comment;
    if (navy)
        return Look::Text;
    return Look::Plain;
}

const char *lookName(Look l)
{
    switch (l) {
    case Look::Plain:
        return "plain";
    case Look::Keyword:
        return "keyword";
    case Look::Comment:
        return "comment";
    case Look::Text:
        return "text";
    }
    return "?";
}

} // namespace

TEST(SqlMemoTest, KeywordsAreBoldCommentsNavyItalicAndQuotedTextsNavy)
{
    SqlMemo memo;
    memo.setText(QString::fromUtf8("select ADI, 'a -- b /* c' AS X FROM [USER] /* iki\n"
                                   "satır */ WHERE ADI = 'O''Neil' -- son\n"
                                   "AND KOD = 'açık\n"
                                   "metin' OR @from = 1"));
    struct Case {
        int line;
        const char *word; // its first character is looked at
        int nth;          // which occurrence on the line
        Look look;
    };
    const Case cases[] = {
        {0, "select", 0, Look::Keyword}, // any case
        {0, "ADI", 0, Look::Plain},
        {0, "'a", 0, Look::Text},
        {0, "--", 0, Look::Text}, // inside a quoted text: no comment
        {0, "/*", 0, Look::Text},
        {0, "AS", 0, Look::Keyword},
        {0, "FROM", 0, Look::Keyword},
        {0, "USER", 0, Look::Plain}, // a quoted name
        {0, "/*", 1, Look::Comment},
        {0, "iki", 0, Look::Comment},
        {1, "satır", 0, Look::Comment}, // the comment goes on over the line
        {1, "*/", 0, Look::Comment},
        {1, "WHERE", 0, Look::Keyword},
        {1, "'O", 0, Look::Text},
        {1, "Neil'", 0, Look::Text}, // a doubled quote stays inside the text
        {1, "--", 0, Look::Comment},
        {1, "son", 0, Look::Comment},
        {2, "AND", 0, Look::Keyword},
        {2, "açık", 0, Look::Text},
        {3, "metin", 0, Look::Text}, // a quoted text over two lines
        {3, "OR", 0, Look::Keyword},
        {3, "from", 0, Look::Plain}, // a variable is no keyword
    };
    for (const Case &c : cases) {
        const QString line = memo.document()->findBlockByNumber(c.line).text();
        const QString word = QString::fromUtf8(c.word);
        qsizetype at = -1;
        for (int k = 0; k <= c.nth; ++k)
            at = line.indexOf(word, at + 1);
        ASSERT_GE(at, 0) << c.word;
        EXPECT_STREQ(lookName(lookAt(memo, c.line, int(at))), lookName(c.look))
            << c.word << " on line " << c.line;
    }
}

TEST(SqlMemoTest, TheMemoIsMonospaceAndSignalsEachChange)
{
    SqlMemo memo;
    EXPECT_TRUE(QFontInfo(memo.font()).fixedPitch());
    memo.show();
    QSignalSpy changed(&memo, &SqlMemo::changed);
    QTest::keyClicks(&memo, "SEL");
    EXPECT_EQ(changed.size(), 3);
    EXPECT_EQ(memo.text(), "SEL");
    // Ending a comment on a later line lights the lines after it again.
    memo.setText("/* a\nSELECT\nFROM");
    EXPECT_STREQ(lookName(lookAt(memo, 2, 0)), lookName(Look::Comment));
    QTextCursor cursor(memo.document()->findBlockByNumber(0));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(" */");
    EXPECT_STREQ(lookName(lookAt(memo, 1, 0)), lookName(Look::Keyword));
    EXPECT_STREQ(lookName(lookAt(memo, 2, 0)), lookName(Look::Keyword));
}
