#pragma once
// Files the program did not write (layouts, templates, report files, INI files, help pages,
// pictures, option lists, documents): only regular files are read, each kind up to a size no
// real file of it comes near. A device or a FIFO is refused without waiting on it.
#include "platform/error.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QFile;

namespace nv {

// The most a file of each kind may hold.
inline constexpr qint64 MaxLayoutFileBytes = 50LL * 1024 * 1024;
inline constexpr qint64 MaxIniFileBytes = 64LL * 1024 * 1024;
// Text templates and the files that hold one (RPR report files, report menus, text outputs).
inline constexpr qint64 MaxTemplateFileBytes = 16LL * 1024 * 1024;
inline constexpr qint64 MaxHelpFileBytes = 32LL * 1024 * 1024;
// Pictures read as bytes (logos, a layout's pictures, the main window's picture).
inline constexpr qint64 MaxPictureFileBytes = 64LL * 1024 * 1024;
// Option lists of the OPT folder.
inline constexpr qint64 MaxOptionListBytes = 4LL * 1024 * 1024;
// Datasets in the XML format (a dictionary, rows saved to a file).
inline constexpr qint64 MaxXmlRowsetFileBytes = 256LL * 1024 * 1024;
// Documents copied to a record (they are copied, never read whole).
inline constexpr qint64 MaxDocumentFileBytes = 1024LL * 1024 * 1024;

// A file refused: its message names the file and says why, in the system's words; readers
// whose messages are English build theirs from the parts.
class FileRefused : public Error
{
public:
    enum class Reason { NotRegular, TooLarge, Unreadable };
    FileRefused(const QString &path, Reason reason, qint64 limit, const QString &detail);
    const QString &path() const { return m_path; }
    Reason reason() const { return m_reason; }
    qint64 limit() const { return m_limit; }
    // The system's error text for Unreadable.
    const QString &detail() const { return m_detail; }

private:
    QString m_path;
    Reason m_reason;
    qint64 m_limit;
    QString m_detail;
};

// Opens `file` (by its name) for reading when it is a regular file of at most `maxBytes`;
// false when there is no such file. Throws FileRefused for a folder, a device, a FIFO (never
// waiting on one), a larger file or one that cannot be opened.
bool openOutsideFile(QFile &file, qint64 maxBytes);
// The bytes of the file at `path`; nothing when there is no such file. Throws FileRefused as
// openOutsideFile does, and when the file grows past `maxBytes` while it is read.
std::optional<QByteArray> readOutsideFile(const QString &path, qint64 maxBytes);

} // namespace nv
