// Fixed-size object pools: memory for one class, grown by blocks of 32, then
// twice the previous block up to LARGEST_BLOCK slots, never returned to the
// system, so creating and destroying objects every tick allocates nothing
// once warm. The bound keeps each growth short: a big map's units are made
// one script call each, and a block of tens of megabytes made and linked
// inside one of them (two pools grow at the same counts) held that call
// past the scripts' time bound on a loaded machine.
#ifndef QUILLRUN_OBJECTPOOL_H
#define QUILLRUN_OBJECTPOOL_H

#include <cstddef>
#include <cstdint>
#include <new>

// Storage for a pool's block, never freed, aligned to align. An over-aligned
// block is cut from a plain allocation a little larger, so that whatever
// counts or fails the plain allocations sees every block.
inline void *aligned_block(size_t bytes, size_t align)
{
    if (align <= alignof(std::max_align_t))
        return ::operator new[](bytes);
    const uintptr_t raw =
        reinterpret_cast<uintptr_t>(::operator new[](bytes + align - 1));
    return reinterpret_cast<void *>((raw + align - 1) & ~uintptr_t(align - 1));
}

// The most slots one block of a pool holds (the object pools' and the
// alterable records').
constexpr size_t POOL_LARGEST_BLOCK = 4096;

template <size_t Size, size_t Align> class ObjectPool
{
public:
    static constexpr size_t SIZE = Size;
    static constexpr size_t FIRST_BLOCK = 32;
    static constexpr size_t LARGEST_BLOCK = POOL_LARGEST_BLOCK;
    static constexpr size_t ALIGNMENT = Align;

    void *alloc()
    {
        if (free_head == nullptr)
            grow();
        Slot *s = free_head;
        free_head = s->next;
        live++;
        return s->data;
    }
    // The slot released last is the next one handed out.
    void release(void *p)
    {
        Slot *s = reinterpret_cast<Slot *>(static_cast<unsigned char *>(p));
        s->next = free_head;
        free_head = s;
        live--;
    }
    // Objects handed out and not released; for leak checks.
    size_t live_count() const { return live; }
    size_t capacity() const { return total; }
    // Slots of the block the pool makes next; 0 before its first block.
    size_t next_block_size() const { return next_block; }

private:
    // The link word follows the instance, so a free slot's link never
    // overlays anything an instance wrote.
    struct Slot {
        alignas(Align) unsigned char data[Size];
        Slot *next;
    };
    static_assert(offsetof(Slot, data) == 0, "the instance starts the slot");

    void grow()
    {
        size_t n = next_block == 0 ? FIRST_BLOCK : next_block;
        // No constructor runs on a block; a failing allocation leaves the
        // pool as it was.
        Slot *block = static_cast<Slot *>(aligned_block(n * sizeof(Slot), alignof(Slot)));
        for (size_t i = 0; i + 1 < n; i++)
            block[i].next = &block[i + 1];
        block[n - 1].next = free_head;
        free_head = block;
        next_block = n < LARGEST_BLOCK ? 2 * n : LARGEST_BLOCK;
        total += n;
    }
    Slot *free_head = nullptr;
    size_t next_block = 0;
    size_t live = 0;
    size_t total = 0;
};

#endif
