/*
 * Routes global operator new and delete through malloc and free, counting each new.
 */
#include "alloccount.h"

#include <cstdlib>
#include <new>

std::atomic<long> allocations{0};

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(size_t size)
{
    allocations++;
    // malloc(0) may return null, so size 0 asks for 1 byte.
    void *p = malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void operator delete(void *p) noexcept
{
    free(p);
}
void operator delete(void *p, size_t) noexcept
{
    free(p);
}
