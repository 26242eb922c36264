// Fields, padding, folding and the readable form of the exchange's messages.
#include "pbx/protocol/pbx_protocol.h"
#include "pbx_test_print.h"

#include "nvtest.h"
#include "platform/text/codec.h"

#include <gtest/gtest.h>

using namespace nv::pbx;

namespace {

// Wraps a body in STX and ETX, the framing every message to the exchange carries.
QString framed(const char *body)
{
    return QChar(STX) + QString::fromLatin1(body) + QChar(ETX);
}

// One built message and the text it must equal; what names the case in the test output.
struct MessageCase
{
    const char *what;
    QString actual;
    QString expected;
};

// gtest calls this to name a parameter, so a failure shows the case's label instead of its bytes.
void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.what;
}

class MessageLayout : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(MessageLayout, MatchesTheExchangeLayout)
{
    EXPECT_EQ(GetParam().actual, GetParam().expected) << GetParam().what;
}

// The extension is padded to five characters: right-aligned in CHK1, NAM1 and WKP, left-aligned in
// CHK0. A longer extension is kept whole, so the frame grows by its extra digits. The name is
// folded to upper-case ASCII and padded to its field.
INSTANTIATE_TEST_SUITE_P(
    Fields, MessageLayout,
    ::testing::Values(
        MessageCase{"two-digit check-in", checkInMessage("12"), framed("CHK1    12")},
        MessageCase{"two-digit check-out", checkOutMessage("12"), framed("CHK0 12   ")},
        MessageCase{"two-digit wake-up", wakeUpMessage("0630", "12"), framed("WKP0630   12")},
        MessageCase{"two-digit name", guestNameMessage("A", "12"),
                    framed("NAM1 A                       12")},
        MessageCase{"five-digit check-in", checkInMessage("12345"), framed("CHK1 12345")},
        MessageCase{"five-digit check-out", checkOutMessage("12345"), framed("CHK0 12345")},
        MessageCase{"six-digit check-in", checkInMessage("123456"), framed("CHK1 123456")},
        MessageCase{"six-digit check-out", checkOutMessage("123456"), framed("CHK0 123456")},
        MessageCase{"six-digit wake-up", wakeUpMessage("0700", "123456"),
                    framed("WKP0700123456")},
        MessageCase{"six-digit name", guestNameMessage("", "123456"),
                    framed("NAM1                      123456")},
        MessageCase{"empty check-in", checkInMessage(""), framed("CHK1      ")},
        MessageCase{"empty check-out", checkOutMessage(""), framed("CHK0      ")},
        MessageCase{"empty wake-up", wakeUpMessage("2359", ""), framed("WKP2359     ")},
        MessageCase{"built guest name", guestNameMessage("Yılmaz,SN Ayşe", "101"),
                    framed("NAM1 YILMAZ,SN AYSE         101")}));

struct FieldCase
{
    QString actual;
    QString expected;
};

TEST(ExtensionField, PadsToFiveOnTheRightSideForEachKind)
{
    // Five is a minimum width: "1234567" passes unchanged, and an empty extension becomes five
    // spaces.
    const FieldCase cases[] = {
        {rightAlignedExtension("12"), "   12"},
        {leftAlignedExtension("12"), "12   "},
        {rightAlignedExtension("1234567"), "1234567"},
        {leftAlignedExtension("1234567"), "1234567"},
        {rightAlignedExtension(""), "     "},
        {leftAlignedExtension(""), "     "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(NameField, IsCutFoldedAndPaddedToTwentyOne)
{
    // The name is cut to 20 characters and padded to 21, so each of these four cases ends in a
    // space. Turkish letters fold to ASCII and letters become upper case.
    const FieldCase cases[] = {
        {nameField("ABCDEFGHIJKLMNOPQRSTUVWXY"), "ABCDEFGHIJKLMNOPQRST "},
        {nameField(""), QString(21, u' ')},
        {nameField("öztürk,SN çağrı"), "OZTURK,SN CAGRI      "},
        {nameField("ŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞ"), "SSSSSSSSSSSSSSSSSSSS "},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.actual, c.expected);
        EXPECT_EQ(c.actual.size(), 21);
    }
}

// Names and extensions from the hotel's data: whatever they hold, every frame keeps its layout,
// counted in bytes as it goes out, and holds nothing but printable characters of the code page.
TEST(MessageLayout, KeepsItsBytesWhateverTheFieldsHold)
{
    const QString etx = QString(QChar(ETX));
    struct Case
    {
        const char *what;
        QString name;
        QString extension;
        QString expectName; // the name field
        QString expectExtension;
    };
    // Control characters in the name, and ETX in the extension, become spaces. An emoji counts as
    // one character and becomes one space. 中村 becomes spaces, while ë is kept unchanged and not
    // upper-cased.
    const Case cases[] = {
        {"line feed, tab and ETX in the name", QString("Ali\nVeli\tKaya") + etx + "X", "101",
         "ALI VELI KAYA X      ", "  101"},
        {"an emoji is one character, not two", QString::fromUtf8("Ali 😀 Veli"), "101",
         "ALI   VELI           ", "  101"},
        {"outside the code page", QString::fromUtf8("Zoë 中村"), "101",
         QString::fromUtf8("ZOë                  "), "  101"},
        {"ETX in the extension", "Ali", QString("10") + etx, "ALI                  ", "  10 "},
        {"an emoji cut at the twentieth character",
         QString::fromUtf8("ABCDEFGHIJKLMNOPQRS😀TU"), "7", "ABCDEFGHIJKLMNOPQRS  ", "    7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nameField(c.name), c.expectName);
        EXPECT_EQ(rightAlignedExtension(c.extension), c.expectExtension);
        const QByteArray in = nv::codec::toAnsi(checkInMessage(c.extension));
        const QByteArray name = nv::codec::toAnsi(guestNameMessage(c.name, c.extension));
        const QByteArray out = nv::codec::toAnsi(checkOutMessage(c.extension));
        // The wake-up time also carries a tab, which must not change the frame's 14 bytes.
        const QByteArray wake = nv::codec::toAnsi(wakeUpMessage("06\t0", c.extension));
        // Byte sizes after encoding: 12 = STX + CHK1 + space + 5 + ETX; 33 = STX + NAM1 + space +
        // 21 + 5 + ETX; 14 = STX + WKP + 4-digit time + 5 + ETX.
        EXPECT_EQ(in.size(), 12);
        EXPECT_EQ(name.size(), 33);
        EXPECT_EQ(out.size(), 12);
        EXPECT_EQ(wake.size(), 14);
        for (const QByteArray &frame : {in, name, out, wake}) {
            EXPECT_EQ(frame.count(STX), 1) << frame.toStdString();
            EXPECT_EQ(frame.count(ETX), 1) << frame.toStdString();
            EXPECT_TRUE(frame.startsWith(STX) && frame.endsWith(ETX));
            // Every byte between the two framing bytes must be 0x20 or above.
            for (const char b : frame.mid(1, frame.size() - 2))
                EXPECT_GE(uchar(b), 0x20) << "a control byte in " << frame.toStdString();
        }
    }
}

// With a code page of several bytes per character the name field is still 21 bytes.
TEST(MessageLayout, CountsWidthsInBytesOfTheCodePage)
{
    nvtest::TempHome home;
    // The temporary home's Deployment.ini sets the ANSI code page to 65001 (UTF-8), where é takes
    // two bytes.
    home.writeFile("Deployment.ini", "[Codepages]\nAnsi=65001\n");
    ASSERT_EQ(nv::codec::ansiCodePage(), 65001);
    const QString e = QString::fromUtf8("é");
    // Only 10 é fit into 20 bytes, then one space is added: 10 × 2 + 1 = 21 bytes, although the
    // text is 11 characters long.
    EXPECT_EQ(nameField(e.repeated(25)), e.repeated(10) + " ");
    EXPECT_EQ(nv::codec::toAnsi(nameField(e.repeated(25))).size(), 21);
    // Three é take 6 bytes, and the padding shrinks so the frame stays at 33 bytes.
    EXPECT_EQ(nv::codec::toAnsi(guestNameMessage(e.repeated(3), "12")).size(), 33);
}

TEST(FoldTurkishToAscii, MapsLettersAndLeavesTheRest)
{
    // Only Turkish letters are folded and ASCII letters upper-cased. Both i and dotless ı become
    // I. é, Â, digits, punctuation and ß stay as they are.
    const FieldCase cases[] = {
        {FoldTurkishToAscii("ŞÜİĞ"), "SUIG"},
        {FoldTurkishToAscii("üşğıçö"), "USGICO"},
        {FoldTurkishToAscii("ÇÖ"), "CO"},
        {FoldTurkishToAscii("abcxyz"), "ABCXYZ"},
        {FoldTurkishToAscii("iI"), "II"},
        {FoldTurkishToAscii("é Â-1,.ß"), "é Â-1,.ß"},
        {FoldTurkishToAscii(""), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(ShowControlChars, NamesTheControlCharacters)
{
    // STX, ETX, ACK, NAK, CR and LF are named, and character 1 shows as <1>. ENQ, 4 and 0 are left
    // as raw characters, and the literal text "<STX>" passes through unchanged.
    const FieldCase cases[] = {
        {ShowControlChars(QString(QChar(1))), "<1>"},
        {ShowControlChars(framed("CHK1 12")), "<STX>CHK1 12<ETX>"},
        {ShowControlChars(QString(QChar(ACK)) + QChar(NAK)), "<ACK><NAK>"},
        {ShowControlChars("a\r\nb"), "a<CR><LF>b"},
        {ShowControlChars(QString(QChar(ENQ))), QString(QChar(ENQ))},
        {ShowControlChars(QString(QChar(4)) + QChar(0)), QString(QChar(4)) + QChar(0)},
        {ShowControlChars("<STX>"), "<STX>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(Sequences, FillSlotsOneToFour)
{
    const QString enq{QChar(ENQ)};
    // A check-in fills all four slots: ENQ, its message, ENQ, then the name message. Check-out and
    // wake-up fill only the first two slots.
    const PbxSequence in = checkInSequence("12", "A");
    EXPECT_EQ(in.slotTexts[0], enq);
    EXPECT_EQ(in.slotTexts[1], checkInMessage("12"));
    EXPECT_EQ(in.slotTexts[2], enq);
    EXPECT_EQ(in.slotTexts[3], guestNameMessage("A", "12"));
    for (const PbxSequence &s : {checkOutSequence("12"), wakeUpSequence("12", "0630")}) {
        EXPECT_EQ(s.slotTexts[0], enq);
        EXPECT_TRUE(s.slotTexts[2].isEmpty());
        EXPECT_TRUE(s.slotTexts[3].isEmpty());
    }
    EXPECT_EQ(checkOutSequence("12").slotTexts[1], checkOutMessage("12"));
    EXPECT_EQ(wakeUpSequence("12", "0630").slotTexts[1], wakeUpMessage("0630", "12"));
}

} // namespace
