/*
 * Wraps QXmlStreamReader so that every token passes through next(), which refuses a DTD and counts
 * element depth. The reader's own error state is the single stop signal for nextElement, text and
 * plainText. An answer over the byte limit is never handed to the reader: the reader starts empty
 * with the error already raised. readAnswerJson scans the raw bytes for bracket depth, skipping
 * string contents, before QJsonDocument parses them, so an answer nested too deep fails before the
 * parser recurses.
 */
#include "platform/net/answer_reader.h"

#include <QJsonParseError>

namespace nv::net {

namespace {

QString tooLong(qint64 maxBytes)
{
    return QStringLiteral("cevap %1 bayttan uzun").arg(maxBytes);
}

} // namespace

// The empty buffer keeps a too-long answer from being parsed at all, and the raised error makes
// every later call stop at once.
AnswerXml::AnswerXml(const QByteArray &answer, AnswerLimits limits)
    : m_xml(answer.size() > limits.maxBytes ? QByteArray() : answer), m_limits(limits)
{
    if (answer.size() > limits.maxBytes)
        m_xml.raiseError(tooLong(limits.maxBytes));
}

AnswerXml::AnswerXml(const QString &answer, AnswerLimits limits)
    : m_xml(answer.size() > limits.maxBytes ? QString() : answer), m_limits(limits)
{
    if (answer.size() > limits.maxBytes)
        m_xml.raiseError(tooLong(limits.maxBytes));
}

QXmlStreamReader::TokenType AnswerXml::next()
{
    // m_depth rises on each start element and falls on each end element, so after a start it
    // equals the nesting of the element just opened.
    const auto token = m_xml.readNext();
    if (token == QXmlStreamReader::DTD)
        m_xml.raiseError(QStringLiteral("DTD içeren cevap reddedildi"));
    else if (token == QXmlStreamReader::StartElement && ++m_depth > m_limits.maxDepth)
        m_xml.raiseError(QStringLiteral("iç içe öğeler %1 düzeyi aşıyor").arg(m_limits.maxDepth));
    else if (token == QXmlStreamReader::EndElement)
        --m_depth;
    // Any error, including one raised just above, comes back as Invalid, so callers test one
    // value.
    return m_xml.hasError() ? QXmlStreamReader::Invalid : token;
}

bool AnswerXml::nextElement()
{
    while (!m_xml.atEnd())
        if (next() == QXmlStreamReader::StartElement)
            return true;
    return false;
}

QString AnswerXml::text()
{
    // This is the depth of the element nextElement stopped at, and only its own end brings m_depth
    // below it. For example, the element opens at 2, a child goes to 3 and back to 2, and the
    // element's end goes to 1, which is less than 2.
    const int depth = m_depth;
    QString out;
    while (!m_xml.atEnd()) {
        switch (next()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference: out += m_xml.text(); break;
        case QXmlStreamReader::EndElement:
            if (m_depth < depth)
                return out;
            break;
        default: break;
        }
    }
    // Input ended before the element's end, so the text gathered so far is dropped.
    return {};
}

QString AnswerXml::plainText()
{
    QString out = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError())
        return {};
    // readElementText consumes the end element without passing through next(), so the depth is
    // lowered here by hand.
    --m_depth;
    return out;
}

std::optional<QJsonDocument> readAnswerJson(const QByteArray &answer, QString *error,
                                            AnswerLimits limits)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (answer.size() > limits.maxBytes)
        return fail(tooLong(limits.maxBytes));
    // The parser nests a call per array or object: the depth is counted before it runs.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < answer.size(); ++i) {
        const char c = answer.at(i);
        if (inString) {
            // A backslash skips the escaped character, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limits.maxDepth)
                return fail(
                    QStringLiteral("iç içe değerler %1 düzeyi aşıyor").arg(limits.maxDepth));
        } else if (c == ']' || c == '}') {
            // Stray closers may drive the count below zero; the parser below judges whether the
            // text is well formed.
            --depth;
        }
    }
    QJsonParseError parsed;
    QJsonDocument document = QJsonDocument::fromJson(answer, &parsed);
    if (parsed.error != QJsonParseError::NoError)
        return fail(parsed.errorString());
    return document;
}

} // namespace nv::net
