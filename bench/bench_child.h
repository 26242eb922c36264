#pragma once
// A benchmark's run in a child process of its own: its time and its own peak RSS.
#include "bench_rounds.h"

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

// The times (ms) and peak RSS (MB) of runs in children.
struct ChildSamples {
    Samples ms, mb;
};

// `bare` and `layer` (each returning its seconds) taking turns for rounds(), each run in a
// child of its own.
inline void alternateInChildren(const std::function<double()> &bare,
                                const std::function<double()> &layer, ChildSamples &bareS,
                                ChildSamples &layerS)
{
    const auto sample = [](const std::function<double()> &work, ChildSamples &s) {
        const Run r = inChild(work);
        s.ms.add(r.seconds * 1000);
        s.mb.add(r.peakMb);
    };
    alternate(
        rounds(), [&] { sample(bare, bareS); }, [&] { sample(layer, layerS); });
}

// The two sides' times and peak RSS, and the ratio of their median times.
inline void printChildren(const char *bare, const char *layer, const char *layerRss,
                          const ChildSamples &bareS, const ChildSamples &layerS,
                          const char *ratioGoal = "")
{
    print(bare, bareS.ms);
    print(layer, layerS.ms);
    print("bare peak RSS", bareS.mb, "MB");
    print(layerRss, layerS.mb, "MB");
    std::printf("  ratio ours / bare, medians: %.2f%s\n",
                layerS.ms.median() / std::max(1.0, bareS.ms.median()), ratioGoal);
}

} // namespace bench
