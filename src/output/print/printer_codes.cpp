/*
 * Carries decoded printer codes through text: codes 128 to 255 travel as characters above
 * PrinterCodeCarrier. Each carrier goes out either as the character of its code, for text, or as
 * its own byte between runs of OEM-converted text.
 */
#include "output/print/printer_codes.h"

#include "platform/text/codec.h"

namespace nv::output
{

namespace {

bool isCarrier(QChar c)
{
    return c.unicode() >= PrinterCodeCarrier + 128 && c.unicode() <= PrinterCodeCarrier + 255;
}

} // namespace

QChar PrinterCodeChar(int code)
{
    return code >= 128 ? QChar(char16_t(PrinterCodeCarrier + code)) : QChar(code);
}

QString PrinterCodesAsText(const QString &line)
{
    QString out = line;
    for (QChar &c : out)
        if (isCarrier(c))
            c = QChar(c.unicode() - PrinterCodeCarrier);
    return out;
}

QStringList PrinterCodesAsText(const QStringList &lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString &l : lines)
        out << PrinterCodesAsText(l);
    return out;
}

QByteArray ToOemPrintBytes(const QString &line)
{
    QByteArray out;
    qsizetype from = 0;
    // The loop runs one step past the end so that the last run of plain text is converted too. For
    // example, "ab", carrier 200, "c" gives toOem("ab"), byte 200, toOem("c").
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && !isCarrier(line[i]))
            continue;
        if (i > from)
            out += codec::toOem(line.mid(from, i - from));
        if (i < line.size())
            out += char(line[i].unicode() - PrinterCodeCarrier);
        from = i + 1;
    }
    return out;
}

} // namespace nv::output
