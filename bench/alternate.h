// Two ways of the same work timed in alternating blocks, so a machine that
// speeds up or slows down meanwhile weighs on both alike: the medians of
// the blocks' times per unit of work, and the median of the pairs' ratios.
// The ratio is taken within each pair, two blocks next to each other in
// time: the ratio of the two medians can set a block of a busy stretch
// against one of a quiet stretch (on a core at a load of 80 it spread
// 0.89-1.05 over eight runs where the pairs' median spread 0.98-1.11). The
// order stays the same in every pair: turned every other pair, an odd
// number of pairs weighs the order of the majority.
#ifndef WUVOLO_BENCH_ALTERNATE_H
#define WUVOLO_BENCH_ALTERNATE_H

#include <algorithm>
#include <chrono>
#include <vector>

struct Alternated {
    double first = 0.0;  // seconds per unit, the median of the blocks
    double second = 0.0;
    double ratio = 0.0;  // the median of first / second over the pairs
};

// block(way) does one block of units (way 0 or 1).
template <typename Block>
Alternated alternate(int pairs, int units, Block block)
{
    std::vector<double> times[2];
    std::vector<double> ratios;
    for (int p = 0; p < pairs; p++) {
        double pair[2] = {0.0, 0.0};
        for (int way = 0; way < 2; way++) {
            const auto start = std::chrono::steady_clock::now();
            block(way);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            pair[way] = took.count() / units;
            times[way].push_back(pair[way]);
        }
        ratios.push_back(pair[1] > 0.0 ? pair[0] / pair[1] : 0.0);
    }
    for (std::vector<double> &t : times)
        std::sort(t.begin(), t.end());
    std::sort(ratios.begin(), ratios.end());
    return {times[0][times[0].size() / 2], times[1][times[1].size() / 2],
            ratios[ratios.size() / 2]};
}

#endif
