// log_append_bench: the cost of one line of the exchange link's day file as the file grows.
// Appends 10,000 lines (the default; a number given on the command line takes its place) to a
// day file of the run log in a program folder of its own and prints the median time of a line
// at the start and at the end, and their ratio. The ratio stays near 1 when an append costs
// the same whatever the file's size; the run fails when it exceeds 1.5.
#include "core/data/logs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The median of `count` line times from `from`, in microseconds.
double medianMicros(const std::vector<qint64> &ns, size_t from, size_t count)
{
    std::vector<qint64> part(ns.begin() + qsizetype(from), ns.begin() + qsizetype(from + count));
    std::nth_element(part.begin(), part.begin() + qsizetype(part.size() / 2), part.end());
    return double(part[part.size() / 2]) / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1000, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    QTemporaryDir home;
    qputenv("SANTRAL_HOME", home.path().toUtf8());
    const QString day = QStringLiteral("01.02.2027.cincout");
    // A line as the link writes it: a frame sent or received and what it meant.
    const QString text = QStringLiteral("10:15:42 -> <STX>CHK IN 0150 5000250 AYDIN/MEHMET<ETX> "
                                        "ACK alindi");
    std::vector<qint64> ns;
    ns.reserve(size_t(lines));
    QElapsedTimer t;
    for (int i = 0; i < lines; ++i) {
        t.start();
        nv::core::AppendActionLog(day, text + QString::number(i));
        ns.push_back(t.nsecsElapsed());
    }
    const size_t window = 200;
    const double first = medianMicros(ns, 0, window);
    const double last = medianMicros(ns, size_t(lines) - window, window);
    const double ratio = last / first;
    const qint64 bytes = QFileInfo(home.filePath(QStringLiteral("Actions/") + day)).size();
    std::printf("day file of %d lines, %lld bytes\n", lines, static_cast<long long>(bytes));
    std::printf("one line, median of lines 1-%zu:          %8.1f us\n", window, first);
    std::printf("one line, median of lines %d-%d:   %8.1f us\n", lines - int(window) + 1, lines,
                last);
    std::printf("the %d. line against the first:           %8.2f x\n", lines, ratio);
    return ratio <= 1.5 ? 0 : 1;
}
