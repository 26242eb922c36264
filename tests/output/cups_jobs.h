#pragma once
// The jobs the private CUPS daemon keeps per queue: their number and the newest one's title.
#include <QString>
#include <cups/cups.h>

namespace outtest
{

inline int jobCount(const QString &queue)
{
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0,
                               CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return n;
}

inline QString lastJobTitle(const QString &queue)
{
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0,
                               CUPS_WHICHJOBS_ALL);
    QString title;
    int newest = -1;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id > newest) {
            newest = jobs[i].id;
            title = QString::fromUtf8(jobs[i].title);
        }
    cupsFreeJobs(n, jobs);
    return title;
}

} // namespace outtest
