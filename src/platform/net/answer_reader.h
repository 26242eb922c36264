#pragma once
// Readers of an XML or JSON answer that came over the network: bounded in size and in depth, a
// DTD refused, and every failure a reason to show instead of a deep recursion or a crash.
#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <optional>

namespace nv::net {

struct AnswerLimits
{
    qint64 maxBytes = 1024 * 1024;
    // Elements inside one another (XML), or arrays and objects (JSON).
    int maxDepth = 32;
};

// A pull reader over the elements of an answer. Once an error is found (not well-formed, a DTD,
// too long, too deep) every call stops and `error` says why.
class AnswerXml
{
public:
    explicit AnswerXml(const QByteArray &answer, AnswerLimits limits = {});
    // A text already decoded (its encoding declaration is not read).
    explicit AnswerXml(const QString &answer, AnswerLimits limits = {});

    // To the next start element at any depth; false at the end of the document or on an error.
    bool nextElement();
    // The local name of the element `nextElement` stopped at.
    QStringView name() const { return m_xml.name(); }
    // The text of that element and of every element inside it, in document order; the reader is
    // then after its end.
    QString text();
    // The text of that element, which must hold no element (one is an error).
    QString plainText();

    bool hasError() const { return m_xml.hasError(); }
    QString error() const { return m_xml.errorString(); }

private:
    QXmlStreamReader::TokenType next();

    QXmlStreamReader m_xml;
    AnswerLimits m_limits;
    int m_depth = 0;
};

// A JSON answer as a document; nothing, with `error` set, when it is too long, nests too deep or
// is not JSON.
std::optional<QJsonDocument> readAnswerJson(const QByteArray &answer, QString *error = nullptr,
                                            AnswerLimits limits = {});

} // namespace nv::net
