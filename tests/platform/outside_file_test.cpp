// Files the program did not write: regular files up to their kind's size, nothing else.
#include "platform/outside_file.h"
#include "watchdog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// ASSERT inside a void helper ends only the helper, not the calling test.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Each path read with a limit of 16 bytes: what it gives, or that it is refused and why.
TEST(OutsideFile, ReadsRegularFilesUpToTheLimitAndRefusesTheRestAtOnce)
{
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    write(d + "good.txt", "bir\r\niki");
    write(d + "empty.txt", "");
    write(d + "edge.txt", QByteArray(16, 'x'));
    write(d + "large.txt", QByteArray(17, 'x'));
    // A FIFO, a directory and a link to /dev/zero, none of which holds a bounded regular file's
    // content.
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "fifo").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(d + "folder"));
    ASSERT_TRUE(QFile::link("/dev/zero", d + "zero-link"));
    ASSERT_TRUE(QFile::link(d + "good.txt", d + "good-link"));
    using R = nv::FileRefused::Reason;
    // A missing path and a path below a file give no bytes and no refusal. At the 16-byte limit 16
    // bytes are read, and 17 bytes give TooLarge.
    const struct {
        QString path;
        std::optional<QByteArray> bytes; // when read
        std::optional<R> refused;
    } cases[] = {
        {d + "good.txt", QByteArray("bir\r\niki"), {}},
        {d + "good-link", QByteArray("bir\r\niki"), {}},
        {d + "empty.txt", QByteArray(""), {}},
        {d + "edge.txt", QByteArray(16, 'x'), {}},
        {d + "missing.txt", {}, {}},
        {d + "good.txt/below", {}, {}},
        {d + "large.txt", {}, R::TooLarge},
        {"/dev/zero", {}, R::NotRegular},
        {d + "zero-link", {}, R::NotRegular},
        {d + "fifo", {}, R::NotRegular},
        {d + "folder", {}, R::NotRegular},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Each path gets 30 seconds, so a read stuck on the FIFO is caught.
        const nvtest::Watchdog watchdog(c.path.toStdString(), std::chrono::seconds(30));
        try {
            EXPECT_EQ(nv::readOutsideFile(c.path, 16), c.bytes);
            // Reaching this line means the read returned, so the case must expect no refusal.
            EXPECT_FALSE(c.refused) << "read";
        } catch (const nv::FileRefused &e) {
            // The refusal must carry its reason and the path exactly as given, including when the
            // path is a link.
            ASSERT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_EQ(e.reason(), *c.refused);
            EXPECT_EQ(e.path(), c.path);
            EXPECT_TRUE(e.message().contains(c.path)) << e.message().toStdString();
        }
    }
}

} // namespace
