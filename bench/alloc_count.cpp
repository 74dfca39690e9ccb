// Counts every call that asks the C heap for memory: malloc, calloc and
// realloc are replaced by counting ones over glibc's own entry points
// (__libc_malloc and the rest), so the Lua allocator's reallocs and the C
// libraries' mallocs are counted beside the plain global operator new and
// new[], which allocate through the counting malloc. A failing allocation
// fails as before: the C calls return null and operator new throws. Over-
// aligned allocations (aligned_alloc and its kin) are not counted.
#include "alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *ptr, size_t size);
void __libc_free(void *ptr);
}

namespace
{

std::atomic<size_t> allocations{0};

void counted()
{
    allocations.fetch_add(1, std::memory_order_relaxed);
}

void *allocate(size_t n)
{
    if (void *p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

} // namespace

size_t allocation_count()
{
    return allocations.load(std::memory_order_relaxed);
}

extern "C" void *malloc(size_t size)
{
    counted();
    return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size)
{
    counted();
    return __libc_calloc(count, size);
}

// A realloc to size 0 only frees.
extern "C" void *realloc(void *ptr, size_t size)
{
    if (size != 0)
        counted();
    return __libc_realloc(ptr, size);
}

extern "C" void free(void *ptr)
{
    __libc_free(ptr);
}

void *operator new(size_t n)
{
    return allocate(n);
}

void *operator new[](size_t n)
{
    return allocate(n);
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
