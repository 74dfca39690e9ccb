// Two ways of the same work timed in alternating blocks, so a machine that
// speeds up or slows down meanwhile weighs on both alike: the medians of
// the blocks' times per unit of work.
#ifndef WUVOLO_BENCH_ALTERNATE_H
#define WUVOLO_BENCH_ALTERNATE_H

#include <algorithm>
#include <chrono>
#include <vector>

struct Alternated {
    double first = 0.0;  // seconds per unit, the median of the blocks
    double second = 0.0;
};

// block(way) does one block of units (way 0 or 1).
template <typename Block>
Alternated alternate(int pairs, int units, Block block)
{
    std::vector<double> times[2];
    for (int p = 0; p < pairs; p++) {
        for (int way = 0; way < 2; way++) {
            const auto start = std::chrono::steady_clock::now();
            block(way);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            times[way].push_back(took.count() / units);
        }
    }
    for (std::vector<double> &t : times)
        std::sort(t.begin(), t.end());
    return {times[0][times[0].size() / 2], times[1][times[1].size() / 2]};
}

#endif
