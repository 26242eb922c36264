/*
 * Opens and reads files the program did not write, under a size limit. `openOutsideFile` checks
 * the path with stat before opening it, opens it without blocking, then checks the opened
 * descriptor again with fstat, so the decision rests on what was actually opened.
 * `readOutsideFile` builds on it and reads to the end while keeping the limit. A missing file
 * gives false or nullopt; every other refusal throws FileRefused.
 */
#include "platform/outside_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nv {

namespace {

QString refusalText(const QString &path, FileRefused::Reason reason, qint64 limit,
                    const QString &detail)
{
    QString why;
    switch (reason) {
    case FileRefused::Reason::NotRegular:
        why = QStringLiteral("normal bir dosya değil");
        break;
    case FileRefused::Reason::TooLarge:
        // The limit is shown in whole MB, rounded down: a 50 MB limit shows 50.
        why = QStringLiteral("%1 MB'tan büyük").arg(limit / (1024 * 1024));
        break;
    case FileRefused::Reason::Unreadable:
        why = detail;
        break;
    }
    return QStringLiteral("Dosya açılamadı: %1 (%2)").arg(path, why);
}

bool missing(int error)
{
    // ENOTDIR, where a component of the path is not a folder, counts as an absent file, like
    // ENOENT.
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

// The parts are kept beside the built message so callers can word their own.
FileRefused::FileRefused(const QString &path, Reason reason, qint64 limit, const QString &detail)
    : Error(refusalText(path, reason, limit, detail)), m_path(path), m_reason(reason),
      m_limit(limit), m_detail(detail)
{
}

bool openOutsideFile(QFile &file, qint64 maxBytes)
{
    const QString path = file.fileName();
    const QByteArray name = QFile::encodeName(path);
    // Always throws; the system's text is attached only when an errno value is given.
    const auto refuse = [&](FileRefused::Reason reason, int error = 0) {
        throw FileRefused(path, reason, maxBytes, error ? qt_error_string(error) : QString());
    };
    const auto check = [&](const struct stat &st) {
        if (!S_ISREG(st.st_mode))
            refuse(FileRefused::Reason::NotRegular);
        // A file of exactly `maxBytes` passes.
        if (st.st_size > maxBytes)
            refuse(FileRefused::Reason::TooLarge);
    };
    // Looked at before it is opened, so that no device is opened at all; opened without
    // waiting, so that a FIFO put in its place meanwhile cannot hold the reader.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file within the limit is accepted.
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0) {
        if (name.isEmpty() || missing(errno))
            return false;
        refuse(FileRefused::Reason::Unreadable, errno);
    }
    check(st);
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A file removed between stat and open is treated as absent.
        if (missing(errno))
            return false;
        refuse(FileRefused::Reason::Unreadable, errno);
    }
    if (::fstat(fd, &st) != 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        ::close(fd);
        refuse(FileRefused::Reason::Unreadable, error);
    }
    try {
        check(st);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // With AutoCloseHandle, `file` closes the descriptor from here on; only a failed open leaves
    // it to be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileRefused(path, FileRefused::Reason::Unreadable, maxBytes, file.errorString());
    }
    return true;
}

std::optional<QByteArray> readOutsideFile(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!openOutsideFile(file, maxBytes))
        return std::nullopt;
    // Room for what the file held when it was opened and one byte more, so that its end is
    // seen in one read; a file that grows meanwhile is read on up to the limit.
    QByteArray bytes(qsizetype(std::min(file.size(), maxBytes) + 1), Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        // When the buffer is full, more than `maxBytes` means the file grew past the limit;
        // otherwise it doubles, capped at `maxBytes + 1`. For a 10-byte file that grows to 15
        // bytes under a 100-byte limit: the buffer starts at 11, fills, grows to 22, then the read
        // returns 0 at 15.
        if (got == bytes.size()) {
            if (got > maxBytes)
                throw FileRefused(path, FileRefused::Reason::TooLarge, maxBytes, {});
            bytes.resize(qsizetype(std::min(got * 2, maxBytes + 1)));
        }
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        if (n < 0)
            throw FileRefused(path, FileRefused::Reason::Unreadable, maxBytes,
                              file.errorString());
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes)
        throw FileRefused(path, FileRefused::Reason::TooLarge, maxBytes, {});
    // Drops the unused tail of the buffer.
    bytes.truncate(qsizetype(got));
    return bytes;
}

} // namespace nv
