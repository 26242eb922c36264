#pragma once
// A benchmark's run in a child process of its own: its time and its own peak RSS.
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench
{

struct Run {
    double seconds = 0;
    double peakMb = 0;
};

// `work` (returning its seconds) in a child process: its time and its peak RSS.
inline Run inChild(const std::function<double()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const double s = work();
        (void)!write(fds[1], &s, sizeof s);
        _exit(0);
    }
    close(fds[1]);
    Run r;
    (void)!read(fds[0], &r.seconds, sizeof r.seconds);
    close(fds[0]);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    r.peakMb = use.ru_maxrss / 1024.0;
    return r;
}

} // namespace bench
