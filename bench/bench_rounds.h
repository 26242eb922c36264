#pragma once
// Rounds of a benchmark: the layer and the bare library taking turns (the order swapped every
// round), each sample kept, min and median printed side by side (and every sample when
// NV_BENCH_SAMPLES is set).
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench
{

// Rounds from NV_BENCH_ROUNDS (at least 4).
inline int rounds()
{
    return std::max(4, qEnvironmentVariableIntValue("NV_BENCH_ROUNDS"));
}

struct Samples {
    std::vector<double> v;
    void add(double x) { v.push_back(x); }
    double min() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
    double median() const
    {
        if (v.empty())
            return 0;
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        const size_t n = s.size();
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
};

// One round of `bare` and `layer`: the bare library first in even rounds, the layer in odd.
inline void inTurn(int round, const std::function<void()> &bare, const std::function<void()> &layer)
{
    if (round % 2 == 0) {
        bare();
        layer();
    } else {
        layer();
        bare();
    }
}

// Runs `bare` and `layer` `n` times each, taking turns, the first of each pair swapped.
inline void alternate(int n, const std::function<void()> &bare, const std::function<void()> &layer)
{
    for (int r = 0; r < n; ++r)
        inTurn(r, bare, layer);
}

inline void print(const char *what, const Samples &s, const char *unit = "ms")
{
    std::printf("  %-44s min %9.1f %s  median %9.1f %s  (%zu rounds)\n", what, s.min(), unit,
                s.median(), unit, s.v.size());
    if (qEnvironmentVariableIsSet("NV_BENCH_SAMPLES")) {
        std::printf("    ");
        for (double x : s.v)
            std::printf(" %.1f", x);
        std::printf("\n");
    }
}

} // namespace bench
