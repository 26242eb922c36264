#include "platform/text/formats.h"
#include "platform/text/turkish.h"
#include "platform/text/codec.h"
#include "platform/db/connection_string.h"

#include <gtest/gtest.h>

namespace fmt = nv::fmt;

TEST(DelphiFormat, DateTimeSpecifiers)
{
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
    EXPECT_LT(nv::turkish::compareNoCase(u"cuma", u"çarşamba"), 0); // c before ç
    EXPECT_LT(nv::turkish::compareNoCase(u"çarşamba", u"dünya"), 0);
    EXPECT_LT(nv::turkish::compareNoCase(u"ılık", u"ilik"), 0); // ı before i
    EXPECT_TRUE(nv::turkish::like(u"%STAN%", u"istanbul"));
    EXPECT_TRUE(nv::turkish::like(u"a_i", u"ALİ"));
    EXPECT_FALSE(nv::turkish::like(u"a_i", u"ALI"));
    EXPECT_TRUE(nv::turkish::like(u"10!%", u"10%", u'!'));
    EXPECT_FALSE(nv::turkish::like(u"10!%", u"100", u'!'));
}

TEST(Codec, WindowsCodePages)
{
    const QString text = QString::fromUtf8("ŞİĞüçö");
    EXPECT_EQ(nv::codec::encode(text, 1254).toHex(), "deddd0fce7f6");
    EXPECT_EQ(nv::codec::encode(text, 857).toHex(), "9e98a6818794");
    EXPECT_EQ(nv::codec::decode(QByteArray::fromHex("deddd0fce7f6"), 1254), text);
}

TEST(ConnectionString, PartsAndRedaction)
{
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
    for (const Case &c : cases) {
        const auto s = nv::db::ConnectionString::parseServer(c.source);
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.instance, c.instance);
        EXPECT_EQ(s.port, c.port);
    }
}
