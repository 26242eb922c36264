/*
 * Checks the text helpers against fixed tables of cases: Delphi-style date, float and printf-like
 * number formats with Turkish separators and names, the fixed Turkish date forms, Turkish case
 * mapping, comparison and LIKE, code-page conversion, connection-string parsing, quoting and
 * redaction, the day-count date value, %-patterns, and the apostrophe guard for CSV cells. Each
 * case streams its input into the failure message, so a failing row is named.
 */
#include "platform/text/csv_text.h"
#include "platform/text/formats.h"
#include "platform/text/turkish.h"
#include "platform/text/codec.h"
#include "platform/db/connection_string.h"
#include "platform/error.h"

#include <cmath>
#include <gtest/gtest.h>

namespace fmt = nv::fmt;

TEST(DelphiFormat, DateTimeSpecifiers)
{
    // Milliseconds of 42 show that zzz pads to three digits.
    const QDateTime dt(QDate(2026, 3, 7), QTime(6, 30, 5, 42));
    struct Case
    {
        const char *format;
        const char *expected;
    } cases[] = {
        {"hhnn", "0630"},
        {"hh:nn:ss", "06:30:05"},
        {"hh:mm", "06:30"},           // m right after h is minutes
        {"yyyy.mm.dd", "2026.03.07"},
        {"dd/mm/yyyy", "07.03.2026"}, // '/' is the date separator
        {"d.m.yy", "7.3.26"},
        {"dd mmmm yyyy dddd", "07 Mart 2026 Cumartesi"},
        {"'saat' hh", "saat 06"},
        {"zzz", "042"},
        {"HHNN", "0630"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fmt::formatDateTime(c.format, dt), QString::fromUtf8(c.expected)) << c.format;
}

// '.' groups thousands and ',' is the decimal mark: 1234567.891 under "#,##0.00" is rounded to two
// places as 1.234.567,89. A section after ';' is used for negatives and the minus sign is dropped,
// so -12 becomes (12,00).
TEST(DelphiFormat, FloatPatterns)
{
    struct Case
    {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"0.##", 2.5, "2,5"},
        {"000", 7, "007"},
        {"#,##0.00;(#,##0.00)", -12, "(12,00)"},
        {"#,##0 TL", 1500, "1.500 TL"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fmt::formatFloat(c.format, c.value), QString::fromUtf8(c.expected)) << c.format;
}

// Day, month and year joined by dots whatever the system locale; text that is no date parses to an
// invalid QDate.
TEST(FixedFormats, TurkishWhateverTheLocale)
{
    EXPECT_EQ(fmt::shortDate(QDate(2026, 12, 16)), "16.12.2026");
    EXPECT_EQ(fmt::longTime(QTime(9, 5, 1)), "09:05:01");
    EXPECT_EQ(fmt::parseShortDate("07.03.2020"), QDate(2020, 3, 7));
    EXPECT_FALSE(fmt::parseShortDate("no date").isValid());
}

TEST(Turkish, CaseRulesAndOrder)
{
    EXPECT_EQ(nv::turkish::toUpper(QString::fromUtf8("istanbul ılık")), QString::fromUtf8("İSTANBUL ILIK"));
    EXPECT_EQ(nv::turkish::toLower(QString::fromUtf8("IŞIK İZMİR")), QString::fromUtf8("ışık izmir"));
    EXPECT_EQ(nv::turkish::compareNoCase(u"İSTANBUL", u"istanbul"), 0);
    EXPECT_NE(nv::turkish::compareNoCase(u"I", u"i"), 0);
    // Order follows the Turkish alphabet, with c before ç before d and ı before i.
    EXPECT_LT(nv::turkish::compareNoCase(u"cuma", u"çarşamba"), 0); // c before ç
    EXPECT_LT(nv::turkish::compareNoCase(u"çarşamba", u"dünya"), 0);
    EXPECT_LT(nv::turkish::compareNoCase(u"ılık", u"ilik"), 0); // ı before i
    // On UTF-8 bytes (the SQLite collation) the order is the same.
    const QStringList words = {"", "a", "A", "ab", "abc", "ABC ", "I", "i", QString::fromUtf8("ı"),
                               QString::fromUtf8("İ"), "Iz", "iz", QString::fromUtf8("ılık"),
                               QString::fromUtf8("ilik"), QString::fromUtf8("Çarşamba"),
                               "cuma", QString::fromUtf8("çuma"), "10", "9", "_x", "a~",
                               QString::fromUtf8("aç"), QString::fromUtf8("aÇ"),
                               QString::fromUtf8("aé"), QString::fromUtf8("a€b"), "z", "Z1"};
    // Only the sign of a comparison is compared. Every pair, in both orders, covers the empty
    // word, a trailing blank, digits, symbols and letters outside Turkish.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const QString &a : words) {
        const QByteArray ua = a.toUtf8();
        for (const QString &b : words) {
            const QByteArray ub = b.toUtf8();
            EXPECT_EQ(sign(nv::turkish::compareNoCaseUtf8(ua.constData(), ua.size(),
                                                          ub.constData(), ub.size())),
                      sign(nv::turkish::compareNoCase(a, b)))
                << a.toStdString() << " : " << b.toStdString();
        }
    }
    // % matches any run and _ one character; without case, 'i' in the pattern matches 'İ' but not
    // 'I'. With Qt::CaseSensitive "ali%" misses "ALİ". The escape '!' makes the next % a literal,
    // so "10!%" matches "10%" but not "100".
    EXPECT_TRUE(nv::turkish::like(u"%STAN%", u"istanbul"));
    EXPECT_TRUE(nv::turkish::like(u"a_i", u"ALİ"));
    EXPECT_FALSE(nv::turkish::like(u"a_i", u"ALI"));
    EXPECT_FALSE(nv::turkish::like(u"ali%", u"ALİ", QChar(), Qt::CaseSensitive));
    EXPECT_TRUE(nv::turkish::like(u"al_", u"ali", QChar(), Qt::CaseSensitive));
    EXPECT_TRUE(nv::turkish::like(u"10!%", u"10%", u'!'));
    EXPECT_FALSE(nv::turkish::like(u"10!%", u"100", u'!'));
}

TEST(Codec, WindowsCodePages)
{
    const QString text = QString::fromUtf8("ŞİĞüçö");
    // The same text gives different bytes under each code page, and decoding the 1254 bytes
    // returns the text.
    EXPECT_EQ(nv::codec::encode(text, 1254).toHex(), "deddd0fce7f6");
    EXPECT_EQ(nv::codec::encode(text, 857).toHex(), "9e98a6818794");
    EXPECT_EQ(nv::codec::decode(QByteArray::fromHex("deddd0fce7f6"), 1254), text);
}

TEST(ConnectionString, PartsAndRedaction)
{
    // Keys are looked up without case; redacted replaces only the password's value with ***.
    nv::db::ConnectionString cs("Provider=PostgreSQL;User ID=sa;Password=secret;Initial Catalog=otel");
    EXPECT_EQ(cs.value("provider"), "PostgreSQL");
    EXPECT_EQ(cs.value("INITIAL CATALOG"), "otel");
    EXPECT_EQ(nv::db::ConnectionString::redacted("User ID=sa;Password=secret;Data Source=x"),
              "User ID=sa;Password=***;Data Source=x");
    struct Case
    {
        const char *source;
        const char *host;
        const char *instance;
        int port;
    } cases[] = {{"srv", "srv", "", 0},
                 {"srv\\KESRASQL", "srv", "KESRASQL", 0},
                 {"127.0.0.1\\otel,5433", "127.0.0.1", "otel", 5433},
                 {"db.local,6000", "db.local", "", 6000}};
    // A source is host, then an optional "\instance", then an optional ",port"; port stays 0 when
    // absent.
    for (const Case &c : cases) {
        const auto s = nv::db::ConnectionString::parseServer(c.source);
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.instance, c.instance);
        EXPECT_EQ(s.port, c.port);
    }
}

// A value with ';', '"' or outer blanks is written in double quotes with each inner quote doubled;
// a plain or empty value is written bare.
TEST(ConnectionString, ValuesWithSeparatorsQuotesOrOuterBlanksAreQuoted)
{
    struct Case
    {
        QString value;
        QString written;
    } cases[] = {
        {"plain", "plain"},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {" pad ", "\" pad \""},
        {"x;\"Data Source=evil", "\"x;\"\"Data Source=evil\""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        nv::db::ConnectionString cs;
        cs.set("User ID", "sa");
        cs.set("Password", c.value);
        cs.set("Data Source", "srv");
        const QString text = cs.toString();
        EXPECT_EQ(text, "User ID=sa;Password=" + c.written + ";Data Source=srv");
        // Reading the written text back yields the exact value, and a value holding ";Data
        // Source=" does not become a part of its own.
        const nv::db::ConnectionString back(text);
        EXPECT_EQ(back.value("Password"), c.value);
        EXPECT_EQ(back.value("Data Source"), "srv");
        // redacted hides the whole quoted value, not just the text up to its first ';'.
        EXPECT_FALSE(nv::db::ConnectionString::redacted(text).contains("evil"));
        EXPECT_EQ(nv::db::ConnectionString(nv::db::ConnectionString::withoutPassword(text))
                      .has("Password"),
                  false);
    }
    // Blanks around a quoted value and parts without '=' are passed over.
    const nv::db::ConnectionString loose("Provider=SQLite; junk ;Password = \"a;b\" ;X=1");
    // Blanks around '=' and around the quoted value are passed over, and " junk " has no '=', so
    // it is skipped.
    EXPECT_EQ(loose.value("Password"), "a;b");
    EXPECT_EQ(loose.value("X"), "1");
}

// ddd and dddd give the Turkish day names; am/pm keeps its lower case, ampm uses the Turkish
// markers, tt is the long time and c the short date with the long time.
TEST(DelphiFormat, TwelveHourFormsAndSundayNames)
{
    const QDateTime dt(QDate(2026, 3, 8), QTime(13, 5)); // a Sunday
    struct Case
    {
        const char *format;
        const char *expected;
    } cases[] = {
        {"dddd ddd", "Pazar Paz"},
        {"hh:nn am/pm", "01:05 pm"},
        {"h:nn ampm", "1:05 ÖS"},
        {"tt", "13:05:00"},
        {"c", "08.03.2026 13:05:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fmt::formatDateTime(c.format, dt), QString::fromUtf8(c.expected)) << c.format;
}

// The whole part counts days from the base day (0) and the fraction is the time of day: noon is
// 0.5. Before the base the fraction still adds time, so -1.25 is the day before at 06:00, not
// 18:00.
TEST(DateValue, DaysSinceTheBaseDateWithTheTimeAsFraction)
{
    struct Case
    {
        QDateTime at;
        double value;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0},
        {QDateTime(QDate(1899, 12, 30), QTime(12, 0)), 0.5},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2},
        {QDateTime(QDate(2019, 2, 14), QTime(6, 0)), 43510.25},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25}, // the time still runs forward
        {QDateTime(QDate(1899, 12, 28), QTime(18, 0)), -2.75},
    };
    for (const Case &c : cases) {
        // Each case is checked in both directions.
        EXPECT_EQ(fmt::toDateValue(c.at), c.value) << c.value;
        EXPECT_EQ(fmt::fromDateValue(c.value), c.at) << c.value;
    }
    const QDateTime lastMsec(QDate(2019, 2, 14), QTime(23, 59, 59, 999));
    // The last millisecond of a day survives the round trip.
    EXPECT_EQ(fmt::fromDateValue(fmt::toDateValue(lastMsec)), lastMsec);
    // A value less than a millisecond short of the next day rounds to that day's midnight.
    EXPECT_EQ(fmt::fromDateValue(43510.99999999999), QDateTime(QDate(2019, 2, 15), QTime(0, 0)));
    // An invalid QDateTime gives 0, while NaN and a value far out of range give an invalid
    // QDateTime.
    EXPECT_EQ(fmt::toDateValue(QDateTime()), 0);
    EXPECT_FALSE(fmt::fromDateValue(std::nan("")).isValid());
    EXPECT_FALSE(fmt::fromDateValue(1e300).isValid());
}

// patternSpecifiers lists the letters of the specifiers in order, in lower case, so %S and %D give
// "sd". %% is a literal percent, while an unknown %x and a lone % are kept as written. %d takes a
// numeric string or a whole double.
TEST(Patterns, SpecifiersAndFilling)
{
    struct Case
    {
        const char *pattern;
        QVariantList args;
        const char *specifiers;
        const char *expected;
    } cases[] = {
        {"%s (%s) size(%d) : %s", {"AD", "ftString", 20, "x"}, "ssds", "AD (ftString) size(20) : x"},
        {"%S raporu %D", {"Gelir", qlonglong(7)}, "sd", "Gelir raporu 7"},
        {"%% %d%%", {50}, "d", "% 50%"},
        {"yüzde %x %", {}, "", "yüzde %x %"},
        {"%d", {QString("12")}, "d", "12"},
        {"%d", {3.0}, "d", "3"},
        {"%s", {"%d", 1}, "s", "%d"}, // an argument is not read as a pattern
        {"", {}, "", ""},
    };
    for (const Case &c : cases) {
        const QString p = QString::fromUtf8(c.pattern);
        EXPECT_EQ(fmt::patternSpecifiers(p), QString::fromLatin1(c.specifiers)) << c.pattern;
        EXPECT_EQ(fmt::formatPattern(p, c.args), QString::fromUtf8(c.expected)) << c.pattern;
    }
}

TEST(Patterns, AMissingOrWrongArgumentIsAnError)
{
    // Too few arguments, non-numeric text for %d, a fraction for %d, and no argument at all each
    // throw nv::Error.
    const std::pair<const char *, QVariantList> cases[] = {
        {"%s ve %s", {"bir"}}, {"%d oda", {"üç"}}, {"%d oda", {2.5}}, {"%d", {}}};
    for (const auto &[pattern, args] : cases)
        EXPECT_THROW(fmt::formatPattern(QString::fromUtf8(pattern), args), nv::Error) << pattern;
}

// %n groups thousands and %f does not; a width pads on the left, or on the right after '-'.
// "%2.0f" of 2.6 rounds to 3 and pads it to " 3". A precision on %d pads with zeros, %x is
// upper-case hex, %e writes a three-digit exponent and an unknown %q is kept.
TEST(DelphiFormat, NumberPatterns)
{
    struct Case
    {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"%2.2n", 1234567.891, "1.234.567,89"},
        {"%2.0n", 1234567.891, "1.234.568"},
        {"%2.2f", 1234567.891, "1234567,89"},
        {"%2.0f", 2.6, " 3"},
        {"%n", -1234.5, "-1.234,50"},
        {"%d", 42.4, "42"},
        {"%.4d", 42, "0042"},
        {"%8.2f|", 3.14159, "    3,14|"},
        {"%-8.1f|", 3.14159, "3,1     |"},
        {"%x", 255, "FF"},
        {"Toplam: %2.2n TL", 1500, "Toplam: 1.500,00 TL"},
        {"%%%2.0f", 50, "%50"},
        {"%.3e", 1234.5, "1,23E+003"},
        {"%q", 1, "%q"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fmt::formatNumber(c.format, c.value), QString::fromUtf8(c.expected)) << c.format;
    // A format from a layout pads no more than a thousand characters, whatever it asks.
    for (const char *format : {"%2000000000d", "%.2000000000d", "%-2000000000.2f"})
        EXPECT_EQ(fmt::formatNumber(QString::fromLatin1(format), 7).size(), 1000) << format;
}

// '=' and '@' at the start always get an apostrophe. A leading '+' or '-' does only when the text
// is no number: "+1", "-5" and "-1.234,50" stay, while "+90 555", "-2+3" and a lone "-" are
// guarded. Text already starting with an apostrophe is left as it is.
TEST(CsvText, FormulaLikeTextsGetAnApostrophe)
{
    const struct {
        const char *text;
        const char *written;
    } cases[] = {
        {"=1+1", "'=1+1"},   {"+1", "+1"},       {"+90 555", "'+90 555"}, {"-", "'-"},
        {"-5", "-5"},        {"-1.234,50", "-1.234,50"}, {"-2+3", "'-2+3"}, {"@A1", "'@A1"},
        {"a=b", "a=b"},      {"", ""},           {"'=x", "'=x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nv::fmt::csvFormulaGuard(QString::fromUtf8(c.text)), QString::fromUtf8(c.written))
            << c.text;
}
