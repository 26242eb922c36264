#pragma once
// The one codec layer: Windows code pages to and from QString, through Qt's ICU codecs.
#include <QByteArray>
#include <QString>

namespace nv::codec {

inline constexpr int DefaultAnsiCodePage = 1254;
inline constexpr int DefaultOemCodePage = 857;

// The ANSI code page of the deployment (Deployment.ini [Codepages] Ansi, default 1254).
int ansiCodePage();
// The OEM code page of the deployment (Deployment.ini [Codepages] Oem, default 857).
int oemCodePage();

QByteArray encode(const QString &text, int codePage);
QString decode(const QByteArray &bytes, int codePage);

// A plain-text file's bytes as text: UTF-8 (a byte-order mark dropped), else, when they are no
// UTF-8, an older file in the ANSI code page.
QString decodePlainText(const QByteArray &bytes);
// The same with the older file in `codePage` (Deployment.ini, which names the ANSI code page).
QString decodePlainText(const QByteArray &bytes, int codePage);

inline QByteArray toAnsi(const QString &text) { return encode(text, ansiCodePage()); }
inline QString fromAnsi(const QByteArray &bytes) { return decode(bytes, ansiCodePage()); }
inline QByteArray toOem(const QString &text) { return encode(text, oemCodePage()); }
inline QString fromOem(const QByteArray &bytes) { return decode(bytes, oemCodePage()); }

} // namespace nv::codec
