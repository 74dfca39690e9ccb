#include "fixedvalue.h"

#include "quillog.h"
#include "stringcommon.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace
{

const uint64_t NO_OBJECT_BITS = 0xBFF0000000000000ull; // -1.0
const uint64_t ADDRESS_MASK = 0x0000FFFFFFFFFFFFull;
const uint64_t EXPONENT_LOW_BITS = 0x3FF0000000000000ull;
const uint64_t FLAG_BIT = 0x4000000000000000ull;
const uint32_t GENERATION_MASK = 0x3FFF;

struct Entry {
    const FrameObject *object;
    uint32_t generation;
    bool live;
};

// The registry of objects by address: an open-addressed table (linear
// probing, at most half full) whose entries stay when their object goes,
// keeping the address's generation, which the next object made there takes
// one higher. A handle carries the generation it was taken with, so a stale
// handle never names the object that reuses the address, and a number from
// a script or a saved value is looked up by its bits alone, so it never
// leads into memory that is not a living object. Objects come from pools
// that never give memory back, so the addresses, and the table, stop
// growing once warm: creating and destroying objects allocates nothing.
// Trivially destructible and constant-initialised, so objects built during
// static initialisation or released after static destruction still find it.
class LiveSet
{
public:
    // Marks object live and returns its generation.
    uint32_t insert(const FrameObject *object)
    {
        if ((count + 1) * 2 > capacity())
            grow();
        Entry &e = slots[find(object)];
        if (e.object == object) {
            if (!e.live)
                e.generation = (e.generation + 1) & GENERATION_MASK;
        } else {
            e.object = object;
            e.generation = 0;
            count++;
        }
        e.live = true;
        return e.generation;
    }
    void erase(const FrameObject *object)
    {
        if (slots == nullptr)
            return;
        Entry &e = slots[find(object)];
        if (e.object == object)
            e.live = false;
    }
    // The entry of a living object, or null.
    const Entry *live_entry(const FrameObject *object) const
    {
        if (slots == nullptr || object == nullptr)
            return nullptr;
        const Entry &e = slots[find(object)];
        return e.object == object && e.live ? &e : nullptr;
    }

private:
    // The object's slot, or the empty one that ends its probe run.
    size_t find(const FrameObject *object) const
    {
        size_t i = home(object);
        while (slots[i].object != nullptr && slots[i].object != object)
            i = (i + 1) & mask;
        return i;
    }
    size_t capacity() const { return slots == nullptr ? 0 : mask + 1; }
    size_t home(const FrameObject *object) const
    {
        // Pool slots sit at regular strides: mix all the bits before masking.
        uint64_t x = reinterpret_cast<uintptr_t>(object);
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        return size_t(x) & mask;
    }
    void grow()
    {
        Entry *old = slots;
        size_t old_capacity = capacity();
        size_t n = old_capacity == 0 ? 4096 : old_capacity * 2;
        slots = new Entry[n]();
        mask = n - 1;
        for (size_t i = 0; i < old_capacity; i++)
            if (old[i].object != nullptr)
                slots[find(old[i].object)] = old[i];
        delete[] old;
    }

    Entry *slots = nullptr;
    size_t mask = 0;
    size_t count = 0;
};

LiveSet live_objects;
static_assert(std::is_trivially_destructible<LiveSet>::value, "kept past static destruction");

// The ring of the small-integer form keeps the generation with the object.
struct CachedHandle {
    FrameObject *object;
    uint32_t generation;
};
CachedHandle int_cache[1024];
int int_cache_next = 0;

uint32_t generation_of(const FrameObject *object)
{
    const Entry *e = live_objects.live_entry(object);
    return e != nullptr ? e->generation : 0;
}

// The object when it lives and the generation is its own.
FrameObject *if_live(FrameObject *object, uint32_t generation)
{
    const Entry *e = live_objects.live_entry(object);
    return e != nullptr && e->generation == generation ? object : nullptr;
}

// The address and generation of a handle's bits; false for bits that no
// object and generation give.
bool split_bits(uint64_t bits, FrameObject *&object, uint32_t &generation)
{
    object = fixed_pointer(bits);
    generation = uint32_t(bits >> 48) & GENERATION_MASK;
    return object != nullptr && fixed_bits(object, generation) == bits;
}

} // namespace

uint64_t fixed_bits(const FrameObject *object, uint32_t generation)
{
    uint64_t p = reinterpret_cast<uintptr_t>(object);
    uint64_t bits = (p & ADDRESS_MASK) | (uint64_t(generation & GENERATION_MASK) << 48);
    if ((bits & EXPONENT_LOW_BITS) == 0)
        bits |= FLAG_BIT;
    return bits;
}

FrameObject *fixed_pointer(uint64_t bits)
{
    if (bits == NO_OBJECT_BITS || bits == 0)
        return nullptr;
    return reinterpret_cast<FrameObject *>(static_cast<uintptr_t>(bits & ADDRESS_MASK));
}

FixedValue::operator double() const
{
    uint64_t bits = fixed_bits(object, generation_of(object));
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

FrameObject *get_object_from_handle(double handle)
{
    uint64_t bits;
    std::memcpy(&bits, &handle, sizeof(bits));
    FrameObject *object;
    uint32_t generation;
    if (!split_bits(bits, object, generation))
        return nullptr;
    return if_live(object, generation);
}

std::string fixed_to_text(FrameObject *object)
{
    uint64_t p = reinterpret_cast<uintptr_t>(object) & ADDRESS_MASK;
    return fast_lltoa(static_cast<int64_t>(p | uint64_t(generation_of(object)) << 48));
}

FrameObject *get_object_from_text(const std::string &text)
{
    if (text.empty())
        return nullptr;
    errno = 0;
    char *end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value <= 0 || (uint64_t(value) >> 62) != 0)
        return nullptr;
    uint64_t v = uint64_t(value);
    auto *object = reinterpret_cast<FrameObject *>(static_cast<uintptr_t>(v & ADDRESS_MASK));
    return if_live(object, uint32_t(v >> 48) & GENERATION_MASK);
}

int get_int_cache(FrameObject *object)
{
    int slot = int_cache_next;
    int_cache[slot] = {object, generation_of(object)};
    int_cache_next = (slot + 1) % 1024;
    return slot + 1024;
}

FrameObject *get_object_from_fixed(int n)
{
    if (n < 1024 || n > 2047) {
        _quillog::log("invalid fixedval int cache: ");
        _quillog::log(static_cast<long long>(n) - 1024);
        _quillog::log('\n');
        return nullptr;
    }
    const CachedHandle &c = int_cache[n - 1024];
    return if_live(c.object, c.generation);
}

void fixed_register(FrameObject *object)
{
    live_objects.insert(object);
}

void fixed_unregister(FrameObject *object)
{
    live_objects.erase(object);
}

bool fixed_is_live(const FrameObject *object)
{
    return live_objects.live_entry(object) != nullptr;
}
