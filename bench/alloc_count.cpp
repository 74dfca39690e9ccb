// Replaces the plain global operator new and new[] (the library's nothrow
// forms call them) with counting ones over malloc, and delete to match.
// Over-aligned allocations are not counted.
#include "alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<size_t> allocations{0};

void *counted(size_t n)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

} // namespace

size_t allocation_count()
{
    return allocations.load(std::memory_order_relaxed);
}

void *operator new(size_t n)
{
    return counted(n);
}

void *operator new[](size_t n)
{
    return counted(n);
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, size_t) noexcept
{
    std::free(p);
}
