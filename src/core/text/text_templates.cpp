/*
 * Checks template names and writes template files into the Tsr folder of the program folder.
 * QSaveFile writes to a temporary file, which replaces the old one only on commit.
 */
#include "core/text/text_templates.h"

#include "platform/app_folder.h"
#include "platform/error.h"

#include <QSaveFile>

namespace nv::core {

namespace {
const QString kFolder = QStringLiteral("Tsr");
}

bool IsPlainTemplateName(const QString &name)
{
    // A ".." anywhere is refused, so "a..b" is refused as well.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QLatin1String(".."));
}

QString TemplatePath(const QString &name)
{
    return programPath(kFolder + u'/' + name);
}

void SaveTextTemplate(const QString &name, const QStringList &lines)
{
    if (!IsPlainTemplateName(name))
        throw Error(QStringLiteral("Gecersiz sablon adi : ") + name);
    ensureProgramFolder(kFolder);
    const QString path = TemplatePath(name);
    QSaveFile f(path);
    // These three bytes are the UTF-8 byte-order mark. Each line, the last one too, ends in CR LF.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    // A short write counts as a failure. Without the commit the old file is left unchanged.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral("Sablon yazilamadi : ") + path);
}

} // namespace nv::core
