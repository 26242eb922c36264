#pragma once
// Text template files of the Tsr folder: read in the ANSI code page unless a byte-order mark
// says otherwise, written as UTF-8 with a mark so that nothing is lost.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace nv::output
{

// True for one plain file name: not empty, no folder separator, no "..".
bool IsPlainTemplateName(const QString &name);
// The path of template `name` in the Tsr folder, found whatever the case of its names.
QString TemplatePath(const QString &name);

// The lines of a template's text, split at CR LF, LF or CR.
QStringList DecodeTemplateText(const QByteArray &bytes);
// The lines of the file at `path`; nothing when it cannot be read.
std::optional<QStringList> ReadTemplateFile(const QString &path);

// Writes template `name` into the Tsr folder (made when missing): UTF-8 with a byte-order mark,
// lines ended by CR LF. Throws nv::Error for a name that is no plain file name or a failed
// write; the old file stays whole until the new one is complete.
void SaveTextTemplate(const QString &name, const QStringList &lines);

} // namespace nv::output
