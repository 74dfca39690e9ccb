// Object handles: the bit layout, the values meaning no object, and numbers
// that do not name a living object (stale or made up) reading as no object.
#include "fixedvalue.h"
#include "frameobject.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace
{

// Copying the bytes is the defined way to see a double's bits; reading it through a cast pointer
// would break the aliasing rules.
uint64_t bits_of(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, sizeof(b));
    return b;
}

double from_bits(uint64_t b)
{
    double d;
    std::memcpy(&d, &b, sizeof(d));
    return d;
}

// Makes a pointer from a bare number. It serves for encoding and address comparison and must not
// be dereferenced, since no object need stand there.
FrameObject *fake(uint64_t address)
{
    return reinterpret_cast<FrameObject *>(static_cast<uintptr_t>(address));
}

TEST(FixedValue, BitLayout)
{
    struct Case {
        uint64_t pointer, handle;
    } cases[] = {
        {0x10, 0x4000000000000010ull},
        {0x7ffc12345670ull, 0x40007ffc12345670ull},
        {0x0000FFFFFFFFFFF0ull, 0x4000FFFFFFFFFFF0ull},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fixed_bits(fake(c.pointer)), c.handle) << std::hex << c.pointer;
        EXPECT_EQ(fixed_pointer(c.handle), fake(c.pointer)) << std::hex << c.pointer;
        EXPECT_EQ(bits_of(FixedValue(fake(c.pointer))), c.handle);
    }
    // The generation sits in bits 48..61; once it reaches the exponent bits
    // 52..61, bit 62 is no longer set.
    EXPECT_EQ(fixed_bits(fake(0x10), 1), 0x4001000000000010ull);
    // Up to 15 the generation fits in bits 48..51, below the exponent, so bit 62 stays set and the
    // number lies in 2 to 4.
    EXPECT_EQ(fixed_bits(fake(0x10), 15), 0x400F000000000010ull);
    // 16 << 48 is 0x0010000000000000: the exponent field becomes 1, so the number is tiny but
    // still normal and not zero.
    EXPECT_EQ(fixed_bits(fake(0x10), 16), 0x0010000000000010ull);
    EXPECT_EQ(fixed_bits(fake(0x10), 0x3FFF), 0x3FFF000000000010ull);
    // Decoding drops the generation and gives back the bare address.
    EXPECT_EQ(fixed_pointer(0x3FFF000000000010ull), fake(0x10));
}

TEST(FixedValue, EveryGenerationGivesAFiniteNumberOtherThanNoObject)
{
    // 0x3FFF is the largest generation that 14 bits hold. The exponent field is 0x400 for 0 to 15
    // and g >> 4, at most 0x3FF, above that, so it never becomes the 0x7FF of infinity and NaN.
    for (uint32_t g = 0; g <= 0x3FFF; g++) {
        double h = from_bits(fixed_bits(fake(0x7ffc12345670ull), g));
        ASSERT_TRUE(std::isfinite(h)) << g;
        ASSERT_NE(h, -1.0) << g;
        ASSERT_NE(h, 0.0) << g;
    }
}

TEST(FixedValue, ARemovedObjectsHandleNeverNamesTheNextObjectInItsPlace)
{
    // The pool hands the slot released last out next: the same address.
    FrameObject *a = new (FrameObject::pool.alloc()) FrameObject(0, 0, 0);
    // All three names must be taken while the object lives; the loop below then checks them
    // against later objects at the same address.
    double old_handle = FixedValue(a);
    std::string old_text = fixed_to_text(a);
    int old_small = get_int_cache(a);
    a->dealloc();
    std::vector<double> handles{old_handle};
    for (int round = 0; round < 100; round++) {
        FrameObject *b = new (FrameObject::pool.alloc()) FrameObject(0, 0, 0);
        ASSERT_EQ(b, a) << "the address is reused";
        double h = FixedValue(b);
        // The address is the same in each round, so distinct handles need distinct generations.
        // With 101 objects some generations must be 16 or more, which also covers the form without
        // bit 62.
        for (double earlier : handles) {
            ASSERT_NE(h, earlier) << round;
            ASSERT_EQ(get_object_from_handle(earlier), nullptr) << round;
        }
        EXPECT_EQ(get_object_from_text(old_text), nullptr);
        EXPECT_EQ(get_object_from_fixed(old_small), nullptr);
        EXPECT_EQ(get_object_from_handle(h), b);
        EXPECT_EQ(get_object_from_text(fixed_to_text(b)), b);
        handles.push_back(h);
        // Releasing here puts the slot back on top of the pool for the next round.
        b->dealloc();
    }
    // Bits that decode to a living object's address with its generation but
    // differ elsewhere (the sign, bit 62) name nothing.
    FrameObject *c = new (FrameObject::pool.alloc()) FrameObject(0, 0, 0);
    uint64_t bits = bits_of(FixedValue(c));
    EXPECT_EQ(get_object_from_handle(from_bits(bits)), c);
    EXPECT_EQ(get_object_from_handle(from_bits(bits ^ 0x8000000000000000ull)), nullptr);
    // XOR toggles bit 62, so the handle is altered whether its generation left that bit set or
    // clear.
    EXPECT_EQ(get_object_from_handle(from_bits(bits ^ 0x4000000000000000ull)), nullptr);
    c->dealloc();
}

TEST(FixedValue, AlignedUserAddressesGiveNormalNumbersInTwoToFour)
{
    // Steps through 4, 16, 52, 160 and so on, covering the 48-bit range in about thirty multiples
    // of 4.
    for (uint64_t p = 4; p < (1ull << 48); p = p * 3 + 4) {
        p &= ~3ull;
        // With generation 0 the exponent field is 0x400 and the address fills the fraction, so the
        // value is 2 plus a part below 2.
        double h = FixedValue(fake(p));
        EXPECT_GE(h, 2.0);
        EXPECT_LT(h, 4.0);
        EXPECT_NE(h, -1.0);
        EXPECT_EQ(fixed_pointer(bits_of(h)), fake(p));
    }
}

TEST(FixedValue, NoObjectValues)
{
    EXPECT_EQ(get_object_from_handle(-1.0), nullptr);
    EXPECT_EQ(get_object_from_handle(0.0), nullptr);
    // The bits of -1.0 are 0xBFF0000000000000; the low 48 are zero, so the address is null.
    EXPECT_EQ(fixed_pointer(bits_of(-1.0)), nullptr);
    EXPECT_EQ(fixed_pointer(0), nullptr);
}

TEST(FixedValue, HandlesOfLivingObjectsSurviveCopiesThroughDoubles)
{
    FrameObject *a = new (FrameObject::pool.alloc()) FrameObject(1, 2, 3);
    FrameObject *b = new (FrameObject::pool.alloc()) FrameObject(4, 5, 6);
    double ha = FixedValue(a->get_fixed());
    // Volatile forces a real store and load, so the handle passes through memory as a double.
    volatile double copy = ha;
    double values[26] = {};
    values[7] = copy;
    EXPECT_EQ(get_object_from_handle(values[7]), a);
    EXPECT_EQ(get_object_from_handle(FixedValue(b)), b);
    EXPECT_NE(ha, double(FixedValue(b)));
    a->dealloc();
    b->dealloc();
}

TEST(FixedValue, StaleAndForgedHandlesReadAsNoObject)
{
    FrameObject *a = new (FrameObject::pool.alloc()) FrameObject(0, 0, 0);
    double h = FixedValue(a);
    std::string text = fixed_to_text(a);
    EXPECT_EQ(get_object_from_text(text), a);
    a->dealloc();
    EXPECT_EQ(get_object_from_handle(h), nullptr);
    EXPECT_EQ(get_object_from_text(text), nullptr);

    // These fail in different ways: 2.5 is 0x4004000000000000, generation 4 with a null address,
    // while 0x4000000000000010 is well formed but no object lives at 0x10. The last is a NaN.
    for (double forged :
         {1.0, 2.5, 3.0000001, -2.0, 1e300, from_bits(0x4000000000000010ull),
          from_bits(0x7FF8000000000000ull)})
        EXPECT_EQ(get_object_from_handle(forged), nullptr) << forged;
    for (const char *t : {"", "abc", "12x", "99999999999999999999999"})
        EXPECT_EQ(get_object_from_text(t), nullptr) << t;
}

TEST(FixedValue, TurnoverKeepsExactlyTheLivingObjects)
{
    // Random creation and release, past the registry's first size: every
    // handle ever taken, and one made up beside it, reads as its object
    // exactly while that object lives (a reused address names the new one).
    std::mt19937 rng(7);
    // The vector allows a random pick, the set answers whether an address is in use, and seen
    // keeps each address handed out, repeats included.
    std::vector<FrameObject *> live;
    std::set<FrameObject *> alive;
    std::vector<FrameObject *> seen;
    for (int step = 0; step < 40000; step++) {
        // An empty list must create, or the modulo below would divide by zero. Creation outweighs
        // release in the first half and falls behind in the second, so the population grows
        // towards 6000 and then shrinks.
        bool create = live.empty() || (live.size() < 6000 && rng() % 100 < (step < 20000 ? 70 : 45));
        if (create) {
            FrameObject *o = new (FrameObject::pool.alloc()) FrameObject(0, 0, 0);
            live.push_back(o);
            alive.insert(o);
            seen.push_back(o);
        } else {
            size_t k = rng() % live.size();
            alive.erase(live[k]);
            live[k]->dealloc();
            // The last entry fills the gap, so removal takes constant time; order does not matter
            // here.
            live[k] = live.back();
            live.pop_back();
        }
        for (int probe = 0; probe < 3; probe++) {
            FrameObject *p = seen[rng() % seen.size()];
            FrameObject *want = alive.count(p) != 0 ? p : nullptr;
            ASSERT_EQ(get_object_from_handle(FixedValue(p)), want) << "step " << step;
            ASSERT_EQ(fixed_is_live(p), want != nullptr);
            // Eight bytes into an object is not its start, so this address must not be found even
            // while the object lives.
            FrameObject *inside = fake(reinterpret_cast<uintptr_t>(p) + 8);
            ASSERT_EQ(get_object_from_handle(FixedValue(inside)), nullptr) << "step " << step;
        }
    }
    for (FrameObject *o : live)
        o->dealloc();
    for (FrameObject *p : seen)
        ASSERT_EQ(get_object_from_handle(FixedValue(p)), nullptr);
}

TEST(FixedValue, IntCacheRing)
{
    FrameObject *a = new (FrameObject::pool.alloc()) FrameObject(0, 0, 0);
    int n = get_int_cache(a);
    EXPECT_GE(n, 1024);
    EXPECT_LE(n, 2047);
    EXPECT_EQ(get_object_from_fixed(n), a);
    // The ring wraps after 1,024 entries and overwrites the slot.
    for (int i = 0; i < 1023; i++)
        EXPECT_NE(get_int_cache(nullptr), n);
    // The object took one slot and the loop the other 1023, so this call comes back to the first
    // number and stores null there.
    EXPECT_EQ(get_int_cache(nullptr), n);
    // The object is still alive here, so the null result comes from the overwritten slot and not
    // from its release.
    EXPECT_EQ(get_object_from_fixed(n), nullptr);
    a->dealloc();

    LogCapture log;
    EXPECT_EQ(get_object_from_fixed(5), nullptr);
    EXPECT_EQ(get_object_from_fixed(2048), nullptr);
    // The log shows the number minus 1024: 5 gives -1019 and 2048 gives 1024, one past the last
    // slot.
    EXPECT_EQ(log.text(),
              "invalid fixedval int cache: -1019\ninvalid fixedval int cache: 1024\n");
}

} // namespace
