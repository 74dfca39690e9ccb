// Counts the program's calls for heap memory (operator new, malloc, calloc,
// realloc), for benchmarks that report what a steady state allocates.
#ifndef WUVOLO_BENCH_ALLOC_COUNT_H
#define WUVOLO_BENCH_ALLOC_COUNT_H

#include <cstddef>

// Allocations through operator new, malloc, calloc and realloc since the
// program started.
size_t allocation_count();

#endif
