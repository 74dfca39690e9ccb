// Fixed-size object pools: memory for one class, grown by blocks of 32, then
// twice the previous block, never returned to the system, so creating and
// destroying objects every tick allocates nothing once warm.
#ifndef QUILLRUN_OBJECTPOOL_H
#define QUILLRUN_OBJECTPOOL_H

#include <cstddef>
#include <new>

template <size_t Size, size_t Align> class ObjectPool
{
public:
    void *alloc()
    {
        if (free_head == nullptr)
            grow();
        Slot *s = free_head;
        free_head = s->next;
        live++;
        return s;
    }
    void release(void *p)
    {
        Slot *s = static_cast<Slot *>(p);
        s->next = free_head;
        free_head = s;
        live--;
    }
    // Objects handed out and not released; for leak checks.
    size_t live_count() const { return live; }
    size_t capacity() const { return total; }

private:
    union Slot {
        Slot *next;
        alignas(Align) unsigned char data[Size];
    };
    void grow()
    {
        size_t n = next_block;
        next_block *= 2;
        Slot *block = static_cast<Slot *>(::operator new(n * sizeof(Slot)));
        for (size_t i = n; i-- > 0;) {
            block[i].next = free_head;
            free_head = &block[i];
        }
        total += n;
    }
    Slot *free_head = nullptr;
    size_t next_block = 32;
    size_t live = 0;
    size_t total = 0;
};

#endif
