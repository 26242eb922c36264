/*
 * Checks formatValue over a table of display kind, format string and value, each with the text it
 * must give, then the per-format separator overrides and a null value. The third argument is a
 * fallback text, and the table expects it back in three cases: the kind is Text or None, or a
 * Number format meets a value that does not read as a number, as "yok" does while "12,5" reads as
 * 12.5.
 */
#include "platform/report/report_format.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace nv::report;

TEST(ReportDisplayFormats, NumbersDatesAndTexts)
{
    // One row of the table; expected is compared after QString::fromUtf8, so rows may hold
    // non-ASCII text such as month names.
    struct Case {
        DisplayFormat::Kind kind;
        const char *format;
        QVariant value;
        const char *expected;
    } cases[] = {
        {DisplayFormat::Number, "%2.2n", 1234567.891, "1.234.567,89"},
        {DisplayFormat::Number, "%2.0n", 1234567.891, "1.234.568"},
        {DisplayFormat::Number, "%2.2f", 1234567.891, "1234567,89"},
        {DisplayFormat::Number, "%2.0f", 1234567.891, "1234568"},
        {DisplayFormat::Number, "#,##0.00", 1234.5, "1.234,50"},
        {DisplayFormat::Number, "###,###.##", 0.5, ",5"},
        {DisplayFormat::Number, "###,###", 1234567.0, "1.234.567"},
        {DisplayFormat::Number, "%2.2n", QStringLiteral("12,5"), "12,50"},
        {DisplayFormat::Number, "%2.2n", QStringLiteral("yok"), "plain"},
        {DisplayFormat::DateTime, "HH:MM", QTime(8, 5, 30), "08:05"},
        {DisplayFormat::DateTime, "HH:MM", QDateTime(QDate(2026, 3, 7), QTime(8, 5, 30)),
         "08:05"},
        {DisplayFormat::DateTime, "dd.mm.yyyy", QDate(2026, 3, 7), "07.03.2026"},
        {DisplayFormat::DateTime, "dd mmmm yyyy", QDate(2026, 3, 7), "07 Mart 2026"},
        {DisplayFormat::Text, "%2.2n", 12.0, "plain"},
        {DisplayFormat::None, "", 12.0, "plain"},
    };
    // All rows share this one EXPECT, so the streamed format and value are what tell a failing row
    // apart in gtest's message.
    for (const Case &c : cases)
        EXPECT_EQ(formatValue({c.kind, QString::fromUtf8(c.format)}, c.value,
                              QStringLiteral("plain")),
                  QString::fromUtf8(c.expected))
            << c.format << " of " << c.value.toString().toStdString();
    // A format's own separators stand in for the program's.
    EXPECT_EQ(formatValue({DisplayFormat::Number, QStringLiteral("#,##0.00"), u'.', u' '},
                          1234567.5, {}),
              "1 234 567.50");
    // The fields after the format are the decimal and then the thousands character, so u',' and
    // u'.' give the same "1.234,50" as the plain "%2.2n" row, while u'.' and u' ' above turn
    // 1234567.5 into "1 234 567.50".
    EXPECT_EQ(formatValue({DisplayFormat::Number, QStringLiteral("%2.2n"), u',', u'.'}, 1234.5, {}),
              "1.234,50");
    // A null value shows nothing, whatever the format.
    EXPECT_EQ(formatValue({DisplayFormat::Number, QStringLiteral("%2.2n")}, QVariant(), {}), "");
}
