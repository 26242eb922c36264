#pragma once
// Writing the text templates of the Tsr folder, which the windows make and the report layer
// reads: UTF-8 with a byte-order mark, lines ended by CR LF.
#include <QString>
#include <QStringList>

namespace nv::core {

// True for one plain file name: not empty, no folder separator, no "..".
bool IsPlainTemplateName(const QString &name);
// The path of template `name` in the Tsr folder, found whatever the case of its names.
QString TemplatePath(const QString &name);
// Writes template `name` into the Tsr folder (made when missing). Throws nv::Error for a name
// that is no plain file name or a failed write; the old file stays whole until the new one is
// complete.
void SaveTextTemplate(const QString &name, const QStringList &lines);

} // namespace nv::core
