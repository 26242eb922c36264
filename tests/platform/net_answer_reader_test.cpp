// The bounded reader of network answers: the texts it gives and the answers it refuses.
#include "platform/net/answer_reader.h"

#include <gtest/gtest.h>

using nv::net::AnswerLimits;
using nv::net::AnswerXml;

namespace {

QByteArray nested(int depth, const QByteArray &inner = "x")
{
    return QByteArray("<a>").repeated(depth) + inner + QByteArray("</a>").repeated(depth);
}

// The text of the first element `name`, or the error.
QString firstText(const QByteArray &answer, const char *name, AnswerLimits limits)
{
    AnswerXml xml(answer, limits);
    QString text = QStringLiteral("none");
    while (xml.nextElement()) {
        if (xml.name() == QLatin1String(name)) {
            text = xml.text();
            break;
        }
    }
    return xml.hasError() ? QStringLiteral("error: ") + xml.error() : text;
}

} // namespace

TEST(AnswerXml, GivesTheTextOfAnElementAndRefusesWhatPassesItsLimits)
{
    const AnswerLimits small{64, 4};
    struct Case
    {
        const char *what;
        QByteArray answer;
        const char *element;
        QString expected;
    };
    const Case cases[] = {
        {"text of the children in order", "<r><s>a<b>b<c>c</c></b>d</s></r>", "s", "abcd"},
        {"entities and CDATA", "<r>&lt;<![CDATA[&]]>&#65;</r>", "r", "<&A"},
        {"as deep as the limit", nested(4), "a", "x"},
        {"one deeper", nested(5), "a", "error: iç içe öğeler 4 düzeyi aşıyor"},
        {"longer than the limit", "<r>" + QByteArray(61, 'x') + "</r>", "r",
         "error: cevap 64 bayttan uzun"},
        {"a DTD", "<!DOCTYPE r><r>x</r>", "r", "error: DTD içeren cevap reddedildi"},
        {"not well-formed", "<r>x</s>", "r", "error: Opening and ending tag mismatch."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firstText(c.answer, c.element, small).toStdString(), c.expected.toStdString());
    }
    // The default depth holds 100,000 nested elements (within a megabyte) off.
    AnswerXml deep(nested(100000));
    while (deep.nextElement()) {
    }
    EXPECT_EQ(deep.error().toStdString(), "iç içe öğeler 32 düzeyi aşıyor");
}

TEST(AnswerJson, RefusesWhatNestsTooDeepOrIsTooLong)
{
    const AnswerLimits small{64, 3};
    struct Case
    {
        QByteArray answer;
        const char *error; // null: read
    };
    const Case cases[] = {
        {R"({"a":[{"b":1}]})", nullptr},
        {R"({"a":[{"b":[1]}]})", "iç içe değerler 3 düzeyi aşıyor"},
        {R"({"a":"[[[[\"[[[["})", nullptr},
        {"[" + QByteArray(70, ' ') + "]", "cevap 64 bayttan uzun"},
        {"{", "unterminated object"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        QString error;
        const auto json = nv::net::readAnswerJson(c.answer, &error, small);
        EXPECT_EQ(json.has_value(), c.error == nullptr);
        EXPECT_EQ(error.toStdString(), c.error ? c.error : "");
    }
}
