#include "platform/text/codec.h"

#include "platform/deployment.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace nv::codec {

namespace {
QByteArray codecName(int codePage)
{
    switch (codePage) {
    case 65001:
        return "UTF-8";
    case 857:
    case 850:
    case 437:
        return "IBM" + QByteArray::number(codePage);
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}
} // namespace

int ansiCodePage()
{
    bool ok = false;
    const int cp = deploymentValue("Codepages", "Ansi").toInt(&ok);
    return ok && cp > 0 ? cp : DefaultAnsiCodePage;
}

int oemCodePage()
{
    bool ok = false;
    const int cp = deploymentValue("Codepages", "Oem").toInt(&ok);
    return ok && cp > 0 ? cp : DefaultOemCodePage;
}

// The converter of the code page used last on this thread, made again only for another code
// page: opening an ICU converter by name costs more than most texts it converts.
template <typename Converter> Converter &converterFor(int codePage)
{
    thread_local int made = -1;
    thread_local Converter converter;
    if (made != codePage) {
        converter = Converter(codecName(codePage).constData());
        if (!converter.isValid())
            converter = Converter(QStringConverter::Latin1);
        made = codePage;
    }
    converter.resetState();
    return converter;
}

QByteArray encode(const QString &text, int codePage)
{
    return converterFor<QStringEncoder>(codePage).encode(text);
}

QString decode(const QByteArray &bytes, int codePage)
{
    return converterFor<QStringDecoder>(codePage).decode(bytes);
}

namespace {

// The text when the bytes are UTF-8 (a byte-order mark dropped); nothing when they are not.
std::optional<QString> utf8Text(const QByteArray &bytes)
{
    const QByteArrayView data = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3)
                                                                  : QByteArrayView(bytes);
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QByteArray withoutMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

} // namespace

QString decodePlainText(const QByteArray &bytes)
{
    if (std::optional<QString> text = utf8Text(bytes))
        return *text;
    return fromAnsi(withoutMark(bytes));
}

QString decodePlainText(const QByteArray &bytes, int codePage)
{
    if (std::optional<QString> text = utf8Text(bytes))
        return *text;
    return decode(withoutMark(bytes), codePage);
}

} // namespace nv::codec
