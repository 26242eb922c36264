#pragma once
// Printer codes in report lines. A decoded code of 128 to 255 is carried as U+F700 + code, so
// that no code page conversion turns it into another byte; codes below 128 are their own
// character. The OEM writer writes a carrier as its byte; where lines are shown or saved as
// text, a carrier becomes the character of its code again.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

namespace nv::output
{

inline constexpr char16_t PrinterCodeCarrier = 0xF700;

// The character a decoded code travels as.
QChar PrinterCodeChar(int code);
// The line as text: each carrier becomes QChar(code).
QString PrinterCodesAsText(const QString &line);
QStringList PrinterCodesAsText(const QStringList &lines);
// The line in the OEM code page, each carrier written as its byte.
QByteArray ToOemPrintBytes(const QString &line);

} // namespace nv::output
