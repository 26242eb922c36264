// day_file_memory_bench: what the run log's writer keeps in memory for the exchange link's day
// files. Writes 100,000 lines (the default; a number given on the command line takes its
// place) stamped over three days, to the three day files, in bursts of lines of one second as
// a busy link writes them, and prints the heap the writer holds afterwards beside the heap a
// plain QFile append of the same lines holds. The run fails when the writer holds 2 MB or more.
#include "core/data/logs.h"
#include "platform/text/formats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace {

qint64 heapInUse()
{
    malloc_trim(0);
    return qint64(mallinfo2().uordblks);
}

// The stamp of line `i` of `lines` over three days: runs of 20 lines share one second.
QDateTime stampOf(const QDateTime &start, int i, int lines)
{
    const qint64 span = 3LL * 24 * 3600 - 1;
    return start.addSecs(qint64(i / 20) * span / std::max(1, lines / 20));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1000, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    QTemporaryDir home;
    qputenv("SANTRAL_HOME", home.path().toUtf8());
    const QDateTime start(QDate(2027, 2, 1), QTime(0, 0, 0));
    const QString text =
        QStringLiteral("[S]<STX>STS1   101<ETX> bir satır, santralin gönderdiği");

    // The same lines with a plain append, for the figure beside ours.
    const qint64 plainBefore = heapInUse();
    {
        const QString plainPath = home.path() + QStringLiteral("/plain.txt");
        for (int i = 0; i < lines; ++i) {
            QFile f(plainPath);
            if (f.open(QIODevice::Append))
                f.write((nv::fmt::shortDateTime(stampOf(start, i, lines)) + u'=' + text + u'\n')
                            .toUtf8());
        }
    }
    const qint64 plain = heapInUse() - plainBefore;

    const qint64 before = heapInUse();
    for (int i = 0; i < lines; ++i) {
        const QDateTime at = stampOf(start, i, lines);
        nv::core::AppendActionLog(nv::fmt::shortDate(at.date()) + QStringLiteral(".cincout"),
                                  text, at);
    }
    const qint64 held = heapInUse() - before;

    qint64 fileBytes = 0;
    int files = 0;
    const QDir actions(home.path() + QStringLiteral("/Actions"));
    for (const QFileInfo &fi : actions.entryInfoList(QDir::Files)) {
        fileBytes += fi.size();
        ++files;
    }
    std::printf("lines: %d in %d day files (%.1f MB)\n", lines, files, double(fileBytes) / 1e6);
    std::printf("day-file writer holds: %.3f MB of heap\n", double(held) / 1e6);
    std::printf("plain QFile append holds: %.3f MB of heap\n", double(plain) / 1e6);
    return held < 2 * 1000 * 1000 ? 0 : 1;
}
