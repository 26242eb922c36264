// The legacy designer's rules without its window: refusals and date forms of the run, the
// generated template's widths and marks, the structure text, the two text commands and the
// English walk over a template.
#include "output/legacy/rapor_tas_rules.h"

#include <gtest/gtest.h>

using namespace nv::output;
using nv::db::FieldKind;

namespace {

// Builds a run of n spaces, so that expected lines can show their padding as a count rather than
// as a literal.
QString spaces(int n)
{
    return QString(n, u' ');
}

} // namespace

// The refused tables are CONFIG, PTARIH and "user", for any statement and in either letter case.
// FOLYOISL is refused only for DELETE and UPDATE, so a SELECT on it passes. Other tables pass for
// both queries and commands.
TEST(RaporTasRules, RefusalsOfTheFirstLine)
{
    const struct {
        const char *sql;
        bool refused;
    } cases[] = {
        {"SELECT * FROM CONFIG", true},
        {"select * from config", true},
        {"SELECT * FROM PTARIH", true},
        {"SELECT * FROM \"user\"", true},
        {"DELETE FROM FOLYOISL", true},
        {"update folyoisl set A=1", true},
        {"SELECT * FROM FOLYOISL", false},
        {"UPDATE X SET A=1", false},
        {"SELECT * FROM R", false},
    };
    // Each failure message carries the SQL text, so a failing case can be told apart from the
    // others.
    for (const auto &c : cases)
        EXPECT_EQ(IsRefusedDesignerSql(QString::fromUtf8(c.sql)), c.refused) << c.sql;
}

TEST(RaporTasRules, DateFormsAndQueries)
{
    // The date is passed already quoted, and the function inserts it exactly as given.
    const QString d = "'2024-03-15'";
    // BUGUN is replaced only after "=" or ">", with or without spaces around it, and only when a
    // space or ")" follows. The first case also shows that a space is put between the date and a
    // closing bracket: "T=BUGUN)" becomes "T='2024-03-15' )".
    const struct {
        const char *text, *expected;
    } cases[] = {
        {"WHERE T=BUGUN) ", "WHERE T='2024-03-15' ) "},
        {"WHERE T = BUGUN AND X", "WHERE T = '2024-03-15' AND X"},
        {"WHERE T=BUGUN ", "WHERE T='2024-03-15' "},
        {"WHERE T>BUGUN ", "WHERE T>'2024-03-15' "},
        // Not one of the forms: left as it is.
        {"WHERE T<BUGUN ", "WHERE T<BUGUN "},
        {"WHERE BUGUNKU=1 ", "WHERE BUGUNKU=1 "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApplyDesignerDateForms(QString::fromUtf8(c.text), d), QString::fromUtf8(c.expected));

    // The text counts as a query when it opens with SELECT or TRANSFORM after at most three
    // spaces. WITH does not count.
    EXPECT_TRUE(IsDesignerQuery("SELECT * FROM R"));
    EXPECT_TRUE(IsDesignerQuery("   select 1"));
    EXPECT_FALSE(IsDesignerQuery("    SELECT 1")); // SELECT from the fifth character on
    EXPECT_TRUE(IsDesignerQuery("TRANSFORM SUM(A) SELECT"));
    EXPECT_FALSE(IsDesignerQuery("UPDATE X SET A=1"));
    EXPECT_FALSE(IsDesignerQuery("WITH A AS (SELECT 1) SELECT * FROM A"));
}

// Each case has one field, and its pixel width decides how long the cell is. For example, 200 px
// gives 20 characters for TUTAR and 80 px gives 10 for AD. 167 px and 168 px both give 20. A cell
// is never shorter than its name and mark, so ORAN at 24 px still reads "[$ORAN:N]". Currency and
// Float take "$"; Boolean, AutoInc and Smallint take ">". Numbers end in ":N", and DateTime and
// Time end in ":D".
TEST(RaporTasRules, TemplateWidthsAndMarks)
{
    const struct {
        const char *field;
        FieldKind kind;
        int pixels;
        const char *cell;
    } cases[] = {
        {"TUTAR", FieldKind::Currency, 200, "[$TUTAR:N          ]"},
        {"ADISOYADI", FieldKind::WideString, 60, "[ADISOYADI]"},
        {"AD", FieldKind::WideString, 80, "[AD      ]"},
        {"TARIH", FieldKind::DateTime, 100, "[TARIH:D   ]"},
        {"ODENDI", FieldKind::Boolean, 40, "[>ODENDI:N]"},
        {"ID", FieldKind::AutoInc, 168, "[>ID:N             ]"},
        {"ADET", FieldKind::Smallint, 167, "[>ADET:N           ]"},
        {"ORAN", FieldKind::Float, 24, "[$ORAN:N]"},
        {"SAAT", FieldKind::Time, 24, "[SAAT:D]"},
    };
    for (const auto &c : cases) {
        const QString cell = QString::fromUtf8(c.cell);
        // The four values are the field name, the caption, the kind and the width in pixels. Here
        // the caption is simply the field name.
        const QStringList lines = GenerateTemplate({{c.field, c.field, c.kind, c.pixels}});
        // The template is always 12 lines: the fixed heading lines, then the caption line, the
        // ruler and the data line, which are checked by index.
        ASSERT_EQ(lines.size(), 12);
        EXPECT_EQ(lines[11], "{ " + cell + "}") << c.field;
        EXPECT_EQ(lines[10], "  " + QString(cell.size(), u'-')) << c.field;
        EXPECT_EQ(lines[9], "  " + QString::fromUtf8(c.field).leftJustified(cell.size())) << c.field;
    }
}

// GIZLI at 7 px is too narrow and gets no column at all. The caption "Adı Soyadı Uzun Başlık" runs
// past its 11-character cell. The next caption follows after one space, and the last caption is
// padded to its own cell: "Tutar" plus 15 spaces makes 20.
TEST(RaporTasRules, TemplateLinesAndColumnsLeftOut)
{
    const QStringList lines = GenerateTemplate({
        {"ADISOYADI", "Adı Soyadı Uzun Başlık", FieldKind::WideString, 60},
        {"GIZLI", "Gizli", FieldKind::WideString, 7},
        {"TUTAR", "Tutar", FieldKind::Currency, 200},
    });
    const QStringList expected{
        "",
        "Norvani",
        spaces(78) + "Tarih       : [BUGUN   ]",
        spaces(78) + "Saat        :   [BUSAAT]",
        spaces(78) + QString::fromUtf8("Alındığı T. : [GTARIH  ]"),
        "",
        spaces(25) + QString::fromUtf8("............      LİSTESİ  "),
        "",
        "",
        // A longer caption is kept whole.
        QString::fromUtf8("  Adı Soyadı Uzun Başlık Tutar") + spaces(15),
        "  ----------- --------------------",
        "{ [ADISOYADI] [$TUTAR:N          ]}",
    };
    EXPECT_EQ(lines, expected);
}

// Each name is padded to 16 characters and followed by ":  " and the type. A name longer than
// that, such as the 20-character one here, is kept whole and followed by " :  ". Only strings
// carry their size. DateTime shows as Date, Blob as Byte, AutoInc as AutoNumber and WideMemo as
// Memo. Currency has no name and shows as UnKnown.
TEST(RaporTasRules, StructureLines)
{
    const QStringList lines = TableStructureLines(
        "ODA", {{"ODANO", FieldKind::WideString, 10},
                {"KAT", FieldKind::Smallint, 0},
                {"YATAKSAYISIFAZLAUZUN", FieldKind::Integer, 0},
                {"DOLU", FieldKind::Boolean, 0},
                {"FIYAT", FieldKind::Float, 0},
                {"GIRIS", FieldKind::DateTime, 0},
                {"RESIM", FieldKind::Blob, 0},
                {"ID", FieldKind::AutoInc, 0},
                {"NOT", FieldKind::WideMemo, 0},
                {"SAYAC", FieldKind::Largeint, 0},
                {"KUR", FieldKind::Currency, 0}});
    EXPECT_EQ(lines, (QStringList{"ODA", "", "", "Field Name          Field Type ",
                                  "---------------     ------------",
                                  "ODANO           :  String(10)",
                                  "KAT             :  SmallInt",
                                  "YATAKSAYISIFAZLAUZUN :  Integer",
                                  "DOLU            :  Boolean",
                                  "FIYAT           :  Float",
                                  "GIRIS           :  Date",
                                  "RESIM           :  Byte",
                                  "ID              :  AutoNumber",
                                  "NOT             :  Memo",
                                  "SAYAC           :  LargeInt",
                                  "KUR             :  UnKnown"}));
    EXPECT_EQ(StructureTypeName(FieldKind::Word, 0), "Word");
    EXPECT_EQ(StructureTypeName(FieldKind::Time, 0), "Date");
}

TEST(RaporTasRules, TextCommands)
{
    // CR and LF each become a space, so "\r\n" turns into two spaces. The paragraph separator
    // becomes one space.
    EXPECT_EQ(JoinedLines(QString("a\r\nb") + QChar::ParagraphSeparator + "c"), "a  b c");
    // Only the Latin letters a to z are raised. Here "i" becomes "I", while "ı", "ç" and "ş" stay
    // as they are.
    EXPECT_EQ(UpperLatinLetters(QString::fromUtf8("select ıi çş from x")),
              QString::fromUtf8("SELECT ıI çş FROM X"));
    EXPECT_EQ(FitTranslation("Name", 8), "Name    ");
    EXPECT_EQ(FitTranslation("Surname", 4), "Surn");
    // A width of 30 gives 19 characters, so the result is not always as long as the width asked
    // for.
    EXPECT_EQ(FitTranslation("A", 30), "A" + spaces(18));
}

// The texts the walk asked for, each answered by the table or in upper case.
struct Translator
{
    // The answers are keyed by the trimmed text. Any text missing from the table is answered in
    // upper case.
    QMap<QString, QString> answers;
    // The texts are recorded untrimmed, so a caption keeps its trailing space, as "ADI SOYADI "
    // shows below.
    QStringList asked;
    QString operator()(const QString &text)
    {
        asked << text;
        // The answer is cut or padded to the length of the text asked, the same way the designer's
        // own prompt fits its answers.
        return FitTranslation(answers.value(text.trimmed(), text.toUpper()), int(text.size()));
    }
};

// The walk asks for the captions first, then the title, then each word of the line above. The SQL
// line, the data line and the bracketed marks such as [BUGUN   ] are never asked for.
TEST(RaporTasRules, EnglishWalkOverCaptionsTitleAndWords)
{
    QStringList lines{
        "SELECT * FROM R",
        "Norvani  Tarih : [BUGUN   ]",
        "",
        "       Oda Listesi",
        "",
        "  ADI SOYADI  TUTAR",
        "  ----------- -----",
        "{ [ADISOYADI] [$TUTAR:N]}",
    };
    Translator t;
    t.answers = {{"ADI SOYADI", "NAME AND SURNAME"}, {"TUTAR", "SUM"}, {"Oda Listesi", "Rooms"},
                 {"Tarih", "Date"}};
    ASSERT_TRUE(TranslateTemplateLines(lines, std::ref(t)));
    EXPECT_EQ(t.asked, (QStringList{"ADI SOYADI ", "TUTAR", "Oda Listesi", "Norvani", "Tarih",
                                    ":"}));
    // Each caption cut or padded to its column; the title indented by half its length.
    EXPECT_EQ(lines[5], "  NAME AND SU SUM  ");
    EXPECT_EQ(lines[3], spaces(9) + "Rooms      ");
    // "Norvani" has no answer, so it comes back upper-cased. "Date" is padded to the 5 characters
    // of "Tarih", and the spacing around it is kept.
    EXPECT_EQ(lines[1], "NORVANI  Date  : [BUGUN   ]");
    EXPECT_EQ(lines[0], "SELECT * FROM R");
    EXPECT_EQ(lines[7], "{ [ADISOYADI] [$TUTAR:N]}");
}

// The three cases are: no ruler line at all; a ruler with an empty line above it; and a ruler on
// the first line with nothing above it.
TEST(RaporTasRules, EnglishWalkLeavesTemplatesWithoutRulerOrCaptions)
{
    // One translator serves all three cases, so its empty record at the end shows that none of
    // them asked for anything.
    Translator t;
    for (const QStringList &given : {QStringList{"SELECT 1", "BASLIK", "{[A]}"},
                                     QStringList{"SELECT 1", "BASLIK", "", "-----", "{[A]}"},
                                     QStringList{"----", "A"}}) {
        QStringList lines = given;
        EXPECT_FALSE(TranslateTemplateLines(lines, std::ref(t)));
        EXPECT_EQ(lines, given);
    }
    EXPECT_TRUE(t.asked.isEmpty());
}
