// Every allocation through operator new is counted, so a benchmark can show
// how many its loop makes.
#ifndef WUVOLO_BENCH_ALLOCCOUNT_H
#define WUVOLO_BENCH_ALLOCCOUNT_H

#include <atomic>

extern std::atomic<long> allocations;

#endif
