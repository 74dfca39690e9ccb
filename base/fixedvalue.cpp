#include "fixedvalue.h"

#include "quillog.h"
#include "stringcommon.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace
{

const uint64_t NO_OBJECT_BITS = 0xBFF0000000000000ull; // -1.0

// Never destroyed: objects may outlive static destruction at exit.
std::unordered_set<const FrameObject *> &live_objects()
{
    static auto *set = new std::unordered_set<const FrameObject *>();
    return *set;
}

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
    live_objects().insert(object);
}

void fixed_unregister(FrameObject *object)
{
    live_objects().erase(object);
}

bool fixed_is_live(const FrameObject *object)
{
    return live_objects().count(object) != 0;
}
