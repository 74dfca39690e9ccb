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

// The registry of living objects: their addresses in an open-addressed table
// (linear probing, at most half full). A number from a script or a saved
// value is looked up by its bits alone, so a stale or made-up handle never
// leads into memory that is not a living object. Removal shifts the rest of
// the probe run back instead of leaving markers, so probes stay short under
// constant turnover. The table only grows past its high-water mark and never
// shrinks: creating and destroying objects allocates nothing once warm.
// Trivially destructible and constant-initialised, so objects built during
// static initialisation or released after static destruction still find it.
class LiveSet
{
public:
    void insert(const FrameObject *object)
    {
        if ((count + 1) * 2 > capacity())
            grow();
        size_t i = find(object);
        if (slots[i] == object)
            return;
        slots[i] = object;
        count++;
    }
    void erase(const FrameObject *object)
    {
        if (slots == nullptr)
            return;
        size_t i = find(object);
        if (slots[i] == nullptr)
            return;
        slots[i] = nullptr;
        count--;
        // Pull back every later entry of the run whose home does not lie in
        // (i, j], so that each stays reachable from its home.
        for (size_t j = (i + 1) & mask; slots[j] != nullptr; j = (j + 1) & mask) {
            size_t k = home(slots[j]);
            bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (stays)
                continue;
            slots[i] = slots[j];
            slots[j] = nullptr;
            i = j;
        }
    }
    bool contains(const FrameObject *object) const
    {
        return slots != nullptr && slots[find(object)] == object;
    }

private:
    // The object's slot, or the empty one that ends its probe run.
    size_t find(const FrameObject *object) const
    {
        size_t i = home(object);
        while (slots[i] != nullptr && slots[i] != object)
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
        const FrameObject **old = slots;
        size_t old_capacity = capacity();
        size_t n = old_capacity == 0 ? 4096 : old_capacity * 2;
        slots = new const FrameObject *[n]();
        mask = n - 1;
        count = 0;
        for (size_t i = 0; i < old_capacity; i++)
            if (old[i] != nullptr)
                insert(old[i]);
        delete[] old;
    }

    const FrameObject **slots = nullptr;
    size_t mask = 0;
    size_t count = 0;
};

LiveSet live_objects;
static_assert(std::is_trivially_destructible<LiveSet>::value, "kept past static destruction");

FrameObject *int_cache[1024];
int int_cache_next = 0;

FrameObject *if_live(FrameObject *object)
{
    return object != nullptr && fixed_is_live(object) ? object : nullptr;
}

} // namespace

uint64_t fixed_bits(const FrameObject *object)
{
    uint64_t p = reinterpret_cast<uintptr_t>(object);
    uint64_t bits = (p & 0x3FFFFFFFFFFFFFFFull) | (p >> 62);
    if ((p & 0x3FF0000000000000ull) == 0)
        bits |= 0x4000000000000000ull;
    return bits;
}

FrameObject *fixed_pointer(uint64_t bits)
{
    if (bits == NO_OBJECT_BITS || bits == 0)
        return nullptr;
    uint64_t p = (bits & 0x3FFFFFFFFFFFFFFCull) | (bits << 62);
    return reinterpret_cast<FrameObject *>(static_cast<uintptr_t>(p));
}

FixedValue::operator double() const
{
    uint64_t bits = fixed_bits(object);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

FrameObject *get_object_from_handle(double handle)
{
    uint64_t bits;
    std::memcpy(&bits, &handle, sizeof(bits));
    return if_live(fixed_pointer(bits));
}

std::string fixed_to_text(FrameObject *object)
{
    return fast_lltoa(static_cast<int64_t>(reinterpret_cast<intptr_t>(object)));
}

FrameObject *get_object_from_text(const std::string &text)
{
    if (text.empty())
        return nullptr;
    errno = 0;
    char *end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return nullptr;
    return if_live(reinterpret_cast<FrameObject *>(static_cast<intptr_t>(value)));
}

int get_int_cache(FrameObject *object)
{
    int slot = int_cache_next;
    int_cache[slot] = object;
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
    return if_live(int_cache[n - 1024]);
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
    return live_objects.contains(object);
}
