// A 2 MB print file sent as a raw job to a private CUPS daemon whose queue writes to a loopback
// listener: the time until the listener holds every byte, through TTranPrn and through
// libcups's own cupsPrintFile with the raw option.
#include "cups_server.h"

#include "platform/print/tran_prn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QFile>
#include <cups/cups.h>
#include <cstdio>

// Exits with 1 when no daemon is found or any run fails, with 2 when the mean TTranPrn rate falls
// below 5 MB/s, and with 0 otherwise.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString why;
    // A null server means no daemon could be started or reached, and `why` then holds the reason
    // that gets printed.
    nvtest::CupsServer *server = nvtest::CupsServer::instance(&why);
    if (!server) {
        std::fprintf(stderr, "no CUPS daemon: %s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("Dokum0.Txt");
    // Random bytes make the byte-for-byte check of the received job meaningful, since any change,
    // cut or reordering of the 2,097,152 bytes shows up.
    QByteArray bytes(2 * 1024 * 1024, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return 1;
    f.close();
    // Assumes the server offers at least one queue, and takes the first one.
    const QString queue = nvtest::CupsServer::queues().first();
    const double mb = bytes.size() / (1024.0 * 1024.0);

    const int runs = 5;
    double ours = 0, bare = 0;
    for (int i = 0; i < runs; ++i) {
        // Old jobs are cleared before each timing, so waitForJobs(1, ...) counts only the job sent
        // in this run.
        server->clearJobs();
        QElapsedTimer t;
        t.start();
        nv::print::TTranPrn p;
        p.setFileName(path);
        p.setPrinterName(queue);
        // A TTranPrn run counts only if Print succeeds, one job arrives within 120 s, and its
        // bytes equal the file.
        if (!p.Print() || !server->waitForJobs(1, 120000) || server->jobs().first() != bytes) {
            std::fprintf(stderr, "TTranPrn run failed: %s\n", qPrintable(p.lastError()));
            return 1;
        }
        ours += t.nsecsElapsed() / 1e9;

        server->clearJobs();
        t.restart();
        cups_option_t *options = nullptr;
        // cupsAddOption starts from a count of 0 and a null array and returns the new count, which
        // is 1 here.
        const int n = cupsAddOption("raw", "true", 0, &options);
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(),
                                       path.toUtf8().constData(), "bench", n, options);
        cupsFreeOptions(n, options);
        // The libcups run checks only the job id and that the job arrives, not its bytes.
        if (job <= 0 || !server->waitForJobs(1, 120000)) {
            std::fprintf(stderr, "cupsPrintFile run failed\n");
            return 1;
        }
        bare += t.nsecsElapsed() / 1e9;
    }
    // Each rate is MB times runs over the summed seconds; for example, 2 MB over 5 runs taking 1.6
    // s in all gives 6.25 MB/s.
    std::printf("raw print of %.1f MB to the listener: TTranPrn %.1f MB/s, cupsPrintFile %.1f MB/s "
                "(mean of %d runs; goal >= 5 MB/s)\n",
                mb, mb * runs / ours, mb * runs / bare, runs);
    return mb * runs / ours >= 5 ? 0 : 2;
}
