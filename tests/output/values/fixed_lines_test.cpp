// Fixed lines of a text template: value cells filled from the header record and the session's
// variables, and printer-code groups, on both back ends.
#include "core/text/amount_words.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "output/values/output_values.h"
#include "report_fixture.h"

using namespace nv::core;
using namespace outtest;
using nv::db::FieldKind;
using nv::prompt::Kind;

namespace
{

class FixedLineTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addRow({{"ID", 1},
                {"GRUP", "G1"},
                {"ALT", "AB"},
                {"AD", "MEHMET"},
                {"TUTAR", 1234.25},
                {"ADET", 7},
                {"SAAT", QTime(8, 5, 0)},
                {"TARIH", QDateTime(QDate(2024, 1, 2), QTime(13, 45, 0))},
                {"KODU", "A[B]"}});
        header = query("SELECT ID, GRUP, ALT, AD, TUTAR, ADET, SAAT, TARIH, KODU FROM R");
    }

    nv::db::DataSet *header = nullptr;
};

struct FixedCase {
    const char *line;
    QString expected;
};

TEST_P(FixedLineTest, CellsOfTheHeaderRecord)
{
    const FixedCase cases[] = {
        // Left-aligned text: padded, or cut to the cell.
        {"[AD       ]", "MEHMET" + blanks(5)},
        {"[AD  ]", "MEHMET"},
        {"[AD ]", "MEHME"},
        {"x[AD : S  ]y", "xMEHMET    y"},
        // Floats: no decimals unless a marker chooses; "~" alone chooses 2 in a fixed line.
        {"[>TUTAR  ]", blanks(5) + "1.234"},
        {"[~2TUTAR ]", blanks(2) + "1.234,25"},
        {"[~TUTAR  ]", blanks(2) + "1.234,25"},
        {"[$TUTAR  ]", blanks(2) + "1.234,25"},
        {"[>TUTAR*M       ]", blanks(4) + "1.234.250.000"},
        {"[>TUTAR/M]", blanks(9) + "0"},
        // A number too long for its cell fills it with "*" rather than showing a wrong amount.
        {"[>TUTAR*M ]", chars(11, u'*')},
        // Integers are no numbers in fixed lines: their text as it is.
        {"[~2ADET  ]", blanks(9) + "7"},
        // Centred: ceil of half the free room before the value.
        {"[:ALT   ]", blanks(4) + "AB" + blanks(3)},
        // Brackets in a value become blanks; the next cell is still filled.
        {"[KODU  ][AD    ]", "A B     MEHMET  "},
        // Fields by zero-based position.
        {"[.3      ]", "MEHMET    "},
        {"[>.4     ]", blanks(5) + "1.234"},
        // Missing fields.
        {"[YOK      ]", "UNDEFINED  "},
        {"[YOK ]", "UNDEFI"},
        // Times of day: "HH:MM" from the text of a time and of a date and time.
        {"[SAAT  ]", "08:05   "},
        // The amount in words is a text, cut like one.
        {"[%TUTAR ]", AmountInWords(1234.25).left(9)},
        // A line whose first "]" comes before its first "[" is left as it is.
        {"a ] [AD    ]", "a ] [AD    ]"},
    };
    for (const FixedCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(fillFixed(QString::fromUtf8(c.line), header), c.expected);
    }
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(FixedLineTest, CurrencyFieldsShowTwoDecimalsUnlessAMarkerChooses)
{
    nv::db::DataSet *money = query("SELECT TUTAR AS PARA, TUTAR AS KUR FROM R",
                                   {{"PARA", FieldKind::Currency}, {"KUR", FieldKind::Float}});
    EXPECT_EQ(fillFixed("[>PARA    ]", money), blanks(3) + "1.234,25");
    EXPECT_EQ(fillFixed("[~3PARA   ]", money), blanks(2) + "1.234,250");
    EXPECT_EQ(fillFixed("[>KUR     ]", money), blanks(6) + "1.234");
}

TEST_P(FixedLineTest, Variables)
{
    FSDM->User = "OPER1";
    gv().CompanyTitle = "Otel Deniz";
    gv().ReportTitle2 = "Ikinci";
    const QString database = FSDM->DB->defaultDatabase();
    const FixedCase cases[] = {
        {"[PYETKILI ]", "OPER1" + blanks(6)},
        {"[GTARIH    ]", "06.05.2024  "},
        {"[>BUSAAT   ]", blanks(4) + "14:07:09"},
        {"[BUGUN     ]", "15.03.2024  "},
        {"[BUGUN+-1  ]", "14.03.2024  "},
        {"[BUGUN + 20]", "04.04.2024  "},
        {"[BUGUN+X   ]", "UNDEFINED   "},
        {"[FILITRE]", blanks(9)},
        {"[unvan1        ]", "Otel Deniz" + blanks(6)},
        {"[:UNVAN1    ]", blanks(2) + "Otel Deniz" + blanks(1)},
        {"[UNVAN2 ]", "Ikinci" + blanks(3)},
        // UNVAN2 is a variable in upper case only.
        {"[unvan2  ]", "UNDEFINED "},
    };
    for (const FixedCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(fillFixed(QString::fromUtf8(c.line), header), c.expected);
    }
    // The report title: the database's own name until a row names it.
    const QString wide = "[NORVANI" + blanks(40) + "]";
    EXPECT_EQ(fillFixed(wide), database.leftJustified(int(wide.size())));
    setSetting("Rapor Baslik", database, "Deniz Otel Raporu");
    EXPECT_EQ(fillFixed("[norvani" + blanks(12) + "]"), "Deniz Otel Raporu" + blanks(4));
}

TEST_P(FixedLineTest, PositionThatIsNoFieldEndsTheRun)
{
    for (const char *line : {"[.x   ]", "[.9   ]", "[.-1  ]"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(fillFixed(line, header), nv::Error);
    }
    // Without a header record every position is no field, and every name is missing.
    EXPECT_THROW(fillFixed("[.0   ]"), nv::Error);
    EXPECT_EQ(fillFixed("[AD      ]"), "UNDEFINED ");
}

TEST_P(FixedLineTest, PrinterCodes)
{
    const QString esc(QChar(27)), si(QChar(15));
    EXPECT_EQ(fillFixed("<027015>AB"), esc + si + blanks(8) + "AB");
    EXPECT_EQ(fillFixed("<027 015>[AD    ]", header), esc + si + blanks(9) + "MEHMET  ");
    EXPECT_EQ(fillFixed("<060>x<062>"), "<" + blanks(5) + "x>" + blanks(5));
    // A comparison in a title is no group.
    EXPECT_EQ(fillFixed("a > b < c"), "a > b < c");

    nvtest::expectPrompt(Kind::Information,
                         "Yazıcı Komutları Hatalı; Formatı <027015> Şeklinde Olmalı");
    EXPECT_EQ(fillFixed("<027A15>X"), esc + blanks(8) + "X");
    nvtest::expectPrompt(Kind::Information, "Yazıcı Komutları Hatalı");
    EXPECT_EQ(fillFixed("<027300>X"), esc + blanks(8) + "X");
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

INSTANTIATE_TEST_SUITE_P(Backends, FixedLineTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
