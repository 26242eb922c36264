#include "messaging/setup_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace nv::messaging {

namespace {

// A relative path of plain parts, "." parts dropped; empty when it is absolute or climbs.
QString plainRelative(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(QChar(0))
        || path.contains(u'\\') || (path.size() >= 2 && path.at(1) == u':'))
        return {};
    QStringList parts;
    for (const QString &p : path.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String(".."))
            return {};
        parts << p;
    }
    return parts.join(u'/');
}

// Whether `rel` (plain parts) can be made or written below `target` without passing a symbolic
// link or leaving the target's canonical folder: each part that exists must be a real folder
// (the last may be a file that is replaced).
bool landsBelow(const QString &target, const QString &rel)
{
    const QString root = QFileInfo(target).canonicalFilePath();
    if (root.isEmpty())
        return false;
    QString path = root;
    const QStringList parts = rel.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += u'/' + parts[i];
        const QFileInfo fi(path);
        if (fi.isSymLink())
            return false;
        if (!fi.exists())
            return true;
        if (i + 1 < parts.size() && !fi.isDir())
            return false;
        if (!fi.canonicalFilePath().startsWith(root + u'/'))
            return false;
    }
    return true;
}

struct ReadCloser
{
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriteCloser
{
    void operator()(archive *a) const { archive_write_free(a); }
};

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

// `budget`: what all entries together may unpack to.
bool unpackInto(const QString &archivePath, const QString &staging, qint64 budget, QString *why)
{
    std::unique_ptr<archive, ReadCloser> in(archive_read_new());
    archive_read_support_format_all(in.get());
    archive_read_support_filter_all(in.get());
    std::unique_ptr<archive, WriteCloser> out(archive_write_disk_new());
    // Entry names were checked above and are rewritten below the (absolute) staging folder.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                  | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                  | ARCHIVE_EXTRACT_TIME);
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 65536)
        != ARCHIVE_OK) {
        *why = QString::fromLocal8Bit(archive_error_string(in.get()));
        return false;
    }
    archive_entry *entry = nullptr;
    qint64 unpacked = 0;
    for (;;) {
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF)
            return true;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            *why = QString::fromLocal8Bit(archive_error_string(in.get()));
            return false;
        }
        const QString name = QString::fromUtf8(archive_entry_pathname(entry));
        const QString rel = plainRelative(name);
        if (rel.isEmpty()) {
            *why = QStringLiteral("entry refused: ") + name;
            return false;
        }
        const mode_t type = archive_entry_filetype(entry);
        // No symbolic link: two that each stay inside can lead out together, and a later
        // archive would write through one.
        if (type == AE_IFLNK) {
            *why = QStringLiteral("symbolic link refused: ") + name;
            return false;
        }
        if (type != AE_IFREG && type != AE_IFDIR) {
            *why = QStringLiteral("entry refused: ") + name;
            return false;
        }
        if (const char *hard = archive_entry_hardlink(entry)) {
            const QString h = plainRelative(QString::fromUtf8(hard));
            if (h.isEmpty()) {
                *why = QStringLiteral("link leaving the folder refused: ") + name;
                return false;
            }
            archive_entry_set_hardlink(entry, QFile::encodeName(staging + u'/' + h).constData());
        }
        // The size the entry's header states (signed with the archive) bounds it; one that
        // states more than is left is refused before anything of it is written.
        const bool sized = archive_entry_size_is_set(entry);
        const qint64 stated = sized ? qint64(archive_entry_size(entry)) : 0;
        const qint64 left = budget - unpacked;
        const auto tooLarge = [&] {
            *why = QStringLiteral("entry unpacks past what the signed archive may hold "
                                  "(%1 in all): ")
                       .arg(megabytes(budget))
                   + name;
            return false;
        };
        if (stated > left)
            return tooLarge();
        archive_entry_set_pathname(entry, QFile::encodeName(staging + u'/' + rel).constData());
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK) {
            *why = QString::fromLocal8Bit(archive_error_string(out.get()));
            return false;
        }
        const void *buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        qint64 extent = 0; // the entry's size so far (holes of a sparse entry count)
        for (;;) {
            const int d = archive_read_data_block(in.get(), &buffer, &size, &offset);
            if (d == ARCHIVE_EOF)
                break;
            if (d != ARCHIVE_OK) {
                *why = QString::fromLocal8Bit(archive_error_string(in.get()));
                return false;
            }
            extent = std::max(extent, qint64(offset) + qint64(size));
            if (extent > left)
                return tooLarge();
            if (sized && extent > stated) {
                *why = QStringLiteral("entry unpacks past the size its header states: ") + name;
                return false;
            }
            if (archive_write_data_block(out.get(), buffer, size, offset) != ARCHIVE_OK) {
                *why = QString::fromLocal8Bit(archive_error_string(out.get()));
                return false;
            }
        }
        unpacked += extent;
        archive_write_finish_entry(out.get());
    }
}

} // namespace

bool UnpackSetupArchive(const QString &archive, qint64 signedSize, const QString &target,
                        QString *why)
{
    const QFileInfo file(archive);
    if (!file.isFile() || file.size() != signedSize) {
        *why = QStringLiteral("the archive is not the one the signed manifest gives");
        return false;
    }
    const qint64 budget = signedSize > MaxSetupUnpackedBytes / SetupUnpackRatio
                              ? MaxSetupUnpackedBytes
                              : signedSize * SetupUnpackRatio;
    QString reason;
    if (!QDir().mkpath(target)) {
        *why = QStringLiteral("the target folder cannot be made");
        return false;
    }
    QTemporaryDir staging(target + QStringLiteral("/.staging_XXXXXX"));
    if (!staging.isValid() || !unpackInto(archive, staging.path(), budget, &reason)) {
        *why = reason.isEmpty() ? QStringLiteral("no staging folder") : reason;
        return false;
    }
    // Every entry moved over the target, as "x -o+" overwrites; first all checked, so that a
    // link planted in the target (or one part that is no folder) changes nothing.
    const QDir from(staging.path());
    QDirIterator it(staging.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                        | QDir::System,
                    QDirIterator::Subdirectories);
    QStringList folders, files;
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        (fi.isDir() && !fi.isSymLink() ? folders : files) << from.relativeFilePath(fi.filePath());
    }
    for (const QString &rel : folders + files)
        if (!landsBelow(target, rel)) {
            *why = QStringLiteral("entry would land outside the folder: ") + rel;
            return false;
        }
    for (const QString &rel : folders)
        if (!QDir().mkpath(target + u'/' + rel)) {
            *why = QStringLiteral("cannot make ") + rel;
            return false;
        }
    for (const QString &rel : files) {
        const QString dest = target + u'/' + rel;
        if (std::rename(QFile::encodeName(staging.path() + u'/' + rel).constData(),
                        QFile::encodeName(dest).constData())
            != 0) {
            *why = QStringLiteral("cannot replace ") + rel;
            return false;
        }
    }
    return true;
}

} // namespace nv::messaging
