/*
 * Turns template bytes into lines: a UTF-8 or UTF-16 byte-order mark picks the decoder, any other
 * bytes are read in the ANSI code page, and ReadTemplateFile feeds in a file's bytes read up to
 * MaxTemplateFileBytes.
 */
#include "output/text/text_template_file.h"

#include "platform/outside_file.h"
#include "platform/text/codec.h"

#include <QStringDecoder>

namespace nv::output
{

QStringList DecodeTemplateText(const QByteArray &bytes)
{
    QString text;
    // Only a byte-order mark decides; a text without one is in the ANSI code page.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
                        bytes.startsWith("\xFE\xFF");
    // If encodingForData still finds no encoding, the else branch reads the bytes as ANSI.
    const auto encoding = marked ? QStringConverter::encodingForData(bytes) : std::nullopt;
    if (encoding) {
        QStringDecoder decoder(*encoding);
        text = decoder.decode(bytes);
    } else {
        text = codec::fromAnsi(bytes);
    }
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // A CR directly followed by LF ends one line, not two: "a\r\nb" gives "a", "b", while
        // "a\r\rb" gives "a", "", "b".
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A final line break adds no empty last line: "a\n" gives only "a", and empty input gives an
    // empty list.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

std::optional<QStringList> ReadTemplateFile(const QString &path)
{
    const std::optional<QByteArray> bytes = readOutsideFile(path, MaxTemplateFileBytes);
    if (!bytes)
        return std::nullopt;
    return DecodeTemplateText(*bytes);
}

} // namespace nv::output
