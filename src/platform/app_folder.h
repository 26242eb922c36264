#pragma once
// The program folder: the executable's folder, or SANTRAL_HOME when set.
#include <QString>

namespace nv {

// The program folder with a trailing '/'.
QString programFolder();
// A path below the program folder; Windows separators in `relative` become '/', and an
// existing file or folder is found whatever the case of its name.
QString programPath(const QString &relative);
// Like programPath, for a folder that is created when missing; ends with '/'.
QString ensureProgramFolder(const QString &relative);
// Whether `name` names a file right in a folder: not empty, no "." or "..", no separator, drive
// or control character. Names from data are checked with it before they become paths.
bool isPlainFileName(const QString &name);
// Finds `relative` below `base` ignoring the case of each part; when a part does not exist,
// the rest keeps the given spelling.
QString resolveNoCase(const QString &base, const QString &relative);

} // namespace nv
