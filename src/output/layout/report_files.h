#pragma once
// Report files per language and their refresh from the maker's server, and the calls into the
// file transfer, which a higher folder installs in output's module state.
#include <QString>

namespace nv::output {

// The transfer routines through their hooks. File lists hold "\" between folder and file and
// ";" between entries, relative to the program folder. An empty hook brings no file, says
// nothing and gives false.
bool FtpdenDosyaIndir(const QString &files, const QString &folder);
bool FtpyeDosyaYukle(const QString &files, const QString &folder);
bool FtpdenDizinIndir(const QString &remoteFolder, const QString &localFolder);

// The name with its last extension replaced by `newExt` (which carries its own dot), both in
// upper case; a name without "." comes back upper-cased.
QString ReplaceFileExtSql(const QString &fileName, const QString &newExt);

// For a session whose language is not Turkish: makes sure `fileName` is in the language folder
// `folder` + "_" + the language code in lower case, copied from `folder` + "_en" (languages
// other than EN, when it is there) or from `folder`. Throws nv::Error for a name that is no
// plain file name or a folder that is not one folder right below the program folder.
void CopyLocalizedFile(const QString &fileName, const QString &folder);

// Fetches `fileName` (before a ";", the first of a list) of `folder` from the maker's server
// when it is missing or CONFIG "Rapor Versiyon" holds another version for it; the version is
// stored once the download brought the file. False when switched off or up to date, true when a
// download was tried. The names are checked as CopyLocalizedFile checks them.
bool UpdateReportFromFtp(const QString &fileName, const QString &folder, const QString &version);

} // namespace nv::output
