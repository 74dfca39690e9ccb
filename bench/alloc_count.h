// Counts the program's calls of the global operator new, for benchmarks that
// report what a steady state allocates.
#ifndef WUVOLO_BENCH_ALLOC_COUNT_H
#define WUVOLO_BENCH_ALLOC_COUNT_H

#include <cstddef>

// Allocations through the global operator new since the program started.
size_t allocation_count();

#endif
